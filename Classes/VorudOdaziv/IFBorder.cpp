/*
 * Keeps the settings of a frame's band and works out the geometry they give: bar thicknesses, the
 * opening inside the frame, and the limits for ratio, radius and bend. Setters round and store a
 * value, signal it, then ask the engine for a redraw or, where the photo may move, a new layout.
 * setFrameRect() drops the cached clip mask and renews the limits. Drawing is passed to
 * IFBorderRender, while a dragged selection marker feeds its widths back through the same setters.
 * One key table, applied in numbered steps, saves and restores the band.
 */
#include "IFBorder.h"

#include "CGGeometryAdditions.h"
#include "IFBorderRender.h"
#include "IFBorderStroke.h"
#include "IFColorConversions.h"
#include "IFDropShadow.h"
#include "IFGradient.h"
#include "NSColorCGColor.h"
#include "NSDictionaryCGColor.h"
#include "SelectionMarkerBorder.h"
#include "SelectionMarkerTaking.h"
#include "VorudOdaziv.h"

#include "appkit/ValueTransformer.h"
#include "foundation/Log.h"

#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {
// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
double roundToPixels(double value) { return std::round(value); }
// 0.756 becomes 0.76. Setters that skip unchanged values round first, so a change too small to
// survive the rounding counts as no change.
double roundToHundredths(double value) { return std::round(value * 100.0) / 100.0; }

gfx::Color opaqueWhite() { return gfx::Color(gfx::ColorSpace::deviceRGB(), {1, 1, 1, 1}); }

// The texture layer tiles its picture over the whole band (mirrored tiling).
constexpr int kTextureScaleType = 5;
}  // namespace

const char* const IFBorder::kBorderCoversImageTitle = "Border Covers Image";
const char* const IFBorder::kEnableDropShadowTitle = "Enable Drop Shadow";
// imageView() puts these two strings into the menu items, and validateMenuItem() and
// performMenuAction() recognise an item by comparing with them, so all three have to use the same
// constants.
const char* const IFBorder::kBorderForceOutsideMenuAction = "borderForceOutsideMenuAction:";
const char* const IFBorder::kBorderDropShadowMenuAction = "borderDropShadowMenuAction:";

// Both arguments may be empty. Without an engine, requests for redraw and layout do nothing and
// the colour space is device RGB; without a layer maker the band has neither mask nor texture
// layer.
IFBorder::IFBorder(IFBorderEngine* vorudOdaziv, IFBorderLayer::Maker layerMaker)
    : m_borderColor(opaqueWhite()), m_borderBeveledColor(opaqueWhite())
{
    m_render = std::make_unique<IFBorderRender>(*this);
    // The mask maker is a replaceable function that receives the border as an argument rather than
    // capturing it. clipMaskAtScale() calls it when it has no usable mask.
    m_softEdgeClipMaskMaker = [](IFBorder& border, const Rect& rect, const Size& size, double scale) {
        return border.render().createSoftEdgeClipMaskInRect(rect, size, scale);
    };
    m_borderGradient = std::make_unique<IFGradient>();
    m_borderGradient->setGradientCGColor(m_borderColor, 0);
    m_borderGradient->setParentObject(this);
    m_dropShadow = std::make_unique<IFDropShadow>();
    m_dropShadow->setDropShadowInner(true);
    m_dropShadow->setParentObject(this);
    // A band starts with one stroke that is not drawn, the same state newStrokeList() falls back
    // to, so the stroke list is not empty after construction or after a read.
    auto stroke = std::make_unique<IFBorderStroke>();
    stroke->setDrawStroke(false);
    addStroke(std::move(stroke));

    // The engine is recorded once the parts exist, so making them asks it for nothing.
    m_vorudOdaziv = vorudOdaziv;
    // The gradient is drawn in the engine's colour space, like the band's other colours.
    m_borderGradient->setColorSpace(CGColorSpace());
    const Size contentSize = m_vorudOdaziv ? m_vorudOdaziv->contentSize() : Size();
    // Layers are made after the engine is recorded, since they need its content size, or an empty
    // size without an engine. The maker may return null, hence the separate checks below.
    if (layerMaker) {
        m_borderMask = layerMaker(*this, contentSize);
        m_borderTexture = layerMaker(*this, contentSize);
    }
    // Both layers start hidden. For the texture this matters beyond drawing: isBorderTransparent()
    // lets a visible texture decide, so a hidden one leaves the decision to the band colour.
    if (m_borderMask)
        m_borderMask->setHidden(true);
    if (m_borderTexture) {
        m_borderTexture->setHidden(true);
        m_borderTexture->setScaleType(kTextureScaleType);
        m_borderTexture->setColorSpace(CGColorSpace());
    }
    updateBorderLimits();

    // Setters that emit borderEffectsChanged rely on this connection to mark the effects image
    // stale and ask for a redraw; without it their change would be stored but not shown.
    connect(this, &IFBorder::borderEffectsChanged, this, [this] {
        setEffectsImageDirty(true);
        setNeedsDisplay();
    });
}

namespace {
// The framing engine as a band sees it.
class EngineView final : public IFBorderEngine {
public:
    // Passes each call on to the engine and keeps no state of its own, so a band can be driven
    // through the small IFBorderEngine interface instead of the whole engine.
    explicit EngineView(VorudOdaziv& engine) : m_engine(engine) {}
    void setNeedsDisplay() override { m_engine.setNeedsDisplay(); }
    void setNeedsLayout() override { m_engine.setNeedsLayout(); }
    gfx::ColorSpace CGColorSpace() const override { return m_engine.CGColorSpace(); }
    Size contentSize() const override { return m_engine.contentSize(); }
    double aspectRatio() const override { return m_engine.aspectRatio(); }
    bool isInLiveUpdate() const override { return m_engine.isInLiveUpdate(); }
    void setInLiveUpdate(bool inLiveUpdate) override { m_engine.setInLiveUpdate(inLiveUpdate); }
    bool useSoftwareRenderer() const override { return m_engine.useSoftwareRenderer(); }
    Size imageScaledSize() const override { return m_engine.imageScaledSize(); }
    Point imageVisibleOrigin() const override { return m_engine.imageVisibleOrigin(); }
    gfx::Image imageByApplyingBlurType(unsigned type, double radius, double saturation, double vibrancy) override
    {
        return m_engine.imageByApplyingBlurType(type, radius, saturation, vibrancy);
    }

private:
    // A plain reference that owns nothing: the engine must outlive this view, and so also the
    // border that owns the view.
    VorudOdaziv& m_engine;
};
}  // namespace

// The border's constructor takes a raw IFBorderEngine pointer, so the adapter made here has to be
// owned by someone for as long as the border lives; the border itself takes that role.
std::unique_ptr<IFBorder> IFBorder::makeForEngine(VorudOdaziv& vorudOdaziv, IFBorderLayer::Maker layerMaker)
{
    auto view = std::make_unique<EngineView>(vorudOdaziv);
    auto border = std::make_unique<IFBorder>(view.get(), std::move(layerMaker));
    // Moving the unique_ptr hands over ownership but leaves the adapter at the same address, so
    // the pointer the constructor stored stays valid.
    border->m_ownedEngineView = std::move(view);
    return border;
}

// Defined here, where the render, gradient, shadow, stroke and layer types are complete, because a
// unique_ptr needs the complete type to delete its object.
IFBorder::~IFBorder() = default;

