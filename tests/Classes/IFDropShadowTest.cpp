/*
 * Checks the drop shadow object through its public interface: defaults, the rounding and signals
 * of its setters, the conversion of angle and offset to a size, the two colour forms and the
 * attribute dictionary. The opacity is the alpha of the colour, so opacity, colour and platform
 * colour read and write one shared value. The dictionary is covered both by hand-written cases and
 * by a shared helper that is given the attribute table. Each test builds its own shadows, so no
 * state passes between tests.
 */
#include "AttributeTableChecks.h"
#include "BorderTestSupport.h"
#include "IFDropShadow.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Acts as the shadow's parent and counts the redraw requests that reach it. Layout requests are
// accepted without being counted.
struct CountingParent : IFObject {
    int display = 0;
    void setNeedsDisplay() override { ++display; }
    void setNeedsLayout() override {}
};

TEST(IFDropShadow, Defaults)
{
    IFDropShadow shadow;
    EXPECT_FALSE(shadow.dropShadowEnabled());
    EXPECT_FALSE(shadow.dropShadowInner());
    EXPECT_EQ(shadow.dropShadowStyle(), 1u);
    EXPECT_EQ(shadow.dropShadowOffset(), 2);
    EXPECT_EQ(shadow.dropShadowAngle(), 135);
    EXPECT_EQ(shadow.dropShadowBlur(), 10);
    // The single-precision 0.85 the colour was made with.
    EXPECT_EQ(shadow.dropShadowOpacity(), double(0.85f));
    EXPECT_EQ(shadow.dropShadowColor().components()[0], 0);
}

TEST(IFDropShadow, SettersRoundAndAnnounceTheirDerivedKeys)
{
    IFDropShadow shadow;
    CountingParent parent;
    shadow.setParentObject(&parent);
    QSignalSpy integerAngle(&shadow, &IFDropShadow::dropShadowIntegerAngleChanged);
    shadow.setDropShadowAngle(134.6);
    EXPECT_EQ(shadow.dropShadowAngle(), 135);
    EXPECT_EQ(shadow.dropShadowIntegerAngle(), 135u);
    // Setting the plain angle also announces the integer angle derived from it, once for the one
    // call.
    EXPECT_EQ(integerAngle.count(), 1);
    shadow.setDropShadowIntegerAngle(270);
    EXPECT_EQ(shadow.dropShadowAngle(), 270);
    shadow.setDropShadowOffset(3.5);
    shadow.setDropShadowBlur(7.2);
    EXPECT_EQ(shadow.dropShadowOffset(), 4);
    EXPECT_EQ(shadow.dropShadowBlur(), 7);

    struct StyleCase {
        qulonglong style;
        bool inner;
    };
    QSignalSpy inner(&shadow, &IFDropShadow::dropShadowInnerChanged);
    // Of these styles only 0 means an inner shadow. Style 1 is the default and leaves inner at
    // false, yet it is still announced, so three calls give three signals for two real changes.
    for (const StyleCase& c : {StyleCase{1, false}, StyleCase{0, true}, StyleCase{2, false}}) {
        shadow.setDropShadowStyle(c.style);
        EXPECT_EQ(shadow.dropShadowInner(), c.inner) << c.style;
    }
    EXPECT_EQ(inner.count(), 3);

    QSignalSpy platformColor(&shadow, &IFDropShadow::dropShadowNSColorChanged);
    // Opacity is kept to hundredths, so 0.456 becomes 0.46. The platform colour contains the alpha
    // and is therefore announced as well.
    shadow.setDropShadowOpacity(0.456);
    EXPECT_DOUBLE_EQ(shadow.dropShadowOpacity(), 0.46);
    EXPECT_EQ(platformColor.count(), 1);
    // Eight setter calls make eight redraw requests: two for the angle, one each for offset and
    // blur, three for the style and one for the opacity.
    EXPECT_EQ(parent.display, 8);
}

