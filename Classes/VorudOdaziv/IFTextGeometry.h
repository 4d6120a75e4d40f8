#pragma once
// The geometry of text placement, free of any object: the 3 × 3 anchor grid of a box, unit
// positions inside an anchor rectangle, the band and strip rectangles that a caption takes from
// the photo and its borders (also turned by a quarter turn), and the turning point and origin the
// drawing uses. Rectangles are in image coordinates: output pixels, origin lower left, y up.
#include <QtGlobal>

#include "foundation/Geometry.h"

class IFTextGeometry {
public:
    // The rectangles a band or strip is computed from.
    struct PlacementRects {
        foundation::Rect frame;   // the whole output image
        foundation::Rect photo;   // the visible photo (scaled photo clipped to the borders' inside)
        foundation::Rect border;  // outer rectangle of the innermost drawn border; zero when none is drawn
    };

    // Offset of grid position 1…9 from the box's lower left corner (exact halves); any other
    // position is the lower left corner.
    static foundation::Point anchorOffset(quint64 position, const foundation::Size& box);
    // The marker's handle code for a grid position; 0 (no handle) outside 1…9.
    static int handleFromAnchor(quint64 position);
    // The grid position of a unit point: columns split at 0.333 and 0.666, rows likewise.
    static quint64 anchorPositionForUnitPoint(const foundation::Point& unit);

    // ((x − minX) / width, (y − minY) / height), unrounded; the zero point for an empty rectangle.
    static foundation::Point convertPointToUnitPoint(const foundation::Point& point, const foundation::Rect& bounds);
    // (round(width × u.x) + minX, round(height × u.y) + minY), each product rounded in single precision.
    static foundation::Point convertUnitPointToPoint(const foundation::Point& unit, const foundation::Rect& bounds);

    // The rectangle of a band (0 below, 2 above) or strip (1 inside at the bottom, 3 inside at the top)
    // for a text measured `textHeight` high when wrapped to the photo's width; `lastTextFrameHeight`
    // stands in for a strip whose text measures 0. A band needs a drawn border to have height of its
    // own: without one (zero border rectangle) a band below reaches from the frame's bottom edge and a
    // band above up to the frame's top edge, so the text stays on the image.
    static foundation::Rect frameForPlacement(quint64 placement, const PlacementRects& rects, double textHeight,
                                              double lastTextFrameHeight);
    // The band or strip along a vertical side of the photo for a quarter turn (90 or 270 degrees);
    // a band reaches out to the frame's edge and is at least `lineHeight` wide.
    static foundation::Rect frameForTextRotation(quint64 placement, double rotation, double lineHeight,
                                                 const PlacementRects& rects);

    // Whether a placement turns only by quarter turns and the rotation is one.
    static bool isQuarterTurn(double rotation) { return rotation == 90.0 || rotation == 270.0; }
    // The text rectangle's size in the turned system.
    static foundation::Size textFrameSize(quint64 placement, double rotation, const foundation::Rect& frame);
    // Where the drawing moves the origin before turning clockwise by the rotation.
    static foundation::Point translationPointForRotatedText(quint64 placement, double rotation,
                                                            const foundation::Rect& frame);
    // Lower left corner of the text rectangle in the turned system.
    static foundation::Point originPointForRotatedText(quint64 placement, double rotation,
                                                       const foundation::Rect& frame);
    // The footprint, in unturned output coordinates, of a line drawn as `drawn` in the system turned
    // by a quarter turn about the translation point of `frame`.
    static foundation::Rect unturnedLineFrame(double rotation, const foundation::Rect& drawn,
                                              const foundation::Rect& frame);

    // Bearing of q seen from p in radians, clockwise from the positive y axis, in [0, 2π).
    static double angleForPoint(const foundation::Point& p, const foundation::Point& q);
    // Rounded half away from zero in single precision.
    static double roundSingle(double value);
};
