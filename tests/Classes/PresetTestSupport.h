#pragma once
// A private home, product folder and size store for the preset tests, and small picture files.
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "Dimension.h"
#include "FramePreset.h"
#include "IFBorder.h"
#include "IFImageObject.h"
#include "IFLayerImage.h"
#include "IFWatermark.h"
#include "VorudOdazivKeys.h"
#include "IFDimensionManager.h"
#include "ScopedEnvironment.h"
#include "foundation/Folders.h"
#include "foundation/PropertyList.h"

namespace presettest {

// The dictionary keys the preset tests build presets with.
inline const QString kFilename = QString::fromLatin1(IFLayerImage::kLayerFilename);
inline const QString kImageData = QString::fromLatin1(FramePreset::kLayerImageData);
inline const QString kBorders = QString::fromLatin1(kIFAttributesBorderObjects);
inline const QString kWatermarks = QString::fromLatin1(kIFAttributeWatermarkObjects);
inline const QString kTexture = QString::fromLatin1(kIFAttributeBorderTextureLayer);
inline const QString kWatermarkType = QString::fromLatin1(IFWatermark::kWatermarkType);
inline const QString kWatermarkImage = QString::fromLatin1(IFWatermark::kWatermarkImageAttributes);

inline QByteArray pngBytes(int width = 4, int height = 3, QRgb colour = qRgb(200, 40, 10))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and link below `folder`, relative to it, sorted.
inline QStringList treeOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// HOME and the XDG folders inside one temporary folder, and a size store over a list of its own.
class PrivateFolders {
public:
    PrivateFolders()
    {
        m_environment.set("HOME", m_root.path() + QStringLiteral("/home"));
        m_environment.set("XDG_DATA_HOME", m_root.path() + QStringLiteral("/home/.local/share"));
        m_environment.set("XDG_CONFIG_HOME", m_root.path() + QStringLiteral("/home/.config"));
        QDir().mkpath(home());
        m_productFolder = foundation::productFolder();
        m_sizes = std::make_unique<IFDimensionManager>(sizeListPath(), noFactoryList());
    }
    QString root() const { return m_root.path(); }
    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString productFolder() const { return m_productFolder; }
    QString content() const { return m_productFolder + QStringLiteral("/Content"); }
    IFDimensionManager& sizes() { return *m_sizes; }
    // The size store's list is the product folder's, so packages carry it; there is no factory list.
    QString sizeListPath() const { return m_productFolder + QStringLiteral("/DimensionPresets.plist"); }
    QString noFactoryList() const { return m_root.path() + QStringLiteral("/no-factory.plist"); }

    // Records the files as ones the user added to the content library, as its browser saves them.
    bool addToContentLibrary(const QStringList& paths) const
    {
        QVariantList items;
        for (const QString& path : paths)
            items << QVariantMap{{QString::fromLatin1(kIFImageObjectImageType), qint64(IFImageObject::IFImageTypeLibrary)},
                                 {QString::fromLatin1(kIFImageObjectName), QFileInfo(path).fileName()},
                                 {QString::fromLatin1(kIFImageObjectFilename), path}};
        return QDir().mkpath(content()) &&
               foundation::writePropertyListFile(items, content() + QLatin1Char('/') + QLatin1String(kIFCustomImagesFile));
    }

private:
    QTemporaryDir m_root;
    testsupport::ScopedEnvironment m_environment;
    QString m_productFolder;
    std::unique_ptr<IFDimensionManager> m_sizes;
};

}  // namespace presettest
