#pragma once
// A masked layer's render at one scale: the masked picture as an immutable lazy image plus the
// frame, colour space and renderer flag, all taken on the layer's thread. Making the bitmap reads
// nothing else, so it may run on any thread while the layer is edited; the bitmap is kept in the
// layer's cache only if the picture and masks have not changed since the state was taken.
#include "IFLayerRenderState.h"
#include "ci/Image.h"

#include <QSize>

class IFLayerMaskRenderState : public IFLayerRenderState {
public:
    IFLayerMaskRenderState(const IFLayer& layer, float scale, ci::Image maskedPicture);

    const ci::Image& maskedPicture() const { return m_maskedPicture; }
    // The bitmap of the state: floor(frame size × scale) at 16 bits per component with the
    // software renderer, 8 without. Without a picture the graphics path gives a clear bitmap and
    // the software path none; a frame with no whole pixel at the scale gives none.
    gfx::Image CGImageCopy() const override;

protected:
    // Makes the bitmap that CGImageCopy keeps; a kind with another bitmap (the clipping layer's
    // grey mask) makes its own.
    virtual gfx::Image render() const;
    // floor(frame size × scale) in whole pixels; empty when the frame has no whole pixel.
    QSize bitmapSize() const;

private:

    ci::Image m_maskedPicture;
};