// Falls back to device RGB in two cases: no engine, or an engine whose own colour space is null.
gfx::ColorSpace IFBorder::CGColorSpace() const
{
    if (m_vorudOdaziv) {
        gfx::ColorSpace space = m_vorudOdaziv->CGColorSpace();
        if (!space.isNull())
            return space;
    }
    return gfx::ColorSpace::deviceRGB();
}

void IFBorder::setNeedsDisplay()
{
    if (m_vorudOdaziv)
        m_vorudOdaziv->setNeedsDisplay();
}

void IFBorder::setNeedsLayout()
{
    if (m_vorudOdaziv)
        m_vorudOdaziv->setNeedsLayout();
}

// The thickness setters end here. The choice rests on isBorderTransparent(), so visible effects or
// a see-through texture count as well as the colour's alpha.
void IFBorder::displayOrLayoutByTransparency()
{
    // A transparent band lets the photo extend underneath it, so its size does not move the photo.
    if (isBorderTransparent())
        setNeedsDisplay();
    else
        setNeedsLayout();
}

// ---------------------------------------------------------------------------------------------
// Setters

void IFBorder::setDrawBorder(bool draw)
{
    // There is no check for an unchanged value, so each call signals and asks for a layout.
    m_drawBorder = draw;
    Q_EMIT drawBorderChanged();
    setNeedsLayout();
}

void IFBorder::setBorderStyle(qulonglong style)
{
    // The style is stored before the signals go out, so a listener that reads the band back sees
    // the new style.
    m_borderStyle = style;
    Q_EMIT borderWidthEnabledChanged();
    Q_EMIT borderTopEnabledChanged();
    Q_EMIT borderBottomEnabledChanged();
    Q_EMIT borderLetterboxChanged();
    Q_EMIT borderStyleChanged();
    // This has to come before the marker update: it may lower the bar ratios, and the marker is
    // given an opening computed from them.
    if (style == kStyleRatioOfWidth)
        adjustBorderMaxRatio();
    updateSelectionMarker();
    setNeedsLayout();
}

void IFBorder::setBorderThickness(double thickness)
{
    // Rounding comes before the comparison: with 10 stored, a request for 10.4 rounds to 10 and
    // returns without a signal or redraw.
    thickness = roundToPixels(thickness);
    if (thickness == m_borderThickness)
        return;
    m_borderThickness = thickness;
    Q_EMIT borderThicknessChanged();
    // The uniform style copies the width to both bars. The ratio style keeps its ratios, but their
    // upper limit depends on the width and is worked out again, lowering a ratio that no longer
    // fits. Other styles leave the bars alone.
    if (m_borderStyle == kStyleUniform) {
        setBorderTopThickness(thickness);
        setBorderBottomThickness(thickness);
    } else if (m_borderStyle == kStyleRatioOfWidth) {
        adjustBorderMaxRatio();
    }
    markClipMaskAsDirty();
    // Needs the bars and ratios settled above, because the limits for radius and bend are measured
    // on the opening that they leave.
    updateBorderLimits();
    updateSelectionMarker();
    displayOrLayoutByTransparency();
}

void IFBorder::setBorderTopThickness(double thickness)
{
    // In the ratio style a value set here does not last: borderEffectiveTop() replaces it with
    // width times ratio the next time the opening of a drawn, unmasked band is asked for.
    m_borderTopThickness = roundToPixels(thickness);
    Q_EMIT borderTopThicknessChanged();
    markClipMaskAsDirty();
    updateSelectionMarker();
    displayOrLayoutByTransparency();
}

void IFBorder::setBorderBottomThickness(double thickness)
{
    m_borderBottomThickness = roundToPixels(thickness);
    Q_EMIT borderBottomThicknessChanged();
    markClipMaskAsDirty();
    updateSelectionMarker();
    displayOrLayoutByTransparency();
}

void IFBorder::setBorderTopThicknessRatio(double ratio)
{
    // One third is stored as 0.33. The value is not held to m_maxBorderRatio here;
    // adjustBorderMaxRatio() does that when the style, width or frame changes.
    m_borderTopThicknessRatio = roundToHundredths(ratio);
    Q_EMIT borderTopThicknessRatioChanged();
    markClipMaskAsDirty();
    setNeedsLayout();
}

void IFBorder::setBorderBottomThicknessRatio(double ratio)
{
    m_borderBottomThicknessRatio = roundToHundredths(ratio);
    Q_EMIT borderBottomThicknessRatioChanged();
    markClipMaskAsDirty();
    setNeedsLayout();
}

void IFBorder::setBorderRounded(bool rounded)
{
    m_borderRounded = rounded;
    Q_EMIT borderRoundedChanged();
    markClipMaskAsDirty();
    updateBorderLimits();
    setNeedsDisplay();
}

void IFBorder::setBorderRoundedRadius(double radius)
{
    // Stored without being held to m_maxBorderRadius. The limits are renewed below because the
    // radius enters the corner angles that decide the largest bend.
    m_borderRoundedRadius = roundToPixels(radius);
    Q_EMIT borderRoundedRadiusChanged();
    markClipMaskAsDirty();
    updateBorderLimits();
    setNeedsDisplay();
}

void IFBorder::setBorderBend(double bend)
{
    // The bend is kept in m_barrelAmount as whole pixels and is not held to m_maxBorderBend, which
    // is only published as a limit.
    m_barrelAmount = roundToPixels(bend);
    Q_EMIT borderBendChanged();
    markClipMaskAsDirty();
    setNeedsDisplay();
}

void IFBorder::setBorderColor(const gfx::Color& color)
{
    // The colour's alpha always carries the band's transparency.
    m_borderColor = color.withAlpha(m_borderTransparency);
    Q_EMIT borderColorChanged();
    Q_EMIT borderNSColorChanged();
    setNeedsDisplay();
}

QColor IFBorder::borderNSColor() const
{
    return IFColorConversions::platformColor(m_borderColor, "borderNSColor: incorrect number of color components: %lu\n",
                                             QColor(Qt::black));
}

// Unlike setBorderColor(), this takes the alpha too. The conversion to device RGB must yield four
// components, since c[0] to c[3] are read without a check.
void IFBorder::setBorderNSColor(const QColor& color)
{
    const std::vector<double> c = CGColorCopyUsingDeviceRGB(color).components();
    const double alpha = roundToHundredths(c[3]);
    if (alpha != m_borderTransparency) {
        // The alpha is known to differ here, so if either the old or the new value is 1 the band
        // is crossing between opaque and see-through. Going from 1 to 0.5 needs a layout; going
        // from 0.3 to 0.5 gets just the redraw from setBorderColor().
        const bool needsLayout = m_borderTransparency == 1.0 || alpha == 1.0;
        m_borderTransparency = alpha;
        Q_EMIT borderTransparencyChanged();
        if (needsLayout)
            setNeedsLayout();
    }
    // Has to follow the update of m_borderTransparency, because setBorderColor() overwrites the
    // unrounded c[3] with that member.
    setBorderColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {c[0], c[1], c[2], c[3]}));
}

// The value works as an alpha: 1 is an opaque band and 0 an invisible one. The colour carries the
// same number, so both are changed together and the colour signals are sent too.
void IFBorder::setBorderTransparency(double transparency)
{
    transparency = roundToHundredths(transparency);
    if (transparency == m_borderTransparency)
        return;
    const double old = m_borderTransparency;
    m_borderTransparency = transparency;
    m_borderColor = m_borderColor.withAlpha(transparency);
    Q_EMIT borderTransparencyChanged();
    Q_EMIT borderColorChanged();
    Q_EMIT borderNSColorChanged();
    // Going from 1 to 0.6 marks the effects image stale and asks for a layout. From 0.6 to 0.4
    // just redraws, and from 0.6 back to 1 asks for a layout but keeps the image.
    if (old == 1.0 && transparency < 1.0)
        setEffectsImageDirty(true);
    // Crossing opacity changes whether the band holds the photo inside it.
    if (old == 1.0 || transparency == 1.0)
        setNeedsLayout();
    else
        setNeedsDisplay();
}

