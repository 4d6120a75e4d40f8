#include "IFBorderRender.h"

#include "CGContextAdditions.h"
#include "CGGeometryAdditions.h"
#include "IFBorder.h"
#include "IFBorderStroke.h"
#include "IFColorConversions.h"
#include "IFDropShadow.h"
#include "IFGradient.h"

#include "ci/BoxConvolution.h"
#include "ci/PlanarBuffer.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "gfx/Context.h"
#include "gfx/DrawingLayer.h"
#include "gfx/Gradient.h"
#include "gfx/ShadowBlur.h"

#include <QColor>
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <functional>
#include <cstring>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {
constexpr double kHalfPixel = 0.5;
// The bevel's base ring casts a shadow of this blur onto the photo side.
constexpr double kBevelShadowBlur = 4.5;
// f × (2 − f) for f = 0.95 × sin 45° and f = sin 45°, with the sine in single precision.
constexpr double kLeftFaceFactor = 0.8922528767;
constexpr double kRightFaceFactor = 0.9142135553;
// The opening of a soft-edge mask is shrunk by this many radii before the blur, so the fade lies
// over the photo's outer margin.
constexpr double kSoftEdgeOpeningInset = 1.125;
// Masks are blurred in horizontal bands of at least this many rows on several threads.
constexpr int kMinimumBlurBandRows = 64;

const unsigned kExtendBoth = gfx::DrawsBeforeStartLocation | gfx::DrawsAfterEndLocation;

Rect scaledIntegral(const Rect& rect, double scale)
{
    return scale != 1.0 ? CGRectScale(rect, scale).integral() : rect;
}

// Runs `draw` once for each of the four strips of `outer` around `hole`, each strip clipped on its
// own, and not at all inside the hole. Drawing with a shadow then blurs only what lies near the
// band rather than the whole frame: the shadow of each strip is computed from the shape around
// it, so the pieces join without seams. The caller promises that nothing visible is drawn inside
// the hole. Drawn in one piece when user space is not on the pixel grid (strip clips would then
// cut through pixels) or when there is no hole.
void drawAroundHole(gfx::Context& context, const Rect& outer, const Rect& hole, const std::function<void()>& draw)
{
    const foundation::AffineTransform t = context.getCTM();
    const bool onPixelGrid =
        t.a == 1 && t.d == 1 && t.b == 0 && t.c == 0 && t.tx == std::floor(t.tx) && t.ty == std::floor(t.ty);
    const Rect o = outer.integral();
    // The largest whole-pixel rectangle inside the hole.
    const double minX = std::ceil(hole.minX()), minY = std::ceil(hole.minY());
    const double maxX = std::floor(hole.maxX()), maxY = std::floor(hole.maxY());
    if (!onPixelGrid || maxX - minX < 1 || maxY - minY < 1 || minX < o.minX() || minY < o.minY() || maxX > o.maxX() ||
        maxY > o.maxY()) {
        draw();
        return;
    }
    const Rect strips[] = {
        Rect(o.minX(), o.minY(), o.width(), minY - o.minY()),
        Rect(o.minX(), maxY, o.width(), o.maxY() - maxY),
        Rect(o.minX(), minY, minX - o.minX(), maxY - minY),
        Rect(maxX, minY, o.maxX() - maxX, maxY - minY),
    };
    for (const Rect& strip : strips) {
        if (strip.width() <= 0 || strip.height() <= 0)
            continue;
        context.saveGState();
        context.clipToRect(strip);
        draw();
        context.restoreGState();
    }
}

void addPolygon(gfx::Context& context, std::initializer_list<Point> points)
{
    bool first = true;
    for (const Point& p : points) {
        if (first)
            context.moveToPoint(p.x, p.y);
        else
            context.addLineToPoint(p.x, p.y);
        first = false;
    }
    context.closePath();
}

// Hue, saturation and brightness of a colour, read as RGB.
struct HSB {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
};

HSB hsbOf(const QColor& color)
{
    float h = 0, s = 0, v = 0;
    color.toRgb().getHsvF(&h, &s, &v);
    return {std::max(0.0f, h), s, v};
}

gfx::Color colorWithHSB(const HSB& hsb, double brightness, const gfx::ColorSpace& space)
{
    const QColor c = QColor::fromHsvF(float(hsb.hue), float(std::clamp(hsb.saturation, 0.0, 1.0)),
                                      float(std::clamp(brightness, 0.0, 1.0)), 1.0f);
    return IFColorConversions::CGColorFromPlatformColor(c, space);
}

