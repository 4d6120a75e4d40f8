/*
 * Holds one library item and moves it between item dictionaries, the disk and the image browser.
 * Reading and writing share attributeTable(), and a filename from a dictionary passes through
 * readFilename(), which decides what path is stored. The stored path may name a file that is gone,
 * so imageFilename() looks at the disk on each call, and the browser answers build on it. Reading
 * a dictionary writes the members directly and emits no change signals; the setters for name,
 * group and category emit them.
 */
#include "IFImageObject.h"

#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageSource.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <atomic>
#include <cmath>

namespace {

const QString kDefaultCategory = QStringLiteral("Image");
// Numbers the items that are asked for a UID. It starts again at 1 in each process, so a UID is no
// lasting key for an item.
std::atomic<quint64> g_nextUID{1};

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

}  // namespace

IFImageObjectDelegate::~IFImageObjectDelegate() = default;

IFImageObject::IFImageObject(int type, QObject* parent)
    : QObject(parent), m_imageType(type), m_category(kDefaultCategory)
{
}

IFImageObject::~IFImageObject() = default;

// The file need not exist: the path is stored as given, and "/a/b.png" gets the name "b.png".
std::unique_ptr<IFImageObject> IFImageObject::makeWithFilename(const QString& path)
{
    auto object = std::make_unique<IFImageObject>(IFImageTypeLibrary);
    object->m_name = QFileInfo(path).fileName();
    object->m_imageFilename = path;
    return object;
}

std::unique_ptr<IFImageObject> IFImageObject::makeWithDictionary(const QVariantMap& dictionary)
{
    auto object = std::make_unique<IFImageObject>(IFImageTypeNone);
    IFApplyAttributesFromTable(attributeTable(), *object, dictionary);
    return object;
}

QString IFImageObject::contentFolder()
{
    return foundation::productFolder() + QStringLiteral("/Content");
}

// Bad content is passed over without an error: a file that holds no list yields no entries, and an
// entry that is no dictionary or has no filename yields an empty string, which is not absolute.
// Whether the listed files still exist is not checked.
QStringList IFImageObject::userAddedFilenames()
{
    QStringList filenames;
    const QString list = contentFolder() + QLatin1Char('/') + QLatin1String(kIFCustomImagesFile);
    if (!QFileInfo(list).isFile())
        return filenames;
    for (const QVariant& entry : foundation::readPropertyListFile(list).toList()) {
        const QString stored = entry.toMap().value(QLatin1String(kIFImageObjectFilename)).toString();
        if (QDir::isAbsolutePath(stored))
            filenames.append(stored);
    }
    return filenames;
}

// Each row pairs the getter used for writing with the setter used for reading, so a new key needs
// both. Empty category, name and group answer nothing, while the filename is answered even when
// empty. The table is built once, on first use.
const std::vector<IFAttributeKey<IFImageObject>>& IFImageObject::attributeTable()
{
    using A = IFAttributeAbsent;
    using K = IFAttributeKind;
    using E = IFImageObject;
    static const std::vector<IFAttributeKey<E>> table = {
        {kIFImageObjectImageType, K::Integer, [](const E& e) { return std::optional(IFAttributeValues::integer(e.m_imageType)); }, 0,
         [](E& e, const QVariant* v, const QVariantMap&) { e.m_imageType = int(v->toLongLong()); }, A::Fixed, qint64(0)},
        {kIFImageObjectCategory, K::String,
         [](const E& e) { return e.m_category.isEmpty() ? std::nullopt : std::optional(QVariant(e.m_category)); }, 0,
         [](E& e, const QVariant* v, const QVariantMap&) { e.m_category = v->toString(); }, A::Fixed, kDefaultCategory},
        {kIFImageObjectName, K::String, [](const E& e) { return e.m_name.isEmpty() ? std::nullopt : std::optional(QVariant(e.m_name)); },
         0, [](E& e, const QVariant* v, const QVariantMap&) { e.m_name = v->toString(); }, A::Unchanged},
        {kIFImageObjectGroup, K::String,
         [](const E& e) { return e.m_group.isEmpty() ? std::nullopt : std::optional(QVariant(e.m_group)); }, 0,
         [](E& e, const QVariant* v, const QVariantMap&) { e.m_group = v->toString(); }, A::Unchanged},
        {kIFImageObjectFilename, K::String, [](const E& e) { return std::optional(QVariant(e.m_imageFilename)); }, 0,
         [](E& e, const QVariant* v, const QVariantMap&) { e.readFilename(v->toString()); }, A::Unchanged},
    };
    return table;
}

