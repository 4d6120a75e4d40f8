#pragma once
// The owner of a watermark layer (the image watermark): besides the layer callbacks it supplies
// the outer bounds the layer is anchored to. Optional like every delegate callback: the default
// does not answer, and the layer then keeps the bounds it had.
#include "IFLayerDelegate.h"
#include "foundation/Geometry.h"

#include <QtGlobal>

#include <optional>

class IFLayerWatermarkDelegate : public IFLayerDelegate {
public:
    // The outer bounds for an index, in image coordinates: 0 the frame, n the rectangle of border n
    // as the owner defines it.
    virtual std::optional<foundation::Rect> watermarkBoundsForBorderAtIndex(quint64 index) { return std::nullopt; }
};
