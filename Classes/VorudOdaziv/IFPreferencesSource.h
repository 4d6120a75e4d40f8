#pragma once
// Read access to the plug-in's preferences store, as the framing engine needs it.
#include <QString>

class IFPreferencesSource {
public:
    virtual ~IFPreferencesSource() = default;
    virtual bool keyExists(const QString& key) const = 0;
    virtual bool boolForKey(const QString& key) const = 0;
    virtual qint64 integerForKey(const QString& key) const = 0;

    // The store engines read: the plug-in's preferences store, unless another source is
    // installed (not owned; it must outlive the engines; null restores the preferences store).
    static const IFPreferencesSource* shared();
    static void setShared(const IFPreferencesSource* source);
};
