/*
 * Builds images as chains of nodes and makes pixels only when renderRegion asks for them. Each
 * operation returns a new Image whose function captures its input; a request for a region travels
 * down the chain, each step translating it into the region it needs from its input, and libvips
 * images come back up. Working coordinates have y upwards while libvips rows run downwards.
 * Sources, crops and clamps also carry a Recipe, so that a chain can be recognised without
 * rendering it. Failures reported by libvips while a node is rendered become transparent pixels in
 * renderRegion.
 */
#include "Image.h"

#include "ColorMatching.h"
#include "FunctionNode.h"
#include "VipsSupport.h"
#include "foundation/Log.h"

#include "gfx/Context.h"
#include "gfx/Image.h"

#include <glib-object.h>

#include <cmath>
#include <mutex>

namespace ci {

namespace {

using foundation::AffineTransform;
using foundation::Rect;

// Handler for the view's "close" signal; it frees the QImage copy that kept the pixels alive.
void releaseQImage(VipsImage*, QImage* image)
{
    delete image;
}

// A libvips view of the QImage's own memory; the QImage (shared data) lives as long as the view.
vips::VImage wrapQImage(const QImage& image)
{
    const std::optional<VipsSupport::BitmapLayout> layout = VipsSupport::bitmapLayout(image.format());
    // A format without a direct layout is converted to another one, and the function calls itself
    // on the result.
    if (!layout)
        return wrapQImage(image.hasAlphaChannel() || image.depth() != 8
                              ? image.convertToFormat(image.depth() > 32 ? QImage::Format_RGBA64_Premultiplied
                                                                         : QImage::Format_RGBA8888_Premultiplied)
                              : image.convertToFormat(QImage::Format_Grayscale8));
    const int bands = layout->bands;
    const VipsBandFormat format = layout->format;
    const int bytesPerSample = format == VIPS_FORMAT_UCHAR ? 1 : 2;
    // Rows may be padded, so the view first spans the full stride: a Grayscale8 image 5 pixels
    // wide with 8 bytes per line is wrapped as 8 wide, then cut to 5 below.
    const int rowPixels = int(image.bytesPerLine() / (bands * bytesPerSample));
    // Copying a QImage shares its data, and constBits does not detach it, so no pixels are copied
    // here.
    auto* keeper = new QImage(image);
    const uchar* bits = keeper->constBits();
    VipsImage* raw = vips_image_new_from_memory(bits, size_t(keeper->sizeInBytes()), rowPixels, keeper->height(),
                                                bands, format);
    if (!raw) {
        // The close handler is not connected yet, so the copy must be freed by hand.
        delete keeper;
        throw vips::VError();
    }
    g_signal_connect(raw, "close", G_CALLBACK(releaseQImage), keeper);
    // Takes over the reference to raw. An extracted area keeps its parent alive, so the QImage
    // outlives that view as well.
    vips::VImage view(raw);
    if (rowPixels != keeper->width())
        view = view.extract_area(0, 0, keeper->width(), keeper->height());
    return VipsSupport::toRGBA(view);
}

// The libvips view of a picture, made at its first render: building a chain of images does no
// image-library work, and a render that is answered without libvips (the photo resampler's) never
// starts the library at all.
class LazyPixels {
public:
    explicit LazyPixels(QImage image) : m_image(std::move(image)) {}
    LazyPixels(const LazyPixels&) = delete;
    LazyPixels& operator=(const LazyPixels&) = delete;
    // When the picture goes, libvips' operation cache must let go of the operations made on its
    // pixels too, or they would keep the picture's memory alive (a whole photo per image rendered).
    // Invalidating the one image does not reach them in this libvips, so the cache is emptied.
    ~LazyPixels()
    {
        // A picture that was never rendered left no operations behind, and needs no clearing.
        if (m_wrapped)
            VipsSupport::requestEmptyOperationCache();
    }

