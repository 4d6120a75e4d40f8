#pragma once
// What a photo of a collage (a layout image) asks of the canvas that owns it: the live-update and
// edit flags, the size and border, the renderer, the look of its cell, the snapping guides of the
// other floating cells, and the calls through which it reports changes and moves its cell. The
// layout canvas implements it.
#include "foundation/Geometry.h"

class IFLayoutCellStyle;
class IFLayoutImage;
class IFSelectionGuides;

class IFLayoutImageCanvas {
public:
    virtual ~IFLayoutImageCanvas() = default;

    // A control of the inspector or a divider is being dragged.
    virtual bool isInLiveUpdate() const = 0;
    // Floating cells may be moved, resized and rotated.
    virtual bool editLayout() const = 0;
    virtual foundation::Size contentSize() const = 0;
    // Width: the left and the right border; height: the bottom and the top border.
    virtual foundation::Size canvasBorder() const = 0;
    // A final render: the scaled photos are made accurately and the preview's hints are left out.
    virtual bool useSoftwareRenderer() const = 0;
    // The look of the photo's cell (floating or grid); none draws a plain cell.
    virtual IFLayoutCellStyle* cellStyleForImage(const IFLayoutImage& image) = 0;
    // Guides along the other floating cells.
    virtual void addGuidesForLayoutImage(const IFLayoutImage& image, IFSelectionGuides& guides) = 0;

    // Something visible changed.
    virtual void layoutChanged() = 0;
    // Frames every cell again from the preset (and nothing else).
    virtual void layoutImagesLiveUpdate() = 0;
    // The user changed the layout (a floating cell's frame).
    virtual void setLayoutEdited() = 0;
};
