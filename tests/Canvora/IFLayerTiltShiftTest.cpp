/*
 * Checks a layer that keeps a band or an ellipse of its picture sharp and blurs the rest, from the
 * gradient arithmetic to rendered pixels. Geometry enters the layer either through the attribute
 * dictionary or through a marker, which is fetched with selectionMarkerWithView, edited and handed
 * back with selectionMarkerChanged. Rendering is judged by stripes: a sharp row keeps a high
 * contrast, a blurred row loses it. The last test saves an edited layer, builds it again through
 * the class registry and compares the two dictionaries.
 */
#include "IFLayerTiltShift.h"

#include "AttributeTableChecks.h"
#include "FocusTestSupport.h"
#include "IFLayerClassRegistry.h"
#include "SelectionDefocus.h"
#include "SelectionTiltShift.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

using MarkerCanvas = focustest::FocusCanvas;
using focustest::contrastOfRow;
using focustest::stripes;

// A layer whose striped picture fills a 400 × 300 content area.
std::unique_ptr<IFLayerTiltShift> stripedLayer()
{
    // Picture and content area have the same size, so at scale 1 a pixel row in the render is a
    // row in the layer's own units.
    auto layer = std::make_unique<IFLayerTiltShift>(Size(400, 300));
    layer->setCGImage(gfx::Image(stripes(400, 300), gfx::ColorSpace::sRGB()));
    layer->setContentSize(Size(400, 300));
    return layer;
}

// Moves the band marker's geometry into the layer as a drag on the canvas would.
void dragBand(IFLayerTiltShift& layer, MarkerCanvas& canvas, const Point& center, double focusStart, double transition)
{
    // The cast fails if the layer's marker is of the ellipse kind, and ASSERT_TRUE then leaves
    // this helper before the pointer is used. That macro needs a function returning void.
    auto* band = dynamic_cast<SelectionTiltShift*>(layer.selectionMarkerWithView(canvas));
    ASSERT_TRUE(band);
    band->setCenter(center);
    band->setUpperFocusStart(focusStart);
    band->setTransitionWidth(transition);
    // Hands the edited marker back, which is where the layer takes over centre and distances. The
    // far distance becomes focus start plus transition.
    layer.selectionMarkerChanged(band);
}

}  // namespace

TEST(IFLayerTiltShift, BandGradientStopsAndEnds)
{
    // far and near are distances from the centre to the ends of the gradient, so the centre lies
    // at far / (far + near): 300 / 600 is 0.5. A band of 150 on both sides gives 0.25 and 0.75,
    // and no band puts both stops on 0.5. In the last case the centre is at 50 / 350, about 0.143,
    // and the band edge at 400 lies before the start; the stop is held at 0.001, which keeps it
    // behind the first stop at 0.
    struct Case {
        const char* name;
        float far, near, upper, lower;
        double a, b;
    };
    const Case cases[] = {
        {"a new layer", 300, 300, 150, 150, 0.25, 0.75},
        {"no band: a sharp line", 300, 300, 0, 0, 0.5, 0.5},
        {"a far end nearer than the band's edge", 50, 300, 400, 150, 0.001, 50.0 / 350 + 0.25},
    };
    MarkerCanvas canvas;
    for (const Case& c : cases) {
        auto layer = std::make_unique<IFLayerTiltShift>(Size(1600, 1200));
        QVariantMap geometry{{IFLayerTiltShift::kLayerTiltShiftFarFocusDistance, c.far},
                             {IFLayerTiltShift::kLayerTiltShiftNearFocusDistance, c.near},
                             {IFLayerTiltShift::kLayerTiltShiftUpperMidFocusPoint, c.upper},
                             {IFLayerTiltShift::kLayerTiltShiftLowerMidFocusPoint, c.lower}};
        // The dictionary sets the four distances without a marker, so even combinations that a
        // drag might not produce reach the gradient.
        layer->setLayerAttributes(geometry);
        const IFLayerTiltShift::BandGradient g = layer->bandGradient();
        EXPECT_EQ(g.locations[0], 0) << c.name;
        EXPECT_NEAR(g.locations[1], c.a, 1e-6) << c.name;
        EXPECT_NEAR(g.locations[2], c.b, 1e-6) << c.name;
        EXPECT_EQ(g.locations[3], 1) << c.name;
    }
    // The start lies the far distance above the centre, the end the near distance below it.
    auto layer = std::make_unique<IFLayerTiltShift>(Size(1600, 1200));
    // The centre is (800, 600) and both distances are 300 in a new layer, so the start is at y 900
    // and the end at y 300. Above means a larger y.
    const IFLayerTiltShift::BandGradient g = layer->bandGradient();
    EXPECT_NEAR(g.start.x, 800, 1e-9);
    EXPECT_NEAR(g.start.y, 900, 1e-9);
    EXPECT_NEAR(g.end.x, 800, 1e-9);
    EXPECT_NEAR(g.end.y, 300, 1e-9);
}

