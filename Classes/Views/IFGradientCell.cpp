/*
 * Edits and draws a gradient as a bar with one knob per colour stop. A press picks the knob to
 * edit; a drag moves it or marks it for deletion; the release deletes it, opens the colour panel,
 * or adds a stop when no knob was hit. Changes from the mouse or the panel go into m_gradient,
 * then through writeBack to the control, then to a redraw. Interpolation and insertion need the
 * stops sorted by location, so setLocation reorders them and renumbers the editing and dragging
 * indices.
 */
#include "IFGradientCell.h"

#include "IFGradientEditor.h"

#include "appkit/CursorStack.h"
#include "appkit/InputEvent.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;

namespace {

constexpr double kLocationNudge = 0.01;

QPainterPath pentagon(Point c, double half, double below, double bodyTop, double tip)
{
    QPainterPath path;
    path.moveTo(c.x - half, c.y - below);
    path.lineTo(c.x + half, c.y - below);
    path.lineTo(c.x + half, c.y + bodyTop);
    path.lineTo(c.x, c.y + tip);
    path.lineTo(c.x - half, c.y + bodyTop);
    path.closeSubpath();
    return path;
}

bool byLocation(const QGradientStop& a, const QGradientStop& b)
{
    return a.first < b.first;
}

}  // namespace

IFGradientCell::IFGradientCell()
{
    // The platform's light and dark grey.
    m_gradient = {{0.0, QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3)}, {1.0, QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3)}};
}

void IFGradientCell::setGradient(const QGradientStops& gradient)
{
    m_gradient = gradient;
    std::stable_sort(m_gradient.begin(), m_gradient.end(), byLocation);
}

// Leaves 8 points at either side for half a knob, and 14 on the low-y side for the knobs: bounds
// of 200 by 40 at the origin give x 8, y 14, width 184, height 24.
Rect IFGradientCell::gradientRectForBounds(const Rect& bounds)
{
    return Rect(bounds.origin.x + 8, bounds.origin.y + 14, bounds.size.width - 16, bounds.size.height - 16);
}

// Not clamped: with the bar at x 8 and 184 wide, x 100 gives 0.5 and x 0 a negative number.
// setLocation and trackMouseUp limit it.
double IFGradientCell::locationForPoint(Point point, const Rect& controlBounds) const
{
    const Rect g = gradientRectForBounds(controlBounds);
    if (!(g.size.width > 0))
        return 0;
    return (point.x - g.origin.x) / g.size.width;
}

Point IFGradientCell::knobCenter(double location, const Rect& g)
{
    return Point(std::round(g.origin.x + location * g.size.width), g.origin.y - 7);
}

QPainterPath IFGradientCell::pathForKnobAtIndex(qint64 index, const Rect& g) const
{
    if (index < 0 || index >= m_gradient.size())
        return {};
    return pentagon(knobCenter(m_gradient[index].first, g), 6, 6, 5, 11);
}

// Knobs can overlap; the last match wins because drawInteriorWithFrame paints in index order, so
// that is the knob on top.
qint64 IFGradientCell::knobAtPoint(Point point, const Rect& cellFrame) const
{
    const Rect g = gradientRectForBounds(cellFrame);
    qint64 hit = -1;
    for (qint64 i = 0; i < m_gradient.size(); ++i) {
        if (pathForKnobAtIndex(i, g).contains(QPointF(point.x, point.y)))
            hit = i;
    }
    return hit;
}

// Needs sorted stops: mixes the first one at or beyond the location with its predecessor. Between
// stops at 0.2 and 0.6, location 0.3 gives t = 0.25. Outside the stops the nearest end colour is
// used; an empty gradient gives an invalid colour.
QColor IFGradientCell::interpolatedColorAtLocation(const QGradientStops& gradient, double location)
{
    if (gradient.isEmpty())
        return {};
    if (location <= gradient.first().first)
        return gradient.first().second;
    for (qsizetype i = 1; i < gradient.size(); ++i) {
        const QGradientStop& a = gradient[i - 1];
        const QGradientStop& b = gradient[i];
        if (location > b.first)
            continue;
        const double span = b.first - a.first;
        const double t = span > 0 ? (location - a.first) / span : 1.0;
        const QColor ca = a.second.toRgb();
        const QColor cb = b.second.toRgb();
        const auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
        return QColor::fromRgbF(mix(ca.redF(), cb.redF()), mix(ca.greenF(), cb.greenF()), mix(ca.blueF(), cb.blueF()),
                                mix(ca.alphaF(), cb.alphaF()));
    }
    return gradient.last().second;
}

