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
#include "VorudOdaziv.h"

#include <appkit/ValueTransformer.h>
#include <foundation/Log.h>

#include <QAction>
#include <QMenu>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {
double roundToPixels(double value) { return std::round(value); }
double roundToHundredths(double value) { return std::round(value * 100.0) / 100.0; }

gfx::Color opaqueWhite() { return gfx::Color(gfx::ColorSpace::deviceRGB(), {1, 1, 1, 1}); }

// The texture layer tiles its picture over the whole band (mirrored tiling).
constexpr int kTextureScaleType = 5;
}  // namespace

const char* const IFBorder::kBorderCoversImageTitle = "Border Covers Image";
const char* const IFBorder::kEnableDropShadowTitle = "Enable Drop Shadow";

IFBorder::IFBorder(IFBorderEngine* vorudOdaziv)
    : borderColor_(opaqueWhite()), borderBeveledColor_(opaqueWhite())
{
    render_ = std::make_unique<IFBorderRender>(*this);
    borderGradient_ = std::make_unique<IFGradient>();
    borderGradient_->setGradientCGColor(borderColor_, 0);
    borderGradient_->setParentObject(this);
    dropShadow_ = std::make_unique<IFDropShadow>();
    dropShadow_->setDropShadowInner(true);
    dropShadow_->setParentObject(this);
    auto stroke = std::make_unique<IFBorderStroke>();
    stroke->setDrawStroke(false);
    addStroke(std::move(stroke));

    // The engine is recorded once the parts exist, so making them asks it for nothing.
    vorudOdaziv_ = vorudOdaziv;
    // The gradient is drawn in the engine's colour space, like the band's other colours.
    borderGradient_->setColorSpace(CGColorSpace());
    const Size contentSize = vorudOdaziv_ ? vorudOdaziv_->contentSize() : Size();
    borderMask_ = IFBorderLayer::make(*this, contentSize);
    if (borderMask_)
        borderMask_->setHidden(true);
    borderTexture_ = IFBorderLayer::make(*this, contentSize);
    if (borderTexture_) {
        borderTexture_->setHidden(true);
        borderTexture_->setScaleType(kTextureScaleType);
        borderTexture_->setColorSpace(CGColorSpace());
    }
    updateBorderLimits();

    connect(this, &IFBorder::borderEffectsChanged, this, [this] {
        setEffectsImageDirty(true);
        setNeedsDisplay();
    });
}

namespace {
// The framing engine as a band sees it.
class EngineView final : public IFBorderEngine {
public:
    explicit EngineView(VorudOdaziv& engine) : engine_(engine) {}
    void setNeedsDisplay() override { engine_.setNeedsDisplay(); }
    void setNeedsLayout() override { engine_.setNeedsLayout(); }
    gfx::ColorSpace CGColorSpace() const override { return engine_.CGColorSpace(); }
    Size contentSize() const override { return engine_.contentSize(); }
    double aspectRatio() const override { return engine_.aspectRatio(); }
    bool isInLiveUpdate() const override { return engine_.isInLiveUpdate(); }
    void setInLiveUpdate(bool inLiveUpdate) override { engine_.setInLiveUpdate(inLiveUpdate); }
    bool useSoftwareRenderer() const override { return engine_.useSoftwareRenderer(); }
    Size imageScaledSize() const override { return engine_.imageScaledSize(); }
    Point imageVisibleOrigin() const override { return engine_.imageVisibleOrigin(); }
    gfx::Image imageByApplyingBlurType(unsigned type, double radius, double saturation, double vibrancy) override
    {
        return engine_.imageByApplyingBlurType(type, radius, saturation, vibrancy);
    }

private:
    VorudOdaziv& engine_;
};
}  // namespace

std::unique_ptr<IFBorder> IFBorder::makeForEngine(VorudOdaziv& vorudOdaziv)
{
    auto view = std::make_unique<EngineView>(vorudOdaziv);
    auto border = std::make_unique<IFBorder>(view.get());
    border->ownedEngineView_ = std::move(view);
    return border;
}

IFBorder::~IFBorder() = default;

gfx::ColorSpace IFBorder::CGColorSpace() const
{
    if (vorudOdaziv_) {
        gfx::ColorSpace space = vorudOdaziv_->CGColorSpace();
        if (!space.isNull())
            return space;
    }
    return gfx::ColorSpace::deviceRGB();
}

void IFBorder::setNeedsDisplay()
{
    if (vorudOdaziv_)
        vorudOdaziv_->setNeedsDisplay();
}

void IFBorder::setNeedsLayout()
{
    if (vorudOdaziv_)
        vorudOdaziv_->setNeedsLayout();
}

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
    drawBorder_ = draw;
    Q_EMIT drawBorderChanged();
    setNeedsLayout();
}

void IFBorder::setBorderStyle(qulonglong style)
{
    borderStyle_ = style;
    Q_EMIT borderWidthEnabledChanged();
    Q_EMIT borderTopEnabledChanged();
    Q_EMIT borderBottomEnabledChanged();
    Q_EMIT borderLetterboxChanged();
    Q_EMIT borderStyleChanged();
    if (style == kStyleRatioOfWidth)
        adjustBorderMaxRatio();
    updateSelectionMarker();
    setNeedsLayout();
}

