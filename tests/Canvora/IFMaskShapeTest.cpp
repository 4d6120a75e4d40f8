// The shape mask: the rectangle and ellipse it draws (feather, invert, turn, scale), its
// dictionary by shape, its markers and their read-back, and its two filters in the registry.
#include <gtest/gtest.h>

#include "AttributeTableChecks.h"
#include "IFEllipticalMaskFilter.h"
#include "IFMaskShape.h"
#include "IFRectangularMaskFilter.h"
#include "MaskMarkerFakes.h"
#include "platform/ci/CiTestSupport.h"

#include <thread>

using canvoratest::FakeEllipseMarker;
using canvoratest::FakeShapeMarker;
using canvoratest::LayerStandIn;
using canvoratest::MaskCanvasView;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// The layer comes before the mask so that the delegate outlives it. A new mask is an ellipse, so
// the rectangle used by default here has to be set explicitly.
struct ShapeFixture {
    LayerStandIn layer;
    IFMaskShape mask;
    explicit ShapeFixture(int shape = IFMaskShape::kShapeRectangle)
    {
        mask.setDelegate(&layer);
        mask.setContentSize(Size(200, 100));
        mask.setShape(shape);
    }
};

// The shape keys are plain C strings, while QVariantMap is keyed by QString.
QString key(const char* name)
{
    return QString::fromLatin1(name);
}

}  // namespace

TEST(IFMaskShape, NewMaskIsAnEllipseWithAnEmptyGeometry)
{
    IFMaskShape mask;
    EXPECT_EQ(mask.shape(), IFMaskShape::kShapeEllipse);
    EXPECT_EQ(mask.label(), QStringLiteral("Circular Mask"));
    EXPECT_EQ(mask.feather(), 25);
    EXPECT_EQ(mask.radii(), Size());
    EXPECT_EQ(mask.cropRect(), Rect());
    mask.setShape(IFMaskShape::kShapeRectangle);
    EXPECT_EQ(mask.label(), QStringLiteral("Rectangular Mask"));
    // The maximum is not enforced by setFeather, which stores 2000 unchanged in the rounding test
    // below.
    EXPECT_EQ(IFMaskShape::featherMax(), 1000);
    EXPECT_EQ(IFMaskShape::featherIncrement(), 1);
}

TEST(IFMaskShape, RectangleCoversInsideWithAFeatheredBandAtEveryScale)
{
    for (double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        ShapeFixture f;
        // The rectangle spans x 40 to 140 and y 20 to 80 in full-size coordinates, which puts its
        // centre at (90, 50).
        f.mask.setCropRect(Rect(40, 20, 100, 60));
        f.mask.setFeather(20);
        f.mask.setPaintIn(true);
        f.mask.setOpacity(0.6);
        const ci::Image out = f.mask.outputImageWithScale(scale);
        EXPECT_EQ(f.mask.outputScale(), scale);
        // Takes full-size coordinates and looks up the matching pixel, so the same checks serve
        // both scales: (50, 50) is read at pixel (25, 25) when the scale is 0.5.
        auto alphaAt = [&](double x, double y) { return citest::samplePixel(out, int(x * scale), int(y * scale)).a; };
        const citest::Rgba centre = citest::samplePixel(out, int(90 * scale), int(50 * scale));
        EXPECT_NEAR(centre.a, 0.6, 0.002);
        EXPECT_NEAR(centre.r, 0.6, 0.002);  // white brush, premultiplied
        EXPECT_EQ(alphaAt(30, 50), 0);      // left of the rectangle
        // The y axis points up, so 85 lies beyond the top edge at 80.
        EXPECT_EQ(alphaAt(90, 85), 0);      // above it
        const double band = alphaAt(50, 50);  // 10 of the 20-pixel band inside the left edge
        // Halfway through the band, at opacity 0.6, the alpha should be near 0.3. The wide limits
        // leave the exact curve of the feather open.
        EXPECT_GT(band, 0.1);
        EXPECT_LT(band, 0.5);
    }
}

