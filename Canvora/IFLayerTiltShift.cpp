/*
 * Keeps part of a picture sharp and blurs the rest by blending two versions of it through a mask.
 * finalFilter() takes the image layer's output as the sharp picture, blurs a copy, and blends the
 * two through a mask that is white where the picture stays sharp: a linear gradient for the band,
 * an elliptical falloff for the ellipse. The geometry behind the masks comes from the marker in
 * setFrame() or from saved attributes, and each change ends in layerImageFilterChanged(). The
 * filters and the mask bitmap are members that are rewired on use, so calls on one layer must not
 * overlap.
 */
#include "IFLayerTiltShift.h"

#include "CanvoraBitmapContexts.h"
#include "IFFilterMaking.h"
#include "IFLayerClassRegistry.h"
#include "SelectionDefocus.h"
#include "SelectionTiltShift.h"

#include "ci/Kernel.h"
#include "ci/KernelContext.h"
#include "gfx/Gradient.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

const IFLayerClassRegistry::Registration registration("IFLayerTiltShift", [](const Size& contentSize) {
    return std::make_unique<IFLayerTiltShift>(contentSize);
});

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr const char* kVignetteKernelName = "IFTiltShiftVignetteMask";
const QString kInputImage = QStringLiteral("inputImage");

// The ellipse mask where the platform has no "Vignette": white inside the ellipse radii about the
// centre, passing along each ray to the colour at the edge radii and beyond. Arguments: centre,
// ellipse radii, edge radii, colour.
ci::Pixel vignetteMask(const ci::KernelContext& k)
{
    // Works on the ray from the centre through this pixel. With ellipse radii 100 by 50 and edge
    // radii 200 by 100, a pixel 150 to the right has from = 100 and to = 200, so t = 0.5, halfway
    // between white and the edge colour.
    const Point p = k.destCoord();
    const Point c = k.vector(0).point();
    const ci::Vector& inner = k.vector(1);
    const ci::Vector& outer = k.vector(2);
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double distance = std::hypot(dx, dy);
    // The radius of an ellipse along this ray; none for an ellipse without area.
    auto along = [&](const ci::Vector& r) {
        if (!(r.x() > 0) || !(r.y() > 0))
            return 0.0;
        const double scaled = std::hypot(dx / r.x(), dy / r.y());
        // At the centre the ray has no direction and scaled is 0; infinity makes the distance test
        // below come out as inside, hence white.
        return scaled > 0 ? distance / scaled : std::numeric_limits<double>::infinity();
    };
    // An edge ellipse smaller than the focus ellipse is raised to it, which leaves no ramp: the
    // mask then jumps from white to the edge colour.
    const double from = along(inner), to = std::max(from, along(outer));
    double t = 1;
    if (distance <= from)
        t = 0;
    else if (to > from && distance < to)
        t = (distance - from) / (to - from);
    const ci::Color colour = k.color(3);
    const float a = float(colour.alpha());
    // Pixels are premultiplied, so the colour is multiplied by its alpha before mixing. Black at
    // alpha 0.75 becomes {0, 0, 0, 0.75}, and at w = 0.5 the result is {0.5, 0.5, 0.5, 0.875}.
    const ci::Pixel edge{float(colour.red()) * a, float(colour.green()) * a, float(colour.blue()) * a, a};
    const float w = float(t);
    return {1 + (edge.r - 1) * w, 1 + (edge.g - 1) * w, 1 + (edge.b - 1) * w, 1 + (edge.a - 1) * w};
}

std::shared_ptr<const ci::Kernel> vignetteKernel()
{
    static std::once_flag once;
    std::call_once(once, [] { ci::Kernel::registerKernel(QString::fromLatin1(kVignetteKernelName), vignetteMask); });
    return ci::Kernel::kernelWithName(QString::fromLatin1(kVignetteKernelName));
}

ci::Image cropped(const ci::Image& image, const Size& size)
{
    return image.isNull() ? image : image.imageByCroppingToRect(Rect(0, 0, size.width, size.height));
}

}  // namespace

