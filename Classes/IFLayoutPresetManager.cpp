/*
 * Keeps the presets as shared pointers in one vector, which loadIfNeeded fills once from the
 * user's property list, or from the factory list and generated grids. Methods that read the whole
 * list, add to it or save it load it first; those that take an index or a preset pointer do not,
 * and report nothing found until it is loaded. Edits change only the list in memory and post the
 * notification, so the caller must save to keep them.
 */
#include "IFLayoutPresetManager.h"

#include "IFLayoutGridPreset.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/SafeFiles.h"
#include "foundation/BoundedRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mutex>

IFLayoutPresetManager& IFLayoutPresetManager::sharedLayoutPresetManager()
{
    static IFLayoutPresetManager* shared = nullptr;
    static std::once_flag made;
    // Lives until the process ends.
    std::call_once(made, [] {
        shared = new IFLayoutPresetManager(QString::fromLatin1(kUserLayoutPresetsPath), QString::fromLatin1(kResourceFolder));
    });
    return *shared;
}

IFLayoutPresetManager::IFLayoutPresetManager(QString userFilePath, QString resourceFolder)
    : m_userFilePath(foundation::expandTildeInPath(userFilePath)), m_resourceFolder(std::move(resourceFolder))
{
}

// The type check also turns down the invalid value of a failed read. An empty list is accepted and
// returns true. An entry that is no dictionary becomes an empty map and still yields a preset.
bool IFLayoutPresetManager::appendPresets(const QVariant& list)
{
    if (list.typeId() != QMetaType::QVariantList)
        return false;
    for (const QVariant& entry : list.toList())
        m_availableLayoutPresets.push_back(std::make_shared<IFLayoutPreset>(entry.toMap()));
    return true;
}

void IFLayoutPresetManager::loadIfNeeded()
{
    if (m_loaded)
        return;
    // Set before reading, so the early returns below also count as loaded and the file is read
    // only once.
    m_loaded = true;
    m_availableLayoutPresets.clear();
    m_availableLayoutPresets.reserve(20);
    if (QFileInfo::exists(m_userFilePath)) {
        QString problem;
        const QVariant list = foundation::readPropertyListFile(m_userFilePath, &problem);
        // An empty list in the user's file ends loading here too, so a user who removed every
        // preset does not get the factory ones back.
        if (appendPresets(list))
            return;
        // A file can parse and yet hold something other than a list; the log line then needs a
        // text of its own.
        if (problem.isEmpty())
            problem = foundation::formatMessage("%@ holds no list of presets", {m_userFilePath});
        // A file that cannot be read may still hold the user's presets: it is moved aside under a
        // name of its own, and the store starts as if the user had no list yet. Where it cannot be
        // moved, the list stays empty and the file is never written over.
        const QFileInfo info(m_userFilePath);
        const QString kept = foundation::moveFileToUniqueName(m_userFilePath, info.absolutePath(), QString::fromLatin1(kUnreadableFileName));
        if (kept.isEmpty()) {
            foundation::logMessage("LayoutPresets: %@; it cannot be moved aside either and is not written over", {problem});
            m_protectUserFile = true;
            return;
        }
        foundation::logMessage("LayoutPresets: %@; moved aside to %@", {problem, kept});
    }
    // No user list yet: the factory list, then the generated grids.
    // (The bundle's resources are no files on disk: read through QFile, which reaches them.)
    QFile factory(QDir(m_resourceFolder).filePath(QString::fromLatin1(kLayoutPresetsFileName)));
    // The extra byte lets an oversized list arrive longer than the limit instead of cut to exactly
    // that size. When the list cannot be opened or used, the grids below are still added.
    if (factory.open(QIODevice::ReadOnly))
        appendPresets(foundation::propertyListFromData(foundation::readAtMost(factory, foundation::kPropertyListMaximumFileSize + 1)));
    // Nothing is sorted here, so after this path the 4 by 4 grid is last and is what
    // layoutPresetWithCellCount falls back on.
    for (const foundation::Size grid : {foundation::Size(3, 2), foundation::Size(3, 3), foundation::Size(4, 3), foundation::Size(4, 4)})
        m_availableLayoutPresets.push_back(std::make_shared<IFLayoutGridPreset>(grid));
}

const IFLayoutPresetManager::PresetList& IFLayoutPresetManager::availableLayoutPresets()
{
    loadIfNeeded();
    return m_availableLayoutPresets;
}

