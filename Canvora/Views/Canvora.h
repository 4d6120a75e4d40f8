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
#include <QStringList>

#include <optional>
#include <vector>

class CanvasDraggingDestination;
class QDrag;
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

    // Makes the canvas menu afresh (the image view's items) and lets the delegate add its own.
    void updateCanvasMenu();

    // --- IFCanvasView
    // Every kind has its marker class; the new marker has this canvas as its target and already
    // the zoom, image origin and content step the canvas shows.
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override;
    // Where the image's origin lies in canvas coordinates (t of view = image × s + t).
    virtual foundation::Point imageOrigin() const = 0;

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

    // --- drags over the canvas: the destination (not owned) answers the calls it implements; the
    // others run the canvas's own handling, which shows the drop zones while a drag hovers, lights
    // the zone under the pointer, accepts the drop on every update and ends in the image view's
    // drop cascade into the delegate.
    CanvasDraggingDestination* draggingDestinationDelegate() const { return m_draggingDestination; }
    void setDraggingDestinationDelegate(CanvasDraggingDestination* destination) { m_draggingDestination = destination; }
    bool wantsPeriodicDraggingUpdates() override;
    unsigned draggingEntered(const DraggingInfo& info) override;
    unsigned draggingUpdated(const DraggingInfo& info) override;
    void draggingExited() override;
    bool performDragOperation(const DraggingInfo& info) override;

    // --- the canvas's own picture dragged out as a JPEG file: the delegate writes the file into a
    // fresh folder inside the private temporary folder before the drag starts, and the drag carries
    // that file. Nothing starts without a picture of its own or when the delegate writes nothing.
    bool dragImageWithEvent(const appkit::InputEvent& event);
    // The names of the files the delegate wrote into the folder; none when it does not answer.
    std::optional<QStringList> namesOfPromisedFilesDroppedAtDestination(const QString& folder);
    // The picture under the pointer while dragging: 128 points wide, the image's proportions.
    static QImage dragPicture(const gfx::Image& image);

    // --- tooltip state
    bool isShowingTooltip() const { return m_showTooltip; }
    QString tooltipString() const { return m_tooltipString; }

Q_SIGNALS:
    void zoomScaleChanged();
    void fitScaleChanged();
    void minimumScaleChanged();
    void zoomEnabledChanged();

protected:
    // A new marker of the kind's class with this canvas as its target, nothing more.
    std::unique_ptr<SelectionMarker> makeMarkerOfKind(SelectionMarkerKind kind);
    // With a marker, its cursor rectangles; without one, none.
    void resetCursorRects() override;
    // A dropped file nobody else took becomes the canvas's own picture; the selected object's marker
    // is made again for it.
    void takeDroppedFile(const QString& path) override;
    // The canvas refuses the entry but accepts the drop on every update.
    bool takesUpdatesAfterRefusedEntry() const override { return true; }
    // Runs the drag (the platform's drag loop); the answer is the drop's action.
    virtual Qt::DropAction runDrag(QDrag& drag);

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
    CanvasDraggingDestination* m_draggingDestination = nullptr;
};

Q_DECLARE_METATYPE(SelectionObject*)