    // Throws vips::VError when the library cannot start or cannot read the picture; a later render tries again.
    const vips::VImage& pixels() const
    {
        std::call_once(m_once, [this] {
            if (!VipsSupport::initialise())
                throw vips::VError("the image library could not start");
            // Requests left by pictures already destroyed are dealt with here, before this picture
            // has a view of its own.
            VipsSupport::emptyOperationCacheIfRequested();
            m_pixels = wrapQImage(m_image);
            // Set last, so it stays false when wrapping throws.
            m_wrapped = true;
        });
        return m_pixels;
    }

private:
    QImage m_image;
    mutable std::once_flag m_once;
    mutable vips::VImage m_pixels;
    mutable bool m_wrapped = false;
};

std::shared_ptr<const ImageNode> sourceNode(const QImage& image, const gfx::ColorSpace& space,
                                            std::shared_ptr<const foundation::RowProgress> progress = {})
{
    const PixelRect rect{0, 0, image.width(), image.height()};
    // Shared by the node's function, so the view is wrapped once and lives as long as the function
    // that captures it.
    const auto lazy = std::make_shared<const LazyPixels>(image);
    return std::make_shared<FunctionNode>(rect.toRect(), [lazy, rect, space, progress](const PixelRect& r, const RenderOptions& o) {
        // Pixels still being decoded are only read once they are all there.
        if (progress)
            progress->waitUntilFinished();
        const vips::VImage& pixels = lazy->pixels();
        if (ColorMatching::needsConversion(space, o.workingColorSpace)) {
            // Cuts out the region first, so that only its pixels are converted to float and
            // matched to the working space.
            const vips::VImage part = VipsSupport::toFloat(VipsSupport::place(pixels, rect, r));
            return ColorMatching::convert(part, space, o.workingColorSpace);
        }
        // Without full precision the samples keep their stored depth.
        return VipsSupport::place(o.fullPrecision ? VipsSupport::toFloat(pixels) : pixels, rect, r);
    });
}

Image imageFromQImage(const QImage& image, const gfx::ColorSpace& space,
                     std::shared_ptr<const foundation::RowProgress> progress = {})
{
    if (image.isNull())
        return {};
    return Image(sourceNode(image, space, std::move(progress)));
}

bool isWhole(double v)
{
    // The tolerance absorbs rounding error from composed transforms: 3.0000000001 counts as whole,
    // 3.001 does not.
    return std::fabs(v - std::round(v)) < 1e-9;
}

// The pixels of another node, with what made them told (see Recipe).
class DescribedNode : public ImageNode {
public:
    // The base class is initialised before the members, so inner is still valid when its extent is
    // read.
    DescribedNode(std::shared_ptr<const ImageNode> inner, Recipe recipe)
        : ImageNode(inner->extent()), m_inner(std::move(inner)), m_recipe(std::move(recipe))
    {
    }
    vips::VImage render(const PixelRect& region, const RenderOptions& options) const override
    {
        return m_inner->render(region, options);
    }
    // Forwarded, so that a described clamp is still recognised by GeometryFilters::lanczosScale.
    std::shared_ptr<const ImageNode> clampedCore() const override { return m_inner->clampedCore(); }
    const Recipe* recipe() const override { return &m_recipe; }

private:
    std::shared_ptr<const ImageNode> m_inner;
    Recipe m_recipe;
};

}  // namespace

// Wraps the node in a new one and leaves this image undescribed; a null image stays null.
Image Image::describedAs(Recipe recipe) const
{
    if (!m_node)
        return *this;
    return Image(std::make_shared<DescribedNode>(m_node, std::move(recipe)));
}

// A bare QImage is taken with a null colour space and gets no recipe.
Image::Image(const QImage& image) : m_node(imageFromQImage(image, {}).m_node)
{
}

// A picture still being decoded can be taken at once; rendering it waits for the decoder.
Image::Image(const gfx::Image& image)
{
    Recipe recipe;
    recipe.step = Recipe::Step::Source;
    recipe.source = image;
    // The progress object travels with the node, whose function waits on it before touching the
    // pixels. A null picture yields a null node, and describedAs leaves it so.
    m_node = imageFromQImage(image.rowsInProgress(), image.colorSpace(), image.sharedProgress()).describedAs(std::move(recipe)).m_node;
}

Image Image::imageWithContext(gfx::Context& context)
{
    if (!context.isBitmap())
        return {};
    return Image(context.makeImage());
}

Image Image::imageWithColor(const Color& color)
{
    // Premultiplied, like the pixels the other nodes pass on.
    const auto p = color.premultiplied();
    const std::vector<double> rgba{p[0], p[1], p[2], p[3]};
    return Image(std::make_shared<FunctionNode>(
        Rect::infinite(), [rgba](const PixelRect& r, const RenderOptions&) { return VipsSupport::constant(r, rgba); }));
}

// Unlike a null Image this one has a node, with a null extent, and renders as transparent.
Image Image::emptyImage()
{
    return Image(std::make_shared<FunctionNode>(
        Rect::null(), [](const PixelRect& r, const RenderOptions&) { return VipsSupport::transparent(r); }));
}

Rect Image::extent() const
{
    return m_node ? m_node->extent() : Rect::null();
}

vips::VImage Image::renderRegion(const PixelRect& region, const RenderOptions& options) const
{
    // Every node's pixels are libvips images: the library is started by the first render, not by
    // building images.
    VipsSupport::initialise();
    if (!m_node || region.isEmpty())
        return VipsSupport::transparent(region);
    const Rect e = m_node->extent();
    // A region wholly outside the extent is answered without calling the node. Infinite extents
    // are tested first, as they have no meaningful pixel rectangle.
    if (e.isNull() || e.isEmpty() || (!e.isInfinite() && VipsSupport::intersect(VipsSupport::enclosingPixels(e), region).isEmpty()))
        return VipsSupport::transparent(region);
    try {
        return m_node->render(region, options);
    } catch (const vips::VError& e) {
        foundation::logMessage("ci::Image: cannot make the pixels of a region: %@", {QString::fromUtf8(e.what())});
        return VipsSupport::transparent(region);
    }
}

Image Image::imageByApplyingTransform(const AffineTransform& t) const
{
    if (!m_node || t.isIdentity())
        return *this;
    const Image input = *this;
    const Rect inExtent = extent();
    // A whole-pixel shift needs no interpolation, so the samples pass through unchanged.
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && isWhole(t.tx) && isWhole(t.ty)) {
        const int dx = int(std::lround(t.tx));
        const int dy = int(std::lround(t.ty));
        const Rect outExtent = inExtent.isInfinite() ? inExtent : inExtent.offsetBy(dx, dy);
        return Image(std::make_shared<FunctionNode>(outExtent, [input, dx, dy](const PixelRect& r, const RenderOptions& o) {
            // The region moves the opposite way: with dx = 10, output column 12 is input column 2.
            return input.renderRegion({r.x - dx, r.y - dy, r.width, r.height}, o);
        }));
    }
    // A transform that flattens the plane leaves no area to draw, and the inverse used below would
    // not exist.
    if (!t.isInvertible())
        return emptyImage();
    const Rect outExtent = inExtent.isInfinite() ? inExtent : t.apply(inExtent);
    const AffineTransform inverse = t.inverted();
    return Image(std::make_shared<FunctionNode>(outExtent, [input, t, inverse](const PixelRect& r, const RenderOptions& o) {
        // The source area that reaches the region, with room for the interpolator's window.
        PixelRect source = VipsSupport::enclosingPixels(inverse.apply(r.toRect()));
        source = {source.x - 2, source.y - 2, source.width + 4, source.height + 4};
        const Rect inExtent = input.extent();
        // Limits the work to the image, keeping one pixel of surround so that the interpolator can
        // blend the border with what lies outside.
        if (!inExtent.isInfinite())
            source = VipsSupport::intersect(source, VipsSupport::enclosingPixels(inExtent).insetBy(-1, -1));
        if (source.isEmpty())
            return VipsSupport::transparent(r);
        const vips::VImage pixels = input.renderRegion(source, o);
        // Pixel centres: working point (x0 + i + 0.5, maxY − j − 0.5) for libvips pixel (i, j).
        const double x0 = source.x;
        const double y1 = source.maxY();
        // Maps source pixel (0, 0) to its output column, and ody does the same for the row.
        // Shifting an unbounded image by tx = 0.5 with r.x = 0 gives source.x = -3 and odx = -2.5,
        // so source pixel 3 lands at 0.5, halfway between two columns.
        const double odx = t.a * x0 + t.c * y1 + t.tx - r.x + 0.5 * (t.a - t.c) - 0.5;
        const double ody = r.maxY() - t.b * x0 - t.d * y1 - t.ty + 0.5 * (t.d - t.b) - 0.5;
        // The signs of b and c are flipped because libvips rows run downwards.
        return pixels.affine({t.a, -t.c, -t.b, t.d},
                             vips::VImage::option()
                                 ->set("interpolate", vips::VInterpolate::new_from_name("bilinear"))
                                 ->set("oarea", std::vector<int>{0, 0, r.width, r.height})
                                 ->set("odx", odx)
                                 ->set("ody", ody)
                                 ->set("extend", VIPS_EXTEND_BLACK));
    }));
}

