/*
 * Tests of the VorudOdaziv engine: its starting values, how its setters round and refuse values,
 * and how its settings travel to a dictionary and back. Most tests build engines through the
 * fixture's make(), which passes in a fake child factory, so that children can be cast to the Fake
 * types and their recorded calls inspected. The dictionary tests set an engine up, take
 * attributes(), and feed that map or a damaged one to setAttributes() on the same or another
 * engine. The order of the reader's steps matters and has a test of its own. Preferences and the
 * dimension manager are shared by the whole process, so the code that fills them also empties
 * them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <cmath>

#include "AttributeTableChecks.h"
#include "EngineTestSupport.h"
#include "appkit/KeyValueCoding.h"
#include "IFDimensionManager.h"
#include "IFUserDefaults.h"
#include "VorudOdaziv.h"
#include "VorudOdazivKeys.h"
#include "ci/Filter.h"
#include "color/NamedColorSpaces.h"
#include "gfx/Context.h"

using namespace enginetest;
using foundation::Rect;
using foundation::Size;

namespace {

// Keys are C strings while the variant maps are keyed by QString, so lookups and comparisons of
// keys go through this conversion.
QString k(const char* key)
{
    return QString::fromLatin1(key);
}

std::vector<double> components(const gfx::Color& color)
{
    return color.components();
}

// The channels are stored as float, not double. A channel such as 0.1 would come back as the
// nearest float, so exact comparisons with doubles need values that float holds exactly, such as
// the 0 and 1 used below.
QVariantMap colorDict(double r, double g, double b, double a)
{
    return {{QStringLiteral("Red"), float(r)}, {QStringLiteral("Green"), float(g)},
            {QStringLiteral("Blue"), float(b)}, {QStringLiteral("Alpha"), float(a)}};
}

// GoogleTest builds a new fixture object for each test, so the fake preferences and the factory
// start fresh. Both are members and therefore outlive the engines that a test body holds in local
// variables.
class VorudOdazivTest : public ::testing::Test {
protected:
    // Engines read no preferences but the ones a test sets.
    void SetUp() override { IFPreferencesSource::setShared(&preferences); }
    // The shared pointer refers to a member of this fixture, so it has to be taken back before the
    // fixture is destroyed. With null set, the source falls back to the standard user defaults, as
    // SoftwareRendererPreference checks.
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }
    FakePreferences preferences;
    // Supplies the fake effects, borders, texts, watermarks and layer stack. The static_casts to
    // Fake types in the tests are valid only for engines built with this factory.
    FakeChildFactory factory;
    std::unique_ptr<VorudOdaziv> make() { return std::make_unique<VorudOdaziv>(nullptr, factory); }

    // Engines of the fixture for the generic table checks; the fresh output size's identifier differs
    // from engine to engine.
    attributetable::Subject<VorudOdaziv> subject()
    {
        attributetable::Subject<VorudOdaziv> s;
        // The lambda captures the fixture, so a subject must not be kept beyond the test that
        // asked for it.
        s.make = [this] { return make(); };
        s.change = change;
        s.unstableKeys = {k(kIFAttributeOutputDimensionID)};
        return s;
    }

    // An engine with every key of the dictionary away from its default.
    std::unique_ptr<VorudOdaziv> changedEngine()
    {
        auto e = make();
        change(*e);
        return e;
    }
    // Static, so it needs no fixture state and can be handed to the subject as a plain function.
    // The values are picked to pass the setters unaltered, because tests compare them exactly
    // afterwards; a new value has to respect the rounding steps listed in SettersRoundOnEntry.
    static void change(VorudOdaziv& e)
    {
        e.setOrientation(2);
        e.setScaleToFitInFrame(false);
        // 3 and not 2, because switching on blur or desaturation further down turns a fit tag of 2
        // into 4.
        e.setImageFitScaleTag(3);
        e.setScaleFactor(1.7);
        e.setFlipHorizontally(true);
        e.setFlipVertically(true);
        e.setUnsharpMaskEnabled(false);
        e.setUnsharpMaskIntensity(0.8);
        e.setUnsharpMaskRadius(3.3);
        // Shifts are kept to three decimals, so 0.3 and 0.7 are stored as given.
        e.setHorizontalShift(0.3);
        e.setVerticalShift(0.7);
        e.setBackgroundNSColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f));
        e.setBlurBorder(true);
        // The blur radius is rounded to steps of 0.5; 12.5 lies on a step.
        e.setBlurRadius(12.5);
        e.setDesaturateBorder(true);
        // Has to lie between 0 and 2, the range the reader clamps to, or a round trip would change
        // it.
        e.setBorderSaturation(1.3);
        e.setDrawFilmFrame(true);
        e.setFilmFrameStyle(3);
        e.setFilmFrameScale(1.5);
        e.setFilmFrameNSColor(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 1));
        e.setFilmBackgroundNSColor(QColor::fromRgbF(0.9f, 0.8f, 0.7f, 0.6f));
        // Set before the photo stack is switched on. With an offset of 0 the stack would put in
        // its own 36, but a non-zero offset is kept, so the engine ends with 20.
        e.setFrameOffset(20);
        e.setDrawPhotoStack(true);
    }
};

}  // namespace

TEST_F(VorudOdazivTest, DefaultsAfterConstruction)
{
    auto e = make();
    // Read by name through Qt's property system. A name that is not a property gives an invalid
    // variant, so a renamed property fails here as well as a changed default. The megapixel figure
    // follows from the size: 1920 x 1200 is 2,304,000 pixels, which reads as 2.3.
    const std::pair<const char*, QVariant> properties[] = {
        {"imageChanged", true},         {"shouldSuppressChanges", false}, {"horizontalShift", 0.5},
        {"verticalShift", 0.5},         {"orientation", quint64(0)},      {"imageFitScaleTag", quint64(4)},
        {"scaleToFitInFrame", true},    {"scaleFactor", 1.0},             {"flipHorizontally", false},
        {"flipVertically", false},      {"unsharpMaskEnabled", true},     {"unsharpMaskIntensity", 0.5},
        {"unsharpMaskRadius", 1.0},     {"frameOffset", 0.0},             {"drawPhotoStack", false},
        {"drawFilmFrame", false},       {"filmFrameScale", 1.0},          {"filmFrameStyle", quint64(0)},
        {"blurBorder", false},          {"blurRadius", 10.0},             {"desaturateBorder", false},
        {"borderSaturation", 0.25},     {"outputImageFormat", quint64(10)}, {"inPreviewMode", false},
        {"useSoftwareRenderer", false}, {"isLandscape", true},            {"outputWidth", 1920.0f},
        {"outputHeight", 1200.0f},      {"outputDPI", qint64(72)},        {"outputQuality", 0.9f},
        {"outputMegaPixels", 2.3f},     {"outputImageFormatString", QStringLiteral("JPEG")},
    };
    for (const auto& [name, expected] : properties)
        EXPECT_EQ(e->property(name), expected) << name;

    EXPECT_EQ(e->contentSize(), Size(1920, 1200));
    EXPECT_EQ(e->frameRect(), Rect(0, 0, 1920, 1200));
    // 1920 / 1200 = 1.6.
    EXPECT_DOUBLE_EQ(e->aspectRatio(), 1.6);
    ASSERT_TRUE(e->outputDimension());
    EXPECT_EQ(e->outputDimension()->dimensionWithDPI(72), Size(1920, 1200));
    EXPECT_EQ(e->outputColorDepth(), 8u);
    EXPECT_DOUBLE_EQ(e->currentOutputScale(), 1);
    // Not the same value as the useSoftwareRenderer property, which is false in the list above.
    // This one is true because the fake preferences hold no key for it.
    EXPECT_TRUE(e->forceSoftwareRenderer());
    EXPECT_TRUE(e->scaledImageDirty());
    EXPECT_EQ(e->masterImageSize(), Size(0, 0));

    EXPECT_EQ(components(e->backgroundColor()), (std::vector<double>{1, 1, 1, 1}));
    // The default is held in float precision: 0.34f widened to double is about 0.3400000036, not
    // 0.34. The expected numbers are widened from float too, since the vectors are compared
    // exactly.
    EXPECT_EQ(components(e->filmFrameColor()),
              (std::vector<double>{double(0.75f), double(0.34f), double(0.25f), 1}));
    EXPECT_EQ(components(e->filmBackgroundColor()), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(e->backgroundColor().colorSpace(), e->CGColorSpace());

    // An engine starts with one border, and reading an absent or empty border list brings it back
    // to one.
    EXPECT_EQ(e->borderObjectArray().size(), 1u);
    EXPECT_TRUE(e->textObjectArray().empty());
    EXPECT_TRUE(e->watermarkObjectArray().empty());
    // The three effects exist from the start and are merely switched off, so callers can enable
    // one without creating it first.
    for (IFEnginePhotoEffect* effect : {e->fakeMiniature(), e->centerFocus(), e->imageFocus()}) {
        ASSERT_NE(effect, nullptr);
        EXPECT_FALSE(effect->isEnabled());
    }
    ASSERT_NE(e->imageLayers(), nullptr);
    EXPECT_FALSE(e->imageLayers()->isVisible());

    const std::pair<ci::Filter*, const char*> filters[] = {
        {e->affineClampFilter(), "CIAffineClamp"},       {e->scaleTransformFilter(), "CILanczosScaleTransform"},
        {e->cropImageFilter(), "CICrop"},                {e->sharpenImageFilter(), "CISharpenLuminance"},
        {e->unsharpMaskFilter(), "CIUnsharpMask"},
    };
    // ASSERT leaves the test at the first null filter, so the name check below does not
    // dereference one.
    for (const auto& [filter, name] : filters) {
        ASSERT_NE(filter, nullptr) << name;
        EXPECT_EQ(filter->name(), QString::fromLatin1(name));
    }
    // A new engine has made the reflection filter known by name.
    EXPECT_TRUE(ci::Filter::filterWithName(QStringLiteral("ReflectionFilter")));
    EXPECT_TRUE(ci::Filter::filterWithName(QStringLiteral("SoftImageEdgeFilter")));

    ASSERT_NE(e->imageContext(), nullptr);
    // The bitmap has the size of the content in pixels, so later tests can use its width to see
    // whether a size change reached it.
    EXPECT_EQ(e->imageContext()->width(), 1920);
    EXPECT_EQ(e->imageContext()->height(), 1200);
    EXPECT_EQ(e->imageContext()->bitsPerComponent(), 8);
}

TEST_F(VorudOdazivTest, SoftwareRendererPreference)
{
    EXPECT_TRUE(make()->forceSoftwareRenderer());  // no key: the software renderer is forced
    preferences.values.insert(k(kUseSoftwareRendererPreference), false);
    EXPECT_FALSE(make()->forceSoftwareRenderer());

    // Without another source, engines read the plug-in's preferences store.
    IFPreferencesSource::setShared(nullptr);
    EXPECT_EQ(IFPreferencesSource::shared(), &IFUserDefaults::standardUserDefaults());
}

TEST_F(VorudOdazivTest, WithoutChildSubsystemsTheEngineHoldsNoChildren)
{
    VorudOdaziv e;  // the default factory makes borders and the hidden, empty layer stack
    EXPECT_EQ(e.borderObjectArray().size(), 1u);
    ASSERT_NE(e.imageLayers(), nullptr);
    EXPECT_FALSE(e.imageLayers()->isVisible());
    EXPECT_EQ(e.imageLayers()->layerCount(), 0);
    // Reading replaces the children instead of adding to them. If the engine's own dictionary were
    // merged in, the single border would become two.
    e.setAttributes(e.attributes());
    EXPECT_EQ(e.borderObjectArray().size(), 1u);
    EXPECT_TRUE(e.textObjectArray().empty());
    EXPECT_EQ(e.imageLayers()->layerCount(), 0);
}

TEST_F(VorudOdazivTest, FullDictionaryRoundTrip)
{
    auto a = changedEngine();
    // The host program 2 is one that lets the user choose a format. Without this record the setter
    // below would leave the format at 10 instead of storing 3.
    FakeRecord record(2);
    a->setExportImage(&record);
    a->setOutputImageFormat(3);
    // One effect is enabled and two stay off, so the test sees both sides of the rule that only
    // enabled effects are written.
    static_cast<FakeEffect*>(a->centerFocus())->setAttributes({{QStringLiteral("Enabled"), true}});
    static_cast<FakeLayerStack*>(a->imageLayers())->stored = {{QStringLiteral("LayerStack"), QVariantList{1, 2}}};
    // A second border beside the default one, with contents of its own, shows that the list is
    // written entry by entry and not as a single default.
    a->borderObjectArray().push_back(std::make_unique<FakeBorder>());
    static_cast<FakeBorder*>(a->borderObjectArray()[1].get())->stored = {{QStringLiteral("Inner"), 1}};

    const QVariantMap written = a->attributes();

    // Every key of the table is written, with its kind's type, but the whole output size (the preset
    // has an identifier) and the disabled effects.
    attributetable::expectWrittenKinds(VorudOdaziv::attributeTable(), subject());
    for (const auto& row : VorudOdaziv::attributeTable()) {
        // These three keys may be missing from the dictionary for a good reason. The centre focus
        // key is not among them, because that effect was enabled above and must be written.
        const bool conditional = k(row.key) == k(kIFAttributeOutputDimensions) || k(row.key) == k(kIFAttributeFocusAttributes)
            || k(row.key) == k(kIFAttributeFakeMiniatureAttributes);
        // A row without a write function belongs to a key that is only read, such as the older
        // watermark filename.
        if (row.write && !conditional) {
            ASSERT_TRUE(written.value(k(row.key)).isValid()) << row.key;
        }
    }
    EXPECT_EQ(written.value(k(kIFAttributeOutputDimensionID)).toString(), a->outputDimension()->dimensionID());
    EXPECT_FALSE(written.contains(k(kIFAttributeOutputDimensions)));
    EXPECT_EQ(written.value(k(kIFAttributesBorderObjects)).toList().size(), 2);
    EXPECT_TRUE(written.contains(k(kIFAttributeCenterFocusAttributes)));
    EXPECT_FALSE(written.contains(k(kIFAttributeFocusAttributes)));  // disabled effects are not written
    EXPECT_FALSE(written.contains(k(kIFAttributeFakeMiniatureAttributes)));
    EXPECT_TRUE(written.contains(k(kIFAttributesLayerObjects)));
    // The preset form leaves the layers out, while the full form checked above contains them.
    EXPECT_FALSE(a->presetAttributes().contains(k(kIFAttributesLayerObjects)));
    for (const char* legacy : {kIFAttributeWatermarkFilename, kIFAttributeWatermarkPosition})
        EXPECT_FALSE(written.contains(k(legacy)));

    auto b = make();
    // The record has to be set before the dictionary is read. Reading the format is subject to the
    // same host rule as the setter, so without it b would keep 10.
    b->setExportImage(&record);
    b->setAttributes(written);
    for (const auto& row : VorudOdaziv::attributeTable()) {
        if (row.write && k(row.key) != k(kIFAttributeOutputDimensionID)) {
            // The row's own write function is run on both engines, so a newly added table row is
            // covered here without a change to the test. A row that yields nothing for a gives an
            // invalid variant, and b must then give the same.
            EXPECT_EQ(row.write(*b), row.write(*a)) << row.key;
        }
    }
    EXPECT_EQ(b->outputImageFormat(), 3u);
    EXPECT_EQ(b->frameOffset(), 20);
    EXPECT_EQ(b->contentSize(), a->contentSize());
    EXPECT_EQ(b->attributes().value(k(kIFAttributesBorderObjects)), written.value(k(kIFAttributesBorderObjects)));
    EXPECT_TRUE(b->centerFocus()->isEnabled());
    EXPECT_FALSE(b->imageFocus()->isEnabled());
    auto* layers = static_cast<FakeLayerStack*>(b->imageLayers());
    // The full reader hands the layers over exactly once, with the flag set to true; the preset
    // reader does not call the stack at all, as ReaderNotificationsAndSuppression shows.
    EXPECT_EQ(layers->keepFlags, std::vector<bool>{true});
    EXPECT_EQ(layers->stored.value(QStringLiteral("LayerStack")).toList().size(), 2);
}

TEST_F(VorudOdazivTest, TheTableDrivesTheDictionary)
{
    LogCapture log;  // an absent scale factor is refused with a log line
    attributetable::expectTableDrivesAttributes(VorudOdaziv::attributeTable(), subject());
}

TEST_F(VorudOdazivTest, AbsentAndWrongTypedKeysTakeTheTablesValues)
{
    // What an engine changed away from every default holds after a dictionary without the key:
    // sometimes a fixed value that differs from a new engine's, sometimes its current value.
    struct Expected {
        const char* property;
        QVariant value;
    } expected[] = {
        {"orientation", quint64(2)},            // unchanged
        {"scaleToFitInFrame", false},           // NO
        {"imageFitScaleTag", quint64(0)},       // fit tag 0, not the 4 of a new engine
        {"scaleFactor", 1.7},                   // 0 refused: kept
        {"flipHorizontally", false},
        {"flipVertically", false},
        {"unsharpMaskEnabled", false},          // off, where a new engine has it on
        {"unsharpMaskIntensity", 0.5},
        {"unsharpMaskRadius", 2.5},             // not the 1 of a new engine
        {"horizontalShift", 0.3},               // unchanged
        {"verticalShift", 0.7},
        {"blurBorder", false},
        {"blurRadius", 0.0},                    // not the 10 of a new engine
        {"desaturateBorder", false},
        {"borderSaturation", 1.3},              // current value, clamped
        {"drawFilmFrame", false},
        {"filmFrameStyle", quint64(3)},         // unchanged
        {"filmFrameScale", 1.0},
        {"frameOffset", 0.0},
        {"drawPhotoStack", false},
        {"outputImageFormat", quint64(10)},
    };

    // A dictionary in which the table's keys are present but hold a value of the wrong kind. It
    // must lead to the same result as an empty one, so both share the expected values above.
    QVariantMap wrongTyped;
    for (const auto& row : VorudOdaziv::attributeTable())
        wrongTyped.insert(k(row.key), attributetable::wrongTypedValue(row.kind));
    // QMap::insert replaces an entry that is already there, so these hand-picked values take the
    // place of the generic ones from the loop. They cover a child list that is no list and a list
    // whose entries are no dictionaries.
    wrongTyped.insert(k(kIFAttributesBorderObjects), QStringLiteral("not a list"));
    wrongTyped.insert(k(kIFAttributesTextObjects), QVariantList{1, QStringLiteral("a")});
    wrongTyped.insert(k(kIFAttributeOutputDimensionID), 42);
    wrongTyped.insert(k(kIFAttributeOutputDimensions), QStringLiteral("x"));
    wrongTyped.insert(k(kIFAttributeWatermarkFilename), 5);
    wrongTyped.insert(k(kIFAttributeFocusAttributes), QVariantList());

    for (const QVariantMap& dictionary : {QVariantMap(), wrongTyped}) {
        LogCapture log;
        auto e = changedEngine();
        // Held as a shared pointer, so the check below asks whether the engine still has this very
        // object, not merely one of equal size.
        const auto dimension = e->outputDimension();
        const auto background = e->backgroundColor();
        const auto filmFrame = e->filmFrameColor();
        // Switched on beforehand, and a border added after it, so that the reader has something to
        // reset. On an untouched engine the checks below would pass even if it did nothing.
        e->imageFocus()->setEnabled(true);
        e->borderObjectArray().push_back(std::make_unique<FakeBorder>());

        e->setAttributes(dictionary);

        for (const auto& [property, value] : expected)
            EXPECT_EQ(e->property(property), value) << property << (dictionary.isEmpty() ? " absent" : " wrong type");
        EXPECT_EQ(e->outputDimension(), dimension);
        EXPECT_EQ(e->backgroundColor(), background);
        EXPECT_EQ(e->filmFrameColor(), filmFrame);
        // The two borders are replaced by one, although neither dictionary holds a usable border
        // list.
        EXPECT_EQ(e->borderObjectArray().size(), 1u);  // one default border
        EXPECT_TRUE(e->textObjectArray().empty());
        EXPECT_TRUE(e->watermarkObjectArray().empty());
        EXPECT_FALSE(e->imageFocus()->isEnabled());
        // Without usable layer data the full reader clears the stack, and does so once.
        EXPECT_EQ(static_cast<FakeLayerStack*>(e->imageLayers())->removals, 1);
        // The pattern accepts any number of zeros, so it depends on the value 0 but not on how
        // many decimals the log line prints.
        EXPECT_TRUE(log.matches(QStringLiteral("^setScaleFactor: 0\\.00*, too low, ignoring$")))
            << log.lines().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(VorudOdazivTest, BorderSaturationIsClampedWhenRead)
{
    struct Case {
        QVariant stored;
        double expected;
    } cases[] = {{3.5f, 2}, {-1.0f, 0}, {0.75f, 0.75}, {qint64(1), 1}};
    // The stored value is limited to 0 to 2: 3.5 gives 2, -1 gives 0 and 0.75 passes unchanged.
    // The integer 1 is accepted as well as reals. Each case has a new engine, since an absent or
    // refused value would otherwise fall back on the previous case's result.
    for (const auto& c : cases) {
        auto e = make();
        e->setAttributes(QVariantMap{{k(kIFAttributeBorderSaturation), c.stored}});
        EXPECT_DOUBLE_EQ(e->borderSaturation(), c.expected) << c.stored.toString().toStdString();
    }
    auto e = make();
    e->setBorderSaturation(1.5);
    // With the key absent, the fallback is the engine's current value, so 1.5 stays and does not
    // return to the 0.25 of a new engine.
    e->setAttributes(QVariantMap{});
    EXPECT_DOUBLE_EQ(e->borderSaturation(), 1.5);
}

TEST_F(VorudOdazivTest, RealsReadAsIntegersDropTheFraction)
{
    auto e = make();
    // One value is a float and the other a double; both are cut, not rounded. 2.9 gives 2, where
    // rounding would give 3.
    e->setAttributes(QVariantMap{{k(kIFAttributeImageScaleFit), 2.9f}, {k(kIFAttributeFilmFrameStyle), 2.7}});
    EXPECT_EQ(e->imageFitScaleTag(), 2u);
    EXPECT_EQ(e->filmFrameStyle(), 2u);
}

TEST_F(VorudOdazivTest, MissingOrNonDictionaryChangesNothing)
{
    // No value at all, a string and a list: three variants that are not dictionaries. This differs
    // from an empty dictionary, which is read and resets many values.
    for (const QVariant& attributes : {QVariant(), QVariant(QStringLiteral("preset")), QVariant(QVariantList{1})}) {
        LogCapture log;
        auto e = changedEngine();
        const QVariantMap before = e->attributes();
        // Created after the engine was changed, so it holds only what setAttributes() itself
        // posts.
        NotificationLog notifications(e.get());
        e->setAttributes(attributes);
        EXPECT_EQ(e->attributes(), before);
        // Observers are told even though no value changed. The lists are compared as a whole, so
        // an extra notification or a different order fails too.
        EXPECT_EQ(notifications.names,
                  (QStringList{k(IFBorderArrayChanged), k(IFTextObjectArrayChanged), k(IFWatermarkArrayChanged),
                               k(IFObjectContentSizeDidChangeNotification)}));
        EXPECT_EQ(log.trimmed(), QStringList{QStringLiteral("Reset to default settings.")});
    }
}

TEST_F(VorudOdazivTest, ReaderNotificationsAndSuppression)
{
    auto e = make();
    NotificationLog notifications(e.get());
    QList<bool> suppressedDuringSignals;
    // The slot runs while the signal is being emitted, so it sees the flag as it stands in the
    // middle of the read. Checking after setPresetAttributes() returns would only show that the
    // flag was put back.
    QObject::connect(e.get(), &VorudOdaziv::horizontalShiftChanged,
                     [&] { suppressedDuringSignals.append(e->shouldSuppressChanges()); });
    QSignalSpy imageChanged(e.get(), &VorudOdaziv::imageChangedChanged);

    QVariantMap attributes{{k(kIFAttributeHorizontalShift), 0.25f}};
    // The layer key is present on purpose: the preset form must pass over it even when the
    // dictionary has one.
    attributes.insert(k(kIFAttributesLayerObjects), QVariantMap());
    e->setPresetAttributes(attributes);
    // One entry, and true: the shift was announced once, with suppression on.
    EXPECT_EQ(suppressedDuringSignals, QList<bool>{true});
    EXPECT_FALSE(e->shouldSuppressChanges());
    EXPECT_GT(imageChanged.count(), 0);
    EXPECT_EQ(static_cast<FakeLayerStack*>(e->imageLayers())->removals, 0);  // the preset form leaves layers alone
    EXPECT_TRUE(static_cast<FakeLayerStack*>(e->imageLayers())->keepFlags.empty());
    EXPECT_FALSE(notifications.names.contains(k(IFImageLayersArrayChanged)));
    for (const char* name : {IFBorderArrayChanged, IFTextObjectArrayChanged, IFWatermarkArrayChanged})
        EXPECT_EQ(notifications.names.count(k(name)), 1) << name;

    notifications.names.clear();
    // The same engine read through the full form. Even an empty dictionary now announces the
    // layers, in contrast to the preset form above.
    e->setAttributes(QVariantMap());
    EXPECT_EQ(notifications.names.count(k(IFImageLayersArrayChanged)), 1);
}

TEST_F(VorudOdazivTest, ChildrenAreMadeFromTheirDictionaries)
{
    auto e = make();
    QVariantMap attributes;
    attributes.insert(k(kIFAttributesBorderObjects), QVariantList());
    attributes.insert(k(kIFAttributesTextObjects),
                      QVariantList{QVariantMap{{QStringLiteral("Text"), QStringLiteral("kept")}},
                                   QVariantMap{{QStringLiteral("DrawText"), false}},
                                   QVariantMap{{QStringLiteral("Text"), QStringLiteral("also kept")}}});
    // One usable dictionary and one string. The string is passed over without stopping the read,
    // which leaves one watermark.
    attributes.insert(k(kIFAttributeWatermarkObjects),
                      QVariantList{QVariantMap{{QStringLiteral("WatermarkType"), 1}}, QStringLiteral("skipped")});
    attributes.insert(k(kIFAttributeFakeMiniatureAttributes), QVariantMap{{QStringLiteral("Enabled"), true}});
    e->setAttributes(attributes);

    ASSERT_EQ(e->borderObjectArray().size(), 1u);  // an empty list yields one default border
    EXPECT_EQ(e->borderObjectArray()[0]->attributes(), FakeBorder().stored);
    ASSERT_EQ(e->textObjectArray().size(), 2u);  // a text object that draws no text is dropped
    // Index 1 holds the third entry of the list: the dropped text leaves no gap, and the order of
    // the others is kept.
    EXPECT_EQ(e->textObjectArray()[1]->attributes().value(QStringLiteral("Text")), QStringLiteral("also kept"));
    // Each surviving text object must have had its origin worked out at least once by the end of
    // the read.
    for (const auto& text : e->textObjectArray())
        EXPECT_GE(static_cast<FakeTextObject*>(text.get())->originUpdates, 1);
    ASSERT_EQ(e->watermarkObjectArray().size(), 1u);
    EXPECT_TRUE(e->fakeMiniature()->isEnabled());
    // The dictionary has no entry for this effect, and absence means off.
    EXPECT_FALSE(e->centerFocus()->isEnabled());
}

TEST_F(VorudOdazivTest, OlderWatermarkSettingsBecomeOneImageWatermark)
{
    // The older positions counted from the top; the grid counts from the bottom.
    const std::pair<qint64, qint64> positions[] = {{1, 7}, {2, 8}, {3, 9}, {4, 4}, {5, 5},
                                                   {6, 6}, {7, 1}, {8, 2}, {9, 3}, {0, 6}};
    // On the three-by-three grid the top and bottom rows change places. 1 to 3 gain 6 (2 becomes
    // 8), 7 to 9 lose 6 (7 becomes 1), and 4 to 6 stay. The value 0, which is no cell of the grid,
    // ends up as 6.
    for (const auto& [stored, anchor] : positions) {
        LogCapture log;
        auto e = make();
        NotificationLog notifications(e.get());
        // The dictionary holds a watermark in the current form and the older keys together. Both
        // must survive, with the converted one placed after the listed one. The border flag
        // alternates with the position, so both of its values are covered.
        QVariantMap attributes{
            {k(kIFAttributeWatermarkObjects), QVariantList{QVariantMap{{QStringLiteral("WatermarkType"), 1}}}},
            {k(kIFAttributeWatermarkFilename), QStringLiteral("/tmp/mark.png")},
            {k(kIFAttributeWatermarkBlendMode), 2},
            {k(kIFAttributeWatermarkOpacity), 0.5f},
            {k(kIFAttributeWatermarkScale), 0.25f},
            {k(kIFAttributeWatermarkInBorder), stored % 2 == 0},
            {k(kIFAttributeWatermarkPosition), stored},
        };
        e->setAttributes(attributes);
        ASSERT_EQ(e->watermarkObjectArray().size(), 2u);
        const auto* converted = static_cast<FakeWatermark*>(e->watermarkObjectArray()[1].get());
        ASSERT_TRUE(converted->legacy);
        // A true border flag turns into 0 and a false one into 1: position 2 stores true and
        // expects 0, position 3 stores false and expects 1. The two reals are widened from float
        // because that is how the dictionary holds them.
        IFLegacyWatermarkSettings want{QStringLiteral("/tmp/mark.png"), 2, double(0.5f), double(0.25f),
                                       stored % 2 == 0 ? 0 : 1, anchor};
        EXPECT_EQ(*converted->legacy, want) << "position " << stored;
        // Once for the list and once more when the converted watermark is added.
        EXPECT_EQ(notifications.names.count(k(IFWatermarkArrayChanged)), 2);
        EXPECT_TRUE(log.contains(
            QStringLiteral("VorudOdaziv.setAttributes: found old watermark settings, converting to new IFWatermark")));
        // The conversion is one-way: a dictionary written afterwards lacks the old filename key,
        // so reading it does not convert the same watermark again.
        EXPECT_FALSE(e->attributes().contains(k(kIFAttributeWatermarkFilename)));
    }

    auto e = make();
    e->setAttributes(QVariantMap{{k(kIFAttributeWatermarkFilename), QStringLiteral("a.png")}});
    ASSERT_EQ(e->watermarkObjectArray().size(), 1u);
    // A default-made settings object is the expected result for the absent keys. Filling in zeros
    // instead of leaving them unset would make the comparison fail.
    IFLegacyWatermarkSettings onlyFile;  // the settings that are absent stay unset
    onlyFile.filename = QStringLiteral("a.png");
    EXPECT_EQ(*static_cast<FakeWatermark*>(e->watermarkObjectArray()[0].get())->legacy, onlyFile);
}

TEST_F(VorudOdazivTest, OutputSizeFromTheDictionary)
{
    auto& manager = IFDimensionManager::sharedDimensionManager();
    Dimension made(3000, 2000);
    made.setColorSpaceName(QString::fromLatin1(color::NamedColorSpaces::kSRGB));
    auto stored = Dimension::makeWithDictionary(made.dictionary());
    // Replaces the list of the shared manager, so the identifier lookup below can find only this
    // preset.
    manager.setDimensions({stored});

    auto e = make();
    NotificationLog notifications(e.get());
    e->setAttributes(QVariantMap{{k(kIFAttributeOutputDimensionID), stored->dimensionID()}});
    // Pointers are compared: the engine uses the manager's own object, not a copy.
    EXPECT_EQ(e->outputDimension(), stored);
    EXPECT_EQ(e->contentSize(), Size(3000, 2000));
    EXPECT_EQ(notifications.names.count(k(kDimensionSelectionDidChangeNotification)), 2);

    // An unknown identifier leaves the size, even with a size dictionary beside it.
    Dimension other(640, 480);
    // The identifier decides whenever it is present. Since it is unknown here, the 640 by 480
    // dictionary is not used as a fallback and the size stays 3000 by 2000.
    e->setAttributes(QVariantMap{{k(kIFAttributeOutputDimensionID), QStringLiteral("Dim:1")},
                                 {k(kIFAttributeOutputDimensions), other.dictionary()}});
    EXPECT_EQ(e->outputDimension(), stored);

    // A size dictionary equal to a stored preset takes that preset, else a new one.
    Dimension twin(3000, 2000);
    // Given the same colour space as the stored preset, so that the two agree in more than their
    // width and height.
    twin.setColorSpaceName(QString::fromLatin1(color::NamedColorSpaces::kSRGB));
    e->setAttributes(QVariantMap{{k(kIFAttributeOutputDimensions), twin.dictionary()}});
    EXPECT_EQ(e->outputDimension(), stored);
    e->setAttributes(QVariantMap{{k(kIFAttributeOutputDimensions), other.dictionary()}});
    // No stored preset matches 640 by 480, so the engine gets a new object made from the
    // dictionary.
    EXPECT_NE(e->outputDimension(), stored);
    EXPECT_EQ(e->contentSize(), Size(640, 480));

    // A preset without an identifier is written as its dictionary.
    QVariantMap anonymous = other.dictionary();
    anonymous.insert(QStringLiteral("DimensionID"), QString());
    e->setOutputDimension(Dimension::makeWithDictionary(anonymous));
    const QVariantMap written = e->attributes();
    EXPECT_FALSE(written.contains(k(kIFAttributeOutputDimensionID)));
    EXPECT_EQ(written.value(k(kIFAttributeOutputDimensions)).toMap().value(QStringLiteral("DimensionWidth")), 640.0f);

    // The same rules without an engine: a null result stands for "no size found", and in that case
    // the reader above left the current size alone.
    EXPECT_EQ(VorudOdaziv::dimensionFromAttributes({{k(kIFAttributeOutputDimensionID), stored->dimensionID()}}), stored);
    EXPECT_EQ(VorudOdaziv::dimensionFromAttributes({{k(kIFAttributeOutputDimensionID), QStringLiteral("Dim:1")},
                                                    {k(kIFAttributeOutputDimensions), other.dictionary()}}),
              nullptr);
    EXPECT_EQ(VorudOdaziv::dimensionFromAttributes({{k(kIFAttributeOutputDimensions), other.dictionary()}})->width(), 640);
    EXPECT_EQ(VorudOdaziv::dimensionFromAttributes({}), nullptr);
    // The manager outlives this test, so the preset is removed before another test looks for one.
    manager.setDimensions({});
}

TEST_F(VorudOdazivTest, APresetsOutputSizeSurvivesAReloadOfTheStore)
{
    // The shared store's user list lies in the test run's private product folder.
    auto& manager = IFDimensionManager::sharedDimensionManager();
    // A size in inches, so that its pixel size depends on the resolution set on the next line.
    auto print = std::make_shared<Dimension>(10, 8, Dimension::Inches);
    print->setDpi(300);
    ASSERT_TRUE(manager.saveDimensionArray({std::make_shared<Dimension>(640, 480), print}));

    auto e = make();
    e->setAttributes(QVariantMap{{k(kIFAttributeOutputDimensionID), print->dimensionID()}});
    // 10 inches x 300 = 3000 and 8 inches x 300 = 2400.
    EXPECT_EQ(e->contentSize(), Size(3000, 2400));
    const QVariantMap frame = e->attributes();
    EXPECT_EQ(frame.value(k(kIFAttributeOutputDimensionID)).toString(), print->dimensionID());

    // Saved again (the size sheet confirmed): the store reads its file into new presets, and the
    // frame's identifier finds the stored preset among them.
    ASSERT_TRUE(manager.saveDimensionArray(manager.availableDimensions()));
    auto reloaded = make();
    reloaded->setAttributes(frame);
    ASSERT_TRUE(reloaded->outputDimension());
    EXPECT_EQ(reloaded->outputDimension()->dimensionID(), print->dimensionID());
    // Compared with what the manager returns now, not with print: the link is by identifier, and
    // the object behind it may have been replaced by the save.
    EXPECT_EQ(reloaded->outputDimension(), manager.dimensionWithDimensionID(print->dimensionID()));
    EXPECT_EQ(reloaded->contentSize(), Size(3000, 2400));
    // Both the file and the list in memory are cleared, because the shared manager would carry
    // them into other tests.
    QFile::remove(manager.userListPath());
    manager.setDimensions({});
}

TEST_F(VorudOdazivTest, SettersRoundOnEntry)
{
    struct Case {
        const char* property;
        double input;
        double stored;
    } cases[] = {
        {"horizontalShift", 0.12345, 0.123}, {"verticalShift", 0.9996, 1.0},     {"unsharpMaskIntensity", 0.456, 0.46},
        {"unsharpMaskRadius", 1.234, 1.23},  {"blurRadius", 2.3, 2.5},           {"blurRadius", 2.2, 2.0},
        {"borderSaturation", 0.333, 0.33},   {"frameOffset", 12.4, 12},          {"frameOffset", 12.5, 13},
        {"scaleFactor", 0.1, 0.1},           {"scaleFactor", 2.345, 2.345},
    };
    // The steps differ by property: 0.001 for the shifts, 0.01 for the mask values and the
    // saturation, 0.5 for the blur radius and whole numbers for the frame offset. So a blur of 2.3
    // becomes 2.5 and 2.2 becomes 2, while an offset of 12.5 goes up to 13. The scale factor is
    // not rounded, and 0.1 is still accepted.
    for (const auto& c : cases) {
        auto e = make();
        e->setProperty(c.property, c.input);
        EXPECT_DOUBLE_EQ(e->property(c.property).toDouble(), c.stored) << c.property << " " << c.input;
    }

    LogCapture log;
    auto e = make();
    e->setScaleFactor(0.05);
    // 0.05 is refused, not raised to the limit, so the default of 1 remains.
    EXPECT_DOUBLE_EQ(e->scaleFactor(), 1);
    // Besides checking that the refusal is logged once, this guards the lines()[0] used in the
    // message below.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.matches(QStringLiteral("^setScaleFactor: 0\\.050*, too low, ignoring$"))) << log.lines()[0].toStdString();
}

TEST_F(VorudOdazivTest, FrameOffsetAndPhotoStack)
{
    auto e = make();
    e->setFrameOffset(36);
    // The offset is taken from all four sides: 1920 - 2 x 36 = 1848 and 1200 - 2 x 36 = 1128.
    EXPECT_EQ(e->frameRect(), Rect(36, 36, 1848, 1128));

    auto stack = make();
    stack->setDrawPhotoStack(true);
    // The offset was 0, so switching the stack on sets it to 36.
    EXPECT_EQ(stack->frameOffset(), 36);
    EXPECT_EQ(stack->frameRect(), Rect(36, 36, 1848, 1128));
    stack->setFrameOffset(20);
    stack->setDrawPhotoStack(true);  // a non-zero offset stays
    EXPECT_EQ(stack->frameOffset(), 20);
    stack->setDrawPhotoStack(false);  // off always clears the offset
    EXPECT_EQ(stack->frameOffset(), 0);
    EXPECT_EQ(stack->frameRect(), Rect(0, 0, 1920, 1200));
}

TEST_F(VorudOdazivTest, BlurAndDesaturationSwitchFitInsideToFill)
{
    for (bool desaturate : {false, true}) {
        auto e = make();
        // 2 is the tag that both switches replace; the engine must then hold 4 and mark its
        // background image for redrawing.
        e->setImageFitScaleTag(2);
        desaturate ? e->setDesaturateBorder(true) : e->setBlurBorder(true);
        EXPECT_EQ(e->imageFitScaleTag(), 4u);
        EXPECT_TRUE(e->isBackgroundImageDirty());
    }
    auto e = make();
    // Only a tag of 2 is replaced, so 3 stays when blur is switched on.
    e->setImageFitScaleTag(3);
    e->setBlurBorder(true);
    EXPECT_EQ(e->imageFitScaleTag(), 3u);
}

TEST_F(VorudOdazivTest, OutputFormatNeedsAHostThatLetsTheUserChoose)
{
    struct Case {
        std::optional<qint64> hostProgram;
        quint64 requested, stored;
    } cases[] = {{std::nullopt, 1, 10}, {0, 1, 10}, {1, 3, 10}, {2, 1, 1}, {3, 3, 3}};
    // The format changes only for host programs 2 and 3. With no record, or with 0 or 1, the
    // request is ignored without an error and the format stays 10.
    for (const auto& c : cases) {
        auto e = make();
        // Declared outside the if block, because the engine is given its address and is used again
        // after that block ends.
        std::optional<FakeRecord> record;
        if (c.hostProgram) {
            record.emplace(*c.hostProgram);
            e->setExportImage(&*record);
        }
        e->setOutputImageFormat(c.requested);
        EXPECT_EQ(e->outputImageFormat(), c.stored);
    }
}

TEST_F(VorudOdazivTest, OutputTexts)
{
    const std::pair<quint64, const char*> formats[] = {{0, "JPEG"}, {1, "PNG"}, {3, "TIFF"}, {10, "Original"}, {2, "N/A"}};
    // The code 2 has no name in the engine and gives "N/A"; it is listed to cover unknown codes.
    for (const auto& [code, text] : formats) {
        auto e = make();
        auto d = std::make_shared<Dimension>(1000, 1000);
        d->setImageFormat(code);
        e->setOutputDimension(d);
        EXPECT_EQ(e->outputImageFormatString(), QString::fromLatin1(text));
    }
    auto e = make();
    // Only a dictionary can hold a quality out of range (reading does not clamp).
    auto d = Dimension::makeWithDictionary({{kDimensionWidth, 1000.0f}, {kDimensionHeight, 1000.0f}, {kDimensionOutputQuality, 1.5f}});
    e->setOutputDimension(d);
    // The stored 1.5 is out of range, so the engine reports 0.9, its usual quality, instead of
    // cutting the value to 1.
    EXPECT_FLOAT_EQ(e->outputQuality(), 0.9f);
    // The engine shares this object, so a change made to it directly shows in the engine's next
    // reading.
    d->setOutputQuality(0.6);
    EXPECT_FLOAT_EQ(e->outputQuality(), 0.6f);
    // 1000 x 1000 is one million pixels.
    EXPECT_FLOAT_EQ(e->outputMegaPixels(), 1.0f);

    EXPECT_EQ(VorudOdaziv::filmFrameStyleTitles(),
              (QStringList{QStringLiteral("35mm Perforations"), QStringLiteral("35mm Sprocket Holes"),
                           QStringLiteral("35mm Film Edge"), QStringLiteral("35mm Film Sloppy"),
                           QStringLiteral("35mm Film Wide")}));
    const foundation::Menu menu = e->filmFrameStyleMenu();
    EXPECT_EQ(menu.title, QStringLiteral("StyleMenu"));
    ASSERT_EQ(menu.items.size(), 5u);
    EXPECT_EQ(menu.items[4].title, QStringLiteral("35mm Film Wide"));
    // Tags count from 0 in the order of the titles, so a tag is also the style number and the
    // title's index. Reordering the titles would change what stored style numbers refer to.
    EXPECT_EQ(menu.items[4].tag, 4);
    EXPECT_EQ(menu.items[4].representedObject.toInt(), 4);
    EXPECT_EQ(menu.itemWithTag(1)->title, QStringLiteral("35mm Sprocket Holes"));
}

TEST_F(VorudOdazivTest, EditableOutputSize)
{
    auto e = make();
    e->setProperty("outputWidth", 800.0f);
    EXPECT_EQ(e->contentSize(), Size(1920, 1200));  // not editable
    auto d = std::make_shared<Dimension>(1000, 1000);
    // Has to be set before the width and height are written: for a size that is not editable, as
    // just shown, a write is ignored.
    d->setEditable(true);
    e->setOutputDimension(d);
    e->setProperty("outputWidth", 800.0f);
    e->setProperty("outputHeight", 600.0f);
    EXPECT_EQ(e->contentSize(), Size(800, 600));
    // The bitmap follows the edited size without a separate call.
    EXPECT_EQ(e->imageContext()->width(), 800);
}

TEST_F(VorudOdazivTest, OrientationTurnsTheContent)
{
    auto e = make();
    // Orientation 2 is upright, so width and height change places; orientation 1 lies flat and
    // turns them back below.
    e->setOrientation(2);
    EXPECT_EQ(e->contentSize(), Size(1200, 1920));
    EXPECT_FALSE(e->isLandscape());
    e->setOrientation(1);
    EXPECT_EQ(e->contentSize(), Size(1920, 1200));
    e->setOrientation(0);  // no photo: the size stays
    EXPECT_EQ(e->contentSize(), Size(1920, 1200));
}

TEST_F(VorudOdazivTest, ImageChangedFollowsTheKeysTheImageDependsOn)
{
    struct Case {
        const char* property;
        QVariant value;
        bool announcesImageChanged;
    } cases[] = {
        {"horizontalShift", 0.2, true},   {"orientation", quint64(2), true}, {"scaleToFitInFrame", false, true},
        {"drawFilmFrame", true, true},    {"filmFrameScale", 2.0, true},     {"blurRadius", 4.0, true},
        {"backgroundNSColor", QColor(Qt::red), true},                       {"inPreviewMode", true, false},
    };
    for (const auto& c : cases) {
        auto e = make();
        QSignalSpy imageChanged(e.get(), &VorudOdaziv::imageChangedChanged);
        // QSignalSpy takes a signal as text, in the form that Qt's SIGNAL macro produces: a
        // leading "2" and the signature, for example "2blurRadiusChanged()". Building it here lets
        // the table hold plain property names, provided the signal is named after its property.
        const QByteArray signal = QByteArray("2") + c.property + "Changed()";
        QSignalSpy own(e.get(), signal.constData());
        e->setProperty(c.property, c.value);
        EXPECT_GE(own.count(), 1) << c.property;
        // Checked in both directions: the preview mode must announce itself but not a changed
        // image.
        EXPECT_EQ(imageChanged.count() > 0, c.announcesImageChanged) << c.property;
    }
}

TEST_F(VorudOdazivTest, InterfaceColours)
{
    LogCapture log;
    auto e = make();
    e->setBackgroundNSColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(e->backgroundColor().colorSpace(), e->CGColorSpace());
    // QColor keeps a channel in 16 bits, so a value can be off by about 1/65535, or 0.000015. The
    // tolerance of 0.0001 leaves room for that.
    EXPECT_NEAR(e->backgroundColor().components()[2], 0.75, 1e-4);

    // A grey colour shows as grey, with a log line, and cannot be written.
    e->setBackgroundColor(gfx::Color::gray(0.3, 0.8));
    const QColor grey = e->backgroundNSColor();
    EXPECT_NEAR(grey.redF(), 0.3, 1e-4);
    EXPECT_NEAR(grey.blueF(), 0.3, 1e-4);
    EXPECT_NEAR(grey.alphaF(), 0.8, 1e-4);
    EXPECT_TRUE(log.contains(QStringLiteral("backgroundNSColor: incorrect number of color components: 2")));
    const QVariantMap written = e->attributes();
    // The dictionary form needs red, green, blue and alpha, while a grey colour has only two
    // components. The key is left out, and a reader then treats it like an absent one.
    EXPECT_FALSE(written.contains(k(kIFAttributeBackgroundColor)));
    auto b = make();
    b->setBackgroundNSColor(Qt::blue);
    b->setAttributes(written);
    EXPECT_EQ(b->backgroundNSColor(), QColor(Qt::blue));  // the reader keeps the current colour

    e->setAttributes(QVariantMap{{k(kIFAttributeFilmFrameColor), colorDict(1, 0, 0, 1)}});
    // The colour read from the dictionary lands in the engine's own colour space, so it equals one
    // built there from the same numbers.
    EXPECT_EQ(e->filmFrameColor(), gfx::Color(e->CGColorSpace(), {1, 0, 0, 1}));
}

TEST_F(VorudOdazivTest, ColorSpaceRebuildsTheBitmap)
{
    LogCapture log;
    auto e = make();
    // The depth alone rebuilds nothing. It is picked up when a bitmap is next made, which
    // setColorSpace() brings about below.
    e->setOutputColorDepth(16);
    EXPECT_EQ(e->imageContext()->bitsPerComponent(), 8);  // existing bitmaps stay
    const ci::Filter* scaling = e->scaleTransformFilter();
    e->setColorSpace(gfx::ColorSpace::adobeRGB1998());
    EXPECT_NE(e->scaleTransformFilter(), scaling);  // a new scaling filter for the new space
    ASSERT_NE(e->scaleTransformFilter(), nullptr);
    ASSERT_NE(e->imageContext(), nullptr);
    EXPECT_EQ(e->imageContext()->bitsPerComponent(), 16);
    EXPECT_EQ(e->imageContext()->colorSpace(), gfx::ColorSpace::adobeRGB1998());
    EXPECT_TRUE(e->nsColorSpace().isValid());
    e->setColorSpace(gfx::ColorSpace());
    EXPECT_TRUE(log.contains(QStringLiteral("Warning: colorspace is empty!")));
    // An empty colour space leaves the engine with no bitmap at all, so code that uses
    // imageContext() has to allow for null.
    EXPECT_EQ(e->imageContext(), nullptr);
}

TEST_F(VorudOdazivTest, LayerStackChanges)
{
    auto e = make();
    auto* stack = static_cast<FakeLayerStack*>(e->imageLayers());
    QSignalSpy imageChanged(e.get(), &VorudOdaziv::imageChangedChanged);
    // Set directly on the fake, which tells the engine nothing; the engine learns of it through
    // the layerDidChange() call that follows.
    stack->visible = true;
    e->layerDidChange(stack);
    e->layerDidChange(nullptr);  // another layer's change only redraws
    EXPECT_TRUE(e->scaledImageDirty());
    // One announcement for each of the two calls.
    EXPECT_EQ(imageChanged.count(), 2);
}

TEST_F(VorudOdazivTest, UndefinedKeysReadNothing)
{
    LogCapture log;
    auto e = make();
    EXPECT_FALSE(e->valueForUndefinedKey(QStringLiteral("noSuchKey")).isValid());
    EXPECT_EQ(log.trimmed(), QStringList{QStringLiteral("UndefinedKey: noSuchKey")});
}

// The order matters because some steps act on the results of others. The fit tag is read before
// blur and desaturation, which may replace a 2 with 4, and the watermark list before the older
// filename, which adds a watermark to that list.
TEST_F(VorudOdazivTest, KeysAreAppliedInTheReadersOrder)
{
    // The orientation first, then the output size, the engine's own values and the children.
    const QStringList expected = {
        kIFAttributeOrientation, kIFAttributeOutputDimensionID, kIFAttributeImageFormat,
        kIFAttributeScaleToFitInFrame, kIFAttributeImageScaleFit, kIFAttributeImageScaleFactor,
        kIFAttributeFlipHorizontally, kIFAttributeFlipVertically, kIFAttributeImageUnsharpMaskEnabled,
        kIFAttributeImageUnsharpMaskIntensity, kIFAttributeImageUnsharpMaskRadius, kIFAttributeHorizontalShift,
        kIFAttributeVerticalShift, kIFAttributeBackgroundColor, kIFAttributeBlurBorder, kIFAttributeBlurRadius,
        kIFAttributeDesaturateBorder, kIFAttributeBorderSaturation, kIFAttributeDrawFilmFrame,
        kIFAttributeFilmFrameStyle, kIFAttributeFilmFrameScale, kIFAttributeFilmFrameColor,
        kIFAttributeFilmBackgroundColor, kIFAttributeFrameOffset, kIFAttributePhotoStack,
        kIFAttributesBorderObjects, kIFAttributesTextObjects, kIFAttributeWatermarkObjects,
        kIFAttributeWatermarkFilename, kIFAttributesLayerObjects, kIFAttributeFakeMiniatureAttributes,
        kIFAttributeCenterFocusAttributes, kIFAttributeFocusAttributes,
    };
    // The addresses are used after the loop below has ended, so attributeTable() has to return a
    // table that lasts and not a temporary.
    std::vector<const IFAttributeKey<VorudOdaziv>*> rows;
    for (const auto& row : VorudOdaziv::attributeTable())
        if (row.read)
            rows.push_back(&row);
    // A stable sort keeps rows with the same readStep in table order, so the position of a row in
    // the table can matter as well as its step.
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->readStep < b->readStep; });
    QStringList actual;
    for (const auto* row : rows)
        actual.append(k(row->key));
    EXPECT_EQ(actual, expected);

    // Photo stack after frame offset: a stored offset without the stack is cleared again.
    auto e = make();
    // The offset of 20 is applied first, then the absent stack key reads as off, and switching it
    // off sets the offset to 0.
    e->setAttributes(QVariantMap{{k(kIFAttributeFrameOffset), 20.0f}});
    EXPECT_EQ(e->frameOffset(), 0);
    e->setAttributes(QVariantMap{{k(kIFAttributeFrameOffset), 20.0f}, {k(kIFAttributePhotoStack), true}});
    EXPECT_EQ(e->frameOffset(), 20);
}

TEST_F(VorudOdazivTest, KeyValueCodingReachesTheSetters)
{
    auto e = make();
    int announced = 0;
    auto observation = appkit::observeValueForKeyPath(e.get(), QStringLiteral("horizontalShift"),
                                                      [&](const QVariant&) { ++announced; });
    // The key path ends in the real setter, not in the bare field: 0.12345 is stored as 0.123, and
    // the observer is called.
    EXPECT_TRUE(appkit::setValueForKeyPath(e.get(), QStringLiteral("horizontalShift"), 0.12345));
    EXPECT_DOUBLE_EQ(appkit::valueForKeyPath(e.get(), QStringLiteral("horizontalShift")).toDouble(), 0.123);
    EXPECT_GE(announced, 1);
    EXPECT_EQ(appkit::valueForKeyPath(e.get(), QStringLiteral("outputImageFormatString")).toString(), QStringLiteral("JPEG"));
    EXPECT_TRUE(appkit::setValueForKeyPath(e.get(), QStringLiteral("backgroundNSColor"), QColor(Qt::green)));
    // Pure green has only the channel values 0 and 1, which survive the conversion from QColor
    // exactly, so no tolerance is needed.
    EXPECT_EQ(e->backgroundColor().components(), (std::vector<double>{0, 1, 0, 1}));
    LogCapture log;
    // An unknown key is reported through the return value; the log capture above is in place while
    // the call runs.
    EXPECT_FALSE(appkit::setValueForKeyPath(e.get(), QStringLiteral("noSuchKey"), 1));
}

TEST_F(VorudOdazivTest, EditorEngineTakesAStoredPresetOfTheDisplaySize)
{
    auto& manager = IFDimensionManager::sharedDimensionManager();
    auto e = make();
    // With no matching preset in the store, the engine keeps a size of its own of 1920 by 1200.
    e->awakeFromNib();
    EXPECT_EQ(e->outputDimension()->dimensionWithDPI(72), Size(1920, 1200));

    auto stored = std::make_shared<Dimension>(1920, 1200);
    manager.setDimensions({stored});
    e->awakeFromNib();
    // Once the store has a preset of that size, a second call takes the stored object itself, so
    // the engine then shares it with the manager.
    EXPECT_EQ(e->outputDimension(), stored);
    manager.setDimensions({});
}
