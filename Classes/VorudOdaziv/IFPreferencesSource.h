#pragma once
// Read access to the plug-in's preferences store, as the framing engine needs it.
#include <QString>

class IFPreferencesSource {
public:
    virtual ~IFPreferencesSource() = default;
    virtual bool keyExists(const QString& key) const = 0;
    virtual bool boolForKey(const QString& key) const = 0;
    virtual qint64 integerForKey(const QString& key) const = 0;

    // The store engines read; null (no preferences at all) until the plug-in installs one
    // (not owned; it must outlive the engines).
    static const IFPreferencesSource* shared();
    static void setShared(const IFPreferencesSource* source);
};