std::shared_ptr<IFLayoutPreset> IFLayoutPresetManager::layoutPresetWithCellCount(std::size_t count)
{
    loadIfNeeded();
    for (const auto& preset : m_availableLayoutPresets)
        if (preset->cellCount() == count)
            return preset;
    return m_availableLayoutPresets.empty() ? nullptr : m_availableLayoutPresets.back();
}

// Compares pointers, not contents: once updateLayoutPresetAtIndex has replaced a preset, the old
// pointer is no longer found. Being const, it cannot load the list itself.
std::size_t IFLayoutPresetManager::indexOfLayoutPreset(const IFLayoutPreset* preset) const
{
    if (m_loaded)
        for (std::size_t i = 0; i < m_availableLayoutPresets.size(); ++i)
            if (m_availableLayoutPresets[i].get() == preset)
                return i;
    return IFLayoutPreset::NotFound;
}

std::shared_ptr<IFLayoutPreset> IFLayoutPresetManager::layoutPresetAtIndex(std::size_t index) const
{
    return m_loaded && index < m_availableLayoutPresets.size() ? m_availableLayoutPresets[index] : nullptr;
}

void IFLayoutPresetManager::changed()
{
    foundation::NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kLayoutPresetsDidChangeNotification), this);
}

// Sorting can move presets, so indexes taken before this call may name others afterwards. Adding a
// preset of 6 cells to counts 2, 6, 9 puts it third, behind the older 6.
bool IFLayoutPresetManager::addLayoutPreset(std::shared_ptr<IFLayoutPreset> preset)
{
    if (!preset)
        return false;
    loadIfNeeded();
    m_availableLayoutPresets.push_back(std::move(preset));
    // Fewer cells first; presets with as many cells keep their order.
    std::stable_sort(m_availableLayoutPresets.begin(), m_availableLayoutPresets.end(),
                     [](const auto& a, const auto& b) { return a->cellCount() < b->cellCount(); });
    changed();
    return true;
}

bool IFLayoutPresetManager::updateLayoutPresetAtIndex(std::size_t index, std::shared_ptr<IFLayoutPreset> preset)
{
    if (!m_loaded || index >= m_availableLayoutPresets.size() || !preset)
        return false;
    // The new preset keeps the old one's place even when its cell count differs; the order is only
    // restored by the next addLayoutPreset.
    m_availableLayoutPresets[index] = std::move(preset);
    changed();
    return true;
}

bool IFLayoutPresetManager::removeLayoutPresetAtIndex(std::size_t index)
{
    if (!m_loaded || index >= m_availableLayoutPresets.size())
        return false;
    m_availableLayoutPresets.erase(m_availableLayoutPresets.begin() + std::ptrdiff_t(index));
    changed();
    return true;
}

bool IFLayoutPresetManager::saveLayoutPresets()
{
    return saveLayoutPresetsToURL(m_userFilePath);
}

bool IFLayoutPresetManager::saveLayoutPresetsToURL(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Must come before the check below, because loading is what sets m_protectUserFile. It also
    // keeps a save made before any read from writing an empty list.
    loadIfNeeded();
    // Only the protected user file is refused; saving the list to another path still works.
    if (m_protectUserFile && QFileInfo(path).absoluteFilePath() == QFileInfo(m_userFilePath).absoluteFilePath())
        return false;
    QVariantList list;
    for (const auto& preset : m_availableLayoutPresets)
        list.append(preset->presetDictionary());
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !foundation::makeFolder(folder))
        return false;
    return foundation::writePropertyListFile(list, path);
}

foundation::Menu IFLayoutPresetManager::layoutPresetMenuWithTarget(const QString& action)
{
    loadIfNeeded();
    // One canvas is made on first use and shared by all presets, so each preview has to be taken
    // before the next setLayoutPreset.
    if (!m_layoutCanvas)
        m_layoutCanvas = std::make_unique<IFLayoutCanvas>(foundation::Size(kPreviewCanvasWidth, kPreviewCanvasHeight));
    foundation::Menu menu;
    qint64 tag = 1;
    for (const auto& preset : m_availableLayoutPresets) {
        m_layoutCanvas->setLayoutPreset(*preset);
        foundation::MenuItem item;
        item.image = QVariant::fromValue(m_layoutCanvas->previewImage().qimage());
        item.action = action;
        // The tag is the index plus 1 at the time the menu is built. After an addition or removal
        // it may no longer match, while the represented object still holds the right preset.
        item.tag = tag++;
        item.representedObject = QVariant::fromValue(preset);
        menu.items.push_back(std::move(item));
    }
    return menu;
}