void IFGradientCell::addColor(const QColor& color, double location)
{
    const double l = std::clamp(location, 0.0, 1.0);
    // Goes in after stops at the same location, or at the end when none lies further on, which
    // keeps the list sorted.
    const auto at = std::find_if(m_gradient.begin(), m_gradient.end(), [l](const QGradientStop& s) { return s.first > l; });
    m_gradient.insert(at, QGradientStop(l, color));
}

void IFGradientCell::deleteColorAtIndex(qint64 index)
{
    if (m_gradient.size() <= 2 || index < 0 || index >= m_gradient.size())
        return;
    m_gradient.removeAt(index);
}

// Moves a stop and finds its new index by counting the stops it passes. With stops at 0, 0.5 and
// 1, moving knob 0 to 0.5 counts one stop, is nudged to 0.51 and ends at index 1.
void IFGradientCell::setLocation(double location, qint64 knob)
{
    if (knob < 0 || knob >= m_gradient.size())
        return;
    const double o = m_gradient[knob].first;
    const double e = m_editingKnobAtIndex >= 0 && m_editingKnobAtIndex < m_gradient.size() ? m_gradient[m_editingKnobAtIndex].first : -1;
    double n = location;
    qint64 net = 0;
    for (qint64 i = 0; i < m_gradient.size(); ++i) {
        if (i == knob)
            continue;
        const double l = m_gradient[i].first;
        if (o < l && l <= n)
            ++net;
        else if (n <= l && l < o)
            --net;
        // The nudge continues in the direction of travel, so the order agrees with the count just
        // made.
        if (l == n)
            n = n > o ? n + kLocationNudge : n - kLocationNudge;
    }
    n = std::clamp(n, 0.0, 1.0);
    qint64 shift = 0;
    // The editing index follows its own stop by the full count; when a different stop crosses it,
    // it moves by one the other way.
    if (knob == m_editingKnobAtIndex)
        shift = net;
    else if (o < e && e < n)
        shift = -1;
    else if (o > e && e > n)
        shift = +1;

    // The stop moves past exactly the stops counted, so its new index is knob + net.
    QGradientStop moved(n, m_gradient[knob].second);
    m_gradient.removeAt(knob);
    m_gradient.insert(std::clamp<qint64>(knob + net, 0, m_gradient.size()), moved);
    if (m_editingKnobAtIndex >= 0)
        m_editingKnobAtIndex += shift;
    if (m_draggingKnobAtIndex >= 0)
        m_draggingKnobAtIndex += net;
}

void IFGradientCell::setColor(const QColor& color, qint64 knob)
{
    if (knob < 0 || knob >= m_gradient.size())
        return;
    m_gradient[knob].second = color;
}

// The knob is looked up at each change, not when the panel opened, so the panel colours whichever
// knob is being edited now and does nothing once that knob is deleted.
void IFGradientCell::changeKnobColor(const appkit::ColorWell& sender)
{
    if (m_editingKnobAtIndex == -1)
        return;
    setColor(sender.color(), m_editingKnobAtIndex);
    writeBack();
    redisplay();
}

// --- Tracking

Point IFGradientCell::eventPoint(const appkit::InputEvent& event) const
{
    return m_controlView ? m_controlView->locationOfEvent(event) : event.locationInWindow;
}

void IFGradientCell::trackMouseDown(const appkit::InputEvent& event, const Rect& cellFrame, IFGradientEditor* control)
{
    m_controlView = control;
    m_cellFrame = cellFrame;
    m_mouseDownPoint = eventPoint(event);
    m_editingKnobAtIndex = knobAtPoint(m_mouseDownPoint, cellFrame);
    m_pendingDeletion = -1;
    m_dragged = false;
    // A disabled cell still records the knob under the press, but the drags and the release are
    // then ignored.
    m_tracking = m_enabled;
}

void IFGradientCell::trackMouseDragged(const appkit::InputEvent& event)
{
    if (!m_tracking || m_editingKnobAtIndex < 0)
        return;
    const Point point = eventPoint(event);
    m_dragged = true;
    m_draggingKnobAtIndex = m_editingKnobAtIndex;
    // Dragging below the cell marks the knob once; with only two stops it keeps moving instead.
    // The cursor pushed here is popped in trackMouseUp, so the two must stay paired.
    if (point.y < m_cellFrame.origin.y && m_gradient.size() > 2 && m_pendingDeletion < 0) {
        m_pendingDeletion = m_draggingKnobAtIndex;
        appkit::CursorStack::shared().push(appkit::Cursor(appkit::Cursor::Shape::OperationNotAllowed));
    }
    // Once marked, the knob stays put even if the pointer comes back, so the stored index remains
    // right until the release.
    if (m_pendingDeletion >= 0)
        return;
    const Rect controlBounds = m_controlView ? m_controlView->bounds() : m_cellFrame;
    setLocation(locationForPoint(point, controlBounds), m_draggingKnobAtIndex);
    writeBack();
    redisplay();
}

