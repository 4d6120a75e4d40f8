/*
 * Draws a row of equal segments and turns a click on one into a selection and an action on a
 * target object. rectForSegment is the one source of the layout: painting and hit testing both use
 * it, so what is drawn is what can be clicked. A press only marks a segment; the release on that
 * same segment stores the selection and then calls sendAction. Setting the selection from code
 * repaints but sends no action.
 */
#include "appkit/widgets/SegmentedControl.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

namespace appkit {

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent)
{
}

void SegmentedControl::setSegmentCount(int count)
{
    // A negative count counts as 0. Segments that remain keep their label, image and tag, and a
    // selection beyond the new end is dropped.
    m_segments.resize(size_t(std::max(0, count)));
    if (m_selectedSegment >= segmentCount())
        m_selectedSegment = -1;
    update();
}

void SegmentedControl::setLabel(const QString& label, int segment)
{
    if (segment >= 0 && segment < segmentCount()) {
        m_segments[size_t(segment)].label = label;
        update();
    }
}

QString SegmentedControl::labelForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)].label : QString();
}

void SegmentedControl::setImage(const QImage& image, int segment)
{
    if (segment >= 0 && segment < segmentCount()) {
        m_segments[size_t(segment)].image = image;
        update();
    }
}

void SegmentedControl::setTag(qint64 tag, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        m_segments[size_t(segment)].tag = tag;
}

qint64 SegmentedControl::tagForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)].tag : 0;
}

void SegmentedControl::setSelectedSegment(int segment)
{
    // An index out of range clears the selection.
    m_selectedSegment = segment >= 0 && segment < segmentCount() ? segment : -1;
    update();
}

QRect SegmentedControl::rectForSegment(int segment) const
{
    if (segment < 0 || segment >= segmentCount())
        return {};
    const int n = segmentCount();
    // Both edges come from the full width, so rounding leaves no gap or overlap and the last
    // segment ends at the control's edge. A width of 100 with 3 segments gives edges 0, 33, 66 and
    // 100.
    const int left = width() * segment / n;
    const int right = width() * (segment + 1) / n;
    return QRect(left, 0, right - left, height());
}

int SegmentedControl::segmentAtPoint(QPoint point) const
{
    for (int i = 0; i < segmentCount(); ++i) {
        if (rectForSegment(i).contains(point))
            return i;
    }
    return -1;
}

bool SegmentedControl::sendAction(const QByteArray& action, QObject* target)
{
    if (!target || action.isEmpty())
        return false;
    // The action is a bare method name; the method must be known to Qt's meta-object system and
    // take one QObject*, which receives this control. A target without such a method gives false.
    const int index = target->metaObject()->indexOfMethod((action + "(QObject*)").constData());
    if (index < 0)
        return false;
    // A direct call: the target's method has finished when this returns.
    return target->metaObject()->method(index).invoke(target, Qt::DirectConnection, Q_ARG(QObject*, this));
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressedSegment = segmentAtPoint(event->position().toPoint());
        update();
    }
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The mark is taken and cleared first, so the highlight goes away even when the release lands
    // elsewhere and nothing is sent.
    const int pressed = m_pressedSegment;
    m_pressedSegment = -1;
    update();
    if (pressed < 0 || segmentAtPoint(event->position().toPoint()) != pressed)
        return;
    // In other modes the segment is still recorded, so the target can ask which one was clicked,
    // but paintEvent does not show it as selected.
    if (m_trackingMode == TrackingMode::SelectOne)
        setSelectedSegment(pressed);
    else
        m_selectedSegment = pressed;
    sendAction(m_action, m_target.data());
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QColor(150, 150, 150));
    p.setBrush(QColor(248, 248, 248));
    p.drawRoundedRect(outline, 4, 4);
    for (int i = 0; i < segmentCount(); ++i) {
        const QRect r = rectForSegment(i);
        const bool on = (m_trackingMode == TrackingMode::SelectOne && i == m_selectedSegment) || i == m_pressedSegment;
        if (on)
            p.fillRect(r.adjusted(1, 1, -1, -1), QColor(190, 190, 190));
        if (i > 0) {
            p.setPen(QColor(170, 170, 170));
            p.drawLine(r.topLeft() + QPoint(0, 2), r.bottomLeft() - QPoint(0, 2));
        }
        const Segment& segment = m_segments[size_t(i)];
        if (!segment.image.isNull()) {
            // An image takes the label's place, scaled to fit with its proportions kept and
            // centred in the segment.
            const QSize size = segment.image.size().scaled(r.size() - QSize(4, 4), Qt::KeepAspectRatio);
            p.drawImage(QRect(r.center() - QPoint(size.width() / 2, size.height() / 2), size), segment.image);
        } else {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r, Qt::AlignCenter, segment.label);
        }
    }
}

}  // namespace appkit