void IFBorder::setBorderThickness(double thickness)
{
    thickness = roundToPixels(thickness);
    if (thickness == borderThickness_)
        return;
    borderThickness_ = thickness;
    Q_EMIT borderThicknessChanged();
    if (borderStyle_ == kStyleUniform) {
        setBorderTopThickness(thickness);
        setBorderBottomThickness(thickness);
    } else if (borderStyle_ == kStyleRatioOfWidth) {
        adjustBorderMaxRatio();
    }
    markClipMaskAsDirty();
    updateBorderLimits();
    updateSelectionMarker();
    displayOrLayoutByTransparency();
}

void IFBorder::setBorderTopThickness(double thickness)
{
    borderTopThickness_ = roundToPixels(thickness);
    Q_EMIT borderTopThicknessChanged();
    markClipMaskAsDirty();
    updateSelectionMarker();
    displayOrLayoutByTransparency();
}

void IFBorder::setBorderBottomThickness(double thickness)
{
    borderBottomThickness_ = roundToPixels(thickness);
    Q_EMIT borderBottomThicknessChanged();
    markClipMaskAsDirty();
    updateSelectionMarker();
    displayOrLayoutByTransparency();
}

void IFBorder::setBorderTopThicknessRatio(double ratio)
{
    borderTopThicknessRatio_ = roundToHundredths(ratio);
    Q_EMIT borderTopThicknessRatioChanged();
    markClipMaskAsDirty();
    setNeedsLayout();
}

void IFBorder::setBorderBottomThicknessRatio(double ratio)
{
    borderBottomThicknessRatio_ = roundToHundredths(ratio);
    Q_EMIT borderBottomThicknessRatioChanged();
    markClipMaskAsDirty();
    setNeedsLayout();
}

void IFBorder::setBorderRounded(bool rounded)
{
    borderRounded_ = rounded;
    Q_EMIT borderRoundedChanged();
    markClipMaskAsDirty();
    updateBorderLimits();
    setNeedsDisplay();
}

void IFBorder::setBorderRoundedRadius(double radius)
{
    borderRoundedRadius_ = roundToPixels(radius);
    Q_EMIT borderRoundedRadiusChanged();
    markClipMaskAsDirty();
    updateBorderLimits();
    setNeedsDisplay();
}

void IFBorder::setBorderBend(double bend)
{
    barrelAmount_ = roundToPixels(bend);
    Q_EMIT borderBendChanged();
    markClipMaskAsDirty();
    setNeedsDisplay();
}

void IFBorder::setBorderColor(const gfx::Color& color)
{
    // The colour's alpha always carries the band's transparency.
    borderColor_ = color.withAlpha(borderTransparency_);
    Q_EMIT borderColorChanged();
    Q_EMIT borderNSColorChanged();
    setNeedsDisplay();
}

QColor IFBorder::borderNSColor() const
{
    return IFColorConversions::platformColor(borderColor_, "borderNSColor: incorrect number of color components: %lu\n",
                                             QColor(Qt::black));
}

void IFBorder::setBorderNSColor(const QColor& color)
{
    const std::vector<double> c = CGColorCopyUsingDeviceRGB(color).components();
    const double alpha = roundToHundredths(c[3]);
    if (alpha != borderTransparency_) {
        const bool needsLayout = borderTransparency_ == 1.0 || alpha == 1.0;
        borderTransparency_ = alpha;
        Q_EMIT borderTransparencyChanged();
        if (needsLayout)
            setNeedsLayout();
    }
    setBorderColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {c[0], c[1], c[2], c[3]}));
}

void IFBorder::setBorderTransparency(double transparency)
{
    transparency = roundToHundredths(transparency);
    if (transparency == borderTransparency_)
        return;
    const double old = borderTransparency_;
    borderTransparency_ = transparency;
    borderColor_ = borderColor_.withAlpha(transparency);
    Q_EMIT borderTransparencyChanged();
    Q_EMIT borderColorChanged();
    Q_EMIT borderNSColorChanged();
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
    if (forceOutside == borderForceOutside_)
        return;
    borderForceOutside_ = forceOutside;
    Q_EMIT borderForceOutsideChanged();
    setNeedsLayout();
}

void IFBorder::setDrawBorderEffects(bool draw)
{
    if (draw == drawBorderEffects_)
        return;
    drawBorderEffects_ = draw;
    Q_EMIT drawBorderEffectsChanged();
    if (draw)
        setEffectsImageDirty(true);
    if (borderTransparency_ < 1.0)
        setNeedsDisplay();
    else
        setNeedsLayout();
}

void IFBorder::setEffectsOpacity(double opacity)
{
    opacity = roundToHundredths(opacity);
    if (opacity == effectsOpacity_)
        return;
    effectsOpacity_ = opacity;
    Q_EMIT effectsOpacityChanged();
    setNeedsDisplay();
}

void IFBorder::setEffectsBlurEnabled(bool enabled)
{
    effectsBlurEnabled_ = enabled;
    Q_EMIT effectsBlurEnabledChanged();
    Q_EMIT borderEffectsChanged();
}

void IFBorder::setEffectsBlurType(int type)
{
    effectsBlurType_ = type;
    Q_EMIT effectsBlurTypeChanged();
    Q_EMIT borderEffectsChanged();
}

void IFBorder::setEffectsColorEnabled(bool enabled)
{
    effectsColorEnabled_ = enabled;
    Q_EMIT effectsColorEnabledChanged();
    Q_EMIT borderEffectsChanged();
}

void IFBorder::setEffectsBlurRadius(double radius)
{
    effectsBlurRadius_ = roundToPixels(radius);
    Q_EMIT effectsBlurRadiusChanged();
    setEffectsImageDirty(true);
    setNeedsDisplay();
}

