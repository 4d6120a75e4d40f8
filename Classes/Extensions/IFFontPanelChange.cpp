/*
 * Replays the difference between two panel fonts on another font, one property at a time, each
 * step working on the result of the one before.
 */
#include "IFFontPanelChange.h"

#include "text/FontManager.h"

IFFontPanelChange::IFFontPanelChange(const QFont& before, const QFont& after) : m_before(before), m_after(after) {}

std::optional<text::Font> IFFontPanelChange::convertFont(const std::optional<text::Font>& font) const
{
    text::FontManager& manager = text::FontManager::shared();
    if (!font || font->isNull())
        return manager.fontForQFont(m_after);
    text::Font result = *font;
    if (m_after.family() != m_before.family())
        if (std::optional<text::Font> converted = manager.convertFontToFamily(result, m_after.family()))
            result = *converted;
    // QFont reports a point size of -1 when its size was set in pixels, so only positive sizes are
    // applied.
    if (m_after.pointSizeF() != m_before.pointSizeF() && m_after.pointSizeF() > 0)
        result = manager.convertFontToSize(result, m_after.pointSizeF());
    const bool boldChanged = m_after.bold() != m_before.bold();
    const bool italicChanged = m_after.italic() != m_before.italic();
    // The conversion takes both traits at once, so the unchanged one is read from the font itself:
    // turning bold on for an italic font asks for bold and italic.
    if (boldChanged || italicChanged)
        result = manager.convertFontToTraits(result, boldChanged ? m_after.bold() : result.face().isBold(),
                                             italicChanged ? m_after.italic() : result.face().isItalic());
    return result;
}
