#pragma once
// The work of the gradient editor: the edited stops (a gradient kept in ascending order of
// location), the geometry of the bar and its knobs, the edits (add, delete, move, recolour), the
// drawing, and the mouse interaction from press to release. The cell is given its control at the
// press; edits made by the interaction are written back through it.
//
// Geometry is y up, for a cell frame F: the bar G is F less 8 points left and right, 14 below
// (the knob row) and 2 above; the knob of stop i is centred at (G.x + location × G.width, rounded
// half away from zero; G.y − 7). Locations computed from points are not limited to 0 … 1.
#include "foundation/Geometry.h"

#include <QColor>
#include <QGradientStops>
#include <QPainterPath>
#include <QPointer>

class IFGradientEditor;
class QPainter;

namespace appkit {
class ColorWell;
struct InputEvent;
}

class IFGradientCell {
public:
    IFGradientCell();

    const QGradientStops& gradient() const { return m_gradient; }
    // Keeps the stops (sorted by location); no redisplay and no write-back.
    void setGradient(const QGradientStops& gradient);
    QGradientStops objectValue() const { return m_gradient; }
    // The value reaches the cell only through setGradient.
    void setObjectValue(const QGradientStops&) {}
    static bool prefersTrackingUntilMouseUp() { return true; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // The knob of the last press (−1: the press hit none). It outlives the release: colour panel
    // changes go to this knob until the next press.
    qint64 editingKnobAtIndex() const { return m_editingKnobAtIndex; }
    qint64 draggingKnobAtIndex() const { return m_draggingKnobAtIndex; }

    static foundation::Rect gradientRectForBounds(const foundation::Rect& bounds);
    // (point.x − G.x) / G.width with G from the bounds of the control (the cell's frame without one).
    double locationForPoint(foundation::Point point, const foundation::Rect& controlBounds) const;
    static foundation::Point knobCenter(double location, const foundation::Rect& gradientBounds);
    // The hit shape: a 12 × 11 body from (cx − 6, cy − 6) with a point 6 above its top edge.
    QPainterPath pathForKnobAtIndex(qint64 index, const foundation::Rect& gradientBounds) const;
    // The last stop, in index order, whose knob holds the point; −1 for none.
    qint64 knobAtPoint(foundation::Point point, const foundation::Rect& cellFrame) const;

    // The colour the gradient has at a location (the end colours beyond the ends).
    static QColor interpolatedColorAtLocation(const QGradientStops& gradient, double location);
    // Inserted before the first stop with a greater location (else appended); the location is
    // limited to 0 … 1 as moves are.
    void addColor(const QColor& color, double location);
    // Nothing with two stops or fewer, or outside the stops.
    void deleteColorAtIndex(qint64 index);
    // Moves a stop, stepping 0.01 off a stop it lands on exactly, limited to 0 … 1; the editing
    // and dragging indexes follow their stops across the reordering.
    void setLocation(double location, qint64 knob);
    void setColor(const QColor& color, qint64 knob);
    // The hidden colour well's action: recolours the editing knob and writes the gradient back.
    void changeKnobColor(const appkit::ColorWell& sender);

    // The interaction (the platform's tracking loop as press, drag and release). The press makes
    // the control the cell's control view and hit-tests; a disabled cell stops there.
    void trackMouseDown(const appkit::InputEvent& event, const foundation::Rect& cellFrame, IFGradientEditor* control);
    void trackMouseDragged(const appkit::InputEvent& event);
    void trackMouseUp(const appkit::InputEvent& event);
    bool isTracking() const { return m_tracking; }
    bool isDeletionPending() const { return m_pendingDeletion >= 0; }

    static QColor darkerColorForColor(const QColor& color);
    // A pattern of 2w × 2w whose squares (0, 0) and (w, w) are `a`, the other two `b`.
    static QImage chessboardImage(const QColor& a, const QColor& b, int squareWidth);
    // The interior only (no bezel): chessboard, gradient, frame, knobs. The painter is y up.
    void drawInteriorWithFrame(const foundation::Rect& cellFrame, QPainter& painter) const;
    void drawKnobAtIndex(qint64 index, const foundation::Rect& gradientBounds, QPainter& painter) const;

private:
    foundation::Point eventPoint(const appkit::InputEvent& event) const;
    void writeBack();
    void redisplay();
    void openColorPanel();

    QGradientStops m_gradient;
    qint64 m_editingKnobAtIndex = -1;
    qint64 m_draggingKnobAtIndex = -1;
    bool m_enabled = true;

    QPointer<IFGradientEditor> m_controlView;
    foundation::Rect m_cellFrame;
    foundation::Point m_mouseDownPoint;
    bool m_tracking = false;
    bool m_dragged = false;
    qint64 m_pendingDeletion = -1;
};
