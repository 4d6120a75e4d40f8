/*
 * Keeps a photo library folder: a catalog file, copied masters, the files of editable versions and
 * the lock files of edit sessions. The catalog lives in memory under `m_mutex`, and changes to it
 * are written back whole by `saveLocked`. Slow work such as reading, encoding and copying pictures
 * happens before the mutex is taken, so identifiers and versions are checked again once it is
 * held. A version made in an edit session carries the session's name until it is claimed; opening
 * the library takes out those whose session no longer holds its lock.
 */
#include "PhotoLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <unistd.h>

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
    // Works recursively: whatever cannot be stored comes back as an invalid QVariant, and the
    // enclosing map or list then leaves that item out.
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
    // All narrower integers are widened to 64 bits, so the property list sees a single integer
    // type.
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
        // A number above 9223372036854775807 does not fit a signed 64-bit integer and is kept as a
        // double, at the cost of its last digits.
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

// Only the folder falls back to the default project's; the version itself keeps the project name
// the user gave.
QString projectFolderName(const QString& project)
{
    return foundation::isSafeFileName(project) ? project : QString::fromLatin1(PhotoLibrary::kDefaultProject);
}

QString sessionsFolder(const QString& library)
{
    return library + u'/' + QLatin1String(PhotoLibrary::kEditSessionsFolder);
}

// Whether the session of that lock file can still end: some process holds its lock. A missing file is a
// session that is over.
bool sessionIsRunning(const QString& lockPath)
{
    // O_NOFOLLOW makes a symbolic link fail to open, so it counts as a session that is over, like
    // a missing file.
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // The attempt does not wait: EWOULDBLOCK means another open descriptor holds the lock, even
    // one of this same process. If the lock is obtained instead, closing the descriptor below
    // gives it back.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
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

PhotoLibrary::~PhotoLibrary()
{
    // Sessions still open end unclaimed: the next opening takes their versions out.
    for (const int fd : std::as_const(m_sessionLocks))
        ::close(fd);
}

// A missing folder is made only with `create`. An existing empty folder opens as an empty library
// either way, while a filled one without a catalog is accepted only with `create`. Opening does
// not write a new catalog; the file appears with the first change that is saved.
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
    // The canonical path resolves links and relative parts, so later changes of the working
    // directory do not affect the library.
    const QString absolute = QFileInfo(folder).canonicalFilePath();
    if (!QFileInfo(absolute).isReadable() || !QFileInfo(absolute).isExecutable())
        return fail(QStringLiteral("The photo library '%1' cannot be read.").arg(absolute));
    std::unique_ptr<PhotoLibrary> library(new PhotoLibrary(absolute));
    const QString catalogPath = absolute + u'/' + QLatin1String(kCatalogFileName);
    if (QFileInfo::exists(catalogPath)) {
        // A catalog that exists but cannot be read stops the opening. Going on with an empty one
        // would let the next save overwrite it.
        if (!QFileInfo(catalogPath).isReadable() ||
            !LibraryCatalog::fromPropertyList(foundation::readPropertyListFile(catalogPath), library->m_catalog))
            return fail(QStringLiteral("The photo library's catalog '%1' cannot be read.").arg(catalogPath));
    } else if (!create && !QDir(absolute).isEmpty()) {
        return fail(QStringLiteral("'%1' is not a photo library: it has no catalog.").arg(absolute));
    }
    // Done before the caller gets the library, so versions left by an interrupted session are not
    // seen as ordinary ones.
    library->removeVersionsOfEndedSessions();
    return library;
}

QString PhotoLibrary::libraryPath(const QString& stored) const
{
    // Whatever the catalog file says, nothing the library writes or removes lies outside its folder: an
    // absolute path is refused like one that climbs out.
    return foundation::confinedPath(m_folder, stored);
}

QString PhotoLibrary::masterPath(const QString& stored) const
{
    // A referenced master is named by its absolute path; it is only ever read.
    return QDir::isAbsolutePath(stored) ? stored : libraryPath(stored);
}

