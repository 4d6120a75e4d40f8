// Text annotations: where the arrow starts and bends, the hit test, the dictionary, the callout
// marker's set-up and read-back, and the arrow drawn into a bitmap and through the engine.
#include "IFTextAnnotation.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "AttributeTableChecks.h"
#include "IFCalloutMarker.h"
#include "TextObjectTestSupport.h"
#include "VorudOdaziv.h"
#include "appkit/KeyValueCoding.h"
#include "gfx/Context.h"

using namespace texttest;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

using A = IFTextAnnotation;

// A callout marker that keeps what it is given.
struct FakeAnnotationMarker : SelectionMarkerRect, IFCalloutMarker {
    FakeAnnotationMarker() : SelectionMarkerRect(nullptr) {}
    Point tip, bend;
    bool bendDefined = false, hasBend = false, bendGuides = false;
    Point endPt() const override { return tip; }
    void setEndPt(const Point& p) override { tip = p; }
    Point controlPt() const override { return bend; }
    void setControlPt(const Point& p) override { bend = p; }
    bool controlPtDefined() const override { return bendDefined; }
    void setControlPtDefined(bool on) override { bendDefined = on; }
    void setHasControlPt(bool on) override { hasBend = on; }
    void setShowControlPtGuides(bool on) override { bendGuides = on; }
    Point startPt() const override { return {}; }
};

// Offers callout markers (or, told so, a plain rectangle marker or nothing for them).
struct AnnotationCanvas : IFCanvasView {
    enum class Offer { Callout, PlainRect, Nothing } offer = Offer::Callout;
    std::vector<SelectionMarkerKind> asked;
    std::unique_ptr<SelectionMarker> cropMarkerForView(SelectionMarkerKind kind) override
    {
        asked.push_back(kind);
        if (offer == Offer::Nothing)
            return nullptr;
        if (offer == Offer::PlainRect || kind != SelectionMarkerKind::Annotate)
            return std::make_unique<FakeMarker>();
        return std::make_unique<FakeAnnotationMarker>();
    }
    double contentScale() const override { return 1.0; }
};

const Rect kBox{100, 100, 200, 50};

class IFTextAnnotationTest : public ::testing::Test {
protected:
    PreferencesAndLog environment;
    FakeEngine engine;

    void SetUp() override
    {
        engine.photo = {0, 0, 400, 400};
        engine.bounds = Rect{0, 0, 400, 400};
        engine.frame = {0, 0, 400, 400};
        engine.content = {400, 400};
    }

    // A free box with its tip at a point of the 400 × 400 photo.
    std::unique_ptr<A> annotation(const Rect& box, const Point& tip, const QString& text = QString())
    {
        auto made = std::make_unique<A>(&engine, IFTextObject::IFTextTypeCustom);
        made->setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
        made->setFontName(QStringLiteral("DejaVuSans"));
        if (!text.isNull())
            made->setString(text);
        made->setFrame(box);
        made->setUnitEndPt({tip.x / 400, tip.y / 400});
        return made;
    }
};

// The colour at (x, y) from the bottom-left corner, y up.
QColor at(const QImage& image, double x, double y)
{
    return image.pixelColor(int(std::floor(x)), image.height() - 1 - int(std::floor(y)));
}

bool yellow(const QColor& c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() < 90;
}

}  // namespace

TEST_F(IFTextAnnotationTest, TheArrowLeavesTheSideOfTheBoxFacingTheTip)
{
    struct Case {
        Point tip;
        quint64 edge;
        Point start;
        Point bend;
    };
    const std::vector<Case> cases = {
        {{50, 300}, A::StartEdgeLeft, {100, 125}, {75, 125}},
        {{100, 300}, A::StartEdgeLeft, {100, 125}, {100, 125}},  // on the left edge's line: left
        {{350, 90}, A::StartEdgeRight, {300, 125}, {325, 125}},
        {{300, 90}, A::StartEdgeRight, {300, 125}, {300, 125}},
        {{150, 300}, A::StartEdgeTop, {200, 150}, {200, 225}},
        {{150, 20}, A::StartEdgeBottom, {200, 100}, {200, 60}},
        {{150, 120}, A::StartEdgeBottom, {200, 100}, {200, 130}},  // inside the box: as if below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tip.x << ", " << c.tip.y);
        auto arrow = annotation(kBox, c.tip);
        EXPECT_EQ(arrow->frame(), kBox);
        EXPECT_EQ(arrow->endPt(), c.tip);
        EXPECT_EQ(arrow->startEdge(), c.edge);
        EXPECT_EQ(arrow->startPt(), c.start);
        EXPECT_EQ(arrow->controlPt(), c.bend);
    }
}