// An absolute path is kept even when its file is missing, which is only logged, so the item can
// work again once the file is back.
void IFImageObject::readFilename(const QString& stored)
{
    if (QDir::isAbsolutePath(stored)) {
        m_imageFilename = stored;
        if (!fileExists(stored))
            foundation::logMessage("IFImageBrowser: Image not found at path: '%@'\n", {stored});
        return;
    }
    // A relative path names a file in the content folder, and nothing outside it.
    const QString folder = contentFolder();
    // A missing content folder ends in the same refusal as a path that leads out of it: the
    // filename is cleared.
    const QString confined = QFileInfo(folder).isDir() ? foundation::confinedPath(folder, stored) : QString();
    if (confined.isEmpty()) {
        foundation::logMessage("IFImageBrowser: Refused path outside the content folder: '%@'\n", {stored});
        m_imageFilename.clear();
        return;
    }
    // The resolved path replaces the relative text, so propertiesDictionary() later writes the
    // resolved one.
    m_imageFilename = confined;
    if (!fileExists(confined))
        foundation::logMessage("IFImageBrowser: Image not found at path: '%@'\n", {stored});
}

QVariantMap IFImageObject::propertiesDictionary() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFImageObject::setName(const QString& name)
{
    // An unchanged value emits nothing, so a slot that sets the same name again does not start a
    // loop. The member is assigned before the signal, so slots read the new value. The group and
    // category setters work alike.
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void IFImageObject::setGroup(const QString& group)
{
    if (group == m_group)
        return;
    m_group = group;
    Q_EMIT groupChanged();
}

void IFImageObject::setLayerCategory(const QString& category)
{
    if (category == m_category)
        return;
    m_category = category;
    Q_EMIT layerCategoryChanged();
}

QString IFImageObject::imageFilename() const
{
    return fileExists(m_imageFilename) ? m_imageFilename : QString();
}

void IFImageObject::setImageFilename(const QString& path)
{
    // Only an empty name is filled in, so a name given earlier survives a change of file.
    // nameChanged goes out before the new path is stored.
    if (m_name.isEmpty())
        setName(QFileInfo(path).fileName());
    m_imageFilename = path;
}

// The first success is kept and answered from then on, including an image given through
// setPreviewImage(). A failure is not kept, so the next call reads the files again.
QImage IFImageObject::previewImage()
{
    if (!m_previewImage.isNull())
        return m_previewImage;
    if (!m_previewFilename.isEmpty()) {
        if (auto source = imageio::ImageSource::createWithFile(m_previewFilename))
            m_previewImage = source->createImageAtIndex(0).qimage();
        if (!m_previewImage.isNull())
            return m_previewImage;
    }
    const std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithFile(m_imageFilename);
    if (!source)
        return {};
    const QImage thumbnail = source->createThumbnailAtIndex(0, kPreviewSide, true).qimage();
    if (thumbnail.isNull() || thumbnail.width() <= 0)
        return {};
    // The width is fixed at 250 and the height follows the thumbnail's proportions: 200 x 100
    // gives 250 x 125, and 125 x 250 gives 250 x 500. The minimum of 1 keeps the image from being
    // null.
    const int height = std::max(1, int(std::lround(double(kPreviewSide) * thumbnail.height() / thumbnail.width())));
    QImage preview(kPreviewSide, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show through the transparent parts of the
    // thumbnail.
    preview.fill(Qt::transparent);
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, kPreviewSide, height), thumbnail);
    // Painting has to end before the image is shared, because copying a QImage with an active
    // painter makes a deep copy.
    painter.end();
    m_previewImage = preview;
    return m_previewImage;
}

QString IFImageObject::description() const
{
    if (!m_name.isEmpty())
        return m_name;
    return m_imageFilename;
}

// Made on the first request and fixed afterwards, so numbers follow the order of asking, not of
// creation.
QString IFImageObject::imageUID() const
{
    if (m_imageUID.isEmpty())
        m_imageUID = QStringLiteral("IFImageObject-%1").arg(g_nextUID.fetch_add(1));
    return m_imageUID;
}

QImage IFImageObject::imageRepresentationImage() const
{
    // Only an item without a readable file shows its ready-made preview.
    if (!imageFilename().isEmpty())
        return {};
    // Reads the kept image directly instead of calling previewImage(), so no file is loaded here
    // and the answer may be null.
    return m_previewImage;
}

QString IFImageObject::imageTitle() const
{
    return m_name.isEmpty() ? QStringLiteral("-") : m_name;
}
