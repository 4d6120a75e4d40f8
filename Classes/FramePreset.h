#pragma once
// One frame preset: a name and the engine's preset attribute dictionary in its stored form (the
// output size by identifier, pictures by local path). A preset leaves an installation in a portable
// form (consolidation: the size as its dictionary, each picture embedded as bytes or, for a preset
// package, named under "~/Textures/" or "~/Watermarks/" and recorded in a file store) and comes back
// through extraction, which places embedded pictures in the content folder (PresetContentFolder).
//
// Layer and watermark dictionaries are handled as plain dictionaries: the conversions reach only
// their picture keys (a border's texture layer, an image watermark's image layer, each layer's file
// name) and pass everything else through unchanged.
//
// What comes in through extraction is outside input: a picture's file name that would point outside
// the content folder after extraction (an absolute path elsewhere, a name climbing out with "..",
// say "~/.ssh/id_rsa") is dropped, so that a later export can never read that file into a preset;
// the package form's "~/Textures/…" and "~/Watermarks/…" names are kept.
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "PresetImagePath.h"

class IFDimensionManager;

class FramePreset : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString presetName READ presetName WRITE setPresetName NOTIFY presetNameChanged)
    Q_PROPERTY(QString defaultPreset READ defaultPreset)

public:
    // This class's own key: the bytes of a picture file inside a layer dictionary of the portable form.
    static constexpr const char* kLayerImageData = "LayerImageData";
    // The package folders and content subfolders of the two kinds of picture.
    static constexpr const char* kTexturesFolder = "Textures";
    static constexpr const char* kWatermarksFolder = "Watermarks";

    // A preset of the stored-form dictionary (none: a preset that has no dictionary).
    FramePreset(const QString& name, std::optional<QVariantMap> presetDictionary);
    // A preset of a portable-form dictionary, extracted first (which may write picture files).
    static std::shared_ptr<FramePreset> makeWithConsolidatedPresetDictionary(const QString& name, const QVariantMap& portable,
                                                                             IFDimensionManager& sizes);

    QString presetName() const;
    void setPresetName(const QString& name);
    std::optional<QVariantMap> presetDictionary() const;
    void setPresetDictionary(std::optional<QVariantMap> dictionary);

    // The portable single-file form: pictures embedded.
    QVariantMap consolidatedPresetDictionary(IFDimensionManager& sizes) const;
    // The portable form; with a store, the package form, every picture named being added to the store.
    // Without a store only pictures that may travel are embedded (see
    // PresetContentFolder::readExportablePicture); `leftOut` is raised by each file left out.
    QVariantMap consolidatePresetWithFileStore(PresetImageStore* store, IFDimensionManager& sizes, int* leftOut = nullptr) const;
    // The stored form of a portable dictionary of either kind.
    static QVariantMap extractPresetDictionary(const QVariantMap& portable, IFDimensionManager& sizes);

    // "*" when this preset's name is the preference "DefaultPreset", else the empty string.
    QString defaultPreset() const;

Q_SIGNALS:
    void presetNameChanged();

private:
    mutable QMutex m_lock;
    QString m_presetName;
    std::optional<QVariantMap> m_presetDictionary;
};
