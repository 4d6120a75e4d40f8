#pragma once
// The host's side of an edit session, offered to an edit plug-in by the API manager under
// "ApertureEditManager". Calls are made on the main thread, except `editableVersionIds` and
// `editableVersionsOfVersionsRequestedFormat`, which the plug-in's saving worker may also make and
// which are safe from any thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class ApertureEditManager {
public:
    // The format a plug-in asks editable versions in: a 16-bit TIFF copy of the version, upright, with
    // the master's metadata.
    static constexpr int kEditableFormatTIFF16 = 2;

    virtual ~ApertureEditManager() = default;
    // The identifiers of the versions the session was opened on, in their order; the same list
    // throughout the session.
    virtual QStringList selectedVersionIds() = 0;
    // A version's properties ("kExportKeyUniqueID", "kExportKeyImageSize", "kExportKeyVersionName",
    // "kExportKeyProjectName", "kExportKeyEXIFProperties", "kExportKeyIPTCProperties",
    // "kExportKeyCustomProperties"; see ApertureExportKeys.h). Empty for an unknown version.
    virtual QVariantMap propertiesWithoutThumbnailForVersion(const QString& versionUniqueID) = 0;
    // The path of the version's editable file; empty when the version has none (a version that only
    // shows its master).
    virtual QString pathOfEditableFileForVersion(const QString& versionUniqueID) = 0;
    // Makes a new editable version of each version, in the requested format, stacked with the version
    // it was made from when asked; answers the new versions' property dictionaries in the same order
    // (a version that cannot be copied is left out, with a log line).
    virtual QVariantList editableVersionsOfVersionsRequestedFormat(const QStringList& versionUniqueIDs,
                                                                   int requestedFormat, bool stackWithOriginal) = 0;
    // The same in the host's own format, answering nothing.
    virtual void editableVersionsOfVersionsStackWithOriginal(const QStringList& versionUniqueIDs,
                                                             bool stackWithOriginal) = 0;
    // The editable versions made in this session for the selected versions, by selection index: entry
    // i belongs to selected version i, and the list ends before the first selected version that has none.
    virtual QStringList editableVersionIds() = 0;
    // Whether an import is possible now.
    virtual bool canImport() = 0;
    // Takes the file in (a copy, unless `referenced`) as a new version stacked with the given versions
    // (none: unstacked). The host reports it later, on the main thread, to the plug-in's
    // `editManagerDidImportImageAtPath` or `editManagerDidNotImportImageAtPath` with this path; the file
    // is read before the call returns, so the plug-in may remove it when the report comes.
    virtual void importImageAtPath(const QString& path, bool referenced, const QStringList& stackWithVersions) = 0;
    // Adds each keyword path (["Orvelle"], ["Places", "Harbour"]) to each version.
    virtual void addHierarchicalKeywords(const QList<QStringList>& keywordPaths, const QStringList& versionUniqueIDs) = 0;
    virtual void deleteVersions(const QStringList& versionUniqueIDs) = 0;
    // The session ends keeping its results.
    virtual void endEditSession() = 0;
    // The session ends and the host removes what it made (editable versions, imports, keywords) and
    // brings back the versions it deleted.
    virtual void cancelEditSession() = 0;
};
