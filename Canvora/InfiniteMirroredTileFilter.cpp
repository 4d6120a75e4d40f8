/*
 * Fills the plane with copies of a picture by folding each output coordinate back into one tile of
 * the source. The kernel folds single pixels, while regionOf folds whole areas to tell which part
 * of the source they need. Both must use the same tile size and mirroring rule, or the kernel
 * would sample outside the area reported. The kernel has to be registered before outputImage looks
 * it up, which the constructor sees to.
 */
#include "InfiniteMirroredTileFilter.h"

#include "ci/KernelContext.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <mutex>

using foundation::Point;
using foundation::Rect;

namespace {

const QString kInputImage = QStringLiteral("inputImage");

// Where a working coordinate falls in the source: its offset inside its tile, read backwards
// in every other tile.
double tiledOffset(double fromOrigin, double tile)
{
    // With a tile of 98, offset 100 is in tile 1 at 2 and reads 96; offset -2 is in tile -1 at 96
    // and reads 2. The index loses its sign before the parity test because fmod would give -1 for
    // odd negative tiles.
    const double index = std::floor(fromOrigin / tile);
    const double local = fromOrigin - index * tile;
    return std::fmod(std::fabs(index), 2.0) == 1.0 ? tile - local : local;
}

ci::Pixel mirroredTile(const ci::KernelContext& k)
{
    const ci::Vector tile = k.vector(1);
    // Written as a negated comparison so that a tile size that is not a number is refused too.
    if (!(tile.x() > 0) || !(tile.y() > 0))
        return {};
    const Rect extent = k.samplerExtent(0);
    const Point p = k.destCoord();
    const Point source(extent.origin.x + tiledOffset(p.x - extent.origin.x, tile.x()),
                       extent.origin.y + tiledOffset(p.y - extent.origin.y, tile.y()));
    return k.pixel(0, source);
}

struct Span {
    float start;
    float length;
};

// One axis of the region of interest; remainders are truncated ones in single precision. The
// remainder is taken by the tile's length, measured from the source's origin.
Span spanOf(float d, float length, float s, float tile)
{
    const float relative = d - s;
    float m = s + std::fmod(relative, tile);
    if (relative < 0)
        m += tile;
    const float end = s + tile;
    // The part past the tile's end is read back from that end, so the longer of the two parts
    // decides. From 90 with length 20 and a tile of 98, 8 fit and 12 fold back, giving 86 to 98.
    // Longer areas stop at the whole tile.
    if (length > end - m) {
        m = std::max(s, std::min(m, end - (length - (end - m))));
        length = end - m;
    }
    // To the right of the origin the odd tiles have q of 1 or more; to the left the count starts
    // at the edge, so tile -1 has q below 1. Mirroring swaps the span's ends, hence the length is
    // subtracted: start -50 with length 10 sits at 48 in its tile and becomes 40 to 50.
    const float q = std::fmod(std::fabs(relative / tile), 2.0f);
    if ((q >= 1 && relative >= 0) || (q < 1 && relative < 0))
        m = (tile - (m - s)) + s - length;
    return {m, length};
}

}  // namespace

void InfiniteMirroredTileFilter::registerFilter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ci::Kernel::kernelWithName(QString::fromLatin1(kKernelName)))
            ci::Kernel::registerKernel(QString::fromLatin1(kKernelName), mirroredTile);
        const QString name = QString::fromLatin1(kFilterName);
        const QVariantMap attributes{
            {QString::fromLatin1(kAttributeFilterDisplayName), QStringLiteral("Infinite Mirrored Tile")},
            {QString::fromLatin1(kAttributeFilterCategories),
             QStringList{QStringLiteral("CICategoryGenerator"), QStringLiteral("CICategoryVideo"),
                         QStringLiteral("CICategoryStillImage")}},
            {kInputImage, QVariantMap{{QString::fromLatin1(kAttributeClass), QStringLiteral("CIImage")}}}};
        // The factory's constructor calls registerFilter again, so it must not run until this
        // call_once block has ended.
        ci::Filter::registerFilterName(name, name, [] { return std::make_unique<InfiniteMirroredTileFilter>(); },
                                       attributes);
    });
}

InfiniteMirroredTileFilter::InfiniteMirroredTileFilter() { registerFilter(); }

Rect InfiniteMirroredTileFilter::regionOf(const Rect& destination, const Rect& source)
{
    if (destination.size.width == 0 || destination.size.height == 0)
        return Rect(0, 0, 0, 0);
    // The 2 taken off here must match the tile outputImage hands to the kernel.
    const float tileWidth = float(source.size.width - 2);
    const float tileHeight = float(source.size.height - 2);
    // A source too small to tile needs all of itself.
    if (!(tileWidth > 0) || !(tileHeight > 0))
        return source;
    const Span x = spanOf(float(destination.origin.x), float(destination.size.width), float(source.origin.x), tileWidth);
    const Span y = spanOf(float(destination.origin.y), float(destination.size.height), float(source.origin.y), tileHeight);
    return Rect(x.start, y.start, x.length, y.length);
}

ci::Image InfiniteMirroredTileFilter::outputImage() const
{
    const ci::Image image = imageValue(kInputImage);
    const std::shared_ptr<const ci::Kernel> kernel = ci::Kernel::kernelWithName(QString::fromLatin1(kKernelName));
    if (image.isNull() || image.isInfinite() || !kernel)
        return ci::Image();
    const Rect extent = image.extent();
    if (extent.isEmpty())
        return ci::Image();
    const ci::Vector tile{extent.size.width - 2, extent.size.height - 2};
    // The callback carries its own copy of the extent, so it does not depend on this function's
    // locals.
    return kernel->apply(Rect::infinite(), {ci::Sampler{image}, tile},
                         [extent](int, const Rect& destination) { return regionOf(destination, extent); });
}
