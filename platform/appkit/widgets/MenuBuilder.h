#pragma once
// Turns a menu described as data (foundation::Menu) into a QMenu and reports the chosen item.
//
// Each item becomes an action whose data is the item's represented object and whose "tag" property
// is its tag; the indentation level indents the title; a disabled item shows greyed (headers);
// item states become check marks (Mixed as a dash), set again by the validator each time the menu
// is about to show, as the platform validates menu items; an alternate item replaces the item
// before it while Option (Alt or Meta) is held; a non-empty submenu becomes a submenu.
#include "foundation/Menu.h"
#include "foundation/MenuTarget.h"

#include <QMenu>

#include <functional>

namespace appkit {

class MenuBuilder {
public:
    using ChoiceHandler = std::function<void(const foundation::MenuItem& item)>;
    // May change an item's state and enabled flag just before the menu shows.
    using Validator = std::function<void(foundation::MenuItem& item)>;

    // A new menu (owned by `parent` when given, else by the caller). `chosen` is called with the
    // item the user picks, from this menu or any of its submenus.
    static QMenu* makeMenu(const foundation::Menu& menu, QWidget* parent, ChoiceHandler chosen,
                           Validator validator = {});
    // A menu whose items a model object validates and performs (it must outlive the menu).
    static QMenu* makeMenu(const foundation::Menu& menu, QWidget* parent, foundation::MenuTarget& target);

    // The item an action of a built menu stands for, or null for other actions.
    static const foundation::MenuItem* itemForAction(const QAction* action);
    // Shows the alternates (Option held) or the items they replace, in the menu and its submenus.
    static void setOptionHeld(QMenu* menu, bool held);
    // Runs the validator over every item of a built menu and its submenus now (the menu does it on
    // its own before it shows).
    static void validate(QMenu* menu);
    // The indentation put in front of a title for each level.
    static QString indentation(int level);
};

}  // namespace appkit
