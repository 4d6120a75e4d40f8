#pragma once
// The mask the user paints with a brush. Its pixels live in its marker, the paint tool, which
// keeps the painted mask at full size and a copy at the canvas's display scale; the mask only hands
// the tool's image to its stack, scaled to the output scale. Painted pixels are not saved: a frame
// preset is applied to other photos, so a restored paint mask is empty until painted again.
//
// The colours are those the tool painted (black paints, white erases); the invert flag exchanges
// them. A paint mode has no meaning for painted pixels, so the mask's menu does not offer one.
#include "IFMask.h"
#include "ci/Filter.h"

#include <memory>

class IFMaskPaint : public IFMask {
    Q_OBJECT

public:
    IFMaskPaint();
    ~IFMaskPaint() override;

    // The base keys only; reading ends with an announced change.
    void setMaskAttributes(const QVariantMap& attributes) override;

    QString label() const override { return QStringLiteral("Paint Mask"); }

    // The full-size mask last taken from the tool, unscaled; none before the first output that
    // needed it and after every marker change.
    ci::Image heldMaskImage() const { return m_maskImage; }

    // The tool's display copy when the scale is below 1 and the tool has one at that scale;
    // otherwise the full-size mask scaled (edges extended) and cropped to whole pixels. None
    // without a tool or painting.
    ci::Image outputImageWithScale(double scale) override;

    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    // Drops the held mask and announces a change: the tool reports after every stroke step.
    void selectionMarkerChanged(SelectionMarker* marker) override;
    // "Invert Mask" and enable or disable.
    foundation::Menu actionMenuForMask() override;

private:
    ci::Image inverted(const ci::Image& image) const;

    std::unique_ptr<ci::Filter> m_affineClampFilter;
    std::unique_ptr<ci::Filter> m_cropFilter;
    std::unique_ptr<ci::Filter> m_invertFilter;
    ci::Image m_maskImage;
};
