#include "SelectionMarkerImage.h"

#include <algorithm>

using foundation::Rect;

namespace {

float position(double outerMin, double selectedMin, double selectedSize, double outerSize)
{
    const double room = selectedSize - outerSize;
    if (room == 0)
        return 0.5f;
    return float(std::min(1.0, (outerMin - selectedMin) / room));
}

}  // namespace

std::unique_ptr<SelectionMarkerImage> SelectionMarkerImage::cropMarkerForView(QWidget* view)
{
    return std::unique_ptr<SelectionMarkerImage>(new SelectionMarkerImage(view));
}

void SelectionMarkerImage::setSelectedRect(const Rect& rect)
{
    selectedRect_ = rect.integral();
}

void SelectionMarkerImage::setOuterBoundsRect(const Rect& rect)
{
    outerBoundsRect_ = rect.integral();
}

float SelectionMarkerImage::horizontalOffset() const
{
    return position(outerBoundsRect_.minX(), selectedRect_.minX(), selectedRect_.size.width,
                    outerBoundsRect_.size.width);
}

float SelectionMarkerImage::verticalOffset() const
{
    return position(outerBoundsRect_.minY(), selectedRect_.minY(), selectedRect_.size.height,
                    outerBoundsRect_.size.height);
}