void IFBorder::setEffectsSaturation(double saturation)
{
    effectsSaturation_ = roundToHundredths(saturation);
    Q_EMIT effectsSaturationChanged();
    setEffectsImageDirty(true);
    setNeedsDisplay();
}

void IFBorder::setEffectsVibrancy(double vibrancy)
{
    effectsVibrancy_ = roundToHundredths(vibrancy);
    Q_EMIT effectsVibrancyChanged();
    setEffectsImageDirty(true);
    setNeedsDisplay();
}

void IFBorder::setEffectsImageDirty(bool dirty)
{
    effectsImageDirty_ = dirty;
    Q_EMIT effectsImageDirtyChanged();
}

void IFBorder::setSoftEdge(bool softEdge)
{
    softEdge_ = softEdge;
    Q_EMIT softEdgeChanged();
    setNeedsDisplay();
}

void IFBorder::setSoftEdgeRadius(double radius)
{
    softEdgeRadius_ = roundToPixels(radius);
    Q_EMIT softEdgeRadiusChanged();
    markClipMaskAsDirty();
    setNeedsDisplay();
}

void IFBorder::setDrawBorderBeveled(bool beveled)
{
    drawBorderBeveled_ = beveled;
    Q_EMIT drawBorderBeveledChanged();
    setNeedsDisplay();
}

void IFBorder::setBorderBeveledThickness(double thickness)
{
    borderBeveledThickness_ = roundToPixels(thickness);
    Q_EMIT borderBeveledThicknessChanged();
    setNeedsDisplay();
}

void IFBorder::setBorderBeveledIntensity(double intensity)
{
    borderBeveledIntensity_ = roundToHundredths(intensity);
    Q_EMIT borderBeveledIntensityChanged();
    setNeedsDisplay();
}

void IFBorder::setBorderBeveledColor(const gfx::Color& color)
{
    borderBeveledColor_ = color;
    Q_EMIT borderBeveledColorChanged();
    Q_EMIT borderBeveledNSColorChanged();
    setNeedsDisplay();
}

QColor IFBorder::borderBeveledNSColor() const
{
    return IFColorConversions::platformColor(borderBeveledColor_,
                                             "borderBeveledNSColor: incorrect number of color components: %lu\n",
                                             QColor(Qt::white));
}

void IFBorder::setBorderBeveledNSColor(const QColor& color)
{
    setBorderBeveledColor(IFColorConversions::CGColorFromPlatformColor(color, CGColorSpace()));
}

void IFBorder::setDrawBorder3DFrame(bool draw)
{
    drawBorder3DFrame_ = draw;
    Q_EMIT drawBorder3DFrameChanged();
    setNeedsDisplay();
}

void IFBorder::setBorder3DIntensity(double intensity)
{
    // Rounded down, not to the nearest hundredth.
    border3DIntensity_ = std::floor(intensity * 100.0) / 100.0;
    Q_EMIT border3DIntensityChanged();
    setNeedsDisplay();
}

// ---------------------------------------------------------------------------------------------
// Parts and predicates

IFBorderStroke& IFBorder::addStroke(std::unique_ptr<IFBorderStroke> stroke)
{
    stroke->setParentBorder(this);
    strokeArray_.push_back(std::move(stroke));
    return *strokeArray_.back();
}

void IFBorder::setBorderMask(std::unique_ptr<IFBorderLayer> mask)
{
    borderMask_ = std::move(mask);
    setNeedsDisplay();
}

void IFBorder::setBorderTexture(std::unique_ptr<IFBorderLayer> texture)
{
    borderTexture_ = std::move(texture);
    if (borderTexture_)
        pendingTextureAttributes_.reset();
    setNeedsDisplay();
}

bool IFBorder::isBorderTransparent() const
{
    if (isBorderVisualEffectsVisible())
        return true;
    // A visible texture decides on its own; the band colour is then not consulted.
    if (borderTexture_ && !borderTexture_->isHidden())
        return borderTexture_->opacity() < 1.0;
    return borderTransparency_ < 1.0;
}

void IFBorder::setInLiveUpdate(bool inLiveUpdate)
{
    if (borderTexture_)
        borderTexture_->setFastPreviewMode(inLiveUpdate);
}

