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
    // Loads the module and finds the entry point `entry`; null with `error` set ("Cannot load the edit
    // plug-in …", "… is not an edit plug-in …") when either fails. `kind` names the plug-in in messages.
    void* entryPoint(const char* entry, const QString& kind, QString* error);
    const QString& errorString() const { return m_error; }
    // The folder holding the plug-in modules: $ORVELLE_PLUGIN_DIR, then "plugins" beside the executable,
    // then the build's folder. Answers before the application object exists too.
    static QString pluginDirectory();

private:
    QString m_path;
    QString m_error;
    void* m_handle = nullptr;
};
