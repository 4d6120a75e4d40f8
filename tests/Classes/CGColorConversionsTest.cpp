/*
 * Checks the conversions between drawing colours, dictionaries of four named numbers, and QColor.
 * Writing a dictionary is strict: a colour with two components gives a warning and no result.
 * Reading is lenient and takes missing or unusable entries as zero. Absent values therefore end
 * differently: an empty dictionary reads as transparent black, while a drawing colour without
 * components becomes opaque black.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "NSColorCGColor.h"
#include "NSDictionaryCGColor.h"

using enginetest::LogCapture;

TEST(ColorDictionary, WrittenFromTheFirstFourComponents)
{
    LogCapture log;
    const auto red = dictionaryWithCGColor(gfx::Color::rgb(1, 0, 0, 1));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->size(), 4);
    for (const char* key : {"Red", "Green", "Blue", "Alpha"})
        EXPECT_EQ(red->value(QString::fromLatin1(key)).typeId(), QMetaType::Float) << key;
    // The dictionary holds four numbers and no colour space, so the reader has to be given one.
    EXPECT_EQ(CGColorCopyWithColorSpace(*red, gfx::ColorSpace::sRGB()), gfx::Color::rgb(1, 0, 0, 1));
    EXPECT_TRUE(log.lines().isEmpty());

    // A grey colour has two components: no dictionary, one log line.
    EXPECT_FALSE(dictionaryWithCGColor(gfx::Color::gray(0.5, 1)));
    EXPECT_EQ(log.trimmed(), QStringList{QStringLiteral("Warning: CGColor has 2 components.")});
}

TEST(ColorDictionary, ReadWithMissingValuesAsZero)
{
    // In the third case the text under Red reads as 0 while the integer under Alpha reads as 1, so
    // a number need not be a float. The fractions used are exact in binary, which allows the plain
    // comparison below.
    struct Case {
        QVariantMap dictionary;
        std::vector<double> components;
    } cases[] = {
        {{{QStringLiteral("Red"), 0.5f}}, {0.5, 0, 0, 0}},  // fully transparent
        {{}, {0, 0, 0, 0}},
        {{{QStringLiteral("Red"), QStringLiteral("high")}, {QStringLiteral("Alpha"), 1}}, {0, 0, 0, 1}},
        {{{QStringLiteral("Red"), 0.25f}, {QStringLiteral("Green"), 0.5f}, {QStringLiteral("Blue"), 0.75f},
          {QStringLiteral("Alpha"), 1.0f}},
         {0.25, 0.5, 0.75, 1}},
    };
    for (const auto& c : cases) {
        const gfx::Color device = CGColorCopy(c.dictionary);
        EXPECT_EQ(device.components(), c.components);
        EXPECT_EQ(device.colorSpace(), gfx::ColorSpace::deviceRGB());
        EXPECT_EQ(CGColorCopyWithColorSpace(c.dictionary, gfx::ColorSpace::adobeRGB1998()).colorSpace(),
                  gfx::ColorSpace::adobeRGB1998());
    }
}

TEST(InterfaceColor, FromDrawingColours)
{
    struct Case {
        gfx::Color color;
        double r, g, b, a;
    } cases[] = {
        {gfx::Color::rgb(0.2, 0.4, 0.6, 0.8), 0.2, 0.4, 0.6, 0.8},
        {gfx::Color::gray(0.3, 0.8), 0.3, 0.3, 0.3, 0.8},  // a device grey
        {gfx::Color(), 0, 0, 0, 1},                        // no components: black
    };
    for (const auto& c : cases) {
        const QColor color = colorWithCGColor(c.color);
        // QColor keeps 16 bits per channel, steps of about 0.000015, so values come back slightly
        // rounded.
        EXPECT_NEAR(color.redF(), c.r, 1e-4);
        EXPECT_NEAR(color.greenF(), c.g, 1e-4);
        EXPECT_NEAR(color.blueF(), c.b, 1e-4);
        EXPECT_NEAR(color.alphaF(), c.a, 1e-4);
    }
}

TEST(InterfaceColor, ToDrawingColours)
{
    const gfx::Color rgb = CGColorCopy(QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_EQ(rgb.colorSpace(), gfx::ColorSpace::deviceRGB());
    ASSERT_EQ(rgb.components().size(), 4u);
    EXPECT_NEAR(rgb.components()[1], 0.5, 1e-4);

    // A colour of another model is converted to RGB first.
    const gfx::Color fromHsv = CGColorCopyUsingDeviceRGB(QColor::fromHsvF(0, 1, 1, 1));
    ASSERT_EQ(fromHsv.components().size(), 4u);
    // Hue 0 at full saturation and value is pure red. Passed on unconverted, the numbers would
    // begin 0, 1 instead of 1, 0.
    EXPECT_NEAR(fromHsv.components()[0], 1, 1e-4);
    EXPECT_NEAR(fromHsv.components()[1], 0, 1e-4);
    EXPECT_NEAR(fromHsv.components()[3], 1, 1e-4);
}
