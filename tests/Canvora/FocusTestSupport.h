#pragma once
// What the focus tests share: a canvas that makes the band and ellipse markers, and striped
// pictures whose sharpness can be read back.
#include "IFCanvasView.h"
#include "SelectionDefocus.h"
#include "SelectionTiltShift.h"

#include <QImage>

#include <algorithm>
#include <memory>

namespace focustest {

struct FocusCanvas : IFCanvasView {
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override
    {
        if (kind == SelectionMarkerKind::TiltShift)
            return SelectionTiltShift::cropMarkerForView(nullptr);
        if (kind == SelectionMarkerKind::Defocus)
            return SelectionDefocus::cropMarkerForView(nullptr);
        return nullptr;
    }
    double contentScale() const override { return 1; }
};

// Upright stripes, black and white, `period` pixels per pair: full contrast where sharp, grey
// where a blur of about the period or more has passed.
inline QImage stripes(int width, int height, int period = 8)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = (x / (period / 2)) % 2 ? 0xffffffffu : 0xff000000u;
    }
    return image;
}

// The spread of the red values along a picture row (y counted up) between two columns: about 255
// where the stripes are sharp, near 0 where they are blurred away.
inline int contrastOfRow(const QImage& picture, int yUp, int fromX, int toX)
{
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    const uchar* row = rgba.constScanLine(rgba.height() - 1 - yUp);
    int lo = 255, hi = 0;
    for (int x = fromX; x < toX; ++x) {
        lo = std::min(lo, int(row[x * 4]));
        hi = std::max(hi, int(row[x * 4]));
    }
    return hi - lo;
}

}  // namespace focustest
