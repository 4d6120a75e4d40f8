#include "PhotoLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <limits>

#include "UprightCopy.h"
#include "UprightImage.h"
#include "VersionProperties.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"
#include "foundation/SafeFiles.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

namespace {

// A value the catalog's property list can hold: numbers, text, dates, data, lists and dictionaries of
// them; anything else the image layer hands over is kept as its text.
QVariant storable(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            const QVariant v = storable(it.value());
            if (v.isValid())
                map.insert(it.key(), v);
        }
        return map;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            const QVariant v = storable(item);
            if (v.isValid())
                list.append(v);
        }
        return list;
    }
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::QByteArray:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::LongLong:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()) ? QVariant(value.toLongLong())
                                                                                 : QVariant(value.toDouble());
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(value.toDateTime().toUTC()) : QVariant();
    default:
        return value.isValid() && value.canConvert<QString>() ? QVariant(value.toString()) : QVariant();
    }
}

// The properties of an image file the catalog keeps for a version.
QVariantMap catalogMetadata(const QVariantMap& properties)
{
    return storable(properties).toMap();
}

QString projectFolderName(const QString& project)
{
    return foundation::isSafeFileName(project) ? project : QString::fromLatin1(PhotoLibrary::kDefaultProject);
}

}  // namespace

QString PhotoLibrary::defaultFolder()
{
    return foundation::picturesFolder() + QStringLiteral("/Orvelle Library");
}

PhotoLibrary::PhotoLibrary(QString folder)
    : m_folder(std::move(folder))
{
}

std::unique_ptr<PhotoLibrary> PhotoLibrary::open(const QString& folder, bool create, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return std::unique_ptr<PhotoLibrary>();
    };
    const QFileInfo info(folder);
    if (!info.exists()) {
        if (!create)
            return fail(QStringLiteral("There is no photo library at '%1'.").arg(folder));
        if (!foundation::makeFolder(folder))
            return fail(QStringLiteral("Cannot make the photo library folder '%1'.").arg(folder));
    } else if (!info.isDir()) {
        return fail(QStringLiteral("'%1' is not a photo library folder.").arg(folder));
    }
    const QString absolute = QFileInfo(folder).canonicalFilePath();
    if (!QFileInfo(absolute).isReadable() || !QFileInfo(absolute).isExecutable())
        return fail(QStringLiteral("The photo library '%1' cannot be read.").arg(absolute));
    std::unique_ptr<PhotoLibrary> library(new PhotoLibrary(absolute));
    const QString catalogPath = absolute + u'/' + QLatin1String(kCatalogFileName);
    if (QFileInfo::exists(catalogPath)) {
        if (!QFileInfo(catalogPath).isReadable() ||
            !LibraryCatalog::fromPropertyList(foundation::readPropertyListFile(catalogPath), library->m_catalog))
            return fail(QStringLiteral("The photo library's catalog '%1' cannot be read.").arg(catalogPath));
    } else if (!create && !QDir(absolute).isEmpty()) {
        return fail(QStringLiteral("'%1' is not a photo library: it has no catalog.").arg(absolute));
    }
    return library;
}

QString PhotoLibrary::absolutePath(const QString& stored) const
{
    // A referenced master is named by its absolute path; everything else must stay inside the library,
    // whatever the catalog file says.
    if (QDir::isAbsolutePath(stored))
        return stored;
    return foundation::confinedPath(m_folder, stored);
}

QString PhotoLibrary::newUniqueID() const
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    for (;;) {
        QString id;
        for (int i = 0; i < 12; ++i)
            id += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof(kAlphabet) - 1))]);
        if (!m_catalog.version(id))
            return id;
    }
}

bool PhotoLibrary::saveLocked()
{
    const QString path = m_folder + u'/' + QLatin1String(kCatalogFileName);
    if (!foundation::writePropertyListFile(m_catalog.toPropertyList(), path)) {
        foundation::logMessage("Cannot write the library catalog '%@'\n", {path});
        return false;
    }
    return true;
}

QStringList PhotoLibrary::versionIds() const
{
    QMutexLocker lock(&m_mutex);
    QStringList ids;
    for (const LibraryVersion& v : m_catalog.versions)
        ids.append(v.uniqueID);
    return ids;
}

std::optional<LibraryVersion> PhotoLibrary::version(const QString& uniqueID) const
{
    QMutexLocker lock(&m_mutex);
    const LibraryVersion* v = m_catalog.version(uniqueID);
    return v ? std::optional<LibraryVersion>(*v) : std::nullopt;
}

