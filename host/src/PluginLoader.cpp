#include "PluginLoader.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace {
// The running program's folder, known before an application object exists (a module can then be
// loaded while the application is being set up).
QString executableFolder()
{
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return executable.isEmpty() ? QString() : QFileInfo(executable).path();
}
}  // namespace

PluginLoader::PluginLoader(QString modulePath)
    : m_path(std::move(modulePath))
{
}

PluginLoader::~PluginLoader()
{
    if (m_handle)
        dlclose(m_handle);
}

bool PluginLoader::load()
{
    if (m_handle)
        return true;
    // A plug-in registers process-wide things (image filters, value transformers) whose code lives in
    // the module, so the module stays mapped until the process ends.
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_handle) {
        const char* error = dlerror();
        m_error = QString::fromLocal8Bit(error ? error : "unknown error");
        return false;
    }
    return true;
}

void* PluginLoader::entryPoint(const char* entry, const QString& kind, QString* error)
{
    if (!load()) {
        *error = QStringLiteral("Cannot load the %1 plug-in '%2': %3").arg(kind, m_path, m_error);
        return nullptr;
    }
    void* found = symbol(entry);
    if (!found)
        *error = QStringLiteral("'%1' is not an %2 plug-in: it has no %3.").arg(m_path, kind, QLatin1String(entry));
    return found;
}

void* PluginLoader::symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

QString PluginLoader::pluginDirectory()
{
    const QByteArray fromEnvironment = qgetenv("ORVELLE_PLUGIN_DIR");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    const QString folder = executableFolder();
    const QString besideExecutable = folder + QStringLiteral("/plugins");
    if (!folder.isEmpty() && QFileInfo(besideExecutable).isDir())
        return besideExecutable;
    return QStringLiteral(ORVELLE_PLUGIN_DIR);
}
