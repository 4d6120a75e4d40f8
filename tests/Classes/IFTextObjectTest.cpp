/*
 * Drives IFTextObject through its public interface and checks what comes out on four sides: getter
 * values, Qt signals, redraws counted by a fake engine, and texts handed to or taken from a fake
 * delegate. Most tests build an object on the fixture's engine, give it a field or tag, then a
 * delegate, and read back the resolved string, style and placeholder. Preferences and log lines
 * are reached through static accessors of PreferencesAndLog, so a test that looks for a message
 * clears the log first. Later tests separate requests that style the whole object from those that
 * style only a character range.
 */
#include "IFTextObject.h"

#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "CGTextAdditions.h"
#include "IFArchivedText.h"
#include "TextObjectTestSupport.h"
#include "appkit/KeyValueCoding.h"
#include "foundation/NotificationCenter.h"

using namespace texttest;

namespace {

// GoogleTest constructs a new fixture for each test, so redraw counts, dpi, bounds and the
// engine's delegate do not carry over. The environment is declared before the engine, which means
// it is set up first and torn down last.
class IFTextObjectTest : public ::testing::Test {
protected:
    PreferencesAndLog environment;
    FakeEngine engine;
};

// Builds the colour in device RGB because the object keeps its own colours in that space; expected
// and actual values can then be compared with plain equality.
gfx::Color rgba(double r, double g, double b, double a)
{
    return gfx::Color(gfx::ColorSpace::deviceRGB(), {r, g, b, a});
}

// The two boundaries fall in different places on purpose of the range tests. In "ab\ncdef" the
// second line starts at index 3, while the blue range {4, 3} covers indexes 4 to 6, "def". So "c"
// is on the second line but still red, and a range can cross a colour change without crossing a
// line, or the reverse. The blue attributes carry no font, so only the colour is replaced.
text::AttributedString twoRunsTwoLines()
{
    text::Attributes red;
    red.font = text::Font::withName(QStringLiteral("DejaVuSans"), 24);
    red.foregroundColor = rgba(1, 0, 0, 1);
    text::AttributedString string(QStringLiteral("ab\ncdef"), red);
    text::Attributes blue;
    blue.foregroundColor = rgba(0, 0, 1, 1);
    string.addAttributes(blue, {4, 3});
    return string;
}

}  // namespace

// These values are the baseline for the setter tests below, which decide whether a redraw is due
// by comparing against them. A type argument of 0 reads back as 7, so the raw argument is not what
// textType() reports.
TEST_F(IFTextObjectTest, DefaultsOfANewObject)
{
    IFTextObject object(&engine, 0);
    EXPECT_EQ(object.textType(), 7u);
    EXPECT_EQ(object.fontName(), "HelveticaNeue");
    EXPECT_EQ(object.fontSize(), 24.0);
    EXPECT_EQ(object.textColor(), rgba(0.5, 0.5, 0.5, 1));
    EXPECT_EQ(object.textStrokeColor(), rgba(0, 0, 0, 1));
    EXPECT_EQ(object.textDropShadowColor(), rgba(0, 0, 0, 1.0 / 3.0));
    EXPECT_EQ(object.backgroundColor(), rgba(0, 0, 0, 0.25));
    EXPECT_EQ(object.borderColor(), rgba(1, 1, 1, 1));
    EXPECT_EQ(object.textAlignment(), 2u);
    EXPECT_EQ(object.textMargin(), 4.0);
    EXPECT_EQ(object.textPadding(), 2.0);
    EXPECT_EQ(object.textStrokeWidth(), 1.0);
    EXPECT_EQ(object.textDropShadowOffset(), 3.0);
    EXPECT_EQ(object.textDropShadowAngle(), 135.0);
    EXPECT_EQ(object.textDropShadowBlur(), 3.0);
    EXPECT_EQ(object.borderWidth(), 1.0);
    EXPECT_TRUE(object.drawText());
    // Five flags share one expectation, so a failure here says that at least one of them is on,
    // not which.
    EXPECT_FALSE(object.fillBackground() || object.stokeBorder() || object.textDropShadow() || object.isEditable());
    EXPECT_TRUE(object.format().isEmpty());
    EXPECT_TRUE(object.textIPTCFieldString().isEmpty());
    EXPECT_EQ(object.dpi(), 72.0);
    // The resolution is read from the engine at each call rather than captured at construction:
    // changing the engine afterwards changes the answer. An object built with a null engine is
    // valid and answers 72.
    engine.dpi = 300;
    EXPECT_EQ(object.dpi(), 300.0);
    EXPECT_EQ(IFTextObject(nullptr).dpi(), 72.0);

    // A metadata object starts with a field already chosen. With no text to show it counts as
    // empty, and its placeholder is the field name in angle brackets.
    IFTextObject metadata(&engine, IFTextObject::IFTextTypeMetadata);
    EXPECT_EQ(metadata.textIPTCFieldString(), "Caption/Abstract");
    EXPECT_EQ(metadata.textIPTCField(), IFTextObject::tagForIPTCFieldName("Caption/Abstract"));
    EXPECT_TRUE(metadata.isEmpty());
    EXPECT_EQ(metadata.placeholderString(), "<Caption/Abstract>");
}

