#pragma once
// A context menu as the canvas's delegate or a selected object answers it: the menu, or none for
// "no menu at all", and the object that validates and performs its items (not owned; it must
// outlive the menu). Menus are data here; the canvas turns them into widgets when it shows them.
#include "foundation/Menu.h"

#include <optional>

namespace foundation {
class MenuTarget;
}

struct CanvasContextMenu {
    std::optional<foundation::Menu> menu;
    foundation::MenuTarget* target = nullptr;
};
