#include "ExportFramePresets.h"

#include "FramePresetManager.h"
#include "IFUserDefaults.h"
#include "VorudOdaziv.h"
#include "foundation/NotificationCenter.h"

namespace {

class StoredFramePresets final : public ExportFramePresets {
public:
    bool selectPresetWithName(VorudOdaziv& engine, const QString& name) override
    {
        // The list is read when asked: presets saved since the plug-in was made count.
        FramePresetManager presets;
        const std::shared_ptr<FramePreset> preset = presets.presetWithName(name);
        const std::optional<QVariantMap> dictionary = preset ? preset->presetDictionary() : std::nullopt;
        if (!dictionary)
            return false;
        engine.setPresetAttributes(*dictionary);
        return true;
    }

    bool usePreviousPreset(VorudOdaziv& engine) override
    {
        const QVariantMap previous =
            IFUserDefaults::standardUserDefaults().objectForKey(QLatin1String(IFDefaultsKey::PreviousAttributes)).toMap();
        if (previous.isEmpty())
            return false;
        engine.setAttributes(previous);
        return true;
    }

    void reloadFramePresets() override
    {
        // The list is read afresh at each use; only the menus that show it are told.
        foundation::NotificationCenter::defaultCenter().postNotification(QLatin1String(kFramePresetsChangeNotification), nullptr);
    }
};

}  // namespace

std::unique_ptr<ExportFramePresets> ExportFramePresets::makeDefault()
{
    return std::make_unique<StoredFramePresets>();
}
