#pragma once
// The object that receives the Font and Color panels' changes through the preview canvas while the
// canvas is the first responder: the text inspector, which applies them to the selected text. Both
// methods are optional; the defaults answer false for "not implemented", and the change is dropped.
#include "text/Font.h"

#include <QColor>

#include <optional>

class IFFontChangeDelegate {
public:
    virtual ~IFFontChangeDelegate() = default;
    // The canvas's current font with the panel's change applied (none when the conversion had no
    // font to start from and gave none).
    virtual bool fontAttributesChanged(const std::optional<text::Font>&) { return false; }
    // The Color panel's colour.
    virtual bool colorAttributeChanged(const QColor&) { return false; }
};
