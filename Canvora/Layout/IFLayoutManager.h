#pragma once
// Turns the unit cells of a canvas's preset into whole-pixel frames for the canvas's size, border
// and cell spacing, and hands each frame to the photo at the same index.
//
// Grid cells are placed so that neighbours lie exactly the cell spacing apart where the pixel grid
// allows, and so that the cells sharing an edge line share one pixel position for it: the first
// cell to reach a line records its position, later cells align to it. The recorded positions go to
// the preset, which places its divider markers on them. Floating cells are placed by their centre
// over the whole usable area and ignore the spacing.
//
// Stateless; each pass starts from an empty set of lines.
#include "IFLayoutManagerCanvas.h"

#include "foundation/Geometry.h"

class IFLayoutManager {
public:
    // The layout pass: frames every cell's photo (creating photos that are missing), parks the
    // photos past the last cell (zero frame, no cell) and hands the line positions to the preset.
    void layoutImagesOfLayoutCanvas(IFLayoutManagerCanvas& canvas) const;
    // The largest usable size within `maxSize` (less the border; the spacing is not counted and the
    // border is not added back) at which no photo has to be enlarged to fill its cell.
    foundation::Size preferredSizeOfLayoutCanvas(IFLayoutManagerCanvas& canvas, foundation::Size maxSize) const;
};
