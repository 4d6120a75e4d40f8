#include "IFLayoutManager.h"

#include "foundation/Log.h"

#include <cmath>

using foundation::Rect;
using foundation::Size;

namespace {

// Rounded up in single precision: computed in double, converted to float and rounded up there.
double ceilSingle(double value)
{
    return double(std::ceil(float(value)));
}

// How many cells of a unit extent fit in `span` units, as a whole number: span × 10 rounded in
// single precision, divided by 10 in single precision and rounded up (1/3 gives 3, 0.4 gives 3).
double cellCountSingle(double span)
{
    return double(std::ceil(std::round(float(span * 10.0)) / 10.0f));
}

struct PassGeometry {
    Size usable;
    Size border;
    double spacing = 0;
    double halfSpacing = 0;       // hS
    float halfSpacingSingle = 0;  // hSf
};

// One axis of a grid cell: where its near edge lies and how long it is, aligned to the lines of
// earlier cells. `position` and `extent` are the cell's unit values along the axis.
struct AxisPlacement {
    double origin = 0;
    double length = 0;
};

AxisPlacement placeOnAxis(double position, double extent, double gridStart, double gridLength, double borderWidth,
                          double usableLength, const PassGeometry& g, std::uint64_t direction,
                          IFLayoutPresetOffset::Set& lines)
{
    const auto lineAt = [direction](double origin, double offset) {
        return direction == IFLayoutPresetOffset::kDirectionX
                   ? IFLayoutPresetOffset::layoutPresetOffsetWithOriginForXOffset(origin, offset)
                   : IFLayoutPresetOffset::layoutPresetOffsetWithOriginForYOffset(origin, offset);
    };

    AxisPlacement p{gridStart, 0};
    // Near edge: a cell that finds its line starts floor(hS) after it; the first cell on a line
    // steps past the spacing of the cells before it and records the line hS rounded up before
    // its edge, i.e. X − ceil(S / 2).
    if (position > 0) {
        const auto found = lines.find(lineAt(0, position));
        if (found != lines.end()) {
            p.origin = std::ceil(std::floor(g.halfSpacing) + found->origin());
        } else {
            const double cellsBefore = cellCountSingle(position / extent);
            p.origin = gridStart + cellsBefore * g.spacing;
            lines.insert(lineAt(p.origin - std::ceil(g.halfSpacing), position));
        }
    }
    // Far edge: a cell reaching the far border stretches to it; otherwise it ends ceil(hS) before
    // a recorded line, or records the line hSf rounded down after its own edge.
    const double far = position + extent;
    p.length = far > IFLayoutPresetCell::kEdgeSnap ? borderWidth + usableLength - p.origin : gridLength;
    if (far < IFLayoutPresetCell::kEdgeSnap) {
        const auto found = lines.find(lineAt(0, far));
        if (found != lines.end())
            p.length = std::ceil(found->origin() - std::ceil(g.halfSpacing)) - p.origin;
        else
            lines.insert(lineAt(std::floor(p.origin + p.length + double(g.halfSpacingSingle)), far));
    }
    return p;
}

}  // namespace

void IFLayoutManager::layoutImagesOfLayoutCanvas(IFLayoutManagerCanvas& canvas) const
{
    IFLayoutPresetOffset::Set lines;
    std::size_t index = 0;
    IFLayoutManagerPreset* preset = canvas.layoutPreset();
    if (preset) {
        const Size content = canvas.contentSize();
        PassGeometry g;
        g.border = canvas.canvasBorder();
        g.usable = {content.width - 2 * g.border.width, content.height - 2 * g.border.height};
        g.spacing = canvas.cellSpacing();
        g.halfSpacing = g.spacing / 2;
        g.halfSpacingSingle = float(g.halfSpacing);

        for (const std::shared_ptr<IFLayoutPresetCell>& cell : preset->presetObjectEnumerator()) {
            const foundation::Point offset = cell->offset();
            const Size size = cell->size();
            const double columns = cellCountSingle(1.0 / size.width);
            const double rows = cellCountSingle(1.0 / size.height);
            // The usable size less the spacing a row of `columns` (a column of `rows`) cells needs.
            const double gridWidth = g.usable.width - (columns - 1) * g.spacing;
            const double gridHeight = g.usable.height - (rows - 1) * g.spacing;

            Rect frame;
            if (cell->isDetachedCell()) {
                const double cx = ceilSingle(offset.x * g.usable.width + g.border.width);
                const double cy = ceilSingle(offset.y * g.usable.height + g.border.height);
                const double w = ceilSingle(size.width * g.usable.width);
                const double h = ceilSingle(size.height * g.usable.height);
                frame = Rect(cx - std::round(w / 2), cy - std::round(h / 2), w, h);
            } else {
                const AxisPlacement across =
                    placeOnAxis(offset.x, size.width, ceilSingle(offset.x * gridWidth + g.border.width),
                                ceilSingle(size.width * gridWidth), g.border.width, g.usable.width, g,
                                IFLayoutPresetOffset::kDirectionX, lines);
                const AxisPlacement up =
                    placeOnAxis(offset.y, size.height, ceilSingle(offset.y * gridHeight + g.border.height),
                                ceilSingle(size.height * gridHeight), g.border.height, g.usable.height, g,
                                IFLayoutPresetOffset::kDirectionY, lines);
                frame = Rect(across.origin, up.origin, across.length, up.length);
            }
            if (frame.size.width <= 0 || frame.size.height <= 0)
                foundation::logMessage("%@: Cell  idx: %lu (%0.2f, %0.2f %0.2f x %0.2f) cellspacing: %0.2f, %0.2f\n",
                                       {QStringLiteral("IFLayoutManager"), qulonglong(index), offset.x, offset.y,
                                        size.width, size.height, (columns - 1) * g.spacing, (rows - 1) * g.spacing});

            IFLayoutManagerImage* image = canvas.layoutImageAtIndex(index);
            if (!image)
                image = canvas.layoutImageCreateAtIndex(index);
            if (image) {
                // The cell goes before its angle: a photo passes an angle on to the cell it holds.
                image->setDetachedImage(cell->isDetachedCell());
                image->setPresetCell(cell);
                image->setAngle(cell->angle());
                image->setFrame(frame);
            }
            ++index;
        }
    }
    // Photos past the last cell keep everything but their place.
    for (std::size_t i = index; i < canvas.layoutImageCount(); ++i) {
        if (IFLayoutManagerImage* image = canvas.listedLayoutImageAtIndex(i)) {
            image->setFrame(Rect());
            image->setPresetCell(nullptr);
        }
    }
    if (preset)
        preset->setDividerOffsets(lines);
}

Size IFLayoutManager::preferredSizeOfLayoutCanvas(IFLayoutManagerCanvas& canvas, Size maxSize) const
{
    const Size border = canvas.canvasBorder();
    double width = maxSize.width - 2 * border.width;
    double height = maxSize.height - 2 * border.height;
    IFLayoutManagerPreset* preset = canvas.layoutPreset();
    if (!preset)
        return {width, height};
    std::size_t index = 0;
    for (const std::shared_ptr<IFLayoutPresetCell>& cell : preset->presetObjectEnumerator()) {
        const IFLayoutManagerImage* image = canvas.layoutImageAtIndex(index++);
        const Size photo = image ? image->inputImageSize() : Size();
        if (photo.width <= 0 || photo.height <= 0)
            continue;
        const Size unit = cell->size();
        if (width > photo.width / unit.width)
            width = std::floor(photo.width / unit.width);
        if (height > photo.height / unit.height)
            height = std::floor(photo.height / unit.height);
    }
    return {width, height};
}
