#pragma once
// The collage model keeps the interface's colours (QColor: the colour wells' values) and draws with
// drawing colours made from them on demand.
#include "gfx/Color.h"

#include <QColor>

namespace IFLayoutColors {

// The colour converted to RGB, its red, green, blue and alpha as a colour in a new device-RGB
// space, whatever space the drawing happens in.
gfx::Color deviceRGBColor(const QColor& color);

}  // namespace IFLayoutColors