TEST(IFMaskShape, BrushGreyFollowsThePaintModeAndInvertExchangesInsideAndOutside)
{
    // The grey depends on the paint mode alone. Inverting moves the coverage to the other side but
    // keeps the colour, unlike maskGrey of the base mask, which inverting flips. Mode 5 is neither
    // paint in nor paint out and gives white.
    const struct {
        int mode;
        bool invert;
        double grey;
    } cases[] = {{IFMask::kPaintIn, false, 1}, {IFMask::kPaintIn, true, 1}, {IFMask::kPaintOut, false, 0},
                 {IFMask::kPaintOut, true, 0}, {5, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.invert);
        ShapeFixture f;
        f.mask.setCropRect(Rect(40, 20, 100, 60));
        // Without a feather the edge is hard, so the alpha can be compared with exactly 0 and 1.
        f.mask.setFeather(0);
        f.mask.setPaintMode(c.mode);
        f.mask.setInvertMask(c.invert);
        const ci::Image out = f.mask.outputImage();
        const citest::Rgba inside = citest::samplePixel(out, 90, 50);
        const citest::Rgba outside = citest::samplePixel(out, 10, 50);
        EXPECT_EQ(inside.a, c.invert ? 0 : 1);
        EXPECT_EQ(outside.a, c.invert ? 1 : 0);
        // The uncovered side is transparent and has red 0, so the larger red is that of the
        // covered side, whichever side that is.
        EXPECT_EQ(std::max(inside.r, outside.r), c.grey);
    }
}

TEST(IFMaskShape, EllipseIsTurnedClockwiseAndFeatheredBeyondItsRadii)
{
    // The radii are 100 and 10 and the feather is 20, added outside them. At (110, 0) the point is
    // 10 beyond the radius, halfway through the feather; at (125, 0) and (0, 35) it is 25 beyond,
    // past the end. At 45 degrees, (50, -50) lies about 70.7 along the long axis, which shows the
    // turn to be clockwise with y pointing up; (50, 50) lies the same distance along the short
    // axis.
    const struct {
        Point offset;  // from the centre
        double angle;
        // A value of -1 is no coverage but stands for a point inside the feather, which is checked
        // against a range instead of an exact number.
        double coverage;
    } cases[] = {
        {{90, 0}, 0, 1},        {{0, 35}, 0, 0},        {{110, 0}, 0, -1},     {{125, 0}, 0, 0},
        {{50, -50}, 45, 1},     {{50, 50}, 45, 0},      {{0, 90}, 90, 1},      {{0, 0}, 30, 1},
    };
    const Point centre(300, 200);
    for (const auto& c : cases) {
        // The table's angles are in degrees and the function takes radians. The centre is away
        // from the origin, so a result that ignored it would fail.
        const double coverage = IFEllipticalMaskFilter::coverage(Point(centre.x + c.offset.x, centre.y + c.offset.y), centre,
                                                                 c.angle * 3.141592653589793 / 180, Size(100, 10), 20);
        if (c.coverage < 0) {
            EXPECT_GT(coverage, 0.2) << c.offset.x << "," << c.offset.y;
            EXPECT_LT(coverage, 0.8) << c.offset.x << "," << c.offset.y;
        } else {
            EXPECT_EQ(coverage, c.coverage) << c.offset.x << "," << c.offset.y << " at " << c.angle;
        }
    }
    // A zero radius leaves only the feathered ring around the centre.
    EXPECT_EQ(IFEllipticalMaskFilter::coverage({0, 0}, {0, 0}, 0, Size(), 0), 1);
    // With no radius and no feather even a point 5 away is uncovered. With a feather of 20 the
    // same point is only a quarter of the way out, so more than half the coverage remains.
    EXPECT_EQ(IFEllipticalMaskFilter::coverage({5, 0}, {0, 0}, 0, Size(), 0), 0);
    EXPECT_GT(IFEllipticalMaskFilter::coverage({5, 0}, {0, 0}, 0, Size(), 20), 0.5);
}

TEST(IFMaskShape, EllipseOutputScalesItsGeometry)
{
    for (double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        ShapeFixture f(IFMaskShape::kShapeEllipse);
        // The geometry is set through the dictionary, where points and sizes are text and the
        // angle is in degrees.
        f.mask.setMaskAttributes({{key(IFMaskShape::kLayerMaskCenter), QStringLiteral("{100, 50}")},
                                  {key(IFMaskShape::kLayerMaskRadii), QStringLiteral("{60, 30}")},
                                  {key(IFMaskShape::kLayerMaskAngle), 90.0f},
                                  {key(IFMaskShape::kLayerMaskFeather), 10.0f}});
        f.mask.setPaintIn(true);
        const ci::Image out = f.mask.outputImageWithScale(scale);
        // The ellipse's image has no bounds of its own, unlike a stack's composite, which ends at
        // the content size.
        EXPECT_TRUE(out.isInfinite());
        // Turned a quarter: 30 wide and 60 high.
        EXPECT_EQ(citest::samplePixel(out, int(100 * scale), int(100 * scale)).a, 1);
        // The point is 50 to the right of the centre, past the short radius of 30 plus the feather
        // of 10. The point above is 50 up, within the long radius of 60. Without the quarter turn
        // the two results would be exchanged.
        EXPECT_EQ(citest::samplePixel(out, int(150 * scale), int(50 * scale)).a, 0);
    }
}