void IFBorder::setBorderForceOutside(bool forceOutside)
{
    if (forceOutside == m_borderForceOutside)
        return;
    m_borderForceOutside = forceOutside;
    Q_EMIT borderForceOutsideChanged();
    setNeedsLayout();
}

void IFBorder::setDrawBorderEffects(bool draw)
{
    if (draw == m_drawBorderEffects)
        return;
    m_drawBorderEffects = draw;
    Q_EMIT drawBorderEffectsChanged();
    // The image is marked stale on switching on only. A call that repeats the current state has
    // already returned, so a caller that wants a fresh image regardless must mark it itself, as
    // the attribute table does.
    if (draw)
        setEffectsImageDirty(true);
    // The colour's own alpha is tested rather than isBorderTransparent(), since that also asks
    // about visible effects, the very thing being switched. With an opaque colour the switch can
    // change whether the photo runs under the band, so a layout is needed.
    if (m_borderTransparency < 1.0)
        setNeedsDisplay();
    else
        setNeedsLayout();
}

void IFBorder::setEffectsOpacity(double opacity)
{
    opacity = roundToHundredths(opacity);
    if (opacity == m_effectsOpacity)
        return;
    // A redraw is enough: the effects image is not marked stale, unlike for blur radius,
    // saturation and vibrancy.
    m_effectsOpacity = opacity;
    Q_EMIT effectsOpacityChanged();
    setNeedsDisplay();
}

void IFBorder::setEffectsBlurEnabled(bool enabled)
{
    m_effectsBlurEnabled = enabled;
    Q_EMIT effectsBlurEnabledChanged();
    // Reaches setEffectsImageDirty() and setNeedsDisplay() through the connection made in the
    // constructor. The blur type and colour switch use the same route.
    Q_EMIT borderEffectsChanged();
}

void IFBorder::setEffectsBlurType(int type)
{
    m_effectsBlurType = type;
    Q_EMIT effectsBlurTypeChanged();
    Q_EMIT borderEffectsChanged();
}

void IFBorder::setEffectsColorEnabled(bool enabled)
{
    m_effectsColorEnabled = enabled;
    Q_EMIT effectsColorEnabledChanged();
    Q_EMIT borderEffectsChanged();
}

void IFBorder::setEffectsBlurRadius(double radius)
{
    m_effectsBlurRadius = roundToPixels(radius);
    Q_EMIT effectsBlurRadiusChanged();
    // Does directly what the constructor's connection does for the switches, so listeners to
    // borderEffectsChanged are not told about a radius change.
    setEffectsImageDirty(true);
    setNeedsDisplay();
}

void IFBorder::setEffectsSaturation(double saturation)
{
    m_effectsSaturation = roundToHundredths(saturation);
    Q_EMIT effectsSaturationChanged();
    setEffectsImageDirty(true);
    setNeedsDisplay();
}

void IFBorder::setEffectsVibrancy(double vibrancy)
{
    m_effectsVibrancy = roundToHundredths(vibrancy);
    Q_EMIT effectsVibrancyChanged();
    setEffectsImageDirty(true);
    setNeedsDisplay();
}

void IFBorder::setEffectsImageDirty(bool dirty)
{
    // Sets the flag and signals it, nothing more. Callers that want the change on screen must ask
    // for a redraw as well.
    m_effectsImageDirty = dirty;
    Q_EMIT effectsImageDirtyChanged();
}

void IFBorder::setSoftEdge(bool softEdge)
{
    m_softEdge = softEdge;
    Q_EMIT softEdgeChanged();
    setNeedsDisplay();
}

void IFBorder::setSoftEdgeRadius(double radius)
{
    m_softEdgeRadius = roundToPixels(radius);
    Q_EMIT softEdgeRadiusChanged();
    // The soft-edge mask is cached, so a new radius has to discard it; clipMaskAtScale() makes the
    // next one when asked.
    markClipMaskAsDirty();
    setNeedsDisplay();
}

void IFBorder::setDrawBorderBeveled(bool beveled)
{
    m_drawBorderBeveled = beveled;
    Q_EMIT drawBorderBeveledChanged();
    setNeedsDisplay();
}

void IFBorder::setBorderBeveledThickness(double thickness)
{
    m_borderBeveledThickness = roundToPixels(thickness);
    Q_EMIT borderBeveledThicknessChanged();
    setNeedsDisplay();
}

void IFBorder::setBorderBeveledIntensity(double intensity)
{
    m_borderBeveledIntensity = roundToHundredths(intensity);
    Q_EMIT borderBeveledIntensityChanged();
    setNeedsDisplay();
}

void IFBorder::setBorderBeveledColor(const gfx::Color& color)
{
    // The bevel colour keeps the alpha it is given, whereas setBorderColor() replaces it with the
    // band's transparency.
    m_borderBeveledColor = color;
    Q_EMIT borderBeveledColorChanged();
    Q_EMIT borderBeveledNSColorChanged();
    setNeedsDisplay();
}

QColor IFBorder::borderBeveledNSColor() const
{
    return IFColorConversions::platformColor(m_borderBeveledColor,
                                             "borderBeveledNSColor: incorrect number of color components: %lu\n",
                                             QColor(Qt::white));
}

void IFBorder::setBorderBeveledNSColor(const QColor& color)
{
    // Converts into the engine's colour space, while setBorderNSColor() stores device RGB.
    setBorderBeveledColor(IFColorConversions::CGColorFromPlatformColor(color, CGColorSpace()));
}

void IFBorder::setDrawBorder3DFrame(bool draw)
{
    m_drawBorder3DFrame = draw;
    Q_EMIT drawBorder3DFrameChanged();
    setNeedsDisplay();
}

// 0.758 is stored as 0.75, where roundToHundredths() would give 0.76.
void IFBorder::setBorder3DIntensity(double intensity)
{
    // Rounded down, not to the nearest hundredth.
    m_border3DIntensity = std::floor(intensity * 100.0) / 100.0;
    Q_EMIT border3DIntensityChanged();
    setNeedsDisplay();
}

// ---------------------------------------------------------------------------------------------
// Parts and predicates

IFBorderStroke& IFBorder::addStroke(std::unique_ptr<IFBorderStroke> stroke)
{
    stroke->setParentBorder(this);
    m_strokeArray.push_back(std::move(stroke));
    // The parameter is empty after the move, so the stroke is reached through the list. The
    // reference survives later additions, as the list holds pointers, but ends when
    // newStrokeList() clears the list.
    return *m_strokeArray.back();
}

void IFBorder::setBorderMask(std::unique_ptr<IFBorderLayer> mask)
{
    // The border takes ownership and the previous mask is destroyed; null removes it. The new
    // layer gets its position and size at the next setFrameRect(), which places layers even if the
    // rectangle has not changed.
    m_borderMask = std::move(mask);
    setNeedsDisplay();
}

void IFBorder::setBorderTexture(std::unique_ptr<IFBorderLayer> texture)
{
    m_borderTexture = std::move(texture);
    // Attributes held for a missing texture are dropped, not applied, once a real layer arrives,
    // because from then on attributes() asks the layer. Passing null leaves them held.
    if (m_borderTexture)
        m_pendingTextureAttributes.reset();
    setNeedsDisplay();
}