// The inner end points and edge of each face of a frame between an outer rectangle R and an inner
// rectangle I; a bent opening curves the inner edges outwards by half the bend.
class FaceOutlines {
public:
    FaceOutlines(const Rect& outer, const Rect& inner, double bend) : R(outer), I(inner), b(bend) {}

    void left(gfx::Context& c) const
    {
        c.moveToPoint(R.minX(), R.maxY() + kHalfPixel);
        c.addLineToPoint(I.minX(), I.maxY() + kHalfPixel);
        innerEdge(c, I.minX() - b, I.midY(), I.minX(), I.minY() - kHalfPixel);
        c.addLineToPoint(R.minX(), R.minY() - kHalfPixel);
        c.closePath();
    }
    void right(gfx::Context& c) const
    {
        c.moveToPoint(R.maxX(), R.minY() - kHalfPixel);
        c.addLineToPoint(I.maxX(), I.minY() - kHalfPixel);
        innerEdge(c, I.maxX() + b, I.midY(), I.maxX(), I.maxY() + kHalfPixel);
        c.addLineToPoint(R.maxX(), R.maxY() + kHalfPixel);
        c.closePath();
    }
    void top(gfx::Context& c) const
    {
        c.moveToPoint(R.minX() - kHalfPixel, R.maxY());
        c.addLineToPoint(R.maxX() + kHalfPixel, R.maxY());
        c.addLineToPoint(I.maxX() + kHalfPixel, I.maxY());
        innerEdge(c, I.midX(), I.maxY() + b, I.minX() - kHalfPixel, I.maxY());
        c.closePath();
    }
    void bottom(gfx::Context& c) const
    {
        c.moveToPoint(R.minX() - kHalfPixel, R.minY());
        c.addLineToPoint(I.minX() - kHalfPixel, I.minY());
        innerEdge(c, I.midX(), I.minY() - b, I.maxX() + kHalfPixel, I.minY());
        c.addLineToPoint(R.maxX() + kHalfPixel, R.minY());
        c.closePath();
    }
    void upperLeftHalf(gfx::Context& c) const
    {
        addPolygon(c, {Point(R.minX() - kHalfPixel, R.maxY()), Point(R.midX() + kHalfPixel, R.maxY()),
                       Point(I.midX() + kHalfPixel, I.maxY()), Point(I.minX() - kHalfPixel, I.maxY())});
    }
    void lowerLeftHalf(gfx::Context& c) const
    {
        if (b == 0) {
            addPolygon(c, {Point(R.minX() - kHalfPixel, R.minY()), Point(I.minX() - kHalfPixel, I.minY()),
                           Point(I.midX() + kHalfPixel, I.minY()), Point(R.midX() + kHalfPixel, R.minY())});
            return;
        }
        // Along the whole curved bottom edge; the highlight has faded out by the middle anyway.
        c.moveToPoint(R.minX() - kHalfPixel, R.minY());
        c.addLineToPoint(I.minX() - kHalfPixel, I.minY());
        c.addQuadCurveToPoint(I.midX(), I.minY() - b, I.maxX() + kHalfPixel, I.minY());
        c.addLineToPoint(R.midX() + kHalfPixel, R.minY());
        c.closePath();
    }

private:
    void innerEdge(gfx::Context& c, double cpx, double cpy, double x, double y) const
    {
        if (b == 0)
            c.addLineToPoint(x, y);
        else
            c.addQuadCurveToPoint(cpx, cpy, x, y);
    }

    Rect R;
    Rect I;
    double b;
};

gfx::Color white(double alpha) { return gfx::Color(gfx::ColorSpace::genericRGB(), {1, 1, 1, alpha}); }
gfx::Color black(double alpha) { return gfx::Color(gfx::ColorSpace::genericRGB(), {0, 0, 0, alpha}); }
}  // namespace

// The band's rectangles and lengths at a drawing scale.
struct IFBorderRender::Geometry {
    Rect outer;
    Rect inner;
    double radius = 0;
    double bend = 0;
    double inset = 0;
    bool rounded = false;
    bool curved() const { return rounded || bend != 0; }
};

IFBorderRender::IFBorderRender(IFBorder& border) : m_border(border) {}

IFBorderRender::~IFBorderRender() = default;

bool IFBorderRender::isInLiveUpdate() const
{
    const IFBorderEngine* engine = m_border.vorudOdaziv();
    return engine && engine->isInLiveUpdate();
}