bool PhotoLibrary::contains(const QString& uniqueID) const
{
    QMutexLocker lock(&m_mutex);
    return m_catalog.version(uniqueID) != nullptr;
}

QList<QStringList> PhotoLibrary::stacks() const
{
    QMutexLocker lock(&m_mutex);
    return m_catalog.stacks;
}

QString PhotoLibrary::imagePath(const QString& uniqueID) const
{
    QMutexLocker lock(&m_mutex);
    const LibraryVersion* v = m_catalog.version(uniqueID);
    if (!v)
        return {};
    return absolutePath(v->isEditable() ? v->file : v->master);
}

QString PhotoLibrary::editableFilePath(const QString& uniqueID) const
{
    QMutexLocker lock(&m_mutex);
    const LibraryVersion* v = m_catalog.version(uniqueID);
    return v && v->isEditable() ? absolutePath(v->file) : QString();
}

QVariantMap PhotoLibrary::hostProperties(const QString& uniqueID) const
{
    const std::optional<LibraryVersion> v = version(uniqueID);
    if (!v)
        return {};
    return VersionProperties::hostProperties(*v, QFileInfo(imagePath(uniqueID)).fileName());
}

gfx::Image PhotoLibrary::uprightImage(const QString& uniqueID) const
{
    const QString path = imagePath(uniqueID);
    auto source = path.isEmpty() ? nullptr : imageio::ImageSource::createWithFile(path);
    if (!source) {
        foundation::logMessage("Cannot read the picture of version %@\n", {uniqueID});
        return {};
    }
    const QVariantMap properties = source->propertiesAtIndex(0);
    const gfx::Image stored = source->createImageAtIndex(0);
    if (stored.isNull()) {
        foundation::logMessage("Cannot decode the picture of version %@\n", {uniqueID});
        return {};
    }
    return UprightImage::apply(stored, properties.value(QLatin1String(imageio::kPropertyOrientation), 1).toInt());
}

QImage PhotoLibrary::thumbnail(const QString& uniqueID, int maxPixelSize) const
{
    const QString path = imagePath(uniqueID);
    auto source = path.isEmpty() ? nullptr : imageio::ImageSource::createWithFile(path);
    if (!source)
        return {};
    return source->createThumbnailAtIndex(0, maxPixelSize, true).qimage();
}

QString PhotoLibrary::importFile(const QString& path, const QString& project, bool referenced, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return QString();
    };
    auto source = imageio::ImageSource::createWithFile(path);
    if (!source)
        return fail(QStringLiteral("'%1' is not a photo the library can read.").arg(path));
    LibraryVersion version;
    version.project = project.isEmpty() ? QString::fromLatin1(kDefaultProject) : project;
    version.name = QFileInfo(path).completeBaseName();
    version.masterFileName = QFileInfo(path).fileName();
    version.metadata = catalogMetadata(source->propertiesAtIndex(0));
    version.importDate = QDateTime::currentDateTimeUtc().addMSecs(-QDateTime::currentDateTimeUtc().time().msec());
    if (referenced) {
        version.master = QFileInfo(path).absoluteFilePath();
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Cannot read '%1'.").arg(path));
        const QByteArray bytes = file.readAll();
        const QString folder = m_folder + u'/' + QLatin1String(kMastersFolder) + u'/' + projectFolderName(version.project);
        const QString copied = foundation::makeFolder(folder) ? foundation::createUniqueFile(folder, version.masterFileName, bytes)
                                                              : QString();
        if (copied.isEmpty())
            return fail(QStringLiteral("Cannot copy '%1' into the library.").arg(path));
        // The master is the photo as it came: nothing writes it again.
        QFile::setPermissions(copied, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        version.master = QDir(m_folder).relativeFilePath(copied);
    }
    QMutexLocker lock(&m_mutex);
    version.uniqueID = newUniqueID();
    if (!m_catalog.projects.contains(version.project))
        m_catalog.projects.append(version.project);
    m_catalog.versions.append(version);
    if (!saveLocked()) {
        m_catalog.versions.removeLast();
        if (!referenced)
            QFile::remove(absolutePath(version.master));
        return fail(QStringLiteral("Cannot write the library catalog in '%1'.").arg(m_folder));
    }
    return version.uniqueID;
}

