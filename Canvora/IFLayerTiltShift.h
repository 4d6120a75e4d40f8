#pragma once
// An image layer that keeps its picture sharp inside a focus region and blurs it outside: a
// straight band across the picture (blur shape other than 0, a gradient mask) or an ellipse
// (shape 0, a vignette mask). The region is edited with the band or the ellipse marker, and the
// layer copies the marker's geometry whenever it changes. Geometry is in pixels of the content
// area, y up; masks, the blur and the zoom centre are scaled by the output scale with the picture.
//
// The focus geometry and blur settings are saved under keys of their own beside the image layer's
// keys (readers that do not know them ignore them), so a reloaded layer keeps its band.
#include "IFLayerImage.h"

#include "gfx/Context.h"

#include <memory>

class IFLayerTiltShift : public IFLayerImage {
    Q_OBJECT

public:
    static constexpr const char* kLayerTiltShiftCenter = "LayerTiltShiftCenter";
    static constexpr const char* kLayerTiltShiftAngle = "LayerTiltShiftAngle";
    static constexpr const char* kLayerTiltShiftBlurShape = "LayerTiltShiftBlurShape";
    static constexpr const char* kLayerTiltShiftFarFocusDistance = "LayerTiltShiftFarFocusDistance";
    static constexpr const char* kLayerTiltShiftNearFocusDistance = "LayerTiltShiftNearFocusDistance";
    static constexpr const char* kLayerTiltShiftUpperMidFocusPoint = "LayerTiltShiftUpperMidFocusPoint";
    static constexpr const char* kLayerTiltShiftLowerMidFocusPoint = "LayerTiltShiftLowerMidFocusPoint";
    static constexpr const char* kLayerTiltShiftFocusRadii = "LayerTiltShiftFocusRadii";
    static constexpr const char* kLayerTiltShiftBlurDistance = "LayerTiltShiftBlurDistance";
    static constexpr const char* kLayerTiltShiftBlurType = "LayerTiltShiftBlurType";
    static constexpr const char* kLayerTiltShiftBlurRadius = "LayerTiltShiftBlurRadius";
    static constexpr const char* kLayerTiltShiftBlurOpacity = "LayerTiltShiftBlurOpacity";

    // Blur kinds.
    static constexpr int kBlurDisc = 0;
    static constexpr int kBlurGaussian = 1;
    static constexpr int kBlurBox = 2;
    static constexpr int kBlurZoom = 3;
    static constexpr int kBlurMotion = 4;
    // Blur shapes: 0 the ellipse; any other value the band.
    static constexpr int kShapeEllipse = 0;
    static constexpr int kShapeBand = 1;
    static constexpr const char* kVignetteFilterName = "Vignette";

    explicit IFLayerTiltShift(const foundation::Size& contentSize);
    ~IFLayerTiltShift() override;

    // A new band-mask bitmap of the size, then the image layer's own change.
    void setContentSize(const foundation::Size& size) override;

    bool showOverlay() const { return m_showOverlay; }
    const foundation::Point& center() const { return m_center; }
    float angle() const { return m_angle; }
    int blurShape() const { return m_blurShape; }
    // The marker already made keeps its kind.
    void setBlurShape(int shape);
    float farFocusDistance() const { return m_farFocusDistance; }
    float nearFocusDistance() const { return m_nearFocusDistance; }
    float upperMidFocusPoint() const { return m_upperMidFocusPoint; }
    float lowerMidFocusPoint() const { return m_lowerMidFocusPoint; }
    const foundation::Size& focusRadii() const { return m_focusRadii; }
    const foundation::Size& blurDistance() const { return m_blurDistance; }
    int blurType() const { return m_blurType; }
    // A new kind: the next wiring makes its filter.
    void setBlurType(int type);
    float blurRadius() const { return m_blurRadius; }
    // Stored in steps of 0.5 (halves rounded away from zero).
    void setBlurRadius(float radius);
    float blurOpacity() const { return m_blurOpacity; }

    // The image layer's chain, then the blur of the current kind blended under the sharp picture
    // through the band or ellipse mask, cropped to the content.
    ci::Filter* finalFilter() override;
    // The blur filter the last wiring used; none before, or for a kind outside 0 to 4.
    const ci::Filter* blurFilter() const { return m_ciLayerBlurFilter.get(); }

    // The band mask's gradient: stops, and its start and end in content pixels.
    struct BandGradient {
        double locations[4] = {0, 0, 0, 1};
        foundation::Point start, end;
    };
    BandGradient bandGradient() const;
    // The band mask (drawn into the layer's mask bitmap), the ellipse mask and the red overlay,
    // at full size in content pixels.
    ci::Image maskCIImage();
    ci::Image vignetteMaskCIImage() const;
    ci::Image overlayCIImage() const;

    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    // Reads the marker back; the frame does not change.
    void setFrame(const foundation::Rect& frame) override;

    QVariantMap layerAttributes() const override;
    void setLayerAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFLayerTiltShift>>& attributeTable();

private:
    void makeMaskContext();
    ci::Image scaledByOutput(const ci::Image& image) const;

    bool m_showOverlay = false;
    foundation::Point m_center{800, 600};
    float m_angle = 0;
    int m_blurShape = kShapeBand;
    float m_farFocusDistance = 300;
    float m_nearFocusDistance = 300;
    float m_upperMidFocusPoint = 150;
    float m_lowerMidFocusPoint = 150;
    foundation::Size m_focusRadii{0, 0};
    foundation::Size m_blurDistance{0, 0};
    int m_blurType = kBlurBox;
    float m_blurRadius = 6.0f;
    float m_blurOpacity = 0.75f;
    std::unique_ptr<gfx::Context> m_maskCGContext;
    std::unique_ptr<ci::Filter> m_ciLayerBlurFilter;
    std::unique_ptr<ci::Filter> m_ciScaleMaskFilter;
    std::unique_ptr<ci::Filter> m_ciColorFilter;
    std::unique_ptr<ci::Filter> m_ciCropFilter;
    std::unique_ptr<ci::Filter> m_vignetteFilter;
    std::unique_ptr<ci::Filter> m_ciBlendWithMask;
};
