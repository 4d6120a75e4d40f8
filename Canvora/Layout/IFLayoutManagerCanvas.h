#pragma once
// What the layout pass reads of a collage canvas: its preset, size, border and spacing, and its
// photo list, index-aligned with the preset's cells. The layout canvas implements it.
#include "IFLayoutManagerImage.h"
#include "IFLayoutManagerPreset.h"

#include "foundation/Geometry.h"

#include <cstddef>

class IFLayoutManagerCanvas {
public:
    virtual ~IFLayoutManagerCanvas() = default;

    // None when no preset was set.
    virtual IFLayoutManagerPreset* layoutPreset() = 0;
    virtual double cellSpacing() const = 0;
    // The output size in pixels.
    virtual foundation::Size contentSize() const = 0;
    // Width: the left and the right border; height: the bottom and the top border.
    virtual foundation::Size canvasBorder() const = 0;

    virtual std::size_t layoutImageCount() const = 0;
    // The photo at the index, or none when the index is past the list or the photo is not of the
    // kind its cell asks for.
    virtual IFLayoutManagerImage* layoutImageAtIndex(std::size_t index) = 0;
    // A photo of the kind the cell at the index asks for: appended at the end of the list, the one
    // already there, or a new one replacing a photo of the wrong kind; none past the end.
    virtual IFLayoutManagerImage* layoutImageCreateAtIndex(std::size_t index) = 0;
    // The photo at the index of the list whatever its kind; none past the end.
    virtual IFLayoutManagerImage* listedLayoutImageAtIndex(std::size_t index) = 0;
};
