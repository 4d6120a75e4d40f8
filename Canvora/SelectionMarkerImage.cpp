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
    m_selectedRect = rect.integral();
}

void SelectionMarkerImage::setOuterBoundsRect(const Rect& rect)
{
    m_outerBoundsRect = rect.integral();
}

float SelectionMarkerImage::horizontalOffset() const
{
    return position(m_outerBoundsRect.minX(), m_selectedRect.minX(), m_selectedRect.size.width,
                    m_outerBoundsRect.size.width);
}

float SelectionMarkerImage::verticalOffset() const
{
    return position(m_outerBoundsRect.minY(), m_selectedRect.minY(), m_selectedRect.size.height,
                    m_outerBoundsRect.size.height);
}
