#pragma once
// The one shared store of the user's output size presets. It loads them from
// "DimensionPresets.plist" in the product folder (or the factory list among the bundle's resources
// when the user has none), writes them back when the size sheet is confirmed, answers look-ups by
// identifier, size and content, merges presets that come with a preset package, and describes the
// size menus as data (foundation::Menu) for the controllers to show.
//
// The loaded list is absent until first asked for and dropped after each successful save, so the
// next request reads the file again; holders of a preset look it up again by identifier.
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "Dimension.h"
#include "foundation/Menu.h"

inline constexpr char kDimensionPresetsDidChangeNotification[] = "kDimensionPresetsDidChangeNotification";

class IFDimensionManager {
public:
    // The user list: its stored path (the product folder's), and the factory list's resource.
    static constexpr const char* kUserListPath = "~/Library/Application Support/Orvelle/DimensionPresets.plist";
    static constexpr const char* kFactoryListPath = ":/Orvelle/DimensionPresets.plist";
    // Below this many entries a factory list is not a usable default.
    static constexpr int kMinimumFactoryEntries = 5;
    // The action name and tag of the menu item that opens the size sheet.
    static constexpr const char* kCustomizeTitle = "Customize...";
    static constexpr qint64 kCustomizeTag = 0;

    static IFDimensionManager& sharedDimensionManager();

    // A store of its own over other files (the shared store uses the two paths above; a stored
    // path is expanded at each load).
    IFDimensionManager(QString userListPath = QString::fromLatin1(kUserListPath),
                       QString factoryListPath = QString::fromLatin1(kFactoryListPath));
    IFDimensionManager(const IFDimensionManager&) = delete;
    IFDimensionManager& operator=(const IFDimensionManager&) = delete;

    // The loaded presets, loading them first when none are loaded.
    QList<std::shared_ptr<Dimension>> availableDimensions();
    // Replaces the loaded list without saving it.
    void setDimensions(const QList<std::shared_ptr<Dimension>>& dimensions);
    // Writes the presets, in order, to the user list (creating the product folder). On success the
    // loaded list is dropped and kDimensionPresetsDidChangeNotification is posted with the store.
    bool saveDimensionArray(const QList<std::shared_ptr<Dimension>>& dimensions);

    // The first loaded preset with that identifier, or null.
    std::shared_ptr<Dimension> dimensionWithDimensionID(const QString& dimensionID);
    // Among the loaded presets whose stored width and height equal the whole-number parts of the
    // given ones, the first in menu order; null for none.
    std::shared_ptr<Dimension> dimensionWithSize(double width, double height);
    // The identifier of the first loaded preset with the content of the preset the dictionary
    // describes; empty for none (and for an empty dictionary).
    QString dimensionIDWithAttributes(const QVariantMap& attributes);
    // Appends a preset for each dictionary that matches no loaded preset (nothing is saved).
    void addUniqueDimensionsFromArray(const QVariantList& dictionaries);
    // The exact-size and ratio presets, in list order (the collage editor's sizes).
    QList<std::shared_ptr<Dimension>> layoutDimensions();

    // The menu of all loaded presets with "Customize..." (tag 0) at the end.
    foundation::Menu dimensionMenu(const QString& action);
    // The menu of the given presets, sorted into menu order: a header or separator at each change of
    // sizing mode, presets with tags 1, 2, 3 … and themselves as represented objects.
    static foundation::Menu dimensionMenuWithDimensions(const QList<std::shared_ptr<Dimension>>& dimensions,
                                                        const QString& action, bool includeCustomize = false);

    // The files as they are found now.
    QString userListPath() const;
    QString factoryListPath() const { return m_factoryListPath; }

private:
    QList<std::shared_ptr<Dimension>> loadLocked(bool& mustSave);
    QVariant readUserList();
    bool keepUnreadableUserListAside(const QString& path);

    mutable QMutex m_lock;
    const QString m_userListPath;
    const QString m_factoryListPath;
    bool m_loaded = false;
    QList<std::shared_ptr<Dimension>> m_dimensions;
    // An unreadable user list that could not be moved aside: never written over.
    bool m_unreadableUserListInPlace = false;
};
