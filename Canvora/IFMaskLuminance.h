#pragma once
// The luminance mask: covers the highlights of its layer's picture (luminance above a cut-off set
// by the threshold) or its shadows (luminance below a small limit), in the mask grey at the
// opacity. On the canvas the threshold dial's radius is the threshold and its angular control the
// opacity.
#include "IFPictureMask.h"

class IFMaskLuminance : public IFPictureMask {
    Q_OBJECT

public:
    static constexpr const char* kLayerMaskMode = "LayerMaskMode";
    static constexpr const char* kLayerMaskThreshold = "LayerMaskThreshold";
    static constexpr const char* kLayerMaskFeather = "LayerMaskFeather";
    static constexpr const char* kMaskShadows = "MaskShadows";
    static constexpr const char* kMaskHighlights = "MaskHighlights";
    static constexpr double kDefaultThreshold = 0.85;
    static constexpr double kDefaultFeather = 2.5;

    IFMaskLuminance();
    ~IFMaskLuminance() override;

    // The base keys and the mode, threshold and feather (read as stored); a dictionary without a
    // mode is a highlights mask. Reading ends with an announced change.
    QVariantMap maskAttributes() const override;
    void setMaskAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFMaskLuminance>>& attributeTable();

    QString label() const override;

    bool maskShadows() const { return m_maskShadows; }
    // Announces nothing: set on a new mask before it is added.
    void setMaskShadows(bool shadows) { m_maskShadows = shadows; }
    double threshold() const { return m_threshold; }
    // Stored rounded to hundredths; announces a change.
    void setThreshold(double threshold);
    double featherMax() const override { return 25; }
    double featherIncrement() const override { return 0.5; }
    // The base behaviour, then the dial shows the opacity.
    void setOpacity(double opacity) override;

    // The dial's threshold and opacity, as they are.
    void selectionMarkerChanged(SelectionMarker* marker) override;

protected:
    ci::Image maskFilterOutput(const ci::Image& source, const ci::Color& maskColor) override;
    void setUpNewDial(IFThresholdMarker& dial) override;

private:
    bool m_maskShadows = false;
    double m_threshold = kDefaultThreshold;
    std::unique_ptr<ci::Filter> m_luminanceMaskFilter;
};
