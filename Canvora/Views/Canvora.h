#pragma once
// The canvas's selection and zoom state between the image view and the layer-hosting canvas
// (CAImageCanvas, the only class made): the document size, zoom, fit and content step, the selected
// object with its marker, the pins of other objects, and the tooltip's state. It is the view the
// markers work in (SelectionMarkerTarget) and the one the selectable objects ask for markers
// (IFCanvasView).
//
// The selected object, its marker and the pins are not owned: their model objects own them, and
// whoever removes an object from the document deselects it and removes the pins first (as an editor
// hands the canvas on before it goes).
//
// Observable keys: "zoomScale", "fitScale", "minimumScale", "zoomEnabled" (zoom controls bind to
// them; a binding that writes "zoomScale" zooms without animation).
#include "CGImageView.h"
#include "IFCanvasView.h"
#include "SelectionMarkerTarget.h"
#include "SelectionObject.h"

#include <QMetaType>

#include <vector>

class SelectionMarkerPin;

class Canvora : public CGImageView, public SelectionMarkerTarget, public IFCanvasView {
    Q_OBJECT
    Q_PROPERTY(double zoomScale READ zoomScale WRITE setZoomScale NOTIFY zoomScaleChanged)
    Q_PROPERTY(double fitScale READ fitScale NOTIFY fitScaleChanged)
    Q_PROPERTY(double minimumScale READ minimumScale NOTIFY minimumScaleChanged)
    Q_PROPERTY(bool zoomEnabled READ zoomEnabled WRITE setZoomEnabled NOTIFY zoomEnabledChanged)

public:
    // Posted with the canvas as object when a click on a pin selected the pin's object; the user
    // info holds the object (a SelectionObject*) under kCanvoraSelectedPinObject.
    static constexpr const char* kPinSelectionDidChangeNotification = "IFPinSelectionDidChangeNotification";
    static constexpr const char* kCanvoraSelectedPinObject = "kCanvoraSelectedPinObject";

    explicit Canvora(QWidget* parent = nullptr);
    ~Canvora() override;

    // --- document geometry and zoom
    foundation::Size contentSize() const { return m_contentSize; }
    double contentScale() const override { return m_contentScale; }
    double zoomScale() const { return m_zoomScale; }
    double fitScale() const { return m_fitScale; }
    double minimumScale() const { return m_minimumScale; }
    bool zoomImage() const { return m_zoomImage; }
    bool zoomEnabled() const { return m_zoomEnabled; }
    // While off, zoom requests are ignored; announced only on a change.
    void setZoomEnabled(bool enabled);
    // The zoom without animation.
    void setZoomScale(double scale) { setZoomScaleAnimated(scale, false); }
    virtual void setZoomScaleAnimated(double scale, bool animated) = 0;

    // --- selection
    SelectionObject* selectionObject() const { return m_selectionObject; }
    SelectionMarker* selectionMarker() const { return m_selectionMarker; }
    const std::vector<SelectionMarkerPin*>& selectionPins() const { return m_selectionPins; }
    // Selects an object (none deselects). The previous object, when another, gets
    // selectionWillUnselect; the object is asked for its marker again even when it already is the
    // selection, the marker is installed and its cursor rectangles rebuilt.
    virtual void setSelectionObject(SelectionObject* object);
    // Installs a marker without changing the selected object.
    virtual void setSelectionMarker(SelectionMarker* marker) = 0;
    // A null pin is ignored.
    virtual void addSelectionPin(SelectionMarkerPin* pin);
    virtual void removeSelectionPins();
    // The marker changed (a drag step, a key, a gesture) or a drag ended: the selected object reads
    // it back and the document is drawn again.
    void selectionChanged();
    void selectionChangedOnMouseUp() { selectionChanged(); }
    // The canvas's own answer; markers have theirs.
    bool isContinuous() const { return true; }

    // --- IFCanvasView
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override;

    // --- SelectionMarkerTarget
    foundation::Rect bounds() const override { return CGImageView::bounds(); }
    foundation::Point convertPointFromWindow(const foundation::Point& point) const override
    {
        return CGImageView::convertPointFromWindow(point);
    }
    // The pointer's place in the window's y-up coordinates, read from the system cursor.
    foundation::Point mouseLocationInWindow() const override;
    void setNeedsDisplayInRect(const foundation::Rect& rect) override = 0;
    // Any request to redisplay the canvas draws the document again.
    virtual void setNeedsDisplay() = 0;
    void invalidateCursorRects() override { CGImageView::invalidateCursorRects(); }
    void addCursorRect(const foundation::Rect& rect, const appkit::Cursor& cursor) override
    {
        CGImageView::addCursorRect(rect, cursor);
    }

    // --- tooltip state
    bool isShowingTooltip() const { return m_showTooltip; }
    QString tooltipString() const { return m_tooltipString; }

Q_SIGNALS:
    void zoomScaleChanged();
    void fitScaleChanged();
    void minimumScaleChanged();
    void zoomEnabledChanged();

protected:
    // With a marker, its cursor rectangles; without one, none.
    void resetCursorRects() override;

    double m_fitScale = 0;
    double m_minimumScale = 0;
    foundation::Size m_contentSize{0, 0};
    double m_contentScale = 1.0;
    SelectionObject* m_selectionObject = nullptr;
    SelectionMarker* m_selectionMarker = nullptr;
    std::vector<SelectionMarkerPin*> m_selectionPins;
    foundation::Point m_mouseDownAtPoint;
    bool m_zoomEnabled = true;
    bool m_zoomImage = false;
    double m_zoomScale = 1.0;
    bool m_showTooltip = false;
    QString m_tooltipString;
};

Q_DECLARE_METATYPE(SelectionObject*)
