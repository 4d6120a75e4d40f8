#include "ModulePreload.h"

#include <QFile>
#include <dlfcn.h>

#include "foundation/StageTimes.h"

ModulePreload::ModulePreload(const QString& modulePath)
{
    m_job = foundation::ThreadPool::shared().startBlocking([path = QFile::encodeName(modulePath)] {
        // The flags are those of PluginLoader: the module it opens later is this very one, already linked.
        // A module that does not load is left for PluginLoader to report.
        if (void* module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
            dlclose(module);
            foundation::StageTimes::mark("plug-in module loaded");
        }
    });
}