// Each case runs one setter on a new object, so the starting value is the default and not what the
// previous case left behind. A redraw is expected when the stored value after rounding differs
// from the old one: font size 23.6 becomes 24, which is already the size, so nothing is announced.
// Stroke width is the exception, as setting the same 1.0 still redraws.
TEST_F(IFTextObjectTest, NumericSettersRoundAndAnnounceOnlyRealChanges)
{
    struct Case {
        const char* what;
        std::function<void(IFTextObject&)> set;
        std::function<double(const IFTextObject&)> get;
        double expected;
        bool redraws;
    };
    // Halves round up, so 30.5 gives 31 and 2.5 gives 3. Font sizes of -3 and 0.4 leave 24 in
    // place, the latter because it would round to 0. The shadow offset is not rounded and keeps
    // 2.25. Transparency and shadow opacity are kept to two decimals: 0.456 becomes 0.46, and one
    // third becomes 0.33, which differs from the initial alpha and therefore redraws although the
    // caller passed the same number.
    const std::vector<Case> cases = {
        {"font size 23.6", [](IFTextObject& o) { o.setFontSize(23.6); }, [](const IFTextObject& o) { return o.fontSize(); }, 24, false},
        {"font size 30.5", [](IFTextObject& o) { o.setFontSize(30.5); }, [](const IFTextObject& o) { return o.fontSize(); }, 31, true},
        {"font size 24.4", [](IFTextObject& o) { o.setFontSize(24.4); }, [](const IFTextObject& o) { return o.fontSize(); }, 24, false},
        {"font size -3", [](IFTextObject& o) { o.setFontSize(-3); }, [](const IFTextObject& o) { return o.fontSize(); }, 24, false},
        {"font size 0.4", [](IFTextObject& o) { o.setFontSize(0.4); }, [](const IFTextObject& o) { return o.fontSize(); }, 24, false},
        {"margin 4.6", [](IFTextObject& o) { o.setTextMargin(4.6); }, [](const IFTextObject& o) { return o.textMargin(); }, 5, true},
        {"margin 4.4", [](IFTextObject& o) { o.setTextMargin(4.4); }, [](const IFTextObject& o) { return o.textMargin(); }, 4, false},
        {"padding 2.5", [](IFTextObject& o) { o.setTextPadding(2.5); }, [](const IFTextObject& o) { return o.textPadding(); }, 3, true},
        {"shadow angle 134.6", [](IFTextObject& o) { o.setTextDropShadowAngle(134.6); }, [](const IFTextObject& o) { return o.textDropShadowAngle(); }, 135, false},
        {"shadow angle 44.5", [](IFTextObject& o) { o.setTextDropShadowAngle(44.5); }, [](const IFTextObject& o) { return o.textDropShadowAngle(); }, 45, true},
        {"shadow offset 3.0", [](IFTextObject& o) { o.setTextDropShadowOffset(3.0); }, [](const IFTextObject& o) { return o.textDropShadowOffset(); }, 3, false},
        {"shadow offset 2.25", [](IFTextObject& o) { o.setTextDropShadowOffset(2.25); }, [](const IFTextObject& o) { return o.textDropShadowOffset(); }, 2.25, true},
        {"stroke width kept", [](IFTextObject& o) { o.setTextStrokeWidth(1.0); }, [](const IFTextObject& o) { return o.textStrokeWidth(); }, 1.0, true},
        {"spacing unchanged", [](IFTextObject& o) { o.setTextCharacterSpacing(0); }, [](const IFTextObject& o) { return o.textCharacterSpacing(); }, 0, false},
        {"transparency 0.456", [](IFTextObject& o) { o.setTextTransparency(0.456); }, [](const IFTextObject& o) { return o.textColor().alpha(); }, 0.46, true},
        {"transparency 1.0", [](IFTextObject& o) { o.setTextTransparency(1.0); }, [](const IFTextObject& o) { return o.textColor().alpha(); }, 1.0, false},
        {"shadow opacity same", [](IFTextObject& o) { o.setTextDropShadowOpacity(1.0 / 3.0); }, [](const IFTextObject& o) { return o.textDropShadowOpacity(); }, 0.33, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IFTextObject object(&engine);
        // Cleared after construction so that only redraws caused by the setter are counted.
        engine.redraws = 0;
        c.set(object);
        EXPECT_DOUBLE_EQ(c.get(object), c.expected);
        // Only whether a redraw happened is compared; how many a setter requests is left open.
        EXPECT_EQ(engine.redraws > 0, c.redraws);
    }
}

// One stored value backs several readable keys, and observers of each key need their own signal.
// The counts are read after all five setters have run, so a count of 1 shows two things: the
// related setter announced the key, and none of the other four announced it again.
TEST_F(IFTextObjectTest, DerivedKeysAreAnnouncedWithTheirSource)
{
    IFTextObject object(&engine);
    QSignalSpy nsColor(&object, &IFTextObject::textNSColorChanged);
    QSignalSpy transparency(&object, &IFTextObject::textTransparencyChanged);
    QSignalSpy rotatable(&object, &IFTextObject::textRotatableChanged);
    QSignalSpy imageOnly(&object, &IFTextObject::imageOnlyTextChanged);
    QSignalSpy discrete(&object, &IFTextObject::textRotationDiscreteChanged);
    QSignalSpy shadowOpacity(&object, &IFTextObject::textDropShadowOpacityChanged);
    QSignalSpy shadowNSColor(&object, &IFTextObject::textDropShadowNSColorChanged);

    object.setTextTransparency(0.456);
    object.setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
    object.setTextType(IFTextObject::IFTextTypeCustom);
    object.setTextRotation(45);
    object.setTextDropShadowOpacity(0.5);
    EXPECT_EQ(nsColor.count(), 1);
    EXPECT_EQ(transparency.count(), 1);
    EXPECT_EQ(rotatable.count(), 1);
    // Text placed in a free box cannot be rotated, which is why the placement setter has to
    // announce this key as well.
    EXPECT_FALSE(object.isTextRotatable());
    EXPECT_EQ(imageOnly.count(), 1);
    EXPECT_EQ(discrete.count(), 1);
    EXPECT_EQ(shadowOpacity.count(), 1);
    EXPECT_EQ(shadowNSColor.count(), 1);
    EXPECT_DOUBLE_EQ(object.textDropShadowColor().alpha(), 0.5);

    // Colours given in another space are kept in device RGB with four components.
    object.setTextColor(gfx::Color::gray(0.2, 0.7));
    // The grey colour came with one grey value and an alpha; after conversion it has three colour
    // components plus alpha.
    EXPECT_EQ(object.textColor().colorSpace(), gfx::ColorSpace::deviceRGB());
    EXPECT_EQ(object.textColor().numberOfComponents(), 4);
    object.setBorderNSColor(QColor::fromRgbF(0, 1, 0, 0.5));
    EXPECT_EQ(object.borderColor().colorSpace(), gfx::ColorSpace::deviceRGB());
    // QColor stores its channels as 16-bit integers, so 0.5 does not come back exactly and needs a
    // small tolerance.
    EXPECT_NEAR(object.borderNSColor().alphaF(), 0.5, 1e-4);
}

// The angle is wrapped into one turn first and rounded to a tenth afterwards. With -0.04 the wrap
// gives 359.96, which rounds to 360; rounding first would have given 0. Both ends of the range can
// occur: 360 is kept as given, while 720 and -360 become 0. Code that reads the rotation must
// therefore accept 0 and 360 as the same direction.
TEST_F(IFTextObjectTest, RotationIsNormalisedToATenthOfADegreeWithinAWholeTurn)
{
    const std::vector<std::pair<double, float>> cases = {
        {-90, 270.f}, {360, 360.f}, {720, 0.f}, {370, 10.f}, {12.34, 12.3f}, {359.96, 360.f}, {-360, 0.f}, {-0.04, 360.f}, {0, 0.f},
    };
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        IFTextObject object(&engine);
        object.setTextRotation(given);
        // Compared as float because tenths such as 12.3 have no exact binary value, and wrapping
        // in double can leave a tiny remainder.
        EXPECT_EQ(float(object.textRotation()), expected);
    }
    // The discrete view maps onto a smaller set of angles. A free angle of 45 reads as 0, and
    // asking for 180 sets the real rotation to 0 instead of leaving it at 45. By contrast, 270 is
    // accepted and reads back the same through both getters.
    IFTextObject object(&engine);
    object.setTextRotation(45);
    EXPECT_EQ(object.textRotationDiscrete(), 0.0);
    object.setTextRotationDiscrete(180);
    EXPECT_EQ(object.textRotation(), 0.0);
    object.setTextRotationDiscrete(270);
    EXPECT_EQ(object.textRotation(), 270.0);
    EXPECT_EQ(object.textRotationDiscrete(), 270.0);
}

