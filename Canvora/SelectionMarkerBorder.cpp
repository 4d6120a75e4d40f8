#include "SelectionMarkerBorder.h"

using foundation::Rect;

std::unique_ptr<SelectionMarkerBorder> SelectionMarkerBorder::cropMarkerForView(QWidget* view)
{
    return std::unique_ptr<SelectionMarkerBorder>(new SelectionMarkerBorder(view));
}

void SelectionMarkerBorder::setSelectedRect(const Rect& rect)
{
    m_selectedRect = rect.integral();
}

void SelectionMarkerBorder::setOuterBoundsRect(const Rect& rect)
{
    m_outerBoundsRect = rect.integral();
}

double SelectionMarkerBorder::leftBorder() const
{
    if (!m_zeroRect.isEmpty())
        return m_zeroRect.minX() - m_selectedRect.minX();
    return m_selectedRect.minX() - m_outerBoundsRect.minX();
}

double SelectionMarkerBorder::rightBorder() const
{
    if (!m_zeroRect.isEmpty())
        return m_selectedRect.maxX() - m_zeroRect.maxX();
    return m_outerBoundsRect.maxX() - m_selectedRect.maxX();
}

double SelectionMarkerBorder::topBorder() const
{
    if (!m_zeroRect.isEmpty())
        return m_selectedRect.maxY() - m_zeroRect.maxY();
    return m_outerBoundsRect.maxY() - m_selectedRect.maxY();
}

double SelectionMarkerBorder::bottomBorder() const
{
    if (!m_zeroRect.isEmpty())
        return m_zeroRect.minY() - m_selectedRect.minY();
    return m_selectedRect.minY() - m_outerBoundsRect.minY();
}
