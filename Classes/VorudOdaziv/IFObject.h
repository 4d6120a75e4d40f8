#pragma once
// What a model object asks of the engine that holds it: draw again, or lay out again.
class IFObject {
public:
    virtual ~IFObject() = default;
    virtual void setNeedsDisplay() = 0;
    virtual void setNeedsLayout() = 0;
};
