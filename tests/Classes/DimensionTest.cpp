/*
 * Checks presets for the size of an output image: how a size in some unit becomes pixels, which
 * texts describe it, how setters and stored dictionaries treat values, and how presets are
 * ordered. Most of the rules are written as tables of cases run through a loop, with the failing
 * case named in the message. Presets are often written to a dictionary and read back, because
 * sides are stored in single precision and the outcome must not change. Colour profiles make the
 * same round trip, by name or by escaped file path. The last test gives the attribute table to a
 * shared checker, which works on a preset through the functions supplied here.
 */
#include <gtest/gtest.h>

#include "Dimension.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <thread>

#include "AttributeTableChecks.h"
#include "LogCapture.h"
#include "ProfileTestSupport.h"
#include "color/NamedColorSpaces.h"

using foundation::Size;

namespace {

// A space known by name, so the tests that use it need no profile file on disk.
const QString kSRGBName = QString::fromLatin1(color::NamedColorSpaces::kSRGB);

// The two flags together choose the sizing: neither means exactly this size, fitWithin alone means
// fit within it, original alone means the original size, and both together mean a ratio. The
// result is shared so that one preset can stand in several rows of the menu table.
std::shared_ptr<Dimension> preset(double w, double h, quint64 units = Dimension::Pixels, bool fitWithin = false,
                                  bool original = false)
{
    auto d = std::make_shared<Dimension>(w, h, units);
    d->setFitWithinDimensions(fitWithin);
    d->setUseOriginalSize(original);
    return d;
}

}  // namespace

TEST(Dimension, PixelSizeAtResolution)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A side is turned into inches, multiplied by the resolution, rounded and capped at 14400. For
    // example, 10 cm is 3.937 in, which at 300 gives 1181.1 and so 1181, while 100 in would give
    // 30000 and is cut to 14400. Pixel sides ignore the resolution, and a side that is not a
    // number ends at the cap.
    struct Case {
        double w, h;
        quint64 units;
        double dpi;
        Size pixels;
    } cases[] = {
        {10, 8, Dimension::Inches, 300, {3000, 2400}},
        {254, 203.2, Dimension::Millimetres, 300, {3000, 2400}},
        {25.4, 20.32, Dimension::Centimetres, 300, {3000, 2400}},
        {100, 100, Dimension::Inches, 300, {14400, 14400}},
        {20000, 100, Dimension::Pixels, 300, {14400, 100}},
        {nan, 100, Dimension::Pixels, 72, {14400, 100}},
        {1920, 1200, Dimension::Pixels, 300, {1920, 1200}},
        {10, 15, Dimension::Centimetres, 300, {1181, 1772}},
        // Points and inches are whole pixels at the resolution too.
        {72, 36, Dimension::Points, 300, {300, 150}},
        {100, 50, Dimension::Points, 72, {100, 50}},
        {3.333, 2, Dimension::Inches, 300, {1000, 600}},
        // No resolution: 72.
        {2, 1, Dimension::Inches, 0, {144, 72}},
    };
    for (const auto& c : cases) {
        Dimension d(c.w, c.h, c.units);
        EXPECT_EQ(d.dimensionWithDPI(c.dpi), c.pixels) << c.w << " x " << c.h << " unit " << c.units << " at " << c.dpi;
        // Read back from its dictionary (sides in single precision) the pixels are the same.
        if (!std::isnan(c.w)) {
            // Values such as 203.2 and 20.32 have no exact single-precision form, so the rounding
            // to whole pixels has to absorb the difference.
            EXPECT_EQ(Dimension::makeWithDictionary(d.dictionary())->dimensionWithDPI(c.dpi), c.pixels) << c.w << " read back";
        }
    }
    // The stored size is never capped.
    EXPECT_EQ(Dimension(20000, 100).width(), 20000);
    // With the original size chosen and no fit-within, the stored 1000 x 800 inches are not used
    // and the result is 0 x 0.
    EXPECT_EQ(preset(1000, 800, Dimension::Inches, false, true)->dimensionWithDPI(300), Size(0, 0));
}

