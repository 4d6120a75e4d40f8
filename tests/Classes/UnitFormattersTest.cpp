/*
 * Pins down the text that the unit and degree formatters produce and the conversions that the
 * value transformers make, including rounding, result types and odd input. Formatters turn a value
 * into text and parse typed text back to a float; transformers convert both ways and can be
 * fetched by name from a registry. That registry, the notification center and the log are shared
 * by the whole process, so tests capture the log, remove their observer or clear names before they
 * check. Exact float comparisons are used where the expected value must come back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DegreeFormatter.h"
#include "IFUnitFormatter.h"
#include "IFValueTransformers.h"
#include "LogCapture.h"
#include "LogTransformer.h"
#include "NegateTransformer.h"
#include "PercentageTransformer.h"
#include "UnitTransformer.h"
#include "foundation/NotificationCenter.h"

namespace {

// The inch mark follows the number directly, while the other suffixes are set off by a space in
// the unit formatter's output.
const QString kInchMark = QStringLiteral("\"");

struct FormatCase {
    quint64 unit;
    int precision;
    QVariant value;
    QString expected;
};

TEST(IFUnitFormatter, FormatsNumbersAndTextWithTheUnitsSuffix)
{
    // Text values skip number formatting and just gain the suffix. 0.25 is exact in binary, so one
    // decimal is a true tie and goes to the even digit, 0.2. The pixel value 1e12 does not fit a
    // 32-bit integer and is held at its maximum, 2147483647.
    const FormatCase cases[] = {
        {IFUnitInches, 0, 3, QStringLiteral("3") + kInchMark},
        {IFUnitInches, 2, 2.5, QStringLiteral("2.50") + kInchMark},
        {IFUnitPixels, 0, 12.9, QStringLiteral("12 px")},      // truncated, not rounded
        {IFUnitPixels, 0, -12.9, QStringLiteral("-12 px")},    // toward zero
        {IFUnitPoints, 1, 0.25f, QStringLiteral("0.2 pt")},    // the float 0.25 to one decimal
        {IFUnitCentimeters, 0, qint64(7), QStringLiteral("7 cm")},
        {IFUnitMillimeters, 0, QStringLiteral("abc"), QStringLiteral("abc mm")},
        {IFUnitPixels, 0, QStringLiteral("abc"), QStringLiteral("abc px")},
        {IFUnitPixels, 0, 1e12, QStringLiteral("2147483647 px")},
        // A unit past the table gets no suffix.
        {7, 0, 5, QStringLiteral("5")},
    };
    for (const FormatCase& c : cases) {
        IFUnitFormatter formatter(c.unit);
        formatter.setPrecision(c.precision);
        // The formatter returns an optional, so a case that gives no text fails here instead of
        // passing as an empty string.
        EXPECT_EQ(formatter.stringForObjectValue(c.value), c.expected) << c.expected.toStdString();
    }
}

TEST(IFUnitFormatter, TheAttributedFormDrawsTheSuffixInDarkGrey)
{
    // Built without a unit, the formatter works in pixels, as the "px" below shows.
    IFUnitFormatter formatter;
    text::Attributes attributes;
    attributes.foregroundColor = gfx::Color::rgb(1, 0, 0);
    const auto styled = formatter.attributedStringForObjectValue(12.9, attributes);
    ASSERT_TRUE(styled.has_value());
    EXPECT_EQ(styled->string(), QStringLiteral("12 px"));
    EXPECT_EQ(styled->foregroundColorAt(0), gfx::Color::rgb(1, 0, 0));
    EXPECT_EQ(styled->foregroundColorAt(1), gfx::Color::rgb(1, 0, 0));
    // In "12 px" the suffix begins with the space at index 2, so the caller's red covers only the
    // digits at 0 and 1.
    EXPECT_EQ(styled->foregroundColorAt(2), IFUnitFormatter::suffixColor());
    EXPECT_EQ(styled->foregroundColorAt(4), IFUnitFormatter::suffixColor());

    // Unlike the plain form, which gives "abc px", the attributed form leaves text without a
    // suffix and in a single run.
    const auto plain = formatter.attributedStringForObjectValue(QStringLiteral("abc"), attributes);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->string(), QStringLiteral("abc"));
    EXPECT_EQ(plain->runs().size(), 1u);
}

TEST(IFUnitFormatter, ValuesOfOtherClassesAreLoggedAndGiveNoText)
{
    // The capture must exist before the calls below, as each of the two refused values, a map and
    // an invalid variant, adds one line.
    testsupport::LogCapture log;
    IFUnitFormatter formatter;
    EXPECT_FALSE(formatter.stringForObjectValue(QVariantMap()).has_value());
    EXPECT_FALSE(formatter.attributedStringForObjectValue(QVariant(), {}).has_value());
    ASSERT_EQ(log.captured().size(), 2);
    EXPECT_EQ(log.captured()[0], QStringLiteral("IFUnitFormatter: stringForObjectValue: unknown class: QVariantMap"));
}

TEST(Formatters, TypedTextNeverFailsToParse)
{
    struct ParseCase {
        QString text;
        float expected;
    };
    // Parsing skips leading white space and takes the longest number at the start: "1e2 px" gives
    // 100, "2e" drops the unfinished exponent and gives 2, and "- 4" stops at the space after the
    // sign. Where no number starts the text, the result is 0.
    const ParseCase cases[] = {
        {QStringLiteral("  7.5 mm"), 7.5f}, {QStringLiteral("mm"), 0},         {QStringLiteral(""), 0},
        {QStringLiteral("-3"), -3},         {QStringLiteral("+.5cm"), 0.5f},   {QStringLiteral("2.54cm"), 2.54f},
        {QStringLiteral("1e2 px"), 100},    {QStringLiteral("2e"), 2},         {QStringLiteral("12.\""), 12},
        {QStringLiteral("45˚"), 45},        {QStringLiteral("."), 0},          {QStringLiteral("- 4"), 0},
        {QStringLiteral("\t\n 9"), 9},
    };
    IFUnitFormatter unitFormatter(IFUnitMillimeters);
    DegreeFormatter degreeFormatter;
    for (const ParseCase& c : cases) {
        // Both formatters must parse alike. The casts give the list a single element type, without
        // which it could not be deduced.
        for (const appkit::Formatter* formatter : {static_cast<const appkit::Formatter*>(&unitFormatter),
                                                   static_cast<const appkit::Formatter*>(&degreeFormatter)}) {
            QVariant value;
            QString error;
            // Success is reported even for empty text or text without a number, so a caller cannot
            // tell a typed 0 from unreadable input.
            EXPECT_TRUE(formatter->getObjectValue(&value, c.text, &error));
            EXPECT_EQ(value.typeId(), QMetaType::Float);
            EXPECT_EQ(value.toFloat(), c.expected) << c.text.toStdString();
            EXPECT_TRUE(error.isEmpty());
        }
    }
}

TEST(DegreeFormatter, OneDecimalAndTheRingAbove)
{
    DegreeFormatter formatter;
    // A number gets one decimal, while text keeps its own digits and only gains the sign.
    EXPECT_EQ(formatter.stringForObjectValue(45), QStringLiteral("45.0\u02DA"));
    EXPECT_EQ(formatter.stringForObjectValue(QStringLiteral("45")), QStringLiteral("45\u02DA"));
    // The degree sign U+00B0 looks almost the same, so the last character is checked by its code.
    EXPECT_NE(formatter.stringForObjectValue(45)->back(), QChar(0x00B0));

    text::Attributes attributes;
    attributes.foregroundColor = gfx::Color::gray(0);
    // -7.25 is exact in binary, so the tie goes to the even digit and gives -7.2.
    auto styled = formatter.attributedStringForObjectValue(-7.25, attributes);
    EXPECT_EQ(styled->string(), QStringLiteral("-7.2\u02DA"));
    EXPECT_EQ(styled->runs().size(), 1u);   // without an alternate colour the sign looks the same
    formatter.setAlternateColor(gfx::Color::rgb(0, 0, 1));
    styled = formatter.attributedStringForObjectValue(-7.25, attributes);
    // In "-7.2˚" the number fills indexes 0 to 3 and the sign sits at 4, the only place checked
    // for the alternate colour.
    EXPECT_EQ(styled->foregroundColorAt(0), gfx::Color::gray(0));
    EXPECT_EQ(styled->foregroundColorAt(4), gfx::Color::rgb(0, 0, 1));

    testsupport::LogCapture log;
    EXPECT_FALSE(formatter.stringForObjectValue(QVariantList()).has_value());
    EXPECT_EQ(log.captured().size(), 1);
}

TEST(PercentageTransformer, BothRegisteredPrecisions)
{
    IFValueTransformers::registerForEditPlugIn();
    auto percentage = appkit::valueTransformerForName(QStringLiteral("PercentageTransformer"));
    auto percentage2 = appkit::valueTransformerForName(QStringLiteral("PercentageTransformer2"));
    ASSERT_TRUE(percentage && percentage2);
    // 0.256 times 100 is 25.6, which becomes 26 with no decimals and 25.60 with two.
    EXPECT_EQ(percentage->transformedValue(0.256), QStringLiteral("26 %"));
    EXPECT_EQ(percentage2->transformedValue(0.256), QStringLiteral("25.60 %"));
    EXPECT_EQ(percentage->transformedValue(0.5), QStringLiteral("50 %"));
    EXPECT_EQ(percentage2->transformedValue(0.5), QStringLiteral("50.00 %"));
    // Ties round as printf rounds the exact binary value.
    EXPECT_EQ(percentage->transformedValue(0.125), QStringLiteral("12 %"));
    EXPECT_EQ(percentage->transformedValue(QStringLiteral("0.75")), QStringLiteral("75 %"));
    // The way back does not depend on the precision: 12.5 divided by 100 is 0.125, which a float
    // holds exactly. An invalid value stays invalid going forward but comes back as a valid 0.
    for (const auto& transformer : {percentage, percentage2}) {
        const QVariant back = transformer->reverseTransformedValue(QStringLiteral("12.5 %"));
        EXPECT_EQ(back.typeId(), QMetaType::Float);
        EXPECT_EQ(back.toFloat(), 0.125f);
        EXPECT_FALSE(transformer->transformedValue(QVariant()).isValid());
        EXPECT_EQ(transformer->reverseTransformedValue(QVariant()).toFloat(), 0.0f);
        EXPECT_TRUE(transformer->reverseTransformedValue(QVariant()).isValid());
    }
}

TEST(UnitTransformer, ConvertsPixelsToTheUnitAtTheResolutionAndBack)
{
    UnitTransformer transformer;
    EXPECT_EQ(transformer.unitType(), IFUnitPixels);
    EXPECT_EQ(transformer.dpi(), 72.0f);
    // At 300 dpi, 300 pixels are exactly one inch, which keeps the expected texts below simple.
    transformer.setDPI(300);
    struct Case {
        quint64 unit;
        QString shown;
    };
    // One inch is 2.54 cm or 25.4 mm. Points and the unknown unit 9 are shown in the same form as
    // inches.
    const Case cases[] = {
        {IFUnitCentimeters, QStringLiteral("2.54cm")},
        {IFUnitMillimeters, QStringLiteral("25.4mm")},
        {IFUnitPoints, QStringLiteral("1.00") + kInchMark},
        {IFUnitInches, QStringLiteral("1.00") + kInchMark},
        {9, QStringLiteral("1.00") + kInchMark},
    };
    for (const Case& c : cases) {
        transformer.setUnitType(c.unit);
        EXPECT_EQ(transformer.transformedValue(300), c.shown);
        // The way back undoes the same steps: 2.54 cm divided by 2.54 and multiplied by 300 is 300
        // pixels again.
        const QVariant back = transformer.reverseTransformedValue(c.shown);
        EXPECT_EQ(back.typeId(), QMetaType::Float);
        EXPECT_EQ(back.toFloat(), 300.0f) << c.shown.toStdString();
    }
    // In pixels there is nothing to convert, so the integer keeps its type and the reverse hands
    // back the text with its suffix, not a float.
    transformer.setUnitType(IFUnitPixels);
    const QVariant same = transformer.transformedValue(300);
    EXPECT_EQ(same.typeId(), QMetaType::Int);
    EXPECT_EQ(same.toInt(), 300);
    EXPECT_EQ(transformer.reverseTransformedValue(QStringLiteral("12 px")), QStringLiteral("12 px"));
    EXPECT_FALSE(transformer.transformedValue(QVariant()).isValid());
    EXPECT_EQ(transformer.reverseTransformedValue(QVariant()), QVariant(0.0f));
}

TEST(UnitTransformer, EverySetterPostsTheChangeEvenWhenNothingChanges)
{
    UnitTransformer transformer;
    int posts = 0;
    auto& center = foundation::NotificationCenter::defaultCenter();
    const quint64 observer = center.addObserver(QStringLiteral("IFTransformerDidChangeNotification"), nullptr,
                                                [&](const foundation::Notification&) { ++posts; });
    // 72 dpi and pixels are already the defaults, so the first two calls change nothing and yet
    // must post.
    transformer.setDPI(72);
    transformer.setUnitType(IFUnitPixels);
    transformer.setUnitType(IFUnitCentimeters);
    // The callback holds a reference to the local counter, so it must be removed before the test
    // returns.
    center.removeObserver(observer);
    EXPECT_EQ(posts, 3);
}

TEST(Transformers, ValuesWithoutAFloatValueAreLoggedAndHandedBack)
{
    testsupport::LogCapture log;
    UnitTransformer unit;
    // Centimetres force a real conversion; pixels would be passed through unchanged.
    unit.setUnitType(IFUnitCentimeters);
    PercentageTransformer percentage;
    LogTransformer logarithm;
    NegateTransformer negate;
    const QVariant map = QVariantMap{{QStringLiteral("a"), 1}};
    for (const appkit::ValueTransformer* transformer : {static_cast<const appkit::ValueTransformer*>(&unit),
                                                        static_cast<const appkit::ValueTransformer*>(&percentage),
                                                        static_cast<const appkit::ValueTransformer*>(&logarithm),
                                                        static_cast<const appkit::ValueTransformer*>(&negate)})
        EXPECT_EQ(transformer->transformedValue(map), map);
    EXPECT_EQ(unit.reverseTransformedValue(map), map);
    ASSERT_EQ(log.captured().size(), 5);
    EXPECT_TRUE(log.captured()[0].startsWith(QStringLiteral("UnitTransformer: value is QVariantMap:")));
    EXPECT_TRUE(log.captured()[4].startsWith(QStringLiteral("UnitTransformer: reverse value is QVariantMap:")));
}

TEST(LogTransformer, AnchorValuesBothWays)
{
    LogTransformer transformer;
    // The three points fit y = 2.275 × log10(x + 0.75): the sums 1, 10 and 100 have the logarithms
    // 0, 1 and 2.
    const std::pair<float, float> anchors[] = {{0.25f, 0.0f}, {9.25f, 2.275f}, {99.25f, 4.55f}};
    for (const auto& [x, y] : anchors) {
        const QVariant forward = transformer.transformedValue(x);
        EXPECT_EQ(forward.typeId(), QMetaType::Float);
        EXPECT_NEAR(forward.toFloat(), y, 1e-6);
        // The tolerance is wider on the way back because the curve is flat at the top: near x =
        // 99.25 a change of 1e-6 in y moves x by about 1e-4.
        EXPECT_NEAR(transformer.reverseTransformedValue(y).toFloat(), x, 1e-4);
    }
    EXPECT_EQ(transformer.transformedValue(0.25f).toFloat(), 0.0f);
    EXPECT_EQ(transformer.reverseTransformedValue(0.0f).toFloat(), 0.25f);
    EXPECT_FALSE(transformer.transformedValue(QVariant()).isValid());
    // An invalid value gives plain 0, not the 0.25 that reversing a real 0 gives.
    EXPECT_EQ(transformer.reverseTransformedValue(QVariant()).toFloat(), 0.0f);
}

TEST(NegateTransformer, NegatesAndCannotReverse)
{
    NegateTransformer transformer;
    const QVariant negated = transformer.transformedValue(3);
    EXPECT_EQ(negated.typeId(), QMetaType::Float);
    EXPECT_EQ(negated.toFloat(), -3.0f);
    EXPECT_FALSE(transformer.allowsReverseTransformation());
    // Capture starts after the forward call, so the single line counted below comes from the
    // refused reverse.
    testsupport::LogCapture log;
    EXPECT_FALSE(transformer.reverseTransformedValue(3).isValid());
    EXPECT_EQ(log.captured().size(), 1);
}

TEST(IFValueTransformers, TheExportPlugInRegistersThreeAndTheSharedUnitTransformerIsOneObject)
{
    // Earlier tests in the same process may have filled the registry, and a leftover entry would
    // break the checks for absent names below.
    for (const char* name : {"PercentageTransformer", "PercentageTransformer2", "LogTransformer", "NegateTransformer", "UnitTransformer"})
        appkit::setValueTransformer(QString::fromLatin1(name), nullptr);
    IFValueTransformers::registerForExportPlugIn();
    EXPECT_TRUE(appkit::valueTransformerForName(QStringLiteral("PercentageTransformer")));
    EXPECT_TRUE(appkit::valueTransformerForName(QStringLiteral("NegateTransformer")));
    EXPECT_FALSE(appkit::valueTransformerForName(QStringLiteral("PercentageTransformer2")));
    EXPECT_FALSE(appkit::valueTransformerForName(QStringLiteral("LogTransformer")));
    UnitTransformer* shared = IFValueTransformers::sharedUnitTransformer();
    ASSERT_NE(shared, nullptr);
    // The shared accessor and the registry must give the same object, so that a unit or resolution
    // set through one is seen through the other.
    EXPECT_EQ(shared, appkit::valueTransformerForName(QStringLiteral("UnitTransformer")).get());
    // Registering for the edit plug-in afterwards adds the names that the export set lacks, such
    // as LogTransformer.
    IFValueTransformers::registerForEditPlugIn();
    EXPECT_TRUE(appkit::valueTransformerForName(QStringLiteral("LogTransformer")));
}

}  // namespace
