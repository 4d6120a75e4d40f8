#pragma once
// Places the segments of a segment button: left-aligned segments packed from the left edge in list
// order, right-aligned ones from the right edge (the last in the list ending at the edge), no gaps,
// all on the bottom edge at their own size. Sublayers of any other alignment, or that are not
// buttons, stay where they are. One shared instance.
#include "appkit/Layer.h"

class CASegmentLayoutManager {
public:
    static CASegmentLayoutManager& layoutManager();
    void layoutSublayersOfLayer(appkit::Layer& layer);
};