TEST(IFMaskShape, FeatherIsRoundedToAWholeNumberAndNotClamped)
{
    const struct {
        // A half goes up, so 12.5 becomes 13. The value 2000 is above featherMax and is still
        // kept.
        double given, stored;
    } cases[] = {{12.5, 13}, {12.4, 12}, {2000, 2000}};
    for (const auto& c : cases) {
        ShapeFixture f;
        f.mask.setFeather(c.given);
        EXPECT_EQ(f.mask.feather(), c.stored) << c.given;
    }
}

TEST(IFMaskShape, EachShapeWritesItsOwnKeys)
{
    const QStringList ellipseKeys{key(IFMaskShape::kLayerMaskCenter), key(IFMaskShape::kLayerMaskAngle),
                                  key(IFMaskShape::kLayerMaskRadii)};
    ShapeFixture rectangle(IFMaskShape::kShapeRectangle);
    rectangle.mask.setCropRect(Rect(1, 2, 3, 4));
    const QVariantMap r = rectangle.mask.maskAttributes();
    EXPECT_EQ(r.value(key(IFMaskShape::kLayerMaskCropRect)).toString(), QStringLiteral("{{1, 2}, {3, 4}}"));
    // The rectangle's number is 0, and the key must be written all the same: a missing key would
    // give an invalid QVariant, which is not equal to a stored 0.
    EXPECT_EQ(r.value(key(IFMaskShape::kLayerMaskShape)), QVariant(qint64(0)));
    for (const QString& k : ellipseKeys)
        EXPECT_FALSE(r.contains(k)) << k.toStdString();

    ShapeFixture ellipse(IFMaskShape::kShapeEllipse);
    // The geometry was not set here, so the ellipse's keys are written even for initial values.
    const QVariantMap e = ellipse.mask.maskAttributes();
    EXPECT_FALSE(e.contains(key(IFMaskShape::kLayerMaskCropRect)));
    for (const QString& k : ellipseKeys)
        EXPECT_TRUE(e.contains(k)) << k.toStdString();
    // The type is checked by itself because toFloat would also convert a stored double.
    EXPECT_EQ(e.value(key(IFMaskShape::kLayerMaskAngle)).typeId(), QMetaType::Float);
    EXPECT_EQ(e.value(key(IFMaskShape::kLayerMaskFeather)).toFloat(), 25.0f);
}

TEST(IFMaskShape, AttributeTableDrivesTheShapeKeys)
{
    // The keys written depend on the shape, so the table is tested once with each.
    for (int shape : {IFMaskShape::kShapeRectangle, IFMaskShape::kShapeEllipse}) {
        SCOPED_TRACE(shape);
        attributetable::Subject<IFMaskShape> subject;
        subject.make = [] { return std::make_unique<IFMaskShape>(); };
        // Sets the geometry of both kinds whichever shape is tested, so that the keys of either
        // carry chosen values. The shape is captured by value, which gives the stored function its
        // own copy.
        subject.change = [shape](IFMaskShape& m) {
            m.setShape(shape);
            m.setCropRect(Rect(5, 6, 70, 80));
            m.setCenter(Point(12.5, 40));
            m.setAngle(33);
            m.setRadii(Size(20, 10));
            m.setFeather(4);
        };
        // Values are read straight through the table but written through the mask's own
        // setMaskAttributes, so a difference between the two would show.
        subject.attributes = [](const IFMaskShape& m) { return IFAttributesFromTable(IFMaskShape::attributeTable(), m); };
        subject.setAttributes = [](IFMaskShape& m, const QVariantMap& d) { m.setMaskAttributes(d); };
        attributetable::expectTableDrivesAttributes(IFMaskShape::attributeTable(), subject);
    }
}

