/*
 * Keeps the list of presets in memory and moves it to and from property lists, single preset files
 * and packages. Loading replaces the whole list, and saving writes each preset in its stored form;
 * neither embeds pictures. Exporting runs presets through consolidation, and importing runs each
 * accepted entry through extraction. A package is a folder holding the preset list, further lists
 * and a subfolder for each kind of picture used. Its import goes in a fixed order, sizes,
 * pictures, presets, because extraction looks up the first two. Additions and completed imports
 * are announced by notification.
 */
#include "FramePresetManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

#include "IFDimensionManager.h"
#include "PresetContentFolder.h"
#include "VorudOdazivKeys.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/SafeFiles.h"

namespace {

// Copied into a package when they exist; of these, importPresetsFromURL reads only the first.
constexpr const char* kCopiedLists[] = {"DimensionPresets.plist", "IPTCPresets.plist", "WatermarkPresets.plist"};
// Folders nested deeper than this are not walked for pictures.
constexpr int kMaximumWalkDepth = 32;

QString withPresetExtension(const QString& path)
{
    // The suffix is the part after the last dot and must match exactly; a different one is kept
    // and the extension added after it.
    if (QFileInfo(path).suffix() == QLatin1String(FramePresetManager::kPresetExtension))
        return path;
    return path + QLatin1Char('.') + QLatin1String(FramePresetManager::kPresetExtension);
}

// The entries of a folder (not "." and ".."), with lstat's answer for each: links are never followed.
QList<QPair<QString, struct stat>> entriesOf(const QString& folder)
{
    QList<QPair<QString, struct stat>> entries;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        struct stat info;
        if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &info) == 0)
            entries.append({name, info});
    }
    ::closedir(dir);
    return entries;
}

void walkImages(const QString& folder, const QString& imageType, PresetImageStore& store, int depth)
{
    static const QStringList recognised{"jpg", "tif", "tiff", "psd", "png"};
    if (depth > kMaximumWalkDepth)
        return;
    for (const auto& [name, info] : entriesOf(folder)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (S_ISDIR(info.st_mode))
            walkImages(path, imageType, store, depth + 1);
        else if (S_ISREG(info.st_mode) && recognised.contains(QFileInfo(name).suffix()))
            store.insert(PresetImagePath::presetImagePathWithFilename(path, imageType));
    }
}

// The property list of a regular file inside a package (never through a link).
// Tells how many files named by the exported presets were left out (each was logged as it was).
void reportLeftOut(int refused, int* leftOut)
{
    if (refused > 0)
        foundation::logMessage("%d files named by the presets were left out of the export", {refused});
    // Sets the caller's number, where FramePreset's consolidation adds to it.
    if (leftOut)
        *leftOut = refused;
}

QVariant readPackageList(const QString& package, const char* name)
{
    const QString path = package + QLatin1Char('/') + QLatin1String(name);
    return PresetContentFolder::isRegularFile(path) ? foundation::readPropertyListFile(path) : QVariant();
}

}  // namespace

FramePresetManager::FramePresetManager()
    : FramePresetManager(IFDimensionManager::sharedDimensionManager(), QString::fromLatin1(kBorderPresetsPath))
{
}

FramePresetManager::FramePresetManager(IFDimensionManager& sizes, QString listPath)
    : m_sizes(sizes), m_listPath(std::move(listPath))
{
    // The list is read at once, through m_sizes and m_listPath, so both must be set before this
    // line. The manager holds only a reference to the sizes, which must outlive it.
    m_framePresetsArray = presetsWithContentsOfURL();
}

