#include "VipsRuntime.h"

#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gmodule.h>
#include <mutex>
#include <vips/vips.h>

namespace imageio {

namespace {
std::atomic<bool> started{false};
std::atomic<bool> modulesDone{false};

// Where the library's own modules are installed (given by the build, from the library's package data).
QString moduleFolder()
{
#ifdef ORVELLE_VIPS_MODULE_DIR
    return QStringLiteral(ORVELLE_VIPS_MODULE_DIR);
#else
    return {};
#endif
}
}  // namespace

bool VipsRuntime::ensureStarted()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The library loads every module from <prefix>/lib at start, its prefix read from VIPSHOME. Pointing
        // that at a prefix that cannot hold a folder keeps them out until a file needs one. A VIPSHOME the
        // user set (an own installation of the library) is left alone, modules and all.
        const bool ownHome = qEnvironmentVariableIsSet("VIPSHOME");
        if (!ownHome)
            qputenv("VIPSHOME", QByteArrayLiteral("/dev/null"));
        started = VIPS_INIT("orvelle") == 0;
        if (!ownHome)
            qunsetenv("VIPSHOME");
        else
            modulesDone = true;
        if (!started)
            foundation::logMessage("Image library could not start: %@", {QString::fromUtf8(vips_error_buffer())});
    });
    return started;
}

void VipsRuntime::ensureModulesLoaded()
{
    if (!ensureStarted())
        return;
    static std::once_flag once;
    std::call_once(once, [] {
        const QString folder = moduleFolder();
        if (!folder.isEmpty() && g_module_supported()) {
            const QStringList names = QDir(folder).entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
            for (const QString& name : names) {
                const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
                // Opening runs the module's initialiser, which registers its loaders and savers.
                GModule* module = g_module_open(path.constData(), G_MODULE_BIND_LAZY);
                if (module)
                    g_module_make_resident(module);
                else
                    foundation::logMessage("Image library module %@ could not be loaded: %@",
                                           {name, QString::fromUtf8(g_module_error())});
            }
        }
        modulesDone = true;
    });
}

bool VipsRuntime::isStarted()
{
    return started.load();
}

bool VipsRuntime::modulesLoaded()
{
    return modulesDone.load();
}

void VipsRuntime::clearError()
{
    vips_error_clear();
}

}  // namespace imageio
