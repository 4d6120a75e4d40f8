#pragma once
// The shape mask: a rectangle (shape 0) or a turned ellipse (shape 1) with a feathered edge, drawn
// in the brush grey (white when painting in, else black) at the mask's opacity; the invert flag
// exchanges inside and outside. Geometry is in layer pixels (layer-relative), the feather in
// pixels at scale 1. A new mask is an ellipse with an empty geometry until the user draws it.
#include "IFMask.h"
#include "ci/Filter.h"

#include <memory>

class IFMaskShape : public IFMask {
    Q_OBJECT
    Q_PROPERTY(double feather READ feather WRITE setFeather)

public:
    static constexpr const char* kLayerMaskShape = "LayerMaskShape";
    static constexpr const char* kLayerMaskCropRect = "LayerMaskCropRect";
    static constexpr const char* kLayerMaskCenter = "LayerMaskCenter";
    static constexpr const char* kLayerMaskAngle = "LayerMaskAngle";
    static constexpr const char* kLayerMaskRadii = "LayerMaskRadii";
    static constexpr const char* kLayerMaskFeather = "LayerMaskFeather";

    static constexpr int kShapeRectangle = 0;
    static constexpr int kShapeEllipse = 1;
    static constexpr double kDefaultFeather = 25;

    IFMaskShape();
    ~IFMaskShape() override;

    // The base keys and those of the current shape (the rectangle, or centre, angle and radii).
    // Reading takes whatever keys are present and ends with an announced change.
    QVariantMap maskAttributes() const override;
    void setMaskAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFMaskShape>>& attributeTable();

    QString label() const override;

    int shape() const { return m_shape; }
    // A new shape gives up the marker (the next one is of the other kind); announces nothing.
    void setShape(int shape);
    foundation::Rect cropRect() const { return m_cropRect; }
    void setCropRect(const foundation::Rect& rect) { m_cropRect = rect; }
    foundation::Point center() const { return m_center; }
    void setCenter(const foundation::Point& center) { m_center = center; }
    double angle() const { return m_angle; }
    void setAngle(double degrees) { m_angle = degrees; }
    foundation::Size radii() const { return m_radii; }
    void setRadii(const foundation::Size& radii) { m_radii = radii; }

    double feather() const { return m_feather; }
    // Stored rounded to a whole number; not clamped. Announces a change.
    void setFeather(double feather);
    static double featherMax() { return 1000; }
    static double featherIncrement() { return 1; }

    ci::Image outputImageWithScale(double scale) override;

    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    void selectionMarkerChanged(SelectionMarker* marker) override;

private:
    int m_shape = kShapeEllipse;
    foundation::Rect m_cropRect;
    foundation::Point m_center;
    double m_angle = 0;
    foundation::Size m_radii;
    double m_feather = kDefaultFeather;
    std::unique_ptr<ci::Filter> m_rectangularMaskFilter;
    std::unique_ptr<ci::Filter> m_ellipticalMaskFilter;
};
