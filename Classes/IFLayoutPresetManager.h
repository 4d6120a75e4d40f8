#pragma once
// The one store of the collage layout presets the user chooses from: loaded once from the user's
// "LayoutPresets.plist" in the product folder or, when the user has none yet, from the factory list
// among the bundle resources followed by four generated grids; presets are added (then sorted by
// cell count, equal counts keeping their order), replaced and removed, each change announced with
// kLayoutPresetsDidChangeNotification; the whole list is written back on request; and the preset
// menu (as data) shows a small preview of each preset. Presets are compared by identity.
//
// A user file that cannot be read is kept: it is moved aside under a name of its own (one log line)
// before the store starts from the factory list; when it cannot be moved, the list stays empty and
// the store refuses to save over it.
#include "IFLayoutCanvas.h"
#include "IFLayoutPreset.h"
#include "foundation/Menu.h"

#include <QMetaType>
#include <QString>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(std::shared_ptr<IFLayoutPreset>)

class IFLayoutPresetManager {
public:
    static constexpr const char* kLayoutPresetsDidChangeNotification = "kLayoutPresetsDidChangeNotification";
    static constexpr const char* kLayoutPresetsFileName = "LayoutPresets.plist";
    static constexpr const char* kUserLayoutPresetsPath = "~/Library/Application Support/Orvelle/LayoutPresets.plist";
    // The factory list among the bundle resources.
    static constexpr const char* kResourceFolder = ":/Orvelle";
    // The name an unreadable user file is moved aside to, beside it (numbered when taken).
    static constexpr const char* kUnreadableFileName = "LayoutPresets (unreadable).plist";
    // The content size of the canvas that draws the menu previews.
    static constexpr double kPreviewCanvasWidth = 64;
    static constexpr double kPreviewCanvasHeight = 48;

    using PresetList = std::vector<std::shared_ptr<IFLayoutPreset>>;

    // The process's store (user file and bundle resources as above), made on first use.
    static IFLayoutPresetManager& sharedLayoutPresetManager();

    // A store on other files (a path with "~" is expanded); the shared store uses the defaults.
    IFLayoutPresetManager(QString userFilePath, QString resourceFolder);
    IFLayoutPresetManager(const IFLayoutPresetManager&) = delete;
    IFLayoutPresetManager& operator=(const IFLayoutPresetManager&) = delete;

    // The list, loaded on the first call; later changes show through.
    const PresetList& availableLayoutPresets();
    // The first preset with n cells, else the last preset; none for an empty list.
    std::shared_ptr<IFLayoutPreset> layoutPresetWithCellCount(std::size_t count);
    // By identity; NotFound also while the list is not loaded.
    std::size_t indexOfLayoutPreset(const IFLayoutPreset* preset) const;
    std::shared_ptr<IFLayoutPreset> layoutPresetAtIndex(std::size_t index) const;
    bool addLayoutPreset(std::shared_ptr<IFLayoutPreset> preset);
    bool updateLayoutPresetAtIndex(std::size_t index, std::shared_ptr<IFLayoutPreset> preset);
    bool removeLayoutPresetAtIndex(std::size_t index);
    bool saveLayoutPresets();
    bool saveLayoutPresetsToURL(const QString& path);
    // Every preset with its preview, tags from 1, the preset as represented object and `action` as
    // what choosing it does.
    foundation::Menu layoutPresetMenuWithTarget(const QString& action);

private:
    void loadIfNeeded();
    // Appends a preset for each element; false when the value is no list.
    bool appendPresets(const QVariant& list);
    void changed();

    QString m_userFilePath;
    QString m_resourceFolder;
    bool m_loaded = false;
    // The unreadable user file could not be moved aside: never written over.
    bool m_protectUserFile = false;
    PresetList m_availableLayoutPresets;
    std::unique_ptr<IFLayoutCanvas> m_layoutCanvas;
};
