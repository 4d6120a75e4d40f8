#pragma once
#include <QString>

#include "PluginAPIManager.h"

// Loads a plug-in module with dlopen and finds its entry point.
class PluginLoader {
public:
    explicit PluginLoader(QString modulePath);
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    bool load();
    void* symbol(const char* name) const;
    const QString& errorString() const { return m_error; }
    // The folder holding the plug-in modules: $ORVELLE_PLUGIN_DIR, then the build's folder.
    static QString pluginDirectory();

private:
    QString m_path;
    QString m_error;
    void* m_handle = nullptr;
};