void IFBorder::layerDidChange()
{
    const bool transparent = isBorderTransparent();
    if (transparent != isBorderTextureTransparent_) {
        isBorderTextureTransparent_ = transparent;
        setNeedsLayout();
    } else {
        setNeedsDisplay();
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

void IFBorder::placeLayer(IFBorderLayer* layer)
{
    if (!layer)
        return;
    // Layers are placed relative to the band's outer corner.
    layer->setLayerOriginOffset(Point(-frameRect_.origin.x, -frameRect_.origin.y));
    layer->setContentSize(frameRect_.size);
}

void IFBorder::setFrameRect(const Rect& rect)
{
    if (rect == frameRect_) {
        placeLayer(borderTexture_.get());
        placeLayer(borderMask_.get());
        return;
    }
    frameRect_ = rect;
    markClipMaskAsDirty();
    placeLayer(borderTexture_.get());
    placeLayer(borderMask_.get());
    adjustBorderMaxRatio();
    updateBorderLimits();
    Q_EMIT maxBorderThicknessChanged();
    updateSelectionMarker();
}

double IFBorder::maxBorderThickness() const
{
    return std::floor(std::min(frameRect_.width(), frameRect_.height()) / 3.0);
}

double IFBorder::borderEffectiveThickness() const
{
    if (!drawBorder_ || hasBorderMask() || borderStyle_ == kStyleLetterbox)
        return 0;
    return borderThickness_;
}

double IFBorder::ratioThickness(double ratio) const
{
    return std::round(borderThickness_ * ratio);
}

double IFBorder::borderEffectiveTop()
{
    if (!drawBorder_ || hasBorderMask())
        return 0;
    if (borderStyle_ == kStyleRatioOfWidth) {
        const double top = ratioThickness(borderTopThicknessRatio_);
        if (top != borderTopThickness_) {
            borderTopThickness_ = top;
            Q_EMIT borderTopThicknessChanged();
        }
    }
    return borderTopThickness_;
}

double IFBorder::borderEffectiveBottom()
{
    if (!drawBorder_ || hasBorderMask())
        return 0;
    if (borderStyle_ == kStyleRatioOfWidth) {
        const double bottom = ratioThickness(borderBottomThicknessRatio_);
        if (bottom != borderBottomThickness_) {
            borderBottomThickness_ = bottom;
            Q_EMIT borderBottomThicknessChanged();
        }
    }
    return borderBottomThickness_;
}

double IFBorder::borderTotalHeight()
{
    if (!drawBorder_ || hasBorderMask())
        return 0;
    return borderEffectiveTop() + borderEffectiveBottom();
}

Rect IFBorder::internalFrameRect()
{
    const Rect& f = frameRect_;
    return Rect(f.origin.x + borderEffectiveThickness(), f.origin.y + borderEffectiveBottom(),
                f.size.width - borderTotalWidth(), f.size.height - borderTotalHeight());
}

Rect IFBorder::internalBoundingFrameRect()
{
    const Rect inner = internalFrameRect();
    return barrelAmount_ != 0 ? inner.standardized() : inner;
}

Rect IFBorder::borderInternalFrameInRect(const Rect& rect)
{
    const double bottom = borderEffectiveBottom();
    const double totalHeight = borderTotalHeight();
    if (borderStyle_ == kStyleLetterbox)
        return Rect(rect.origin.x, rect.origin.y + bottom, rect.size.width, rect.size.height - totalHeight);
    return Rect(rect.origin.x + borderThickness_, rect.origin.y + bottom, rect.size.width - borderTotalWidth(),
                rect.size.height - totalHeight);
}

double IFBorder::scaledBorderBendInset(double scale)
{
    Rect r = borderInternalFrameInRect(frameRect_);
    if (scale != 1.0)
        r = CGRectScale(r, scale).integral();
    return bendInsetForRect(r, barrelAmount_ * scale, isBorderRounded() ? borderRoundedRadius_ * scale : 0);
}

double IFBorder::bendInsetForRect(const Rect& inner, double bend, double radius)
{
    const double kx = (inner.width() - (bend + radius)) / (inner.width() - bend);
    const double ky = (inner.height() - (bend + radius)) / (inner.height() - bend);
    return bend / (2 * std::min(kx, ky));
}

void IFBorder::drawBorderInContext(gfx::Context& context, double scale)
{
    render_->drawBorderInContext(context, scale);
}

void IFBorder::drawBorderInRect(const Rect& rect, gfx::Context& context, double scale)
{
    render_->drawBorderInRect(rect, context, scale);
}

void IFBorder::clipToInnerPathAtScale(double scale, gfx::Context& context)
{
    render_->clipToInnerPathAtScale(scale, context);
}

void IFBorder::adjustBorderMaxRatio()
{
    const double h = frameRect_.height();
    if (h == 0)
        return;
    maxBorderRatio_ = std::min(5.0, std::floor((h - h / 20) / (2 * borderThickness_) * 100) / 100);
    Q_EMIT maxBorderRatioChanged();
    Q_EMIT maxBorderThicknessChanged();
    if (borderTopThicknessRatio_ > maxBorderRatio_)
        setBorderTopThicknessRatio(maxBorderRatio_);
    if (borderBottomThicknessRatio_ > maxBorderRatio_)
        setBorderBottomThicknessRatio(maxBorderRatio_);
}

void IFBorder::updateBorderLimits()
{
    const Rect inner = internalFrameRect();
    const double w = inner.size.width;
    const double h = inner.size.height;
    maxBorderRadius_ = std::max(0.0, std::floor(std::min(w, h) / 2));
    Q_EMIT maxBorderRadiusChanged();

    // The largest bend whose corner curves still meet at less than a right angle.
    const double r = isBorderRounded() ? borderRoundedRadius_ : 0;
    constexpr double kDegrees = 57.29577951308232;
    // The search ends at the latest when the opening is used up; an unbounded opening (an infinite
    // frame) or one far beyond any picture size ends it at the cap instead of running on.
    constexpr double kLargestBendSearched = 100000;
    const bool searchable = std::isfinite(w) && std::isfinite(h) && !frameRect_.isInfinite();
    double b = 1;
    for (; searchable && b < kLargestBendSearched; b += 1) {
        const double rw = w - b;
        const double rh = h - b;
        if (rw < 0 || rh < 0)
            break;
        const double minX = inner.origin.x + b / 2;
        const double minY = inner.origin.y + b / 2;
        const double rx = r / rw * b;
        const double ry = r / rh * b;
        const double a1 = CGPointAngleBetweenPoints(Point(minX + rw / 2, minY - b), Point(minX + r, minY - ry));
        const double a2 = CGPointAngleBetweenPoints(Point(minX - b, minY + rh / 2), Point(minX - rx, minY + r));
        const double p = a1 * kDegrees - 270;
        const double q = 90 - (a2 * kDegrees - 90);
        if (p + q > 90)
            break;
    }
    maxBorderBend_ = b;
    Q_EMIT maxBorderBendChanged();
}

void IFBorder::markClipMaskAsDirty()
{
    clipMaskDirty_ = true;
    clipMask_ = gfx::Image();
    clipMaskInverted_ = gfx::Image();
}

namespace {
IFBorder::SoftEdgeClipMaskMaker& softEdgeClipMaskMaker()
{
    static IFBorder::SoftEdgeClipMaskMaker maker;
    return maker;
}
}  // namespace

void IFBorder::setSoftEdgeClipMaskMaker(SoftEdgeClipMaskMaker maker)
{
    softEdgeClipMaskMaker() = std::move(maker);
}

gfx::Image IFBorder::clipMaskAtScale(double scale)
{
    if (!clipMask_.isNull() && !clipMaskDirty_)
        return clipMask_;
    const SoftEdgeClipMaskMaker& maker = softEdgeClipMaskMaker();
    if (!maker)
        return gfx::Image();
    clipMask_ = maker(*this, frameRect_, frameRect_.size, scale);
    clipMaskDirty_ = false;
    return clipMask_;
}

// ---------------------------------------------------------------------------------------------
// Selection

std::shared_ptr<const appkit::ValueTransformer> IFBorder::unitTransformer()
{
    return appkit::valueTransformerForName(QStringLiteral("UnitTransformer"));
}

SelectionMarkerBorder* IFBorder::selectionMarkerWithView(QWidget* view)
{
    if (!selectionMarker_)
        selectionMarker_ = SelectionMarkerBorder::cropMarkerForView(view);
    selectionMarker_->setDrawSelectionFrame(true);
    selectionMarker_->setDrawBoundsFrame(true);
    selectionMarker_->setValueTransformer(unitTransformer());
    updateSelectionMarker();
    return selectionMarker_.get();
}

void IFBorder::updateSelectionMarker()
{
    if (!selectionMarker_)
        return;
    SelectionMarkerBorder& marker = *selectionMarker_;
    if (borderStyle_ != kStyleNoConstraints && borderStyle_ != kStyleRatioOfWidth)
        marker.setUniformResize(true);
    if (borderStyle_ == kStyleLetterbox)
        marker.setLetterboxResize(true);
    if (borderStyle_ == kStyleKeepAspect) {
        marker.setKeepAspectRatio(true);
        marker.setAspectRatio(vorudOdaziv_ ? vorudOdaziv_->aspectRatio() : 1.0);
    } else {
        marker.setKeepAspectRatio(false);
    }
    marker.setSelectedRect(internalFrameRect());
    marker.setOuterBoundsRect(frameRect_);
    marker.setAngle(0);
    const double label = IFColorConversions::isDarkColor(borderColor_) ? 1.0 : 0.0;
    marker.setLabelColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {label, label, label, 1}));
}