TEST(IFMaskShape, ReadingTakesWhatIsPresent)
{
    ShapeFixture f(IFMaskShape::kShapeEllipse);
    // These two values are set only so that their fate can be seen below: the angle is lost and
    // the rectangle is kept.
    f.mask.setAngle(40);
    f.mask.setCropRect(Rect(1, 1, 10, 10));
    f.layer.calls.clear();
    // No angle: it becomes 0. An empty rectangle is ignored. Both kinds' keys are taken.
    f.mask.setMaskAttributes({{key(IFMaskShape::kLayerMaskCropRect), QStringLiteral("{{0, 0}, {0, 5}}")},
                              {key(IFMaskShape::kLayerMaskCenter), QStringLiteral("{7, 8}")}});
    EXPECT_EQ(f.mask.angle(), 0);
    // A width of 0 is enough to make the given rectangle empty, although its height is 5.
    EXPECT_EQ(f.mask.cropRect(), Rect(1, 1, 10, 10));
    EXPECT_EQ(f.mask.center(), Point(7, 8));
    // One announcement covers the whole dictionary, though both the angle and the centre changed.
    EXPECT_EQ(f.layer.calls, QStringList{"maskDidChange"});
}

TEST(IFMaskShape, ChangingTheShapeGivesUpTheMarkerSilently)
{
    ShapeFixture f(IFMaskShape::kShapeEllipse);
    MaskCanvasView view;
    ASSERT_TRUE(f.mask.selectionMarkerWithView(view));
    f.layer.calls.clear();
    // Setting the shape it already has must leave the marker alone; only a real change gives it
    // up.
    f.mask.setShape(IFMaskShape::kShapeEllipse);
    EXPECT_TRUE(f.mask.selectionMarker());
    f.mask.setShape(IFMaskShape::kShapeRectangle);
    EXPECT_FALSE(f.mask.selectionMarker());
    // setShape itself announces nothing, neither for the new shape nor for the lost marker.
    EXPECT_TRUE(f.layer.calls.isEmpty());
    ASSERT_TRUE(f.mask.selectionMarkerWithView(view));
    // The ellipse uses the Defocus kind and the rectangle the Shape kind. That is why a marker
    // cannot be kept across a change of shape.
    EXPECT_EQ(view.made, (std::vector<SelectionMarkerKind>{SelectionMarkerKind::Defocus, SelectionMarkerKind::Shape}));
}

TEST(IFMaskShape, EllipseMarkerStartsEmptyAndItsGeometryComesBack)
{
    ShapeFixture f(IFMaskShape::kShapeEllipse);
    f.layer.translation = Point(40, 30);
    // The centre is set before the marker exists, to show that the first request does not pass it
    // on.
    f.mask.setCenter(Point(5, 5));
    MaskCanvasView view;
    auto* marker = dynamic_cast<FakeEllipseMarker*>(f.mask.selectionMarkerWithView(view));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->object, &f.mask);
    EXPECT_EQ(marker->originTranslation(), Point(40, 30));
    EXPECT_FALSE(marker->centre.has_value()) << "a new marker gets no geometry";

    // The fake stands in for an edit on the canvas: its values are changed first, and the mask
    // reads them only when selectionMarkerChanged is called.
    marker->centre = Point(80, 45);
    marker->turn = 30;
    marker->radii = Size(50, 25);
    marker->ring = 12.5;
    marker->selected = Rect(30, 20, 100, 50);
    f.mask.selectionMarkerChanged(marker);
    EXPECT_EQ(f.mask.center(), Point(80, 45));
    EXPECT_EQ(f.mask.angle(), 30);
    EXPECT_EQ(f.mask.radii(), Size(50, 25));
    // The marker's ring of 12.5 is rounded like any other feather.
    EXPECT_EQ(f.mask.feather(), 13);
    // The ellipse keeps the marker's rectangle too. It is the centre plus and minus the unturned
    // radii: 80 - 50 = 30 and 45 - 25 = 20, with a size of 100 × 50.
    EXPECT_EQ(f.mask.cropRect(), Rect(30, 20, 100, 50));

    // Asked again, the marker gets the centre back, not the rest.
    marker->centre.reset();
    // The marker's radii are emptied without a report, so the mask still holds 50 × 25 and a write
    // from its side would be noticed.
    marker->radii = Size();
    f.mask.selectionMarkerWithView(view);
    EXPECT_EQ(marker->centre, Point(80, 45));
    EXPECT_EQ(marker->radii, Size());
}

