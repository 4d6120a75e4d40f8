// The frame's selectable objects seen as the canvas sees them, through SelectionObject: a band, a
// stroke and the photo proxy ask the canvas view for their marker kind, keep only a marker of the
// class they work with, and read back only such a marker.
#include <gtest/gtest.h>

#include "BorderTestSupport.h"
#include "MarkerMakingCanvas.h"
#include "EngineTestSupport.h"
#include "IFBorder.h"
#include "IFBorderStroke.h"
#include "VorudOdaziv.h"
#include "VorudOdazivObject.h"
#include "appkit/InputEvent.h"

#include <functional>

using foundation::Point;
using foundation::Rect;
using markertest::MarkerMakingCanvas;

namespace {

class FrameSelectionObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        IFPreferencesSource::setShared(&preferences);
        band.setBorderThickness(40);
        band.setFrameRect(Rect(0, 0, 1000, 800));
        engine = std::make_unique<VorudOdaziv>(nullptr, factory);
        engine->borderObjectArray().clear();
        engine->setOutputDimension(std::make_shared<Dimension>(100, 100));
        engine->setImageFitScaleTag(VorudOdaziv::Fill);
        QImage photo(200, 100, QImage::Format_RGBA8888_Premultiplied);
        photo.fill(Qt::red);
        engine->setCGImage(gfx::Image(photo, gfx::ColorSpace::sRGB()));
        proxy = std::make_unique<VorudOdazivObject>(engine.get());
    }
    void TearDown() override
    {
        proxy.reset();
        engine.reset();
        IFPreferencesSource::setShared(nullptr);
    }

    // One selectable object, what it asks the canvas for, a way to move its own marker, and what
    // its read-back changes.
    struct Subject {
        const char* name;
        SelectionObject* object;
        SelectionMarkerKind kind;
        std::function<void(SelectionMarker&)> move;
        std::function<QVariant()> state;
    };
    std::vector<Subject> subjects()
    {
        IFBorderStroke* stroke = band.strokeArray()[0].get();
        return {
            {"band", &band, SelectionMarkerKind::Border,
             [](SelectionMarker& m) { m.setSelectedRect(Rect(50, 50, 900, 700)); },
             [this] { return QVariant(band.attributes()); }},
            {"stroke", stroke, SelectionMarkerKind::Border,
             [](SelectionMarker& m) { m.setSelectedRect(Rect(15, 15, 970, 770)); },
             [stroke] { return QVariant(stroke->attributes()); }},
            {"photo proxy", proxy.get(), SelectionMarkerKind::Image,
             [](SelectionMarker& m) {
                 // The photo's left edge on the opening's left edge.
                 Rect photo = m.selectedRect();
                 photo.origin.x = m.outerBoundsRect().origin.x;
                 m.setSelectedRect(photo);
             },
             [this] { return QVariant(QVariantList{proxy->horizontalOffset(), proxy->verticalOffset()}); }},
        };
    }

    enginetest::ScopedManualTime time;
    enginetest::FakePreferences preferences;
    enginetest::FakeChildFactory factory;
    FakeBorderEngine borderEngine;
    IFBorder band{&borderEngine};
    std::unique_ptr<VorudOdaziv> engine;
    std::unique_ptr<VorudOdazivObject> proxy;
};

}  // namespace

TEST_F(FrameSelectionObjects, AViewWithoutTheirMarkerLeavesThemWithout)
{
    for (const Subject& s : subjects()) {
        for (auto offers : {MarkerMakingCanvas::Offers::None, MarkerMakingCanvas::Offers::Swapped}) {
            MarkerMakingCanvas canvas;
            canvas.answer = offers;
            EXPECT_EQ(s.object->selectionMarkerWithView(canvas), nullptr) << s.name;
            EXPECT_EQ(s.object->selectionMarker(), nullptr) << s.name;
            EXPECT_EQ(canvas.asked, std::vector{s.kind}) << s.name;
        }
        // A view that offers it later still gets asked, and the marker made then is kept.
        MarkerMakingCanvas canvas;
        SelectionMarker* marker = s.object->selectionMarkerWithView(canvas);
        ASSERT_NE(marker, nullptr) << s.name;
        EXPECT_EQ(s.object->selectionMarker(), marker) << s.name;
        EXPECT_EQ(s.object->selectionMarkerWithView(canvas), marker) << s.name;
        EXPECT_EQ(canvas.asked.size(), 1u) << s.name;
    }
}