Image Image::imageByCroppingToRect(const Rect& rect) const
{
    if (!m_node)
        return *this;
    // Standardized, so a rectangle with negative width or height crops the same area.
    const Rect outExtent = extent().intersection(rect.standardized());
    if (outExtent.isNull() || outExtent.isEmpty())
        return emptyImage();
    const Image input = *this;
    const PixelRect kept = VipsSupport::enclosingPixels(outExtent);
    Recipe recipe;
    recipe.step = Recipe::Step::Crop;
    recipe.input = m_node;
    // Records the rectangle as asked for, not its intersection with the extent.
    recipe.rect = rect.standardized();
    const Image cropped(std::make_shared<FunctionNode>(outExtent, [input, kept](const PixelRect& r, const RenderOptions& o) {
        // The input is asked only for the part that survives the crop; the rest of r is filled in
        // by place.
        const PixelRect inside = VipsSupport::intersect(r, kept);
        if (inside.isEmpty())
            return VipsSupport::transparent(r);
        return VipsSupport::place(input.renderRegion(inside, o), inside, r);
    }));
    return cropped.describedAs(std::move(recipe));
}

Image Image::imageByClampingToExtent() const
{
    // An infinite image has no edge to repeat and an empty one no pixels to repeat.
    if (!m_node || extent().isInfinite() || extent().isEmpty())
        return *this;
    // Edges between pixels are trimmed to whole pixels inside the extent, so that a partly covered
    // border pixel is not the one repeated.
    const PixelRect core = VipsSupport::innerPixels(extent());
    const Image finite = core.toRect() == extent() ? *this : imageByCroppingToRect(core.toRect());
    Recipe recipe;
    recipe.step = Recipe::Step::ClampToExtent;
    recipe.input = finite.node();
    // The last constructor argument hands the finite picture on as clampedCore, which lets a
    // Lanczos scale resample it and clamp again.
    const Image clamped(std::make_shared<FunctionNode>(
        Rect::infinite(),
        [finite, core](const PixelRect& r, const RenderOptions& o) {
            // Renders the whole core even for a distant region, since the edge pixels to repeat
            // come from it.
            return VipsSupport::place(finite.renderRegion(core, o), core, r, VIPS_EXTEND_COPY);
        },
        finite.node()));
    return clamped.describedAs(std::move(recipe));
}

Image Image::imageByCompositingOverImage(const Image& background) const
{
    if (!m_node)
        return background;
    if (background.isNull())
        return *this;
    const Image top = *this;
    const Rect outExtent = extent().unionWith(background.extent());
    return Image(std::make_shared<FunctionNode>(outExtent, [top, background](const PixelRect& r, const RenderOptions& o) {
        const auto covers = [&r](const Image& image) {
            const Rect e = image.extent();
            return e.isInfinite() || !VipsSupport::intersect(VipsSupport::enclosingPixels(e), r).isEmpty();
        };
        // Where just one image reaches the region its pixels are returned as they are, without
        // conversion to float.
        if (!covers(top))
            return background.renderRegion(r, o);
        if (!covers(background))
            return top.renderRegion(r, o);
        const vips::VImage a = VipsSupport::toFloat(top.renderRegion(r, o));
        const vips::VImage b = VipsSupport::toFloat(background.renderRegion(r, o));
        // Source-over for premultiplied pixels: a top value of 0.3 with alpha 0.6 over 0.5 gives
        // 0.3 + 0.5 × 0.4 = 0.5. Band 3 is alpha, and the same formula yields the combined alpha.
        return a + b * (1.0 - a.extract_band(3));
    }));
}

}  // namespace ci