TEST_F(IFTextAnnotationTest, Defaults)
{
    A arrow(&engine);
    EXPECT_EQ(arrow.className(), "IFTextAnnotation");
    EXPECT_EQ(appkit::valueForKey(&arrow, QStringLiteral("textAnnotation")), QVariant(true));
    EXPECT_EQ(arrow.arrowLineStyle(), quint64(A::ArrowLineCurve));
    EXPECT_EQ(arrow.arrowHeadStyle(), quint64(A::ArrowHeadOpen));
    EXPECT_EQ(arrow.arrowLineWidth(), 2.5);
    EXPECT_EQ(arrow.arrowHeadRadius(), 24.0);
    EXPECT_EQ(arrow.arrowStrokeColor(), gfx::Color(gfx::ColorSpace::deviceRGB(), {1, 1, 0, 1}));
    EXPECT_EQ(arrow.arrowStrokeNSColor(), QColor(255, 255, 0));
    EXPECT_EQ(arrow.borderRadius(), 8.0);
    EXPECT_EQ(arrow.textAlignment(), 0u);
    EXPECT_FALSE(arrow.controlPtDefined());
    // The tip points at the photo's centre once the annotation is placed.
    arrow.updateOrigin();
    EXPECT_EQ(arrow.unitEndPt(), Point(0.5, 0.5));
    EXPECT_EQ(arrow.endPt(), Point(200, 200));

    // The open head's legs: radius / 2.5 long, 20 degrees either side of the bearing (clockwise from up).
    const Point leg = A::pointOnArcWithRadius(arrow.arrowHeadRadius() / 2.5, {10, 10}, 20);
    EXPECT_NEAR(leg.x, 10 + 9.6 * std::sin(20 * M_PI / 180), 1e-9);
    EXPECT_NEAR(leg.y, 10 + 9.6 * std::cos(20 * M_PI / 180), 1e-9);
    EXPECT_NEAR(A::pointOnArcWithRadius(5, {0, 0}, 90).x, 5, 1e-9);
    EXPECT_NEAR(A::pointOnArcWithRadius(5, {0, 0}, 180).y, -5, 1e-9);

    // The setters announce the keys the inspectors bind.
    int announced = 0;
    for (auto signal : {&A::arrowLineStyleChanged, &A::arrowHeadStyleChanged, &A::arrowLineWidthChanged,
                        &A::arrowHeadRadiusChanged, &A::arrowStrokeNSColorChanged})
        QObject::connect(&arrow, signal, [&] { ++announced; });
    const int redraws = engine.redraws;
    appkit::setValueForKey(&arrow, QStringLiteral("arrowLineStyle"), 2);
    appkit::setValueForKey(&arrow, QStringLiteral("arrowHeadStyle"), 3);
    appkit::setValueForKey(&arrow, QStringLiteral("arrowLineWidth"), 4.0);
    appkit::setValueForKey(&arrow, QStringLiteral("arrowHeadRadius"), 12.0);
    appkit::setValueForKey(&arrow, QStringLiteral("arrowStrokeNSColor"), QColor(Qt::red));
    EXPECT_EQ(announced, 5);
    EXPECT_EQ(engine.redraws - redraws, 5);
    EXPECT_EQ(arrow.arrowStrokeColor(), gfx::Color(gfx::ColorSpace::deviceRGB(), {1, 0, 0, 1}));
}

