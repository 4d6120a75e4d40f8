#pragma once
// What one change in the Font panel did, as a conversion that applies the same change to another
// font: the panel shows whole fonts, one after the other, and the font manager's way of handing a
// change on is to apply only what the user changed (a family, a size, bold or italic) to the font
// the receiver holds. Widget-free.
#include "text/Font.h"

#include <QFont>

#include <optional>

class IFFontPanelChange {
public:
    // The change from the font the panel showed to the one it shows now.
    IFFontPanelChange(const QFont& before, const QFont& after);

    // The font with the change applied: the new family (kept when that family is not installed),
    // the new size, the new bold or italic state, whichever changed; the traits that did not change
    // stay the font's own. Without a font, the panel's new font (none when it is not installed).
    std::optional<text::Font> convertFont(const std::optional<text::Font>& font) const;

private:
    QFont m_before;
    QFont m_after;
};
