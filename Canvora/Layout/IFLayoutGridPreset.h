#pragma once
// The regular grid of n columns and m rows, named "Grid n x m": m × n equal cells, top row first
// and left to right within a row; the cells of the bottom row sit exactly on y 0.
#include "IFLayoutPreset.h"

#include "foundation/Geometry.h"

class IFLayoutGridPreset : public IFLayoutPreset {
public:
    // Width: the number of columns, height: the number of rows (whole numbers, at least 1).
    explicit IFLayoutGridPreset(foundation::Size gridSize);
};
