#pragma once
// One version of the photo library's catalog: a picture the user sees in the library, backed by a
// master (the imported file, never written again) and, for an editable version, a file of its own.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct LibraryVersion {
    QString uniqueID;
    QString name;
    QString project;
    QString master;          // the master's path relative to the library folder (absolute when referenced)
    QString masterFileName;  // the name the imported file had
    QString file;            // an editable version's file relative to the library folder; empty otherwise
    QString originalVersion; // the version an editable version was made from
    // The edit session that made the version, until that session ends and claims it (empty: claimed, or
    // made outside a session). A version of a session that can no longer end is taken out when the
    // library is next opened.
    QString editSession;
    QList<QStringList> keywords;
    QVariantMap customProperties;
    // The master's property dictionary as the image layer read it at import ("PixelWidth", "{Exif}", …).
    QVariantMap metadata;
    QDateTime importDate;

    bool isEditable() const { return !file.isEmpty(); }
    // The picture's orientation tag (1 when the file has none) and its upright size in pixels.
    int orientation() const;
    int uprightWidth() const;
    int uprightHeight() const;

    QVariantMap toPropertyList() const;
    // Null uniqueID when the entry is not a version.
    static LibraryVersion fromPropertyList(const QVariantMap& entry);
};
