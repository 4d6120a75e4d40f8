/*
 * Makes a mask from the layer's own picture. The picture comes from the delegate, is scaled, goes
 * through maskFilterOutput with the brush grey, and is then feathered and cropped to the content.
 * One scaled copy is held between calls, and layerPictureChanged lets it go.
 */
#include "IFPictureMask.h"

#include "IFFilterMaking.h"
#include "IFRounding.h"
#include "IFThresholdMarker.h"

#include <cmath>

using foundation::Point;
using foundation::Rect;

IFPictureMask::IFPictureMask(double feather)
    : m_feather(feather), m_blurFilter(ifFilterWithDefaults("CIGaussianBlur")), m_cropFilter(ifFilterWithDefaults("CICrop"))
{
}

IFPictureMask::~IFPictureMask() = default;

void IFPictureMask::setFeather(double feather)
{
    m_feather = ifrounding::roundedTo(feather, 10);
    maskChanged();
}

ci::Image IFPictureMask::layerPicture() const
{
    if (!delegate())
        return {};
    return delegate()->imageForMask().value_or(ci::Image());
}

ci::Image IFPictureMask::scaledSource(const ci::Image& source, double scale)
{
    if (scale == 1.0)
        return source;
    // The source is compared as well as the scale, so a new picture from the delegate is never
    // answered with the old copy.
    if (m_cachedMaskScale == scale && !m_cachedMaskImage.isNull() && m_cachedSource.isSameImage(source))
        return m_cachedMaskImage;
    m_cachedMaskImage = source.imageByApplyingTransform(foundation::AffineTransform::makeScale(scale, scale));
    m_cachedMaskScale = scale;
    m_cachedSource = source;
    return m_cachedMaskImage;
}

void IFPictureMask::layerPictureChanged()
{
    m_cachedMaskImage = ci::Image();
    m_cachedSource = ci::Image();
    m_cachedMaskScale = 0;
}

ci::Image IFPictureMask::outputImageWithScale(double scale)
{
    const ci::Image source = layerPicture();
    if (source.isNull())
        return {};
    const double grey = maskGrey();
    ci::Image mask = maskFilterOutput(scaledSource(source, scale), ci::Color(grey, grey, grey, opacity()));
    if (mask.isNull())
        return {};
    // The blur is left out while a live update runs, so the edge stays hard until the first output
    // after it.
    if (!inLiveUpdate() && m_feather > 0 && m_blurFilter) {
        m_blurFilter->setValue(mask, QStringLiteral("inputImage"));
        m_blurFilter->setValue(double(float(m_feather)), QStringLiteral("inputRadius"));
        mask = m_blurFilter->outputImage();
    }
    if (!m_cropFilter)
        return mask;
    m_cropFilter->setValue(mask, QStringLiteral("inputImage"));
    // The blur spreads past the picture's edges, so the result is cut back to whole pixels: 801 by
    // 600 at scale 0.5 gives 400 by 300.
    m_cropFilter->setValue(Rect(0, 0, std::floor(float(contentSize().width * scale)), std::floor(float(contentSize().height * scale))),
                           QStringLiteral("inputRectangle"));
    return m_cropFilter->outputImage();
}

SelectionMarker* IFPictureMask::selectionMarkerWithView(IFCanvasView& view)
{
    const Point translation = layerTranslation();
    // Only the translation and the outer bounds follow the layer; an existing dial keeps its
    // place.
    if (SelectionMarker* marker = selectionMarker()) {
        marker->setOriginTranslation(translation);
        marker->setOuterBoundsRect(layerVisibleFrame());
        return marker;
    }
    std::unique_ptr<SelectionMarker> made = view.cropMarkerForView(SelectionMarkerKind::Threshold);
    if (!made)
        return nullptr;
    SelectionMarker* marker = made.get();
    setSelectionMarker(std::move(made));
    auto* dial = dynamic_cast<IFThresholdMarker*>(marker);
    if (dial)
        dial->setSelectionObject(this);
    marker->setOriginTranslation(translation);
    if (dial)
        setUpNewDial(*dial);
    marker->setContentSize(contentSize());
    marker->setOuterBoundsRect(layerVisibleFrame());
    // The dial starts half the width and a third of the height from the origin: 900 by 600 gives
    // (450, 200).
    if (dial)
        dial->setCenter(Point(std::round(float(contentSize().width * 0.5)), std::round(float(contentSize().height / 3))));
    return marker;
}
