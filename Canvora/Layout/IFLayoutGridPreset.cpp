#include "IFLayoutGridPreset.h"

#include <cmath>

namespace {
// Loops stop short of 1 by this much, so that rounding in the accumulated positions never adds a
// further column or row.
constexpr double kLoopBound = 0.999;

// A count below one (or not a finite number) would never end the loops; it stands for one.
double atLeastOne(double count)
{
    return !std::isfinite(count) || count < 1 ? 1.0 : count;
}
}  // namespace

IFLayoutGridPreset::IFLayoutGridPreset(foundation::Size gridSize)
{
    const double columns = atLeastOne(gridSize.width);
    const double rows = atLeastOne(gridSize.height);
    m_presetName = QString::asprintf("Grid %0.0f x %0.0f", columns, rows);
    const double cellWidth = 1.0 / columns;
    const double cellHeight = 1.0 / rows;
    // Rows are made from the top: `top` is measured downwards from the top edge, which is the
    // dictionary's way of measuring y, so the edge snap turns it into the held y.
    double top = 0;
    do {
        const double y = IFLayoutPresetCell::offsetYFromStored(top, cellHeight, false);
        double x = 0;
        do {
            auto cell = std::make_shared<IFLayoutPresetCell>();
            cell->setOffset({x, y});
            cell->setSize({cellWidth, cellHeight});
            m_presetArray.push_back(std::move(cell));
            x += cellWidth;
        } while (x < kLoopBound);
        top += cellHeight;
    } while (top < kLoopBound);
}