TEST(IFLayerTiltShift, BlurSettings)
{
    auto layer = std::make_unique<IFLayerTiltShift>(Size(100, 100));
    EXPECT_EQ(layer->blurType(), IFLayerTiltShift::kBlurBox);
    EXPECT_EQ(layer->blurRadius(), 6.0f);
    // The radius moves in steps of a half: 6.3 is 12.6 halves and becomes 13, or 6.5; 6.2 is 12.4
    // and becomes 12, or 6.0; 6.25 is exactly 12.5 and goes up. Halves are exact in a float, so
    // plain equality works.
    for (const auto& [given, stored] : {std::pair{6.3f, 6.5f}, std::pair{6.2f, 6.0f}, std::pair{6.25f, 6.5f}}) {
        layer->setBlurRadius(given);
        EXPECT_EQ(layer->blurRadius(), stored) << given;
    }

    // Each kind wires its own filter; a kind outside 0 to 4 none.
    auto striped = stripedLayer();
    const std::pair<int, const char*> kinds[] = {{0, "CIDiscBlur"}, {1, "CIGaussianBlur"}, {2, "CIBoxBlur"},
                                                 {3, "CIZoomBlur"}, {4, "CIMotionBlur"}, {7, nullptr}};
    for (const auto& [kind, name] : kinds) {
        striped->setBlurType(kind);
        // There is a final filter even for kind 7, where no blur filter exists. The two have to be
        // tested separately.
        ASSERT_TRUE(striped->finalFilter());
        if (name) {
            ASSERT_TRUE(striped->blurFilter()) << kind;
            EXPECT_EQ(striped->blurFilter()->name(), QString::fromLatin1(name));
        } else {
            EXPECT_FALSE(striped->blurFilter());
        }
    }
}

TEST(IFLayerTiltShift, TheBandStaysSharpAndTheRestIsBlurredAtEveryScale)
{
    auto layer = stripedLayer();
    layer->setBlurType(IFLayerTiltShift::kBlurBox);
    layer->setBlurRadius(8);
    MarkerCanvas canvas;
    dragBand(*layer, canvas, Point(200, 150), 20, 40);
    // 20 to the band's edge plus a transition of 40. Beyond 60 rows from the centre the blur is
    // complete.
    ASSERT_EQ(layer->farFocusDistance(), 60);

    const QImage full = layer->CGImageCopyWithScale(1).qimage();
    // The rows below follow from the centre at 150: row 165 is 15 away and inside the 20 of the
    // band, rows 240 and 60 are 90 away and past the 60 where the transition ends.
    ASSERT_EQ(full.size(), QSize(400, 300));
    EXPECT_GT(contrastOfRow(full, 150, 100, 300), 200);  // the centre line
    EXPECT_GT(contrastOfRow(full, 165, 100, 300), 200);  // inside the band
    EXPECT_LT(contrastOfRow(full, 240, 100, 300), 60);   // beyond the transition
    EXPECT_LT(contrastOfRow(full, 60, 100, 300), 60);

    // Half size: the same places, halved.
    const QImage half = layer->CGImageCopyWithScale(0.5f).qimage();
    // Distances have to shrink with the picture: the centre is row 75 and the transition ends 30
    // rows from it, so rows 120 and 30, both 45 away, are blurred. The sharp limit is lower here
    // because reducing the picture can soften the stripes by itself.
    ASSERT_EQ(half.size(), QSize(200, 150));
    EXPECT_GT(contrastOfRow(half, 75, 50, 150), 150);
    EXPECT_LT(contrastOfRow(half, 120, 50, 150), 60);
    EXPECT_LT(contrastOfRow(half, 30, 50, 150), 60);
}

