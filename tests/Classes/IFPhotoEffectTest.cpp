// The three photo effects as engine children: their dictionaries, their geometry against the
// engine's content and photo rectangle, their markers and the filter inputs at an output scale.
#include <gtest/gtest.h>

#include "AttributeTableChecks.h"
#include "IFCenterFocus.h"
#include "IFFakeMiniature.h"
#include "IFFocus.h"
#include "PhotoEffectTestSupport.h"
#include "VorudOdazivKeys.h"

#include <QSet>

using namespace enginetest;
using namespace effecttest;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Engines from make() are locals of a test body, so they are destroyed before TearDown and before
// the preferences and factory members they were built against.
class IFPhotoEffectTest : public ::testing::Test {
protected:
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    // The shared pointer refers to a member of this fixture, so it is cleared before that member
    // is destroyed; otherwise it would dangle into the next test.
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    // An engine of that output size without bands; with a photo of `photo` pixels filling it when
    // given (the photo rectangle is then the content).
    std::unique_ptr<VorudOdaziv> make(const Size& output, const Size& photo = Size())
    {
        auto e = std::make_unique<VorudOdaziv>(nullptr, factory);
        e->setUseSoftwareRenderer(true);
        // With no borders the content is the full output, so the expected numbers in the tests can
        // be worked out from the output size alone.
        e->borderObjectArray().clear();
        e->setOutputDimension(std::make_shared<Dimension>(output.width, output.height));
        // A default Size stands for no photo; tests that only need content geometry leave the
        // argument out.
        if (photo.width > 0) {
            e->setImageFitScaleTag(VorudOdaziv::Fill);
            e->setCGImage(stripes(int(photo.width), int(photo.height), 8));
            e->setNeedsLayout();
        }
        return e;
    }
    // These casts are unchecked. They hold only while the factory puts exactly these classes in
    // the engine's three effect slots.
    static IFFakeMiniature& miniature(VorudOdaziv& e) { return *static_cast<IFFakeMiniature*>(e.fakeMiniature()); }
    static IFCenterFocus& centerFocus(VorudOdaziv& e) { return *static_cast<IFCenterFocus*>(e.centerFocus()); }
    static IFFocus& focus(VorudOdaziv& e) { return *static_cast<IFFocus*>(e.imageFocus()); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    ScopedManualTime time;
    FakePreferences preferences;
    EffectsFactory factory;
    FakeCanvas canvas;
};

// A set comparison ignores order but fails on a missing key as well as on an extra one, which is
// what "exactly its keys" needs.
QSet<QString> keysOf(const QVariantMap& map)
{
    const QStringList keys = map.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

}  // namespace

TEST_F(IFPhotoEffectTest, EachEffectWritesExactlyItsKeysAndReadsThemBack)
{
    {
        SCOPED_TRACE("fake miniature");
        attributetable::Subject<IFFakeMiniature> subject;
        subject.make = [] { return std::make_unique<IFFakeMiniature>(nullptr); };
        subject.change = [](IFFakeMiniature& m) {
            m.setEnabled(true);
            m.setCenter(Point(0.25, 0.75));
            m.setAngle(30);
            // Blur radii are stored in steps of a half, so the value has to be a multiple of 0.5
            // to read back unchanged.
            m.setBlurRadius(12.5);
            m.setTransitionWidth(0.125);
            m.setNoBlurDistance(0.0625);
        };
        attributetable::expectTableDrivesAttributes(IFFakeMiniature::attributeTable(), subject);
        // The keys are spelled out instead of using the constants, so changing a stored string,
        // which would leave dictionaries already saved unreadable, fails here.
        EXPECT_EQ(keysOf(subject.changed()->attributes()),
                  (QSet<QString>{"kIFAttributeTiltShiftEnabled", "kIFAttributeTiltShiftCenter", "kIFAttributeTiltShiftAngle",
                                 "kIFAttributeTiltShiftBlurRadius", "kIFAttributeTiltShiftTransitionWidth",
                                 "kIFAttributeTiltShiftNoBlurWidth"}));
    }
    {
        SCOPED_TRACE("centre focus");
        attributetable::Subject<IFCenterFocus> subject;
        subject.make = [] { return std::make_unique<IFCenterFocus>(nullptr); };
        subject.change = [](IFCenterFocus& c) {
            c.setEnabled(true);
            c.setCenter(Point(0.25, 0.75));
            // This effect keeps its radii and transition in photo pixels, unlike the fractions
            // used by the other two, hence 120 x 80 here and 75 below.
            c.setRadii(Size(120, 80));
            c.setAngle(30);
            c.setBlurRadius(12.5);
            c.setTransitionWidth(75);
            c.setAttributes({{kIFAttributeCenterFocusNoBlurWidth, 3.0f}});
        };
        attributetable::expectTableDrivesAttributes(IFCenterFocus::attributeTable(), subject);
        // The angle's key is stored misspelt.
        EXPECT_EQ(keysOf(subject.changed()->attributes()),
                  (QSet<QString>{"kIFAttributeCenterFocusEnabled", "kIFAttributeCenterFocusCenter", "kIFAttributeCenterFocusRadii",
                                 "kIFAttributeCenterFocustAngle", "kIFAttributeCenterFocusBlurRadius",
                                 "kIFAttributeCenterFocusTransitionWidth", "kIFAttributeCenterFocusNoBlurWidth"}));
    }
    {
        SCOPED_TRACE("focus");
        attributetable::Subject<IFFocus> subject;
        subject.make = [] { return std::make_unique<IFFocus>(nullptr); };
        subject.change = [](IFFocus& f) {
            f.setEnabled(true);
            // The band is the type a new focus effect starts with, so the ellipse is the value
            // that shows a real change.
            f.setFocusType(IFFocus::kFocusTypeEllipse);
            f.setCenter(Point(0.25, 0.75));
            // Fractions of the content diagonal, not pixels: on a diagonal of 1000 these would be
            // radii of 200 and 300.
            f.setRadii(Size(0.2, 0.3));
            f.setAngle(30);
            f.setBlurRadius(12.5);
            f.setTransitionWidth(0.125);
            f.setNoBlurDistance(0.0625);
        };
        attributetable::expectTableDrivesAttributes(IFFocus::attributeTable(), subject);
        EXPECT_EQ(keysOf(subject.changed()->attributes()),
                  (QSet<QString>{"kIFAttributeFocusEnabled", "kIFAttributeFocusType", "kIFAttributeFocusCenter",
                                 "kIFAttributeFocusRadii", "kIFAttributeFocusAngle", "kIFAttributeFocusBlurRadius",
                                 "kIFAttributeFocusTransition", "kIFAttributeFocusNoBlurWidth"}));
    }
}

TEST_F(IFPhotoEffectTest, TheEngineSavesEnabledEffectsAndRestoresThem)
{
    auto e = make(Size(1000, 500));
    miniature(*e).setEnabled(true);
    miniature(*e).setBlurRadius(5);
    focus(*e).setFocusType(IFFocus::kFocusTypeEllipse);  // not enabled: not saved
    const QVariantMap saved = e->attributes();
    EXPECT_TRUE(saved.contains(kIFAttributeFakeMiniatureAttributes));
    EXPECT_FALSE(saved.contains(kIFAttributeFocusAttributes));
    EXPECT_FALSE(saved.contains(kIFAttributeCenterFocusAttributes));

    // A second, untouched engine, so the values checked below can come only from the saved
    // dictionary or from the defaults.
    auto other = make(Size(1000, 500));
    other->setAttributes(saved);
    EXPECT_TRUE(miniature(*other).isEnabled());
    EXPECT_EQ(miniature(*other).blurRadius(), 5);
    EXPECT_FALSE(focus(*other).isEnabled());
    // The ellipse chosen on the first engine was never saved because that effect was disabled, so
    // the default band is still in place.
    EXPECT_EQ(focus(*other).focusType(), IFFocus::kFocusTypeBand);
}

TEST_F(IFPhotoEffectTest, BlurRadiiMoveInHalvesAndTheLiveBlurIsAtLeastTen)
{
    auto e = make(Size(1000, 500));
    // The nearest half is stored and a tie goes up: 7.25 doubled is 14.5, which rounds to 15 and
    // gives 7.5, while 0.2 doubled is 0.4 and drops to 0.
    const std::pair<double, double> radii[] = {{7.3, 7.5}, {7.2, 7.0}, {7.25, 7.5}, {0.2, 0}};
    // The list type is written out because the three pointers have different classes, and a plain
    // braced list could not deduce the common base.
    for (IFPhotoEffect* effect : std::initializer_list<IFPhotoEffect*>{&miniature(*e), &centerFocus(*e), &focus(*e)})
        for (const auto& [given, stored] : radii) {
            effect->setBlurRadius(given);
            EXPECT_EQ(effect->blurRadius(), stored) << given;
        }

    struct Case {
        IFPhotoEffect* effect;
        double radius, scale;
        double medium, large, live;
    };
    // Large is radius times scale. Medium is half of large for the miniature and centre focus, but
    // a quarter for the focus effect: 20 at 0.5 gives large 10 and medium 2.5. Live starts from
    // large, or three quarters of it for focus, and is then raised to 10 if lower: 20 at 0.5 gives
    // 7.5, so 10.
    const Case cases[] = {
        {&miniature(*e), 4, 1, 2, 4, 10},     // the live box never goes below 10
        {&miniature(*e), 30, 0.5, 7.5, 15, 15},
        {&centerFocus(*e), 8, 1, 4, 8, 10},
        {&focus(*e), 20, 1, 5, 20, 15},       // the focus effect's live box is three quarters
        {&focus(*e), 20, 0.5, 2.5, 10, 10},
    };
    for (const Case& c : cases) {
        // Several cases share one effect, so each sets its own radius before asking for the scaled
        // values.
        c.effect->setBlurRadius(c.radius);
        const IFPhotoEffect::BlurRadii r = c.effect->blurRadiiAtScale(c.scale);
        EXPECT_DOUBLE_EQ(r.medium, c.medium) << c.radius << " at " << c.scale;
        EXPECT_DOUBLE_EQ(r.large, c.large) << c.radius << " at " << c.scale;
        EXPECT_DOUBLE_EQ(r.live, c.live) << c.radius << " at " << c.scale;
    }
}

TEST_F(IFPhotoEffectTest, FakeMiniatureBandLineAndMarkerReadBack)
{
    auto e = make(Size(1000, 500));
    IFFakeMiniature& m = miniature(*e);
    // One pixel either side of the centre, in content fractions.
    EXPECT_NEAR(m.p1().x, 0.499, 1e-12);
    // The default angle is 0, so the line is horizontal and the two points differ only in x, by
    // 1/1000 of the width each way.
    EXPECT_NEAR(m.p1().y, 0.5, 1e-12);
    EXPECT_NEAR(m.p2().x, 0.501, 1e-12);
    EXPECT_NEAR(m.p2().y, 0.5, 1e-12);

    struct Case {
        double angle, noBlur, transition;
    };
    // A band marker with focus start 50 and transition 100 on 1000 x 500.
    for (const Case& c : {Case{0, 0.2, 0.2}, Case{90, 0.1, 0.1}}) {
        auto marker = SelectionTiltShift::cropMarkerForView(nullptr);
        marker->setUpperFocusStart(50);
        marker->setTransitionWidth(100);
        marker->setCenter(Point(250, 100));
        marker->setAngle(c.angle);
        m.selectionMarkerChanged(marker.get());
        // The marker's focus start is half the band, so it is doubled, then divided by the content
        // side the band runs across. At 0 degrees that is the height: 2 x 50 / 500 = 0.2. At 90
        // degrees it is the width: 2 x 50 / 1000 = 0.1.
        EXPECT_NEAR(m.noBlurDistance(), c.noBlur, 1e-12) << c.angle;
        EXPECT_NEAR(m.transitionWidth(), c.transition, 1e-12) << c.angle;
        // The centre is divided by each side separately, whatever the angle: 250 / 1000 and 100 /
        // 500.
        EXPECT_EQ(m.center(), Point(0.25, 0.2));
        EXPECT_EQ(m.angle(), c.angle);
    }
}

TEST_F(IFPhotoEffectTest, FocusGeometryFollowsTheContentDiagonalAndTheOutputScale)
{
    auto e = make(Size(3000, 4000));  // D = 5000
    IFFocus& f = focus(*e);
    auto* band = dynamic_cast<SelectionTiltShift*>(f.selectionMarkerWithView(canvas));
    ASSERT_TRUE(band);
    // Half the band, measured from the centre line: 0.025 of the diagonal of 5000. The transition
    // below is 0.05 of it.
    EXPECT_DOUBLE_EQ(band->upperFocusStart(), 125);
    EXPECT_DOUBLE_EQ(band->transitionWidth(), 250);
    const IFFocus::BandInputs half = f.bandInputsAtScale(0.5);
    // The marker holds half the band but the filter takes all of it: 2 x 125 x 0.5 = 125, equal to
    // the marker's number only because of this scale.
    EXPECT_DOUBLE_EQ(half.noBlurDistance, 125);  // the full band
    EXPECT_DOUBLE_EQ(half.transitionWidth, 125);
    // The default ellipse radii are a tenth of the diagonal on both axes, so the ellipse starts as
    // a circle even though the content is not square.
    EXPECT_EQ(f.ellipseInputsAtScale(1).radii, Size(500, 500));
    EXPECT_EQ(f.ellipseInputsAtScale(0.5).radii, Size(250, 250));
}

TEST_F(IFPhotoEffectTest, FocusMarkerKindFollowsTheTypeAndReadsBackAgainstThePhoto)
{
    auto e = make(Size(800, 600), Size(800, 600));
    // With the photo rectangle at the origin, content and photo coordinates coincide, which keeps
    // the numbers below free of offsets.
    ASSERT_EQ(e->masterImageBounds(), Rect(0, 0, 800, 600));
    IFFocus& f = focus(*e);
    f.setCenter(Point(0.25, 0.5));
    f.updateEndPoints();
    auto* band = dynamic_cast<SelectionTiltShift*>(f.selectionMarkerWithView(canvas));
    ASSERT_TRUE(band);
    EXPECT_EQ(band->center(), Point(200, 300));
    // The line spans the photo: 1.5 × 600 either side of the centre.
    EXPECT_NEAR(f.p1().x, 200 - 900, 1e-9);
    EXPECT_NEAR(f.p2().x, 200 + 900, 1e-9);

    // Dragged to the photo's lower-left corner.
    band->setCenter(Point(0, 0));
    // Moving the marker does not by itself show that the model followed; this call carries the
    // marker's centre back into the effect as a fraction.
    f.selectionMarkerChanged(band);
    EXPECT_EQ(f.center(), Point(0, 0));

    f.setFocusType(IFFocus::kFocusTypeEllipse);
    // A change of type drops the current marker, so `band` must not be used from here on. The next
    // request builds a marker of the other kind.
    EXPECT_EQ(f.selectionMarker(), nullptr);
    auto* ellipse = dynamic_cast<SelectionDefocus*>(f.selectionMarkerWithView(canvas));
    ASSERT_TRUE(ellipse);
    // The new marker is placed from the model, so it takes over the corner to which the band was
    // dragged.
    EXPECT_EQ(ellipse->center(), Point(0, 0));
    EXPECT_DOUBLE_EQ(ellipse->feather(), 0.05 * 1000);

    // Only the type: the rest stays and the band line is derived again.
    f.setAttributes({{kIFAttributeFocusType, qint64(0)}});
    EXPECT_EQ(f.focusType(), IFFocus::kFocusTypeBand);
    EXPECT_EQ(f.center(), Point(0, 0));
    // The centre is at x = 0, so the end lies at 0 + 900. No updateEndPoints call comes before
    // this check: setAttributes has to derive the line itself.
    EXPECT_NEAR(f.p2().x, 900, 1e-9);
}

TEST_F(IFPhotoEffectTest, CenterFocusDefaultsReachTheFilterInPhotoPixels)
{
    auto e = make(Size(1200, 800), Size(1200, 800));
    const IFCenterFocus::EllipseInputs in = centerFocus(*e).ellipseInputsAtScale(1);
    EXPECT_EQ(in.center, Point(600, 400));
    // The default radii and transition are plain pixel counts, so they do not grow with the photo;
    // only the centre is a fraction, 0.5 of each side.
    EXPECT_EQ(in.radii, Size(200, 200));
    EXPECT_EQ(in.transition, 50);
    EXPECT_EQ(in.angle, 0);

    // Dragging the feather ring.
    auto* marker = dynamic_cast<SelectionDefocus*>(centerFocus(*e).selectionMarkerWithView(canvas));
    ASSERT_TRUE(marker);
    marker->setFeather(80);
    centerFocus(*e).selectionMarkerChanged(marker);
    // The feather is taken over as it is, in pixels, whereas the focus effect relates its feather
    // to the diagonal.
    EXPECT_EQ(centerFocus(*e).transitionWidth(), 80);
}

TEST_F(IFPhotoEffectTest, MarkerModelAndFilterAgreeWhenThePhotoDoesNotFillTheContent)
{
    // A 400 × 300 photo in the middle of a 1000 × 800 content: the photo rectangle starts at (300, 250).
    auto e = make(Size(1000, 800), Size(400, 300));
    const Rect b = e->masterImageBounds();
    // The offset matters: with a photo rectangle at the origin, a forgotten subtraction of its
    // corner would go unnoticed in the checks below.
    ASSERT_EQ(b, Rect(300, 250, 400, 300));

    {
        SCOPED_TRACE("fake miniature");
        IFFakeMiniature& m = miniature(*e);
        auto* marker = dynamic_cast<SelectionTiltShift*>(m.selectionMarkerWithView(canvas));
        ASSERT_TRUE(marker);
        // The marker shows the model's own band: half the band width, the transition across it.
        EXPECT_DOUBLE_EQ(marker->upperFocusStart(), 0.0125 * 800 / 2);
        EXPECT_DOUBLE_EQ(marker->transitionWidth(), 0.25 * 800);
        EXPECT_EQ(marker->center(), Point(500, 400));
        marker->setCenter(Point(400, 350));
        m.selectionMarkerChanged(marker);
        // Read back, placed again: the same point.
        m.updateEndPoints();
        EXPECT_EQ(marker->center(), Point(400, 350));
        // In the scaled photo at 0.5 the line runs through (400 − 300, 350 − 250) × 0.5.
        const IFFakeMiniature::BandInputs in = m.bandInputsAtScale(0.5);
        EXPECT_NEAR(in.point1.y, 50, 1e-9);
        EXPECT_NEAR(in.point2.y, 50, 1e-9);
        // The midpoint is compared because the line's length is not under test, only that it
        // passes through the dragged centre.
        EXPECT_NEAR((in.point1.x + in.point2.x) / 2, 50, 1e-9);
        // The full band of 10 pixels at half scale gives 5. The marker's 5 above has another
        // origin: half the band at full scale.
        EXPECT_NEAR(in.noBlurDistance, 0.0125 * 800 * 0.5, 1e-9);
        EXPECT_NEAR(in.transitionWidth, 0.25 * 800 * 0.5, 1e-9);
    }
    {
        SCOPED_TRACE("centre focus");
        IFCenterFocus& c = centerFocus(*e);
        auto* marker = dynamic_cast<SelectionDefocus*>(c.selectionMarkerWithView(canvas));
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->center(), Point(500, 400));
        marker->setCenter(Point(400, 325));
        c.selectionMarkerChanged(marker);
        // The fraction is taken within the photo rectangle, not the content: (400 - 300) / 400 and
        // (325 - 250) / 300 are both 0.25.
        EXPECT_EQ(c.center(), Point(0.25, 0.25));
        c.updateEndPoints();
        EXPECT_EQ(marker->center(), Point(400, 325));
        const IFCenterFocus::EllipseInputs in = c.ellipseInputsAtScale(0.5);
        // The corner offset is gone in the filter's coordinates: 0.25 x 400 x 0.5 = 50 and 0.25 x
        // 300 x 0.5 = 37.5.
        EXPECT_EQ(in.center, Point(50, 37.5));
        EXPECT_EQ(in.radii, Size(100, 100));
        EXPECT_EQ(in.transition, 25);
        EXPECT_DOUBLE_EQ(c.blurRadiiAtScale(0.5).large, 4);
    }
}