IFBorderRender::Geometry IFBorderRender::geometryAtScale(const Rect& outer, const Rect& inner, double scale) const
{
    Geometry g;
    g.outer = outer;
    g.inner = inner;
    g.rounded = m_border.isBorderRounded();
    g.radius = g.rounded ? m_border.borderRoundedRadius() * scale : 0;
    if (m_border.barrelAmount() != 0) {
        g.bend = m_border.barrelAmount() * scale;
        g.inset = IFBorder::bendInsetForRect(g.inner, g.bend, g.radius);
    }
    return g;
}

void IFBorderRender::addInnerShape(gfx::Context& context, const Geometry& g)
{
    if (g.bend == 0) {
        if (g.rounded)
            CGContextAddRoundedRect(context, float(g.radius), g.inner);
        else
            context.addRect(g.inner);
        return;
    }
    const Rect bent = g.inner.insetBy(g.inset, g.inset);
    // An opening squeezed to nothing by the bend leaves the band without a hole.
    if (!(bent.size.width > 0 && bent.size.height > 0))
        return;
    if (g.rounded)
        CGContextAddRectWithRoundedBarrelRotation(context, 0, g.bend, g.radius, bent);
    else
        CGContextAddRectWithBarrelRotation(context, g.bend, 0, bent);
}

void IFBorderRender::setDropShadow(gfx::Context& context, double scale) const
{
    const IFDropShadow& shadow = m_border.dropShadow();
    const double blur = scale != 1.0 ? shadow.dropShadowBlur() * scale : shadow.dropShadowBlur();
    context.setShadowWithColor(shadow.dropShadowOffsetAsSizeUsingScale(float(scale)), blur, shadow.dropShadowColor());
}

double IFBorderRender::shadowReach(double scale) const
{
    const IFDropShadow& shadow = m_border.dropShadow();
    const double blur = scale != 1.0 ? shadow.dropShadowBlur() * scale : shadow.dropShadowBlur();
    const Size offset = shadow.dropShadowOffsetAsSizeUsingScale(float(scale));
    return gfx::ShadowBlur::spread(blur) + std::ceil(std::hypot(offset.width, offset.height)) + 2;
}

void IFBorderRender::drawGradient(gfx::Context& context, const Rect& rect) const
{
    const IFGradient& gradient = m_border.borderGradient();
    Point start;
    Point end;
    gradient.gradientPointsForRect(rect, &start, &end);
    context.drawLinearGradient(gradient.CGGradient(), start, end, kExtendBoth);
}

void IFBorderRender::drawBorderInContext(gfx::Context& context, double scale)
{
    drawBorderInRect(m_border.frameRect(), context, scale);
}

