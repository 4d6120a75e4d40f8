#include "IFPreferencesSource.h"

#include <atomic>

namespace {
std::atomic<const IFPreferencesSource*> installedPreferences{nullptr};
}

const IFPreferencesSource* IFPreferencesSource::shared()
{
    return installedPreferences.load();
}

void IFPreferencesSource::setShared(const IFPreferencesSource* source)
{
    installedPreferences.store(source);
}