// Draws twelve characters from an alphabet without the easily confused I, O, l, 0 and 1, until no
// version has the result. It reads the catalog, so the caller must hold `m_mutex`. The result also
// names session lock files, which is why it has only letters and digits.
QString PhotoLibrary::newUniqueID() const
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    for (;;) {
        QString id;
        // `sizeof` counts the terminating zero: 58 bytes less one leaves 57 characters, indexed 0
        // to 56.
        for (int i = 0; i < 12; ++i)
            id += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof(kAlphabet) - 1))]);
        if (!m_catalog.version(id))
            return id;
    }
}

// The caller must hold `m_mutex`. A failure leaves the catalog in memory as it is; undoing the
// change is up to the caller.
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

// Answers a copy, because a pointer into the catalog could dangle as soon as the mutex is released
// and another thread changes the list.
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
    // An editable version shows its own file and any other its master. The result is empty for an
    // unknown version or a path that `libraryPath` refuses.
    return v->isEditable() ? libraryPath(v->file) : masterPath(v->master);
}

QString PhotoLibrary::masterImagePath(const QString& uniqueID) const
{
    QMutexLocker lock(&m_mutex);
    const LibraryVersion* v = m_catalog.version(uniqueID);
    return v ? masterPath(v->master) : QString();
}

QString PhotoLibrary::editableFilePath(const QString& uniqueID) const
{
    QMutexLocker lock(&m_mutex);
    const LibraryVersion* v = m_catalog.version(uniqueID);
    return v && v->isEditable() ? libraryPath(v->file) : QString();
}

QVariantMap PhotoLibrary::hostProperties(const QString& uniqueID) const
{
    const std::optional<LibraryVersion> v = version(uniqueID);
    if (!v)
        return {};
    // `version` and `imagePath` each take the mutex for themselves, so it must not be held here.
    // Should the version be removed between the two calls, the file name is empty.
    return VersionProperties::hostProperties(*v, QFileInfo(imagePath(uniqueID)).fileName());
}

// The mutex is held only while the path is looked up, not during decoding. Orientation comes from
// the file being decoded and not from the catalog, with 1 assumed when the file names none.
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

// Reads the photo's properties, copies the file unless it is referenced, then enters the version
// under the mutex. Answers the new identifier, or an empty string with the reason in `error`.
QString PhotoLibrary::importFile(const QString& path, const QString& project, bool referenced, QString* error,
                                 const QString& editSession)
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
    version.editSession = editSession;
    if (referenced) {
        // The absolute path is also the mark of a referenced master: `masterPath` uses it as it
        // stands, and removal leaves such a file alone.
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
        // Stored relative to the library, so the catalog stays valid when the whole folder is
        // moved.
        version.master = QDir(m_folder).relativeFilePath(copied);
    }
    QMutexLocker lock(&m_mutex);
    version.uniqueID = newUniqueID();
    if (!m_catalog.projects.contains(version.project))
        m_catalog.projects.append(version.project);
    m_catalog.versions.append(version);
    if (!saveLocked()) {
        // The mutex has been held since the append, so the last entry is still this one. The
        // copied master goes too, as no version refers to it.
        m_catalog.versions.removeLast();
        if (!referenced)
            QFile::remove(libraryPath(version.master));
        return fail(QStringLiteral("Cannot write the library catalog in '%1'.").arg(m_folder));
    }
    return version.uniqueID;
}

