#pragma once
// Told of every change of a cell style (the collage canvas, which owns its two styles).
class IFLayoutCellStyle;

class IFLayoutCellStyleDelegate {
public:
    virtual ~IFLayoutCellStyleDelegate() = default;
    // The default stands for a delegate that does not answer: the style changes silently.
    virtual void layoutCellStyleDidChange(IFLayoutCellStyle* style) {}
};
