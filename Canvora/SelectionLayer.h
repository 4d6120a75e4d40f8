#pragma once
// The canvas layer that draws the selected object's marker, the pins of other objects and the
// outline a drag is about to drop on. It covers the canvas in the canvas's own coordinates (y up)
// and draws only vector marks, so it is redrawn freely. It never takes a click: presses fall
// through it to the layers below. Marker and pins map image coordinates themselves with the zoom
// and image position the canvas gave them; the layer keeps the same two for the highlight path.
// Widget-free; neither the marker nor the pins are owned (their model objects own them).
#include "appkit/Layer.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <QPainterPath>

#include <optional>
#include <vector>

class SelectionMarker;
class SelectionMarkerPin;

class SelectionLayer : public appkit::Layer {
public:
    SelectionLayer();
    static std::shared_ptr<SelectionLayer> make() { return std::make_shared<SelectionLayer>(); }

    SelectionMarker* marker() const { return m_marker; }
    void setSelectionMarker(SelectionMarker* marker) { m_marker = marker; }

    // Pins are drawn only while this is set (while the pointer is over the canvas); redraws.
    bool drawPins() const { return m_drawPins; }
    void setDrawPins(bool on);
    const std::vector<SelectionMarkerPin*>& selectionPins() const { return m_selectionPins; }
    void addSelectionPin(SelectionMarkerPin* pin);
    void removeSelectionPins() { m_selectionPins.clear(); }

    // The canvas's zoom s and the image layer's origin t in canvas coordinates.
    void setTransformationScale(double scale, const foundation::Point& translation);
    double zoomScale() const { return m_zoomScale; }
    foundation::Point translationOffset() const { return m_translationOffset; }
    foundation::AffineTransform scaleCTM() const { return m_scaleCTM; }

    // A path in image coordinates stroked 3 points wide over the image at every zoom; none clears
    // it. Redraws.
    void setDropZoneHighlightPath(std::optional<QPainterPath> path);
    const std::optional<QPainterPath>& dropZoneHighlightPath() const { return m_dropZoneHighlightPath; }
    // Opaque yellow.
    static gfx::Color highlightColor();

    // Never the layer under a point.
    appkit::Layer* hitTest(foundation::Point) override { return nullptr; }
    // Moving or resizing the layer is never animated.
    std::optional<appkit::LayerAnimation> actionForKey(const QString& key) const override;

protected:
    void drawInContext(gfx::Context& context) override;

private:
    SelectionMarker* m_marker = nullptr;
    std::vector<SelectionMarkerPin*> m_selectionPins;
    bool m_drawPins = false;
    foundation::Point m_translationOffset;
    double m_zoomScale = 1.0;
    foundation::AffineTransform m_scaleCTM;
    std::optional<QPainterPath> m_dropZoneHighlightPath;
};