TEST(IFLayerTiltShift, TheEllipseKeepsItsInsideSharpAndCanShowTheOverlay)
{
    auto layer = stripedLayer();
    // The shape has to be chosen before the first request for a marker, because the layer keeps
    // the kind it made first.
    layer->setLayerAttributes({{IFLayerTiltShift::kLayerTiltShiftBlurShape, 0}});
    MarkerCanvas canvas;
    auto* ellipse = dynamic_cast<SelectionDefocus*>(layer->selectionMarkerWithView(canvas));
    ASSERT_TRUE(ellipse);
    ellipse->setCenter(Point(200, 150));
    ellipse->setFocusRadii(Size(60, 40));
    ellipse->setFeather(20);
    layer->selectionMarkerChanged(ellipse);
    EXPECT_EQ(layer->focusRadii(), Size(60, 40));
    // The one feather value of the marker fills both width and height of the blur distance.
    EXPECT_EQ(layer->blurDistance(), Size(20, 20));

    const QImage full = layer->CGImageCopyWithScale(1).qimage();
    // The columns 170 to 230 are at most 30 from the centre, well inside the radius of 60. Row 250
    // is 100 away where radius and feather end at 40 + 20, and the columns from 300 on are at
    // least 100 away where they end at 60 + 20.
    EXPECT_GT(contrastOfRow(full, 150, 170, 230), 200);
    EXPECT_LT(contrastOfRow(full, 250, 170, 230), 60);
    EXPECT_LT(contrastOfRow(full, 150, 300, 380), 60);

    // The o key: red where the picture would be blurred.
    ellipse->setShowOverlay(true);
    // The overlay switch travels like the geometry: it is set on the marker and reaches the layer
    // when the marker is handed back.
    layer->selectionMarkerChanged(ellipse);
    ASSERT_TRUE(layer->showOverlay());
    const QImage overlaid = layer->CGImageCopyWithScale(1).qimage().convertToFormat(QImage::Format_RGBA8888);
    // (5, 5) lies far outside the ellipse, so the overlay covers it fully.
    const QColor corner = overlaid.pixelColor(5, 5);
    EXPECT_GT(corner.red(), 200);
    EXPECT_LT(corner.green(), 60);
}

TEST(IFLayerTiltShift, TheMarkerKindIsKeptUntilTheLayerMakesANewOne)
{
    auto layer = std::make_unique<IFLayerTiltShift>(Size(1600, 1200));
    MarkerCanvas canvas;
    SelectionMarker* band = layer->selectionMarkerWithView(canvas);
    ASSERT_TRUE(dynamic_cast<SelectionTiltShift*>(band));
    EXPECT_EQ(dynamic_cast<SelectionTiltShift*>(band)->center(), Point(800, 600));
    layer->setBlurShape(IFLayerTiltShift::kShapeEllipse);
    // Changing the shape does not replace a marker that is already there. Code that casts the
    // marker must test its real type and not rely on blurShape.
    EXPECT_EQ(layer->selectionMarkerWithView(canvas), band);

    // The first change brings the marker's own distances into the layer; the frame stays.
    const Rect frame = layer->layerFrame();
    // Handing back an untouched marker still changes the layer: the far distance goes from the
    // layer's 300 to the marker's 250, while the upper edge is 150 in both.
    layer->selectionMarkerChanged(band);
    EXPECT_EQ(layer->upperMidFocusPoint(), 150);
    EXPECT_EQ(layer->farFocusDistance(), 250);
    EXPECT_EQ(layer->layerFrame(), frame);
}