void IFBorderRender::drawBorderInRect(const Rect& rect, gfx::Context& context, double scale)
{
    context.saveGState();
    const Geometry g = geometryAtScale(scaledIntegral(rect, scale),
                                       scaledIntegral(m_border.borderInternalFrameInRect(rect), scale), scale);
    context.setFillColor(m_border.borderColor());

    const bool live = isInLiveUpdate();
    const IFDropShadow& dropShadow = m_border.dropShadow();
    const bool innerShadow = dropShadow.dropShadowEnabled() && dropShadow.dropShadowInner();
    IFBorderLayer* mask = m_border.borderMask();
    IFBorderLayer* texture = m_border.borderTexture();
    const bool textureVisible = texture && texture->isValidLayer() && !texture->isHidden();
    const bool gradient = m_border.borderGradient().drawGradient();
    const bool effects = m_border.isBorderVisualEffectsVisible();
    const gfx::Color tint =
        m_border.borderColor().withAlpha((1 - m_border.effectsOpacity()) * m_border.borderTransparency());
    const auto clearShadow = [&context] { context.setShadowWithColor(Size(0, 0), 0, gfx::Color()); };
    const auto bandPath = [&context, &g] {
        context.beginPath();
        addInnerShape(context, g);
        context.addRect(g.outer);
    };
    // The band casting the inner shadow: visible on the band, just outside it and along the
    // opening's edge, never deep inside the opening.
    const auto fillBand = [&] {
        if (live || !innerShadow) {
            bandPath();
            context.eoFillPath();
            return;
        }
        const double reach = shadowReach(scale);
        const double hole = g.inset + g.radius + reach;
        drawAroundHole(context, g.outer.insetBy(-reach, -reach), g.inner.insetBy(hole, hole), [&] {
            bandPath();
            context.eoFillPath();
        });
    };

    // The fill, with the inner shadow until a texture has been drawn.
    context.saveGState();
    if (!live && innerShadow)
        setDropShadow(context, scale);
    if (mask && !mask->isHidden()) {
        mask->drawLayerInContext(context, scale);
    } else if (m_border.softEdgeRadius() > 0) {
        if (m_border.clipMaskDirty() || m_border.clipMaskInverted().isNull()) {
            m_border.setClipMaskInverted(createSoftEdgeClipMaskInRect(rect, rect.size, scale));
            m_border.setClipMaskDirty(false);
        }
        // A mask made at another scale is stretched over the band's frame.
        if (!m_border.clipMaskInverted().isNull())
            context.clipToMask(scaledIntegral(m_border.frameRect(), scale), m_border.clipMaskInverted());
        const bool plainFill = !textureVisible && !gradient;
        if (effects) {
            if (plainFill) {
                context.setFillColor(tint);
                context.fillRect(g.outer);
            }
            drawBorderVisualEffectsAtScale(scale, context);
        } else if (plainFill) {
            // An opaque fill of the whole frame hides its own shadow everywhere the mask lets
            // anything show (the mask covers exactly the frame), so it is drawn without computing it.
            const bool shadowHidden = !m_border.clipMaskInverted().isNull() && rect == m_border.frameRect() &&
                                      m_border.borderColor().alpha() >= 1;
            if (shadowHidden) {
                context.saveGState();
                clearShadow();
                // The mask, unstretched, is black deep inside the opening: the fill is applied
                // through it only around the band.
                const gfx::Image& maskImage = m_border.clipMaskInverted();
                const bool unstretched = maskImage.width() == g.outer.width() && maskImage.height() == g.outer.height();
                const double softEdge = m_border.softEdgeRadius();
                const Rect black = scaledIntegral(
                    m_border.borderInternalFrameInRect(rect).insetBy(kSoftEdgeOpeningInset * softEdge,
                                                                    kSoftEdgeOpeningInset * softEdge),
                    scale);
                const double solid = (g.bend != 0 ? IFBorder::bendInsetForRect(black, g.bend, g.radius) : 0) + g.radius +
                                     3 * int(ci::BoxConvolution::boxSizeForRadius(softEdge * scale) / 2) + 1;
                if (unstretched && std::isfinite(solid))
                    drawAroundHole(context, g.outer, black.insetBy(solid, solid), [&] { context.fillRect(g.outer); });
                else
                    context.fillRect(g.outer);
                context.restoreGState();
            } else {
                context.fillRect(g.outer);
            }
        }
        if (textureVisible) {
            texture->drawLayerInContext(context, scale);
            clearShadow();
        }
        if (gradient)
            drawGradient(context, g.outer);
    } else {
        // A plain rectangular band keeps hard pixel edges.
        context.setShouldAntialias(g.curved());
        bandPath();
        if (textureVisible || gradient) {
            if (innerShadow) {
                // The band's colour casts the inner shadow under the texture or gradient.
                fillBand();
                bandPath();
            }
            context.eoClip();
            if (effects)
                drawBorderVisualEffectsAtScale(scale, context);
            if (textureVisible) {
                texture->drawLayerInContext(context, scale);
                clearShadow();
            }
            if (gradient)
                drawGradient(context, g.outer);
        } else if (effects) {
            context.eoClip();
            context.setFillColor(tint);
            context.fillRect(g.outer);
            drawBorderVisualEffectsAtScale(scale, context);
        } else {
            fillBand();
        }
    }
    context.restoreGState();

    if (!live && dropShadow.dropShadowEnabled() && !dropShadow.dropShadowInner())
        drawOuterShadow(context, g, scale);

    if (m_border.drawBorderBeveled()) {
        const double thickness = m_border.borderBeveledThickness() * scale;
        if (innerShadow) {
            // The bevel ring casts the inner shadow onto the photo.
            context.saveGState();
            if (!live)
                setDropShadow(context, scale);
            context.clipToRect(g.inner);
            context.beginPath();
            context.addRect(g.inner);
            context.addRect(g.inner.insetBy(thickness, thickness));
            context.setFillColor(m_border.borderColor());
            context.eoFillPath();
            context.restoreGState();
        }
        drawBevelInRect(g.inner, thickness, context);
    }

    if (m_border.drawBorder3DFrame() && !m_border.isBorderRounded()) {
        if (g.bend != 0)
            draw3DBevelInRectWithInnerRectBarrel(g.outer, g.inner.insetBy(g.inset, g.inset), g.bend, context);
        else
            draw3DBevelInRect(g.outer, g.inner, context);
    }

    // The first stroke of the list ends on top.
    const auto& strokes = m_border.strokeArray();
    for (auto it = strokes.rbegin(); it != strokes.rend(); ++it) {
        if ((*it)->drawStroke())
            (*it)->drawInContext(context, scale);
    }
    context.restoreGState();
}

