#pragma once
// Conversions between the interface's colours (QColor, the colour panel's and the inspectors'
// values) and the drawing colours the model keeps.
#include <QColor>

#include "gfx/Color.h"

// A device colour of the drawing colour's components: RGB from the first four when it has four or
// more, a grey of the first with the second as alpha when it has two or three, black otherwise.
QColor colorWithCGColor(const gfx::Color& color);
// A device-RGB drawing colour of the interface colour's red, green, blue and alpha, taken as they
// are (meant for colours that are already RGB).
gfx::Color CGColorCopy(const QColor& color);
// The interface colour converted to RGB first, then as CGColorCopy.
gfx::Color CGColorCopyUsingDeviceRGB(const QColor& color);