bool IFBorder::isBorderTransparent() const
{
    // The tests run in order of precedence: visible effects, then a visible texture, then the
    // colour. An opaque texture over a colour of alpha 0.5 therefore counts as opaque.
    if (isBorderVisualEffectsVisible())
        return true;
    // A visible texture decides on its own; the band colour is then not consulted.
    if (m_borderTexture && !m_borderTexture->isHidden())
        return m_borderTexture->opacity() < 1.0;
    return m_borderTransparency < 1.0;
}

void IFBorder::setInLiveUpdate(bool inLiveUpdate)
{
    // Switches the texture layer to its faster preview while a drag or similar change is going on;
    // without a texture there is nothing to do.
    if (m_borderTexture)
        m_borderTexture->setFastPreviewMode(inLiveUpdate);
}

void IFBorder::layerDidChange()
{
    // Compares with the answer of the previous call, so a layout is requested only when the band
    // flips between opaque and see-through. A texture going from opacity 1 to 0.8 needs a layout;
    // from 0.8 to 0.6 a redraw will do. Despite its name, the member holds the answer for the
    // whole band.
    const bool transparent = isBorderTransparent();
    if (transparent != m_isBorderTextureTransparent) {
        m_isBorderTextureTransparent = transparent;
        setNeedsLayout();
    } else {
        setNeedsDisplay();
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

void IFBorder::placeLayer(IFBorderLayer* layer)
{
    // Either layer may be missing, so null is accepted. With a frame at (20, 30) the layer's
    // offset becomes (-20, -30).
    if (!layer)
        return;
    // Layers are placed relative to the band's outer corner.
    layer->setLayerOriginOffset(Point(-m_frameRect.origin.x, -m_frameRect.origin.y));
    layer->setContentSize(m_frameRect.size);
}

void IFBorder::setFrameRect(const Rect& rect)
{
    // An unchanged frame still places the layers, since one may have been replaced in the
    // meantime, but keeps the clip mask and limits and sends no signals.
    if (rect == m_frameRect) {
        placeLayer(m_borderTexture.get());
        placeLayer(m_borderMask.get());
        return;
    }
    m_frameRect = rect;
    markClipMaskAsDirty();
    placeLayer(m_borderTexture.get());
    placeLayer(m_borderMask.get());
    // The ratios are limited before updateBorderLimits() measures the opening, because lowering a
    // ratio enlarges that opening.
    adjustBorderMaxRatio();
    updateBorderLimits();
    Q_EMIT maxBorderThicknessChanged();
    updateSelectionMarker();
}

double IFBorder::maxBorderThickness() const
{
    // A third of the shorter side, rounded down: a frame of 1000 by 700 allows 233. Two such bars
    // leave at least a third of that side open.
    return std::floor(std::min(m_frameRect.width(), m_frameRect.height()) / 3.0);
}

// The thickness of the left and right bars as they count for the opening. It is 0 when the band is
// not drawn, when a mask shapes it, and in the letterbox style, which has bars at top and bottom
// only.
double IFBorder::borderEffectiveThickness() const
{
    if (!m_drawBorder || hasBorderMask() || m_borderStyle == kStyleLetterbox)
        return 0;
    return m_borderThickness;
}

double IFBorder::ratioThickness(double ratio) const
{
    // Rounded to whole pixels: a width of 15 with ratio 1.5 gives 22.5, stored as 23.
    return std::round(m_borderThickness * ratio);
}

double IFBorder::derivedTop() const
{
    // Computes without storing, so const callers such as hit testing can use it;
    // borderEffectiveTop() is the variant that also writes the result back. A hidden or masked
    // band has no bars.
    if (!m_drawBorder || hasBorderMask())
        return 0;
    return m_borderStyle == kStyleRatioOfWidth ? ratioThickness(m_borderTopThicknessRatio) : m_borderTopThickness;
}

double IFBorder::derivedBottom() const
{
    if (!m_drawBorder || hasBorderMask())
        return 0;
    return m_borderStyle == kStyleRatioOfWidth ? ratioThickness(m_borderBottomThicknessRatio) : m_borderBottomThickness;
}

double IFBorder::borderEffectiveTop()
{
    const double top = derivedTop();
    // In other styles derivedTop() returns the stored thickness itself, so a difference can arise
    // only in the ratio style: width 20 with ratio 1.5 stores 30 and signals once. Repeated reads
    // then find equal values and stay silent. For a hidden or masked band the result is 0, but the
    // stored thickness is kept for when the bars return.
    if (m_drawBorder && !hasBorderMask() && top != m_borderTopThickness) {
        m_borderTopThickness = top;
        Q_EMIT borderTopThicknessChanged();
    }
    return top;
}

double IFBorder::borderEffectiveBottom()
{
    const double bottom = derivedBottom();
    if (m_drawBorder && !hasBorderMask() && bottom != m_borderBottomThickness) {
        m_borderBottomThickness = bottom;
        Q_EMIT borderBottomThicknessChanged();
    }
    return bottom;
}

double IFBorder::borderTotalHeight()
{
    if (!m_drawBorder || hasBorderMask())
        return 0;
    // Calls the storing variants, so asking for the height may also update both bar thicknesses
    // and send their signals.
    return borderEffectiveTop() + borderEffectiveBottom();
}

Rect IFBorder::internalFrameRect()
{
    // The ratio style's bar thicknesses are stored first, as every reader of the opening expects.
    borderEffectiveTop();
    borderEffectiveBottom();
    return derivedInternalFrameRect();
}

Rect IFBorder::derivedInternalFrameRect() const
{
    const Rect& f = m_frameRect;
    // The bottom bar is added to origin.y, so y runs upwards here. For a frame 300 high starting
    // at y 0, with a bottom bar of 40 and a top bar of 20, the opening starts at y 40 and is 240
    // high. Nothing stops the size from going negative if the bars exceed the frame.
    const double bottom = derivedBottom();
    return Rect(f.origin.x + borderEffectiveThickness(), f.origin.y + bottom, f.size.width - borderTotalWidth(),
                f.size.height - (derivedTop() + bottom));
}

Rect IFBorder::internalBoundingFrameRect()
{
    const Rect inner = internalFrameRect();
    return m_barrelAmount != 0 ? inner.standardized() : inner;
}

Rect IFBorder::borderInternalFrameInRect(const Rect& rect)
{
    // Cuts the bars out of a rectangle supplied by the caller, at their stored, unscaled
    // thickness, so the rectangle must be in the same units as the frame. The letterbox style
    // keeps the full width.
    const double bottom = borderEffectiveBottom();
    const double totalHeight = borderTotalHeight();
    if (m_borderStyle == kStyleLetterbox)
        return Rect(rect.origin.x, rect.origin.y + bottom, rect.size.width, rect.size.height - totalHeight);
    return Rect(rect.origin.x + m_borderThickness, rect.origin.y + bottom, rect.size.width - borderTotalWidth(),
                rect.size.height - totalHeight);
}

double IFBorder::scaledBorderBendInset(double scale)
{
    // The opening is taken in frame units and scaled afterwards. Scaling the frame first would cut
    // full-size bars out of a shrunken or enlarged frame. Bend and radius are multiplied by the
    // same factor so that all three agree.
    Rect r = borderInternalFrameInRect(m_frameRect);
    if (scale != 1.0)
        r = CGRectScale(r, scale).integral();
    return bendInsetForRect(r, m_barrelAmount * scale, isBorderRounded() ? m_borderRoundedRadius * scale : 0);
}

double IFBorder::bendInsetForRect(const Rect& inner, double bend, double radius)
{
    // Each factor is the part of the bent side left after the corner radius. For an opening of 200
    // by 100 with bend 20 and radius 16, kx is 164/180, about 0.91, and ky is 64/80, or 0.8; the
    // smaller one gives 20 / 1.6 = 12.5. With no radius both are 1 and the inset is half the bend,
    // 10. Bend plus radius must stay below both sides, or the divisor reaches zero or turns
    // negative.
    const double kx = (inner.width() - (bend + radius)) / (inner.width() - bend);
    const double ky = (inner.height() - (bend + radius)) / (inner.height() - bend);
    return bend / (2 * std::min(kx, ky));
}

void IFBorder::drawBorderInContext(gfx::Context& context, double scale)
{
    m_render->drawBorderInContext(context, scale);
}

void IFBorder::drawBorderInRect(const Rect& rect, gfx::Context& context, double scale)
{
    m_render->drawBorderInRect(rect, context, scale);
}

void IFBorder::clipToInnerPathAtScale(double scale, gfx::Context& context)
{
    m_render->clipToInnerPathAtScale(scale, context);
}

void IFBorder::adjustBorderMaxRatio()
{
    const double h = m_frameRect.height();
    // A frame without height would give a limit of 0 and wipe out both ratios, so before the first
    // real layout the limit and ratios stay as they are.
    if (h == 0)
        return;
    // The two bars together may take at most 95 percent of the height. With height 1000 and width
    // 200 that is 950 / 400 = 2.375, cut to 2.37; with width 50 it is 9.5, capped at 5. A width of
    // 0 divides to infinity, which the cap also turns into 5.
    m_maxBorderRatio = std::min(5.0, std::floor((h - h / 20) / (2 * m_borderThickness) * 100) / 100);
    Q_EMIT maxBorderRatioChanged();
    Q_EMIT maxBorderThicknessChanged();
    // A ratio equal to the limit is left alone. Since the setter asks for a layout, and a new
    // frame leads back here, this strict comparison keeps a ratio that has already been lowered
    // from asking again.
    if (m_borderTopThicknessRatio > m_maxBorderRatio)
        setBorderTopThicknessRatio(m_maxBorderRatio);
    if (m_borderBottomThicknessRatio > m_maxBorderRatio)
        setBorderBottomThicknessRatio(m_maxBorderRatio);
}

void IFBorder::updateBorderLimits()
{
    // Measured on the opening as it is now, so callers change thickness, ratios or frame first. In
    // the ratio style this read also stores the bar thicknesses.
    const Rect inner = internalFrameRect();
    const double w = inner.size.width;
    const double h = inner.size.height;
    // Half the shorter side, rounded down: an opening of 301 by 200 allows 100. Bars larger than
    // the frame give a negative side, for which the limit is 0.
    m_maxBorderRadius = std::max(0.0, std::floor(std::min(w, h) / 2));
    Q_EMIT maxBorderRadiusChanged();

    // The largest bend whose corner curves still meet at less than a right angle.
    const double r = isBorderRounded() ? m_borderRoundedRadius : 0;
    // 180 divided by pi: the angles below are converted from radians to degrees.
    constexpr double kDegrees = 57.29577951308232;
    // The search ends at the latest when the opening is used up; an unbounded opening (an infinite
    // frame) or one far beyond any picture size ends it at the cap instead of running on.
    constexpr double kLargestBendSearched = 100000;
    // When the opening or frame is not finite the loop does not run at all, and the largest bend
    // stays at its starting value of 1.
    const bool searchable = std::isfinite(w) && std::isfinite(h) && !m_frameRect.isInfinite();
    double b = 1;
    for (; searchable && b < kLargestBendSearched; b += 1) {
        // The bend takes half its amount from each end of a side, so the straight side shrinks by
        // b and its corner moves in by b / 2.
        const double rw = w - b;
        const double rh = h - b;
        // A side of exactly 0 still passes, and the next step ends the search. An opening whose
        // shorter side is 60 therefore stops at b = 61 at the latest.
        if (rw < 0 || rh < 0)
            break;
        const double minX = inner.origin.x + b / 2;
        const double minY = inner.origin.y + b / 2;
        // The share of the side taken by the corner radius, times the bend: radius 20 on a side of
        // 200 with bend 30 gives 3. This shifts the point where the corner arc starts, so a larger
        // radius changes the angles tested below.
        const double rx = r / rw * b;
        const double ry = r / rh * b;
        const double a1 = CGPointAngleBetweenPoints(Point(minX + rw / 2, minY - b), Point(minX + r, minY - ry));
        const double a2 = CGPointAngleBetweenPoints(Point(minX - b, minY + rh / 2), Point(minX - rx, minY + r));
        // Both directions are turned into degrees relative to their own side, so that they can be
        // added and compared with a right angle.
        const double p = a1 * kDegrees - 270;
        const double q = 90 - (a2 * kDegrees - 90);
        if (p + q > 90)
            break;
    }
    // What is kept is the step at which the search stopped, in whole pixels and at least 1.
    m_maxBorderBend = b;
    Q_EMIT maxBorderBendChanged();
}

void IFBorder::markClipMaskAsDirty()
{
    // Sets the flag and also releases both images, the plain and the inverted one, so neither can
    // be used after a change of shape.
    m_clipMaskDirty = true;
    m_clipMask = gfx::Image();
    m_clipMaskInverted = gfx::Image();
}

gfx::Image IFBorder::clipMaskAtScale(double scale)
{
    // One mask is cached and its scale is not recorded, so a caller that needs another scale has
    // to call markClipMaskAsDirty() first.
    if (!m_clipMask.isNull() && !m_clipMaskDirty)
        return m_clipMask;
    if (!m_softEdgeClipMaskMaker)
        return gfx::Image();
    // If the maker returns a null image, the dirty flag is cleared all the same, but the null test
    // above makes the next call try again.
    m_clipMask = m_softEdgeClipMaskMaker(*this, m_frameRect, m_frameRect.size, scale);
    m_clipMaskDirty = false;
    return m_clipMask;
}

// ---------------------------------------------------------------------------------------------
// Selection

std::shared_ptr<const appkit::ValueTransformer> IFBorder::unitTransformer()
{
    return appkit::valueTransformerForName(QStringLiteral("UnitTransformer"));
}

SelectionMarkerBorder* IFBorder::selectionMarkerWithView(IFCanvasView& view)
{
    // The marker is requested from the view once and then kept, so later calls return the same
    // marker whatever view they pass. If none is obtained the result is null and the next call
    // asks again.
    if (!m_selectionMarker)
        m_selectionMarker = takeMarkerOfKind<SelectionMarkerBorder>(view.cropMarkerForView(SelectionMarkerKind::Border));
    if (!m_selectionMarker)
        return nullptr;
    m_selectionMarker->setDrawSelectionFrame(true);
    m_selectionMarker->setDrawBoundsFrame(true);
    m_selectionMarker->setValueTransformer(unitTransformer());
    updateSelectionMarker();
    return m_selectionMarker.get();
}

void IFBorder::updateSelectionMarker()
{
    // Setters call this freely, because nothing happens until selectionMarkerWithView() has
    // obtained a marker.
    if (!m_selectionMarker)
        return;
    SelectionMarkerBorder& marker = *m_selectionMarker;
    if (m_borderStyle != kStyleNoConstraints && m_borderStyle != kStyleRatioOfWidth)
        marker.setUniformResize(true);
    if (m_borderStyle == kStyleLetterbox)
        marker.setLetterboxResize(true);
    if (m_borderStyle == kStyleKeepAspect) {
        marker.setKeepAspectRatio(true);
        marker.setAspectRatio(m_vorudOdaziv ? m_vorudOdaziv->aspectRatio() : 1.0);
    } else {
        marker.setKeepAspectRatio(false);
    }
    // The marker's selected rectangle is the opening and its outer bounds are the band's frame;
    // the bar widths lie between the two.
    marker.setSelectedRect(internalFrameRect());
    marker.setOuterBoundsRect(m_frameRect);
    marker.setAngle(0);
    // The label is white on a dark band colour and black on a light one, so that it stays
    // readable.
    const double label = IFColorConversions::isDarkColor(m_borderColor) ? 1.0 : 0.0;
    marker.setLabelColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {label, label, label, 1}));
}

