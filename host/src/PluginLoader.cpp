#include "PluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

PluginLoader::PluginLoader(QString modulePath)
    : _path(std::move(modulePath))
{
}

PluginLoader::~PluginLoader()
{
    if (_handle)
        dlclose(_handle);
}

bool PluginLoader::load()
{
    if (_handle)
        return true;
    _handle = dlopen(QFile::encodeName(_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!_handle) {
        const char* error = dlerror();
        _error = QString::fromLocal8Bit(error ? error : "unknown error");
        return false;
    }
    return true;
}

void* PluginLoader::symbol(const char* name) const
{
    return _handle ? dlsym(_handle, name) : nullptr;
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
