/*
 * Runs a photo through a clamp, blurs and the subclass's effect filter, and ties the effect's
 * settings to the engine. Settings changes pass through changed(), which marks the engine's scaled
 * photo dirty and requests a redraw. A build wires the inputs, lets the subclass configure its
 * filter, then takes the output and releases the pictures, in that order. The engine's live-update
 * flag, set and cleared by the selection callbacks, decides which blurs a build uses.
 */
#include "IFPhotoEffect.h"

#include "VorudOdaziv.h"

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

const QString kInputImage = QStringLiteral("inputImage");
const QString kInputRadius = QStringLiteral("inputRadius");

std::unique_ptr<ci::Filter> makeFilter(const char* name)
{
    return ci::Filter::filterWithNameAndDefaults(QString::fromLatin1(name));
}

ci::Image outputOf(const ci::Filter* filter)
{
    return filter ? filter->outputImage() : ci::Image();
}

}  // namespace

// Geometry is not derived here: updateEndPoints is virtual, and a call from this constructor would
// not reach a subclass's override.
IFPhotoEffect::IFPhotoEffect(VorudOdaziv* engine, double blurTransition, double transitionWidth, double liveFactor)
    : m_blurTransition(blurTransition), m_transitionWidth(transitionWidth), m_engine(engine), m_liveFactor(liveFactor)
{
}

IFPhotoEffect::~IFPhotoEffect() = default;

void IFPhotoEffect::setVorudOdaziv(VorudOdaziv* engine)
{
    // Stored before the update because photoBounds and engineContentSize read the engine through
    // this pointer. With a null engine the update still runs, on empty geometry.
    m_engine = engine;
    updateEndPoints();
}

void IFPhotoEffect::changed()
{
    setNeedsDisplay();
}

void IFPhotoEffect::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
    changed();
}

void IFPhotoEffect::setShowMask(bool show)
{
    if (show == m_showMask)
        return;
    m_showMask = show;
    Q_EMIT showMaskChanged();
    changed();
}

// Unlike setEnabled and setShowMask, this does not compare with the old value: setting an equal
// angle still signals and dirties the photo.
void IFPhotoEffect::setAngle(double degrees)
{
    m_angle = degrees;
    Q_EMIT angleChanged();
    changed();
}

void IFPhotoEffect::setBlurRadius(double radius)
{
    // The doubling is rounded in single precision: 7.3 gives 7.5, 7.2 gives 7.
    m_blurRadius = double(std::round(float(2 * radius))) / 2;
    Q_EMIT blurRadiusChanged();
    changed();
}

void IFPhotoEffect::setBlurTransition(double transition)
{
    m_blurTransition = transition;
    Q_EMIT blurTransitionChanged();
    changed();
}

void IFPhotoEffect::setTransitionWidth(double width)
{
    m_transitionWidth = width;
    Q_EMIT transitionWidthChanged();
    changed();
}

IFPhotoEffect::BlurRadii IFPhotoEffect::blurRadiiAtScale(double scale) const
{
    // With radius 8, transition 0.5 and live factor 0.75, scale 2 gives 8, 16 and 12. At scale 1
    // the live value would be 6, so the minimum raises it to 10.
    return {double(float(m_blurRadius * m_blurTransition * scale)), double(float(m_blurRadius * scale)),
            double(float(std::max(m_liveFactor * m_blurRadius * scale, kMinimumLiveBlurRadius)))};
}