TEST_F(IFTextAnnotationTest, HitOnTheTextAndNearTheTipButNotAlongTheLine)
{
    auto arrow = annotation(kBox, {50, 300});
    struct Case {
        Point point;
        bool hit;
    };
    const std::vector<Case> cases = {
        {{150, 120}, true},   // in the box (the drawn text's rectangle before any drawing)
        {{50, 300}, true},    // the tip
        {{26, 276}, true},    // tip − R: the lower left corner counts
        {{74, 324}, true},    // tip + R: still inside the square of side 1 + 2R
        {{75, 300}, false},   // tip.x + R + 1: the right edge does not count
        {{50, 325}, false},   // nor the upper one
        {{25, 300}, false},
        {{75, 168}, false},   // halfway along the curve
        {{300, 150}, false},  // the box's upper right corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(arrow->containsPoint(c.point), c.hit) << c.point.x << ", " << c.point.y;
    arrow->setArrowHeadRadius(5);
    EXPECT_TRUE(arrow->containsPoint({55, 300}));
    EXPECT_FALSE(arrow->containsPoint({56, 300}));
}

TEST_F(IFTextAnnotationTest, InTheEditorTheBoxTakesItsTextsSizeAFinalRenderKeepsIt)
{
    const QString text = QStringLiteral("Wider text");
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        engine.preview = preview;
        auto arrow = annotation({100, 100, 40, 200}, {350, 350}, text);
        arrow->updateOrigin();
        const Size single = arrow->textSize();
        ASSERT_GT(single.width, 40);
        ASSERT_LT(single.height, 200);
        if (preview)
            EXPECT_EQ(arrow->frame(), Rect({100, 100}, single));  // also lower than before
        else
            EXPECT_EQ(arrow->frame(), Rect(100, 100, 40, 200));
        // The start follows the box it ended up with.
        EXPECT_EQ(arrow->startPt(), Point(arrow->frame().maxX(), 100 + arrow->frame().size.height / 2));
    }
    // A box large enough for its text keeps its size in the editor too.
    auto roomy = annotation({100, 100, 390, 120}, {20, 20}, text);
    roomy->updateOrigin();
    EXPECT_EQ(roomy->frame(), Rect(100, 100, 390, 120));
    // An empty box takes the text's size when set.
    auto empty = annotation({10, 10, 0, 0}, {300, 300}, text);
    EXPECT_EQ(empty->frame(), Rect({10, 10}, empty->textSize()));
}

TEST_F(IFTextAnnotationTest, TheTableDrivesTheDictionary)
{
    attributetable::Subject<A> subject;
    subject.make = [this] { return std::make_unique<A>(&engine, IFTextObject::IFTextTypeCustom); };
    subject.change = [](A& o) {
        // The user's bend arrives through a dictionary or the marker.
        o.setAttributes({{IFTextObject::kTextType, 8}, {A::kArrowUnitControlPt, QStringLiteral("{0.25, 0.75}")}});
        o.setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
        o.setFrame({20, 30, 120, 40});
        o.setString(QStringLiteral("Look"));
        o.setUnitEndPt({0.125, 0.875});
        o.setArrowLineStyle(3);
        o.setArrowHeadStyle(4);
        o.setArrowLineWidth(4);
        o.setArrowHeadRadius(10);
        o.setArrowStrokeNSColor(QColor::fromRgbF(0.25, 0.5, 1, 0.75));
    };
    attributetable::expectTableDrivesAttributes(A::attributeTable(), subject);
}

