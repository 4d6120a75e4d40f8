/*
 * Puts starting attributes into the session's engine, either from a preset found by name or from
 * the attributes stored under PreviousAttributes. The preset manager is built on the first lookup
 * by name, so a reload before that has no list to refresh and does nothing.
 */
#include "IFSessionFramePresets.h"

#include "FramePreset.h"
#include "FramePresetManager.h"
#include "IFUserDefaults.h"
#include "VorudOdaziv.h"

IFSessionFramePresets::IFSessionFramePresets(VorudOdaziv& engine)
    : m_engine(engine)
{
}

IFSessionFramePresets::~IFSessionFramePresets() = default;

FramePresetManager& IFSessionFramePresets::manager()
{
    if (!m_manager)
        m_manager = std::make_unique<FramePresetManager>();
    return *m_manager;
}

bool IFSessionFramePresets::selectPresetWithName(const QString& name)
{
    const std::shared_ptr<FramePreset> preset = manager().presetWithName(name);
    // A missing preset and a preset without a dictionary end alike: false, with the engine's
    // attributes untouched.
    const std::optional<QVariantMap> dictionary = preset ? preset->presetDictionary() : std::nullopt;
    if (!dictionary)
        return false;
    m_engine.setPresetAttributes(*dictionary);
    return true;
}

void IFSessionFramePresets::usePreviousPreset()
{
    m_engine.setAttributes(IFUserDefaults::standardUserDefaults().objectForKey(QLatin1String(IFDefaultsKey::PreviousAttributes)));
}

void IFSessionFramePresets::reloadFramePresets()
{
    if (m_manager)
        m_manager->reloadFramePresets();
}