TEST(Dimension, DescriptionAndDetailsTexts)
{
    // The details are empty for an exact size in pixels or points. "Fit within" appears for
    // pixels, but the same flag does not alter the text for inches. A side of 0 reads as the
    // original size unless both flags ask for a ratio. Ratios put the larger number first: 8.5 x
    // 11 becomes 85 and 110 tenths, both divide by 5, and the text says 22:17.
    struct Case {
        double w, h;
        quint64 units;
        bool fitWithin, original;
        const char* description;
        const char* details;
    } cases[] = {
        {1920, 1200, Dimension::Pixels, false, false, "1920 x 1200", ""},
        {1920, 1200, Dimension::Pixels, true, false, "Fit within 1920 x 1200", "Fit within 1920 x 1200"},
        {1920, 1200, Dimension::Points, false, false, "1920 x 1200", ""},
        {10, 8, Dimension::Inches, false, false, "10.0 in x 8.0 in", "10.0 in x 8.0 in"},
        {10, 8, Dimension::Inches, true, false, "10.0 in x 8.0 in", "10.0 in x 8.0 in"},
        {25.4, 20.32, Dimension::Centimetres, false, false, "25.4 cm x 20.3 cm", "25.4 cm x 20.3 cm"},
        {254, 203.2, Dimension::Millimetres, false, false, "254 mm x 203 mm", "254 mm x 203 mm"},
        {0, 0, Dimension::Pixels, false, true, "Original Size", "Original Size"},
        {0, 100, Dimension::Pixels, false, false, "Original Size", "Original Size"},
        {0, 100, Dimension::Pixels, true, false, "Fit within Original Size", "Fit within Original Size"},
        {100, 100, Dimension::Pixels, false, true, "Original Size", "Original Size"},
        // Ratios at full resolution.
        {4, 6, Dimension::Inches, true, true, "Ratio 3:2 (4x6, 20x30)", "Ratio 3:2, 4x6, 20x30"},
        {8, 10, Dimension::Inches, true, true, "Ratio 5:4 (8x10, 16x20)", "Ratio 5:4, 8x10, 16x20"},
        {1600, 1000, Dimension::Pixels, true, true, "Ratio 16:10 (1600x1000)", "Ratio 16:10, 1600x1000"},
        {16, 9, Dimension::Pixels, true, true, "Ratio 16:9 (16x9)", "Ratio 16:9, 16x9"},
        {0, 0, Dimension::Pixels, true, true, "Ratio 0:0 (0x0)", "Ratio 0:0, 0x0"},
        // Sides with decimals are reduced as tenths and printed with their decimal.
        {8.5, 11, Dimension::Inches, true, true, "Ratio 22:17 (8.5x11.0)", "Ratio 22:17, 8.5x11.0"},
        {13.5, 18, Dimension::Centimetres, true, true, "Ratio 4:3 (13.5x18.0)", "Ratio 4:3, 13.5x18.0"},
    };
    for (const auto& c : cases) {
        const auto d = preset(c.w, c.h, c.units, c.fitWithin, c.original);
        EXPECT_EQ(d->description(), QString::fromUtf8(c.description)) << c.w << " x " << c.h;
        EXPECT_EQ(d->details(), QString::fromUtf8(c.details)) << c.w << " x " << c.h;
        // Read back from a file (single precision) the texts are the same.
        const auto read = Dimension::makeWithDictionary(d->dictionary());
        // A side of 20.32 comes back slightly changed from single precision, yet must still print
        // as 20.3.
        EXPECT_EQ(read->description(), QString::fromUtf8(c.description)) << c.w << " x " << c.h << " read back";
    }

    // A label names the preset in menus, never in the details; an empty label is no label.
    Dimension labelled(1920, 1200);
    labelled.setLabel(QStringLiteral("Screen"));
    EXPECT_EQ(labelled.description(), QStringLiteral("Screen"));
    EXPECT_EQ(labelled.details(), QString());
    // Works on the same text as setLabel(), so clearing it removes "Screen" and the size text
    // returns.
    labelled.setDescription(QString());
    EXPECT_EQ(labelled.description(), QStringLiteral("1920 x 1200"));

    // The longer side is divided by the shorter one, whichever is the width: 1920 / 1200 = 1.6.
    // For 0 x 0 the answer is 1, with no division by zero.
    EXPECT_DOUBLE_EQ(Dimension(1200, 1920).aspectRatio(), 1.6);
    EXPECT_DOUBLE_EQ(Dimension(0, 0).aspectRatio(), 1);
    // The value 2 has no text of its own and falls back to JPEG, the text for 0.
    const struct {
        quint64 format;
        const char* text;
    } formats[] = {{0, "JPEG"}, {1, "PNG"}, {3, "TIFF"}, {10, "Original"}, {2, "JPEG"}};
    for (const auto& f : formats) {
        Dimension d;
        d.setImageFormat(f.format);
        EXPECT_EQ(d.imageFormatString(), QString::fromLatin1(f.text));
    }
}

