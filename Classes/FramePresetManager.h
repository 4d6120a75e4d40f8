#pragma once
// The user's ordered list of frame presets ("BorderPresets.plist" in the product folder, in menu
// order), the single preset file (".OVLPreset": the preset's portable form with its pictures
// embedded) and the preset package (a folder "….OVLPreset" with every preset, their pictures in
// "Textures" and "Watermarks" and copies of the size, metadata-field and watermark preset lists)
// that carries all presets from one installation to another.
//
// A package is outside input: it is walked without following links, only regular picture files of
// its top-level folders are copied (each into one content subfolder of the same, plain name, created
// when missing, never replacing a file), and its presets go through extraction (FramePreset). The
// sizes that come with a package are saved to the size store at once, so imported presets keep
// their size after a restart.
#include <QList>
#include <QString>
#include <memory>

#include "FramePreset.h"
#include "PresetImagePath.h"

class IFDimensionManager;

inline constexpr char kFramePresetsChangeNotification[] = "kFramePresetsChangeNotification";

class FramePresetManager {
public:
    static constexpr const char* kBorderPresetsPath = "~/Library/Application Support/Orvelle/BorderPresets.plist";
    static constexpr const char* kPresetExtension = "OVLPreset";
    static constexpr const char* kDefaultPackageName = "Orvelle Presets.OVLPreset";
    static constexpr const char* kPackageListName = "OrvellePresets.plist";
    static constexpr const char* kPresetType = "BorderPreset";
    // Keys of the list entries and of the single preset file.
    static constexpr const char* kNameKey = "Name";
    static constexpr const char* kAttributesKey = "Attributes";
    static constexpr const char* kPresetTypeKey = "PresetType";
    // importPresetsFromURL options.
    enum ImportOptions : quint64 { ImportAppend = 0, ImportReplace = 1 };

    // A manager over the shared size store and the user's list, loaded at once.
    FramePresetManager();
    // The same over a size store and a list file of its own.
    FramePresetManager(IFDimensionManager& sizes, QString listPath);
    FramePresetManager(const FramePresetManager&) = delete;
    FramePresetManager& operator=(const FramePresetManager&) = delete;

    // The presets of a list file (the user's list for an empty path) in stored form; empty when the
    // file is missing or unreadable. Older entries holding a size dictionary that the size store
    // knows are upgraded to its identifier.
    QList<std::shared_ptr<FramePreset>> presetsWithContentsOfURL(const QString& path = {});
    // The live list, edited in place by the manage sheet.
    QList<std::shared_ptr<FramePreset>>& mutableFramePresetsArray() { return m_framePresetsArray; }
    // Drops unsaved edits: the list is read from its file again.
    void reloadFramePresets();
    // The first preset of that name; null for none (and for an empty name).
    std::shared_ptr<FramePreset> presetWithName(const QString& name) const;
    // Appends a preset of a portable dictionary (extracted) and posts kFramePresetsChangeNotification.
    bool addPresetWithName(const QString& name, const QVariantMap& portable);

    bool saveFramePresets();
    // Writes the list (creating missing folders) atomically; the user's list for an empty path.
    bool saveFramePresetsToURL(const QString& path);

    // Writes the single preset file, adding the extension "OVLPreset" unless it is already there.
    // Only pictures that may travel are embedded (PresetContentFolder::readExportablePicture);
    // `leftOut` gets how many files named by the preset were left out, and a log line says so.
    bool exportPreset(const FramePreset& preset, const QString& path, int* leftOut = nullptr);
    // Writes the package, adding the extension "OVLPreset" unless it is already there. It is put
    // together in a hidden folder beside it and then takes the name, or "Name (1).OVLPreset" … when
    // something already has it (nothing is replaced). False, with a log line, when it was not written.
    // Pictures and `leftOut` as for exportPreset.
    bool exportAllPresetsToURL(const QString& path, int* leftOut = nullptr);
    // The given records plus one for every picture file ("jpg", "tif", "tiff", "psd", "png", exactly)
    // at any depth in the folder; links are not followed.
    static PresetImageStore addImagesFromURL(const QString& folder, const PresetImageStore& store, const QString& imageType);
    // Imports a package: its sizes (saved at once), its pictures into the content folder, then its
    // presets, appended or replacing the list (ImportReplace), skipping names already in the list;
    // the list is saved. False, with `error` set, when a content folder could not be made.
    bool importPresetsFromURL(const QString& path, quint64 options, QString* error = nullptr);

private:
    bool importPictureFolder(const QString& folder, const QString& name, QString* error);
    void postChange();

    IFDimensionManager& m_sizes;
    const QString m_listPath;
    QList<std::shared_ptr<FramePreset>> m_framePresetsArray;
};