TEST_F(IFTextObjectTest, BoxAndMarkerFollowLayoutSetters)
{
    IFTextObject object(&engine);
    object.setFrame({{10, 10}, {101, 41}});
    // The shorter side is 41; half of it is 20.5, and the limit is reported as 20.
    EXPECT_EQ(object.maxBorderRadius(), 20.0);

    FakeMarker& marker = giveMarker(object);
    // Put into the selecting mode so that the later switch back to no tracking is visible, and so
    // that the unchanged placement can be shown to leave it alone.
    marker.setTrackingMode(SelectionMarker::trackingModeSelecting);
    engine.redraws = 0;
    // Assigning the current placement must be a complete no-op: no geometry is written to the
    // marker, an ongoing selection survives and no redraw is requested.
    object.setTextPlacement(object.textPlacement());
    EXPECT_EQ(marker.geometryWrites(), 0);
    EXPECT_EQ(marker.trackingMode(), SelectionMarker::trackingModeSelecting);
    EXPECT_TRUE(marker.canSelect());
    EXPECT_EQ(engine.redraws, 0);

    // A real change of placement reaches the marker: selecting is turned off, tracking ends, and
    // the selected rectangle becomes the object's frame.
    object.setTextPlacement(IFTextObject::IFTextPlacementFreeBox);
    EXPECT_FALSE(marker.canSelect());
    EXPECT_EQ(marker.trackingMode(), SelectionMarker::trackingModeNone);
    ASSERT_FALSE(marker.selectedRects.empty());
    EXPECT_EQ(marker.selectedRects.back(), object.frame());
    EXPECT_GT(engine.redraws, 0);

    // The marker's selection frame and the object's own border exclude each other, so switching
    // one on hides the other, and switching it off brings the frame back.
    object.setStrokeBorder(true);
    EXPECT_FALSE(marker.drawSelectionFrame());
    object.setStrokeBorder(false);
    EXPECT_TRUE(marker.drawSelectionFrame());

    // The bounds must be in the engine before the index is set, because it is this setter that
    // passes them on to the marker.
    engine.bounds = foundation::Rect{{0, 0}, {800, 600}};
    object.setTextBoxAnchorBoundsIndex(1);
    ASSERT_FALSE(marker.outerBounds.empty());
    EXPECT_EQ(marker.outerBounds.back(), *engine.bounds);
    EXPECT_EQ(marker.outerBoundsRect(), *engine.bounds);
}

