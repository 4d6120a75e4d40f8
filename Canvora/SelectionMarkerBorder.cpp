#include "SelectionMarkerBorder.h"

using foundation::Rect;

std::unique_ptr<SelectionMarkerBorder> SelectionMarkerBorder::cropMarkerForView(QWidget* view)
{
    return std::unique_ptr<SelectionMarkerBorder>(new SelectionMarkerBorder(view));
}

void SelectionMarkerBorder::setSelectedRect(const Rect& rect)
{
    selectedRect_ = rect.integral();
}

void SelectionMarkerBorder::setOuterBoundsRect(const Rect& rect)
{
    outerBoundsRect_ = rect.integral();
}

double SelectionMarkerBorder::leftBorder() const
{
    if (!zeroRect_.isEmpty())
        return zeroRect_.minX() - selectedRect_.minX();
    return selectedRect_.minX() - outerBoundsRect_.minX();
}

double SelectionMarkerBorder::rightBorder() const
{
    if (!zeroRect_.isEmpty())
        return selectedRect_.maxX() - zeroRect_.maxX();
    return outerBoundsRect_.maxX() - selectedRect_.maxX();
}

double SelectionMarkerBorder::topBorder() const
{
    if (!zeroRect_.isEmpty())
        return selectedRect_.maxY() - zeroRect_.maxY();
    return outerBoundsRect_.maxY() - selectedRect_.maxY();
}

double SelectionMarkerBorder::bottomBorder() const
{
    if (!zeroRect_.isEmpty())
        return zeroRect_.minY() - selectedRect_.minY();
    return selectedRect_.minY() - outerBoundsRect_.minY();
}