void IFBorderRender::drawOuterShadow(gfx::Context& context, const Geometry& g, double scale) const
{
    // The opening casts the shadow onto the band, never over the photo: the opening is filled in
    // the shadow colour with the shadow set, and only the band's area shows the result. Drawn
    // through that clip directly, the opening's own fill is never seen, so no off-screen layer is
    // needed; and since only the band shows, the shadow is computed around the opening's edge.
    context.saveGState();
    context.beginPath();
    addInnerShape(context, g);
    context.addRect(g.outer);
    context.setShouldAntialias(g.curved());
    context.eoClip();
    setDropShadow(context, scale);
    context.setFillColor(m_border.dropShadow().dropShadowColor());
    const Rect hole = g.inner.insetBy(g.inset + g.radius, g.inset + g.radius);
    drawAroundHole(context, g.outer, hole, [&] {
        context.beginPath();
        addInnerShape(context, g);
        context.fillPath();
    });
    context.restoreGState();
}

void IFBorderRender::clipToInnerPathAtScale(double scale, gfx::Context& context)
{
    const Rect& frame = m_border.frameRect();
    const Geometry g = geometryAtScale(scaledIntegral(frame, scale),
                                       scaledIntegral(m_border.borderInternalFrameInRect(frame), scale), scale);
    context.beginPath();
    addInnerShape(context, g);
    context.clip();
}

void IFBorderRender::drawBorderVisualEffectsAtScale(double scale, gfx::Context& context)
{
    IFBorderEngine* engine = m_border.vorudOdaziv();
    if (!engine)
        return;
    Size target = engine->imageScaledSize();
    Point origin = engine->imageVisibleOrigin();
    if (scale != 1.0) {
        origin = Point(origin.x * scale, origin.y * scale);
        target = Size(std::round(target.width * scale), std::round(target.height * scale));
    }
    const bool software = engine->useSoftwareRenderer();
    if (m_effectsImage.isNull() || m_border.effectsImageDirty()) {
        const double radius = m_border.effectsBlurEnabled() ? m_border.effectsBlurRadius() : 0;
        const double saturation = m_border.effectsColorEnabled() ? m_border.effectsSaturation() : 1;
        const double vibrancy = m_border.effectsColorEnabled() ? m_border.effectsVibrancy() : 0;
        m_effectsImage = engine->imageByApplyingBlurType(unsigned(std::max(0, m_border.effectsBlurType())), radius,
                                                        saturation, vibrancy);
        m_border.setEffectsImageDirty(false);
        m_effectsCGLayer.reset();
        if (!software && !m_effectsImage.isNull()) {
            const Size pixels(m_effectsImage.width(), m_effectsImage.height());
            m_effectsCGLayer = gfx::DrawingLayer::makeCompatible(context, pixels);
            if (m_effectsCGLayer)
                m_effectsCGLayer->context().drawImage(Rect(Point(), pixels), m_effectsImage);
        }
    }
    if (m_effectsImage.isNull())
        return;
    context.saveGState();
    context.setAlpha(m_border.effectsOpacity());
    context.setBlendMode(gfx::BlendMode::Normal);
    const Point at(std::floor(origin.x), std::floor(origin.y));
    if (m_effectsCGLayer && !software)
        context.drawLayerInRect(Rect(at, target), *m_effectsCGLayer);
    else
        context.drawImage(Rect(at, Size(m_effectsImage.width(), m_effectsImage.height())), m_effectsImage);
    context.restoreGState();
}

// ---------------------------------------------------------------------------------------------
// Bevel and 3D frame

double IFBorderRender::alphaWithIntensity(double intensity, double alpha)
{
    const double n = (intensity - 0.5) / 3 + 0.5;
    const double weighted = alpha * n;
    const double denominator = weighted + (1 - alpha) * (1 - n);
    // Only alpha 0 at full intensity gets here: nothing to strengthen.
    if (denominator == 0)
        return 0;
    return weighted / denominator;
}

IFBorderRender::BevelFaces IFBorderRender::bevelFaceBrightness(double v, double intensity)
{
    const float degrees = float(90.0 - 45.0 * intensity);
    const double g = std::cos(degrees * float(M_PI / 180.0));
    BevelFaces faces;
    faces.left = std::clamp(v, 0.12, 0.88) * kLeftFaceFactor + 0.1 * g;
    faces.right = std::clamp(v, 0.1, 0.9) * kRightFaceFactor + 0.085 * g;
    faces.top = std::max(0.1, v - 0.225 - 0.225 * g);
    faces.bottom = std::min(std::max(v, 0.15) * kRightFaceFactor, 0.9) + 0.1 * g;
    return faces;
}

