#include "Kernel.h"

#include "FunctionNode.h"
#include "KernelContext.h"
#include "PixelGenerator.h"
#include "VipsSupport.h"

#include <QHash>

#include <algorithm>
#include <mutex>

namespace ci {

namespace {

using foundation::Rect;

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, std::shared_ptr<const Kernel>>& registry()
{
    static QHash<QString, std::shared_ptr<const Kernel>> kernels;
    return kernels;
}

PixelRect grow(const PixelRect& r, int by)
{
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// The sampler area a destination area needs, one pixel wider for the bilinear taps.
PixelRect neededArea(const Kernel::RegionOfInterest& roi, int index, const PixelRect& destination, const Rect& extent)
{
    const Rect wanted = roi ? roi(index, destination.toRect()) : destination.toRect();
    // A region of interest may say that a destination area needs nothing of a sampler.
    if (wanted.isEmpty())
        return {};
    PixelRect area = grow(VipsSupport::enclosingPixels(wanted), 1);
    if (!extent.isInfinite())
        area = VipsSupport::intersect(area, VipsSupport::enclosingPixels(extent));
    return area;
}

// Blocks (kBlock pixels square) are the unit in which a kernel's output is filled.
constexpr int kBlock = 64;

// Whether blocks of the region ask for input beyond their own area (a zoom blur), probed at the
// region's four corner blocks; a kernel that reads only under its pixels needs no input cache.
bool readsBeyondItsBlocks(const Kernel::RegionOfInterest& roi, int index, const PixelRect& r, const Rect& extent)
{
    if (!roi)
        return false;
    const int w = std::min(kBlock, r.width), h = std::min(kBlock, r.height);
    for (const PixelRect block : {PixelRect{r.x, r.y, w, h}, PixelRect{r.maxX() - w, r.y, w, h},
                                  PixelRect{r.x, r.maxY() - h, w, h}, PixelRect{r.maxX() - w, r.maxY() - h, w, h}}) {
        const PixelRect need = neededArea(roi, index, block, extent);
        if (!need.isEmpty() && VipsSupport::unite(need, grow(block, 1)) != grow(block, 1))
            return true;
    }
    return false;
}

// One rendering of a kernel over a region: its prepared inputs and how to fill a block.
struct KernelRun {
    Kernel::Function function;
    Kernel::RowFunction rows;
    Rect domain;
    std::vector<KernelArgument> arguments;
    Kernel::RegionOfInterest regionOfInterest;
    PixelRect region;
    std::vector<int> inputOfArgument;
    std::vector<PixelRect> areas;
    std::vector<Rect> extents;

    void fillBlock(VipsRegion* out, VipsRegion** in, const VipsRect& t) const
    {
        const PixelRect& r = region;
        const PixelRect block{r.x + t.left, r.maxY() - t.top - t.height, t.width, t.height};
        std::vector<SamplerPixels> samplers(arguments.size());
        // Samplers that read one input prepare it once, over all that any of them needs here (a
        // second prepare of the same region would move the pixels the first one handed out).
        std::vector<PixelRect> needs(arguments.size());
        std::vector<PixelRect> prepared(arguments.size());
        for (size_t i = 0; i < arguments.size(); ++i) {
            samplers[i].extent = extents[i];
            if (inputOfArgument[i] < 0)
                continue;
            needs[i] = VipsSupport::intersect(neededArea(regionOfInterest, int(i), block, extents[i]), areas[i]);
            PixelRect& input = prepared[size_t(inputOfArgument[i])];
            if (!needs[i].isEmpty())
                input = input.isEmpty() ? needs[i] : VipsSupport::unite(input, needs[i]);
        }
        std::vector<bool> ready(arguments.size(), false);
        for (size_t i = 0; i < arguments.size(); ++i) {
            if (inputOfArgument[i] < 0 || needs[i].isEmpty())
                continue;
            const size_t index = size_t(inputOfArgument[i]);
            const PixelRect whole = areas[i];
            const PixelRect need = prepared[index];
            VipsRegion* input = in[index];
            VipsRect rect{need.x - whole.x, whole.maxY() - need.maxY(), need.width, need.height};
            if (!ready[index] && vips_region_prepare(input, &rect))
                throw vips::VError();
            ready[index] = true;
            samplers[i].data = reinterpret_cast<const float*>(VIPS_REGION_ADDR(input, rect.left, rect.top));
            samplers[i].rowFloats = size_t(VIPS_REGION_LSKIP(input)) / sizeof(float);
            samplers[i].area = need;
        }
        KernelContext context(arguments, samplers);
        const bool bounded = !domain.isInfinite();
        const foundation::Point firstCentre(block.x + 0.5, block.maxY() - 0.5);
        if (rows && (!bounded || (domain.contains(firstCentre) && domain.contains(foundation::Point(block.maxX() - 0.5, block.y + 0.5))))) {
            for (int row = 0; row < t.height; ++row) {
                auto* dst = reinterpret_cast<float*>(VIPS_REGION_ADDR(out, t.left, t.top + row));
                rows(KernelRow(context, foundation::Point(firstCentre.x, firstCentre.y - row), t.width, dst));
            }
            return;
        }
        for (int row = 0; row < t.height; ++row) {
            auto* dst = reinterpret_cast<float*>(VIPS_REGION_ADDR(out, t.left, t.top + row));
            const double y = r.maxY() - (t.top + row) - 0.5;
            for (int column = 0; column < t.width; ++column) {
                const foundation::Point p(r.x + t.left + column + 0.5, y);
                Pixel value;
                if (!bounded || domain.contains(p)) {
                    context.setDestCoord(p);
                    value = function(context);
                }
                dst[0] = value.r;
                dst[1] = value.g;
                dst[2] = value.b;
                dst[3] = value.a;
                dst += 4;
            }
        }
    }
};

}  // namespace

void Kernel::registerKernel(const QString& name, Function function, RowFunction rows)
{
    std::lock_guard lock(registryMutex());
    registry().insert(name, std::make_shared<const Kernel>(name, std::move(function), std::move(rows)));
}

std::shared_ptr<const Kernel> Kernel::kernelWithName(const QString& name)
{
    std::lock_guard lock(registryMutex());
    return registry().value(name);
}

Image Kernel::apply(const Rect& domainOfDefinition, const std::vector<KernelArgument>& arguments,
                    RegionOfInterest regionOfInterest) const
{
    if (!VipsSupport::initialise())
        return {};
    const Function function = m_function;
    const RowFunction rows = m_rows;
    const Rect domain = domainOfDefinition.standardized();
    auto render = [function, rows, domain, arguments, regionOfInterest](const PixelRect& r, const RenderOptions& o) {
        // Each sampler is rendered once over everything the whole region needs; blocks then
        // prepare only their own part of it.
        auto run = std::make_shared<KernelRun>(KernelRun{function, rows, domain, arguments, regionOfInterest, r,
                                                         std::vector<int>(arguments.size(), -1),
                                                         std::vector<PixelRect>(arguments.size()),
                                                         std::vector<Rect>(arguments.size(), Rect::null())});
        std::vector<vips::VImage> inputs;
        for (size_t i = 0; i < arguments.size(); ++i) {
            const auto* sampler = std::get_if<Sampler>(&arguments[i]);
            if (!sampler)
                continue;
            run->extents[i] = sampler->image.extent();
            run->areas[i] = neededArea(regionOfInterest, int(i), r, run->extents[i]);
            if (run->areas[i].isEmpty())
                continue;
            // The same image over the same area is one input, made once.
            const auto same = std::find_if(arguments.begin(), arguments.begin() + std::ptrdiff_t(i), [&](const KernelArgument& a) {
                const auto* other = std::get_if<Sampler>(&a);
                const size_t j = size_t(&a - arguments.data());
                return other && run->inputOfArgument[j] >= 0 && other->image.isSameImage(sampler->image)
                    && run->areas[j] == run->areas[i];
            });
            if (same != arguments.begin() + std::ptrdiff_t(i)) {
                run->inputOfArgument[i] = run->inputOfArgument[size_t(same - arguments.begin())];
                continue;
            }
            run->inputOfArgument[i] = int(inputs.size());
            vips::VImage pixels = VipsSupport::toFloat(sampler->image.renderRegion(run->areas[i], o));
            // Blocks of a kernel that reads beyond its own area ask for overlapping input areas;
            // a bounded cache keeps the input from being computed again for each of them.
            if (readsBeyondItsBlocks(regionOfInterest, int(i), r, run->extents[i]))
                pixels = pixels.tilecache(vips::VImage::option()
                                              ->set("tile_width", 128)
                                              ->set("tile_height", 128)
                                              ->set("max_tiles", 256)
                                              ->set("access", VIPS_ACCESS_RANDOM)
                                              ->set("threaded", true));
            inputs.push_back(pixels);
        }
        return PixelGenerator::generate(r.width, r.height, inputs, [run](VipsRegion* out, VipsRegion** in) {
            // Work in blocks, so that a kernel reading far beyond its pixels (a zoom blur) asks for
            // input areas of bounded size however large the requested strip is.
            const VipsRect& t = out->valid;
            for (int by = 0; by < t.height; by += kBlock)
                for (int bx = 0; bx < t.width; bx += kBlock)
                    run->fillBlock(out, in, VipsRect{t.left + bx, t.top + by, std::min(kBlock, t.width - bx),
                                                     std::min(kBlock, t.height - by)});
        });
    };
    return Image(std::make_shared<FunctionNode>(domain, render));
}

}  // namespace ci