TEST(IFLayerTiltShift, AStoredLayerComesBackWithItsBand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Street.png"));
    // The picture has to exist on disk, since the dictionary carries just its path and the layer
    // loads it again from there.
    ASSERT_TRUE(stripes(400, 300).save(path));
    const QVariantMap named{{QString::fromLatin1(IFLayer::kLayerClassKey), QStringLiteral("IFLayerTiltShift")},
                            {QString::fromLatin1(IFLayerImage::kLayerFilename), path}};

    // A dictionary that names the class alone: the initial band.
    std::unique_ptr<IFLayer> plain = IFLayerClassRegistry::layerWithAttributes(named, Size(400, 300));
    // A view into the layer that plain owns; it is valid as long as plain lives.
    auto* fresh = dynamic_cast<IFLayerTiltShift*>(plain.get());
    ASSERT_TRUE(fresh);
    // The initial centre is the fixed point (800, 600), even for a content area of 400 × 300 that
    // does not contain it.
    EXPECT_EQ(fresh->center(), Point(800, 600));
    EXPECT_EQ(fresh->blurShape(), IFLayerTiltShift::kShapeBand);
    EXPECT_EQ(fresh->blurType(), IFLayerTiltShift::kBlurBox);
    EXPECT_EQ(fresh->blurRadius(), 6.0f);

    // An edited layer is saved with its band and read back with it.
    MarkerCanvas canvas;
    dragBand(*fresh, canvas, Point(120, 90), 30, 70);
    fresh->setBlurType(IFLayerTiltShift::kBlurGaussian);
    fresh->setBlurRadius(9.5f);
    // The saved dictionary includes the picture's path, so dir, which removes its files when
    // destroyed, must still be alive for the reading below.
    const QVariantMap saved = fresh->layerAttributes();
    std::unique_ptr<IFLayer> again = IFLayerClassRegistry::layerWithAttributes(saved, Size(400, 300));
    auto* restored = dynamic_cast<IFLayerTiltShift*>(again.get());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->center(), Point(120, 90));
    EXPECT_EQ(restored->upperMidFocusPoint(), 30);
    // Saved as the sum of the focus start 30 and the transition 70.
    EXPECT_EQ(restored->farFocusDistance(), 100);
    EXPECT_EQ(restored->blurType(), IFLayerTiltShift::kBlurGaussian);
    EXPECT_EQ(restored->blurRadius(), 9.5f);
    attributetable::expectSameDictionary(restored->layerAttributes(), saved, "read back");

    attributetable::Subject<IFLayerTiltShift> subject;
    subject.make = [] { return std::make_unique<IFLayerTiltShift>(Size(400, 300)); };
    // Picks the rows of this class's own table out of the full dictionary. The inherited keys
    // would otherwise appear as entries that the table does not know.
    subject.attributes = [](const IFLayerTiltShift& l) {
        QVariantMap own;
        const QVariantMap all = l.layerAttributes();
        for (const auto& row : IFLayerTiltShift::attributeTable())
            own.insert(QString::fromLatin1(row.key), all.value(QString::fromLatin1(row.key)));
        return own;
    };
    // Neighbouring keys get different values, such as 310 and 320 or 11 and 12, so that a table
    // row that reads or writes the wrong member shows up. The kinds are those of the format: float
    // for reals, qint64 for whole numbers, strings for points and sizes.
    subject.change = [](IFLayerTiltShift& l) {
        l.setLayerAttributes({{IFLayerTiltShift::kLayerTiltShiftCenter, QStringLiteral("{10, 20}")},
                              {IFLayerTiltShift::kLayerTiltShiftAngle, 15.0f},
                              {IFLayerTiltShift::kLayerTiltShiftBlurShape, qint64(0)},
                              {IFLayerTiltShift::kLayerTiltShiftFarFocusDistance, 310.0f},
                              {IFLayerTiltShift::kLayerTiltShiftNearFocusDistance, 320.0f},
                              {IFLayerTiltShift::kLayerTiltShiftUpperMidFocusPoint, 11.0f},
                              {IFLayerTiltShift::kLayerTiltShiftLowerMidFocusPoint, 12.0f},
                              {IFLayerTiltShift::kLayerTiltShiftFocusRadii, QStringLiteral("{30, 40}")},
                              {IFLayerTiltShift::kLayerTiltShiftBlurDistance, QStringLiteral("{5, 6}")},
                              {IFLayerTiltShift::kLayerTiltShiftBlurType, qint64(4)},
                              {IFLayerTiltShift::kLayerTiltShiftBlurRadius, 3.5f},
                              {IFLayerTiltShift::kLayerTiltShiftBlurOpacity, 0.5f}});
    };
    attributetable::expectTableDrivesAttributes(IFLayerTiltShift::attributeTable(), subject);
}