// Keys without a value here yield an invalid QVariant rather than an error. Writing by key has the
// same effect as the typed setter: textTransparency ends up as the alpha of the text colour.
TEST_F(IFTextObjectTest, KeysOnlyAnnotationsHaveReadAsNone)
{
    IFTextObject object(&engine);
    EXPECT_FALSE(appkit::valueForKey(&object, QStringLiteral("textAnnotation")).isValid());
    EXPECT_FALSE(object.valueForUndefinedKey(QStringLiteral("arrowLineWidth")).isValid());
    EXPECT_EQ(appkit::valueForKey(&object, QStringLiteral("fontSize")).toDouble(), 24.0);
    EXPECT_TRUE(appkit::setValueForKey(&object, QStringLiteral("textTransparency"), 0.25));
    EXPECT_DOUBLE_EQ(object.textColor().alpha(), 0.25);
}

// --- where the text comes from

TEST_F(IFTextObjectTest, EachTextTypeReadsItsSource)
{
    FakeDelegate delegate;
    // The tagged texts and the fields are optional containers and have to be created before an
    // entry can be stored in them.
    delegate.taggedTexts.emplace();
    (*delegate.taggedTexts)[3] = text::AttributedString(QStringLiteral("per photo"));
    delegate.date = QStringLiteral("12 May 2024");
    delegate.exifSummary = QStringLiteral("1/250 f/8");
    delegate.fields.emplace();
    (*delegate.fields)[QStringLiteral("Headline")] = QStringLiteral("A headline");

    struct Case {
        const char* what;
        quint64 type;
        QString field;
        qint64 tag;
        QString expected;
        bool editable;
    };
    // An empty expected value matches both a null and an empty result, since Qt compares the two
    // as equal. Only the per-photo rows are editable, even when nothing is stored under the tag;
    // the metadata rows here are read-only. The last row shows the default type resolving its
    // field exactly as the metadata type does.
    const std::vector<Case> cases = {
        {"per photo", IFTextObject::IFTextTypePerPhoto, {}, 3, "per photo", true},
        {"per photo, nothing under the tag", IFTextObject::IFTextTypePerPhoto, {}, 4, {}, true},
        {"date", IFTextObject::IFTextTypeMetadata, "IFImagePropertyDate", 0, "12 May 2024", false},
        {"exif summary without any format", IFTextObject::IFTextTypeMetadata, "IFImagePropertyEXIF", 0, "1/250 f/8", false},
        {"iptc field", IFTextObject::IFTextTypeMetadata, "Headline", 0, "A headline", false},
        {"iptc field the photo lacks", IFTextObject::IFTextTypeMetadata, "Keywords", 0, {}, false},
        {"default type reads like metadata", IFTextObject::IFTextTypeDefault, "Headline", 0, "A headline", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IFTextObject object(&engine, c.type);
        object.setPlaceholderTag(c.tag);
        // A null field means the row leaves the object's initial field alone.
        if (!c.field.isNull())
            object.setTextIPTCFieldString(c.field);
        object.setDelegate(&delegate);
        EXPECT_EQ(object.string(), c.expected);
        EXPECT_EQ(object.isTextEditable(), c.editable);
        if (!c.expected.isEmpty() && c.type != IFTextObject::IFTextTypePerPhoto) {
            // A metadata answer takes the object's style.
            const std::optional<text::Font> font = object.attributedString().fontAt(0);
            ASSERT_TRUE(font);
            EXPECT_EQ(font->pointSize(), 24.0);
        }
    }
}

// Runs the same expectations with a null delegate and with one that answers nothing, including for
// an empty field name. An empty object has an empty string(), while attributedString() returns the
// placeholder for display, so emptiness must be tested with isEmpty() and not by looking at the
// attributed text.
TEST_F(IFTextObjectTest, EveryDelegateCallIsOptional)
{
    // A delegate that answers nothing behaves as no delegate at all.
    FakeDelegate silent;
    for (IFTextObjectImageTextDelegate* delegate : {static_cast<IFTextObjectImageTextDelegate*>(nullptr),
                                                    static_cast<IFTextObjectImageTextDelegate*>(&silent)}) {
        for (const char* field : {"IFImagePropertyDate", "IFImagePropertyEXIF", "IFImagePropertyGPS", "Headline", ""}) {
            SCOPED_TRACE(field);
            IFTextObject object(&engine, IFTextObject::IFTextTypeMetadata);
            object.setTextIPTCFieldString(QString::fromLatin1(field));
            object.setDelegate(delegate);
            EXPECT_TRUE(object.isEmpty());
            EXPECT_TRUE(object.string().isEmpty());
        }
        // Cleared so that the message found below must come from the per-photo object of this
        // round.
        PreferencesAndLog::lines().clear();
        IFTextObject perPhoto(&engine, IFTextObject::IFTextTypePerPhoto);
        perPhoto.setDelegate(delegate);
        EXPECT_TRUE(perPhoto.isEmpty());
        EXPECT_TRUE(PreferencesAndLog::lines().contains("IFTextObject.updateTextString: No delegate set for Placeholder Text."));
        EXPECT_EQ(perPhoto.attributedString().string(), "Double-click to edit");
    }
}

TEST_F(IFTextObjectTest, FormatsComeFromThePreferencesAndStayWithTheLine)
{
    FakeDelegate delegate;
    delegate.answersFormats = true;
    delegate.exifSummary = QStringLiteral("summary");
    // No setDelegate call follows; the objects in this test get their delegate through the engine.
    engine.delegate = &delegate;

    PreferencesAndLog::defaults().setObject(QStringLiteral("<ExposureTime>"), IFDefaultsKey::EXIFFormat);
    IFTextObject exif(&engine, IFTextObject::IFTextTypeMetadata);
    exif.setTextIPTCFieldString(QStringLiteral("IFImagePropertyEXIF"));
    // A format takes precedence over the summary the delegate also offers. It is remembered on the
    // object too, under the CustomFormat attribute.
    EXPECT_EQ(exif.string(), "formatted <ExposureTime>");
    EXPECT_EQ(exif.format(), "<ExposureTime>");
    EXPECT_EQ(exif.attributes().value("CustomFormat").toString(), "<ExposureTime>");

    IFTextObject gps(&engine, IFTextObject::IFTextTypeMetadata);
    gps.setTextIPTCFieldString(QStringLiteral("IFImagePropertyGPS"));
    EXPECT_EQ(gps.format(), "<GPSPosition>");
    EXPECT_EQ(gps.string(), "formatted <GPSPosition>");
    EXPECT_TRUE(gps.hasOptionsMenu());

    // A GPS line turned into an EXIF line never keeps the GPS format.
    PreferencesAndLog::defaults().removeObjectForKey(IFDefaultsKey::EXIFFormat);
    // With the stored EXIF format removed, changing the field leaves no format at all, and the
    // text falls back to the delegate's summary.
    gps.setTextIPTCFieldString(QStringLiteral("IFImagePropertyEXIF"));
    EXPECT_TRUE(gps.format().isEmpty());
    EXPECT_EQ(gps.string(), "summary");
}

TEST_F(IFTextObjectTest, MovingToAPhotoWithoutADateEmptiesTheDateLine)
{
    FakeDelegate withDate;
    withDate.date = QStringLiteral("1 June 2020");
    FakeDelegate withoutDate;
    withoutDate.date = QString();
    IFTextObject object(&engine, IFTextObject::IFTextTypeMetadata);
    object.setTextIPTCFieldString(QStringLiteral("IFImagePropertyDate"));
    object.setDelegate(&withDate);
    EXPECT_EQ(object.string(), "1 June 2020");
    // A new delegate makes the object read again, and a null date must replace the old text;
    // otherwise the previous photo's date would stay on the new photo.
    object.setDelegate(&withoutDate);
    EXPECT_TRUE(object.isEmpty());

    // The notification reads again only objects that have a delegate.
    withoutDate.date = QStringLiteral("2 June 2020");
    // The new value is visible as soon as the post returns, because the object lives on the
    // posting thread and reads synchronously.
    foundation::NotificationCenter::defaultCenter().postNotification(IPTCDictionaryChanged);
    EXPECT_EQ(object.string(), "2 June 2020");
}

// Once the object belongs to a worker, a notification posted elsewhere may only queue the read.
// The worker is not running yet when the notification is posted, so the queued read cannot happen
// early and the "before" check does not depend on timing.
TEST_F(IFTextObjectTest, ObjectsOfAWorkerReadAgainOnlyOnTheirOwnThread)
{
    FakeDelegate delegate;
    delegate.date = QStringLiteral("before");
    IFTextObject object(&engine, IFTextObject::IFTextTypeMetadata);
    object.setTextIPTCFieldString(QStringLiteral("IFImagePropertyDate"));
    object.setDelegate(&delegate);
    QThread worker;
    object.moveToThread(&worker);

    delegate.date = QStringLiteral("after");
    foundation::NotificationCenter::defaultCenter().postNotification(IPTCDictionaryChanged);
    EXPECT_EQ(object.string(), "before");  // not touched from the posting thread

    worker.start();
    // Qt delivers events posted to one object in order, so when this empty call returns the
    // earlier read has finished. Blocking works here only because the object lives on another
    // thread; from its own thread the call would deadlock.
    QMetaObject::invokeMethod(&object, [] {}, Qt::BlockingQueuedConnection);  // after the queued read
    worker.quit();
    // Waiting for the thread to end makes the final read free of races, and a QThread must not be
    // destroyed while it is still running.
    worker.wait();
    EXPECT_EQ(object.string(), "after");
}

// The stored notice is used when the photo supplies none. It may be archived attributed text or a
// plain string, and an archive keeps its own style: 40 points here against the object's default
// 24, unlike other metadata answers.
TEST_F(IFTextObjectTest, CopyrightLineFallsBackToTheStoredNoticeAndWritesEditsBack)
{
    IFUserDefaults& defaults = PreferencesAndLog::defaults();
    FakeDelegate delegate;
    delegate.fields.emplace();  // the photo has no copyright notice

    text::Attributes big;
    big.font = text::Font::withName(QStringLiteral("DejaVuSans"), 40);
    defaults.setObject(IFArchivedText::dataWithAttributedString(text::AttributedString(QStringLiteral("(c) Me"), big)),
                       IFDefaultsKey::CopyrightNotice);
    const QVariant storedBefore = defaults.objectForKey(IFDefaultsKey::CopyrightNotice);

    IFTextObject line(&engine, IFTextObject::IFTextTypeMetadata);
    line.setTextIPTCFieldString(QStringLiteral("CopyrightNotice"));
    line.setDelegate(&delegate);
    EXPECT_EQ(line.string(), "(c) Me");
    EXPECT_EQ(line.attributedString().fontAt(0)->pointSize(), 40.0);  // its own style
    EXPECT_TRUE(line.isTextEditable());
    EXPECT_EQ(defaults.objectForKey(IFDefaultsKey::CopyrightNotice), storedBefore);  // reading never writes

    // Clearing the line leaves the stored notice untouched; only the non-empty edit that follows
    // is written back, again as an archive.
    line.setAttributedString(text::AttributedString());
    EXPECT_EQ(defaults.objectForKey(IFDefaultsKey::CopyrightNotice), storedBefore);
    line.setString(QStringLiteral("(c) You"));
    const std::optional<text::AttributedString> written = IFArchivedText::attributedStringWithData(
        defaults.objectForKey(IFDefaultsKey::CopyrightNotice).toByteArray(), {});
    ASSERT_TRUE(written);
    EXPECT_EQ(written->string(), "(c) You");

    defaults.setObject(QStringLiteral("plain notice"), IFDefaultsKey::CopyrightNotice);
    // The preference was changed behind the object's back, so the test asks for a new read
    // explicitly.
    line.updateTextString();
    EXPECT_EQ(line.string(), "plain notice");
    defaults.removeObjectForKey(IFDefaultsKey::CopyrightNotice);
    line.updateTextString();
    EXPECT_TRUE(line.isEmpty());

    // Without a delegate the line is empty but still editable.
    IFTextObject alone(nullptr, IFTextObject::IFTextTypeMetadata);
    alone.setTextIPTCFieldString(QStringLiteral("CopyrightNotice"));
    EXPECT_TRUE(alone.isEmpty());
    EXPECT_TRUE(alone.isTextEditable());
}

// An edit is stored where the text type reads from: per-photo text goes to the delegate under the
// placeholder tag, per-object text stays in the object as its preset string.
TEST_F(IFTextObjectTest, TypedTextGoesBackToItsSource)
{
    FakeDelegate delegate;
    delegate.acceptsTaggedTexts = true;
    delegate.taggedTexts.emplace();
    IFTextObject perPhoto(&engine, IFTextObject::IFTextTypePerPhoto);
    perPhoto.setPlaceholderTag(5);
    perPhoto.setDelegate(&delegate);
    perPhoto.setString(QStringLiteral("typed"));
    ASSERT_TRUE((*delegate.taggedTexts)[5]);
    EXPECT_EQ((*delegate.taggedTexts)[5]->string(), "typed");

    IFTextObject custom(&engine, IFTextObject::IFTextTypeCustom);
    custom.setString(QStringLiteral("kept"));
    ASSERT_TRUE(custom.presetTextString());
    EXPECT_EQ(custom.presetTextString()->string(), "kept");

    // Switching per-photo and per-object text carries the shown text along.
    custom.setPlaceholderTag(9);
    PreferencesAndLog::lines().clear();
    custom.setDelegate(&delegate);
    custom.setImageOnlyText(false);
    // The 9 here is a text type and has nothing to do with the placeholder tag 9 used as the key
    // in the next check. The tag and the delegate are set before the switch so that the shown text
    // has somewhere to go.
    EXPECT_EQ(custom.textType(), 9u);
    EXPECT_EQ((*delegate.taggedTexts)[9]->string(), "kept");
    perPhoto.setImageOnlyText(true);
    EXPECT_EQ(perPhoto.textType(), 8u);
    EXPECT_EQ(perPhoto.presetTextString()->string(), "typed");

    IFTextObject zeroTag(&engine, IFTextObject::IFTextTypeCustom);
    PreferencesAndLog::lines().clear();
    zeroTag.setImageOnlyText(false);
    EXPECT_TRUE(PreferencesAndLog::lines().contains("IFTextObject:placeholderTag is zero."));
}

// Whether an object is empty depends on its having a text, not on comparing that text with the
// placeholder. If it were a comparison, typing exactly the placeholder's words would lose them.
TEST_F(IFTextObjectTest, ATextEqualToThePlaceholderIsStillAText)
{
    IFTextObject caption(&engine, IFTextObject::IFTextTypeCustom);
    caption.setPlaceholderString(QStringLiteral("Annotation Text"));
    QSignalSpy strings(&caption, &IFTextObject::stringChanged);
    caption.setString(QStringLiteral("Annotation Text"));
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_EQ(caption.string(), "Annotation Text");
    EXPECT_EQ(caption.presetTextString()->string(), "Annotation Text");
    EXPECT_EQ(strings.count(), 1);

    // Restyling the shown placeholder of an empty object never turns it into text.
    IFTextObject empty(&engine, IFTextObject::IFTextTypeCustom);
    QSignalSpy emptyStrings(&empty, &IFTextObject::stringChanged);
    empty.setFontSize(40);
    empty.setTextNSColor(Qt::red);
    empty.setTextAlignment(0);
    empty.setFontName(QStringLiteral("DejaVuSans"));
    // Range requests on an empty object have no text to act on: the size of 12 asked for below
    // does not show, and the placeholder keeps the object's 40 points.
    empty.setTextColorRange(Qt::blue, {2, 3});
    empty.setFontSizeRange(12, {0, 4});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(emptyStrings.count(), 0);
    EXPECT_EQ(empty.fontSize(), 40.0);
    EXPECT_EQ(empty.attributedString().string(), "Double-click to edit");
    EXPECT_EQ(empty.attributedString().fontAt(0)->pointSize(), 40.0);
}

// An explicitly set placeholder wins over the one derived from type and field. The placeholder
// itself carries no attributes; the object's style appears only when it is shown through
// attributedString().
TEST_F(IFTextObjectTest, PlaceholdersByTypeAndField)
{
    IFTextObject custom(&engine, IFTextObject::IFTextTypeCustom);
    IFTextObject noField(&engine, IFTextObject::IFTextTypeDefault);
    IFTextObject date(&engine, IFTextObject::IFTextTypeMetadata);
    date.setTextIPTCFieldString(QStringLiteral("IFImagePropertyDate"));
    EXPECT_EQ(custom.placeholderString(), "Double-click to edit");
    EXPECT_EQ(noField.placeholderString(), "<Metadata>");
    EXPECT_EQ(date.placeholderString(), "<IFImagePropertyDate>");
    date.setPlaceholderString(QStringLiteral("Own"));
    EXPECT_EQ(date.placeholderString(), "Own");
    EXPECT_TRUE(date.placeholderAttributedString().runs().front().attributes.isEmpty());
}

// --- the field-name registry

TEST_F(IFTextObjectTest, RegistryTagsAreStableAndDistinctAcrossThreads)
{
    const qint64 first = IFTextObject::tagForIPTCFieldName(QStringLiteral("registry-test-a"));
    EXPECT_EQ(IFTextObject::tagForIPTCFieldName(QStringLiteral("registry-test-a")), first);
    EXPECT_EQ(IFTextObject::IPTCFieldNameWithTag(first), "registry-test-a");
    EXPECT_TRUE(IFTextObject::IPTCFieldNameWithTag(-1).isNull());
    EXPECT_TRUE(IFTextObject::IPTCFieldNameWithTag(1 << 30).isNull());
    EXPECT_EQ(IFTextObject::tagForIPTCFieldName(QString()), -1);

    IFTextObject byTag(&engine, IFTextObject::IFTextTypeMetadata);
    byTag.setTextIPTCField(first);
    EXPECT_EQ(byTag.textIPTCFieldString(), "registry-test-a");
    byTag.setTextIPTCField(1 << 30);  // outside the registry: no field name, nothing registered
    EXPECT_TRUE(byTag.textIPTCFieldString().isEmpty());
    EXPECT_EQ(byTag.placeholderString(), "<Metadata>");

    // The threads register the same names in opposite order, so either may be first with a given
    // name, yet both must receive the same tag. Each writes only to its own vector, and the
    // vectors are compared after both joins, so they need no lock.
    std::vector<qint64> tagsA(50), tagsB(50);
    std::thread a([&] {
        for (int i = 0; i < 50; ++i)
            tagsA[i] = IFTextObject::tagForIPTCFieldName(QStringLiteral("thread-name-%1").arg(i));
    });
    std::thread b([&] {
        for (int i = 49; i >= 0; --i)
            tagsB[i] = IFTextObject::tagForIPTCFieldName(QStringLiteral("thread-name-%1").arg(i));
    });
    a.join();
    b.join();
    EXPECT_EQ(tagsA, tagsB);
    std::set<qint64> distinct(tagsA.begin(), tagsA.end());
    EXPECT_EQ(distinct.size(), 50u);
    const QStringList names = IFTextObject::standardFieldNameArray();
    EXPECT_EQ(IFTextObject::IPTCFieldTagIndexSet().size(), size_t(names.size()));
    // Together with the size check, this pins the standard tags to consecutive numbers: n distinct
    // non-negative tags with n - 1 as the largest can only be 0 to n - 1.
    EXPECT_EQ(*IFTextObject::IPTCFieldTagIndexSet().rbegin(), names.size() - 1);
}

// The result is the highest per-photo tag plus one, 7 + 1 = 8, not the first free number. The
// custom object's tag 20 is ignored, and an empty list starts at 1.
TEST_F(IFTextObjectTest, NextPlaceholderTagFollowsThePerPhotoObjects)
{
    IFTextObject three(&engine, IFTextObject::IFTextTypePerPhoto);
    three.setPlaceholderTag(3);
    IFTextObject seven(&engine, IFTextObject::IFTextTypePerPhoto);
    seven.setPlaceholderTag(7);
    IFTextObject custom(&engine, IFTextObject::IFTextTypeCustom);
    custom.setPlaceholderTag(20);
    EXPECT_EQ(IFTextObject::nextPlaceholderTag({&three, &seven, &custom}), 8);
    EXPECT_EQ(IFTextObject::nextPlaceholderTag({}), 1);
}

// --- styling a range versus the whole object

TEST_F(IFTextObjectTest, WholeTextRequestsStyleTheObject)
{
    IFTextObject object(&engine, IFTextObject::IFTextTypeCustom);
    object.setString(QStringLiteral("Hello"));
    object.setFontSizeRange(30, {0, 5});
    EXPECT_EQ(object.fontSize(), 30.0);
    EXPECT_EQ(object.attributedString().fontAt(4)->pointSize(), 30.0);
    object.setTextColorRange(Qt::red, {text::Range::NotFound, 0});
    EXPECT_EQ(object.textNSColor(), QColor(Qt::red));
    EXPECT_EQ(object.attributedString().foregroundColorAt(0), object.textColor());
    object.setTextAlignmentRange(0, {1, 1});  // one line: the object's alignment
    EXPECT_EQ(object.textAlignment(), 0u);
}

TEST_F(IFTextObjectTest, PartialRequestsStyleOnlyTheRange)
{
    RefitCountingTextObject object(&engine, IFTextObject::IFTextTypeCustom);
    object.setSizeTextToFitFrame(true);
    object.setAttributedString(twoRunsTwoLines());
    const gfx::Color objectColor = object.textColor();

    // Indexes 2 to 4 cross the change from red to blue at 4. Both parts turn green, while the
    // neighbours at 1 and 5 and the object's own colour stay as they were.
    object.setTextColorRange(Qt::green, {2, 3});
    const text::AttributedString coloured = object.attributedString();
    const gfx::Color green = *coloured.foregroundColorAt(2);
    EXPECT_EQ(*coloured.foregroundColorAt(4), green);
    EXPECT_NE(*coloured.foregroundColorAt(1), green);
    EXPECT_NE(*coloured.foregroundColorAt(5), green);
    EXPECT_EQ(object.textColor(), objectColor);

    // Nothing selected: nothing changes, but the font operations still refit.
    const text::AttributedString before = object.attributedString();
    // Three font requests follow and each refits once, although none changes the text. The two
    // colour requests, one with no selection and one past the seven characters, do not refit,
    // hence the count of 3.
    object.refits = 0;
    object.setFontSizeRange(50, {text::Range::NotFound, 0});
    object.setFontNameRange(QStringLiteral("DejaVuSans"), {text::Range::NotFound, 0});
    object.setFontFamilyRange(QStringLiteral("DejaVu Sans"), {text::Range::NotFound, 0});
    object.setTextColorRange(Qt::red, {text::Range::NotFound, 0});
    object.setTextColorRange(Qt::red, {99, 1});
    EXPECT_EQ(object.attributedString(), before);
    EXPECT_EQ(object.refits, 3);

    // A name that names no font changes nothing.
    object.setFontNameRange(QStringLiteral("NoSuchFont-Regular"), {0, 2});
    EXPECT_EQ(object.attributedString(), before);

    object.setFontSizeRange(18, {0, 2});
    ASSERT_TRUE(object.attributedString().fontAt(0));
    EXPECT_EQ(object.attributedString().fontAt(0)->pointSize(), 18.0);
    EXPECT_EQ(object.attributedString().fontAt(3)->pointSize(), 24.0);
    EXPECT_EQ(object.fontSize(), 24.0);

    // Alignment belongs to a paragraph, so selecting one character at index 4 affects the second
    // line, while the first line and the object's own alignment are left alone.
    object.setTextAlignmentRange(1, {4, 1});
    const text::AttributedString aligned = object.attributedString();
    EXPECT_EQ(aligned.attributesAt(4).paragraphStyle->alignment, text::TextAlignment::Right);
    EXPECT_FALSE(aligned.attributesAt(0).paragraphStyle
                 && aligned.attributesAt(0).paragraphStyle->alignment == text::TextAlignment::Right);
    EXPECT_EQ(object.textAlignment(), 2u);
}

// No font, or the font already in use, must not emit signals, or the panel would report changes
// nobody made. A different font updates name and size together.
TEST_F(IFTextObjectTest, FontPanelChanges)
{
    IFTextObject object(&engine);
    QSignalSpy names(&object, &IFTextObject::fontNameChanged);
    QSignalSpy sizes(&object, &IFTextObject::fontSizeChanged);
    object.fontAttributesChanged(std::nullopt);
    object.fontAttributesChanged(text::Font::withName(object.fontName(), object.fontSize()));
    EXPECT_EQ(names.count() + sizes.count(), 0);
    object.fontAttributesChanged(text::Font::withName(QStringLiteral("DejaVuSans-Bold"), 31));
    EXPECT_EQ(object.fontName(), "DejaVuSans-Bold");
    EXPECT_EQ(object.fontSize(), 31.0);

    const text::Attributes style = object.attributedStringAttributes();
    EXPECT_EQ(style.font->pointSize(), 31.0);
    EXPECT_EQ(*style.foregroundColor, object.textColor());
    // Kerning is present in the style even when the character spacing is zero.
    EXPECT_EQ(*style.kern, 0.0f);
}
