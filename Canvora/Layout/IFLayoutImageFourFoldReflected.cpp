/*
 * Shows one photo four times in a cell, mirrored about the cell's centre lines, by doing all
 * geometry for the lower-left quarter alone. The layout step turns cell size, zoom and pan into a
 * photo rectangle for that quarter; drawing repeats it through four transforms. The marker methods
 * convert between this quarter geometry and the whole cell the user drags in.
 */
#include "IFLayoutImageFourFoldReflected.h"

#include "IFLayoutImageCanvas.h"
#include "SelectionMarkerImage.h"
#include "gfx/Context.h"

#include <algorithm>

using foundation::AffineTransform;
using foundation::Rect;
using foundation::Size;

double IFLayoutImageFourFoldReflected::imageFitScaleForOutputSize(const Size& cell) const
{
    const Size photo = inputImageSize();
    if (photo.width <= 0 || photo.height <= 0)
        return 1;
    // The larger ratio wins so both directions are covered, held between 0.01 and 1. A 398 × 298
    // cell with an 800 × 400 photo gives max(200/800, 150/400) = 0.375.
    return std::min(1.0, std::max(0.01, std::max((cell.width + 2) * 0.5 / photo.width, (cell.height + 2) * 0.5 / photo.height)));
}

void IFLayoutImageFourFoldReflected::updateLayout()
{
    if (m_cgImage.isNull())
        return;
    // Must come before imageScaledSize(), which multiplies the zoom by this fit scale.
    m_imageFitScale = imageFitScaleForOutputSize(m_frame.size);
    const Size scaled = imageScaledSize();
    // The overhang is negative when the photo exceeds the quarter, so a larger position shifts it
    // further left or down: quarter 100, photo 150, position 0.5 gives an offset of -25.
    m_imageFrame = Rect(m_frame.origin.x + (m_frame.size.width * 0.5 - scaled.width) * m_imagePosition.x,
                        m_frame.origin.y + (m_frame.size.height * 0.5 - scaled.height) * m_imagePosition.y,
                        scaled.width, scaled.height);
}

void IFLayoutImageFourFoldReflected::drawInContext(gfx::Context& context, double s)
{
    if (m_frame == Rect())
        return;
    const Rect q = Rect(m_frame.origin.x * s, m_frame.origin.y * s, m_frame.size.width * s * 0.5,
                        m_frame.size.height * s * 0.5)
                       .integral();
    const double qw = q.size.width, qh = q.size.height;
    context.saveGState();
    context.translateCTM(q.origin.x, q.origin.y);
    if (!m_cgImage.isNull()) {
        const gfx::Image scaled = scaledImageAtOutputScale(s);
        Rect destination = scaledImageFrame(s);
        destination.origin.x -= q.origin.x;
        destination.origin.y -= q.origin.y;
        // Upper left as it is, upper right mirrored left-right, lower left mirrored top-bottom,
        // lower right both ways; each clipped to its quarter.
        const AffineTransform placements[4] = {
            {1, 0, 0, 1, 0, qh},
            {-1, 0, 0, 1, 2 * qw, qh},
            {1, 0, 0, -1, 0, qh},
            {-1, 0, 0, -1, 2 * qw, qh},
        };
        for (const AffineTransform& placement : placements) {
            context.saveGState();
            context.concatCTM(placement);
            // Clipping after the transform keeps the clip in quarter coordinates, so it is
            // mirrored too and cuts off the overhang that would spill into neighbouring quarters.
            // With qw = 100, the mirrored x = 30 lands at 170.
            context.clipToRect(Rect(0, 0, qw, qh));
            context.setInterpolationQuality(gfx::InterpolationQuality::None);
            context.drawImage(destination, scaled);
            context.restoreGState();
        }
    } else if (!(m_layoutCanvas && m_layoutCanvas->useSoftwareRenderer())) {
        Rect r = Rect(m_frame.origin.x * s, m_frame.origin.y * s, m_frame.size.width * s, m_frame.size.height * s).integral();
        // The context already starts at the quarter's corner, so the whole-cell rectangle is made
        // relative to it.
        r.origin.x -= q.origin.x;
        r.origin.y -= q.origin.y;
        drawEmptyCellHint(context, r);
        context.setLineDash(0, {3, 3});
        context.beginPath();
        context.moveToPoint(r.midX(), r.minY());
        context.addLineToPoint(r.midX(), r.maxY());
        context.moveToPoint(r.minX(), r.midY());
        context.addLineToPoint(r.maxX(), r.midY());
        context.strokePath();
    }
    context.restoreGState();
}

void IFLayoutImageFourFoldReflected::updateSelectionMarker()
{
    SelectionMarker* marker = m_selectionMarker.get();
    if (!marker)
        return;
    marker->setCanResize(false);
    const Rect& f = m_frame;
    const Rect& i = m_imageFrame;
    // Doubling keeps the fraction: in a 200 wide cell, a 150 wide photo at offset -25 becomes 300
    // wide at -50, still half of the overhang.
    marker->setSelectedRect(Rect(f.origin.x + 2 * (i.origin.x - f.origin.x), f.origin.y + 2 * (i.origin.y - f.origin.y),
                                 2 * i.size.width, 2 * i.size.height));
    marker->setOuterBoundsRect(f);
}

void IFLayoutImageFourFoldReflected::setSelectionFrame(const Rect&)
{
    // Any other kind of marker leaves the position as it was.
    if (auto* marker = dynamic_cast<SelectionMarkerImage*>(m_selectionMarker.get()))
        m_imagePosition = {double(marker->horizontalOffset()), double(marker->verticalOffset())};
    updateLayout();
}