IFLayerTiltShift::IFLayerTiltShift(const Size& contentSize) : IFLayerImage(contentSize)
{
    makeMaskContext();
    // Box blur matches the initial m_blurType, so finalFilter() can use this filter until
    // setBlurType() drops it.
    m_ciLayerBlurFilter = ifFilterWithDefaults("CIBoxBlur");
    m_ciScaleMaskFilter = ifFilterWithDefaults("CIAffineTransform");
    m_ciColorFilter = ifFilterWithDefaults("CIConstantColorGenerator");
    m_ciCropFilter = ifFilterWithDefaults("CICrop");
    m_vignetteFilter = ifFilterWithDefaults(kVignetteFilterName);
    m_ciBlendWithMask = ifFilterWithDefaults("CIBlendWithMask");
}

IFLayerTiltShift::~IFLayerTiltShift() = default;

void IFLayerTiltShift::makeMaskContext()
{
    const Size size = contentSize();
    m_maskCGContext = CGContextCreateBitmapContextWithSize(gfx::ColorSpace::deviceGray(), int(size.width),
                                                           int(size.height), 16);
}

void IFLayerTiltShift::setContentSize(const Size& size)
{
    // The base class goes first: makeMaskContext() reads contentSize(), which must already be the
    // new size.
    IFLayerImage::setContentSize(size);
    makeMaskContext();
}

void IFLayerTiltShift::setBlurShape(int shape)
{
    m_blurShape = shape;
    layerImageFilterChanged();
}

void IFLayerTiltShift::setBlurType(int type)
{
    m_blurType = type;
    // finalFilter() makes a blur filter just when none is held, so without this reset the old kind
    // would stay in use.
    m_ciLayerBlurFilter.reset();
    layerImageFilterChanged();
}

void IFLayerTiltShift::setBlurRadius(float radius)
{
    m_blurRadius = std::round(2 * radius) * 0.5f;
    layerImageFilterChanged();
}

IFLayerTiltShift::BandGradient IFLayerTiltShift::bandGradient() const
{
    // The axis runs from the far side through the centre to the near side, and r is the centre's
    // place on it. With the initial values, 300 on both sides and 150 for both mid points, r = 0.5
    // and the middle stops are 0.25 and 0.75; on an axis of 600 pixels that is 150 pixels either
    // side of the centre.
    BandGradient g;
    const float far = m_farFocusDistance, near = m_nearFocusDistance;
    const float r = far / (near + far);
    // Limited to r first, so a negative mid point cannot carry it past the centre, then raised to
    // at least 0.001, so it stays above the stop at 0.
    g.locations[1] = double(std::max(0.001f, std::min(r, r - (m_upperMidFocusPoint / far) * 0.5f)));
    g.locations[2] = double(r + (m_lowerMidFocusPoint / near) * 0.5f);
    const double theta = double(m_angle) * kRadiansPerDegree;
    // Sine on x and cosine on y make the angle a bearing: 0 points up, 90 to the right. With
    // centre 800, 600 and angle 0 the axis starts at 800, 900 and ends at 800, 300.
    g.start = Point(m_center.x + std::sin(theta) * far, m_center.y + std::cos(theta) * far);
    g.end = Point(m_center.x + std::sin(theta + 180 * kRadiansPerDegree) * near,
                  m_center.y + std::cos(theta + 180 * kRadiansPerDegree) * near);
    return g;
}

ci::Image IFLayerTiltShift::maskCIImage()
{
    if (!m_maskCGContext)
        return {};
    const BandGradient g = bandGradient();
    const gfx::Color blurred(gfx::ColorSpace::genericRGB(), {0, 0, 0, double(m_blurOpacity)});
    const gfx::Color sharp(gfx::ColorSpace::genericRGB(), {1, 1, 1, 1});
    const gfx::Gradient gradient(gfx::ColorSpace::deviceRGB(), {blurred, sharp, sharp, blurred},
                                 {g.locations[0], g.locations[1], g.locations[2], g.locations[3]});
    gfx::Context& context = *m_maskCGContext;
    const Size size = contentSize();
    context.saveGState();
    // The bitmap is reused from call to call, and a translucent gradient would let the previous
    // mask show through without clearing first.
    context.clearRect(Rect(0, 0, size.width, size.height));
    // Both flags carry the end colours on past the axis; without them the mask beyond the far and
    // near distances would keep the cleared value.
    context.drawLinearGradient(gradient, g.start, g.end, gfx::DrawsBeforeStartLocation | gfx::DrawsAfterEndLocation);
    context.restoreGState();
    return ci::Image::imageWithContext(context);
}

