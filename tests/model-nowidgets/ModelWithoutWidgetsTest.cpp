// The model links Qt Core and Gui only: this program is built on the shared classes and Canvora
// without Qt Widgets in its include path or link, and runs in a QGuiApplication. Here a band
// offers its menu as data and draws its own marker, and the photo is panned through its marker,
// all driven by event values and a stand-in view.
#include <gtest/gtest.h>

#include "BorderTestSupport.h"
#include "EngineTestSupport.h"
#include "IFBorder.h"
#include "IFDropShadow.h"
#include "MarkerMakingCanvas.h"
#include "MarkerTestSupport.h"
#include "SelectionMarkerBorder.h"
#include "SelectionMarkerImage.h"
#include "VorudOdaziv.h"
#include "VorudOdazivObject.h"
#include "gfx/Context.h"

#include <QCoreApplication>
#include <QFile>

using appkit::InputEvent;
using foundation::MenuItem;
using foundation::Point;
using foundation::Rect;
using markertest::FakeTargetView;

namespace {

TEST(ModelWithoutWidgets, NoWidgetLibraryIsLoaded)
{
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Gui"));
    EXPECT_FALSE(mapped.contains("libQt6Widgets"));
}

TEST(ModelWithoutWidgets, ABandOffersItsMenuAndDrawsItsOwnMarker)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setBorderStyle(4);  // uniform
    band.setFrameRect(Rect(0, 0, 200, 100));
    band.setBorderTransparency(0.5);

    // The menu is data; the band validates and performs its items.
    foundation::MenuTarget& target = band;
    foundation::Menu menu = band.imageView(nullptr);
    MenuItem& shadow = menu.items[2];
    target.performMenuAction(shadow);
    EXPECT_TRUE(band.dropShadow().dropShadowEnabled());
    EXPECT_TRUE(target.validateMenuItem(shadow));
    EXPECT_EQ(shadow.state, MenuItem::State::On);

    // The band makes and keeps its marker for a view; the marker draws the band's outer edge.
    FakeTargetView view;
    markertest::MarkerMakingCanvas canvas;
    canvas.target = &view;
    SelectionMarkerBorder* marker = band.selectionMarkerWithView(canvas);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->target(), &view);
    marker->setTransformationScale(1, Point(100, 100));
    auto context = gfx::Context::makeBitmap(400, 300, 8, gfx::ColorSpace::deviceRGB());
    marker->drawSelectionMarker(*context);
    const QImage drawn = context->makeImage().qimage();
    EXPECT_EQ(drawn.pixelColor(101, 299 - 150).blue(), 229);

    marker->setSelectedRect(Rect(30, 30, 140, 40));
    band.selectionMarkerChanged(marker);
    EXPECT_EQ(band.borderThickness(), 30);
}

class ModelPanTest : public ::testing::Test {
protected:
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    enginetest::ScopedManualTime time;
    enginetest::FakePreferences preferences;
    enginetest::FakeChildFactory factory;
};

TEST_F(ModelPanTest, ThePhotoIsPannedThroughItsMarker)
{
    // A 100 × 100 frame filled by a 200 × 100 photo: it can move sideways only.
    VorudOdaziv engine(nullptr, factory);
    engine.borderObjectArray().clear();
    engine.setOutputDimension(std::make_shared<Dimension>(100, 100));
    engine.setImageFitScaleTag(VorudOdaziv::Fill);
    QImage photo(200, 100, QImage::Format_RGBA8888_Premultiplied);
    photo.fill(Qt::red);
    engine.setCGImage(gfx::Image(photo, gfx::ColorSpace::sRGB()));

    VorudOdazivObject proxy(&engine);
    proxy.bind(QStringLiteral("horizontalOffset"), &engine, QStringLiteral("horizontalShift"));
    FakeTargetView view;
    markertest::MarkerMakingCanvas canvas;
    canvas.target = &view;
    SelectionMarkerImage* marker = proxy.selectionMarkerWithView(canvas);
    ASSERT_NE(marker, nullptr);
    const Rect start = marker->selectedRect();
    const Rect opening = marker->outerBoundsRect();
    ASSERT_LT(start.minX(), opening.minX());

    // Dragged 20 points to the right at zoom 1: the photo follows and still covers the opening.
    marker->mouseDown(view.mouse(InputEvent::Type::LeftMouseDown, start.center()));
    proxy.selectionWillStartLiveUpdate();
    marker->mouseDragged(view.mouse(InputEvent::Type::LeftMouseDragged, Point(start.midX() + 20, start.midY())));
    marker->mouseUp(view.mouse(InputEvent::Type::LeftMouseUp, Point(start.midX() + 20, start.midY())));
    proxy.selectionMarkerChanged(marker);
    proxy.selectionDidEndLiveUpdate();
    EXPECT_EQ(marker->selectedRect().minX(), start.minX() + 20);
    const double expected = (opening.minX() - (start.minX() + 20)) / (start.size.width - opening.size.width);
    EXPECT_FLOAT_EQ(float(engine.horizontalShift()), float(expected));
    EXPECT_TRUE(view.cursorStack.empty());
}

}  // namespace