QString PhotoLibrary::makeEditableVersion(const QString& uniqueID, bool stackWithOriginal)
{
    const std::optional<LibraryVersion> original = version(uniqueID);
    if (!original) {
        foundation::logMessage("No version %@ to make an editable version of\n", {uniqueID});
        return {};
    }
    using namespace imageio;
    const QByteArray data = UprightCopy::encode(imagePath(uniqueID), QLatin1String(kTypeTIFF), 16);
    if (data.isEmpty()) {
        foundation::logMessage("Cannot make an editable copy of version %@\n", {uniqueID});
        return {};
    }
    const QString folder = m_folder + u'/' + QLatin1String(kVersionsFolder);
    QString id;
    {
        QMutexLocker lock(&m_mutex);
        id = newUniqueID();
    }
    // The name is taken with an exclusive create, so two editable versions never share a file.
    const QString path = foundation::makeFolder(folder) ? foundation::createUniqueFile(folder, id + QStringLiteral(".tif"), data)
                                                        : QString();
    auto written = path.isEmpty() ? nullptr : ImageSource::createWithFile(path);
    if (!written) {
        foundation::logMessage("Cannot write the editable file for version %@\n", {uniqueID});
        if (!path.isEmpty())
            QFile::remove(path);
        return {};
    }
    LibraryVersion editable = *original;
    editable.file = QDir(m_folder).relativeFilePath(path);
    editable.originalVersion = uniqueID;
    editable.metadata = catalogMetadata(written->propertiesAtIndex(0));
    editable.importDate = QDateTime::currentDateTimeUtc();
    QMutexLocker lock(&m_mutex);
    if (m_catalog.version(id))
        id = newUniqueID();
    editable.uniqueID = id;
    m_catalog.versions.append(editable);
    if (stackWithOriginal && m_catalog.version(uniqueID))
        m_catalog.stack(uniqueID, id);
    if (!saveLocked()) {
        m_catalog.remove({id});
        QFile::remove(path);
        return {};
    }
    return id;
}

void PhotoLibrary::stack(const QString& partner, const QString& added)
{
    QMutexLocker lock(&m_mutex);
    if (!m_catalog.version(partner) || !m_catalog.version(added))
        return;
    m_catalog.stack(partner, added);
    saveLocked();
}

void PhotoLibrary::addKeywords(const QList<QStringList>& keywordPaths, const QStringList& uniqueIDs)
{
    QMutexLocker lock(&m_mutex);
    bool changed = false;
    for (const QString& id : uniqueIDs) {
        LibraryVersion* v = m_catalog.version(id);
        if (!v)
            continue;
        for (const QStringList& path : keywordPaths) {
            if (!path.isEmpty() && !v->keywords.contains(path)) {
                v->keywords.append(path);
                changed = true;
            }
        }
    }
    if (changed)
        saveLocked();
}

void PhotoLibrary::setCustomProperty(const QString& uniqueID, const QString& key, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    LibraryVersion* v = m_catalog.version(uniqueID);
    if (!v)
        return;
    if (value.isValid())
        v->customProperties.insert(key, storable(value));
    else
        v->customProperties.remove(key);
    saveLocked();
}

QStringList PhotoLibrary::removeVersions(const QStringList& uniqueIDs)
{
    QMutexLocker lock(&m_mutex);
    QStringList files;
    QStringList removed;
    QStringList masters;
    for (const QString& id : uniqueIDs) {
        const LibraryVersion* v = m_catalog.version(id);
        if (!v || removed.contains(id))
            continue;
        removed.append(id);
        if (v->isEditable() && !QDir::isAbsolutePath(v->file) && !absolutePath(v->file).isEmpty())
            files.append(absolutePath(v->file));
        if (!QDir::isAbsolutePath(v->master) && !masters.contains(v->master))
            masters.append(v->master);
    }
    m_catalog.remove(removed);
    // A master the library copied in goes with the last version showing it; a referenced file stays.
    for (const QString& master : masters) {
        const bool stillShown = std::any_of(m_catalog.versions.begin(), m_catalog.versions.end(),
                                            [&](const LibraryVersion& v) { return v.master == master; });
        if (!stillShown && !absolutePath(master).isEmpty())
            files.append(absolutePath(master));
    }
    if (!removed.isEmpty())
        saveLocked();
    return files;
}

LibraryCatalog PhotoLibrary::catalogSnapshot() const
{
    QMutexLocker lock(&m_mutex);
    return m_catalog;
}

bool PhotoLibrary::restoreCatalog(const LibraryCatalog& catalog)
{
    QMutexLocker lock(&m_mutex);
    m_catalog = catalog;
    return saveLocked();
}
