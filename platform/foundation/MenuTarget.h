#pragma once
// What a model object that offers a menu (described as data, see Menu) answers to the controller
// that shows it: the state of each item just before the menu opens, and the item the user chose.
// The controller hands both to the appkit menu builder, so the model never sees a widget.
#include "foundation/MenuItem.h"

namespace foundation {

class MenuTarget {
public:
    virtual ~MenuTarget() = default;
    // Sets the item's state and enabled flag from the object; answers whether it is enabled.
    virtual bool validateMenuItem(MenuItem& item) = 0;
    // Does what the item's action names. `item` is the item as the menu showed it (its state then).
    virtual void performMenuAction(const MenuItem& item) = 0;
};

}  // namespace foundation