void IFBorderRender::drawBevelInRect(const Rect& rect, double thickness, gfx::Context& context)
{
    // A ring thicker than half the opening meets itself in the middle: the faces then close the
    // opening instead of crossing over.
    const double t = std::clamp(thickness, 0.0, std::min(rect.width(), rect.height()) / 2);
    const Rect inner = rect.insetBy(t, t);
    const gfx::Color bevelColor = m_border.borderBeveledColor();
    const HSB hsb = hsbOf(m_border.borderBeveledNSColor());
    const BevelFaces faces = bevelFaceBrightness(hsb.brightness, m_border.borderBeveledIntensity());
    const gfx::ColorSpace space = m_border.CGColorSpace();

    context.saveGState();
    context.clipToRect(rect);
    if (!isInLiveUpdate())
        context.setShadow(Size(0, 0), kBevelShadowBlur);
    context.setFillColor(bevelColor);
    context.beginPath();
    context.addRect(rect);
    context.addRect(inner);
    context.eoFillPath();
    context.restoreGState();

    const FaceOutlines outlines(rect, inner, 0);
    context.saveGState();
    context.clipToRect(rect);
    const auto fillFace = [&](void (FaceOutlines::*face)(gfx::Context&) const, double brightness) {
        context.setFillColor(colorWithHSB(hsb, brightness, space));
        context.beginPath();
        (outlines.*face)(context);
        context.fillPath();
    };
    fillFace(&FaceOutlines::left, faces.left);
    fillFace(&FaceOutlines::right, faces.right);
    fillFace(&FaceOutlines::top, faces.top);
    fillFace(&FaceOutlines::bottom, faces.bottom);
    context.restoreGState();
}

void IFBorderRender::draw3DBevelInRect(const Rect& outer, const Rect& inner, gfx::Context& context)
{
    draw3DFrame(outer, inner, 0, context);
}

void IFBorderRender::draw3DBevelInRectWithInnerRectBarrel(const Rect& outer, const Rect& inner, double bend,
                                                          gfx::Context& context)
{
    draw3DFrame(outer, inner, bend, context);
}

void IFBorderRender::draw3DFrame(const Rect& R, const Rect& I, double bend, gfx::Context& context)
{
    double saturation = 0.5;
    double brightness = 0.5;
    const gfx::Color& fill = m_border.borderColor();
    // A colour that cannot be read as RGB counts as a mid grey, never as a light band.
    if (!fill.isNull() && fill.numberOfComponents() >= 2) {
        const HSB hsb = hsbOf(m_border.borderNSColor());
        saturation = hsb.saturation;
        brightness = hsb.brightness;
    }
    brightness = std::min(brightness, 0.92);
    const bool light = brightness >= 0.8 && saturation <= 0.05;
    const double intensity = m_border.border3DIntensity();
    const gfx::ColorSpace space = m_border.CGColorSpace();
    const FaceOutlines outlines(R, I, bend);
    using Face = void (FaceOutlines::*)(gfx::Context&) const;

    const auto highlight = [&](Face face, double alpha, Point start, Point end, double endLocation) {
        const gfx::Gradient gradient(space, {white(alphaWithIntensity(intensity, alpha)), white(0)}, {0, endLocation});
        context.saveGState();
        context.beginPath();
        (outlines.*face)(context);
        context.clip();
        context.drawLinearGradient(gradient, start, end, kExtendBoth);
        context.restoreGState();
    };
    const auto fillFace = [&](Face face, const gfx::Color& color) {
        context.setFillColor(color);
        context.beginPath();
        (outlines.*face)(context);
        context.fillPath();
    };

    const bool barrel = bend != 0;
    context.saveGState();
    context.clipToRect(R);
    highlight(&FaceOutlines::left, 0.55, Point(R.minX(), R.maxY()), Point(R.minX(), R.midY()), 1);
    highlight(&FaceOutlines::right, 0.4, Point(R.maxX(), R.maxY()), Point(R.maxX(), R.midY()), barrel ? 0.5 : 1);
    if (light)
        fillFace(&FaceOutlines::top, black(0.05));
    highlight(barrel ? &FaceOutlines::top : &FaceOutlines::upperLeftHalf, 0.45, Point(R.minX(), R.maxY()),
              Point(R.midX(), R.maxY()), 1);
    fillFace(&FaceOutlines::bottom, light ? black(0.025) : white(0.05));
    highlight(&FaceOutlines::lowerLeftHalf, 0.25, Point(R.minX(), R.maxY()), Point(R.midX(), R.maxY()), 1);
    context.restoreGState();
}