TEST(IFMaskShape, AnEmptyRectangleFromTheMarkerTakesTheLayerFrameSize)
{
    ShapeFixture f(IFMaskShape::kShapeRectangle);
    // The frame's size differs from the content size of 200 × 100 and its origin is not zero, so
    // the checks show that only the frame's size is used and that the rectangle starts at (0, 0).
    f.layer.frame = Rect(40, 30, 150, 90);
    MaskCanvasView view;
    auto* marker = dynamic_cast<FakeShapeMarker*>(f.mask.selectionMarkerWithView(view));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->object, &f.mask);
    f.layer.calls.clear();
    f.mask.selectionMarkerChanged(marker);
    EXPECT_EQ(f.mask.cropRect(), Rect(0, 0, 150, 90));
    // The substitute rectangle is also written back to the marker, so that mask and marker agree.
    EXPECT_EQ(marker->selected, Rect(0, 0, 150, 90));
    EXPECT_EQ(f.layer.calls, QStringList{"maskDidChange"});

    marker->selected = Rect(10, 10, 20, 20);
    f.mask.selectionMarkerChanged(marker);
    EXPECT_EQ(f.mask.cropRect(), Rect(10, 10, 20, 20));
    // The marker is emptied without a report, so the mask does not fall back to the layer's frame.
    // The next request then gives the marker the mask's rectangle, which the ellipse does not do
    // with its radii.
    marker->selected = Rect();
    f.mask.setCropRect(Rect(1, 2, 3, 4));
    f.mask.selectionMarkerWithView(view);
    EXPECT_EQ(marker->selected, Rect(1, 2, 3, 4));
}

TEST(IFMaskShape, FiltersAreFoundByNameAndClassNameFromAnyThread)
{
    std::vector<std::thread> threads;
    // The elements are int because vector<bool> packs its values into shared words, and threads
    // writing neighbouring ones would race. Here each thread writes only its own element.
    std::vector<int> made(6, 0);
    for (size_t i = 0; i < made.size(); ++i)
        threads.emplace_back([&made, i] {
            // Every thread registers both filters before looking them up, so registration must
            // stand being repeated and run at the same time.
            IFRectangularMaskFilter::registerFilter();
            IFEllipticalMaskFilter::registerFilter();
            // Odd threads use the short name and even ones the class name. The created filter
            // lives only until the end of the statement, so just the result of the cast is kept.
            const bool rectangle = dynamic_cast<IFRectangularMaskFilter*>(
                ci::Filter::filterWithName(i % 2 ? "IFRectangularMask" : "IFRectangularMaskFilter").get());
            const bool ellipse = dynamic_cast<IFEllipticalMaskFilter*>(
                ci::Filter::filterWithName(i % 2 ? "IFEllipticalMask" : "IFEllipticalMaskFilter").get());
            made[i] = rectangle && ellipse;
        });
    // The results may be read only after the joins, which also make the threads' writes visible
    // here.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(made, std::vector<int>(made.size(), 1));

    const QVariantMap rectangle = ci::Filter::filterWithName("IFRectangularMask")->attributes();
    EXPECT_EQ(rectangle.value(ci::Filter::kAttributeFilterDisplayName).toString(), QStringLiteral("Rectangular Mask"));
    EXPECT_EQ(rectangle.value("inputRectangle").toMap().value(ci::Filter::kAttributeDefault).value<ci::Vector>(),
              (ci::Vector{10, 10, 100, 100}));
    // The filter's slider ends at 500, while featherMax of the mask is 1000; the two limits are
    // separate.
    EXPECT_EQ(rectangle.value("inputFeather").toMap().value(ci::Filter::kAttributeSliderMax).toDouble(), 500);
    EXPECT_FALSE(rectangle.contains("inputBrushColor"));
    const QVariantMap ellipse = ci::Filter::filterWithName("IFEllipticalMask")->attributes();
    EXPECT_EQ(ellipse.value(ci::Filter::kAttributeFilterDisplayName).toString(), QStringLiteral("Elliptical Mask"));
    EXPECT_EQ(ellipse.value("inputFeather").toMap().value(ci::Filter::kAttributeDefault).toDouble(), 1);
    EXPECT_EQ(ellipse.value("inputCenter").toMap().value(ci::Filter::kAttributeType).toString(),
              QStringLiteral("CIAttributeTypePosition"));
    EXPECT_FALSE(ellipse.contains("inputAngle"));
}