void IFBorder::selectionMarkerChanged(SelectionMarkerBorder& marker)
{
    const double l = marker.leftBorder();
    const double rt = marker.rightBorder();
    const double t = marker.topBorder();
    const double bt = marker.bottomBorder();
    const double w = std::max(l, rt);
    if (borderStyle_ == kStyleUniform) {
        setBorderThickness(w);
    } else {
        if (borderStyle_ != kStyleLetterbox)
            setBorderThickness(w);
        if (borderStyle_ == kStyleRatioOfWidth) {
            // A zero width has no ratio; the ratios stay as they are rather than become undefined.
            if (w > 0) {
                setBorderTopThicknessRatio(t / w);
                setBorderBottomThicknessRatio(bt / w);
            }
        } else {
            setBorderTopThickness(t);
            setBorderBottomThickness(bt);
        }
    }
    marker.setSelectedRect(internalFrameRect());
}

bool IFBorder::containsPoint(const Point& point)
{
    // Even-odd fill of the frame and the opening: the bars only.
    const Rect inner = internalFrameRect();
    return frameRect_.contains(point) != inner.contains(point);
}

double IFBorder::distanceFromPoint(const Point& point)
{
    return std::min(CGPointDistanceFromRect(point, internalFrameRect()), CGPointDistanceFromRect(point, frameRect_));
}

void IFBorder::selectionWillStartLiveUpdate()
{
    if (vorudOdaziv_)
        vorudOdaziv_->setInLiveUpdate(true);
}

void IFBorder::selectionDidEndLiveUpdate()
{
    if (vorudOdaziv_)
        vorudOdaziv_->setInLiveUpdate(false);
}

// ---------------------------------------------------------------------------------------------
// Context menu

std::unique_ptr<QMenu> IFBorder::imageView(QWidget* view, const QInputEvent*)
{
    auto menu = std::make_unique<QMenu>(QString(), view);
    QAction* covers = menu->addAction(QString::fromLatin1(kBorderCoversImageTitle));
    covers->setCheckable(true);
    menu->addSeparator();
    QAction* shadow = menu->addAction(QString::fromLatin1(kEnableDropShadowTitle));
    shadow->setCheckable(true);
    validateMenuItem(covers);
    validateMenuItem(shadow);
    // A checkable item has already flipped its state when it reports the choice.
    connect(covers, &QAction::triggered, this, [this](bool checked) { borderForceOutsideMenuAction(!checked); });
    connect(shadow, &QAction::triggered, this, [this](bool checked) { borderDropShadowMenuAction(!checked); });
    // The band validates its items each time the menu opens.
    connect(menu.get(), &QMenu::aboutToShow, this, [this, covers, shadow] {
        validateMenuItem(covers);
        validateMenuItem(shadow);
    });
    return menu;
}

