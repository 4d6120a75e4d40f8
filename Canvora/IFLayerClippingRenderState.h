#pragma once
// A clipping layer's render at one scale: its combined mask as an immutable lazy image, taken on
// the layer's thread. The bitmap is one grey component without alpha, floor(frame × scale) in
// size, black where the mask gives nothing; 16 bits with the software renderer, 8 without. It is
// kept like a masked layer's bitmap.
#include "IFLayerMaskRenderState.h"

class IFLayerClippingRenderState : public IFLayerMaskRenderState {
public:
    using IFLayerMaskRenderState::IFLayerMaskRenderState;

protected:
    gfx::Image render() const override;
};
