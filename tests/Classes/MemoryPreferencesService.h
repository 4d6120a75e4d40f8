#pragma once
// A preference service that keeps nothing: the store's domain lives only in memory for a test.
#include "IFUserDefaults.h"

class MemoryPreferencesService final : public IFPreferencesService {
public:
    QVariantMap persistentDomainForName(const QString&) override { return {}; }
    void setPersistentDomain(const QVariantMap&, const QString&) override {}
    bool synchronize() override { return true; }
};

// Binds the shared store to an empty in-memory domain for the test's lifetime.
class ScopedMemoryPreferences {
public:
    explicit ScopedMemoryPreferences(const QString& domain)
    {
        IFUserDefaults::standardUserDefaults().setPreferencesService(std::make_unique<MemoryPreferencesService>());
        IFUserDefaults::standardUserDefaults().setPersistentDomainForName(domain);
    }
    ~ScopedMemoryPreferences()
    {
        IFUserDefaults::standardUserDefaults().setPersistentDomainForName({});
        IFUserDefaults::standardUserDefaults().setPreferencesService(nullptr);
    }
    ScopedMemoryPreferences(const ScopedMemoryPreferences&) = delete;
    ScopedMemoryPreferences& operator=(const ScopedMemoryPreferences&) = delete;
};
