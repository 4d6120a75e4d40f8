#pragma once
// Maps and links a plug-in module on a thread of its own while the caller goes on with other work, so
// that the later load of the same module (PluginLoader) finds it done. The module stays mapped for the
// rest of the process, as every plug-in module does. The destructor waits for the thread.
#include <QString>
#include <thread>

class ModulePreload {
public:
    explicit ModulePreload(const QString& modulePath);
    ~ModulePreload();
    ModulePreload(const ModulePreload&) = delete;
    ModulePreload& operator=(const ModulePreload&) = delete;

private:
    std::thread m_thread;
};