ci::Image IFLayerTiltShift::vignetteMaskCIImage() const
{
    const ci::Color edge(0, 0, 0, m_blurOpacity);
    const Size outer(m_focusRadii.width + m_blurDistance.width, m_focusRadii.height + m_blurDistance.height);
    ci::Image mask;
    if (m_vignetteFilter) {
        m_vignetteFilter->setValue(m_center, QStringLiteral("inputCenter"));
        m_vignetteFilter->setValue(ci::Vector{m_focusRadii.width, m_focusRadii.height}, QStringLiteral("inputEllipseRadii"));
        m_vignetteFilter->setValue(ci::Vector{outer.width, outer.height}, QStringLiteral("inputEdgeRadii"));
        m_vignetteFilter->setValue(edge, QStringLiteral("inputColor"));
        mask = m_vignetteFilter->outputImage();
    } else if (const std::shared_ptr<const ci::Kernel> kernel = vignetteKernel()) {
        // The order of these arguments has to match the indexes that vignetteMask() reads. The
        // kernel covers an infinite area, which is cut to the content below.
        mask = kernel->apply(Rect::infinite(), {ci::Vector::fromPoint(m_center), ci::Vector{m_focusRadii.width, m_focusRadii.height},
                                                ci::Vector{outer.width, outer.height}, edge});
    }
    return cropped(mask, contentSize());
}

ci::Image IFLayerTiltShift::overlayCIImage() const
{
    if (!m_ciColorFilter)
        return {};
    m_ciColorFilter->setValue(ci::Color(1, 0, 0, 1), QStringLiteral("inputColor"));
    return cropped(m_ciColorFilter->outputImage(), contentSize());
}

ci::Image IFLayerTiltShift::scaledByOutput(const ci::Image& image) const
{
    const double o = outputScale() > 0 ? outputScale() : 1.0;
    if (image.isNull() || !m_ciScaleMaskFilter || o == 1)
        return image;
    m_ciScaleMaskFilter->setValue(image, kInputImage);
    m_ciScaleMaskFilter->setValue(foundation::AffineTransform().scaled(o, o), QStringLiteral("inputTransform"));
    const ci::Image scaled = m_ciScaleMaskFilter->outputImage();
    // Cleared once the result is taken, so the shared filter does not keep the mask image between
    // calls.
    m_ciScaleMaskFilter->setValue(QVariant(), kInputImage);
    return scaled;
}