TEST(Dimension, SettersClampRoundAndAnnounce)
{
    Dimension d;
    EXPECT_EQ(d.dimension(), Size(1000, 1000));
    // Both values snap to the nearest 0.05, so 0.93 becomes 0.95 and 0.42 becomes 0.4, and
    // negative input becomes 0. They differ at the top: quality stops at 1 and sharpness at 2, so
    // an input of 1.4 gives 1 for the first and stays 1.4 for the second.
    const struct {
        double in, quality, sharpness;
    } values[] = {{0.93, 0.95, 0.95}, {1.4, 1, 1.4}, {-0.2, 0, 0}, {2.5, 1, 2}, {0.42, 0.4, 0.4}};
    for (const auto& v : values) {
        d.setOutputQuality(v.in);
        d.setSharpness(v.in);
        EXPECT_DOUBLE_EQ(d.outputQuality(), v.quality) << v.in;
        EXPECT_DOUBLE_EQ(d.sharpness(), v.sharpness) << v.in;
    }
    // Radius and intensity are rounded to one decimal: 2.46 becomes 2.5 and 0.74 becomes 0.7.
    d.setUnsharpMaskRadius(2.46);
    d.setUnsharpMaskIntensity(0.74);
    EXPECT_DOUBLE_EQ(d.unsharpMaskRadius(), 2.5);
    EXPECT_DOUBLE_EQ(d.unsharpMaskIntensity(), 0.7);
    // A resolution of zero is replaced when it is set, so dpi() does not hand a zero on to the
    // size calculation.
    d.setDpi(0);
    EXPECT_EQ(d.dpi(), 72);

    // Sizing modes from the two flags and back.
    const struct {
        qint64 sizeTo;
        bool original, fitWithin, editable;
    } modes[] = {{0, true, false, false}, {1, false, false, true}, {2, false, true, true}, {3, true, true, true}};
    for (const auto& m : modes) {
        d.setSizeTo(m.sizeTo);
        EXPECT_EQ(d.useOriginalSize(), m.original) << m.sizeTo;
        EXPECT_EQ(d.fitWithinDimensions(), m.fitWithin) << m.sizeTo;
        EXPECT_EQ(d.sizeTo(), m.sizeTo);
        EXPECT_EQ(d.isSizeEditable(), m.editable) << m.sizeTo;
    }
    // The loop ended in mode 3, and an out-of-range 5 leaves it there.
    d.setSizeTo(5);
    EXPECT_EQ(d.sizeTo(), 3);

    // The spies are connected after the changes above, so they count just the two calls that
    // follow.
    QSignalSpy size(&d, &Dimension::dimensionChanged), ratio(&d, &Dimension::aspectRatioChanged),
        mode(&d, &Dimension::sizeToChanged);
    d.setWidth(640);
    // Going from mode 3 to mode 1 turns both flags off.
    d.setSizeTo(1);
    EXPECT_EQ(size.count(), 1);
    EXPECT_EQ(ratio.count(), 1);
    EXPECT_EQ(mode.count(), 2);  // one for each flag
}

