/*
 * Delivers what the user painted as a mask image at the requested scale. The paint tool owns the
 * painting, and m_maskImage holds the full-size image last fetched from it. selectionMarkerChanged
 * empties that field, and the next rendering that needs it asks the tool again. Below scale 1 the
 * tool's own reduced copy is preferred, and inversion comes last on either path.
 */
#include "IFMaskPaint.h"

#include "IFFilterMaking.h"
#include "IFMaskClassRegistry.h"
#include "IFPaintMarker.h"

#include <cmath>

using foundation::Rect;

namespace {

const IFMaskClassRegistry::Registration registration("IFMaskPaint", [] { return std::make_unique<IFMaskPaint>(); });

}  // namespace

IFMaskPaint::IFMaskPaint()
    : m_affineClampFilter(ifFilterWithDefaults("CIAffineClamp")),
      m_cropFilter(ifFilterWithDefaults("CICrop")),
      m_invertFilter(ifFilterWithDefaults("CIColorInvert"))
{
}

IFMaskPaint::~IFMaskPaint() = default;

void IFMaskPaint::setMaskAttributes(const QVariantMap& attributes)
{
    IFMask::setMaskAttributes(attributes);
    maskChanged();
}

ci::Image IFMaskPaint::inverted(const ci::Image& image) const
{
    // Without the invert filter the image passes through uninverted.
    if (!invertMask() || image.isNull() || !m_invertFilter)
        return image;
    m_invertFilter->setValue(image, QStringLiteral("inputImage"));
    return m_invertFilter->outputImage();
}

ci::Image IFMaskPaint::outputImageWithScale(double scale)
{
    setOutputScale(scale);
    const auto* tool = dynamic_cast<const IFPaintMarker*>(selectionMarker());
    if (scale < 1 && tool) {
        // This copy is not kept in m_maskImage, which holds the image at full size; a null copy
        // falls through to scaling that one.
        const ci::Image copy = tool->maskImageAtScale(scale);
        if (!copy.isNull())
            return inverted(copy);
    }
    if (m_maskImage.isNull() && tool)
        m_maskImage = tool->maskImage();
    if (m_maskImage.isNull() || !m_affineClampFilter || !m_cropFilter)
        return {};
    const Rect extent = m_maskImage.extent();
    // Clamping repeats the edge pixels outwards without end, so scaling does not blend the border
    // with transparency. The result has no bounds, which is why the crop has to follow.
    m_affineClampFilter->setValue(m_maskImage, QStringLiteral("inputImage"));
    m_affineClampFilter->setValue(foundation::AffineTransform::makeScale(scale, scale), QStringLiteral("inputTransform"));
    m_cropFilter->setValue(m_affineClampFilter->outputImage(), QStringLiteral("inputImage"));
    // Sizes are cut down to whole pixels: 101 by 75 at scale 0.5 gives 50 by 37.
    m_cropFilter->setValue(Rect(0, 0, std::floor(float(extent.size.width * scale)), std::floor(float(extent.size.height * scale))),
                           QStringLiteral("inputRectangle"));
    return inverted(m_cropFilter->outputImage());
}

SelectionMarker* IFMaskPaint::selectionMarkerWithView(IFCanvasView& view)
{
    const foundation::Point translation = layerTranslation();
    if (SelectionMarker* marker = selectionMarker()) {
        // Only position and bounds are refreshed here; the content size is given to a new tool
        // alone, which sets up its empty mask from it.
        marker->setOriginTranslation(translation);
        marker->setOuterBoundsRect(layerVisibleFrame());
        return marker;
    }
    std::unique_ptr<SelectionMarker> made = view.cropMarkerForView(SelectionMarkerKind::Paint);
    if (!made)
        return nullptr;
    SelectionMarker* marker = made.get();
    setSelectionMarker(std::move(made));
    marker->setOriginTranslation(translation);
    marker->setCanSelect(true);
    // The tool sets up its empty, transparent mask at the content size.
    marker->setContentSize(contentSize());
    marker->setOuterBoundsRect(layerVisibleFrame());
    marker->setContentScale(view.contentScale());
    return marker;
}

void IFMaskPaint::selectionMarkerChanged(SelectionMarker*)
{
    // Emptied before the announcement, since a listener that renders at once would otherwise get
    // the image from before the stroke.
    m_maskImage = ci::Image();
    maskChanged();
}

foundation::Menu IFMaskPaint::actionMenuForMask()
{
    foundation::Menu menu;
    menu.items.push_back(actionMenuItem(QStringLiteral("Invert Mask"), kInvertMaskAction));
    menu.items.push_back(enableMenuItem());
    return menu;
}