ci::Filter* IFLayerTiltShift::finalFilter()
{
    ci::Filter* chain = IFLayerImage::finalFilter();
    if (!chain || !m_ciBlendWithMask || !m_ciCropFilter)
        return chain;
    const ci::Image sharp = chain->outputImage();
    const double o = outputScale() > 0 ? outputScale() : 1.0;

    if (!m_ciLayerBlurFilter) {
        // The order matches kBlurDisc to kBlurMotion, so the type is the index. A type outside 0
        // to 4 leaves the filter unset and blurred a null image.
        static const char* const kinds[] = {"CIDiscBlur", "CIGaussianBlur", "CIBoxBlur", "CIZoomBlur", "CIMotionBlur"};
        if (m_blurType >= 0 && m_blurType < 5)
            m_ciLayerBlurFilter = ifFilterWithDefaults(kinds[m_blurType]);
    }
    ci::Image blurred;
    if (m_ciLayerBlurFilter) {
        // The radius and the zoom centre are content pixels: at the picture's scale they scale too.
        if (m_blurType == kBlurZoom) {
            m_ciLayerBlurFilter->setValue(Point(m_center.x * o, m_center.y * o), QStringLiteral("inputCenter"));
            m_ciLayerBlurFilter->setValue(double(m_blurRadius), QStringLiteral("inputAmount"));
        } else {
            if (m_blurType == kBlurMotion)
                m_ciLayerBlurFilter->setValue(0.0, QStringLiteral("inputAngle"));
            // A stored radius of 6 at an output scale of 0.5 blurs by 3, in proportion to the
            // smaller picture.
            m_ciLayerBlurFilter->setValue(double(m_blurRadius) * o, QStringLiteral("inputRadius"));
        }
        m_ciLayerBlurFilter->setValue(sharp, kInputImage);
        blurred = m_ciLayerBlurFilter->outputImage();
        m_ciLayerBlurFilter->setValue(QVariant(), kInputImage);
    }

    // Both masks are built in content pixels, so they are scaled here to line up with the picture
    // that the chain delivers.
    const ci::Image mask = scaledByOutput(m_blurShape != kShapeEllipse ? maskCIImage() : vignetteMaskCIImage());
    m_ciBlendWithMask->setValue(sharp, kInputImage);
    // The sharp picture shows where the mask is white and this background shows elsewhere. With
    // the overlay on, flat red takes the place of the blurred picture and marks the region outside
    // the focus.
    m_ciBlendWithMask->setValue(m_showOverlay ? QVariant::fromValue(overlayCIImage()) : QVariant::fromValue(blurred),
                                QStringLiteral("inputBackgroundImage"));
    m_ciBlendWithMask->setValue(mask.isNull() ? QVariant() : QVariant::fromValue(mask), QStringLiteral("inputMaskImage"));
    m_ciCropFilter->setValue(m_ciBlendWithMask->outputImage(), kInputImage);
    m_ciCropFilter->setValue(Rect(0, 0, contentSize().width, contentSize().height), QStringLiteral("inputRectangle"));
    // Cleared after the crop filter has received the blended result, so the blend filter does not
    // hold on to its images until the next call.
    for (const char* key : {"inputImage", "inputBackgroundImage", "inputMaskImage"})
        m_ciBlendWithMask->setValue(QVariant(), QString::fromLatin1(key));
    // The layer owns this filter and rewires the same object on the next call, so callers must not
    // delete it or expect an earlier result to stay in it.
    return m_ciCropFilter.get();
}

SelectionMarker* IFLayerTiltShift::selectionMarkerWithView(IFCanvasView& view)
{
    if (SelectionMarker* marker = selectionMarker())
        return marker;
    const bool ellipse = m_blurShape == kShapeEllipse;
    std::unique_ptr<SelectionMarker> made =
        view.cropMarkerForView(ellipse ? SelectionMarkerKind::Defocus : SelectionMarkerKind::TiltShift);
    if (!made)
        return nullptr;
    setSelectionMarker(std::move(made));
    SelectionMarker* marker = selectionMarker();
    marker->setSelectedRect(layerFrame());
    marker->setHideHUDOnMouseUp(false);
    marker->setCanResize(true);
    marker->setContentSize(contentSize());
    // The marker's own distances, radii and feathers are not set from the layer: the first change
    // on the canvas brings them into the layer.
    if (auto* band = dynamic_cast<SelectionTiltShift*>(marker))
        band->setCenter(m_center);
    else if (auto* defocus = dynamic_cast<SelectionDefocus*>(marker))
        defocus->setCenter(m_center);
    marker->setAngle(m_angle);
    return marker;
}

void IFLayerTiltShift::setFrame(const Rect&)
{
    // The rectangle passed in is ignored. The marker's type, not m_blurShape, decides which fields
    // are read, and fields that belong to the other kind keep their values. Without a marker of
    // either kind nothing changes and no change is announced.
    SelectionMarker* marker = selectionMarker();
    if (auto* band = dynamic_cast<SelectionTiltShift*>(marker)) {
        m_center = band->center();
        m_angle = float(band->angle());
        m_farFocusDistance = float(band->farFocusDistance());
        m_nearFocusDistance = float(band->nearFocusDistance());
        m_upperMidFocusPoint = float(band->upperFocusStart());
        m_lowerMidFocusPoint = float(band->lowerFocusStart());
    } else if (auto* ellipse = dynamic_cast<SelectionDefocus*>(marker)) {
        m_center = ellipse->center();
        m_angle = float(ellipse->angle());
        m_blurDistance = ellipse->blurDistance();
        m_focusRadii = ellipse->focusRadii();
        m_showOverlay = ellipse->showOverlay();
    } else {
        return;
    }
    layerImageFilterChanged();
}

