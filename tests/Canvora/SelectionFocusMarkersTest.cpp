// The band and ellipse markers' geometry as their model objects set it and read it back.
#include "SelectionDefocus.h"
#include "SelectionTiltShift.h"

#include <gtest/gtest.h>

using foundation::Point;
using foundation::Size;

TEST(SelectionTiltShift, BandEdgesAndTransitionLinesMoveTogether)
{
    // At the defaults each focus distance is its edge plus the transition width, 150 + 100 = 250.
    // The steps below keep that sum: 40 + 100 = 140, then 40 + 60 = 100.
    auto band = SelectionTiltShift::cropMarkerForView(nullptr);
    EXPECT_EQ(band->upperFocusStart(), 150);
    EXPECT_EQ(band->lowerFocusStart(), 150);
    EXPECT_EQ(band->farFocusDistance(), 250);
    EXPECT_EQ(band->nearFocusDistance(), 250);
    EXPECT_EQ(band->transitionWidth(), 100);

    band->setUpperFocusStart(40);  // both edges; the lines follow at the transition width
    EXPECT_EQ(band->lowerFocusStart(), 40);
    EXPECT_EQ(band->farFocusDistance(), 140);
    EXPECT_EQ(band->nearFocusDistance(), 140);
    band->setTransitionWidth(60);  // the lines move, the edges stay
    EXPECT_EQ(band->upperFocusStart(), 40);
    EXPECT_EQ(band->farFocusDistance(), 100);
    EXPECT_EQ(band->nearFocusDistance(), 100);
}

TEST(SelectionFocusMarkers, TheCentrePassesThroughTheOriginTranslation)
{
    auto band = SelectionTiltShift::cropMarkerForView(nullptr);
    auto ellipse = SelectionDefocus::cropMarkerForView(nullptr);
    // The translation goes in before the centres, because setCenter adds the one in force at the
    // time of the call.
    for (SelectionMarker* marker : std::initializer_list<SelectionMarker*>{band.get(), ellipse.get()})
        marker->setOriginTranslation(Point(30, 40));
    band->setCenter(Point(5, 6));
    ellipse->setCenter(Point(5, 6));
    EXPECT_EQ(band->center(), Point(5, 6));
    EXPECT_EQ(ellipse->center(), Point(5, 6));
    // Clearing the translation exposes the stored value, (5, 6) + (30, 40) = (35, 46). A marker
    // that stored the layer-relative point would still answer (5, 6).
    band->setOriginTranslation(Point(0, 0));
    EXPECT_EQ(band->center(), Point(35, 46));  // kept in image coordinates
}

TEST(SelectionDefocus, FeatherIsTheMeanOfTheRingsAndPlacingEndsSelectMode)
{
    auto ellipse = SelectionDefocus::cropMarkerForView(nullptr);
    EXPECT_EQ(ellipse->blurDistance(), Size(100, 100));
    ellipse->setBlurDistance(Size(20, 60));
    // (20 + 60) / 2 = 40. The mean drops the difference between width and height, so setting a
    // feather gives both the same distance.
    EXPECT_EQ(ellipse->feather(), 40);
    ellipse->setFeather(30);
    EXPECT_EQ(ellipse->blurDistance(), Size(30, 30));
    // Switched on first, so that the false read below has to come from setCenter.
    ellipse->setCanSelect(true);
    ellipse->setCenter(Point(1, 2));
    EXPECT_FALSE(ellipse->canSelect());
}