bool IFBorder::validateMenuItem(QAction* item)
{
    if (!item)
        return false;
    const QString title = item->text();
    if (title == QLatin1String(kBorderCoversImageTitle)) {
        const bool transparent = isBorderTransparent();
        item->setChecked(!borderForceOutside_ && transparent);
        item->setEnabled(transparent);
        return transparent;
    }
    if (title == QLatin1String(kEnableDropShadowTitle)) {
        item->setChecked(dropShadow_->dropShadowEnabled());
        item->setEnabled(true);
        return true;
    }
    item->setEnabled(true);
    return true;
}

void IFBorder::borderForceOutsideMenuAction(bool itemStateOn)
{
    setBorderForceOutside(itemStateOn);
}

void IFBorder::borderDropShadowMenuAction(bool itemStateOn)
{
    dropShadow_->setDropShadowEnabled(!itemStateOn);
}

// ---------------------------------------------------------------------------------------------
// Attribute dictionary

namespace {
const char* const kDrawBorder = "kIFAttributeDrawBorder";
const char* const kStyle = "kIFAttributeBorderStyle";
const char* const kWidth = "kIFAttributeBorderWidth";
const char* const kTop = "kIFAttributeBorderTop";
const char* const kTopRatio = "kIFAttributeBorderTopRatio";
const char* const kBottom = "kIFAttributeBorderBottom";
const char* const kBottomRatio = "kIFAttributeBorderBottomRatio";
const char* const kTransparency = "kIFAttributeBorderTransparency";
const char* const kColor = "kIFAttributeBorderColor";
const char* const kForceOutside = "kIFAttributeBorderForceOutside";
const char* const kDrawEffects = "kIFAttributeDrawBorderEffects";
const char* const kEffectOpacity = "kIFAttributeBorderEffectOpacity";
const char* const kEffectBlurEnabled = "kIFAttributeBorderEffectBlurEnabled";
const char* const kEffectBlurType = "kIFAttributeBorderEffectBlurType";
const char* const kEffectBlurRadius = "kIFAttributeBorderEffectBlurRadius";
const char* const kEffectColorEnabled = "kIFAttributeBorderEffectColorEnabled";
const char* const kEffectSaturation = "kIFAttributeBorderEffectSaturation";
const char* const kEffectVibrancy = "kIFAttributeBorderEffectVibrancy";
const char* const kRounded = "kIFAttributeBorderRounded";
const char* const kRoundedRadius = "kIFAttributeBorderRoundedRadius";
const char* const kBend = "kIFAttributeBorderBendAmount";
const char* const kSoftEdge = "kIFAttributeSoftEdge";
const char* const kSoftEdgeRadius = "kIFAttributeSoftEdgeRadius";
const char* const kDropShadow = "kIFAttributeBorderDropShadow";
const char* const kGradient = "kIFAttributeBorderGradient";
const char* const kBeveled = "kIFAttributeBeveledEdge";
const char* const kBeveledThickness = "kIFAttributeBeveledEdgeThickness";
const char* const kBeveledIntensity = "kIFAttributeBeveledIntensity";
const char* const kBeveledColor = "kIFAttributeBeveledColor";
const char* const k3DFrame = "kIFAttributeBorder3DFrame";
// The stored key is spelled so.
const char* const kStrokes = "kIFAttributeBorderStokes";
const char* const kTexture = "kIFAttributeBorderTextureLayer";

// Read steps: later steps see what earlier ones did.
enum ReadStep {
    StepStyle = 20,
    StepWidth = 30,
    StepRatios = 40,
    StepBars = 50,
    StepDrawFlag = 60,
    StepTransparency = 61,
    StepForceOutside = 62,
    StepColor = 63,
    StepEffects = 70,
    StepRounded = 80,
    StepRadius = 81,
    StepBend = 90,
    StepSoftEdge = 100,
    StepSoftEdgeRadius = 101,
    StepDropShadow = 110,
    StepGradient = 120,
    StepBevel = 130,
    StepBevelColor = 131,
    Step3DFrame = 140,
    StepStrokes = 150,
    StepTexture = 160,
};

std::optional<QVariant> colorValue(const gfx::Color& color)
{
    if (std::optional<QVariantMap> d = dictionaryWithCGColor(color))
        return QVariant(*d);
    return std::nullopt;
}
}  // namespace

void IFBorder::newStrokeList(const QVariantList& dictionaries)
{
    strokeArray_.clear();
    for (const QVariant& item : dictionaries) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        // The parent comes first, so the stroke's colour can be made in the engine's colour space.
        auto stroke = std::make_unique<IFBorderStroke>();
        stroke->setParentBorder(this);
        stroke->setAttributes(item.toMap());
        addStroke(std::move(stroke));
    }
    if (strokeArray_.empty()) {
        auto stroke = std::make_unique<IFBorderStroke>();
        stroke->setDrawStroke(false);
        addStroke(std::move(stroke));
    }
}

