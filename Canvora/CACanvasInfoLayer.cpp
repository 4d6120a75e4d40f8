/*
 * Paints a dark band and keeps a text layer at a fixed distance from its left edge. Setting the
 * bounds or frame goes to the base class first and then to layoutText, which reads the new bounds.
 * The text layer asks for its own redraw when its string changes, so the band need not be drawn
 * again.
 */
#include "CACanvasInfoLayer.h"

#include "gfx/Context.h"

using foundation::Point;
using foundation::Rect;

CACanvasInfoLayer::CACanvasInfoLayer()
    : m_statusTextLayer(CATextLayer::make())
{
    m_statusTextLayer->setString(QStringLiteral("Canvas Info..."));
    m_statusTextLayer->setFont(text::Font::withName(QStringLiteral("Lucida-Grande"), 13));
    m_statusTextLayer->setShadow(QColor(Qt::black), 0.25f, foundation::Size(0, -3), 3);
    m_statusTextLayer->setBounds(Rect(0, 0, 400, 20));
    m_statusTextLayer->setAnchorPoint(Point(0, 0));
    const Rect b = bounds();
    // The vertical place is decided here; layoutText below replaces only x and keeps this y.
    m_statusTextLayer->setPosition(Point(b.midX(), b.midY()));
    m_statusTextLayer->setNeedsDisplayOnBoundsChange(true);
    // Kept in place by the band's layout, which does not animate.
    m_statusTextLayer->setAction(QStringLiteral("position"), std::nullopt);
    addSublayer(m_statusTextLayer);
    setMasksToBounds(true);
    layoutText();
    setNeedsDisplay();
}

std::optional<appkit::LayerAnimation> CACanvasInfoLayer::actionForKey(const QString& key) const
{
    if (key == QLatin1String("position") || key == QLatin1String("bounds"))
        return std::nullopt;
    return appkit::Layer::actionForKey(key);
}

void CACanvasInfoLayer::setBounds(const Rect& bounds)
{
    appkit::Layer::setBounds(bounds);
    layoutText();
    setNeedsDisplay();
}

void CACanvasInfoLayer::setFrame(const Rect& frame)
{
    appkit::Layer::setFrame(frame);
    layoutText();
    setNeedsDisplay();
}

void CACanvasInfoLayer::layoutText()
{
    // Only the left edge is tied to the band; the text keeps its height and vertical place.
    const Point position = m_statusTextLayer->position();
    // Bounds with a left edge of 0 put the text at x 5, whatever the band's width.
    m_statusTextLayer->setPosition(Point(bounds().minX() + kTextInset, position.y));
}

void CACanvasInfoLayer::setStatusText(const QString& text)
{
    m_statusTextLayer->setString(text);
}

void CACanvasInfoLayer::drawInContext(gfx::Context& context)
{
    context.setRGBFillColor(0, 0, 0, 0.75);
    context.fillRect(bounds());
}
