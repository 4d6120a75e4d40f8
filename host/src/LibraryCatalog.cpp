/*
 * Keeps versions, stacks and projects as plain lists and converts them to and from one property
 * list. Stacks refer to versions by identifier only, so removal has to clean both lists. Nothing
 * here locks or touches the disk; that is left to the owner of the catalog.
 */
#include "LibraryCatalog.h"

namespace {
const QString kCatalogVersion = QStringLiteral("CatalogVersion");
const QString kVersions = QStringLiteral("Versions");
const QString kStacks = QStringLiteral("Stacks");
const QString kProjects = QStringLiteral("Projects");
}  // namespace

const LibraryVersion* LibraryCatalog::version(const QString& uniqueID) const
{
    // A linear search; the pointer leads into `versions` and holds only until that list is
    // changed.
    for (const LibraryVersion& v : versions) {
        if (v.uniqueID == uniqueID)
            return &v;
    }
    return nullptr;
}

LibraryVersion* LibraryCatalog::version(const QString& uniqueID)
{
    // The cast is sound because this overload runs on a non-const catalog; `as_const` picks the
    // const search and avoids endless recursion.
    return const_cast<LibraryVersion*>(std::as_const(*this).version(uniqueID));
}

void LibraryCatalog::stack(const QString& partner, const QString& added)
{
    for (QStringList& s : stacks) {
        if (s.contains(partner)) {
            if (!s.contains(added))
                s.append(added);
            return;
        }
    }
    stacks.append(QStringList{partner, added});
}

void LibraryCatalog::remove(const QStringList& uniqueIDs)
{
    versions.removeIf([&](const LibraryVersion& v) { return uniqueIDs.contains(v.uniqueID); });
    // Stacks are thinned before the short ones are dropped: [A, B, C] without B stays as [A, C],
    // and without A as well it is dissolved. Projects stay listed even when their last version
    // goes.
    for (QStringList& s : stacks)
        s.removeIf([&](const QString& id) { return uniqueIDs.contains(id); });
    stacks.removeIf([](const QStringList& s) { return s.size() < 2; });
}

QVariantMap LibraryCatalog::toPropertyList() const
{
    QVariantList versionList;
    for (const LibraryVersion& v : versions)
        versionList.append(v.toPropertyList());
    QVariantList stackList;
    for (const QStringList& s : stacks)
        stackList.append(QVariant(s));
    return {{kCatalogVersion, qint64(1)}, {kVersions, versionList}, {kStacks, stackList}, {kProjects, projects}};
}

bool LibraryCatalog::fromPropertyList(const QVariant& plist, LibraryCatalog& catalog)
{
    if (plist.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap root = plist.toMap();
    // Only the presence of the version number is checked, not its value. Stacks and projects may
    // be missing and then read as empty.
    if (!root.contains(kCatalogVersion) || root.value(kVersions).typeId() != QMetaType::QVariantList)
        return false;
    LibraryCatalog read;
    for (const QVariant& entry : root.value(kVersions).toList()) {
        LibraryVersion v = LibraryVersion::fromPropertyList(entry.toMap());
        // An entry that is not a version is skipped without failing the whole catalog.
        if (!v.uniqueID.isEmpty())
            read.versions.append(v);
    }
    for (const QVariant& s : root.value(kStacks).toList())
        read.stacks.append(s.toStringList());
    read.projects = root.value(kProjects).toStringList();
    // Assigned only at the end, so a refused property list leaves the caller's catalog as it was.
    catalog = read;
    return true;
}
