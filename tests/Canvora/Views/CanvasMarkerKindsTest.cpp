// The canvas as the maker of its objects' markers: every marker kind gives a marker of that kind's
// own class, aimed at the canvas and already placed as the canvas shows the document.
#include "CAImageCanvas.h"
#include "CanvasTestSupport.h"
#include "SelectionCrop.h"
#include "SelectionDefocus.h"
#include "SelectionDivider.h"
#include "SelectionGradient.h"
#include "SelectionLayoutCell.h"
#include "SelectionMarkerAnnotate.h"
#include "SelectionMarkerBorder.h"
#include "SelectionMarkerImage.h"
#include "SelectionMarkerRect.h"
#include "SelectionPaint.h"
#include "SelectionShape.h"
#include "SelectionThreshold.h"
#include "SelectionTiltShift.h"

#include <gtest/gtest.h>

#include <typeindex>

using foundation::Point;
using foundation::Size;

namespace {

class CanvasMarkerKindsTest : public viewstest::CanvasTest {};

TEST_F(CanvasMarkerKindsTest, EveryKindGivesItsOwnClassSetUpForTheCanvas)
{
    makeCanvas(1050, 850);
    // Fit 0.25: the image origin is (25, 50) and the content step 0.25.
    canvas->setContentSize(Size(4000, 3000));
    ASSERT_DOUBLE_EQ(canvas->zoomScale(), 0.25);
    const Point t = canvas->imageOrigin();

    const struct {
        SelectionMarkerKind kind;
        std::type_index type;
    } cases[] = {
        {SelectionMarkerKind::Image, typeid(SelectionMarkerImage)},
        {SelectionMarkerKind::Rect, typeid(SelectionMarkerRect)},
        {SelectionMarkerKind::Border, typeid(SelectionMarkerBorder)},
        {SelectionMarkerKind::Crop, typeid(SelectionCrop)},
        {SelectionMarkerKind::Shape, typeid(SelectionShape)},
        {SelectionMarkerKind::Gradient, typeid(SelectionGradient)},
        {SelectionMarkerKind::TiltShift, typeid(SelectionTiltShift)},
        {SelectionMarkerKind::Defocus, typeid(SelectionDefocus)},
        {SelectionMarkerKind::Threshold, typeid(SelectionThreshold)},
        {SelectionMarkerKind::Paint, typeid(SelectionPaint)},
        {SelectionMarkerKind::LayoutCell, typeid(SelectionLayoutCell)},
        {SelectionMarkerKind::Divider, typeid(SelectionDivider)},
        {SelectionMarkerKind::Annotate, typeid(SelectionMarkerAnnotate)},
    };
    // Asked the way the selectable objects ask: through the canvas as they see it.
    IFCanvasView& view = *canvas;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.name());
        const std::unique_ptr<SelectionMarker> marker = view.cropMarkerForView(c.kind);
        ASSERT_NE(marker, nullptr);
        const SelectionMarker& made = *marker;
        EXPECT_EQ(std::type_index(typeid(made)), c.type);
        EXPECT_EQ(marker->target(), static_cast<SelectionMarkerTarget*>(canvas.get()));
        EXPECT_DOUBLE_EQ(marker->transformationScale(), 0.25);
        EXPECT_DOUBLE_EQ(marker->contentScale(), canvas->contentScale());
        // A canvas point maps to the document point under it before the marker is installed.
        const Point image = marker->convertPoint(Point(t.x + 100, t.y + 50));
        EXPECT_DOUBLE_EQ(image.x, 400);
        EXPECT_DOUBLE_EQ(image.y, 200);
    }
}

}  // namespace
