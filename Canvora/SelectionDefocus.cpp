#include "SelectionDefocus.h"

std::unique_ptr<SelectionDefocus> SelectionDefocus::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionDefocus>(new SelectionDefocus(view));
}

void SelectionDefocus::setCenter(const foundation::Point& center)
{
    SelectionMarkerRotate::setCenter(center);
    setCanSelect(false);
}
