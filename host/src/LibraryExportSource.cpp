#include "LibraryExportSource.h"

#include "PhotoLibrary.h"

LibraryExportSource::LibraryExportSource(PhotoLibrary& library, QStringList versionIds)
    : m_library(library)
    , m_versionIds(std::move(versionIds))
{
}

QString LibraryExportSource::name(unsigned index) const
{
    if (index >= count())
        return {};
    const std::optional<LibraryVersion> version = m_library.version(m_versionIds.at(index));
    return version ? version->name : QString();
}

QVariantMap LibraryExportSource::hostProperties(unsigned index) const
{
    return index < count() ? m_library.hostProperties(m_versionIds.at(index)) : QVariantMap();
}

QImage LibraryExportSource::thumbnail(unsigned index, int maxPixelSize) const
{
    return index < count() ? m_library.thumbnail(m_versionIds.at(index), maxPixelSize) : QImage();
}

QString LibraryExportSource::imagePath(unsigned index) const
{
    return index < count() ? m_library.imagePath(m_versionIds.at(index)) : QString();
}

int LibraryExportSource::orientation(unsigned index) const
{
    if (index >= count())
        return 1;
    // An editable version's file was written upright; a master keeps the tag it was imported with.
    const std::optional<LibraryVersion> version = m_library.version(m_versionIds.at(index));
    return version && !version->isEditable() ? version->orientation() : 1;
}
