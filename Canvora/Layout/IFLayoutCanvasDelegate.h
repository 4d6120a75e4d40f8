#pragma once
// Told of every visible change of a collage canvas (the collage editor's preview controller).
class IFLayoutCanvas;

class IFLayoutCanvasDelegate {
public:
    virtual ~IFLayoutCanvasDelegate() = default;
    // The default stands for a delegate that does not answer.
    virtual void layoutCanvasDidChange(IFLayoutCanvas* canvas) {}
};