QList<std::shared_ptr<FramePreset>> FramePresetManager::presetsWithContentsOfURL(const QString& path)
{
    const QString file = foundation::expandTildeInPath(path.isEmpty() ? m_listPath : path);
    QList<std::shared_ptr<FramePreset>> presets;
    const QString sizeKey = QString::fromLatin1(kIFAttributeOutputDimensions);
    for (const QVariant& value : foundation::readPropertyListFile(file).toList()) {
        const QVariantMap entry = value.toMap();
        if (!entry.contains(QLatin1String(kNameKey)))
            continue;
        // No attributes stays distinct from empty attributes: saving writes the key only for a
        // preset that has a dictionary.
        std::optional<QVariantMap> attributes;
        if (entry.contains(QLatin1String(kAttributesKey)))
            attributes = entry.value(QLatin1String(kAttributesKey)).toMap();
        if (attributes && attributes->contains(sizeKey)) {
            const QString dimensionID = m_sizes.dimensionIDWithAttributes(attributes->value(sizeKey).toMap());
            // Only the list in memory is converted; the file changes at the next save. A size
            // without an identifier stays in place.
            if (!dimensionID.isEmpty()) {
                attributes->remove(sizeKey);
                attributes->insert(QString::fromLatin1(kIFAttributeOutputDimensionID), dimensionID);
                foundation::logMessage("Found old style Preset, update to DimensionID: %@\n", {dimensionID});
            }
        }
        presets.append(std::make_shared<FramePreset>(entry.value(QLatin1String(kNameKey)).toString(), attributes));
    }
    return presets;
}

void FramePresetManager::reloadFramePresets()
{
    // Changes not yet saved are lost, and no notification is posted.
    m_framePresetsArray = presetsWithContentsOfURL();
}

std::shared_ptr<FramePreset> FramePresetManager::presetWithName(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // The first preset wins when names repeat, which addPresetWithName allows.
    for (const auto& preset : m_framePresetsArray) {
        if (preset->presetName() == name)
            return preset;
    }
    return nullptr;
}

bool FramePresetManager::addPresetWithName(const QString& name, const QVariantMap& portable)
{
    // Neither checks for a preset of the same name nor saves; the addition lives in memory until
    // saveFramePresets runs.
    m_framePresetsArray.append(FramePreset::makeWithConsolidatedPresetDictionary(name, portable, m_sizes));
    postChange();
    return true;
}

bool FramePresetManager::saveFramePresets()
{
    return saveFramePresetsToURL({});
}

bool FramePresetManager::saveFramePresetsToURL(const QString& path)
{
    QVariantList list;
    for (const auto& preset : m_framePresetsArray) {
        QVariantMap entry{{QString::fromLatin1(kNameKey), preset->presetName()}};
        if (const auto dictionary = preset->presetDictionary())
            entry.insert(QString::fromLatin1(kAttributesKey), *dictionary);
        list.append(entry);
    }
    const QString file = foundation::expandTildeInPath(path.isEmpty() ? m_listPath : path);
    foundation::makeFolder(QFileInfo(file).absolutePath());
    return foundation::writePropertyListFile(list, file);
}

bool FramePresetManager::exportPreset(const FramePreset& preset, const QString& path, int* leftOut)
{
    int refused = 0;
    const QVariantMap file{{QString::fromLatin1(kNameKey), preset.presetName()},
                           {QString::fromLatin1(kPresetTypeKey), QString::fromLatin1(kPresetType)},
                           {QString::fromLatin1(kAttributesKey), preset.consolidatePresetWithFileStore(nullptr, m_sizes, &refused)}};
    // Comes before the early returns, so leftOut is set even when the export then fails.
    reportLeftOut(refused, leftOut);
    const QByteArray data = foundation::xmlDataFromPropertyList(file);
    if (data.isEmpty() || path.isEmpty())
        return false;
    const QString target = withPresetExtension(path);
    if (!foundation::writeFileAtomically(target, data)) {
        foundation::logMessage("Failed to write: %@\n%@\n", {target, QStringLiteral("the file could not be written")});
        return false;
    }
    return true;
}

PresetImageStore FramePresetManager::addImagesFromURL(const QString& folder, const PresetImageStore& store, const QString& imageType)
{
    PresetImageStore result = store;
    walkImages(QDir::cleanPath(folder), imageType, result, 0);
    return result;
}

