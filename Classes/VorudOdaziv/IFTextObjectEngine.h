#pragma once
// What a text object needs of the engine that holds it: redraw requests, the output resolution,
// the metadata source new objects start with, and the rectangles anchored boxes are placed in.
// The engine owns its text objects; an object keeps a plain pointer back to it.
#include <QtGlobal>
#include <optional>

#include "foundation/Geometry.h"

class IFTextObjectImageTextDelegate;

class IFTextObjectEngine {
public:
    virtual ~IFTextObjectEngine() = default;
    virtual void setNeedsDisplay() = 0;
    virtual qint64 outputDPI() const = 0;
    virtual IFTextObjectImageTextDelegate* imageTextDelegate() const = 0;
    // For 0 the frame rectangle, for n >= 1 the inner rectangle of the n-th drawn border counted
    // from the innermost outwards; none while the engine cannot tell.
    virtual std::optional<foundation::Rect> boundsRectForBorderAtIndex(quint64) const { return std::nullopt; }
    // The geometry bands and strips are computed from; the zero rectangle while unknown.
    // The whole output image.
    virtual foundation::Rect frameRect() const { return {}; }
    // The scaled photo inside the frame.
    virtual foundation::Rect imageFrame() const { return {}; }
    // The area inside all borders.
    virtual foundation::Rect borderFrame() const { return {}; }
    // The outer rectangle of the innermost drawn border (the index is not consulted).
    virtual foundation::Rect borderFrameForBorder(quint64) const { return {}; }
    virtual foundation::Size contentSize() const { return {}; }
    // Cheap drawing with layout postponed while the user drags a marker.
    virtual void setInLiveUpdate(bool) {}
    // Whether the engine serves the editor's preview rather than a final render.
    virtual bool isInPreviewMode() const { return false; }
    // Unit points of the photo: (0, 0) is the photo's visible origin in the frame, (1, 1) one
    // photo size (the current photo image's pixels) further up and to the right. The conversion to
    // a point rounds each coordinate to a whole number; the conversion back is unrounded. Both give
    // the zero point while there is no photo.
    virtual foundation::Point pointInPhotoForUnitPoint(const foundation::Point&) { return {}; }
    virtual foundation::Point unitPointInPhotoForPoint(const foundation::Point&) { return {}; }
};