TEST(IFDropShadow, OffsetAsSize)
{
    IFDropShadow shadow;
    struct Case {
        double angle, offset;
        float scale;
        double width, height;
    };
    const double r = 1.4142135;  // offset 2 at 45 degrees off an axis
    // The sizes follow width = offset * scale * sin(angle) and height = offset * scale *
    // cos(angle), with 0 degrees pointing up. At 135 degrees, offset 2 and scale 2 give 4 *
    // 0.70711 = 2.82843 to the right and the same amount down.
    const Case cases[] = {
        {135, 2, 1, r, -r},          // right and down, y up
        {135, 2, 2, 2 * r, -2 * r},
        {0, 5, 1, 0, 5},
        {90, 5, 0.5f, 2.5, 0},
        {225, 0, 1, 0, 0},
        {45, 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        shadow.setDropShadowAngle(c.angle);
        shadow.setDropShadowOffset(c.offset);
        const foundation::Size size = shadow.dropShadowOffsetAsSizeUsingScale(c.scale);
        EXPECT_NEAR(size.width, c.width, 1e-5) << c.angle;
        EXPECT_NEAR(size.height, c.height, 1e-5) << c.angle;
    }
}

TEST(IFDropShadow, ColourAndPlatformColour)
{
    IFDropShadow shadow;
    shadow.setDropShadowNSColor(QColor::fromRgbF(0.0f, 0.0f, 1.0f, 0.5f));
    EXPECT_EQ(shadow.dropShadowColor().components()[2], 1.0);
    // QColor stores 16-bit components, so 0.5 comes back as 32768 / 65535, about 0.500008, and
    // needs a tolerance.
    EXPECT_NEAR(shadow.dropShadowOpacity(), 0.5, 1e-4);
    shadow.setDropShadowColor(gfx::Color(gfx::ColorSpace::deviceGray(), {0.3, 0.6}));
    const QColor grey = shadow.dropShadowNSColor();
    EXPECT_NEAR(grey.greenF(), 0.3, 1e-3);
    EXPECT_NEAR(grey.alphaF(), 0.6, 1e-3);
}

TEST(IFDropShadow, Dictionary)
{
    struct Case {
        const char* name;
        QVariantMap dictionary;
        bool enabled, inner;
        double angle, opacity;
        double blue;
    };
    const QVariantMap blue{{"Red", 0.0f}, {"Green", 0.0f}, {"Blue", 1.0f}, {"Alpha", 0.25f}};
    const Case cases[] = {
        {"empty", {}, true, false, 135, double(0.85f), 0},  // enabled kept; no "inner" means outer
        {"opacity only", {{kIFAttributeDropShadowOpacity, 0.5f}}, true, false, 135, 0.5, 0},
        {"colour overrides opacity", {{kIFAttributeDropShadowOpacity, 0.5f}, {kIFAttributeDropShadowColor, blue}}, true, false, 135, 0.25, 1},
        {"settings", {{kIFAttributeDropShadowEnabled, false}, {kIFAttributeDropShadowInner, true}, {kIFAttributeDropShadowAngle, 44.6f}}, false, true, 45, double(0.85f), 0},
        {"not a colour", {{kIFAttributeDropShadowColor, QString("blue")}}, true, false, 135, double(0.85f), 0},
    };
    for (const Case& c : cases) {
        IFDropShadow shadow;
        // Both switches start as true, against their defaults, to tell a kept value from a reset
        // one: without its key, enabled stays true but inner falls back to false.
        shadow.setDropShadowEnabled(true);
        shadow.setDropShadowInner(true);
        shadow.setAttributes(c.dictionary);
        EXPECT_EQ(shadow.dropShadowEnabled(), c.enabled) << c.name;
        EXPECT_EQ(shadow.dropShadowInner(), c.inner) << c.name;
        EXPECT_EQ(shadow.dropShadowAngle(), c.angle) << c.name;
        EXPECT_DOUBLE_EQ(shadow.dropShadowOpacity(), c.opacity) << c.name;
        EXPECT_EQ(shadow.dropShadowColor().components()[2], c.blue) << c.name;
    }

    IFDropShadow shadow;
    shadow.setDropShadowEnabled(true);
    shadow.setDropShadowBlur(6);
    const QVariantMap written = shadow.attributes();
    EXPECT_EQ(written.size(), 6);
    // The colour's Alpha entry already carries the opacity, so a second key would store the same
    // value twice.
    EXPECT_FALSE(written.contains(kIFAttributeDropShadowOpacity));
    EXPECT_EQ(written.value(kIFAttributeDropShadowBlur).typeId(), QMetaType::Float);
    EXPECT_EQ(written.value(kIFAttributeDropShadowColor).toMap().value("Alpha").toFloat(), 0.85f);
    IFDropShadow copy;
    copy.setAttributes(written);
    EXPECT_EQ(copy.attributes(), written);
}

}  // namespace

TEST(IFDropShadow, TheTableDrivesTheDictionary)
{
    attributetable::Subject<IFDropShadow> subject;
    subject.make = [] { return std::make_unique<IFDropShadow>(); };
    // Each value differs from the default, for example angle 44 against 135, offset 7 against 2
    // and blur 3 against 10, so a changed shadow can be told from a new one in every property set
    // here.
    subject.change = [](IFDropShadow& s) {
        s.setDropShadowEnabled(true);
        s.setDropShadowInner(true);
        s.setDropShadowAngle(44);
        s.setDropShadowOffset(7);
        s.setDropShadowBlur(3);
        s.setDropShadowColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.25, 0.5, 0.75, 0.5}));
    };
    attributetable::expectTableDrivesAttributes(IFDropShadow::attributeTable(), subject);
}