void IFBorder::selectionMarkerChanged(SelectionMarker* changed)
{
    // Changes from markers of another kind, or a null marker, are ignored.
    auto* widths = dynamic_cast<SelectionMarkerBorder*>(changed);
    if (!widths)
        return;
    SelectionMarkerBorder& marker = *widths;
    // All four widths are read before any setter runs, because the setters reach
    // updateSelectionMarker(), which moves this border's marker and could change the values
    // halfway through.
    const double l = marker.leftBorder();
    const double rt = marker.rightBorder();
    const double t = marker.topBorder();
    const double bt = marker.bottomBorder();
    // Left and right share one thickness, so the larger wins: 30 on the left and 20 on the right
    // make both 30.
    const double w = std::max(l, rt);
    if (m_borderStyle == kStyleUniform) {
        // No bar setters are needed in this style, as setBorderThickness() copies the width to top
        // and bottom.
        setBorderThickness(w);
    } else {
        if (m_borderStyle != kStyleLetterbox)
            setBorderThickness(w);
        if (m_borderStyle == kStyleRatioOfWidth) {
            // A zero width has no ratio; the ratios stay as they are rather than become undefined.
            if (w > 0) {
                // The bars are stored as multiples of the side width: a top bar of 30 beside a
                // width of 20 gives 1.5.
                setBorderTopThicknessRatio(t / w);
                setBorderBottomThicknessRatio(bt / w);
            }
        } else {
            setBorderTopThickness(t);
            setBorderBottomThickness(bt);
        }
    }
    // The setters have rounded the dragged values, so the marker is given the opening that the
    // band really ended up with.
    marker.setSelectedRect(internalFrameRect());
}

