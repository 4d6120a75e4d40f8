#include "SelectionDefocus.h"

std::unique_ptr<SelectionDefocus> SelectionDefocus::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionDefocus>(new SelectionDefocus(view));
}

void SelectionDefocus::setCenter(const foundation::Point& center)
{
    m_center = foundation::Point(center.x + originTranslation().x, center.y + originTranslation().y);
    setCanSelect(false);
}

foundation::Point SelectionDefocus::center() const
{
    return foundation::Point(m_center.x - originTranslation().x, m_center.y - originTranslation().y);
}
