// The engine's render module: the scaled photo and the pass that draws one framed photo into a
// drawing context (background, photo with its photo-stack sheets, film frame, bands innermost first,
// text objects, watermarks).
#include <algorithm>
#include <cmath>
#include <optional>

#include "CGContextAdditions.h"
#include "CGGeometryAdditions.h"
#include "IFScaledPhotoChain.h"
#include "VorudOdaziv.h"
#include "ci/Context.h"
#include "ci/Filter.h"
#include "foundation/Log.h"
#include "gfx/Context.h"
#include "gfx/DrawingLayer.h"

using foundation::AffineTransform;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// The photo-stack sheets, drawn in this order; the last is the top sheet.
struct PhotoStackSheet {
    // The sheet's shift, turn and shadow blur. The shift is subtracted when drawing, so a positive
    // dx moves the sheet towards smaller x.
    double dx, dy, degrees, shadowBlur;
};
constexpr PhotoStackSheet kPhotoStack[] = {
    {4, 0, 0.8, 12}, {0, -4, -0.85, 12}, {10, 0, 0.7, 12}, {-8, 5, -0.7, 12}, {0, 0, 0, 6},
};
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Film geometry in film units: one 35 mm frame is 3800 × 3500.
constexpr double kFilmFrameWidth = 3800;
constexpr double kFilmFrameHeight = 3500;
constexpr Rect kFilmWindow{100, 550, 3600, 2400};
constexpr double kFilmWindowRadius = 25.5;
constexpr double kPerforationWidth = 198.1;
constexpr double kPerforationHeight = 279.4;
constexpr double kPerforationRadius = 51;
// With a height of 279.4 the rows cover 220 to 499.4 and 3000 to 3279.4, clear of the window,
// which spans 550 to 2950.
constexpr double kPerforationRows[] = {220, 3000};
constexpr double kPerforationPitch = 475;
constexpr double kFilmEdgeFirstHole = (kPerforationPitch - kPerforationWidth) / 2;  // 138.45
// Eight holes at a pitch of 475 make exactly one frame width of 3800, so frames laid side by side
// continue the row without a jump.
constexpr int kFilmEdgeHolesPerRow = 8;
constexpr double kSprocketFirstHole = 177;

// Only adds to the current path; the caller begins the path and fills it.
void addPerforation(gfx::Context& context, double x, double y)
{
    CGContextAddRoundedRect(context, float(kPerforationRadius), Rect(x, y, kPerforationWidth, kPerforationHeight));
}

