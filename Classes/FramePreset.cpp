/*
 * Converts a preset between its stored form and the portable one. Both directions work on a copy
 * of the dictionary and share rewriteImages, which finds the picture dictionaries and hands each
 * to a callback: the export callbacks embed bytes or record the file in a store, the import
 * callback writes bytes to the content folder and checks the resulting name. The size is swapped
 * beforehand through the dimension manager. A mutex guards the name and the dictionary and is not
 * held during file work.
 */
#include "FramePreset.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "IFBorder.h"
#include "IFDimensionManager.h"
#include "IFLayerImage.h"
#include "IFUserDefaults.h"
#include "IFWatermark.h"
#include "PresetContentFolder.h"
#include "VorudOdazivKeys.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"

namespace {

const QString kFilenameKey = QString::fromLatin1(IFLayerImage::kLayerFilename);
const QString kImageDataKey = QString::fromLatin1(FramePreset::kLayerImageData);

// A new picture dictionary, or none to keep the layer as it was.
using ImageRewrite = std::function<std::optional<QVariantMap>(const QVariantMap& image)>;

// A stored name read as a path: a leading "~/" is the home folder (or the product folder's prefix).
QString expandedPath(const QString& name)
{
    return name.startsWith(QLatin1String("~/")) ? foundation::expandTildeInPath(name) : name;
}

// An array of border or watermark dictionaries rebuilt in order, the picture dictionary under
// `imageKey` of each item that `holdsPicture` accepts rewritten (an absent array becomes an empty one).
QVariantList rewriteItems(const QVariant& items, const QString& imageKey, const std::function<bool(const QVariantMap&)>& holdsPicture,
                          const ImageRewrite& rewrite)
{
    QVariantList result;
    for (const QVariant& value : items.toList()) {
        QVariantMap item = value.toMap();
        const QVariantMap image = item.value(imageKey).toMap();
        // Items that fail a test here, or whose rewrite gives nothing, are appended as they came,
        // so the count and the order of the list stay the same.
        if (value.typeId() == QMetaType::QVariantMap && holdsPicture(item) && image.contains(kFilenameKey)) {
            if (const auto rewritten = rewrite(image)) {
                item.insert(imageKey, *rewritten);
                result << item;
                continue;
            }
        }
        result << value;
    }
    return result;
}

void rewriteImages(QVariantMap& dictionary, const ImageRewrite& texture, const ImageRewrite& watermarkImage)
{
    const QString bordersKey = QString::fromLatin1(kIFAttributesBorderObjects);
    const QString watermarksKey = QString::fromLatin1(kIFAttributeWatermarkObjects);
    const QString typeKey = QString::fromLatin1(IFWatermark::kWatermarkType);
    const auto anyBorder = [](const QVariantMap&) { return true; };
    // Only image watermarks; a text watermark keeps whatever image keys it holds.
    const auto imageWatermark = [&](const QVariantMap& watermark) {
        return watermark.value(typeKey).toULongLong() == IFWatermark::ImageWatermark;
    };
    dictionary.insert(bordersKey, rewriteItems(dictionary.value(bordersKey), QString::fromLatin1(kIFAttributeBorderTextureLayer),
                                               anyBorder, texture));
    dictionary.insert(watermarksKey, rewriteItems(dictionary.value(watermarksKey), QString::fromLatin1(IFWatermark::kWatermarkImageAttributes),
                                                  imageWatermark, watermarkImage));
}

// True for a picture name an imported preset may keep: a picture's path inside the content folder,
// or the package form "~/Textures/name" or "~/Watermarks/name".
bool isAcceptableImportedName(const QString& name)
{
    if (!PresetContentFolder::hasImageExtension(name))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // Exactly three parts: "~/Textures/wood.png" splits into "~", "Textures" and "wood.png", while
    // a deeper path falls through to the content folder test.
    if (parts.size() == 3 && parts[0] == QLatin1String("~")
        && (parts[1] == QLatin1String(FramePreset::kTexturesFolder) || parts[1] == QLatin1String(FramePreset::kWatermarksFolder))
        && PresetContentFolder::isAcceptableName(parts[2]))
        return true;
    // The slash at the end matters: without it a sibling folder whose name merely begins with the
    // content folder's name would match the prefix.
    const QString content = PresetContentFolder::path() + QLatin1Char('/');
    const QString path = expandedPath(name);
    if (!path.startsWith(content))
        return false;
    const QStringList inside = path.mid(content.size()).split(QLatin1Char('/'));
    // Each folder on the way is tested as well as the file name, since a prefix match alone says
    // nothing about a ".." further along.
    for (const QString& part : inside) {
        if (!PresetContentFolder::isAcceptableName(part))
            return false;
    }
    return true;
}

// Extraction of one picture dictionary: embedded bytes become a file in the content folder unless
// one is there already, and the layer then names that file.
QVariantMap extractImage(const QVariantMap& image)
{
    QVariantMap result = image;
    const QString name = image.value(kFilenameKey).toString();
    const QStringList parts = name.split(QLatin1Char('/'));
    // Splitting an empty name still gives one empty part, so last() has something to return.
    // "~/Textures/wood.png" gives folder "Textures" and file "wood.png"; parts before the last two
    // are ignored.
    const QString fileName = parts.last();
    const QString folderName = parts.size() > 1 ? parts[parts.size() - 2] : QString();
    const QString target = PresetContentFolder::targetPath(folderName, fileName);
    if (!target.isEmpty()) {
        const QByteArray data = image.value(kImageDataKey).toByteArray();
        // A file already at the target wins over the embedded bytes. The link test is separate
        // because exists() follows links and reports false for one whose target is gone.
        if (image.contains(kImageDataKey) && !QFileInfo::exists(target) && !QFileInfo(target).isSymLink()
            && PresetContentFolder::writeImage(folderName, fileName, data).isEmpty())
            foundation::logMessage("%@: failed to write image data to: %@\n", {QStringLiteral("FramePreset"), target});
        // Also reached when nothing was written: a package picture, copied to the content folder
        // before its preset is extracted, gets its local path here. The bytes are dropped only
        // once a regular file stands in for them, so a failed write keeps them in the dictionary.
        if (PresetContentFolder::isRegularFile(target)) {
            result.insert(kFilenameKey, foundation::abbreviateTildeInPath(target));
            result.remove(kImageDataKey);
        }
    }
    // Tested after the rewrite, so the name judged is the one that will be stored. A layer that
    // loses its name keeps its other keys, and rewriteItems later passes over it because the name
    // key is gone.
    if (!isAcceptableImportedName(result.value(kFilenameKey).toString()))
        result.remove(kFilenameKey);
    return result;
}

}  // namespace

