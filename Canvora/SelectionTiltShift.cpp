#include "SelectionTiltShift.h"

std::unique_ptr<SelectionTiltShift> SelectionTiltShift::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionTiltShift>(new SelectionTiltShift(view));
}

void SelectionTiltShift::setUpperFocusStart(double distance)
{
    m_upperFocusStart = m_lowerFocusStart = distance;
    m_farFocusDistance = m_nearFocusDistance = distance + m_transitionWidth;
}

void SelectionTiltShift::setTransitionWidth(double width)
{
    m_transitionWidth = width;
    m_farFocusDistance = m_nearFocusDistance = m_upperFocusStart + width;
}