bool FramePresetManager::exportAllPresetsToURL(const QString& path, int* leftOut)
{
    int refused = 0;
    PresetImageStore store;
    QVariantList list;
    // Consolidating fills the store as a side effect, so this must finish before the folders are
    // worked out. No counter is passed, since the files are read, and refused, only in the copying
    // loop below.
    for (const auto& preset : m_framePresetsArray)
        list.append(QVariantMap{{QString::fromLatin1(kNameKey), preset->presetName()},
                                {QString::fromLatin1(kAttributesKey), preset->consolidatePresetWithFileStore(&store, m_sizes)}});

    const QString target = withPresetExtension(path);
    const QFileInfo targetInfo(target);
    // The package grows in a folder with a dotted name, so a failed export leaves nothing
    // half-made under the target's name. Sharing the parent folder lets the last step be a move
    // within one folder.
    const QString building = foundation::createUniqueFolder(targetInfo.absolutePath(), QLatin1Char('.') + targetInfo.fileName());
    const auto fail = [&](const QString& why) {
        if (!building.isEmpty())
            QDir(building).removeRecursively();
        foundation::logMessage("Failed to save presets: %@\n", {why});
        return false;
    };
    if (building.isEmpty())
        return fail(QStringLiteral("could not create a folder beside %1").arg(target));

    // Only kinds with at least one recorded picture get a folder. Records of type Textures,
    // Textures, Watermarks give the list Textures, Watermarks.
    QStringList types;
    for (const PresetImagePath& record : store) {
        if (!types.contains(record.imageType()))
            types.append(record.imageType());
    }
    for (const QString& type : types) {
        PresetImageStore records;
        for (const PresetImagePath& record : store) {
            if (record.imageType().contains(type, Qt::CaseInsensitive))
                records.insert(record);
        }
        // Once a preset names a watermark picture, the recognised pictures of the whole content
        // subfolder go in, also those no preset uses. Textures are limited to the ones the presets
        // name.
        if (type == QLatin1String(FramePreset::kWatermarksFolder))
            records = addImagesFromURL(PresetContentFolder::path() + QLatin1Char('/') + type, records, type);
        // mkdir also fails on an existing name, so each kind must come up once, which the list of
        // types sees to.
        if (!PresetContentFolder::isAcceptableName(type) || ::mkdir(QFile::encodeName(building + QLatin1Char('/') + type).constData(), 0777) != 0)
            return fail(QStringLiteral("could not create the folder %1").arg(type));
        for (const PresetImagePath& record : records) {
            // A file that gives no bytes is passed over and the export goes on; only those marked
            // leftOut are counted.
            const PresetContentFolder::ExportablePicture picture = PresetContentFolder::readExportablePicture(record.fullPath());
            refused += picture.leftOut ? 1 : 0;
            const QString name = QFileInfo(record.abbreviatedPath()).fileName();
            // A second file of the same name: the presets name pictures by file name, so the first stays.
            if (!picture.data.isEmpty() && PresetContentFolder::isAcceptableName(name))
                foundation::writeNewFileAtomically(building + QLatin1Char('/') + type, name, picture.data);
        }
    }
    reportLeftOut(refused, leftOut);
    if (!foundation::writeNewFileAtomically(building, QString::fromLatin1(kPackageListName), foundation::xmlDataFromPropertyList(list)))
        return fail(QStringLiteral("could not write %1").arg(QLatin1String(kPackageListName)));
    for (const char* name : kCopiedLists) {
        const QString source = foundation::productFolder() + QLatin1Char('/') + QLatin1String(name);
        // A missing list is no error, but one that exists and cannot be copied ends the export.
        if (!PresetContentFolder::isRegularFile(source))
            continue;
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly) || !foundation::writeNewFileAtomically(building, QString::fromLatin1(name), file.readAll()))
            return fail(QStringLiteral("could not copy %1").arg(QLatin1String(name)));
    }
    if (foundation::moveFileToUniqueName(building, targetInfo.absolutePath(), targetInfo.fileName()).isEmpty())
        return fail(QStringLiteral("could not name the package %1").arg(target));
    return true;
}