TEST_F(FrameSelectionObjects, OnlyTheirOwnMarkerClassIsReadBack)
{
    for (const Subject& s : subjects()) {
        MarkerMakingCanvas canvas;
        SelectionMarker* own = s.object->selectionMarkerWithView(canvas);
        ASSERT_NE(own, nullptr) << s.name;
        const QVariant before = s.state();

        // None, or a marker of the other class placed as their own would move it: nothing changes.
        MarkerMakingCanvas swapped;
        swapped.answer = MarkerMakingCanvas::Offers::Swapped;
        std::unique_ptr<SelectionMarker> other = swapped.cropMarkerForView(s.kind);
        ASSERT_NE(other, nullptr);
        other->setOuterBoundsRect(own->outerBoundsRect());
        other->setSelectedRect(own->selectedRect());
        s.move(*other);
        s.object->selectionMarkerChanged(nullptr);
        s.object->selectionMarkerChanged(other.get());
        EXPECT_EQ(s.state(), before) << s.name;

        // Their own marker, moved, is read back.
        s.move(*own);
        s.object->selectionMarkerChanged(own);
        EXPECT_NE(s.state(), before) << s.name;
    }
}

TEST_F(FrameSelectionObjects, LiveUpdateReachesTheEngine)
{
    const struct {
        const char* name;
        SelectionObject* object;
        std::function<bool()> inLiveUpdate;
    } cases[] = {
        {"band", &band, [this] { return borderEngine.liveUpdate; }},
        {"stroke", band.strokeArray()[0].get(), [this] { return borderEngine.liveUpdate; }},
        {"photo proxy", proxy.get(), [this] { return engine->isInLiveUpdate(); }},
    };
    engine->setInPreviewMode(true);
    for (const auto& c : cases) {
        c.object->selectionWillStartLiveUpdate();
        EXPECT_TRUE(c.inLiveUpdate()) << c.name;
        c.object->selectionDidEndLiveUpdate();
        EXPECT_FALSE(c.inLiveUpdate()) << c.name;
    }
}

TEST_F(FrameSelectionObjects, OnlyTheBandHasAContextMenuOfItsOwn)
{
    MarkerMakingCanvas canvas;
    appkit::InputEvent right = appkit::InputEvent::mouse(appkit::InputEvent::Type::RightMouseDown, Point(10, 10));
    right.buttonNumber = 1;
    for (const Subject& s : subjects()) {
        const std::optional<CanvasContextMenu> menu = s.object->imageViewMenuForEvent(canvas, right);
        // No object shows a menu of its own on a pin.
        EXPECT_FALSE(s.object->imageViewPinMenuForEvent(canvas, right).has_value()) << s.name;
        if (s.object != &band) {
            EXPECT_FALSE(menu.has_value()) << s.name;
            continue;
        }
        // The band's own menu, which the band validates and performs.
        ASSERT_TRUE(menu && menu->menu) << s.name;
        ASSERT_EQ(menu->menu->items.size(), 3u);
        EXPECT_EQ(menu->menu->items[0].title, QStringLiteral("Border Covers Image"));
        EXPECT_EQ(menu->menu->items[2].title, QStringLiteral("Enable Drop Shadow"));
        EXPECT_EQ(menu->target, static_cast<foundation::MenuTarget*>(&band));
    }
}

TEST(IFBorderSelection, HitTestOfTheRatioStyleChangesNothing)
{
    // Ratio style: the top bar is 1.5 × 40 = 60 thick once worked out, which is not yet stored.
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setFrameRect(Rect(0, 0, 1000, 800));
    band.setBorderStyle(IFBorder::kStyleRatioOfWidth);
    band.setBorderThickness(40);
    band.setBorderTopThicknessRatio(1.5);
    const double storedTop = band.borderTopThickness();
    ASSERT_NE(storedTop, 60);
    const SelectionObject& object = band;
    EXPECT_TRUE(object.containsPoint(Point(500, 800 - 50)));  // in the 60-pixel top bar
    EXPECT_FALSE(object.containsPoint(Point(500, 800 - 70)));
    EXPECT_EQ(band.borderTopThickness(), storedTop);
    EXPECT_DOUBLE_EQ(band.distanceFromPoint(Point(500, 800 - 70)), 10);
    // The opening the hit test used is the one the band reports.
    EXPECT_EQ(band.internalFrameRect(), Rect(40, 40, 920, 700));
    EXPECT_EQ(band.borderTopThickness(), 60);
}