TEST_F(IFTextAnnotationTest, TheDictionaryKeysAndTheUsersBend)
{
    auto arrow = annotation(kBox, {50, 300});
    QVariantMap written = arrow->attributes();
    EXPECT_EQ(written.value("ClassName"), QVariant(QStringLiteral("IFTextAnnotation")));
    EXPECT_EQ(written.value("ArrowUnitEndPt"), QVariant(QStringLiteral("{0.125, 0.75}")));
    EXPECT_FALSE(written.contains("ArrowUnitControlPt"));  // the bend is computed
    EXPECT_EQ(written.value("ArrowLineStyle"), QVariant(qint64(0)));
    EXPECT_EQ(written.value("ArrowHeadStyle"), QVariant(qint64(1)));
    EXPECT_EQ(written.value("ArrowHeadRadius"), QVariant(24.0f));
    EXPECT_EQ(written.value("ArrowLineWidth"), QVariant(2.5f));
    EXPECT_EQ(written.value("ArrowStrokeColor").toMap().value("Blue"), QVariant(0.0f));
    EXPECT_EQ(written.value("TextFrame"), QVariant(QStringLiteral("{{100, 100}, {200, 50}}")));  // the text object's keys too

    // The factory makes an annotation from its class name, within its closed list.
    written.insert("ArrowUnitControlPt", QStringLiteral("{0.375, 0.5}"));
    std::unique_ptr<IFTextObject> read = IFTextObject::objectWithPropertyListRepresentation(written, &engine);
    auto* copy = dynamic_cast<A*>(read.get());
    ASSERT_TRUE(copy);
    read->updateOrigin();
    EXPECT_TRUE(copy->controlPtDefined());
    EXPECT_EQ(copy->controlPt(), Point(150, 200));  // held in photo units, not recomputed
    EXPECT_EQ(copy->attributes().value("ArrowUnitControlPt"), QVariant(QStringLiteral("{0.375, 0.5}")));
    EXPECT_EQ(copy->startPt(), Point(100, 125));

    // A dictionary without the bend resets a user-placed bend to the computed one.
    written.remove("ArrowUnitControlPt");
    copy->setAttributes(written);
    copy->updateOrigin();
    EXPECT_FALSE(copy->controlPtDefined());
    EXPECT_EQ(copy->controlPt(), Point(75, 125));
    EXPECT_FALSE(copy->attributes().contains("ArrowUnitControlPt"));
}

TEST_F(IFTextAnnotationTest, TheCalloutMarkerIsSetUpAndReadBack)
{
    AnnotationCanvas canvas;
    // A new annotation without a box: the user draws the box out.
    {
        A fresh(&engine, IFTextObject::IFTextTypePerPhoto);
        fresh.setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
        SelectionMarkerRect* made = fresh.selectionMarkerWithView(canvas);
        ASSERT_TRUE(made);
        EXPECT_EQ(canvas.asked.back(), SelectionMarkerKind::Annotate);
        EXPECT_EQ(made->trackingMode(), int(SelectionMarker::trackingModeSelecting));
        EXPECT_FALSE(made->canSelect());
        EXPECT_TRUE(made->canResize());
        EXPECT_TRUE(made->canMove());
        EXPECT_TRUE(made->selectionFrameDashed());
        EXPECT_EQ(made->strokeColor(), IFTextObject::markerColor());
        EXPECT_EQ(fresh.selectionMarkerWithView(canvas), made);  // made once
    }

    auto arrow = annotation(kBox, {50, 300});
    arrow->setAttributes([&] {
        QVariantMap d = arrow->attributes();
        d.insert(A::kArrowUnitControlPt, QStringLiteral("{0.25, 0.5}"));
        return d;
    }());
    SelectionMarkerRect* made = arrow->selectionMarkerWithView(canvas);
    auto* callout = dynamic_cast<FakeAnnotationMarker*>(made);
    ASSERT_TRUE(callout);
    EXPECT_EQ(made->trackingMode(), int(SelectionMarker::trackingModeNone));
    EXPECT_EQ(callout->tip, Point(50, 300));
    EXPECT_EQ(callout->bend, Point(100, 200));
    EXPECT_TRUE(callout->bendDefined);
    EXPECT_TRUE(callout->hasBend);  // a curve offers the bend handle and its guides
    EXPECT_TRUE(callout->bendGuides);
    EXPECT_TRUE(made->showMetrics());
    EXPECT_EQ(made->selectedRect(), kBox);
    EXPECT_EQ(made->outerBoundsRect(), engine.frame);  // the whole image, not the anchor bounds

    arrow->setArrowLineStyle(A::ArrowLineStraight);
    EXPECT_FALSE(callout->hasBend);
    arrow->setTextPlacement(IFTextObject::IFTextPlacementBelowPhoto);
    arrow->selectionMarkerWithView(canvas);
    EXPECT_FALSE(made->canResize());
    EXPECT_FALSE(made->canMove());
    EXPECT_FALSE(made->keepSelectionInCanvas());
    EXPECT_FALSE(callout->bendGuides);
    arrow->setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
    arrow->setArrowLineStyle(A::ArrowLineCurve);

    // Read back: tip, bend, the bend flag and the box.
    callout->tip = {60, 320};
    callout->bend = {80, 200};
    callout->bendDefined = true;
    made->setSelectedRect({120, 100, 200, 50});
    arrow->selectionMarkerChanged(made);
    EXPECT_EQ(arrow->endPt(), Point(60, 320));
    EXPECT_EQ(arrow->unitEndPt(), Point(0.15, 0.8));
    EXPECT_EQ(arrow->unitControlPt(), Point(0.2, 0.5));
    EXPECT_TRUE(arrow->controlPtDefined());
    EXPECT_EQ(arrow->frame(), Rect(120, 100, 200, 50));
    EXPECT_EQ(arrow->unitOrigin(), Point(0.3, 0.25));
    EXPECT_EQ(arrow->startPt(), Point(120, 125));
    EXPECT_EQ(arrow->attributes().value(A::kArrowUnitControlPt), QVariant(QStringLiteral("{0.2, 0.5}")));

    // A computed bend is handed to the marker at every placing; a placed one from its unit point.
    callout->bendDefined = false;
    arrow->selectionMarkerChanged(made);
    callout->bend = {};
    arrow->updateOrigin();
    EXPECT_EQ(callout->bend, Point(90, 125));
    EXPECT_EQ(callout->tip, Point(60, 320));

    // A canvas without callout markers leaves the annotation without a marker.
    for (auto offer : {AnnotationCanvas::Offer::PlainRect, AnnotationCanvas::Offer::Nothing}) {
        AnnotationCanvas other;
        other.offer = offer;
        auto unmarked = annotation(kBox, {50, 300});
        EXPECT_EQ(unmarked->selectionMarkerWithView(other), nullptr);
        EXPECT_EQ(unmarked->selectionMarker(), nullptr);
        unmarked->selectionMarkerChanged(nullptr);  // nothing to read
        EXPECT_EQ(unmarked->frame(), kBox);
    }
}

