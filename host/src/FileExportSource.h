#pragma once
// Photo files named on the command line as an export's pictures, each as a version of its own: its name
// is the file's base name, its properties are read from the file. A file that cannot be read as a photo
// is left out (and logged).
#include <QStringList>
#include <vector>

#include "ExportSource.h"
#include "LibraryVersion.h"

class FileExportSource final : public ExportSource {
public:
    explicit FileExportSource(const QStringList& files);
    // The files left out.
    const QStringList& unreadable() const { return m_unreadable; }

    unsigned count() const override { return unsigned(m_photos.size()); }
    QString name(unsigned index) const override;
    QVariantMap hostProperties(unsigned index) const override;
    QImage thumbnail(unsigned index, int maxPixelSize) const override;
    QString imagePath(unsigned index) const override;
    int orientation(unsigned index) const override;

private:
    struct Photo {
        QString path;
        LibraryVersion version;
    };
    std::vector<Photo> m_photos;
    QStringList m_unreadable;
};
