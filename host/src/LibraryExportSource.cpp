#include "LibraryExportSource.h"

#include <QFileInfo>

#include "PhotoLibrary.h"

namespace {
// The versions whose pictures are handed out: for masters, the version an editable one was made from
// (while the library has it), each once.
QStringList pictureVersions(const PhotoLibrary& library, const QStringList& versionIds, bool masters)
{
    if (!masters)
        return versionIds;
    QStringList ids;
    for (const QString& id : versionIds) {
        const std::optional<LibraryVersion> version = library.version(id);
        const QString picture =
            version && version->isEditable() && library.contains(version->originalVersion) ? version->originalVersion : id;
        if (!ids.contains(picture))
            ids.append(picture);
    }
    return ids;
}
}  // namespace

LibraryExportSource::LibraryExportSource(PhotoLibrary& library, QStringList versionIds, bool masters)
    : m_library(library)
    , m_versionIds(pictureVersions(library, versionIds, masters))
    , m_masters(masters)
{
}

QString LibraryExportSource::name(unsigned index) const
{
    if (index >= count())
        return {};
    const std::optional<LibraryVersion> version = m_library.version(m_versionIds.at(index));
    if (!version)
        return {};
    return m_masters ? QFileInfo(version->masterFileName).completeBaseName() : version->name;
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
    if (index >= count())
        return {};
    return m_masters ? m_library.masterImagePath(m_versionIds.at(index)) : m_library.imagePath(m_versionIds.at(index));
}

int LibraryExportSource::orientation(unsigned index) const
{
    if (index >= count())
        return 1;
    // An editable version's file was written upright; a master keeps the tag it was imported with.
    const std::optional<LibraryVersion> version = m_library.version(m_versionIds.at(index));
    return version && (m_masters || !version->isEditable()) ? version->orientation() : 1;
}