TEST(Dimension, DictionaryReadingAndDefaults)
{
    Dimension d(4, 6, Dimension::Inches);
    d.setDpi(300);
    d.setImageFormat(3);
    d.setEditable(true);
    // 0.75 is exact in single precision and lies on a 0.05 step, so neither storing nor setting it
    // can upset the content comparison below.
    d.setOutputQuality(0.75);
    d.setColorSpaceProfile(CSProfile::profileWithColorSpaceName(kSRGBName));
    const QVariantMap dict = d.dictionary();
    const auto back = Dimension::makeWithDictionary(dict);
    EXPECT_EQ(back->dimensionID(), d.dimensionID());
    // isEqual() goes by the identifier and isEqualToDimension() by the content. Here both hold,
    // while the twins further down have equal content but different identifiers.
    EXPECT_TRUE(back->isEqual(d));
    EXPECT_EQ(back->dpi(), 300);
    EXPECT_TRUE(back->isEditable());
    EXPECT_EQ(back->colorSpaceName(), kSRGBName);
    EXPECT_TRUE(back->isEqualToDimension(d));
    EXPECT_FALSE(back->useOriginalColorSpace());
    EXPECT_EQ(back->CGColorSpace(), gfx::ColorSpace::sRGB());

    // Absent keys: a dictionary's own defaults (the radius differs from a new preset's).
    const auto empty = Dimension::makeWithDictionary({{kDimensionDPI, 0}});
    // A stored resolution of 0 is treated like a missing one and becomes 72.
    EXPECT_EQ(empty->dpi(), 72);
    EXPECT_TRUE(empty->includeMetadata());
    // The default passes through single precision, and float(0.9) is not the same number as the
    // double 0.9, so the expected value is converted as well.
    EXPECT_DOUBLE_EQ(empty->outputQuality(), float(0.9));
    EXPECT_DOUBLE_EQ(empty->unsharpMaskRadius(), 1.0);
    EXPECT_DOUBLE_EQ(Dimension().unsharpMaskRadius(), 2.5);
    EXPECT_EQ(empty->colorSpaceName(), QLatin1String(kIFColorSpaceOriginal));
    EXPECT_TRUE(empty->useOriginalColorSpace());
    // Each reading without an identifier draws its own.
    const auto twin = Dimension::makeWithDictionary({{kDimensionDPI, 0}});
    EXPECT_TRUE(empty->hasDimensionID());
    EXPECT_FALSE(empty->isEqual(*twin));
    EXPECT_TRUE(empty->isEqualToDimension(*twin));
    // Without colour-space names two presets never have equal content.
    EXPECT_FALSE(Dimension(5, 5).isEqualToDimension(Dimension(5, 5)));

    // Reading does not clamp.
    EXPECT_DOUBLE_EQ(Dimension::makeWithDictionary({{kDimensionOutputQuality, 1.7f}})->outputQuality(), double(1.7f));
    // Unknown names leave no profile and no name; the output keeps the source's space.
    const auto unknown = Dimension::makeWithDictionary({{kDimensionColorSpaceName, QStringLiteral("kCGColorSpaceNone")}});
    EXPECT_EQ(unknown->csProfile(), nullptr);
    EXPECT_TRUE(unknown->colorSpaceName().isEmpty());
    // A null profile counts as the original colour space just as the pseudo-profile does, so
    // callers need no separate check for a failed lookup.
    EXPECT_TRUE(unknown->useOriginalColorSpace());
}