FramePreset::FramePreset(const QString& name, std::optional<QVariantMap> presetDictionary)
    : m_presetName(name), m_presetDictionary(std::move(presetDictionary))
{
}

std::shared_ptr<FramePreset> FramePreset::makeWithConsolidatedPresetDictionary(const QString& name, const QVariantMap& portable,
                                                                               IFDimensionManager& sizes)
{
    return std::make_shared<FramePreset>(name, extractPresetDictionary(portable, sizes));
}

QString FramePreset::presetName() const
{
    QMutexLocker locker(&m_lock);
    return m_presetName;
}

void FramePreset::setPresetName(const QString& name)
{
    {
        // The block ends the lock before the signal goes out: QMutex is not recursive, so a
        // directly connected slot calling presetName() would otherwise deadlock.
        QMutexLocker locker(&m_lock);
        if (m_presetName == name)
            return;
        m_presetName = name;
    }
    Q_EMIT presetNameChanged();
}

std::optional<QVariantMap> FramePreset::presetDictionary() const
{
    QMutexLocker locker(&m_lock);
    return m_presetDictionary;
}

void FramePreset::setPresetDictionary(std::optional<QVariantMap> dictionary)
{
    QMutexLocker locker(&m_lock);
    m_presetDictionary = std::move(dictionary);
}

QVariantMap FramePreset::consolidatedPresetDictionary(IFDimensionManager& sizes) const
{
    return consolidatePresetWithFileStore(nullptr, sizes);
}

