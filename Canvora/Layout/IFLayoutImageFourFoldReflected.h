#pragma once
// The photo of a four-fold cell: fitted and panned inside one quarter of the cell and drawn four
// times, mirrored about the cell's two centre lines, so the cell shows a symmetric pattern. It
// draws no cell style and no caption and is not turned by its angle. Everything else (photo, zoom,
// flips, live updates, marker choice and read-back, hit test) is the plain layout image's.
#include "IFLayoutImage.h"

class IFLayoutImageFourFoldReflected : public IFLayoutImage {
public:
    using IFLayoutImage::IFLayoutImage;

    bool isFourFoldReflectedImage() const override { return true; }
    // The photo covers half the cell's width and half its height, plus one pixel.
    double imageFitScaleForOutputSize(const foundation::Size& cellSize) const override;
    // The photo rectangle within the lower-left quarter; the zoom is not limited here.
    void updateLayout() override;
    void drawInContext(gfx::Context& context, double scale) override;
    // The photo-marker set-up on whatever marker is held, with the photo rectangle doubled about the
    // cell's corner, so the marker's position fractions are the quarter's.
    void updateSelectionMarker() override;
    // Reads the position back from the marker held (the rectangle is ignored).
    void setSelectionFrame(const foundation::Rect& rect);
};