// ---------------------------------------------------------------------------------------------
// Soft edges

gfx::Image IFBorderRender::createSoftEdgeClipMaskInRect(const Rect& rect, const Size& size, double scale)
{
    const Size maskSize(std::ceil(float(size.width) * float(scale)), std::ceil(float(size.height) * float(scale)));
    if (m_clipMaskContext && m_clipMaskContextSize != maskSize) {
        foundation::logMessage("IFBorderRender.createSoftEdgeClipMask: context size mismatch, re-create the context.\n");
        m_clipMaskContext.reset();
    }
    if (!m_clipMaskContext) {
        m_clipMaskContext = CGBitmapContextCreateWithSize(gfx::ColorSpace::deviceGray(), 8, maskSize);
        if (!m_clipMaskContext)
            return gfx::Image();
        m_clipMaskContextSize = maskSize;
    }
    const double inset = kSoftEdgeOpeningInset * m_border.softEdgeRadius();
    Rect outer = scaledIntegral(rect, scale);
    Rect inner = scaledIntegral(m_border.borderInternalFrameInRect(rect).insetBy(inset, inset), scale);
    inner = inner.offsetBy(-outer.origin.x, -outer.origin.y);
    outer.origin = Point(0, 0);
    const Geometry g = geometryAtScale(outer, inner, scale);

    gfx::Context& mask = *m_clipMaskContext;
    mask.saveGState();
    mask.setGrayFillColor(0, 1);
    mask.fillRect(g.outer);
    mask.setShouldAntialias(g.curved());
    mask.setGrayFillColor(1, 1);
    mask.beginPath();
    addInnerShape(mask, g);
    mask.addRect(g.outer);
    mask.eoFillPath();
    mask.restoreGState();
    const gfx::Image drawn = mask.makeImage();
    const double radius = m_border.softEdgeRadius() * scale;
    if (radius <= double(FLT_EPSILON))
        return imageByApplyingBlurToImageMask(drawn, radius);
    // Only the opening's edge changes under the blur: outside the inner rectangle the mask is white,
    // and deep inside the opening's solid middle it stays black.
    const double solid = g.inset + g.radius;
    if (drawn.isNull() || drawn.width() < 1 || drawn.height() < 1)
        return imageByApplyingBlurToImageMask(drawn, radius);
    // The mask bitmap is drawn afresh for every mask, so the blur goes straight into it; the image
    // handed out shares its pixels until the next mask is drawn.
    QImage& pixels = mask.bitmap();
    if (!blurMaskNearEdgeInPlace(pixels, radius, g.inner, g.inner.insetBy(solid, solid)))
        return gfx::Image();
    return mask.makeImage();
}

gfx::Image IFBorderRender::blurMaskNearEdge(const gfx::Image& mask, double radius, const Rect& changing,
                                            const Rect& unchanged)
{
    if (mask.isNull() || mask.width() < 1 || mask.height() < 1 || radius <= double(FLT_EPSILON))
        return imageByApplyingBlurToImageMask(mask, radius);
    QImage pixels = mask.qimage().convertToFormat(QImage::Format_Grayscale8).copy();
    if (pixels.isNull() || !blurMaskNearEdgeInPlace(pixels, radius, changing, unchanged))
        return gfx::Image();
    return gfx::Image(pixels, gfx::ColorSpace::deviceGray());
}