TEST(Dimension, ProfileFilesTravelByEscapedPath)
{
    QTemporaryDir folder;
    // The space in the folder name makes the stored path differ from the plain one.
    const QString file = profiletest::writeProfile(folder.path() + QStringLiteral("/Print Profiles/press.icc"),
                                                   profiletest::makeProfile("Press", cmsSigOutputClass));
    Dimension d(10, 8, Dimension::Inches);
    d.setColorSpaceProfile(CSProfile::profileWithPath(file));
    const QVariantMap dict = d.dictionary();
    // For a file the name entry holds just the general platform marker, so it is the path entry
    // that identifies the profile.
    EXPECT_EQ(dict.value(kDimensionColorSpaceName).toString(), QLatin1String(kIFColorSpacePlatform));
    EXPECT_TRUE(dict.value(kDimensionColorSpacePath).toString().contains(QStringLiteral("Print%20Profiles/press.icc")));
    const auto back = Dimension::makeWithDictionary(dict);
    ASSERT_TRUE(back->csProfile());
    EXPECT_EQ(back->csProfile()->filePath(), file);
    EXPECT_FALSE(back->useOriginalColorSpace());

    // A path from another machine: no profile, no name, the source's colour space.
    QVariantMap foreign = dict;
    // The name entry still holds the platform marker, so it is the path alone that makes the
    // lookup fail.
    foreign.insert(kDimensionColorSpacePath, QStringLiteral("/Library/ColorSync/Profiles/Gone%20Away.icc"));
    const auto elsewhere = Dimension::makeWithDictionary(foreign);
    EXPECT_EQ(elsewhere->csProfile(), nullptr);
    EXPECT_TRUE(elsewhere->colorSpaceName().isEmpty());
    // The key is left out when the preset is written again, not stored with an empty text.
    EXPECT_FALSE(elsewhere->dictionary().contains(kDimensionColorSpaceName));
    EXPECT_TRUE(elsewhere->useOriginalColorSpace());

    // A copy has its own profile of the same file, and the same identifier.
    const auto copy = d.copy();
    EXPECT_TRUE(copy->isEqual(d));
    ASSERT_TRUE(copy->csProfile());
    // The pointers must differ so that the two presets do not share one profile object, although
    // the profiles compare equal.
    EXPECT_NE(copy->csProfile(), d.csProfile());
    EXPECT_TRUE(copy->csProfile()->isEqual(*d.csProfile()));
    // Copying has to cope with a preset that has no profile, and must not create one on the way.
    EXPECT_EQ(Dimension(1, 1).copy()->csProfile(), nullptr);

    // A grey space yields no drawing space: the output keeps the source's, with one log line.
    testsupport::LogCapture log;
    Dimension gray(1, 1);
    gray.setColorSpaceProfile(CSProfile::profileWithColorSpaceName(QString::fromLatin1(color::NamedColorSpaces::kGenericGray)));
    EXPECT_TRUE(gray.useOriginalColorSpace());
    // Picks out the preset's own line by its text, because asking a grey profile for its drawing
    // space logs a warning of its own.
    EXPECT_EQ(log.captured().filter(QStringLiteral("Dimension: 1 x 1, colorspace is nil")).size(), 1);
}

TEST(Dimension, OriginalProfileIsMadeOnDemand)
{
    Dimension d(1, 1);
    // Has to come before colorSpaceProfile(): csProfile() just reports what is there, while the
    // other call creates the pseudo-profile and keeps it.
    EXPECT_EQ(d.csProfile(), nullptr);
    EXPECT_TRUE(d.useOriginalColorSpace());
    const auto profile = d.colorSpaceProfile();
    EXPECT_EQ(profile->colorSpaceName(), QLatin1String(kIFColorSpaceOriginal));
    EXPECT_EQ(d.colorSpaceName(), QLatin1String(kIFColorSpaceOriginal));
    // The second call returns the object made by the first, not a new one.
    EXPECT_EQ(d.colorSpaceProfile(), profile);
}

TEST(Dimension, IdentifiersAreUniqueAcrossThreads)
{
    constexpr int kThreads = 8, kEach = 200;
    // One list for each thread, all created before the threads start. A thread writes to its own
    // list alone, so no lock is needed and the vector does not move while they run.
    std::vector<QStringList> drawn(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&drawn, t] {
            // Each preset is destroyed as soon as its identifier is read, so identifiers must stay
            // unique even among presets that never exist at the same time.
            for (int i = 0; i < kEach; ++i)
                drawn[size_t(t)] << Dimension(1, 1).dimensionID();
        });
    // The lists may be read only after the threads have finished, and destroying a std::thread
    // that was not joined would end the program.
    for (auto& worker : workers)
        worker.join();
    QSet<QString> ids;
    for (const QStringList& list : drawn)
        for (const QString& id : list) {
            ids.insert(id);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Dim:\\d+$")).match(id).hasMatch()) << id.toStdString();
        }
    // The set drops duplicates, so it reaches 8 x 200 = 1600 entries only if no identifier was
    // drawn twice.
    EXPECT_EQ(ids.size(), kThreads * kEach);

    Dimension d(1, 1);
    const QString before = d.dimensionID();
    d.assignNewDimensionID();
    EXPECT_NE(d.dimensionID(), before);

    testsupport::LogCapture log;
    // An empty identifier is accepted as given, not replaced by a new one, and leaves one line in
    // the log.
    d.setDimensionID(QString());
    EXPECT_TRUE(d.dimensionID().isEmpty());
    EXPECT_EQ(log.captured(), QStringList(QStringLiteral("DimensionID for '1 x 1' is nil")));
}

