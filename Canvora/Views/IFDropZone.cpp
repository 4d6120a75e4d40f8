/*
 * Draws a drop target as a filled, outlined rounded box with a label, and decides whether a point
 * lies inside it. Both jobs share one cached outline: a new frame discards it, the next draw
 * rebuilds it, and hit testing only reads it. After a frame change the order is therefore frame,
 * draw, hit test. The hit test also stores the highlight, which the next draw turns into colours.
 */
#include "IFDropZone.h"

#include "CanvoraRoundedRect.h"
#include "gfx/Context.h"
#include "text/AttributedString.h"
#include "text/Line.h"

#include <cmath>

using foundation::Rect;

namespace {

constexpr double kZoneRadius = 6;

QPainterPath roundedPath(const Rect& r)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), kZoneRadius, kZoneRadius);
    return path;
}

}  // namespace

IFDropZone::IFDropZone(const QString& label, foundation::Size preferedSize, const gfx::Color& zoneColor,
                       const QVariant& userInfo)
    : m_label(label)
    , m_preferedSize(preferedSize)
    , m_zoneColor(zoneColor)
    , m_userInfo(userInfo)
{
}

void IFDropZone::setZoneFrame(const Rect& frame)
{
    m_zoneFrame = frame;
    m_zonePath.reset();
}

bool IFDropZone::hitTestForPoint(foundation::Point point)
{
    m_highlightZone = m_zonePath && m_zonePath->contains(QPointF(point.x, point.y));
    return m_highlightZone;
}

void IFDropZone::drawWithFrame(gfx::Context& context)
{
    const Rect f = m_zoneFrame;
    // The outline lies half a point inside the frame: a 100 × 40 frame at (0, 0) gives 99 × 39 at
    // (0.5, 0.5).
    if (!m_zonePath)
        m_zonePath = roundedPath(Rect(f.origin.x + 0.5, f.origin.y + 0.5, f.size.width - 1, f.size.height - 1));

    context.beginPath();
    context.addQPainterPath(*m_zonePath);
    if (m_highlightZone)
        context.setFillColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.15, 0.3, 0.9, 0.95}));
    else
        context.setFillColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.8, 0.8, 0.8, 0.95}));
    context.fillPath();

    // The sheen over the upper half.
    const double half = std::floor(f.size.height / 2);
    // With y up, adding half moves to the upper part. A height of 41 gives half = 20, so the sheen
    // spans 20 to 40.
    context.beginPath();
    canvora::CGContextAddRoundedRect(context, kZoneRadius, Rect(f.origin.x, f.origin.y + half, f.size.width, half));
    context.setGrayFillColor(1, 0.2);
    context.fillPath();

    // The sheen's path replaced the outline as the current path, so the outline is added again for
    // the stroke.
    context.beginPath();
    context.addQPainterPath(*m_zonePath);
    context.setLineWidth(3);
    if (m_highlightZone)
        context.setGrayStrokeColor(0, 1);
    else
        context.setStrokeColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.9, 0.9, 0.9, 1}));
    context.strokePath();

    // Leaving before saveGState keeps the save and restore calls paired.
    if (m_label.isEmpty())
        return;
    context.saveGState();
    text::Attributes attributes;
    attributes.font = text::Font::withName(QStringLiteral("Helvetica-Bold"), 14);
    const double level = m_highlightZone ? 1 : 0;
    attributes.foregroundColor = gfx::Color(gfx::ColorSpace::deviceRGB(), {level, level, level, 0.85});
    const text::Line line = text::Line::make(text::AttributedString(m_label, attributes));
    const text::Line::TypographicBounds metrics = line.typographicBounds();
    // Example: height 100, ascent 11 and descent 3 give a text height of 14 and a baseline at 100
    // − 14 − 8 + 3 = 81, so the text's top is at 92.
    const double textHeight = metrics.ascent + metrics.descent;
    context.setShadowWithColor(foundation::Size(3, -3), 3, gfx::Color::gray(0, 0.3));
    // In the top-left corner, 8 points in: the text's box top at 8 below the frame's top.
    line.drawAtPoint(context, foundation::Point(f.origin.x + 8, f.origin.y + f.size.height - textHeight - 8 + metrics.descent));
    context.restoreGState();
}
