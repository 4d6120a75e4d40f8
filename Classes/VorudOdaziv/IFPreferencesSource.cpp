/*
 * Holds the process-wide source pointer and falls back to the standard user defaults while it is
 * null.
 */
#include "IFPreferencesSource.h"

#include <atomic>

#include "IFUserDefaults.h"

namespace {
std::atomic<const IFPreferencesSource*> installedPreferences{nullptr};
}

const IFPreferencesSource* IFPreferencesSource::shared()
{
    // Loaded once, so the pointer tested is also the one returned.
    const IFPreferencesSource* installed = installedPreferences.load();
    return installed ? installed : &IFUserDefaults::standardUserDefaults();
}

void IFPreferencesSource::setShared(const IFPreferencesSource* source)
{
    installedPreferences.store(source);
}