TEST_F(IFPhotoEffectTest, ChangesMarkTheScaledPhotoDirtyAndLiveUpdatesBracketTheEngine)
{
    auto e = make(Size(400, 300), Size(400, 300));
    for (IFPhotoEffect* effect : std::initializer_list<IFPhotoEffect*>{&miniature(*e), &centerFocus(*e), &focus(*e)}) {
        // Asking for the scaled photo makes it and clears the dirty flag. It is repeated for each
        // effect because the previous one left the flag set.
        e->scaledImage();
        ASSERT_FALSE(e->scaledImageDirty());
        effect->setAngle(12);
        EXPECT_TRUE(e->scaledImageDirty());
        EXPECT_EQ(effect->selectionFrame(), e->masterImageBounds());
        EXPECT_TRUE(effect->containsPoint(Point(10, 10)));
        // The photo starts at x = 0, so a point one pixel to its left is already outside the
        // effect's frame.
        EXPECT_FALSE(effect->containsPoint(Point(-1, 10)));
    }
    e->setInPreviewMode(true);
    focus(*e).selectionWillStartLiveUpdate();
    EXPECT_TRUE(e->isInLiveUpdate());
    // Made during the live update, so that a dirty flag seen afterwards comes from ending the
    // update and not from the angle changes in the loop.
    e->scaledImage();
    focus(*e).selectionDidEndLiveUpdate();
    EXPECT_FALSE(e->isInLiveUpdate());
    EXPECT_TRUE(e->scaledImageDirty());  // made again with the accurate blurs
}
