#pragma once
// The colour mask: covers the pixels of its layer's picture whose hue lies within a window around
// a picked colour's hue, in the mask grey at the opacity. On the canvas the threshold dial's centre
// picks the colour from the picture, its radius sets the window (0 to 30 degrees either side) and
// its angular control the opacity.
//
// Besides the base keys the mask saves its picked colour, window and feather under keys of its own
// (readers that do not know them ignore them), so a reloaded mask covers what it covered; a
// dictionary without them leaves the initial values.
#include "IFPictureMask.h"
#include "gfx/Color.h"

class IFMaskColor : public IFPictureMask {
    Q_OBJECT

public:
    static constexpr const char* kLayerMaskHueColor = "LayerMaskHueColor";
    static constexpr const char* kLayerMaskHueVariance = "LayerMaskHueVariance";
    static constexpr const char* kLayerMaskFeather = "LayerMaskFeather";
    static constexpr double kDefaultHueVariance = 10;
    // The largest half window the dial sets, in degrees.
    static constexpr double kMaximumHueVariance = 30;

    IFMaskColor();
    ~IFMaskColor() override;

    QVariantMap maskAttributes() const override;
    // Reading ends with an announced change.
    void setMaskAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFMaskColor>>& attributeTable();

    // Hue 200/255, saturation and brightness 0.5, calibrated RGB.
    static gfx::Color initialHueColor();
    const gfx::Color& hueColor() const { return m_hueColor; }
    // Each announces a change.
    void setHueColor(const gfx::Color& color);
    double hueVariance() const { return m_hueVariance; }
    void setHueVariance(double degrees);
    // The hue colour's red, green and blue (a colour of fewer components is a grey of its first).
    ci::Color hueCIColor() const;

    double featherMax() const override { return 4; }
    double featherIncrement() const override { return 0.1; }

    // The window from the dial's radius, the colour under its centre, the opacity as it is.
    void selectionMarkerChanged(SelectionMarker* marker) override;

protected:
    ci::Image maskFilterOutput(const ci::Image& source, const ci::Color& maskColor) override;

private:
    gfx::Color m_hueColor;
    double m_hueVariance = kDefaultHueVariance;
    std::unique_ptr<ci::Filter> m_colorMaskFilter;
    std::unique_ptr<ci::Filter> m_opacityFilter;
};
