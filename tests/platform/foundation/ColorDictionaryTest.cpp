/*
 * Checks the two stored forms of a color, a dictionary with four float entries and a
 * space-separated string. Both readers fill r, g, b and a by reference, so the tests preset these
 * to values no case expects from a successful read. The readers differ on failure: the dictionary
 * reader still writes zeros, while the string reader leaves its outputs untouched.
 */
#include <gtest/gtest.h>

#include "foundation/ColorDictionary.h"
#include "foundation/PropertyList.h"

using namespace foundation;

namespace {

TEST(ColorDictionary, StoresFourSinglePrecisionComponents)
{
    const QVariantMap red = colorDictionary(1, 0, 0, 1);
    // QVariantMap sorts its keys, hence alphabetical order instead of component order.
    EXPECT_EQ(red.keys(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Blue"), QStringLiteral("Green"), QStringLiteral("Red")}));
    for (const QVariant& value : red)
        EXPECT_EQ(value.typeId(), QMetaType::Float);

    // Through a property list and back, the components are the single-precision values written.
    const QVariantMap read = propertyListFromData(xmlDataFromPropertyList(colorDictionary(0.1, 0.2, 0.3, 0.4))).toMap();
    double r = -1, g = -1, b = -1, a = -1;
    ASSERT_TRUE(colorFromDictionary(read, r, g, b, a));
    // 0.1f widened to double is about 0.1000000015, so comparing with plain 0.1 would fail.
    EXPECT_EQ(r, double(0.1f));
    EXPECT_EQ(g, double(0.2f));
    EXPECT_EQ(b, double(0.3f));
    EXPECT_EQ(a, double(0.4f));
}

// One known key is enough for success, even when its text is no number and reads as 0. Keys are
// case-sensitive: "red" alone returns false.
TEST(ColorDictionary, MissingKeysReadAsZero)
{
    struct Case {
        const char* name;
        QVariantMap dictionary;
        bool found;
        double r, g, b, a;
    } cases[] = {
        {"only red", {{QStringLiteral("Red"), 0.5f}}, true, 0.5, 0, 0, 0},
        {"integers and doubles", {{QStringLiteral("Green"), qint64(1)}, {QStringLiteral("Alpha"), 0.25}}, true, 0, 1, 0, 0.25},
        {"text that is no number", {{QStringLiteral("Blue"), QStringLiteral("blue")}}, true, 0, 0, 0, 0},
        {"none of the keys", {{QStringLiteral("red"), 1.0f}}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double r = -1, g = -1, b = -1, a = -1;
        EXPECT_EQ(colorFromDictionary(c.dictionary, r, g, b, a), c.found) << c.name;
        EXPECT_EQ(r, c.r) << c.name;
        EXPECT_EQ(g, c.g) << c.name;
        EXPECT_EQ(b, c.b) << c.name;
        EXPECT_EQ(a, c.a) << c.name;
    }
}

TEST(ColorDictionary, CoreImageColourStrings)
{
    EXPECT_EQ(ciColorString(1, 0, 0, 1), QStringLiteral("1 0 0 1"));
    EXPECT_EQ(ciColorString(0.5, 0.25, 0.1, 1), QStringLiteral("0.5 0.25 0.1 1"));

    // Three numbers are accepted with alpha 1, and surrounding brackets and mixed white space are
    // tolerated. Two or five numbers are refused, and the outputs keep their 9.
    struct Case {
        const char* text;
        bool ok;
        double r, g, b, a;
    } cases[] = {
        {"1 0 0 1", true, 1, 0, 0, 1},
        {"0.5 0.25 0.1 0.75", true, 0.5, 0.25, 0.1, 0.75},
        {"  0.2\t0.4  0.6 ", true, 0.2, 0.4, 0.6, 1},
        {"[0.1 0.2 0.3 0.4]", true, 0.1, 0.2, 0.3, 0.4},
        {"", false, 9, 9, 9, 9},
        {"1 0", false, 9, 9, 9, 9},
        {"1 0 0 1 1", false, 9, 9, 9, 9},
        {"red green blue", false, 9, 9, 9, 9},
    };
    for (const Case& c : cases) {
        double r = 9, g = 9, b = 9, a = 9;
        EXPECT_EQ(colorFromCIString(QString::fromUtf8(c.text), r, g, b, a), c.ok) << c.text;
        EXPECT_EQ(r, c.r) << c.text;
        EXPECT_EQ(g, c.g) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
        EXPECT_EQ(a, c.a) << c.text;
    }
    double r, g, b, a;
    // Six significant digits would turn 0.123456789 into 0.123457, so the writer has to use enough
    // digits for an exact round trip.
    ASSERT_TRUE(colorFromCIString(ciColorString(0.123456789, 1.0 / 3, 0, 0.5), r, g, b, a));
    EXPECT_EQ(r, 0.123456789);
    EXPECT_EQ(g, 1.0 / 3);
}

}  // namespace