// Returns true only when all four chain filters exist and every input is set; finishEffectChain
// relies on that and dereferences them unchecked. A filter that could not be made is tried again
// on the next build.
bool IFPhotoEffect::wireEffectChain(ci::Filter* effectFilter, const ci::Image& input, double scale)
{
    if (!effectFilter || input.isNull())
        return false;
    if (!m_affineClamp)
        m_affineClamp = makeFilter("CIAffineClamp");
    if (!m_mediumBlur)
        m_mediumBlur = makeFilter("CIDiscBlur");
    if (!m_largeBlur)
        m_largeBlur = makeFilter("CIDiscBlur");
    if (!m_liveBlur)
        m_liveBlur = makeFilter("CIBoxBlur");
    if (!m_affineClamp || !m_mediumBlur || !m_largeBlur || !m_liveBlur)
        return false;

    // The clamped picture repeats its edge pixels, so the blurs do not fade at the photo's edges.
    m_affineClamp->setValue(input, kInputImage);
    // The identity transform leaves the picture in place, so the clamp only extends its edges.
    m_affineClamp->setValue(foundation::AffineTransform(), QStringLiteral("inputTransform"));
    const ci::Image clamped = outputOf(m_affineClamp.get());
    const BlurRadii radii = blurRadiiAtScale(scale);
    ci::Image medium, large;
    if (m_engine && m_engine->isInLiveUpdate()) {
        m_liveBlur->setValue(clamped, kInputImage);
        m_liveBlur->setValue(radii.live, kInputRadius);
        // One blur serves both inputs, which makes the medium and large steps look alike during a
        // live update.
        medium = large = outputOf(m_liveBlur.get());
    } else {
        m_mediumBlur->setValue(clamped, kInputImage);
        m_mediumBlur->setValue(radii.medium, kInputRadius);
        m_largeBlur->setValue(clamped, kInputImage);
        m_largeBlur->setValue(radii.large, kInputRadius);
        medium = outputOf(m_mediumBlur.get());
        large = outputOf(m_largeBlur.get());
    }
    effectFilter->setValue(medium, QStringLiteral("inputBlurMedium"));
    effectFilter->setValue(large, QStringLiteral("inputBlurLarge"));
    // The effect filter gets the original input, not the clamped one.
    effectFilter->setValue(input, kInputImage);
    return true;
}

ci::Image IFPhotoEffect::finishEffectChain(ci::Filter* effectFilter)
{
    // Must be read before the inputs are cleared below, since the output is built from them.
    const ci::Image output = outputOf(effectFilter);
    // The filters keep no picture alive between builds; the output holds what it needs.
    for (ci::Filter* filter : {m_affineClamp.get(), m_mediumBlur.get(), m_largeBlur.get(), m_liveBlur.get()})
        filter->setValue(QVariant(), kInputImage);
    for (const char* key : {"inputImage", "inputBlurMedium", "inputBlurLarge"})
        effectFilter->setValue(QVariant(), QString::fromLatin1(key));
    return output;
}

void IFPhotoEffect::setNeedsDisplay()
{
    if (!m_engine)
        return;
    // Marked dirty before the request, so that the redraw does not find the old scaled photo still
    // valid.
    m_engine->setScaledImageDirty();
    m_engine->setNeedsDisplay();
}

void IFPhotoEffect::setNeedsLayout()
{
    if (!m_engine)
        return;
    m_engine->setScaledImageDirty();
    m_engine->setNeedsLayout();
}

Rect IFPhotoEffect::photoBounds() const
{
    return m_engine ? m_engine->masterImageBounds() : Rect();
}

Size IFPhotoEffect::engineContentSize() const
{
    return m_engine ? m_engine->contentSize() : Size();
}

SelectionMarker* IFPhotoEffect::selectionMarker() const
{
    // The photo rectangle can change between calls, so it is refreshed on each read instead of
    // being stored once.
    if (m_selectionMarker)
        m_selectionMarker->setSelectedRect(photoBounds());
    return m_selectionMarker.get();
}

SelectionMarker* IFPhotoEffect::makeSelectionMarker(IFCanvasView& view, SelectionMarkerKind kind)
{
    // An existing marker is returned whatever kind is asked for. To change kind, call
    // dropSelectionMarker first.
    if (m_selectionMarker)
        return m_selectionMarker.get();
    m_selectionMarker = view.cropMarkerForView(kind);
    return m_selectionMarker.get();
}

Rect IFPhotoEffect::selectionFrame()
{
    return photoBounds();
}

bool IFPhotoEffect::containsPoint(const Point& point) const
{
    return photoBounds().contains(point);
}

void IFPhotoEffect::selectionWillStartLiveUpdate()
{
    if (m_engine)
        m_engine->setInLiveUpdate(true);
}

void IFPhotoEffect::selectionDidEndLiveUpdate()
{
    if (!m_engine)
        return;
    // The flag is cleared before the redraw request so that the new build takes the disc blurs and
    // not the box blur.
    m_engine->setInLiveUpdate(false);
    setNeedsDisplay();
}