// Built on the first call and shared by the layers of this class. The blur type and radius rows go
// through their setters, so a load drops the old filter and snaps the radius; the other rows write
// their fields directly.
const std::vector<IFAttributeKey<IFLayerTiltShift>>& IFLayerTiltShift::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    using A = IFAttributeAbsent;
    using L = IFLayerTiltShift;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;
    auto realRow = [](const char* key, float L::*field) {
        return IFAttributeKey<L>{key, K::Real, [field](const L& l) { return std::optional(real(double(l.*field))); }, 0,
                                 [field](L& l, Value v, Dict) { l.*field = v->toFloat(); }, A::Unchanged};
    };
    auto sizeRow = [](const char* key, Size L::*field) {
        return IFAttributeKey<L>{key, K::String, [field](const L& l) { return std::optional(QVariant(foundation::toString(l.*field))); },
                                 0, [field](L& l, Value v, Dict) { l.*field = foundation::sizeFromString(v->toString()); },
                                 A::Unchanged};
    };
    // Read after the image layer's keys; each only when present.
    static const std::vector<IFAttributeKey<L>> table = {
        {kLayerTiltShiftCenter, K::String, [](const L& l) { return std::optional(QVariant(foundation::toString(l.m_center))); },
         0, [](L& l, Value v, Dict) { l.m_center = foundation::pointFromString(v->toString()); }, A::Unchanged},
        realRow(kLayerTiltShiftAngle, &L::m_angle),
        {kLayerTiltShiftBlurShape, K::Integer, [](const L& l) { return std::optional(integer(l.m_blurShape)); }, 0,
         [](L& l, Value v, Dict) { l.m_blurShape = int(v->toLongLong()); }, A::Unchanged},
        realRow(kLayerTiltShiftFarFocusDistance, &L::m_farFocusDistance),
        realRow(kLayerTiltShiftNearFocusDistance, &L::m_nearFocusDistance),
        realRow(kLayerTiltShiftUpperMidFocusPoint, &L::m_upperMidFocusPoint),
        realRow(kLayerTiltShiftLowerMidFocusPoint, &L::m_lowerMidFocusPoint),
        sizeRow(kLayerTiltShiftFocusRadii, &L::m_focusRadii),
        sizeRow(kLayerTiltShiftBlurDistance, &L::m_blurDistance),
        {kLayerTiltShiftBlurType, K::Integer, [](const L& l) { return std::optional(integer(l.m_blurType)); }, 0,
         [](L& l, Value v, Dict) { l.setBlurType(int(v->toLongLong())); }, A::Unchanged},
        {kLayerTiltShiftBlurRadius, K::Real, [](const L& l) { return std::optional(real(double(l.m_blurRadius))); }, 0,
         [](L& l, Value v, Dict) { l.setBlurRadius(v->toFloat()); }, A::Unchanged},
        realRow(kLayerTiltShiftBlurOpacity, &L::m_blurOpacity),
    };
    return table;
}

QVariantMap IFLayerTiltShift::layerAttributes() const
{
    QVariantMap attributes = IFLayerImage::layerAttributes();
    attributes.insert(IFAttributesFromTable(attributeTable(), *this));
    return attributes;
}

void IFLayerTiltShift::setLayerAttributes(const QVariantMap& attributes)
{
    setSuppressLayerChanges(true);
    IFLayerImage::setLayerAttributes(attributes);
    // Set again so that changes stay suppressed whatever state the base call left; the two blur
    // setters in the table would otherwise each announce a change.
    setSuppressLayerChanges(true);
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    setSuppressLayerChanges(false);
    // Announced after the whole table has been applied, so the filters are not rebuilt from
    // half-loaded geometry.
    layerImageFilterChanged();
}