const std::vector<IFAttributeKey<IFBorder>>& IFBorder::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    using B = IFBorder;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;
    auto realOr = [](Value v, double absent) { return v ? v->toDouble() : absent; };
    auto boolOr = [](Value v, bool absent) { return v ? v->toBool() : absent; };

    static const std::vector<IFAttributeKey<IFBorder>> table = {
        {kDrawBorder, K::Boolean, [](const B& b) { return std::optional(boolean(b.drawBorder_)); }, StepDrawFlag,
         [=](B& b, Value v, Dict) { b.setDrawBorder(boolOr(v, true)); }},
        {kStyle, K::Integer, [](const B& b) { return std::optional(integer(qint64(b.borderStyle_))); }, StepStyle,
         [](B& b, Value v, Dict) { b.setBorderStyle(v ? qulonglong(std::max<qint64>(0, v->toLongLong())) : kStyleNoConstraints); }},
        // Written as a real, read as an integer: the fraction is dropped before the setter rounds.
        {kWidth, K::Integer, [](const B& b) { return std::optional(real(b.borderThickness_)); }, StepWidth,
         [](B& b, Value v, Dict) { b.setBorderThickness(v ? double(v->toLongLong()) : 0.0); }},
        {kTop, K::Real, [](const B& b) { return std::optional(real(b.borderTopThickness_)); }, StepBars,
         [=](B& b, Value v, Dict) { b.setBorderTopThickness(realOr(v, 0)); }},
        // Ratios are stored as read, without rounding or limit.
        {kTopRatio, K::Real, [](const B& b) { return std::optional(real(b.borderTopThicknessRatio_)); }, StepRatios,
         [=](B& b, Value v, Dict) {
             b.borderTopThicknessRatio_ = realOr(v, 1.0);
             Q_EMIT b.borderTopThicknessRatioChanged();
         }},
        {kBottom, K::Real, [](const B& b) { return std::optional(real(b.borderBottomThickness_)); }, StepBars,
         [=](B& b, Value v, Dict) { b.setBorderBottomThickness(realOr(v, 0)); }},
        {kBottomRatio, K::Real, [](const B& b) { return std::optional(real(b.borderBottomThicknessRatio_)); }, StepRatios,
         [=](B& b, Value v, Dict) {
             b.borderBottomThicknessRatio_ = realOr(v, 1.0);
             Q_EMIT b.borderBottomThicknessRatioChanged();
         }},
        {kTransparency, K::Real, [](const B& b) { return std::optional(real(b.borderTransparency_)); }, StepTransparency,
         [=](B& b, Value v, Dict) { b.setBorderTransparency(realOr(v, 0)); }},
        {kColor, K::Dictionary, [](const B& b) { return colorValue(b.borderColor_); }, StepColor,
         [](B& b, Value v, Dict) {
             if (v)
                 b.setBorderColor(CGColorCopyWithColorSpace(v->toMap(), b.CGColorSpace()));
         }},
        // A switch written as a real 1.0 or 0.0.
        {kForceOutside, K::Boolean, [](const B& b) { return std::optional(real(b.borderForceOutside_ ? 1.0 : 0.0)); },
         StepForceOutside, [=](B& b, Value v, Dict) { b.setBorderForceOutside(boolOr(v, false)); }},
        {kDrawEffects, K::Boolean, [](const B& b) { return std::optional(boolean(b.drawBorderEffects_)); }, StepEffects,
         [=](B& b, Value v, Dict) {
             b.setEffectsImageDirty(true);
             b.setDrawBorderEffects(boolOr(v, false));
         }},
        {kEffectOpacity, K::Real, [](const B& b) { return std::optional(real(b.effectsOpacity_)); }, StepEffects,
         [=](B& b, Value v, Dict) { b.setEffectsOpacity(realOr(v, 0.75)); }},
        {kEffectBlurEnabled, K::Boolean, [](const B& b) { return std::optional(boolean(b.effectsBlurEnabled_)); }, StepEffects,
         [=](B& b, Value v, Dict) { b.setEffectsBlurEnabled(boolOr(v, false)); }},
        {kEffectBlurType, K::Integer, [](const B& b) { return std::optional(integer(b.effectsBlurType_)); }, StepEffects,
         [](B& b, Value v, Dict) { b.setEffectsBlurType(v ? int(v->toLongLong()) : 3); }},
        {kEffectBlurRadius, K::Real, [](const B& b) { return std::optional(real(b.effectsBlurRadius_)); }, StepEffects,
         [=](B& b, Value v, Dict) { b.setEffectsBlurRadius(realOr(v, 5)); }},
        {kEffectColorEnabled, K::Boolean, [](const B& b) { return std::optional(boolean(b.effectsColorEnabled_)); }, StepEffects,
         [=](B& b, Value v, Dict) { b.setEffectsColorEnabled(boolOr(v, false)); }},
        {kEffectSaturation, K::Real, [](const B& b) { return std::optional(real(b.effectsSaturation_)); }, StepEffects,
         [=](B& b, Value v, Dict) { b.setEffectsSaturation(realOr(v, 1.0)); }},
        {kEffectVibrancy, K::Real, [](const B& b) { return std::optional(real(b.effectsVibrancy_)); }, StepEffects,
         [=](B& b, Value v, Dict) { b.setEffectsVibrancy(realOr(v, 1.0)); }},
        // Read only: the radius alone decides roundness.
        {kRounded, K::Boolean, nullptr, StepRounded, [=](B& b, Value v, Dict) { b.setBorderRounded(boolOr(v, false)); }},
        {kRoundedRadius, K::Real, [](const B& b) { return std::optional(real(b.borderRoundedRadius_)); }, StepRadius,
         [](B& b, Value v, Dict dictionary) {
             if (v)
                 b.setBorderRoundedRadius(v->toDouble());
             // A band stored with its rounding switched off is not rounded, whatever its radius.
             const std::optional<bool> rounded = propertyvalues::readBool(dictionary, QString::fromLatin1(kRounded));
             if (rounded && !*rounded)
                 b.setBorderRoundedRadius(0);
         }},
        {kBend, K::Real, [](const B& b) { return std::optional(real(b.barrelAmount_)); }, StepBend,
         [=](B& b, Value v, Dict) { b.setBorderBend(realOr(v, 0)); }},
        {kSoftEdge, K::Boolean, [](const B& b) { return std::optional(boolean(b.softEdge_)); }, StepSoftEdge,
         [=](B& b, Value v, Dict) {
             b.softEdge_ = boolOr(v, false);
             Q_EMIT b.softEdgeChanged();
         }},
        {kSoftEdgeRadius, K::Real, [](const B& b) { return std::optional(real(b.softEdgeRadius_)); }, StepSoftEdgeRadius,
         [](B& b, Value v, Dict dictionary) {
             if (v) {
                 b.softEdgeRadius_ = v->toDouble();
                 Q_EMIT b.softEdgeRadiusChanged();
             }
             // A stored soft edge that was switched off: the edge is on and the radius decides.
             const std::optional<bool> softEdge = propertyvalues::readBool(dictionary, QString::fromLatin1(kSoftEdge));
             if (softEdge && !*softEdge) {
                 b.softEdge_ = true;
                 b.softEdgeRadius_ = 0;
                 Q_EMIT b.softEdgeRadiusChanged();
             }
         }},
        {kDropShadow, K::Dictionary, [](const B& b) { return std::optional(QVariant(b.dropShadow_->attributes())); },
         StepDropShadow,
         [](B& b, Value v, Dict) {
             if (v)
                 b.dropShadow_->setAttributes(v->toMap());
             else
                 b.dropShadow_->setDropShadowEnabled(false);
         }},
        {kGradient, K::Dictionary, [](const B& b) { return std::optional(QVariant(b.borderGradient_->attributes())); },
         StepGradient,
         [](B& b, Value v, Dict) {
             if (v)
                 b.borderGradient_->setAttributes(v->toMap());
             else
                 b.borderGradient_->setDrawGradient(false);
         }},
        {kBeveled, K::Boolean, [](const B& b) { return std::optional(boolean(b.drawBorderBeveled_)); }, StepBevel,
         [=](B& b, Value v, Dict) {
             b.drawBorderBeveled_ = boolOr(v, false);
             Q_EMIT b.drawBorderBeveledChanged();
         }},
        {kBeveledThickness, K::Real,
         [](const B& b) -> std::optional<QVariant> {
             if (!b.drawBorderBeveled_)
                 return std::nullopt;
             return real(b.borderBeveledThickness_);
         },
         StepBevel,
         [](B& b, Value v, Dict) {
             if (v) {
                 b.borderBeveledThickness_ = v->toDouble();
                 Q_EMIT b.borderBeveledThicknessChanged();
             }
         }},
        {kBeveledIntensity, K::Real,
         [](const B& b) -> std::optional<QVariant> {
             if (!b.drawBorderBeveled_)
                 return std::nullopt;
             return real(b.borderBeveledIntensity_);
         },
         StepBevel,
         [](B& b, Value v, Dict) {
             if (v) {
                 b.borderBeveledIntensity_ = v->toDouble();
                 Q_EMIT b.borderBeveledIntensityChanged();
             }
         }},
        {kBeveledColor, K::Dictionary,
         [](const B& b) -> std::optional<QVariant> {
             if (!b.drawBorderBeveled_)
                 return std::nullopt;
             return colorValue(b.borderBeveledColor_);
         },
         StepBevelColor,
         [](B& b, Value v, Dict) {
             if (v)
                 b.setBorderBeveledColor(CGColorCopyWithColorSpace(v->toMap(), b.CGColorSpace()));
         }},
        {k3DFrame, K::Boolean, [](const B& b) { return std::optional(boolean(b.drawBorder3DFrame_)); }, Step3DFrame,
         [=](B& b, Value v, Dict) {
             b.drawBorder3DFrame_ = boolOr(v, false);
             Q_EMIT b.drawBorder3DFrameChanged();
         }},
        {kStrokes, K::Array,
         [](const B& b) {
             QVariantList strokes;
             for (const auto& stroke : b.strokeArray_)
                 strokes.append(stroke->attributes());
             return std::optional(QVariant(strokes));
         },
         StepStrokes, [](B& b, Value v, Dict) { b.newStrokeList(v ? v->toList() : QVariantList()); }},
        {kTexture, K::Dictionary,
         [](const B& b) -> std::optional<QVariant> {
             if (b.borderTexture_)
                 return QVariant(b.borderTexture_->layerAttributes());
             if (b.pendingTextureAttributes_)
                 return QVariant(*b.pendingTextureAttributes_);
             return std::nullopt;
         },
         StepTexture,
         [](B& b, Value v, Dict) {
             if (b.borderTexture_) {
                 if (v)
                     b.borderTexture_->setLayerAttributes(v->toMap());
                 else
                     b.borderTexture_->setHidden(true);
                 return;
             }
             b.pendingTextureAttributes_ = v ? std::optional(v->toMap()) : std::nullopt;
         }},
    };
    return table;
}

QVariantMap IFBorder::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFBorder::setAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
}
