#pragma once
// The base of the mask kinds that derive their shape from their layer's own picture (luminance and
// colour): they read the layer's unadjusted source through their stack, scale it to the output
// scale (a scaled copy kept for the last scale other than 1, and for that source only, so a new
// picture is never masked by the old one), run their filter with the mask colour (the mask grey at
// the opacity), soften the result by the feather in output pixels unless a drag is under way, and
// crop it to the scaled content. On the canvas both use the threshold dial.
#include "IFMask.h"
#include "ci/Filter.h"

#include <memory>

class IFThresholdMarker;

class IFPictureMask : public IFMask {
    Q_OBJECT
    Q_PROPERTY(double feather READ feather WRITE setFeather)

public:
    ~IFPictureMask() override;

    double feather() const { return m_feather; }
    // Stored rounded to tenths; not clamped. Announces a change.
    void setFeather(double feather);
    virtual double featherMax() const = 0;
    virtual double featherIncrement() const = 0;

    // None while the layer has no source picture.
    ci::Image outputImageWithScale(double scale) override;
    double cachedMaskScale() const { return m_cachedMaskScale; }
    ci::Image cachedMaskImage() const { return m_cachedMaskImage; }

    // Drops the scaled copy of the old picture.
    void layerPictureChanged() override;
    // A new dial is centred at (half the width, a third of the height) of the content.
    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;

protected:
    explicit IFPictureMask(double feather);
    // The layer's source picture, when the layer has one.
    ci::Image layerPicture() const;
    // The kind's filter over the scaled source, drawing in the mask colour.
    virtual ci::Image maskFilterOutput(const ci::Image& source, const ci::Color& maskColor) = 0;
    // What a new dial gets besides the common set-up.
    virtual void setUpNewDial(IFThresholdMarker&) {}
    void storeFeather(double feather) { m_feather = feather; }

private:
    ci::Image scaledSource(const ci::Image& source, double scale);

    double m_feather;
    std::unique_ptr<ci::Filter> m_blurFilter;
    std::unique_ptr<ci::Filter> m_cropFilter;
    double m_cachedMaskScale = 0;
    ci::Image m_cachedMaskImage;
    ci::Image m_cachedSource;  // the source the scaled copy was made from
};
