#pragma once
// Repeats a picture over the whole plane with every other copy mirrored, so that a texture tiles
// without visible seams. Tiles are (width − 2) × (height − 2) pixels of the source, starting at
// its origin; the tile there is unmirrored, its neighbours are mirrored across the shared edge,
// alternating in both directions.
#include "ci/Filter.h"

class InfiniteMirroredTileFilter : public ci::Filter {
public:
    static constexpr const char* kFilterName = "InfiniteMirroredTileFilter";
    static constexpr const char* kKernelName = "InfiniteMirroredTile";

    // Registers the filter name once per process; safe against a concurrent first use.
    static void registerFilter();

    // The source area (within the tile at the source's origin) that the destination area
    // needs; `source` is the source's extent. Destinations crossing a tile edge need only the
    // near side, which the mirrored neighbour repeats. An empty destination needs nothing.
    static foundation::Rect regionOf(const foundation::Rect& destination, const foundation::Rect& source);

    InfiniteMirroredTileFilter();
    // The tiling, unbounded; none without an input or without the kernel.
    ci::Image outputImage() const override;
};