// Encodes an upright TIFF of the version's current picture, writes it to a file of its own and
// enters a second version that shares the original's master. Any failure answers an empty string,
// and a file already written is removed again.
QString PhotoLibrary::makeEditableVersion(const QString& uniqueID, bool stackWithOriginal, const QString& editSession)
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
        // Needed early as the file name when the photo's own name leaves nothing usable. The mutex
        // is released while the file is written, so the identifier is checked once more before
        // use.
        id = newUniqueID();
    }
    // Named after the version, so that what a plug-in makes of the file is named after the photo too.
    // The file takes its name only once complete: an interrupted write leaves nothing under it, and
    // two editable versions never share a file.
    QString base = foundation::safeFileNameBase(original->name);
    if (base.isEmpty())
        base = id;
    const QString path = foundation::makeFolder(folder)
                             ? foundation::writeFileToUniqueName(folder, base + QStringLiteral(".tif"), data)
                             : QString();
    // Opening the new file proves it is readable and supplies its own properties for the catalog.
    auto written = path.isEmpty() ? nullptr : ImageSource::createWithFile(path);
    if (!written) {
        foundation::logMessage("Cannot write the editable file for version %@\n", {uniqueID});
        if (!path.isEmpty())
            QFile::remove(path);
        return {};
    }
    // Starting from a copy carries over name, project, keywords, custom properties and master; the
    // fields that differ are set below.
    LibraryVersion editable = *original;
    editable.file = QDir(m_folder).relativeFilePath(path);
    editable.originalVersion = uniqueID;
    // Size and orientation must describe the upright file, not the original: the original's tag
    // would make the upright size swap its sides a second time.
    editable.metadata = catalogMetadata(written->propertiesAtIndex(0));
    editable.importDate = QDateTime::currentDateTimeUtc();
    editable.editSession = editSession;
    QMutexLocker lock(&m_mutex);
    if (m_catalog.version(id))
        id = newUniqueID();
    editable.uniqueID = id;
    m_catalog.versions.append(editable);
    // The original may have been removed while the copy was encoded. The new version is then kept,
    // but without a stack.
    if (stackWithOriginal && m_catalog.version(uniqueID))
        m_catalog.stack(uniqueID, id);
    if (!saveLocked()) {
        // `remove` also takes the identifier out of its stack, and dissolves a stack that was made
        // just for this pair.
        m_catalog.remove({id});
        QFile::remove(path);
        return {};
    }
    return id;
}

// Makes a lock file whose held lock tells other openings of the library that the session still
// runs. Answers the session's name for `importFile`, `makeEditableVersion` and `endEditSession`,
// or an empty string on failure.
QString PhotoLibrary::beginEditSession()
{
    QString session;
    {
        QMutexLocker lock(&m_mutex);
        session = newUniqueID();
    }
    const QString folder = sessionsFolder(m_folder);
    const QString path = folder + u'/' + session;
    // Locked before it has its name: a lock file others can see is one whose session runs.
    const QString making = path + QStringLiteral(".new");
    const int fd = foundation::makeFolder(folder)
                       ? ::open(QFile::encodeName(making).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)
                       : -1;
    // The lock belongs to the open descriptor and not to the file name, so it survives the rename.
    // If a step fails, the later ones are not tried.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(QFile::encodeName(making).constData(), QFile::encodeName(path).constData()) != 0) {
        foundation::logMessage("Cannot make the lock of an edit session in '%@'\n", {folder});
        if (fd >= 0) {
            ::unlink(QFile::encodeName(making).constData());
            ::close(fd);
        }
        return {};
    }
    QMutexLocker lock(&m_mutex);
    // The descriptor has to stay open for the whole session, since closing it releases the lock.
    m_sessionLocks.insert(session, fd);
    return session;
}

// Ends a session that this object began; other names are ignored. With `claim` its versions lose
// the session mark and stay. Without it they keep the mark, and as the lock file is gone, the next
// opening takes them out.
void PhotoLibrary::endEditSession(const QString& session, bool claim)
{
    QMutexLocker lock(&m_mutex);
    if (session.isEmpty() || !m_sessionLocks.contains(session))
        return;
    bool changed = false;
    if (claim) {
        for (LibraryVersion& v : m_catalog.versions) {
            if (v.editSession == session) {
                v.editSession.clear();
                changed = true;
            }
        }
    }
    // Saved while the lock is still held: if the lock went first, another opening could read the
    // old marks and remove versions that are just being claimed.
    if (changed && !saveLocked())
        foundation::logMessage("The versions of edit session %@ stay unclaimed\n", {session});
    // The file goes while it is still locked, so no one takes it for a session that ended unclaimed.
    ::unlink(QFile::encodeName(sessionsFolder(m_folder) + u'/' + session).constData());
    ::close(m_sessionLocks.take(session));
}

