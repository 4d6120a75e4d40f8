/*
 * Paints the selection marks on top of the canvas: first the pins, then the current marker, then
 * the highlight path over both. Pins and marker get the context in the layer's own coordinates,
 * while the highlight path is drawn under a transform built from the stored zoom and offset.
 * Changing the pin switch or the path asks for a redraw; adding a pin or storing a new zoom
 * doesn't.
 */
#include "SelectionLayer.h"

#include "SelectionMarker.h"
#include "SelectionMarkerPin.h"
#include "gfx/Context.h"

SelectionLayer::SelectionLayer()
{
    setNeedsDisplayOnBoundsChange(true);
}

void SelectionLayer::setDrawPins(bool on)
{
    m_drawPins = on;
    setNeedsDisplay();
}

void SelectionLayer::addSelectionPin(SelectionMarkerPin* pin)
{
    if (pin)
        m_selectionPins.push_back(pin);
}

void SelectionLayer::setTransformationScale(double scale, const foundation::Point& translation)
{
    // The values are stored unchecked; drawInContext skips the highlight path when the zoom isn't
    // positive.
    m_scaleCTM = foundation::AffineTransform::makeScale(scale, scale);
    m_zoomScale = scale;
    m_translationOffset = translation;
}

void SelectionLayer::setDropZoneHighlightPath(std::optional<QPainterPath> path)
{
    m_dropZoneHighlightPath = std::move(path);
    setNeedsDisplay();
}

gfx::Color SelectionLayer::highlightColor()
{
    return gfx::Color(gfx::ColorSpace::deviceRGB(), {1, 1, 0, 1});
}

std::optional<appkit::LayerAnimation> SelectionLayer::actionForKey(const QString& key) const
{
    if (key == QLatin1String("position") || key == QLatin1String("bounds"))
        return std::nullopt;
    return appkit::Layer::actionForKey(key);
}

void SelectionLayer::drawInContext(gfx::Context& context)
{
    context.saveGState();
    if (m_drawPins) {
        for (SelectionMarkerPin* pin : m_selectionPins) {
            // The selected object's own marker is drawn as the marker, never as a pin.
            if (static_cast<SelectionMarker*>(pin) == m_marker)
                continue;
            context.saveGState();
            pin->drawSelectionPin(context);
            context.restoreGState();
        }
    }
    if (m_marker)
        m_marker->drawSelectionMarker(context);
    context.restoreGState();

    // The zoom must be positive here because the line width below is divided by it.
    if (m_dropZoneHighlightPath && m_zoomScale > 0) {
        context.saveGState();
        // The translation comes before the scale so that the offset stays in canvas points: at
        // zoom 2 with offset 5, image x 10 lands at 5 + 10 * 2 = 25.
        context.translateCTM(m_translationOffset.x, m_translationOffset.y);
        context.scaleCTM(m_zoomScale, m_zoomScale);
        context.beginPath();
        context.addQPainterPath(*m_dropZoneHighlightPath);
        context.setStrokeColor(highlightColor());
        // 3 points on screen at every zoom.
        context.setLineWidth(3.0 / m_zoomScale);
        context.strokePath();
        context.restoreGState();
    }
}