bool FramePresetManager::importPictureFolder(const QString& folder, const QString& name, QString* error)
{
    // Only a missing destination fails the folder; a single picture that cannot be placed is
    // logged and passed over.
    const QString destination = PresetContentFolder::subfolder(name);
    if (destination.isEmpty()) {
        const QString reason = QStringLiteral("not a folder that can be created");
        foundation::logMessage("importPresetsFromURL: failed to create '%@' error: %@\n",
                               {PresetContentFolder::path() + QLatin1Char('/') + name, reason});
        if (error)
            *error = reason;
        return false;
    }
    for (const auto& [fileName, info] : entriesOf(folder)) {
        const QString target = destination + QLatin1Char('/') + fileName;
        struct stat existing;
        // lstat succeeds for a dangling link too, so such a name counts as taken and nothing is
        // written through it.
        if (!S_ISREG(info.st_mode) || !PresetContentFolder::isAcceptableName(fileName)
            || ::lstat(QFile::encodeName(target).constData(), &existing) == 0)
            continue;  // links, folders, devices, hidden files and names already taken
        // The size lstat gave is tested first, so an oversized file is logged without being read
        // into memory.
        if (info.st_size > PresetContentFolder::kMaximumImageBytes || PresetContentFolder::writeImage(name, fileName,
                                                                                                     PresetContentFolder::readImageFile(folder + QLatin1Char('/') + fileName)).isEmpty())
            foundation::logMessage("Failed to write '%@' error: %@\n", {target, QStringLiteral("not a picture that can be placed")});
    }
    return true;
}

bool FramePresetManager::importPresetsFromURL(const QString& path, quint64 options, QString* error)
{
    const QString package = QDir::cleanPath(path);
    // Sizes come first: extracting a preset asks m_sizes for the identifier of its size, which a
    // size new to this installation would lack.
    const QVariant sizes = readPackageList(package, "DimensionPresets.plist");
    if (sizes.typeId() == QMetaType::QVariantList) {
        const qsizetype before = m_sizes.availableDimensions().size();
        m_sizes.addUniqueDimensionsFromArray(sizes.toList());
        const auto after = m_sizes.availableDimensions();
        if (after.size() != before)
            m_sizes.saveDimensionArray(after);
    }

    // Pictures come before presets: extractImage turns "~/Textures/wood.png" into a local path
    // only if the file is already in the content folder.
    for (const auto& [name, info] : entriesOf(package)) {
        if (!S_ISDIR(info.st_mode))
            continue;  // the lists, and links to folders anywhere
        if (!PresetContentFolder::isAcceptableName(name)) {
            foundation::logMessage("Skipped folder %@ of %@", {name, package});
            continue;
        }
        // Stops before the presets, with no notification; sizes and pictures placed so far stay.
        if (!importPictureFolder(package + QLatin1Char('/') + name, name, error))
            return false;
    }

    const QVariant list = readPackageList(package, kPackageListName);
    if (list.typeId() == QMetaType::QVariantList) {
        // Clearing waits until the package is known to hold a list, so one without it cannot empty
        // the presets.
        if (options == ImportReplace)
            m_framePresetsArray.clear();
        for (const QVariant& value : list.toList()) {
            const QVariantMap entry = value.toMap();
            if (!entry.contains(QLatin1String(kNameKey)))
                continue;
            const QString name = entry.value(QLatin1String(kNameKey)).toString();
            // Entries appended in this loop count too, so the second of two "Gold" entries is
            // skipped even after a replace. An empty name finds nothing and is added each time.
            if (presetWithName(name)) {
                foundation::logMessage("Skip duplicate presetNamed: %@\n", {name});
                continue;
            }
            // Missing attributes are read as an empty dictionary here, not as the absent one that
            // loading a list gives.
            m_framePresetsArray.append(FramePreset::makeWithConsolidatedPresetDictionary(
                name, entry.value(QLatin1String(kAttributesKey)).toMap(), m_sizes));
        }
        saveFramePresets();
    }
    postChange();
    return true;
}

void FramePresetManager::postChange()
{
    foundation::NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kFramePresetsChangeNotification), this);
}
