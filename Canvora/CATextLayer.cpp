/*
 * Draws one line of text and asks for a redraw whenever the string, font or colour is set. The
 * line is built afresh from these three values at each drawing, so no laid-out text is kept
 * between them.
 */
#include "CATextLayer.h"

#include "gfx/Context.h"
#include "text/AttributedString.h"
#include "text/Line.h"

CATextLayer::CATextLayer()
    : m_font(text::Font::withName(QStringLiteral("Helvetica"), 36))
{
    setMasksToBounds(true);
    setNeedsDisplay();
}

void CATextLayer::setString(const QString& string)
{
    m_string = string;
    setNeedsDisplay();
}

void CATextLayer::setFont(const text::Font& font)
{
    m_font = font;
    setNeedsDisplay();
}

void CATextLayer::setForegroundColor(const gfx::Color& color)
{
    m_foregroundColor = color;
    setNeedsDisplay();
}

void CATextLayer::drawInContext(gfx::Context& context)
{
    if (m_string.isEmpty())
        return;
    text::Attributes attributes;
    attributes.font = m_font;
    attributes.foregroundColor = m_foregroundColor;
    const text::Line line = text::Line::make(text::AttributedString(m_string, attributes));
    // Text is placed by its baseline: a top edge at 20 and an ascent of 12 put it at 8.
    const foundation::Rect b = bounds();
    // The first line's ascent hangs from the top edge.
    line.drawAtPoint(context, foundation::Point(b.minX(), b.maxY() - line.typographicBounds().ascent));
}