// Fits a film frame to F: turns the strip for a portrait rectangle, scales film units to pixels.
// Leaves one saved state that the caller restores; answers F as the strip sees it and the scale.
struct FilmFit {
    Rect frame;
    double k = 1;
};
FilmFit fitFilm(gfx::Context& context, Rect frame, double filmFrameScale)
{
    bool rotated = false;
    if (frame.size.height > frame.size.width) {
        std::swap(frame.size.width, frame.size.height);
        rotated = true;
    }
    // The smaller ratio lets the whole frame fit: 1900 × 1400 gives 0.5 and 0.4, so k is 0.4 times
    // the film scale.
    const double k = std::min(frame.size.width / kFilmFrameWidth, frame.size.height / kFilmFrameHeight) * filmFrameScale;
    context.saveGState();
    context.translateCTM(frame.origin.x, frame.origin.y);
    context.scaleCTM(k, k);
    if (rotated) {
        // After the quarter turn the strip's height runs towards negative x; the shift by that
        // height, in film units, brings it back into the rectangle.
        context.rotateCTM(90 * kRadiansPerDegree);
        context.translateCTM(0, -frame.size.height / k);
    }
    return {frame, k};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The scaled photo

IFScaledPhotoChain::Settings VorudOdaziv::scaledPhotoSettings()
{
    IFScaledPhotoChain::Settings s;
    s.scaleFactor = m_scaleFactor;
    s.imageFitScale = m_imageFitScale;
    s.outputScale = renderOutputScale();
    s.accurate = rendersAccurately();
    s.previewMode = m_inPreviewMode;
    s.flipHorizontally = m_flipHorizontally;
    s.flipVertically = m_flipVertically;
    s.inputImageSize = inputImageSize();
    s.imageScaledSize = imageScaledSize();
    s.unsharpMaskEnabled = m_unsharpMaskEnabled;
    s.unsharpMaskIntensity = m_unsharpMaskIntensity;
    s.unsharpMaskRadius = m_unsharpMaskRadius;
    // Without an output dimension the two sharpening values keep the defaults of the settings
    // type.
    if (m_outputDimension) {
        s.sharpenLuminance = m_outputDimension->sharpenLuminance();
        s.sharpness = m_outputDimension->sharpness();
    }
    // Borrowed pointers: the engine keeps the effects, so the settings must not outlive them.
    s.effects = {m_fakeMiniature.get(), m_centerFocus.get(), m_imageFocus.get()};
    return s;
}

// Both scaledImage and drawScaledPhotoChain build through here, so a picture made ahead and one
// drawn directly follow the same recipe.
IFScaledPhotoChain::Result VorudOdaziv::scaledPhotoChain(const ci::Image& input)
{
    return IFScaledPhotoChain::build({m_affineClampFilter, m_scaleTransformFilter.get(), m_sharpenImageFilter.get(),
                                      m_unsharpMaskFilter.get(), m_cropImageFilter.get()},
                                     input, scaledPhotoSettings());
}

gfx::Image VorudOdaziv::scaledImage()
{
    // A render request makes its own scaled photo and leaves the live one alone.
    gfx::Image& cache = m_request ? m_request->scaledImage : m_scaledImageCache;
    // Only the live cache follows the dirty flag. It is emptied before the input is checked, so a
    // missing input does not leave an outdated picture behind.
    if (!m_request && m_scaledImageDirty && !m_scaledImageCache.isNull())
        m_scaledImageCache = gfx::Image();
    const ci::Image input = inputCIImage();
    // Comes before the cache test: without an input the answer is a null image even if a picture
    // is cached.
    if (input.isNull())
        return {};
    if (!cache.isNull())
        return cache;

    // The rendering context makes the chain's picture the fastest way it knows for it.
    const auto result = scaledPhotoChain(input);
    const auto format = m_outputColorDepth == 16 ? ci::Context::Format::RGBA16 : ci::Context::Format::RGBA8;
    cache = ciContext()->createCGImage(result.image, result.renderRect, format, renderColorSpace());
    // A failed build is not remembered: the cache stays null, and the null test above lets the
    // next call try again.
    if (!m_request)
        m_scaledImageDirty = false;
    if (cache.isNull())
        foundation::logMessage("Warning: scaledImageCache is nil!!!\n");
    return cache;
}

// False means the chain could not be drawn; drawPhotoInRect then falls back to a finished picture.
bool VorudOdaziv::drawScaledPhotoChain(const Rect& rect, gfx::Context& context)
{
    const ci::Image input = inputCIImage();
    if (input.isNull())
        return false;
    const auto chain = scaledPhotoChain(input);
    ci::Context::Options options;
    options.useSoftwareRenderer = true;
    options.outputColorSpace = renderColorSpace();
    gfx::Image made;
    if (!ci::Context::contextWithGfxContext(context, options)->drawImage(chain.image, rect, chain.renderRect, &made))
        return false;
    // A picture the context had to make first is the scaled photo: kept for the next render.
    const int depth = m_outputColorDepth == 16 ? 16 : 8;
    // Kept only in the colour space and depth scaledImage would have used, since scaledImage later
    // hands out the cache without checking either.
    if (!made.isNull() && made.colorSpace() == renderColorSpace() && made.bitsPerComponent() == depth) {
        if (m_request) {
            m_request->scaledImage = made;
        } else {
            m_scaledImageCache = made;
            // Left set, the flag would make the next scaledImage throw this picture away.
            m_scaledImageDirty = false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The pass

void VorudOdaziv::drawRect(const Rect& rect, gfx::Context& context)
{
    layoutIfNeeded();  // a new photo's layout, when a view draws before any render
    double s = 1;
    // Only the size of rect counts; the pass draws from the context's origin, so a caller that
    // wants another place moves the context first.
    const Rect r0(0, 0, rect.size.width, rect.size.height);
    context.saveGState();
    // Content 1200 wide drawn into 600 gives 0.5. Into 2400 the quotient is 2, s stays 1 and
    // nothing is enlarged.
    const double quotient = rect.size.width / m_contentSize.width;
    if (quotient < 1) {  // also false for a quotient that is not a number
        scaleImageFlag() = true;
        s = quotient;
    }
    setCurrentOutputScale(s);

    // Clearing has to come before the background fill, which it would otherwise wipe out.
    if (isBorderTransparent())
        context.clearRect(r0);
    if (m_frameOffset > 0 || m_imageFitScaleTag == FitInside) {
        context.setFillColor(m_backgroundColor);
        context.fillRect(r0);
    }

    // Comes back in content units, already divided by the reduction, which is why the film code
    // below scales it again.
    const Rect photo = drawPhotoInRect(rect, context);
    // The photo's own interpolation setting ended with its saved state; this one holds for what is
    // drawn after it.
    context.setInterpolationQuality(gfx::InterpolationQuality::Low);

    if (m_drawFilmFrame) {
        const Rect film = s != 1 ? CGRectScale(photo, s) : photo;
        // The edge style draws single frames, so one is set on each side of the middle one to
        // carry the strip on; the other styles draw the whole length at once.
        if (m_filmFrameStyle == FilmEdge35mm) {
            for (const double offset : {-1.0, 0.0, 1.0})
                drawFilmInRectWithFilmFrameOffset(film, offset, context);
        } else {
            drawFilmWideInRect(film, context);
        }
    }

    // The array runs from the outermost band to the innermost, hence the reverse walk.
    for (auto it = m_borderObjectArray.rbegin(); it != m_borderObjectArray.rend(); ++it)
        if ((*it)->drawBorder())
            (*it)->drawBorderInContext(context, s);

    // From here on drawing is in content units. Film and bands have already taken s into account,
    // so scaling any earlier would reduce them twice.
    if (s != 1)
        context.scaleCTM(s, s);

    const qint64 dpi = outputDPI();
    for (const auto& text : m_textObjectArray) {
        if (!text->drawText())
            continue;
        // At 144 dpi the text matrix doubles the glyphs; at 72 it is the identity.
        context.setTextMatrix(dpi == 72 ? AffineTransform() : AffineTransform::makeScale(dpi / 72.0, dpi / 72.0));
        text->drawInContext(context, double(dpi), isInPreviewMode());
    }
    for (const auto& watermark : m_watermarkObjectArray)
        if (watermark->isVisible())
            watermark->drawWatermarkInContext(context);
    context.restoreGState();
}

Rect VorudOdaziv::drawPhotoInRect(const Rect& rect, gfx::Context& context)
{
    Size size = imageScaledSize();
    double e = 1;
    // The accurate renderer hands a reduced photo not made yet to a rendering context as its filter
    // chain: the context draws it the fastest way it has (straight into the bitmap where it lands
    // pixel for pixel), so the scaled photo need not be made as a picture of its own.
    const bool viaChain = rendersAccurately() && m_scaleFactor * m_imageFitScale <= 1 && photoIsScaled() && !hasScaledImage();
    // Asking for the image here would make the very picture the chain is meant to spare, so it
    // stays null on that road.
    const gfx::Image image = viaChain ? gfx::Image() : currentImageCopy();
    if (!viaChain && image.isNull()) {
        foundation::logMessage("%@.drawPhotoInRect failed, currentImageCopy return nil\n",
                               {QString::fromLatin1(metaObject()->className())});
        return Rect();
    }
    Point origin = imageVisibleOrigin();
    // Works out the same quotient as drawRect: with 0.5 an origin of (101, 40) becomes (50.5, 20).
    if (scaleImageFlag()) {
        e = rect.size.width / m_contentSize.width;
        origin = Point(origin.x * e, origin.y * e);
        size = Size(size.width * e, size.height * e);
    }
    // Only the origin goes to whole pixels, always downwards: 50.5 becomes 50 and -10.5 becomes
    // -11. The size keeps its fraction.
    Rect p(std::floor(origin.x), std::floor(origin.y), size.width, size.height);
    context.saveGState();
    // Drawn before the clip below, so that turned sheets and their shadows can reach beyond the
    // frame.
    if (m_drawPhotoStack)
        drawPhotoStackInRect(CGRectScale(m_frameRect, e), context);
    // A frame starting at the origin is not clipped. A reduced one is widened to whole pixels so
    // that the clip does not cut through a pixel at its edge.
    if (m_frameRect.origin.x != 0 || m_frameRect.origin.y != 0)
        context.clipToRect(e != 1 ? CGRectScale(m_frameRect, e).integral() : m_frameRect);
    context.saveGState();

    if (isBorderTransparent() && !m_borderObjectArray.empty()) {
        // The last band is the innermost. During a live update its mask is not built, and an
        // outside band clips by its inner path instead.
        IFEngineBorder& innermost = *m_borderObjectArray.back();
        if (!isInLiveUpdate() && innermost.hasClipMask())
            innermost.clipMaskAtScale(e);  // builds the band's kept mask; the photo is not clipped by it
        else if (innermost.isBorderOutside())
            innermost.clipToInnerPathAtScale(e, context);
    }

    context.setInterpolationQuality(gfx::InterpolationQuality::None);
    if (m_scaleFactor * m_imageFitScale > 1) {
        if (!isInLiveUpdate())
            context.setInterpolationQuality(gfx::InterpolationQuality::High);
        // The chain road needs a scale of at most 1, so the image is present here.
        context.drawImage(p, image);
    } else if (rendersAccurately()) {
        // Should the chain fail to draw, the finished picture is made after all and drawn in its
        // place.
        if (!viaChain || !drawScaledPhotoChain(p, context))
            context.drawImage(p, viaChain ? currentImageCopy() : image);
    } else if (m_request) {
        context.drawImage(p, image);  // the preview's photo layer belongs to the live output
    } else {
        // The layer is filled once and reused: until it is dropped, later passes show the picture
        // it was made from, whatever the current image is.
        if (!m_photoCGLayer) {
            m_photoCGLayer = gfx::DrawingLayer::makeCompatible(context, Size(image.width(), image.height()));
            if (m_photoCGLayer)
                m_photoCGLayer->context().drawImage(Rect(0, 0, image.width(), image.height()), image);
        }
        if (m_photoCGLayer)
            context.drawLayerInRect(p, *m_photoCGLayer);
    }
    context.restoreGState();
    context.restoreGState();

    // Turns pixels back into content units for the caller: at 0.5, (50, 20, 300, 200) becomes
    // (100, 40, 600, 400). Rounding to whole units can make it slightly larger than what was
    // drawn.
    if (e != 1)
        p = Rect(p.origin.x / e, p.origin.y / e, p.size.width / e, p.size.height / e).integral();
    return p;
}

void VorudOdaziv::drawPhotoStackInRect(const Rect& rect, gfx::Context& context)
{
    // Half the size, not the midpoint: an inset frame turns about a point offset by the inset.
    const double cx = rect.size.width / 2, cy = rect.size.height / 2;
    // The first band is the outermost, so the sheets match the photo's outer edge; without bands
    // they take the background colour.
    const gfx::Color fill = m_borderObjectArray.empty() ? m_backgroundColor : m_borderObjectArray.front()->borderColor();
    context.saveGState();
    for (const PhotoStackSheet& sheet : kPhotoStack) {
        context.saveGState();
        context.translateCTM(cx, cy);
        context.rotateCTM(sheet.degrees * kRadiansPerDegree);
        // Puts the point (cx + dx, cy + dy) of the sheet on the pivot: with dx 10 the sheet ends
        // up about 10 to the left.
        context.translateCTM(-(cx + sheet.dx), -(cy + sheet.dy));
        context.setFillColor(fill);
        if (!isInLiveUpdate())
            context.setShadow(Size(3, -3), sheet.shadowBlur);
        context.beginTransparencyLayer();
        context.fillRect(rect);
        context.endTransparencyLayer();
        context.restoreGState();
    }
    context.restoreGState();
}

void VorudOdaziv::drawFilmInRectWithFilmFrameOffset(const Rect& rect, double offset, gfx::Context& context)
{
    const FilmFit fit = fitFilm(context, rect, m_filmFrameScale);
    context.setFillColor(m_filmFrameColor);
    // Centres the frame, then moves it by whole frames. For 1900 × 1400 at k 0.4 the strip is 4750
    // × 3500 units, leaving 475 on either side and nothing above or below.
    context.translateCTM((fit.frame.size.width / fit.k - kFilmFrameWidth) / 2 + offset * kFilmFrameWidth,
                         (fit.frame.size.height / fit.k - kFilmFrameHeight) / 2);
    context.saveGState();
    context.beginPath();
    context.addRect(Rect(0, 0, kFilmFrameWidth, kFilmFrameHeight));
    CGContextAddRoundedRect(context, float(kFilmWindowRadius), kFilmWindow);
    // The even-odd rule leaves the inner rounded rectangle unpainted, so the photo shows through
    // the window.
    context.eoFillPath();

    context.setFillColor(m_filmBackgroundColor);
    context.beginPath();
    for (const double row : kPerforationRows)
        for (int i = 0; i < kFilmEdgeHolesPerRow; ++i)
            addPerforation(context, kFilmEdgeFirstHole + i * kPerforationPitch, row);
    context.eoFillPath();
    context.restoreGState();
    // The second restore closes the state fitFilm left open.
    context.restoreGState();
}

void VorudOdaziv::drawFilmWideInRect(const Rect& rect, gfx::Context& context)
{
    const quint64 style = m_filmFrameStyle;
    const bool strip = style == FilmSloppy35mm || style == FilmWide35mm;
    const FilmFit fit = fitFilm(context, rect, m_filmFrameScale);
    context.setFillColor(strip ? m_filmFrameColor : m_filmBackgroundColor);
    // Centred only across the strip; lengthwise the film fills the whole rectangle, whatever the
    // film scale.
    context.translateCTM(0, (fit.frame.size.height / fit.k - kFilmFrameHeight) / 2);
    const double w = fit.frame.size.width / fit.k;  // the strip's length in film units

    context.saveGState();
    if (strip) {
        context.beginPath();
        context.addRect(Rect(0, 0, w, kFilmFrameHeight));
        // The sloppy style leaves a gap open at both ends, while the wide style gets one long
        // rounded window that stops 100 units short of each end.
        if (style == FilmSloppy35mm)
            context.addRect(Rect(0, kFilmWindow.origin.y, w, kFilmWindow.size.height));
        else
            CGContextAddRoundedRect(context, float(kFilmWindowRadius),
                                    Rect(kFilmWindow.origin.x, kFilmWindow.origin.y, w - 200, kFilmWindow.size.height));
        context.eoFillPath();
        // The sloppy style keeps the frame colour for its holes and uses the background colour for
        // their glow instead.
        if (style != FilmSloppy35mm)
            context.setFillColor(m_filmBackgroundColor);
    }

    double x;
    if (style == SprocketHoles35mm) {
        x = kSprocketFirstHole;
    } else {
        // Finds the number of pitches that cover the strip, then centres the row without its last
        // gap. For w 5000, span is 5225, used 4948.1 and x 25.95. For w 4900, x is -24.05 and the
        // row overhangs both ends equally.
        double span = 0;
        while (span < w)
            span += kPerforationPitch;
        const double used = span - (kPerforationPitch - kPerforationWidth);
        x = (w - used) / 2;
    }

    std::optional<gfx::Color> glow;
    if (style == SprocketHoles35mm)
        glow = CGColorCreateWithRGBA(renderColorSpace(), 0.75f, 0.34f, 0.25f, 1);
    else if (style == FilmSloppy35mm)
        glow = m_filmBackgroundColor;
    // The remaining styles have no glow, and a live update draws none at all.
    if (glow && !isInLiveUpdate())
        context.setShadowWithColor(Size(0, 0), 2.5, *glow);

    context.beginPath();
    for (; x < w; x += kPerforationPitch)
        for (const double row : kPerforationRows)
            addPerforation(context, x, row);
    // Holes 198.1 wide at a pitch of 475 do not overlap, so both fill rules paint the same area.
    if (style == SprocketHoles35mm || style == FilmSloppy35mm)
        context.fillPath();
    else
        context.eoFillPath();
    context.restoreGState();
    // Ends the state opened in fitFilm, undoing its scale and turn before the bands are drawn.
    context.restoreGState();
}
