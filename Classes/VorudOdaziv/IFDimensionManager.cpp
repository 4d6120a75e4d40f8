/*
 * Keeps the output size presets in memory behind one mutex, fills them from a property list on the
 * first request and drops them after a successful save, so that the next request reads the file
 * again. The look-ups all start from availableDimensions(), which returns a copy of the list whose
 * presets are still the shared objects. The mutex is not recursive, so code that holds it must not
 * call back into a method that locks. Saving writes first, then empties the list, then notifies
 * with the lock released.
 */
#include "IFDimensionManager.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/SafeFiles.h"

namespace {

// Bundle resources are read from memory; files through the checked reader.
QVariant readList(const QString& path)
{
    if (path.startsWith(QLatin1String(":/"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return foundation::propertyListFromData(file.readAll());
    }
    return foundation::readPropertyListFile(path);
}

bool isList(const QVariant& value)
{
    // The invalid QVariant left by a resource that would not open fails this test too, so one
    // check covers both a failed read and a file of the wrong shape.
    return value.typeId() == QMetaType::QVariantList;
}

}  // namespace

IFDimensionManager& IFDimensionManager::sharedDimensionManager()
{
    static IFDimensionManager manager;  // made once, under the language's own lock, and never destroyed before exit
    return manager;
}

IFDimensionManager::IFDimensionManager(QString userListPath, QString factoryListPath)
    : m_userListPath(std::move(userListPath)), m_factoryListPath(std::move(factoryListPath))
{
}

QString IFDimensionManager::userListPath() const
{
    return foundation::expandTildeInPath(m_userListPath);
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

bool IFDimensionManager::keepUnreadableUserListAside(const QString& path)
{
    const QFileInfo info(path);
    // The file stays in its own folder under a marked name: for DimensionPresets.plist the name
    // asked for is "DimensionPresets (unreadable).plist". An empty answer is taken to mean that
    // the file is still where it was.
    const QString kept = foundation::moveFileToUniqueName(path, info.absolutePath(),
                                                          info.completeBaseName() + QStringLiteral(" (unreadable).")
                                                              + info.suffix());
    if (kept.isEmpty()) {
        foundation::logMessage("The output sizes in %@ cannot be read and could not be kept aside; it will not be replaced", {path});
        return false;
    }
    foundation::logMessage("The output sizes in %@ cannot be read; kept aside as %@, the factory sizes are used", {path, kept});
    return true;
}

QVariant IFDimensionManager::readUserList()
{
    const QString path = userListPath();
    const QFileInfo info(path);
    // Only a missing user list gives way to the factory list: a short list is the user's own choice,
    // and one that cannot be read is kept aside rather than written over.
    if (!info.exists() && !info.isSymLink())
        return readList(m_factoryListPath);
    // exists() follows links and is false for a link whose target is missing. The isSymLink() test
    // above keeps such a link from passing for a missing list, so it is handled like any other
    // user list that is there.
    const QVariant list = readList(path);
    if (isList(list))
        return list;
    // Remembered so that saveDimensionArray() tries the move again before it writes; until that
    // succeeds the user's file is left untouched.
    if (!keepUnreadableUserListAside(path))
        m_unreadableUserListInPlace = true;
    return readList(m_factoryListPath);
}

// The caller holds m_lock, because readUserList() may set m_unreadableUserListInPlace. mustSave is
// only ever raised here, so the caller must pass it in as false.
QList<std::shared_ptr<Dimension>> IFDimensionManager::loadLocked(bool& mustSave)
{
    QList<std::shared_ptr<Dimension>> dimensions;
    const QVariant list = readUserList();
    if (!isList(list))
        return dimensions;  // nothing readable at all: no preset, not even the original size
    bool hasOriginalSize = false;
    for (const QVariant& entry : list.toList()) {
        // Entries that are not dictionaries are left out of the list, and so also out of the file
        // once this list is saved.
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap dictionary = entry.toMap();
        auto dimension = Dimension::makeWithDictionary(dictionary);
        // A preset without an identifier gets a new one, written back to the file at once.
        const QVariant id = dictionary.value(QString::fromLatin1(kDimensionID));
        // An identifier stored as anything but a string, such as a number, counts as missing and
        // is replaced.
        if (id.typeId() != QMetaType::QString || id.toString().isEmpty()) {
            dimension->assignNewDimensionID();
            mustSave = true;
        }
        hasOriginalSize = hasOriginalSize || dimension->useOriginalSize();
        dimensions.append(dimension);
    }
    // A readable list without an original-size preset gets one at the end, 0 by 0 with quality
    // 0.9. mustSave stays as it is, so this addition alone does not cause the file to be written.
    if (!hasOriginalSize) {
        auto original = std::make_shared<Dimension>(0, 0);
        original->setUseOriginalSize(true);
        original->setOutputQuality(0.9);
        dimensions.append(original);
    }
    return dimensions;
}

QList<std::shared_ptr<Dimension>> IFDimensionManager::availableDimensions()
{
    QList<std::shared_ptr<Dimension>> loaded;
    bool mustSave = false;
    {
        // Held through the whole load, so a second thread waits here and then finds the finished
        // list instead of reading the file again.
        QMutexLocker locker(&m_lock);
        if (m_loaded)
            return m_dimensions;
        loaded = loadLocked(mustSave);
        m_dimensions = loaded;
        // An empty result counts as loaded too, so a list that could not be read is not tried
        // again on every request.
        m_loaded = true;
    }
    // Done after the lock is released, since saveDimensionArray() takes the same mutex and would
    // deadlock. A successful save drops the stored list again, which is why the local copy is
    // returned; after a failed one the list stays loaded with its new identifiers.
    if (mustSave) {
        foundation::logMessage("Dimension presets were missing DimIDs, save the new presets.\n");
        saveDimensionArray(loaded);
    }
    return loaded;
}

void IFDimensionManager::setDimensions(const QList<std::shared_ptr<Dimension>>& dimensions)
{
    QMutexLocker locker(&m_lock);
    m_dimensions = dimensions;
    // Marks the list as loaded so that the next request returns it instead of replacing it with
    // the file's content.
    m_loaded = true;
}

bool IFDimensionManager::saveDimensionArray(const QList<std::shared_ptr<Dimension>>& dimensions)
{
    QVariantList array;
    for (const auto& dimension : dimensions)
        if (dimension)
            array.append(dimension->dictionary());
    const QString path = userListPath();
    {
        QMutexLocker locker(&m_lock);
        // An earlier load could not move the unreadable file away. The move is tried once more,
        // and the save gives up if it fails again; if the file has gone in the meantime, the flag
        // is simply cleared.
        if (m_unreadableUserListInPlace) {
            if (QFileInfo::exists(path) && !keepUnreadableUserListAside(path))
                return false;
            m_unreadableUserListInPlace = false;
        }
        if (!foundation::makeFolder(QFileInfo(path).absolutePath())) {
            foundation::logMessage("Could not create the folder of %@", {path});
            return false;
        }
        if (!foundation::writePropertyListFile(array, path))
            return false;
        // Reached only after the file is written. The earlier returns leave the loaded list in
        // place and post no notification.
        m_dimensions.clear();
        m_loaded = false;
    }
    // Posted without the lock: observers rebuild their menus from the store.
    foundation::NotificationCenter::defaultCenter().postNotification(
        QString::fromLatin1(kDimensionPresetsDidChangeNotification), this);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Look-ups

std::shared_ptr<Dimension> IFDimensionManager::dimensionWithDimensionID(const QString& dimensionID)
{
    for (const auto& dimension : availableDimensions())
        if (dimension->hasDimensionID() && dimension->dimensionID() == dimensionID)
            return dimension;
    return nullptr;
}

std::shared_ptr<Dimension> IFDimensionManager::dimensionWithSize(double width, double height)
{
    // Only the requested size is cut to whole numbers: 1920.7 by 1080.2 looks for a preset of
    // exactly 1920 by 1080.
    const double w = std::trunc(width), h = std::trunc(height);
    std::shared_ptr<Dimension> best;
    for (const auto& dimension : availableDimensions()) {
        if (dimension->width() != w || dimension->height() != h)
            continue;
        // The strict comparison keeps the earlier preset when two rank equally.
        if (!best || dimension->dimensionCompare(*best) < 0)
            best = dimension;
    }
    return best;
}

QString IFDimensionManager::dimensionIDWithAttributes(const QVariantMap& attributes)
{
    if (attributes.isEmpty())
        return {};
    const auto probe = Dimension::makeWithDictionary(attributes);
    for (const auto& dimension : availableDimensions())
        if (dimension->isEqualToDimension(*probe))
            return dimension->dimensionID();
    return {};
}

void IFDimensionManager::addUniqueDimensionsFromArray(const QVariantList& dictionaries)
{
    for (const QVariant& entry : dictionaries) {
        if (entry.typeId() != QMetaType::QVariantMap || !dimensionIDWithAttributes(entry.toMap()).isEmpty())
            continue;
        auto dimension = Dimension::makeWithDictionary(entry.toMap());
        availableDimensions();  // loaded before it is appended to
        // Locked only now, because the look-up and the load above take the same mutex themselves.
        // It is released at the end of each pass, before the next entry is looked up.
        QMutexLocker locker(&m_lock);
        m_dimensions.append(dimension);
    }
}

QList<std::shared_ptr<Dimension>> IFDimensionManager::layoutDimensions()
{
    QList<std::shared_ptr<Dimension>> result;
    for (const auto& dimension : availableDimensions())
        if (dimension->sizeTo() == Dimension::SizeExact || dimension->sizeTo() == Dimension::SizeRatio)
            result.append(dimension);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Menus

foundation::Menu IFDimensionManager::dimensionMenu(const QString& action)
{
    return dimensionMenuWithDimensions(availableDimensions(), action, true);
}

foundation::Menu IFDimensionManager::dimensionMenuWithDimensions(const QList<std::shared_ptr<Dimension>>& dimensions,
                                                                 const QString& action, bool includeCustomize)
{
    QList<std::shared_ptr<Dimension>> sorted;
    for (const auto& dimension : dimensions)
        if (dimension)
            sorted.append(dimension);
    // Null entries were dropped above because the comparison dereferences both sides. The stable
    // sort leaves presets that rank equally in the order they were given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->dimensionCompare(*b) < 0; });

    foundation::Menu menu;
    // Starts at 1 because 0 is the tag of the "Customize..." item. Only presets use up a tag, so a
    // preset's tag is not its position in the menu once a header or separator comes before it.
    qint64 tag = 1;
    std::optional<qint64> mode;
    for (const auto& dimension : sorted) {
        // The empty optional makes the first preset count as a change of mode. Headings depend on
        // the sort keeping presets of one mode together; a mode that came up twice would get its
        // heading twice.
        if (!mode || *mode != dimension->sizeTo()) {
            mode = dimension->sizeTo();
            if (*mode == Dimension::SizeFitWithin || *mode == Dimension::SizeRatio) {
                foundation::MenuItem header;
                header.title = *mode == Dimension::SizeFitWithin ? QStringLiteral("Fit Within (No Cropping)")
                                                                 : QStringLiteral("Ratio (Full Resolution)");
                header.enabled = false;
                menu.items.push_back(header);
            } else if (!menu.items.empty()) {
                menu.items.push_back(foundation::MenuItem::separatorItem());
            }
        }
        foundation::MenuItem item;
        item.title = dimension->description();
        item.action = action;
        item.tag = tag++;
        // The item shares ownership of the preset, so it stays valid after a save has emptied the
        // store's list.
        item.representedObject = QVariant::fromValue(dimension);
        item.indentationLevel = 1;
        menu.items.push_back(item);
    }
    if (includeCustomize) {
        menu.items.push_back(foundation::MenuItem::separatorItem());
        foundation::MenuItem customize;
        customize.title = QString::fromLatin1(kCustomizeTitle);
        customize.action = action;
        customize.tag = kCustomizeTag;
        menu.items.push_back(customize);
    }
    return menu;
}
