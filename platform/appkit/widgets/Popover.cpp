/*
 * Computes where a frame goes beside an anchor rectangle, shows it there and reports each time it
 * is hidden. showRelativeToRect turns the view's rectangle into screen coordinates and passes it
 * to frameFor, which tries the preferred edge, flips if needed and then clamps to the screen. The
 * edge really used is kept in m_shownEdge.
 */
#include "appkit/widgets/Popover.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace appkit {

namespace {

constexpr int kAnchorGap = 4;

// QRect's bottom() and right() name the last pixel inside, hence the + 1. An anchor with top 100
// and height 20 has bottom() 119, so a frame below it starts at 124, leaving 4 free pixels.
QRect placed(QSize size, const QRect& anchor, Popover::Edge edge)
{
    switch (edge) {
    case Popover::Edge::Bottom:
        return {QPoint(anchor.center().x() - size.width() / 2, anchor.bottom() + 1 + kAnchorGap), size};
    case Popover::Edge::Top:
        return {QPoint(anchor.center().x() - size.width() / 2, anchor.top() - kAnchorGap - size.height()), size};
    case Popover::Edge::Left:
        return {QPoint(anchor.left() - kAnchorGap - size.width(), anchor.center().y() - size.height() / 2), size};
    case Popover::Edge::Right:
        return {QPoint(anchor.right() + 1 + kAnchorGap, anchor.center().y() - size.height() / 2), size};
    }
    return {anchor.topLeft(), size};
}

Popover::Edge opposite(Popover::Edge edge)
{
    switch (edge) {
    case Popover::Edge::Bottom: return Popover::Edge::Top;
    case Popover::Edge::Top: return Popover::Edge::Bottom;
    case Popover::Edge::Left: return Popover::Edge::Right;
    case Popover::Edge::Right: return Popover::Edge::Left;
    }
    return edge;
}

}  // namespace

Popover::Popover(Behavior behavior)
    : QFrame(nullptr, behavior == Behavior::Transient ? Qt::Popup : Qt::Tool | Qt::FramelessWindowHint)
    , m_behavior(behavior)
{
    setFrameShape(QFrame::StyledPanel);
    // Closing only hides the popover, so the same object can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
}

void Popover::setContentWidget(QWidget* content)
{
    // Deletion waits for the event loop, so code running in the old content can replace it. The
    // QPointer reads null if that widget is already gone.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

QRect Popover::frameFor(QSize size, const QRect& anchor, Edge preferredEdge, const QRect& screen, Edge* usedEdge)
{
    Edge edge = preferredEdge;
    QRect frame = placed(size, anchor, edge);
    if (!screen.isEmpty() && !screen.contains(frame)) {
        const QRect flipped = placed(size, anchor, opposite(edge));
        // Only the direction away from the anchor decides the flip; overflow along the edge is
        // cured by sliding. On a screen 800 high from 0, a frame 200 high below an anchor at 700
        // with height 50 would span 754 to 953, so it flips to start at 700 - 4 - 200 = 496.
        const bool preferredFitsAcross = (edge == Edge::Bottom || edge == Edge::Top)
                                             ? frame.top() >= screen.top() && frame.bottom() <= screen.bottom()
                                             : frame.left() >= screen.left() && frame.right() <= screen.right();
        if (!preferredFitsAcross) {
            edge = opposite(edge);
            frame = flipped;
        }
        // Slide along the edge (and, when neither side fits, across it) to stay on the screen.
        frame.moveLeft(std::clamp(frame.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - frame.width())));
        // The max keeps clamp's upper limit from dropping below its lower one; a frame taller than
        // the screen sits at the screen's top.
        frame.moveTop(std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - frame.height())));
    }
    if (usedEdge)
        *usedEdge = edge;
    return frame;
}

void Popover::showRelativeToRect(const QRect& rect, QWidget* view, Edge preferredEdge)
{
    if (!view)
        return;
    const QRect local = rect.isEmpty() ? view->rect() : rect;
    const QRect anchor(view->mapToGlobal(local.topLeft()), local.size());
    adjustSize();
    const QScreen* screen = view->screen() ? view->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    setGeometry(frameFor(sizeHint(), anchor, preferredEdge, available, &m_shownEdge));
    show();
    raise();
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // The callback runs before the signal, and both run after the base class has handled the hide.
    if (m_didClose)
        m_didClose();
    Q_EMIT didClose();
}

}  // namespace appkit