bool IFBorder::containsPoint(const Point& point) const
{
    // Even-odd fill of the frame and the opening: the bars only.
    const Rect inner = derivedInternalFrameRect();
    // Comparing the two answers with != works as an exclusive or: a point in the opening is inside
    // both rectangles and gives false. The rectangles are plain, so bend and rounded corners play
    // no part.
    return m_frameRect.contains(point) != inner.contains(point);
}

double IFBorder::distanceFromPoint(const Point& point) const
{
    return std::min(CGPointDistanceFromRect(point, derivedInternalFrameRect()), CGPointDistanceFromRect(point, m_frameRect));
}

// The flag goes to the engine rather than straight to the texture. Each start needs the matching
// selectionDidEndLiveUpdate(), or the engine stays in live update.
void IFBorder::selectionWillStartLiveUpdate()
{
    if (m_vorudOdaziv)
        m_vorudOdaziv->setInLiveUpdate(true);
}

void IFBorder::selectionDidEndLiveUpdate()
{
    if (m_vorudOdaziv)
        m_vorudOdaziv->setInLiveUpdate(false);
}

// ---------------------------------------------------------------------------------------------
// Context menu

foundation::Menu IFBorder::imageView(SelectionMarkerTarget*, const appkit::InputEvent*)
{
    using foundation::MenuItem;
    MenuItem covers;
    covers.title = QString::fromLatin1(kBorderCoversImageTitle);
    covers.action = QString::fromLatin1(kBorderForceOutsideMenuAction);
    MenuItem shadow;
    shadow.title = QString::fromLatin1(kEnableDropShadowTitle);
    shadow.action = QString::fromLatin1(kBorderDropShadowMenuAction);
    foundation::Menu menu;
    menu.items = {covers, MenuItem::separatorItem(), shadow};
    // State and enabling are filled in while the menu is built, so it reflects the band at that
    // moment. The separator has no action to look up and is skipped.
    for (MenuItem& item : menu.items)
        if (!item.separator)
            validateMenuItem(item);
    return menu;
}

std::optional<CanvasContextMenu> IFBorder::imageViewMenuForEvent(IFCanvasView& view, const appkit::InputEvent& event)
{
    return CanvasContextMenu{imageView(dynamic_cast<SelectionMarkerTarget*>(&view), &event), this};
}

bool IFBorder::validateMenuItem(foundation::MenuItem& item)
{
    using State = foundation::MenuItem::State;
    if (item.action == QLatin1String(kBorderForceOutsideMenuAction)) {
        const bool transparent = isBorderTransparent();
        // The title says the opposite of the stored flag: the item is ticked when the band is
        // see-through and not forced outside. An opaque band cannot cover the photo visibly, so
        // its item is unticked and disabled.
        item.state = !m_borderForceOutside && transparent ? State::On : State::Off;
        item.enabled = transparent;
        return transparent;
    }
    if (item.action == QLatin1String(kBorderDropShadowMenuAction)) {
        item.state = m_dropShadow->dropShadowEnabled() ? State::On : State::Off;
        item.enabled = true;
        return true;
    }
    item.enabled = true;
    return true;
}

void IFBorder::performMenuAction(const foundation::MenuItem& item)
{
    // This is the state the item had before being chosen, as validateMenuItem() set it; both
    // handlers work out the new value from it. Items with another action do nothing.
    const bool itemStateOn = item.state == foundation::MenuItem::State::On;
    if (item.action == QLatin1String(kBorderForceOutsideMenuAction))
        borderForceOutsideMenuAction(itemStateOn);
    else if (item.action == QLatin1String(kBorderDropShadowMenuAction))
        borderDropShadowMenuAction(itemStateOn);
}

void IFBorder::borderForceOutsideMenuAction(bool itemStateOn)
{
    // No negation is needed, because flag and title are opposites. A ticked item means the band
    // covers the image, so choosing it forces the band outside; an unticked one sets the flag to
    // false and lets it cover the image again.
    setBorderForceOutside(itemStateOn);
}

void IFBorder::borderDropShadowMenuAction(bool itemStateOn)
{
    // Here flag and title agree, so toggling needs the negation.
    m_dropShadow->setDropShadowEnabled(!itemStateOn);
}

// ---------------------------------------------------------------------------------------------
// Attribute dictionary

namespace {

// Read steps: later steps see what earlier ones did.
enum ReadStep {
    // The style comes first because setBorderThickness() behaves differently for each style.
    StepStyle = 20,
    // The width comes before ratios and bars. In the uniform style it overwrites both bars, and in
    // the ratio style it may lower the ratios, so values stored in the dictionary must be applied
    // after it to survive.
    StepWidth = 30,
    StepRatios = 40,
    StepBars = 50,
    StepDrawFlag = 60,
    // The transparency precedes the colour, since setBorderColor() takes its alpha from
    // m_borderTransparency.
    StepTransparency = 61,
    StepForceOutside = 62,
    StepColor = 63,
    StepEffects = 70,
    StepRounded = 80,
    StepRadius = 81,
    // Follows the radius so that a rounding flag stored as false can reset to 0 the radius just
    // read. The soft edge uses the same pair of steps.
    StepRoundingSwitchedOff = 82,
    StepBend = 90,
    StepSoftEdge = 100,
    StepSoftEdgeRadius = 101,
    StepSoftEdgeSwitchedOff = 102,
    StepDropShadow = 110,
    StepGradient = 120,
    StepBevel = 130,
    StepBevelColor = 131,
    Step3DFrame = 140,
    StepStrokes = 150,
    StepTexture = 160,
};

}  // namespace

