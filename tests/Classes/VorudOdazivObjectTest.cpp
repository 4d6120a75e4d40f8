// The photo-position proxy: its marker follows the engine's photo, and the marker's position goes
// to the engine's shifts through the bindings, once per change.
#include <gtest/gtest.h>

#include "MarkerMakingCanvas.h"
#include "EngineTestSupport.h"
#include "SelectionMarkerImage.h"
#include "VorudOdaziv.h"
#include "VorudOdazivObject.h"

using namespace enginetest;
using foundation::Point;
using foundation::Rect;

namespace {

// Counts the selection objects it was told about.
class Inspector : public QObject {
    Q_OBJECT
public:
    int unselected = 0;
    Q_INVOKABLE void selectionObjectWillUnselect(QObject*) { ++unselected; }
};

class VorudOdazivObjectTest : public ::testing::Test {
protected:
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    // A 100 × 100 frame filled by a 200 × 100 photo: it can move sideways only.
    std::unique_ptr<VorudOdaziv> make()
    {
        auto e = std::make_unique<VorudOdaziv>(nullptr, factory);
        e->borderObjectArray().clear();
        e->setOutputDimension(std::make_shared<Dimension>(100, 100));
        e->setImageFitScaleTag(VorudOdaziv::Fill);
        QImage image(200, 100, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::red);
        e->setCGImage(gfx::Image(image, gfx::ColorSpace::sRGB()));
        return e;
    }

    ScopedManualTime time;
    FakePreferences preferences;
    FakeChildFactory factory;
};

}  // namespace

TEST_F(VorudOdazivObjectTest, FreshProxyAndItsMarker)
{
    auto e = make();
    VorudOdazivObject proxy(e.get());
    EXPECT_DOUBLE_EQ(proxy.verticalOffset(), 0.5);
    EXPECT_DOUBLE_EQ(proxy.horizontalOffset(), 0.5);
    EXPECT_EQ(proxy.selectionMarker(), nullptr);

    markertest::MarkerMakingCanvas canvas;
    SelectionMarkerImage* marker = proxy.selectionMarkerWithView(canvas);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(proxy.selectionMarkerWithView(canvas), marker);  // made once
    EXPECT_EQ(canvas.asked, std::vector{SelectionMarkerKind::Image});
    EXPECT_EQ(marker->selectedRect(), e->masterImageBounds().integral());
    EXPECT_EQ(marker->outerBoundsRect(), e->masterImageBounds().intersection(e->visibleImageBounds()).integral());
    EXPECT_EQ(proxy.selectionFrame(), e->masterImageBounds());

    const Rect photo = e->masterImageBounds();
    EXPECT_TRUE(proxy.containsPoint(photo.origin));
    EXPECT_FALSE(proxy.containsPoint(Point(photo.maxX(), photo.minY())));
    EXPECT_FALSE(proxy.containsPoint(Point(photo.minX(), photo.maxY())));
}

TEST_F(VorudOdazivObjectTest, MarkerPositionGoesToTheEnginesShiftsOnce)
{
    auto e = make();
    VorudOdazivObject proxy(e.get());
    proxy.bind("verticalOffset", e.get(), "verticalShift");
    proxy.bind("horizontalOffset", e.get(), "horizontalShift");
    int writes = 0;
    QObject::connect(e.get(), &VorudOdaziv::horizontalShiftChanged, [&] { ++writes; });

    // The photo's left edge on the frame's left edge.
    auto marker = SelectionMarkerImage::cropMarkerForView(nullptr);
    marker->setOuterBoundsRect(Rect(0, 0, 100, 100));
    marker->setSelectedRect(Rect(0, 0, 200, 100));
    proxy.selectionMarkerChanged(marker.get());
    EXPECT_DOUBLE_EQ(e->horizontalShift(), 0);
    EXPECT_DOUBLE_EQ(e->verticalShift(), 0.5);
    EXPECT_EQ(writes, 1);
    proxy.selectionMarkerChanged(marker.get());  // the same position writes nothing
    EXPECT_EQ(writes, 1);

    // A shift set elsewhere is not taken over, but the marker shows the photo where it is.
    e->setHorizontalShift(1);
    EXPECT_DOUBLE_EQ(proxy.horizontalOffset(), 0);
    markertest::MarkerMakingCanvas canvas;
    SelectionMarkerImage* shown = proxy.selectionMarkerWithView(canvas);
    EXPECT_EQ(shown->selectedRect(), e->masterImageBounds().integral());

    // Unbound, only the field changes.
    proxy.unbind("horizontalOffset");
    proxy.setHorizontalOffset(0.25);
    EXPECT_DOUBLE_EQ(e->horizontalShift(), 1);
}

TEST_F(VorudOdazivObjectTest, LiveUpdateAndUnselect)
{
    auto e = make();
    e->setInPreviewMode(true);
    VorudOdazivObject proxy(e.get());
    proxy.selectionWillStartLiveUpdate();
    EXPECT_TRUE(e->isInLiveUpdate());
    proxy.selectionDidEndLiveUpdate();
    EXPECT_FALSE(e->isInLiveUpdate());

    proxy.selectionWillUnselect();  // no delegate: nothing happens
    Inspector inspector;
    proxy.setDelegate(&inspector);
    proxy.selectionWillUnselect();
    EXPECT_EQ(inspector.unselected, 1);
    QObject other;
    proxy.setDelegate(&other);  // a delegate that does not answer is not asked
    proxy.selectionWillUnselect();
}

#include "VorudOdazivObjectTest.moc"
