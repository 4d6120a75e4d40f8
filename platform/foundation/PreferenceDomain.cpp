/*
 * Keeps a dictionary of settings in memory and moves it to and from a property-list file whose
 * path is derived from the domain name. Construction loads the values once; replaceValues()
 * changes only the copy in memory, so nothing reaches the disk until write() runs. An empty answer
 * from pathForName() stands for a refused name. moveOlderDomain() renames a file without reading
 * its contents.
 */
#include "foundation/PreferenceDomain.h"

#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "foundation/SafeFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace foundation {

PreferenceDomain::PreferenceDomain(const QString& name) : m_name(name), m_path(pathForName(name))
{
    if (isValid())
        m_values = read(name);
}

bool PreferenceDomain::write() const
{
    return write(m_name, m_values);
}

QString PreferenceDomain::pathForName(const QString& name)
{
    if (!isSafeFileName(name))
        return {};
    return preferencesFolder() + QLatin1Char('/') + name + QStringLiteral(".plist");
}

QVariantMap PreferenceDomain::read(const QString& name)
{
    const QString path = pathForName(name);
    if (path.isEmpty())
        return {};
    const QVariant value = readPropertyListFile(path);
    // An invalid value stands for a missing or refused file and is not logged here; toMap() turns
    // it into an empty map.
    if (value.isValid() && value.typeId() != QMetaType::QVariantMap)
        logMessage("Preference file %@ does not hold a dictionary", {path});
    return value.toMap();
}

bool PreferenceDomain::write(const QString& name, const QVariantMap& values)
{
    const QString path = pathForName(name);
    if (path.isEmpty()) {
        logMessage("Refused preference domain name %@", {name});
        return false;
    }
    return makeFolder(preferencesFolder()) && writePropertyListFile(values, path);
}

bool PreferenceDomain::moveOlderDomain(const QString& olderName, const QString& currentName, QString* failureReason)
{
    const QString olderPath = pathForName(olderName);
    const QString currentPath = pathForName(currentName);
    const auto fail = [&](const QString& reason) {
        if (failureReason)
            *failureReason = reason;
        return false;
    };
    if (olderPath.isEmpty() || currentPath.isEmpty())
        return fail(QStringLiteral("invalid domain name"));
    // exists() follows links, so a dangling link at the current path needs the separate
    // isSymLink() test to count as occupied.
    if (QFileInfo::exists(currentPath) || QFileInfo(currentPath).isSymLink() || !QFileInfo::exists(olderPath))
        return true;
    const QByteArray from = QFile::encodeName(olderPath);
    const QByteArray to = QFile::encodeName(currentPath);
    // The kernel refuses to replace a file that appeared meanwhile; where the file system cannot do
    // that, a hard link gives the same guarantee.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // The current file appeared after the check above, which is treated like finding it there at
    // the start.
    if (errno == EEXIST)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // The older name goes only after the new one exists, so the contents keep a name
        // throughout.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return true;
        }
        if (errno == EEXIST)
            return true;
    }
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace foundation