void IFBorder::newStrokeList(const QVariantList& dictionaries)
{
    // Destroys the existing strokes, so references obtained from addStroke() must not be kept
    // across a read.
    m_strokeArray.clear();
    for (const QVariant& item : dictionaries) {
        // Entries that are not dictionaries are skipped instead of becoming default strokes.
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        // The parent comes first, so the stroke's colour can be made in the engine's colour space.
        auto stroke = std::make_unique<IFBorderStroke>();
        stroke->setParentBorder(this);
        stroke->setAttributes(item.toMap());
        addStroke(std::move(stroke));
    }
    // Reached for an empty list and also for one whose entries were all skipped.
    if (m_strokeArray.empty()) {
        auto stroke = std::make_unique<IFBorderStroke>();
        stroke->setDrawStroke(false);
        addStroke(std::move(stroke));
    }
}

const std::vector<IFAttributeKey<IFBorder>>& IFBorder::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    using A = IFAttributeAbsent;
    using B = IFBorder;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;

    // Built once, on first use, and shared by all borders; the entries work on the border passed
    // to them. An entry with a null writer is used for reading only, which is how one key can
    // appear twice with different steps.
    static const std::vector<IFAttributeKey<IFBorder>> table = {
        {kIFAttributeDrawBorder, K::Boolean, [](const B& b) { return std::optional(boolean(b.m_drawBorder)); }, StepDrawFlag,
         [](B& b, Value v, Dict) { b.setDrawBorder(v->toBool()); }, A::Fixed, true},
        {kIFAttributeBorderStyle, K::Integer, [](const B& b) { return std::optional(integer(qint64(b.m_borderStyle))); },
         StepStyle, [](B& b, Value v, Dict) { b.setBorderStyle(qulonglong(std::max<qint64>(0, v->toLongLong()))); },
         A::Fixed, qint64(kStyleNoConstraints)},
        // The fraction is dropped before the setter rounds.
        {kIFAttributeBorderWidth, K::RealAsInteger, [](const B& b) { return std::optional(real(b.m_borderThickness)); },
         StepWidth, [](B& b, Value v, Dict) { b.setBorderThickness(double(v->toLongLong())); }, A::Fixed, qint64(0)},
        {kIFAttributeBorderTop, K::Real, [](const B& b) { return std::optional(real(b.m_borderTopThickness)); }, StepBars,
         [](B& b, Value v, Dict) { b.setBorderTopThickness(v->toDouble()); }, A::Fixed, 0.0},
        // Ratios are stored as read, without rounding or limit.
        {kIFAttributeBorderTopRatio, K::Real, [](const B& b) { return std::optional(real(b.m_borderTopThicknessRatio)); },
         StepRatios,
         [](B& b, Value v, Dict) {
             b.m_borderTopThicknessRatio = v->toDouble();
             Q_EMIT b.borderTopThicknessRatioChanged();
         },
         A::Fixed, 1.0},
        {kIFAttributeBorderBottom, K::Real, [](const B& b) { return std::optional(real(b.m_borderBottomThickness)); },
         StepBars, [](B& b, Value v, Dict) { b.setBorderBottomThickness(v->toDouble()); }, A::Fixed, 0.0},
        {kIFAttributeBorderBottomRatio, K::Real,
         [](const B& b) { return std::optional(real(b.m_borderBottomThicknessRatio)); }, StepRatios,
         [](B& b, Value v, Dict) {
             b.m_borderBottomThicknessRatio = v->toDouble();
             Q_EMIT b.borderBottomThicknessRatioChanged();
         },
         A::Fixed, 1.0},
        {kIFAttributeBorderTransparency, K::Real, [](const B& b) { return std::optional(real(b.m_borderTransparency)); },
         StepTransparency, [](B& b, Value v, Dict) { b.setBorderTransparency(v->toDouble()); }, A::Fixed, 0.0},
        {kIFAttributeBorderColor, K::Color, [](const B& b) { return colorAttributeValue(b.m_borderColor); }, StepColor,
         [](B& b, Value v, Dict) { b.setBorderColor(CGColorCopyWithColorSpace(v->toMap(), b.CGColorSpace())); },
         A::Unchanged},
        {kIFAttributeBorderForceOutside, K::RealAsBoolean,
         [](const B& b) { return std::optional(realAsBoolean(b.m_borderForceOutside)); }, StepForceOutside,
         [](B& b, Value v, Dict) { b.setBorderForceOutside(v->toBool()); }, A::Fixed, false},
        {kIFAttributeDrawBorderEffects, K::Boolean, [](const B& b) { return std::optional(boolean(b.m_drawBorderEffects)); },
         StepEffects,
         [](B& b, Value v, Dict) {
             // Marked stale separately because setDrawBorderEffects() returns early when the flag
             // does not change, and a read may bring new effect values with the same flag.
             b.setEffectsImageDirty(true);
             b.setDrawBorderEffects(v->toBool());
         },
         A::Fixed, false},
        {kIFAttributeBorderEffectOpacity, K::Real, [](const B& b) { return std::optional(real(b.m_effectsOpacity)); },
         StepEffects, [](B& b, Value v, Dict) { b.setEffectsOpacity(v->toDouble()); }, A::Fixed, 0.75},
        {kIFAttributeBorderEffectBlurEnabled, K::Boolean,
         [](const B& b) { return std::optional(boolean(b.m_effectsBlurEnabled)); }, StepEffects,
         [](B& b, Value v, Dict) { b.setEffectsBlurEnabled(v->toBool()); }, A::Fixed, false},
        {kIFAttributeBorderEffectBlurType, K::Integer, [](const B& b) { return std::optional(integer(b.m_effectsBlurType)); },
         StepEffects, [](B& b, Value v, Dict) { b.setEffectsBlurType(int(v->toLongLong())); }, A::Fixed, qint64(3)},
        {kIFAttributeBorderEffectBlurRadius, K::Real, [](const B& b) { return std::optional(real(b.m_effectsBlurRadius)); },
         StepEffects, [](B& b, Value v, Dict) { b.setEffectsBlurRadius(v->toDouble()); }, A::Fixed, 5.0},
        {kIFAttributeBorderEffectColorEnabled, K::Boolean,
         [](const B& b) { return std::optional(boolean(b.m_effectsColorEnabled)); }, StepEffects,
         [](B& b, Value v, Dict) { b.setEffectsColorEnabled(v->toBool()); }, A::Fixed, false},
        {kIFAttributeBorderEffectSaturation, K::Real, [](const B& b) { return std::optional(real(b.m_effectsSaturation)); },
         StepEffects, [](B& b, Value v, Dict) { b.setEffectsSaturation(v->toDouble()); }, A::Fixed, 1.0},
        {kIFAttributeBorderEffectVibrancy, K::Real, [](const B& b) { return std::optional(real(b.m_effectsVibrancy)); },
         StepEffects, [](B& b, Value v, Dict) { b.setEffectsVibrancy(v->toDouble()); }, A::Fixed, 1.0},
        // Read only: the radius alone decides roundness.
        {kIFAttributeBorderRounded, K::Boolean, nullptr, StepRounded, [](B& b, Value v, Dict) { b.setBorderRounded(v->toBool()); },
         A::Fixed, false},
        {kIFAttributeBorderRoundedRadius, K::Real, [](const B& b) { return std::optional(real(b.m_borderRoundedRadius)); },
         StepRadius, [](B& b, Value v, Dict) { b.setBorderRoundedRadius(v->toDouble()); }, A::Unchanged},
        {kIFAttributeBorderRounded, K::Boolean, nullptr, StepRoundingSwitchedOff,
         [](B& b, Value v, Dict) {
             // Only a stored false acts here. With true, the radius read one step earlier stands.
             if (!v->toBool())
                 b.setBorderRoundedRadius(0);
         },
         A::Unchanged, {}, "a band stored with its rounding switched off is not rounded, whatever its radius"},
        {kIFAttributeBorderBendAmount, K::Real, [](const B& b) { return std::optional(real(b.m_barrelAmount)); }, StepBend,
         [](B& b, Value v, Dict) { b.setBorderBend(v->toDouble()); }, A::Fixed, 0.0},
        {kIFAttributeSoftEdge, K::Boolean, [](const B& b) { return std::optional(boolean(b.m_softEdge)); }, StepSoftEdge,
         [](B& b, Value v, Dict) {
             // Stored and signalled without the setter, so this entry by itself requests no
             // redraw.
             b.m_softEdge = v->toBool();
             Q_EMIT b.softEdgeChanged();
         },
         A::Fixed, false},
        {kIFAttributeSoftEdgeRadius, K::Real, [](const B& b) { return std::optional(real(b.m_softEdgeRadius)); },
         StepSoftEdgeRadius,
         [](B& b, Value v, Dict) {
             b.m_softEdgeRadius = v->toDouble();
             Q_EMIT b.softEdgeRadiusChanged();
         },
         A::Unchanged},
        {kIFAttributeSoftEdge, K::Boolean, nullptr, StepSoftEdgeSwitchedOff,
         [](B& b, Value v, Dict) {
             if (v->toBool())
                 return;
             // Replaces the off state with an equivalent pair, on with radius 0, after the stored
             // radius has been read. A dictionary with the flag false and radius 12 therefore ends
             // as on with radius 0.
             b.m_softEdge = true;
             b.m_softEdgeRadius = 0;
             Q_EMIT b.softEdgeRadiusChanged();
         },
         A::Unchanged, {}, "a soft edge stored switched off is on with no radius: the radius alone decides"},
        {kIFAttributeBorderDropShadow, K::Dictionary,
         [](const B& b) { return std::optional(QVariant(b.m_dropShadow->attributes())); }, StepDropShadow,
         [](B& b, Value v, Dict) {
             // This entry is also called when the key is absent, with a null value. The shadow is
             // then switched off but keeps its other settings; the gradient below is handled
             // likewise.
             if (v)
                 b.m_dropShadow->setAttributes(v->toMap());
             else
                 b.m_dropShadow->setDropShadowEnabled(false);
         }},
        {kIFAttributeBorderGradient, K::Dictionary,
         [](const B& b) { return std::optional(QVariant(b.m_borderGradient->attributes())); }, StepGradient,
         [](B& b, Value v, Dict) {
             if (v)
                 b.m_borderGradient->setAttributes(v->toMap());
             else
                 b.m_borderGradient->setDrawGradient(false);
         }},
        {kIFAttributeBeveledEdge, K::Boolean, [](const B& b) { return std::optional(boolean(b.m_drawBorderBeveled)); },
         StepBevel,
         [](B& b, Value v, Dict) {
             b.m_drawBorderBeveled = v->toBool();
             Q_EMIT b.drawBorderBeveledChanged();
         },
         A::Fixed, false},
        // The bevel's values are written only while the bevel is drawn.
        {kIFAttributeBeveledEdgeThickness, K::Real,
         [](const B& b) -> std::optional<QVariant> {
             // Nothing is written for a bevel that is not drawn. On reading, the missing key
             // leaves the border's current thickness as it is.
             if (!b.m_drawBorderBeveled)
                 return std::nullopt;
             return real(b.m_borderBeveledThickness);
         },
         StepBevel,
         [](B& b, Value v, Dict) {
             b.m_borderBeveledThickness = v->toDouble();
             Q_EMIT b.borderBeveledThicknessChanged();
         },
         A::Unchanged},
        {kIFAttributeBeveledIntensity, K::Real,
         [](const B& b) -> std::optional<QVariant> {
             if (!b.m_drawBorderBeveled)
                 return std::nullopt;
             return real(b.m_borderBeveledIntensity);
         },
         StepBevel,
         [](B& b, Value v, Dict) {
             b.m_borderBeveledIntensity = v->toDouble();
             Q_EMIT b.borderBeveledIntensityChanged();
         },
         A::Unchanged},
        {kIFAttributeBeveledColor, K::Color,
         [](const B& b) -> std::optional<QVariant> {
             if (!b.m_drawBorderBeveled)
                 return std::nullopt;
             return colorAttributeValue(b.m_borderBeveledColor);
         },
         StepBevelColor,
         [](B& b, Value v, Dict) { b.setBorderBeveledColor(CGColorCopyWithColorSpace(v->toMap(), b.CGColorSpace())); },
         A::Unchanged},
        {kIFAttributeBorder3DFrame, K::Boolean, [](const B& b) { return std::optional(boolean(b.m_drawBorder3DFrame)); },
         Step3DFrame,
         [](B& b, Value v, Dict) {
             b.m_drawBorder3DFrame = v->toBool();
             Q_EMIT b.drawBorder3DFrameChanged();
         },
         A::Fixed, false},
        // A list without a stroke gives one stroke that is not drawn.
        {kIFAttributeBorderStokes, K::Array,
         [](const B& b) {
             QVariantList strokes;
             for (const auto& stroke : b.m_strokeArray)
                 strokes.append(stroke->attributes());
             return std::optional(QVariant(strokes));
         },
         StepStrokes, [](B& b, Value v, Dict) { b.newStrokeList(v->toList()); }, A::Fixed, QVariantList()},
        {kIFAttributeBorderTextureLayer, K::Dictionary,
         [](const B& b) -> std::optional<QVariant> {
             // A live layer is the source when there is one. Otherwise the dictionary held from an
             // earlier read is written back, so a border without a texture layer does not lose the
             // texture settings it was given.
             if (b.m_borderTexture)
                 return QVariant(b.m_borderTexture->layerAttributes());
             if (b.m_pendingTextureAttributes)
                 return QVariant(*b.m_pendingTextureAttributes);
             return std::nullopt;
         },
         StepTexture,
         [](B& b, Value v, Dict) {
             if (b.m_borderTexture) {
                 // An existing layer without stored settings is hidden, not removed, so a later
                 // read can fill it again.
                 if (v)
                     b.m_borderTexture->setLayerAttributes(v->toMap());
                 else
                     b.m_borderTexture->setHidden(true);
                 return;
             }
             // Without a layer the settings are held for attributes() to return, and an absent key
             // clears those held from an earlier read.
             b.m_pendingTextureAttributes = v ? std::optional(v->toMap()) : std::nullopt;
         }},
    };
    return table;
}

QVariantMap IFBorder::attributes() const
{
    // Reads the members as stored. In the ratio style the written bar thicknesses are thus those
    // last saved by borderEffectiveTop() and borderEffectiveBottom().
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFBorder::setAttributes(const QVariantMap& attributes)
{
    // Most entries go through the ordinary setters, so a read also sends their signals and asks
    // the engine for redraws and layouts along the way.
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
}
