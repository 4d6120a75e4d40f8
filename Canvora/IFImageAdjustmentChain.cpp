/*
 * Turns a layer's settings into a row of linked filters without rendering anything. The
 * constructor makes most of the filters once, and wire() looks up the rest when a setting first
 * needs them. In wire(), `last` points at the newest step: each step takes its output image as
 * input and then becomes `last` itself, so skipped steps leave no gap. The filters are reused, so
 * the pointer wire() returns stays owned by the chain, and the next wiring changes the same
 * objects.
 */
#include "IFImageAdjustmentChain.h"

#include "IFFilterMaking.h"
#include "InfiniteMirroredTileFilter.h"

#include <cmath>
#include <numbers>

using foundation::AffineTransform;
using foundation::Rect;
using foundation::Size;

namespace {

const QString kInputImage = QStringLiteral("inputImage");
const QString kInputRectangle = QStringLiteral("inputRectangle");
const QString kInputRadius = QStringLiteral("inputRadius");

// Products are taken to single precision before they are rounded, as the picture sizes are.
double floorSingle(double value) { return double(std::floor(float(value))); }
// Single precision drops the tiny excess of a double product before rounding up: 100 * 1.1 is
// 110.00000000000001 as a double and would become 111, but as a float it gives 110.
double ceilSingle(double value) { return double(std::ceil(float(value))); }

}  // namespace

IFImageAdjustmentChain::IFImageAdjustmentChain()
    : m_affine(ifFilterWithDefaults("CIAffineTransform")),
      m_lanczos(ifFilterWithDefaults("CILanczosScaleTransform")),
      m_scaleCrop(ifFilterWithDefaults("CICrop")),
      m_exposure(ifFilterWithDefaults("CIExposureAdjust")),
      m_colorControls(ifFilterWithDefaults("CIColorControls")),
      m_invert(ifFilterWithDefaults("CIColorInvert")),
      m_softEdge(ifFilterWithDefaults(kSoftEdgeFilterName)),
      m_tileCrop(ifFilterWithDefaults("CICrop"))
{
    // The framework's own tile filter registers itself before it is asked for by name.
    InfiniteMirroredTileFilter::registerFilter();
    // This may stay null; wire() then tries the second tile filter name.
    m_tile = ifFilterWithDefaults(InfiniteMirroredTileFilter::kFilterName);
}

IFImageAdjustmentChain::~IFImageAdjustmentChain() = default;

// Only 90, 180 and 270 get a shift back to the origin; another angle turns about the origin and
// stays where it lands. For a 400 x 300 source at 90 degrees, (0, 300) goes to (0, 0) and (400, 0)
// goes to (300, 400), so the result fills 300 x 400 from the origin.
AffineTransform IFImageAdjustmentChain::turnTransform(const Size& sourceSize, double rotation, bool flipH, bool flipV)
{
    const double w = sourceSize.width;
    const double h = sourceSize.height;
    // Each operation goes in front of those already there: a source point is mirrored first,
    // then turned, so a quarter-turned picture lands with its corner at the origin.
    AffineTransform t = AffineTransform::identity();
    if (rotation != 0) {
        t = t.rotated(rotation * std::numbers::pi / 180.0);
        if (rotation == 90)
            t = t.translated(0, -h);
        else if (rotation == 180)
            t = t.translated(-w, -h);
        else if (rotation == 270)
            t = t.translated(-w, 0);
    }
    if (flipH || flipV) {
        // With the scale added last, a point is negated first and then moved, so x becomes w - x.
        // The mirrored picture still fills 0 to w, which the shifts of the turn above rely on.
        t = t.translated(flipH ? w : 0, flipV ? h : 0);
        t = t.scaled(flipH ? -1 : 1, flipV ? -1 : 1);
    }
    return t;
}

