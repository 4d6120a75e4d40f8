#pragma once
// The versions of a photo library as an export's pictures, or their masters: the photos as they were
// imported, named after their files (what an editable version made of them does not count).
#include <QStringList>

#include "ExportSource.h"

class PhotoLibrary;

class LibraryExportSource final : public ExportSource {
public:
    LibraryExportSource(PhotoLibrary& library, QStringList versionIds, bool masters = false);
    const QStringList& versionIds() const { return m_versionIds; }

    unsigned count() const override { return unsigned(m_versionIds.size()); }
    QString name(unsigned index) const override;
    QVariantMap hostProperties(unsigned index) const override;
    QImage thumbnail(unsigned index, int maxPixelSize) const override;
    QString imagePath(unsigned index) const override;
    int orientation(unsigned index) const override;

private:
    PhotoLibrary& m_library;
    const QStringList m_versionIds;
    const bool m_masters;
};