void PhotoLibrary::removeVersionsOfEndedSessions()
{
    QMutexLocker lock(&m_mutex);
    QSet<QString> ended;
    QStringList ids;
    for (const LibraryVersion& v : std::as_const(m_catalog.versions)) {
        if (v.editSession.isEmpty())
            continue;
        // A session once found ended is remembered, so its remaining versions are taken without
        // asking for the lock again.
        if (!ended.contains(v.editSession) && sessionIsRunning(sessionsFolder(m_folder) + u'/' + v.editSession))
            continue;
        ended.insert(v.editSession);
        ids.append(v.uniqueID);
    }
    if (ids.isEmpty())
        return;
    // Kept so that a failed save can put back versions, stacks and projects together.
    const LibraryCatalog before = m_catalog;
    const QStringList files = removeVersionsLocked(ids);
    if (!saveLocked()) {
        m_catalog = before;
        return;
    }
    foundation::logMessage("Took out %d versions that interrupted edit sessions left in '%@'\n", {int(ids.size()), m_folder});
    // Files go only after the catalog without them is on disk. An interruption here leaves stray
    // files, not a catalog that names missing ones.
    for (const QString& file : files)
        QFile::remove(file);
    for (const QString& session : std::as_const(ended))
        QFile::remove(sessionsFolder(m_folder) + u'/' + session);
}

void PhotoLibrary::stack(const QString& partner, const QString& added)
{
    QMutexLocker lock(&m_mutex);
    // Both are checked here because LibraryCatalog::stack takes any identifiers, and a stack must
    // not name a version that does not exist.
    if (!m_catalog.version(partner) || !m_catalog.version(added))
        return;
    m_catalog.stack(partner, added);
    saveLocked();
}

// A keyword is a whole path: [Places] and [Places, Rome] are different and both can be kept. Empty
// paths, duplicates and unknown versions are passed over, and the catalog is written once for the
// whole batch, only if something was added.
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
    // An invalid value is the way to remove a property; others are first brought into a form the
    // catalog can store.
    if (value.isValid())
        v->customProperties.insert(key, storable(value));
    else
        v->customProperties.remove(key);
    saveLocked();
}

// Takes versions out of the catalog and answers the files no longer needed, without deleting them;
// that is left to the caller.
QStringList PhotoLibrary::removeVersions(const QStringList& uniqueIDs)
{
    QMutexLocker lock(&m_mutex);
    const qsizetype before = m_catalog.versions.size();
    const QStringList files = removeVersionsLocked(uniqueIDs);
    // Unknown identifiers change nothing, and the catalog is then not written.
    if (m_catalog.versions.size() != before)
        saveLocked();
    return files;
}

// The caller holds `m_mutex` and does the saving. Paths are gathered while the versions still
// exist, because removing them invalidates the pointers and the stored names.
QStringList PhotoLibrary::removeVersionsLocked(const QStringList& uniqueIDs)
{
    QStringList files;
    QStringList removed;
    QStringList masters;
    for (const QString& id : uniqueIDs) {
        const LibraryVersion* v = m_catalog.version(id);
        if (!v || removed.contains(id))
            continue;
        removed.append(id);
        // An empty path means the stored one leads out of the library folder, and such a file is
        // not offered for deletion.
        if (v->isEditable() && !libraryPath(v->file).isEmpty())
            files.append(libraryPath(v->file));
        if (!QDir::isAbsolutePath(v->master) && !masters.contains(v->master))
            masters.append(v->master);
    }
    m_catalog.remove(removed);
    // A master the library copied in goes with the last version showing it; a referenced file stays.
    for (const QString& master : masters) {
        // Asked after the removal, so only remaining versions count. If A and its editable version
        // B share a master, removing A keeps the file because B still names it; removing both
        // lists it once.
        const bool stillShown = std::any_of(m_catalog.versions.begin(), m_catalog.versions.end(),
                                            [&](const LibraryVersion& v) { return v.master == master; });
        if (!stillShown && !libraryPath(master).isEmpty())
            files.append(libraryPath(master));
    }
    return files;
}

// A full copy, independent of later changes, that can be handed to `restoreCatalog`.
LibraryCatalog PhotoLibrary::catalogSnapshot() const
{
    QMutexLocker lock(&m_mutex);
    return m_catalog;
}

// Replaces the whole catalog, including changes made since the snapshot. Files deleted in the
// meantime do not come back. The result tells whether the catalog reached the disk; in memory it
// is replaced either way.
bool PhotoLibrary::restoreCatalog(const LibraryCatalog& catalog)
{
    QMutexLocker lock(&m_mutex);
    m_catalog = catalog;
    return saveLocked();
}
