#pragma once
// A view in the platform's y-up space over a QWidget. Qt's coordinates are flipped once, here:
// drawing goes through drawRect with a YUpPainter, input arrives as InputEvent values at
// mouseDown, keyDown … (their window locations converted with convertPointFromWindow), and the
// view's cursor rectangles are rebuilt by resetCursorRects after invalidateCursorRects and
// resolved at each pointer move (last added wins; outside them the arrow).
//
// Live resize: a run of size changes while the view is shown is one live resize, which ends once
// no change has come for `liveResizeQuietPeriod` seconds (timers from TimerService::shared()).
#include "appkit/CursorRects.h"
#include "appkit/InputEvent.h"
#include "appkit/QtEventAdaptor.h"
#include "appkit/YUpPainter.h"
#include "foundation/TimerService.h"

#include <QWidget>

namespace appkit {

class YUpView : public QWidget {
    Q_OBJECT
public:
    explicit YUpView(QWidget* parent = nullptr);
    ~YUpView() override;

    foundation::Rect bounds() const;
    foundation::Point convertPointFromQt(QPointF point) const;
    QPointF convertPointToQt(foundation::Point point) const;
    foundation::Rect convertRectFromQt(const QRectF& rect) const;
    QRectF convertRectToQt(const foundation::Rect& rect) const;
    // A point in the window's y-up coordinates (an event's location) in this view's.
    foundation::Point convertPointFromWindow(foundation::Point windowPoint) const;
    foundation::Point locationOfEvent(const InputEvent& event) const { return convertPointFromWindow(event.locationInWindow); }

    // Marks the whole view for drawing; the y-up rectangle form marks part of it.
    void setNeedsDisplay() { update(); }
    void setNeedsDisplayInRect(const foundation::Rect& rect);

    void invalidateCursorRects();
    void addCursorRect(const foundation::Rect& rect, const Cursor& cursor) { m_cursorRects.addCursorRect(rect, cursor); }
    CursorRects& cursorRects() { return m_cursorRects; }
    // The cursor the view shows for a point of its own (rebuilding the rectangles when needed).
    Cursor cursorForPoint(foundation::Point point);

    bool inLiveResize() const { return m_inLiveResize; }
    void setLiveResizeQuietPeriod(double seconds) { m_liveResizeQuietPeriod = seconds; }

    // The adaptor that turns this view's Qt events into input events (for tests that feed events).
    QtEventAdaptor& eventAdaptor() { return m_adaptor; }

protected:
    virtual void drawRect(const foundation::Rect& dirtyRect, YUpPainter& painter);
    virtual void resetCursorRects() {}
    virtual void viewWillStartLiveResize() {}
    virtual void viewDidEndLiveResize() {}

    virtual void mouseDown(const InputEvent&) {}
    virtual void mouseDragged(const InputEvent&) {}
    virtual void mouseUp(const InputEvent&) {}
    virtual void rightMouseDown(const InputEvent&) {}
    virtual void rightMouseUp(const InputEvent&) {}
    virtual void otherMouseDown(const InputEvent&) {}
    virtual void otherMouseUp(const InputEvent&) {}
    virtual void mouseMoved(const InputEvent&) {}
    virtual void mouseEntered(const InputEvent&) {}
    virtual void mouseExited(const InputEvent&) {}
    virtual void keyDown(const InputEvent&) {}
    virtual void keyUp(const InputEvent&) {}
    virtual void flagsChanged(const InputEvent&) {}
    virtual void scrollWheel(const InputEvent&) {}
    virtual void magnifyWithEvent(const InputEvent&) {}
    virtual void rotateWithEvent(const InputEvent&) {}
    virtual void swipeWithEvent(const InputEvent&) {}

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dispatch(const InputEvent& event);
    void updateCursor(foundation::Point viewPoint);
    void endLiveResize();

    QtEventAdaptor m_adaptor;
    CursorRects m_cursorRects;
    foundation::TimerService& m_timers;
    foundation::TimerService::Token m_liveResizeTimer = 0;
    double m_liveResizeQuietPeriod = 0.3;
    bool m_inLiveResize = false;
};

}  // namespace appkit
