#pragma once
// Maps and links a plug-in module as a job of the thread pool's blocking lane while the caller goes on
// with other work, so that the later load of the same module (PluginLoader) finds it done. The module
// stays mapped for the rest of the process, as every plug-in module does. The destructor waits for it.
#include <QString>

#include "foundation/ThreadPool.h"

class ModulePreload {
public:
    explicit ModulePreload(const QString& modulePath);
    ModulePreload(const ModulePreload&) = delete;
    ModulePreload& operator=(const ModulePreload&) = delete;

private:
    foundation::ThreadPool::Pending m_job;
};
