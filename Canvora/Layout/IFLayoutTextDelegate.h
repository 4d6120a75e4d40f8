#pragma once
// The owner of a cell caption (the layout image): gives the frame the caption lays itself out in
// and is told of every change of its text or style.
#include "foundation/Geometry.h"

class IFLayoutText;

class IFLayoutTextDelegate {
public:
    virtual ~IFLayoutTextDelegate() = default;
    // The cell frame in canvas pixels at scale 1. The default stands for a delegate that does not
    // answer: the zero rectangle, in which nothing is drawn.
    virtual foundation::Rect textLayoutRelativeFrame() const { return {}; }
    // The default: the delegate does not answer.
    virtual void textLayoutDidChange(IFLayoutText* text) {}
};