void IFGradientCell::trackMouseUp(const appkit::InputEvent&)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    if (m_pendingDeletion >= 0) {
        appkit::CursorStack::shared().pop();
        deleteColorAtIndex(m_pendingDeletion);
        m_pendingDeletion = -1;
        // The editing knob is gone.
        m_editingKnobAtIndex = -1;
        writeBack();
        redisplay();
    } else if (m_editingKnobAtIndex < 0) {
        const Rect controlBounds = m_controlView ? m_controlView->bounds() : m_cellFrame;
        // Uses the point of the press, not of the release. The new stop takes the colour already
        // shown there, so the gradient looks the same until the stop is edited.
        const double location = std::clamp(locationForPoint(m_mouseDownPoint, controlBounds), 0.0, 1.0);
        addColor(interpolatedColorAtLocation(m_gradient, location), location);
        writeBack();
        redisplay();
    } else if (!m_dragged) {
        openColorPanel();
    }
    m_draggingKnobAtIndex = -1;
}

void IFGradientCell::openColorPanel()
{
    if (!m_controlView || m_editingKnobAtIndex < 0 || m_editingKnobAtIndex >= m_gradient.size())
        return;
    appkit::ColorWell& well = m_controlView->hiddenColorWell();
    well.setColor(m_gradient[m_editingKnobAtIndex].second);
    // The handler keeps a raw pointer to this cell, so the cell must outlive the well's use of it.
    well.setAction([this](appkit::ColorWell& sender) { changeKnobColor(sender); });
    well.activate(true);
}

void IFGradientCell::writeBack()
{
    if (m_controlView)
        m_controlView->updateGradientValue(m_gradient);
}

void IFGradientCell::redisplay()
{
    if (m_controlView)
        m_controlView->setNeedsDisplay();
}

// --- Drawing

QColor IFGradientCell::darkerColorForColor(const QColor& color)
{
    const QColor hsb = color.toHsv();
    const float brightness = std::max(0.0f, hsb.valueF() - 0.25f);
    return QColor::fromHsvF(hsb.hsvHueF(), hsb.hsvSaturationF(), brightness, hsb.alphaF()).toRgb();
}

// Builds a tile of 2w by 2w, to be repeated as a brush. A new QImage is uninitialised, so the four
// squares must cover it completely.
QImage IFGradientCell::chessboardImage(const QColor& a, const QColor& b, int w)
{
    QImage image(2 * w, 2 * w, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(0, 0, w, w, a);
    p.fillRect(w, w, w, w, a);
    p.fillRect(0, w, w, w, b);
    p.fillRect(w, 0, w, w, b);
    return image;
}

void IFGradientCell::drawInteriorWithFrame(const Rect& cellFrame, QPainter& p) const
{
    const Rect g = gradientRectForBounds(cellFrame);
    const QRectF gq(g.origin.x, g.origin.y, g.size.width, g.size.height);
    p.save();
    QBrush chessboard(chessboardImage(Qt::white, QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3), 8));
    chessboard.setTransform(QTransform::fromTranslate(g.origin.x, g.origin.y));
    p.fillRect(gq, chessboard);
    if (!m_gradient.isEmpty()) {
        QLinearGradient fill(gq.left(), 0, gq.right(), 0);
        QGradientStops stops;
        // QGradient accepts positions from 0 to 1 only, while setGradient keeps the values it was
        // given.
        for (const QGradientStop& stop : m_gradient)
            stops << QGradientStop(std::clamp(stop.first, 0.0, 1.0), stop.second);
        fill.setStops(stops);
        p.fillRect(gq, fill);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(146, 146, 146), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(gq.adjusted(0.5, 0.5, -0.5, -0.5));
    for (qint64 i = 0; i < m_gradient.size(); ++i)
        drawKnobAtIndex(i, g, p);
    p.restore();
}

void IFGradientCell::drawKnobAtIndex(qint64 index, const Rect& g, QPainter& p) const
{
    if (index < 0 || index >= m_gradient.size())
        return;
    const Point c = knobCenter(m_gradient[index].first, g);
    // The drawn outline is slightly larger than the one pathForKnobAtIndex gives for hit testing.
    const QPainterPath knob = pentagon(c, 6.5, 6.5, 5.5, 12);
    p.fillPath(knob, Qt::white);
    p.strokePath(knob, QPen(QColor(171, 171, 171), 1));
    const QColor color = m_gradient[index].second;
    const QRectF swatch(c.x - 4.5, c.y - 4.5, 9, 9);
    p.fillRect(swatch, color);
    p.setPen(QPen(darkerColorForColor(color), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(swatch);
}
