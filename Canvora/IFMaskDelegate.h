#pragma once
// What a mask asks of its delegate, and what a mask stack asks of its masked layer: a mask's
// delegate is its stack, a stack's delegate is its layer. Every operation is optional; the
// defaults answer "not answered" (false, or nothing). A mask's geometry questions pass through
// its stack to the layer.
#include "ci/Image.h"
#include "foundation/Geometry.h"

#include <optional>

class IFMask;

class IFMaskDelegate {
public:
    virtual ~IFMaskDelegate() = default;
    // The mask (for a stack: the stack) changed.
    virtual bool maskDidChange(IFMask& mask) { return false; }
    // A drag on the mask's marker starts or ends.
    virtual bool maskWillStartLiveUpdate(IFMask& mask) { return false; }
    virtual bool maskDidEndLiveUpdate(IFMask& mask) { return false; }

    // The layer's answers to its masks' geometry questions, in the order a mask asks for its
    // translation: the frame origin less the origin offset, the translation a stack passes on,
    // the frame origin.
    virtual std::optional<foundation::Point> translatedOriginForMask() const { return std::nullopt; }
    virtual std::optional<foundation::Point> translationForMask() const { return std::nullopt; }
    virtual std::optional<foundation::Point> originForMask() const { return std::nullopt; }
    virtual std::optional<foundation::Rect> frameForMask() const { return std::nullopt; }
    virtual std::optional<foundation::Rect> visibleFrameForMask() const { return std::nullopt; }
    // The layer's source image, which the luminance and colour masks read.
    virtual std::optional<ci::Image> imageForMask() const { return std::nullopt; }
};
