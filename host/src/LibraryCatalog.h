#pragma once
// The library's catalog in memory: its versions in the order they were added, its stacks (groups of
// versions shown as one, the first on top) and its projects. Stored as one property list.
#include <QList>
#include <QStringList>
#include <QVariant>

#include "LibraryVersion.h"

struct LibraryCatalog {
    QList<LibraryVersion> versions;
    QList<QStringList> stacks;
    QStringList projects;

    const LibraryVersion* version(const QString& uniqueID) const;
    LibraryVersion* version(const QString& uniqueID);
    // Puts `added` into the stack of `partner` (making one when it has none).
    void stack(const QString& partner, const QString& added);
    // Removes the versions from the list and from their stacks (a stack of one is dissolved).
    void remove(const QStringList& uniqueIDs);

    QVariantMap toPropertyList() const;
    // False when the property list is not a catalog.
    static bool fromPropertyList(const QVariant& plist, LibraryCatalog& catalog);
};
