#pragma once
// What the framing engine needs of one watermark (an image or a text), and the older
// single-watermark settings it converts into an image watermark.
#include <QString>
#include <optional>

#include "IFAttributes.h"

namespace gfx {
class Context;
}

class IFEngineWatermark : public IFAttributes {
public:
    // Re-places the watermark in a layout pass.
    virtual void updateLayerOrigin() = 0;
    // Re-places the watermark's text part (image watermarks have one too).
    virtual void updateTextBoxOrigin() = 0;
    // Whether it is drawn at all; one that cannot draw answers no.
    virtual bool isVisible() const { return false; }
    // Draws into the frame's content coordinates.
    virtual void drawWatermarkInContext(gfx::Context&) {}
};

// The older single-watermark settings of a dictionary, already decoded by the engine: the image
// watermark made from them loads `filename` and applies each setting that is present.
struct IFLegacyWatermarkSettings {
    QString filename;
    std::optional<qint64> blendMode;
    std::optional<double> opacity;
    std::optional<double> imageFitScale;
    // 0 anchors to the frame, 1 to the inner rectangle of the innermost drawn border.
    std::optional<qint64> anchorBoundsIndex;
    // Grid position 1 to 9, bottom-left first (y up).
    std::optional<qint64> anchorPosition;
    friend bool operator==(const IFLegacyWatermarkSettings&, const IFLegacyWatermarkSettings&) = default;
};
