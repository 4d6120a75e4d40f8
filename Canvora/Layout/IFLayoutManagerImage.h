#pragma once
// What the layout pass needs of a photo of a collage (a layout image): it hands the photo its
// cell, the cell's floating flag and angle, and its pixel frame, and reads the pixel size of the
// photo it holds. The layout image implements it.
#include "IFLayoutPresetCell.h"

#include "foundation/Geometry.h"

#include <memory>

class IFLayoutManagerImage {
public:
    virtual ~IFLayoutManagerImage() = default;

    virtual void setDetachedImage(bool detached) = 0;
    // None parks the photo (together with the zero frame).
    virtual void setPresetCell(std::shared_ptr<IFLayoutPresetCell> cell) = 0;
    virtual void setAngle(double degrees) = 0;
    // Canvas pixels, y up.
    virtual void setFrame(const foundation::Rect& frame) = 0;
    // The photo's pixel size; zero without a photo.
    virtual foundation::Size inputImageSize() const = 0;
};
