/*
 * Converts one version to and from its catalog entry and works out its upright size from the
 * stored image properties. The key strings are shared by writer and reader. Empty optional fields
 * are left out when writing and come back empty when reading, so a round trip keeps their meaning.
 */
#include "LibraryVersion.h"

#include "imageio/PropertyKeys.h"

namespace {
// These strings are the stored format: changing one makes existing catalogs lose that field, and
// changing `UniqueID` or `Master` makes their entries unreadable as versions.
const QString kUniqueID = QStringLiteral("UniqueID");
const QString kName = QStringLiteral("Name");
const QString kProject = QStringLiteral("Project");
const QString kMaster = QStringLiteral("Master");
const QString kMasterFileName = QStringLiteral("MasterFileName");
const QString kFile = QStringLiteral("File");
const QString kOriginalVersion = QStringLiteral("OriginalVersion");
const QString kEditSession = QStringLiteral("EditSession");
const QString kKeywords = QStringLiteral("Keywords");
const QString kCustomProperties = QStringLiteral("CustomProperties");
const QString kMetadata = QStringLiteral("Metadata");
const QString kImportDate = QStringLiteral("ImportDate");
}  // namespace

// The top-level property is tried first and the TIFF dictionary only when that one is missing or
// not a number. A value outside 1 to 8 counts as 1, so callers can rely on the range.
int LibraryVersion::orientation() const
{
    bool ok = false;
    int value = metadata.value(QLatin1String(imageio::kPropertyOrientation)).toInt(&ok);
    if (!ok)
        value = metadata.value(QLatin1String(imageio::kPropertyTIFFDictionary)).toMap().value(QStringLiteral("Orientation")).toInt(&ok);
    return ok && value >= 1 && value <= 8 ? value : 1;
}

int LibraryVersion::uprightWidth() const
{
    const int w = metadata.value(QLatin1String(imageio::kPropertyPixelWidth)).toInt();
    const int h = metadata.value(QLatin1String(imageio::kPropertyPixelHeight)).toInt();
    // Orientations 5 to 8 turn the picture by a quarter, which swaps the sides: stored as 4000 x
    // 3000 with orientation 6, it is 3000 wide and 4000 high upright.
    return orientation() >= 5 ? h : w;
}

int LibraryVersion::uprightHeight() const
{
    const int w = metadata.value(QLatin1String(imageio::kPropertyPixelWidth)).toInt();
    const int h = metadata.value(QLatin1String(imageio::kPropertyPixelHeight)).toInt();
    return orientation() >= 5 ? w : h;
}

QVariantMap LibraryVersion::toPropertyList() const
{
    QVariantList keywordList;
    // Each keyword path becomes one nested list, so its levels stay together when read back.
    for (const QStringList& path : keywords)
        keywordList.append(QVariant(path));
    QVariantMap entry{{kUniqueID, uniqueID},   {kName, name},
                      {kProject, project},     {kMaster, master},
                      {kMasterFileName, masterFileName},
                      {kKeywords, keywordList}, {kCustomProperties, customProperties},
                      {kMetadata, metadata}};
    if (!file.isEmpty())
        entry.insert(kFile, file);
    if (!originalVersion.isEmpty())
        entry.insert(kOriginalVersion, originalVersion);
    // The key is present only while a session still has to claim the version; its absence reads
    // back as claimed.
    if (!editSession.isEmpty())
        entry.insert(kEditSession, editSession);
    if (importDate.isValid())
        entry.insert(kImportDate, importDate.toUTC());
    return entry;
}

LibraryVersion LibraryVersion::fromPropertyList(const QVariantMap& entry)
{
    LibraryVersion version;
    // Identifier and master are the two fields a version cannot do without. If either is not a
    // string, the default version goes back with an empty `uniqueID`, which LibraryCatalog takes
    // as the sign to skip the entry.
    if (entry.value(kUniqueID).typeId() != QMetaType::QString || entry.value(kMaster).typeId() != QMetaType::QString)
        return version;
    version.uniqueID = entry.value(kUniqueID).toString();
    version.name = entry.value(kName).toString();
    version.project = entry.value(kProject).toString();
    version.master = entry.value(kMaster).toString();
    version.masterFileName = entry.value(kMasterFileName).toString();
    version.file = entry.value(kFile).toString();
    version.originalVersion = entry.value(kOriginalVersion).toString();
    version.editSession = entry.value(kEditSession).toString();
    for (const QVariant& path : entry.value(kKeywords).toList())
        version.keywords.append(path.toStringList());
    version.customProperties = entry.value(kCustomProperties).toMap();
    version.metadata = entry.value(kMetadata).toMap();
    // A missing date gives an invalid QDateTime, which `toPropertyList` leaves out again.
    version.importDate = entry.value(kImportDate).toDateTime();
    return version;
}