// Returns null when there is no source or no affine filter, since the later steps build on the
// affine output. A missing filter further on only drops its own step.
ci::Filter* IFImageAdjustmentChain::wire(const Settings& s)
{
    if (s.source.isNull() || !m_affine)
        return nullptr;
    const Size extent = s.source.extent().size;
    // A quarter turn swaps the sides: wc and hc are the picture's width and height after turning,
    // and the crop rectangles below are measured with them.
    const bool upright = s.rotation == 0 || s.rotation == 180;
    const double wc = upright ? extent.width : extent.height;
    const double hc = upright ? extent.height : extent.width;
    const double o = s.outputScale;
    const double f = s.fitScale;
    const double a = s.aspectRatio;
    const double scale = f * o;

    AffineTransform turn = turnTransform(extent, s.rotation, s.flipH, s.flipV);
    // The fast preview scales within the affine step, so the Lanczos filter and its crop are left
    // out below.
    if (s.fastPreview)
        turn = turn.concat(AffineTransform::makeScale(a * scale, scale));
    m_affine->setValue(s.source, kInputImage);
    m_affine->setValue(turn, QStringLiteral("inputTransform"));
    ci::Filter* last = m_affine.get();

    if (!s.fastPreview && (o != 1.0 || f != 1.0) && m_lanczos && m_scaleCrop) {
        m_lanczos->setValue(double(float(scale)), QStringLiteral("inputScale"));
        m_lanczos->setValue(a, QStringLiteral("inputAspectRatio"));
        m_lanczos->setValue(last->outputImage(), kInputImage);
        m_scaleCrop->setValue(m_lanczos->outputImage(), kInputImage);
        // Rounding down keeps whole pixels only: a width of 1001 at scale 0.5 is 500.5 and is cut
        // at 500, without a half-covered last column.
        m_scaleCrop->setValue(Rect(0, 0, floorSingle(a * wc * scale), floorSingle(hc * scale)), kInputRectangle);
        last = m_scaleCrop.get();
    }
    // Exposure comes before the colour controls, and both before inversion, so brightness and
    // contrast act on the picture before it is inverted. Swapping these steps changes the result.
    if (s.exposureEV != 0 && m_exposure) {
        m_exposure->setValue(last->outputImage(), kInputImage);
        m_exposure->setValue(double(s.exposureEV), QStringLiteral("inputEV"));
        last = m_exposure.get();
    }
    if (s.colorControls && m_colorControls) {
        m_colorControls->setValue(last->outputImage(), kInputImage);
        m_colorControls->setValue(double(s.saturation), QStringLiteral("inputSaturation"));
        m_colorControls->setValue(double(s.brightness), QStringLiteral("inputBrightness"));
        m_colorControls->setValue(double(s.contrast), QStringLiteral("inputContrast"));
        last = m_colorControls.get();
    }
    if (s.invert && m_invert) {
        m_invert->setValue(last->outputImage(), kInputImage);
        last = m_invert.get();
    }
    // While the filter is missing, the lookup is repeated on each wiring that asks for a soft
    // edge. A radius of 0 skips the step.
    if (s.softEdge && s.softEdgeRadius > 0) {
        // The plug-in may register its filter after the layer was made.
        if (!m_softEdge)
            m_softEdge = ifFilterWithDefaults(kSoftEdgeFilterName);
        if (m_softEdge) {
            m_softEdge->setValue(last->outputImage(), kInputImage);
            // The picture's size is rounded up here, so a width of 500.5 gives 501.
            m_softEdge->setValue(Rect(0, 0, ceilSingle(a * wc * o * f), ceilSingle(hc * o * f)), kInputRectangle);
            m_softEdge->setValue(double(s.softEdgeRadius), kInputRadius);
            last = m_softEdge.get();
        }
    }
    if (s.scaleType == kScaleTypeMirroredTile) {
        if (!m_tile)
            m_tile = ifFilterWithDefaults(kSecondTileFilterName);
        if (m_tile && m_tileCrop) {
            m_tile->setValue(last->outputImage(), kInputImage);
            m_tileCrop->setValue(m_tile->outputImage(), kInputImage);
            // From here on the picture is cut to the frame, not to its own size: a frame of 300.5
            // x 200 at output scale 2 gives 601 x 400.
            m_tileCrop->setValue(Rect(0, 0, ceilSingle(s.frameSize.width * o), ceilSingle(s.frameSize.height * o)),
                                 kInputRectangle);
            last = m_tileCrop.get();
        }
    }
    if (s.blur && s.blurType != kBlurNone) {
        // The kind is read only while no blur filter is held. After a change of blurType,
        // dropBlurFilter() has to be called before the next wiring, or the old filter stays and is
        // given the inputs of the new kind.
        if (!m_blur)
            m_blur = ifFilterWithDefaults(s.blurType == kBlurZoom   ? "CIZoomBlur"
                                          : s.blurType == kBlurDisc ? "CIDiscBlur"
                                                                    : "CIGaussianBlur");
        if (!m_blurCrop)
            m_blurCrop = ifFilterWithDefaults("CICrop");
        if (m_blur && m_blurCrop) {
            if (s.blurType == kBlurZoom) {
                m_blur->setValue(double(float(s.blurRadius)), QStringLiteral("inputAmount"));
                // The zoom centre is the middle of the frame in output pixels: 400 x 300 at output
                // scale 2 gives (400, 300). The blur radius is passed on as given, without the
                // output scale, for the other kinds too.
                m_blur->setValue(foundation::Point(s.frameSize.width * o * 0.5, s.frameSize.height * o * 0.5),
                                 QStringLiteral("inputCenter"));
                m_blur->setValue(last->outputImage(), kInputImage);
            } else {
                // The clamp filter is made on the first blur that is not a zoom. Its transform
                // stays the identity, so it is set once here and not on each wiring.
                if (!m_blurClamp) {
                    m_blurClamp = ifFilterWithDefaults("CIAffineClamp");
                    if (m_blurClamp)
                        m_blurClamp->setValue(AffineTransform::identity(), QStringLiteral("inputTransform"));
                }
                // The edge pixels reach outwards, so the blur does not fade at the picture's edges.
                if (m_blurClamp) {
                    m_blurClamp->setValue(last->outputImage(), kInputImage);
                    m_blur->setValue(m_blurClamp->outputImage(), kInputImage);
                } else {
                    m_blur->setValue(last->outputImage(), kInputImage);
                }
                m_blur->setValue(double(float(s.blurRadius)), kInputRadius);
            }
            // Clamping makes the picture endless and a blur spreads past its edges, so the crop
            // brings the result back to the frame.
            m_blurCrop->setValue(m_blur->outputImage(), kInputImage);
            m_blurCrop->setValue(Rect(0, 0, ceilSingle(s.frameSize.width * o), ceilSingle(s.frameSize.height * o)),
                                 kInputRectangle);
            last = m_blurCrop.get();
        }
    }
    return last;
}