QVariantMap FramePreset::consolidatePresetWithFileStore(PresetImageStore* store, IFDimensionManager& sizes, int* leftOut) const
{
    QVariantMap dictionary = presetDictionary().value_or(QVariantMap());
    const QString idKey = QString::fromLatin1(kIFAttributeOutputDimensionID);
    const QString sizeKey = QString::fromLatin1(kIFAttributeOutputDimensions);
    if (dictionary.contains(idKey)) {
        // The identifier is replaced by the size it stands for. When the manager does not know it,
        // a size left in the dictionary goes too, so the result carries no size rather than one
        // that may disagree.
        if (const auto dimension = sizes.dimensionWithDimensionID(dictionary.value(idKey).toString()))
            dictionary.insert(sizeKey, dimension->dictionary());
        else
            dictionary.remove(sizeKey);
        dictionary.remove(idKey);
    }

    // A picture in the package form: its file is recorded for the package's folder of its kind.
    const auto packaged = [store](const QVariantMap& image, const char* folder) {
        QVariantMap result = image;
        const QString path = expandedPath(image.value(kFilenameKey).toString());
        // The name in the dictionary and the entry in the store come from the same record, so they
        // agree. The file itself is not read here.
        const PresetImagePath record = PresetImagePath::presetImagePathWithFilename(path, QString::fromLatin1(folder));
        result.insert(kFilenameKey, record.abbreviatedPath());
        store->insert(record);
        return result;
    };
    // The bytes a picture may travel with; a file left out is counted.
    const auto exportable = [leftOut](const QString& path) {
        const PresetContentFolder::ExportablePicture picture = PresetContentFolder::readExportablePicture(path);
        // Adds to the caller's counter without resetting it, so the caller sets the start value.
        // With a store this lambda is not called and the counter stays as it was.
        if (picture.leftOut && leftOut)
            ++*leftOut;
        return picture.data;
    };
    const ImageRewrite texture = [&](const QVariantMap& image) -> std::optional<QVariantMap> {
        if (store)
            return packaged(image, kTexturesFolder);
        QVariantMap result = image;
        const QString path = expandedPath(image.value(kFilenameKey).toString());
        result.insert(kFilenameKey, foundation::abbreviateTildeInPath(path));
        const QByteArray data = exportable(path);
        if (!data.isEmpty())
            result.insert(kImageDataKey, data);
        return result;
    };
    const ImageRewrite watermarkImage = [&](const QVariantMap& image) -> std::optional<QVariantMap> {
        if (store)
            return packaged(image, kWatermarksFolder);
        const QString path = expandedPath(image.value(kFilenameKey).toString());
        const QByteArray data = exportable(path);
        // No bytes, no change: the layer keeps its name as stored, whereas a texture in the same
        // case still gets its abbreviated path.
        if (data.isEmpty())
            return std::nullopt;
        QVariantMap result = image;
        result.insert(kFilenameKey, foundation::abbreviateTildeInPath(path));
        result.insert(kImageDataKey, data);
        return result;
    };
    rewriteImages(dictionary, texture, watermarkImage);
    return dictionary;
}

QVariantMap FramePreset::extractPresetDictionary(const QVariantMap& portable, IFDimensionManager& sizes)
{
    QVariantMap dictionary = portable;
    const QString sizeKey = QString::fromLatin1(kIFAttributeOutputDimensions);
    if (portable.contains(sizeKey)) {
        const QString dimensionID = sizes.dimensionIDWithAttributes(portable.value(sizeKey).toMap());
        if (!dimensionID.isEmpty()) {
            dictionary.remove(sizeKey);
            dictionary.insert(QString::fromLatin1(kIFAttributeOutputDimensionID), dimensionID);
        }
    }
    // One function serves both kinds, as the content subfolder is taken from the picture's own
    // name.
    rewriteImages(dictionary, extractImage, extractImage);
    return dictionary;
}

QString FramePreset::defaultPreset() const
{
    const QString name = IFUserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(IFDefaultsKey::DefaultPreset));
    // An empty preference marks no preset, not even one whose name is empty.
    return !name.isEmpty() && name == presetName() ? QStringLiteral("*") : QString();
}