TEST_F(IFTextAnnotationTest, LineStylesAndHeadsInPixels)
{
    struct Case {
        const char* what;
        Point tip;
        quint64 line;
        quint64 head;
        std::vector<Point> inked;
        std::vector<Point> blank;
    };
    const double r = 24;
    // Straight from (100, 125) to (50, 300); the bearing from the tip back along the line.
    const double back = IFTextObject::angleForPoint({50, 300}, {100, 125}) * 180 / M_PI;
    auto along = [](const Point& from, double degrees, double distance) { return A::pointOnArcWithRadius(distance, from, degrees); };
    const std::vector<Case> cases = {
        {"straight, no head", {50, 300}, A::ArrowLineStraight, A::ArrowHeadNone, {{75, 212.5}, {99, 128}}, {{150, 300}, {52, 308}}},
        {"open head", {50, 300}, A::ArrowLineStraight, A::ArrowHeadOpen,
         {along({50, 300}, back + 20, 8), along({50, 300}, back - 20, 8)}, {along({50, 300}, back + 180, 6)}},
        {"circle head: the line stops on the circle", {50, 300}, A::ArrowLineStraight, A::ArrowHeadCircle,
         {along({50, 300}, back + 90, r), along({50, 300}, back + 180, r)}, {{50, 300}, along({50, 300}, back, r / 2)}},
        {"disc head", {50, 300}, A::ArrowLineStraight, A::ArrowHeadDisc, {{50, 300}, {65, 300}, {50, 285}}, {{50, 327}}},
        {"one bend, tip straight below the start: one straight line", {200, 20}, A::ArrowLineOneBend, A::ArrowHeadOpen,
         {{200, 60}, along({200, 20}, 20, 8), along({200, 20}, -20, 8)}, {{150, 60}, along({200, 20}, 160, 8)}},
        {"one bend from the left edge", {50, 20}, A::ArrowLineOneBend, A::ArrowHeadNone, {{75, 125}, {50, 70}}, {{75, 70}}},
        {"two bends from the left edge", {50, 20}, A::ArrowLineTwoBends, A::ArrowHeadNone, {{90, 125}, {75, 70}, {62, 20}},
         {{50, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto arrow = annotation(kBox, c.tip);
        arrow->setArrowLineStyle(c.line);
        arrow->setArrowHeadStyle(c.head);
        auto context = gfx::Context::makeBitmap(400, 400, 8, gfx::ColorSpace::sRGB());
        context->setRGBFillColor(1, 1, 1, 1);
        context->fillRect({0, 0, 400, 400});
        const int depth = context->gStateDepth();
        arrow->drawInContext(*context, 72, false);  // no text: the final image shows the arrow alone
        EXPECT_EQ(context->gStateDepth(), depth);
        for (const Point& p : c.inked)
            EXPECT_TRUE(yellow(at(context->bitmap(), p.x, p.y))) << "inked " << p.x << ", " << p.y;
        for (const Point& p : c.blank)
            EXPECT_EQ(at(context->bitmap(), p.x, p.y), QColor(Qt::white)) << "blank " << p.x << ", " << p.y;
    }
}

TEST_F(IFTextAnnotationTest, DrawnThroughTheEngineTheArrowKeepsItsPixelSizeAtEveryResolution)
{
    // A 400 × 300 blue photo framed without bands; the arrow from a box at the upper left to a
    // spot in the lower right quarter, ending in a disc.
    auto render = [](qint64 dpi) {
        VorudOdaziv engine;
        engine.setUseSoftwareRenderer(true);
        engine.setColorSpace(gfx::ColorSpace::sRGB());
        engine.borderObjectArray().clear();
        engine.setImageFitScaleTag(VorudOdaziv::FitWidth);
        engine.setUnsharpMaskEnabled(false);
        auto size = std::make_shared<Dimension>(400, 300);
        size->setDpi(dpi);
        engine.setOutputDimension(size);
        engine.setMasterImageSize({400, 300});
        QImage photo(400, 300, QImage::Format_RGBA8888_Premultiplied);
        photo.fill(QColor(0, 0, 160));
        engine.setCGImage(gfx::Image(photo, gfx::ColorSpace::sRGB()));

        A note(nullptr, IFTextObject::IFTextTypeCustom);
        note.setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
        note.setString(QStringLiteral("Here"));
        note.setArrowLineStyle(A::ArrowLineStraight);
        note.setArrowHeadStyle(A::ArrowHeadDisc);
        QVariantMap dictionary = note.attributes();
        dictionary.insert(IFTextObject::kTextFrame, QStringLiteral("{{20, 200}, {120, 40}}"));
        dictionary.insert(IFTextObject::kUnitOrigin, QStringLiteral("{0.05, 0.66666666666666663}"));
        dictionary.insert(A::kArrowUnitEndPt, QStringLiteral("{0.75, 0.25}"));
        // Made by the text objects' factory from its class name, as the engine's reader does.
        engine.textObjectArray().push_back(IFTextObject::objectWithPropertyListRepresentation(dictionary, &engine));
        engine.setNeedsLayout();
        return engine.CGImageCopy().qimage().convertToFormat(QImage::Format_RGBA8888);
    };
    const QImage at72 = render(72), at300 = render(300);
    ASSERT_EQ(at72.size(), QSize(400, 300));
    ASSERT_EQ(at300.size(), QSize(400, 300));
    // The start (140, 220) on the box's right edge, the tip (300, 75) under a disc of radius 24.
    for (const QImage* image : {&at72, &at300}) {
        EXPECT_TRUE(yellow(at(*image, 300, 75)));
        EXPECT_TRUE(yellow(at(*image, 300 + 20, 75)));
        EXPECT_TRUE(yellow(at(*image, 220, 147.5)));
        EXPECT_FALSE(yellow(at(*image, 300 + 30, 75)));
        EXPECT_FALSE(yellow(at(*image, 220, 120)));
    }
    // Line and head are image pixels whatever the resolution: the yellow right of the box is the same.
    auto yellowPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 150; x < image.width(); ++x)
                count += yellow(image.pixelColor(x, y));
        return count;
    };
    EXPECT_GT(yellowPixels(at72), 1500);
    EXPECT_NEAR(yellowPixels(at300), yellowPixels(at72), 10);
}
