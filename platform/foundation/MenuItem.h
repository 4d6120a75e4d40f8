#pragma once
// One entry of a menu described as data. Model classes describe their menus this way (they link
// no widgets); the appkit layer turns a Menu into a QMenu and reports the chosen item back.
#include <QString>
#include <QVariant>
#include <vector>

namespace foundation {

struct MenuItem {
    enum class State { Off, On, Mixed };

    QString title;
    // The number a controller tells items apart by.
    qint64 tag = 0;
    QVariant representedObject;
    // A picture shown with the item (a QImage). A variant, because this layer links no GUI module.
    QVariant image;
    // The name of what choosing the item does; the controller that shows the menu dispatches on it.
    QString action;
    State state = State::Off;
    bool enabled = true;
    int indentationLevel = 0;
    bool separator = false;
    // Shown in place of the item before it while Option is held.
    bool alternate = false;
    // A non-empty list makes the item open a submenu with the item's title.
    std::vector<MenuItem> submenu;

    static MenuItem separatorItem()
    {
        MenuItem item;
        item.separator = true;
        item.enabled = false;
        return item;
    }
    bool hasSubmenu() const { return !submenu.empty(); }
};

}  // namespace foundation
