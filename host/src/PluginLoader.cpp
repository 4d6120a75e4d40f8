#include "PluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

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
    const QString besideExecutable = QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
    if (QFileInfo(besideExecutable).isDir())
        return besideExecutable;
    return QStringLiteral(ORVELLE_PLUGIN_DIR);
}
