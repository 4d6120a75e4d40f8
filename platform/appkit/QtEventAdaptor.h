#pragma once
// Turns Qt's input events into InputEvent values for one view. Widget-free (Qt Gui only): the view
// that owns it tells it its geometry, so the adaptor flips positions into the platform's y-up window
// coordinates once, at the edge.
//
// What it keeps between events: the last pointer position (mouse deltas), the modifier flags
// (so a modifier key alone becomes a flags-changed event) and the last press (click counting: Qt
// decides the double click; a further press within the double-click interval and distance counts on).
#include "appkit/InputEvent.h"

#include <QPointF>
#include <optional>

class QEvent;
class QKeyEvent;

namespace appkit {

class QtEventAdaptor {
public:
    // The view's height, its top-left corner in its window's coordinates (Qt's, y down) and the
    // window's height. By default the view is its own window.
    void setViewGeometry(double viewHeight, QPointF originInWindow, double windowHeight);
    void setViewHeight(double viewHeight) { setViewGeometry(viewHeight, {0, 0}, viewHeight); }

    // The event's value, or none for events that carry no input (paint, resize …).
    std::optional<InputEvent> adapt(const QEvent& event);

    // The modifier bits of Qt's modifiers: Shift → Shift, Ctrl → Command, Alt and Meta → Option.
    static quint64 modifierFlags(Qt::KeyboardModifiers modifiers);
    // The platform's key code for a Qt key, KeyCode::Unknown for keys it does not know.
    static quint16 keyCodeForKey(int qtKey);
    // The characters a key event types: function keys as U+F7xx, the editing keys as control
    // characters, letters by their key (so Ctrl+Z still reads "z"), Shift applied.
    static QString charactersIgnoringModifiers(const QKeyEvent& event);

    // A view point (Qt's, y down, relative to the view) in window coordinates, y up.
    foundation::Point windowPoint(QPointF viewPoint) const;
    quint64 currentModifierFlags() const { return m_modifierFlags; }

private:
    std::optional<InputEvent> adaptMouse(const QEvent& event);
    std::optional<InputEvent> adaptKey(const QKeyEvent& event);
    int countClick(const QEvent& event, int button, QPointF globalPosition, qint64 timestamp);

    double m_viewHeight = 0;
    QPointF m_originInWindow;
    double m_windowHeight = 0;
    QPointF m_lastGlobalPosition;
    QPointF m_lastViewPosition;
    bool m_hasLastPosition = false;
    quint64 m_modifierFlags = 0;
    int m_lastPressButton = -1;
    qint64 m_lastPressTimestamp = 0;
    QPointF m_lastPressPosition;
    int m_clickCount = 0;
};

}  // namespace appkit