TEST(Dimension, MenuOrder)
{
    const auto sameAsInput = preset(100, 100);
    sameAsInput->setImageFormat(Dimension::FormatOriginal);
    const auto big = preset(1920, 1200), small = preset(800, 600), tall = preset(1920, 1300);
    const auto fit = preset(2000, 2000, Dimension::Pixels, true);
    const auto original = preset(0, 0, Dimension::Pixels, false, true);
    const auto inches = preset(10, 8, Dimension::Inches);
    const auto png = preset(800, 600);
    png->setImageFormat(Dimension::FormatPNG);
    // The lower quality, not the PNG format, is what puts this preset after the other 800 x 600
    // one.
    png->setOutputQuality(0.5);
    // Some rows set two rules against each other. The fit-within preset is wider than 1920 x 1200
    // yet comes after it, and the original one has width 0 yet comes before 800 x 600, so both
    // flags outrank the width. In the first row the format outranks the original size.
    const struct {
        std::shared_ptr<Dimension> a, b;
        int order;
    } cases[] = {
        {sameAsInput, original, -1},  // format 10 first
        {big, inches, -1},            // lower unit first
        {big, fit, -1},               // exact before fit-within
        {original, small, -1},        // original size first
        {big, small, -1},             // wider first
        {tall, big, -1},              // taller first
        {small, png, -1},             // other formats do not decide; higher quality first
        {small, preset(800, 600), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a->dimensionCompare(*c.b), c.order) << c.a->description().toStdString() << " / " << c.b->description().toStdString();
        // Swapping the two presets must reverse the sign, as a sort relies on it; equal presets
        // give 0 both ways.
        EXPECT_EQ(c.b->dimensionCompare(*c.a), -c.order);
    }

    // Both numbers are changed in place. 1600 and 1000 lose their common 100 but keep the common
    // 2, which agrees with the text "Ratio 16:10" expected above.
    double f = 1600, v = 1000;
    EXPECT_TRUE(Dimension::reduceFactor(f, v));
    EXPECT_EQ(f, 16);
    EXPECT_EQ(v, 10);
    f = 26, v = 13;  // 13 is no divisor: only 2 divides out
    // Both values come back unchanged, so a result is not always in lowest terms.
    Dimension::reduceFactor(f, v);
    EXPECT_EQ(f, 26);
    EXPECT_EQ(v, 13);
    // Works for fractions too: 4.5 / 1.5 is exactly 3, while 5 / 2 leaves a remainder.
    EXPECT_TRUE(Dimension::isNumberDivisibleBy(4.5, 1.5));
    EXPECT_FALSE(Dimension::isNumberDivisibleBy(5, 2));
}

TEST(Dimension, TheTableDrivesTheDictionary)
{
    attributetable::Subject<Dimension> subject;
    subject.make = [] { return std::make_unique<Dimension>(0, 0); };
    // The values already lie on the steps of their setters, so none is altered on the way in: 0.75
    // and 0.6 are multiples of 0.05, and 3.5 and 0.8 have one decimal.
    subject.change = [](Dimension& d) {
        d.setWidth(13.5);
        d.setHeight(18);
        d.setUnits(Dimension::Centimetres);
        d.setDpi(300);
        d.setImageFormat(3);
        d.setIncludeMetadata(false);
        d.setEditable(true);
        d.setFitWithinDimensions(true);
        d.setUseOriginalSize(true);
        d.setOutputQuality(0.75);
        d.setSharpenLuminance(true);
        d.setSharpness(0.6);
        d.setSharpenUnsharpMask(true);
        d.setUnsharpMaskRadius(3.5);
        d.setUnsharpMaskIntensity(0.8);
        d.setLabel(QStringLiteral("Print"));
        d.setColorSpaceProfile(CSProfile::profileWithColorSpaceName(kSRGBName));
    };
    subject.attributes = [](const Dimension& d) { return d.dictionary(); };
    // Applies the table directly and does not go through makeWithDictionary(), so the table alone
    // has to account for the result.
    subject.setAttributes = [](Dimension& d, const QVariantMap& dictionary) {
        IFApplyAttributesFromTable(Dimension::attributeTable(), d, dictionary);
    };
    // Each preset draws its own identifier, so this entry differs between presets that are
    // otherwise alike.
    subject.unstableKeys = {kDimensionID};
    attributetable::expectTableDrivesAttributes(Dimension::attributeTable(), subject);
}