bool IFBorderRender::blurMaskNearEdgeInPlace(QImage& pixels, double radius, const Rect& changing, const Rect& unchanged)
{
    const int width = pixels.width();
    const int height = pixels.height();
    // Three box passes reach this far; a region blurred with this much around it is exact.
    const int reach = 3 * int(ci::BoxConvolution::boxSizeForRadius(radius) / 2) + 1;
    const QRect image(0, 0, width, height);
    // Pixel rectangles (rows from the top) of y-up rectangles: covering, or inside.
    const QRect around = QRect(QPoint(int(std::floor(changing.minX())), height - int(std::ceil(changing.maxY()))),
                               QPoint(int(std::ceil(changing.maxX())) - 1, height - int(std::floor(changing.minY())) - 1))
                             .adjusted(-reach - 1, -reach - 1, reach + 1, reach + 1)
                             .intersected(image);
    const QRect hole = QRect(QPoint(int(std::ceil(unchanged.minX())), height - int(std::floor(unchanged.maxY()))),
                             QPoint(int(std::floor(unchanged.maxX())) - 1, height - int(std::ceil(unchanged.minY())) - 1))
                           .adjusted(reach + 1, reach + 1, -reach - 1, -reach - 1);
    std::vector<QRect> regions;
    if (hole.isEmpty() || !around.contains(hole)) {
        regions.push_back(around);
    } else {
        regions = {QRect(QPoint(around.left(), around.top()), QPoint(around.right(), hole.top() - 1)),
                   QRect(QPoint(around.left(), hole.bottom() + 1), QPoint(around.right(), around.bottom())),
                   QRect(QPoint(around.left(), hole.top()), QPoint(hole.left() - 1, hole.bottom())),
                   QRect(QPoint(hole.right() + 1, hole.top()), QPoint(around.right(), hole.bottom()))};
    }
    // Every region is blurred from the unblurred pixels before any is written back.
    struct Blurred {
        QRect region;
        QRect extended;
        gfx::Image image;
    };
    std::vector<Blurred> done;
    for (const QRect& region : regions) {
        if (region.isEmpty())
            continue;
        const QRect extended = region.adjusted(-reach, -reach, reach, reach).intersected(image);
        gfx::Image blurred = blurInBands(gfx::Image(pixels.copy(extended), gfx::ColorSpace::deviceGray()), radius);
        if (blurred.isNull())
            return false;
        done.push_back({region, extended, std::move(blurred)});
    }
    for (const Blurred& b : done) {
        const QImage& rows = b.image.qimage();
        for (int y = b.region.top(); y <= b.region.bottom(); ++y)
            std::memcpy(pixels.scanLine(y) + b.region.left(),
                        rows.constScanLine(y - b.extended.top()) + (b.region.left() - b.extended.left()),
                        size_t(b.region.width()));
    }
    return true;
}

gfx::Image IFBorderRender::imageByApplyingBlurToImageMask(const gfx::Image& mask, double radius)
{
    if (mask.isNull() || mask.width() < 1 || mask.height() < 1) {
        const auto number = [](int n) { return QString::number(double(n), 'f', 2); };
        foundation::logMessage("*** error: invalid size: (%@ x %@). Both dimensions must be >= 1: %@",
                               {number(mask.isNull() ? 0 : mask.width()), number(mask.isNull() ? 0 : mask.height()),
                                QStringLiteral("0x%1").arg(quintptr(&mask), 0, 16)});
        return gfx::Image();
    }
    if (radius <= double(FLT_EPSILON))
        return gfx::Image();
    if (ci::PlanarBuffer::fromImage(mask).isNull()) {
        foundation::logMessage("*** error: vImageBuffer_InitWithCGImage returned error code %zi for inputImage",
                               {qlonglong(ci::BoxConvolution::NullPointerArgument)});
        return gfx::Image();
    }
    return blurInBands(mask, radius);
}

gfx::Image IFBorderRender::blurInBands(const gfx::Image& mask, double radius)
{
    // Three passes of a box of side d change a row only through rows at most 3 × (d − 1) / 2 away,
    // so horizontal bands blurred with that many extra rows on each side give exactly the rows of
    // the whole blur, and can be blurred at the same time.
    const int height = mask.height();
    const int width = mask.width();
    const int margin = 3 * int(ci::BoxConvolution::boxSizeForRadius(radius) / 2) + 1;
    const int bandRows = std::max(kMinimumBlurBandRows, 4 * margin);
    foundation::ThreadPool& pool = foundation::ThreadPool::shared();
    const int threads = std::min(pool.threadCount(), height / bandRows);
    if (threads < 2)
        return ci::BoxConvolution::threePassBlur(mask, radius);
    const QImage source = mask.qimage().convertToFormat(QImage::Format_Grayscale8);
    QImage result(width, height, QImage::Format_Grayscale8);
    if (source.isNull() || result.isNull())
        return gfx::Image();
    std::atomic<bool> failed{false};
    const auto blurRows = [&](int first, int last) {
        const int top = std::max(0, first - margin);
        const int bottom = std::min(height, last + margin);
        const gfx::Image band(source.copy(0, top, width, bottom - top), gfx::ColorSpace::deviceGray());
        const gfx::Image blurred = ci::BoxConvolution::threePassBlur(band, radius);
        if (blurred.isNull()) {
            failed = true;
            return;
        }
        const QImage& rows = blurred.qimage();
        for (int y = first; y < last; ++y)
            std::memcpy(result.scanLine(y), rows.constScanLine(y - top), size_t(width));
    };
    pool.run(threads, [&](int i) { blurRows(height * i / threads, height * (i + 1) / threads); });
    if (failed)
        return gfx::Image();
    return gfx::Image(result, gfx::ColorSpace::deviceGray());
}
