/*
 * Gives subclasses a widget whose coordinates start at the bottom left with y growing upwards. Qt
 * events enter through event, are turned into InputEvents by the adaptor and go to one handler
 * each through dispatch; painting flips the dirty rectangle and calls drawRect. Cursor rectangles
 * and live-resize notices hang on the same event flow.
 */
#include "appkit/widgets/YUpView.h"

#include <QPaintEvent>
#include <QResizeEvent>

namespace appkit {

YUpView::YUpView(QWidget* parent)
    : QWidget(parent), m_timers(foundation::TimerService::shared())
{
    // Without tracking, Qt sends moves only while a button is held, and the cursor would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_cursorRects.setRebuilder([this](CursorRects&) { resetCursorRects(); });
}

YUpView::~YUpView()
{
    // The pending callback captures `this`, so it must not outlive the view.
    if (m_liveResizeTimer)
        m_timers.cancel(m_liveResizeTimer);
}

foundation::Rect YUpView::bounds() const
{
    return foundation::Rect(0, 0, width(), height());
}

// Flips y against the current height: in a view 100 high, Qt's y of 30 becomes 70. The same
// subtraction converts back, so a result holds only until the height changes.
foundation::Point YUpView::convertPointFromQt(QPointF point) const
{
    return {point.x(), height() - point.y()};
}

QPointF YUpView::convertPointToQt(foundation::Point point) const
{
    return {point.x, height() - point.y};
}

foundation::Rect YUpView::convertRectFromQt(const QRectF& rect) const
{
    return YUpPainter::rectFromQt(rect, height());
}

QRectF YUpView::convertRectToQt(const foundation::Rect& rect) const
{
    return YUpPainter::qtRect(rect, height());
}

// Flips twice, against the window's height and then the view's. In a window 400 high, with a view
// 100 high placed 50 below the top, y 320 becomes 80 in Qt's window coordinates, 30 in the view
// and 70 after the second flip.
foundation::Point YUpView::convertPointFromWindow(foundation::Point windowPoint) const
{
    const QWidget* top = window();
    const QPointF inWindow(windowPoint.x, top->height() - windowPoint.y);
    return convertPointFromQt(mapFrom(top, inWindow));
}

void YUpView::setNeedsDisplayInRect(const foundation::Rect& rect)
{
    update(YUpPainter::integralQtRect(rect, height()));
}

void YUpView::invalidateCursorRects()
{
    m_cursorRects.invalidate();
    // With the pointer over the view the cursor is refreshed at once, as no mouse move may follow.
    if (underMouse())
        updateCursor(convertPointFromQt(mapFromGlobal(QCursor::pos())));
}

Cursor YUpView::cursorForPoint(foundation::Point point)
{
    return m_cursorRects.cursorAt(point).value_or(Cursor::arrow());
}

void YUpView::updateCursor(foundation::Point viewPoint)
{
    setCursor(cursorForPoint(viewPoint).qcursor());
}

void YUpView::drawRect(const foundation::Rect&, YUpPainter&)
{
}

void YUpView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    YUpPainter yUp(painter, height());
    drawRect(convertRectFromQt(event->rect()), yUp);
}

void YUpView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Done even for a hidden view, because the rectangles depend on its size; the live-resize
    // hooks below run only for a visible one.
    m_cursorRects.invalidate();
    if (!isVisible())
        return;
    if (!m_inLiveResize) {
        m_inLiveResize = true;
        viewWillStartLiveResize();
    }
    if (m_liveResizeTimer)
        m_timers.cancel(m_liveResizeTimer);
    // Each resize restarts the quiet period, so a run of resizes gives one start call and, once
    // they pause, one end call.
    m_liveResizeTimer = m_timers.schedule(m_liveResizeQuietPeriod, [this] { endLiveResize(); });
}

void YUpView::endLiveResize()
{
    // The state is reset before the hook runs, so a resize made inside the hook starts a new live
    // resize. An id of 0 means no timer is pending.
    m_liveResizeTimer = 0;
    m_inLiveResize = false;
    viewDidEndLiveResize();
}

bool YUpView::event(QEvent* event)
{
    const QWidget* top = window();
    // Refreshed before each event, since the view may have moved or changed size since the last
    // one.
    m_adaptor.setViewGeometry(height(), mapTo(top, QPointF(0, 0)), top->height());
    const std::optional<InputEvent> input = m_adaptor.adapt(*event);
    if (!input)
        return QWidget::event(event);
    dispatch(*input);
    // Context-menu requests and the like still follow a right press.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        QWidget::event(event);
    // QWidget's own mouse handlers ignore the event, so it is accepted afterwards; otherwise it
    // would travel on to the parent.
    event->accept();
    return true;
}

void YUpView::dispatch(const InputEvent& event)
{
    using Type = InputEvent::Type;
    switch (event.type) {
    case Type::LeftMouseDown: mouseDown(event); break;
    case Type::LeftMouseDragged: mouseDragged(event); break;
    case Type::LeftMouseUp: mouseUp(event); break;
    case Type::RightMouseDown: rightMouseDown(event); break;
    case Type::RightMouseUp: rightMouseUp(event); break;
    case Type::OtherMouseDown: otherMouseDown(event); break;
    case Type::OtherMouseUp: otherMouseUp(event); break;
    case Type::RightMouseDragged:
    case Type::OtherMouseDragged: break;
    case Type::MouseMoved:
        // The cursor is set before the handler runs, so a cursor chosen in mouseMoved stays. Drags
        // do not pass here and keep the cursor they began with.
        updateCursor(locationOfEvent(event));
        mouseMoved(event);
        break;
    case Type::MouseEntered:
        updateCursor(locationOfEvent(event));
        mouseEntered(event);
        break;
    case Type::MouseExited: mouseExited(event); break;
    case Type::KeyDown: keyDown(event); break;
    case Type::KeyUp: keyUp(event); break;
    case Type::FlagsChanged: flagsChanged(event); break;
    case Type::ScrollWheel: scrollWheel(event); break;
    case Type::Magnify: magnifyWithEvent(event); break;
    case Type::Rotate: rotateWithEvent(event); break;
    case Type::Swipe: swipeWithEvent(event); break;
    case Type::None: break;
    }
}

}  // namespace appkit
