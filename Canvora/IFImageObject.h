#pragma once
// One item of the content image library: an image file with a display name, a group and a layer
// category, its own preview, and its answers as an image-browser item. Items of the host's library
// that are not files yet ("host images") get their file from the item's delegate. Items are read
// from and written to the item dictionaries of "CustomImages.plist", "Frames/Frames.plist" and
// "Textures/Textures.plist" through one key table. Widget-free; main thread only.
//
// The content folder is the product folder's "Content" (see contentFolder()). A relative
// "Filename" is looked for only inside it, and only where it cannot lead out of it.
#include "IFAttributeTable.h"

#include "appkit/ImageBrowserItem.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

inline constexpr char kIFImageObjectImageType[] = "ImageType";
inline constexpr char kIFImageObjectCategory[] = "Category";
inline constexpr char kIFImageObjectName[] = "Name";
inline constexpr char kIFImageObjectGroup[] = "Group";
inline constexpr char kIFImageObjectFilename[] = "Filename";
// The content folder's list of the items the user added to the library (files imported or dropped).
inline constexpr char kIFCustomImagesFile[] = "CustomImages.plist";

class IFImageObject;

// Produces the file of a host image (the edit plug-in answers it for the host's versions).
class IFImageObjectDelegate {
public:
    virtual ~IFImageObjectDelegate();
    // The path of the host image's file, or empty; it may store the file in the item itself.
    virtual QString getFilenameForImageObject(IFImageObject& object) = 0;
};

class IFImageObject : public QObject, public appkit::ImageBrowserItem {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString group READ group WRITE setGroup NOTIFY groupChanged)
    Q_PROPERTY(QString layerCategory READ layerCategory WRITE setLayerCategory NOTIFY layerCategoryChanged)
    Q_PROPERTY(bool isReferenced READ isReferenced)
public:
    enum ImageType : int {
        IFImageTypeNone = 0,
        IFImageTypeHostImage = 5,
        IFImageTypeHostFile = 6,
        IFImageTypeLibrary = 10,
    };
    static constexpr int kPreviewSide = 250;

    explicit IFImageObject(int type, QObject* parent = nullptr);
    // A library item (type 10) for a file, named by its last path component.
    static std::unique_ptr<IFImageObject> makeWithFilename(const QString& path);
    // An item read from an item dictionary.
    static std::unique_ptr<IFImageObject> makeWithDictionary(const QVariantMap& dictionary);
    ~IFImageObject() override;

    // The library's folder: "Content" in the product folder.
    static QString contentFolder();
    // The files the user added to the library from elsewhere: the absolute "Filename"s of the items
    // saved in kIFCustomImagesFile (a relative one lies in the content folder anyway).
    static QStringList userAddedFilenames();

    QVariantMap propertiesDictionary() const;
    static const std::vector<IFAttributeKey<IFImageObject>>& attributeTable();

    int imageType() const { return m_imageType; }
    void setImageType(int type) { m_imageType = type; }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString group() const { return m_group; }
    void setGroup(const QString& group);
    QString layerCategory() const { return m_category; }
    void setLayerCategory(const QString& category);
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    QString versionID() const { return m_versionID; }
    void setVersionID(const QString& versionID) { m_versionID = versionID; }
    IFImageObjectDelegate* delegate() const { return m_delegate; }
    void setDelegate(IFImageObjectDelegate* delegate) { m_delegate = delegate; }

    // The file's path while a file exists there; empty otherwise.
    QString imageFilename() const;
    // The stored path, whether or not a file is there.
    QString storedFilename() const { return m_imageFilename; }
    // An item without a name is named by the file's last path component.
    void setImageFilename(const QString& path);
    QString previewFilename() const { return m_previewFilename; }
    void setPreviewFilename(const QString& path) { m_previewFilename = path; }
    // A host image: the delegate can produce its file.
    bool isReferenced() const { return m_delegate != nullptr; }

    // Made on first request: the ready-made preview file, else the file's upright thumbnail (at
    // most 250 pixels) drawn 250 points wide; null when neither can be read.
    QImage previewImage();
    void setPreviewImage(const QImage& image) { m_previewImage = image; }
    // The name, else the file's path, else "".
    QString description() const;

    // --- image-browser item
    QString imageUID() const override;
    QString imageRepresentationPath() const override { return imageFilename(); }
    QImage imageRepresentationImage() const override;
    // The name, or "-".
    QString imageTitle() const override;

Q_SIGNALS:
    void nameChanged();
    void groupChanged();
    void layerCategoryChanged();

private:
    void readFilename(const QString& stored);

    IFImageObjectDelegate* m_delegate = nullptr;
    int m_imageType = IFImageTypeNone;
    QString m_category;
    QString m_name;
    QString m_group;
    QString m_imageFilename;
    QString m_previewFilename;
    QImage m_previewImage;
    qint64 m_tag = 0;
    QString m_versionID;
    mutable QString m_imageUID;
};
