/*
 * Drives a border band through its setters, attribute dictionary, layout, selection marker, clip
 * mask and context menu, and checks the values it ends up with. A fake engine stands behind the
 * band and counts display and layout requests, so a test can tell a cheap redraw from a new
 * layout; the counts are reset just before the step being measured. Frames go in through
 * setFrameRect, and the inner rectangle that comes out depends on style, thickness and ratios,
 * which is why tests set the style first and the frame last. Many tests run a table of cases and
 * make a new band for each row, so that no row inherits state from the one before.
 */
#include "AttributeTableChecks.h"
#include "BorderTestSupport.h"
#include "MarkerMakingCanvas.h"
#include "IFBorder.h"
#include "IFBorderStroke.h"
#include "IFDropShadow.h"
#include "IFGradient.h"
#include "SelectionMarkerBorder.h"
#include "appkit/widgets/MenuBuilder.h"

#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

using foundation::Point;
using foundation::Rect;
using markertest::MarkerMakingCanvas;

namespace {

// The engine is declared before the band because the band is built with a pointer to it. Members
// are built in this order and destroyed in reverse, so the engine outlives the band.
struct BorderFixture : ::testing::Test {
    FakeBorderEngine engine;
    IFBorder border{&engine};
};

// Reads through Qt's property system by name. An unknown name compiles and yields an invalid
// QVariant, so a misspelt row in a table shows up as a failed comparison.
QVariant prop(const QObject& o, const char* name) { return o.property(name); }

TEST_F(BorderFixture, NewBandHasItsDefaults)
{
    // These are the values of a band made in code. They differ from what an empty dictionary
    // gives, which AbsentKeysTakeTheirTableValues pins down: style 4 here but 5 there, thickness
    // 36 but 0, transparency 1 but 0.
    const std::vector<std::pair<const char*, QVariant>> expected = {
        {"drawBorder", true},          {"borderStyle", 4ULL},           {"borderRounded", false},
        {"borderRoundedRadius", 0.0},  {"borderTransparency", 1.0},     {"borderForceOutside", false},
        {"borderThickness", 36.0},     {"borderTopThickness", 36.0},    {"borderTopThicknessRatio", 1.0},
        {"borderBottomThickness", 36.0}, {"borderBottomThicknessRatio", 1.0}, {"maxBorderRatio", 0.0},
        {"borderBend", 0.0},           {"softEdge", true},              {"softEdgeRadius", 0.0},
        {"drawBorderBeveled", false},  {"borderBeveledThickness", 8.0}, {"borderBeveledIntensity", 0.5},
        {"drawBorder3DFrame", false},  {"border3DIntensity", 0.0},      {"drawBorderEffects", false},
        {"effectsOpacity", 0.75},      {"effectsBlurEnabled", true},    {"effectsBlurType", 3},
        {"effectsBlurRadius", 5.0},    {"effectsColorEnabled", false},  {"effectsSaturation", 1.0},
        {"effectsVibrancy", 0.0},      {"effectsImageDirty", false},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(prop(border, name), value) << name;

    EXPECT_EQ(border.borderColor().components(), (std::vector<double>{1, 1, 1, 1}));
    ASSERT_EQ(border.strokeArray().size(), 1u);
    EXPECT_FALSE(border.strokeArray()[0]->drawStroke());
    EXPECT_TRUE(border.dropShadow().dropShadowInner());
    EXPECT_FALSE(border.dropShadow().dropShadowEnabled());
    EXPECT_FALSE(border.borderGradient().drawGradient());
    // The gradient starts with a single stop that repeats the band's colour and has no location.
    // The count is asserted first because the next check indexes stop 0.
    ASSERT_EQ(border.borderGradient().numberOfColorStops(), 1u);
    EXPECT_EQ(border.borderGradient().gradientColorArray()[0].components(), border.borderColor().components());
    EXPECT_TRUE(border.borderGradient().gradientLocationArray().empty());
    // Making the band asks the engine for nothing.
    EXPECT_EQ(engine.displayRequests + engine.layoutRequests, 0);
}

TEST_F(BorderFixture, DerivedKeysFollowTheStyle)
{
    struct Case {
        qulonglong style;
        bool widthEnabled, topEnabled, letterbox;
    };
    // Style 2 is the letterbox, with no side width. Style 4 is the one style here whose top and
    // bottom cannot be edited, because they follow the uniform thickness.
    const Case cases[] = {{2, false, true, true}, {3, true, true, false}, {4, true, false, false}, {5, true, true, false}, {6, true, true, false}};
    for (const Case& c : cases) {
        border.setBorderStyle(c.style);
        EXPECT_EQ(border.isBorderWidthEnabled(), c.widthEnabled) << c.style;
        EXPECT_EQ(border.isBorderTopEnabled(), c.topEnabled) << c.style;
        EXPECT_EQ(border.isBorderBottomEnabled(), c.topEnabled) << c.style;
        EXPECT_EQ(border.borderLetterbox(), c.letterbox) << c.style;
    }
    // The spies are attached after the loop, which leaves the band at style 6, so they record the
    // single change to style 4.
    QSignalSpy width(&border, &IFBorder::borderWidthEnabledChanged);
    QSignalSpy top(&border, &IFBorder::borderTopEnabledChanged);
    QSignalSpy bottom(&border, &IFBorder::borderBottomEnabledChanged);
    engine.resetCounts();
    border.setBorderStyle(4);
    // Width is enabled in both style 6 and style 4, yet its signal fires. The derived signals
    // follow any change of style, not a change of their own value, so listeners must read the
    // value again.
    EXPECT_EQ(width.count(), 1);
    EXPECT_EQ(top.count(), 1);
    EXPECT_EQ(bottom.count(), 1);
    EXPECT_EQ(engine.layoutRequests, 1);
}

TEST_F(BorderFixture, SettersRoundOnEntry)
{
    struct Case {
        const char* key;
        double in, out;
    };
    // Lengths round to whole numbers and ratios to hundredths, with halves going away from zero:
    // 12.5 gives 13 and -0.125 gives -0.13. border3DIntensity is the exception and is cut down
    // instead, so 0.679 gives 0.67 where rounding would give 0.68.
    const Case cases[] = {
        {"borderThickness", 36.6, 37},       {"borderTopThickness", 12.5, 13},     {"borderBottomThickness", 7.4, 7},
        {"borderTopThicknessRatio", 1.234, 1.23}, {"borderBottomThicknessRatio", 0.756, 0.76},
        {"borderRoundedRadius", 19.5, 20},   {"borderBend", 3.2, 3},               {"softEdgeRadius", 8.7, 9},
        {"effectsOpacity", 0.333, 0.33},     {"effectsBlurRadius", 4.4, 4},        {"effectsSaturation", 1.456, 1.46},
        {"effectsVibrancy", -0.125, -0.13},  {"borderBeveledThickness", 6.5, 7},   {"borderBeveledIntensity", 0.678, 0.68},
        {"border3DIntensity", 0.679, 0.67},  {"borderTransparency", 0.999, 1.0},
    };
    for (const Case& c : cases) {
        // setProperty calls the setter of a declared property, so the rounding takes part. An
        // undeclared name would become a dynamic property and hand the value back unrounded.
        border.setProperty(c.key, c.in);
        EXPECT_DOUBLE_EQ(prop(border, c.key).toDouble(), c.out) << c.key;
    }
}

TEST_F(BorderFixture, UniformThicknessDrivesTopAndBottom)
{
    // A new band has style 4, in which the thickness is copied to the top and bottom bars.
    border.setBorderThickness(50);
    EXPECT_EQ(border.borderTopThickness(), 50);
    EXPECT_EQ(border.borderBottomThickness(), 50);
    // Style 5 lets the bars go their own way: they keep the 50 they had while the side thickness
    // drops to 20.
    border.setBorderStyle(5);
    border.setBorderThickness(20);
    EXPECT_EQ(border.borderTopThickness(), 50);

    // No change: nothing happens, not even a redraw request.
    engine.resetCounts();
    QSignalSpy spy(&border, &IFBorder::borderThicknessChanged);
    // The setter compares after rounding. 20.2 becomes 20, which is already stored, so it emits no
    // signal and asks the engine for nothing.
    border.setBorderThickness(20.2);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(engine.displayRequests + engine.layoutRequests, 0);
}

TEST_F(BorderFixture, TransparencyAsksForLayoutOnlyWhenCrossingOpaque)
{
    QSignalSpy transparency(&border, &IFBorder::borderTransparencyChanged);
    QSignalSpy color(&border, &IFBorder::borderNSColorChanged);
    // 0.999 rounds to 1.0, the value a new band already has, so this counts as no change.
    border.setBorderTransparency(0.999);
    EXPECT_EQ(transparency.count(), 0);
    EXPECT_EQ(color.count(), 0);

    engine.resetCounts();
    // Leaving 1.0 makes the band see-through, which affects layout as well as drawing. The layout
    // request takes the place of a display request, so the display count stays at 0.
    border.setBorderTransparency(0.5);
    EXPECT_EQ(engine.layoutRequests, 1);
    EXPECT_EQ(engine.displayRequests, 0);
    EXPECT_TRUE(border.effectsImageDirty());
    EXPECT_DOUBLE_EQ(border.borderColor().alpha(), 0.5);
    EXPECT_EQ(color.count(), 1);

    // Cleared so that the next step can show that moving between two see-through values leaves the
    // effects image alone.
    border.setEffectsImageDirty(false);
    engine.resetCounts();
    border.setBorderTransparency(0.4);
    EXPECT_EQ(engine.layoutRequests, 0);
    EXPECT_EQ(engine.displayRequests, 1);
    EXPECT_FALSE(border.effectsImageDirty());

    engine.resetCounts();
    // Crossing back to opaque needs layout too, so the rule holds in both directions.
    border.setBorderTransparency(1.0);
    EXPECT_EQ(engine.layoutRequests, 1);
}

TEST_F(BorderFixture, ColourAlphaAlwaysCarriesTheTransparency)
{
    // The transparency is set first and the colour arrives with alpha 1.0. The setter keeps the
    // three colour components and overwrites the alpha with 0.6.
    border.setBorderTransparency(0.6);
    border.setBorderColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.1, 0.2, 0.3, 1.0}));
    EXPECT_EQ(border.borderColor().components(), (std::vector<double>{0.1, 0.2, 0.3, 0.6}));

    // The picker's alpha becomes the transparency, rounded to hundredths; leaving 1.0 needs layout.
    border.setBorderTransparency(1.0);
    engine.resetCounts();
    QSignalSpy transparency(&border, &IFBorder::borderTransparencyChanged);
    // The alpha 0.504 rounds to 0.5, and that rounded value goes both into the transparency and
    // back into the colour's alpha.
    border.setBorderNSColor(QColor::fromRgbF(0.0f, 0.5f, 1.0f, 0.504f));
    EXPECT_DOUBLE_EQ(border.borderTransparency(), 0.5);
    EXPECT_EQ(transparency.count(), 1);
    EXPECT_EQ(engine.layoutRequests, 1);
    EXPECT_DOUBLE_EQ(border.borderColor().alpha(), 0.5);
    // QColor keeps its channels as 16-bit integers, so 0.5 comes back slightly off and needs a
    // tolerance. The alpha above is compared closely because it is taken from the rounded
    // transparency.
    EXPECT_NEAR(border.borderColor().components()[1], 0.5, 1e-4);
}

TEST_F(BorderFixture, PlatformColoursOfShortColoursAreLoggedAndGrey)
{
    // The capture has to exist before the conversions run, since the lines they log are counted at
    // the end.
    LogCapture log;
    // A grey colour has two components, grey and alpha, where the conversion expects four. The
    // getter logs this and still returns a usable colour, with the grey value in red, green and
    // blue.
    border.setBorderColor(gfx::Color(gfx::ColorSpace::deviceGray(), {0.3, 0.8}));
    const QColor grey = border.borderNSColor();
    EXPECT_NEAR(grey.redF(), 0.3, 1e-3);
    EXPECT_NEAR(grey.blueF(), 0.3, 1e-3);
    EXPECT_NEAR(grey.alphaF(), 1.0, 1e-3);  // the band's transparency replaced the alpha
    // The bevel colour is not tied to the band's transparency, so its own alpha of 0.4 survives
    // the conversion.
    border.setBorderBeveledColor(gfx::Color(gfx::ColorSpace::deviceGray(), {0.2, 0.4}));
    const QColor bevel = border.borderBeveledNSColor();
    EXPECT_NEAR(bevel.greenF(), 0.2, 1e-3);
    EXPECT_NEAR(bevel.alphaF(), 0.4, 1e-3);
    // Two conversions give two lines, one from each getter. The setters log nothing.
    ASSERT_EQ(LogCapture::lines().size(), 2);
    EXPECT_TRUE(LogCapture::lines()[0].startsWith("borderNSColor: incorrect number of color components: 2"));
    EXPECT_TRUE(LogCapture::lines()[1].startsWith("borderBeveledNSColor: incorrect number of color components: 2"));
}

TEST_F(BorderFixture, EffectSwitchesMarkTheEffectsImageDirty)
{
    using Setter = std::function<void(IFBorder&)>;
    // Every value here differs from the default of a new band. A setter given the value already
    // stored would do nothing, and the row would prove nothing.
    const std::vector<std::pair<const char*, Setter>> setters = {
        {"blur enabled", [](IFBorder& b) { b.setEffectsBlurEnabled(false); }},
        {"blur type", [](IFBorder& b) { b.setEffectsBlurType(1); }},
        {"colour enabled", [](IFBorder& b) { b.setEffectsColorEnabled(true); }},
        {"blur radius", [](IFBorder& b) { b.setEffectsBlurRadius(9); }},
        {"saturation", [](IFBorder& b) { b.setEffectsSaturation(0.5); }},
        {"vibrancy", [](IFBorder& b) { b.setEffectsVibrancy(0.2); }},
        {"effects on", [](IFBorder& b) { b.setDrawBorderEffects(true); }},
    };
    for (const auto& [name, set] : setters) {
        // A new band for each row starts with a clean effects image, so the flag can have been set
        // by this row's setter alone.
        IFBorder band(&engine);
        engine.resetCounts();
        set(band);
        EXPECT_TRUE(band.effectsImageDirty()) << name;
        // The two counts are added because the row only has to show that the engine was asked for
        // something, whether a redraw or a layout.
        EXPECT_GE(engine.displayRequests + engine.layoutRequests, 1) << name;
    }
    QSignalSpy derived(&border, &IFBorder::borderEffectsChanged);
    border.setEffectsBlurType(1);
    border.setEffectsOpacity(0.5);
    // Two setters ran but the derived signal came once, so exactly one of them emits it.
    EXPECT_EQ(derived.count(), 1);
}

TEST_F(BorderFixture, TransparencyPredicates)
{
    // Effects on with blur and colour off still show the photo through the band.
    border.setEffectsBlurEnabled(false);
    border.setEffectsColorEnabled(false);
    // The band's colour is still fully opaque here, so the effects switch by itself is what makes
    // the band count as transparent.
    border.setDrawBorderEffects(true);
    EXPECT_TRUE(border.isBorderVisualEffectsVisible());
    EXPECT_TRUE(border.isBorderTransparent());
    // Being see-through does not put the band outside the photo. Here it takes the force switch
    // below to do that.
    EXPECT_FALSE(border.isBorderOutside());
    border.setBorderForceOutside(true);
    EXPECT_TRUE(border.isBorderOutside());
}

TEST(IFBorderLayers, AVisibleTextureDecidesTransparency)
{
    FakeBorderEngine engine;
    // The factory makes the same fake for the texture and for the mask, which is what permits the
    // static casts below. A band made without a factory, as in the fixture, is used by the tests
    // that need no layers.
    IFBorder border(&engine, [](IFBorder&, const foundation::Size&) { return std::make_unique<FakeBorderLayer>(); });
    auto* texture = static_cast<FakeBorderLayer*>(border.borderTexture());
    auto* mask = static_cast<FakeBorderLayer*>(border.borderMask());
    ASSERT_TRUE(texture && mask);
    EXPECT_TRUE(texture->hidden);
    EXPECT_TRUE(mask->hidden);
    EXPECT_EQ(texture->scaleType, 5);

    // While the texture is hidden, the colour decides, and 0.3 makes the band transparent.
    border.setBorderTransparency(0.3);
    EXPECT_TRUE(border.isBorderTransparent());
    // Once the texture is visible its opacity decides instead. The fake's fields are written
    // directly, so the band is not told of the change until layerDidChange is called.
    texture->hidden = false;
    EXPECT_FALSE(border.isBorderTransparent());  // opacity 1 texture: opaque whatever the colour
    texture->layerOpacity = 0.9;
    EXPECT_TRUE(border.isBorderTransparent());

    // A layer change that flips the answer asks for layout; otherwise only for display.
    engine.resetCounts();
    // The band compares the present answer with the one it last held. The first call finds a
    // difference and asks for layout; the second finds none and asks for display, so the final
    // counts are one of each.
    border.layerDidChange();
    EXPECT_EQ(engine.layoutRequests, 1);
    border.layerDidChange();
    EXPECT_EQ(engine.layoutRequests, 1);
    EXPECT_EQ(engine.displayRequests, 1);

    border.setInLiveUpdate(true);
    EXPECT_TRUE(texture->fastPreview);

    // Layers are placed relative to the band's outer corner; the same frame again re-places them.
    border.setFrameRect(Rect(10, 20, 300, 200));
    EXPECT_EQ(texture->originOffset, Point(-10, -20));
    EXPECT_EQ(texture->contentSize, foundation::Size(300, 200));
    // The placement count is taken after the first placing, so that the repeated frame can be seen
    // to add exactly one.
    const int placed = texture->placements;
    border.setFrameRect(Rect(10, 20, 300, 200));
    EXPECT_EQ(texture->placements, placed + 1);

    // A visible mask: the band takes no space.
    mask->hidden = false;
    // With the mask visible, the inner rectangle equals the frame and both total widths are 0,
    // although the thickness is still 36. The mask also counts as a clip mask without any soft
    // edge radius.
    EXPECT_TRUE(border.hasBorderMask());
    EXPECT_TRUE(border.hasClipMask());
    EXPECT_EQ(border.internalFrameRect(), Rect(10, 20, 300, 200));
    EXPECT_EQ(border.borderTotalWidth(), 0);
    EXPECT_EQ(border.borderTotalHeight(), 0);

    // The texture dictionary goes to the layer unchanged; absent, the texture is hidden.
    const QVariantMap textureDictionary{{"LayerClassKey", "IFLayerImageMask"}, {"Opacity", 0.5f}};
    // The dictionary holds nothing but the texture, so the band's other keys are read as absent in
    // the same call.
    border.setAttributes({{kIFAttributeBorderTextureLayer, textureDictionary}});
    EXPECT_EQ(texture->stored, textureDictionary);
    EXPECT_EQ(border.attributes().value(kIFAttributeBorderTextureLayer).toMap(), textureDictionary);
    border.setAttributes({});
    EXPECT_TRUE(texture->hidden);
}

// ---------------------------------------------------------------------------------------------
// Attribute dictionary

TEST_F(BorderFixture, AbsentKeysTakeTheirTableValues)
{
    // Values away from the defaults are set first, so that the table below can tell a key that
    // resets from one that leaves the band alone.
    border.setSoftEdgeRadius(7);
    border.setBorderRoundedRadius(12);
    border.dropShadow().setDropShadowEnabled(true);
    border.borderGradient().setDrawGradient(true);
    border.setDrawBorderBeveled(true);
    border.setBorderBeveledThickness(11);
    border.setAttributes({});

    // The radius of 12, the soft edge radius of 7 and the bevel thickness of 11 survive, because
    // an absent key leaves these three as they were. The switches set above are all turned off,
    // and the effects image is marked dirty.
    const std::vector<std::pair<const char*, QVariant>> expected = {
        {"borderStyle", 5ULL},          {"borderThickness", 0.0},      {"borderTopThickness", 0.0},
        {"borderBottomThickness", 0.0}, {"borderTopThicknessRatio", 1.0}, {"borderBottomThicknessRatio", 1.0},
        {"drawBorder", true},           {"borderTransparency", 0.0},   {"borderForceOutside", false},
        {"drawBorderEffects", false},   {"effectsOpacity", 0.75},      {"effectsBlurEnabled", false},
        {"effectsBlurType", 3},         {"effectsBlurRadius", 5.0},    {"effectsColorEnabled", false},
        {"effectsSaturation", 1.0},     {"effectsVibrancy", 1.0},      {"borderRounded", false},
        {"borderRoundedRadius", 12.0},  {"borderBend", 0.0},           {"softEdge", false},
        {"softEdgeRadius", 7.0},        {"drawBorderBeveled", false},  {"borderBeveledThickness", 11.0},
        {"drawBorder3DFrame", false},   {"effectsImageDirty", true},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(prop(border, name), value) << name;
    EXPECT_EQ(border.borderColor().components(), (std::vector<double>{1, 1, 1, 0}));  // kept, made clear
    EXPECT_FALSE(border.dropShadow().dropShadowEnabled());
    EXPECT_TRUE(border.dropShadow().dropShadowInner());  // its other settings are kept
    EXPECT_FALSE(border.borderGradient().drawGradient());
    // A new band has one stop, so two here means that switching the gradient off did not throw
    // stops away.
    EXPECT_EQ(border.borderGradient().numberOfColorStops(), 2u);  // stops kept
    // The stroke list is not left empty: with no array in the dictionary the band ends up with one
    // stroke, switched off.
    ASSERT_EQ(border.strokeArray().size(), 1u);
    EXPECT_FALSE(border.strokeArray()[0]->drawStroke());
}

TEST_F(BorderFixture, RealsReadAsIntegersOrThroughRoundingSetters)
{
    // The width is read as an integer, so 36.7 is cut to 36, while top and bottom pass through
    // their rounding setters: 36.7 gives 37 and 2.5 gives 3. The style is absent and becomes 5, so
    // the width does not spread to the bars.
    border.setAttributes({{kIFAttributeBorderWidth, 36.7f}, {kIFAttributeBorderTop, 36.7f}, {kIFAttributeBorderBottom, 2.5}});
    EXPECT_EQ(border.borderThickness(), 36);
    EXPECT_EQ(border.borderTopThickness(), 37);
    EXPECT_EQ(border.borderBottomThickness(), 3);

    // The top and bottom of the dictionary override what the uniform style set from the width.
    border.setAttributes({{kIFAttributeBorderStyle, 4}, {kIFAttributeBorderWidth, 20.0f}, {kIFAttributeBorderTop, 30.0f}});
    EXPECT_EQ(border.borderStyle(), 4u);
    EXPECT_EQ(border.borderTopThickness(), 30);
    // The absent bottom counts as 0 and replaces the 20 that the uniform width had put there. A
    // reader that took the width after the bars would lose both values.
    EXPECT_EQ(border.borderBottomThickness(), 0);

    // Ratios are stored as read, without rounding or limit.
    border.setAttributes({{kIFAttributeBorderTopRatio, 7.777f}});
    // The value was stored from a float, so it is compared as a float. The setter would have
    // rounded it to 7.78.
    EXPECT_FLOAT_EQ(float(border.borderTopThicknessRatio()), 7.777f);
}

TEST_F(BorderFixture, SwitchesReadFromRealsAndBooleans)
{
    struct Case {
        QVariant value;
        bool expected;
    };
    // The string comes last, after rows that read true, so it shows that an unusable value
    // switches the setting off and does not leave it as it was.
    const Case cases[] = {{1.0f, true}, {0.0f, false}, {true, true}, {qint64(1), true}, {QString("YES"), false}};
    for (const Case& c : cases) {
        border.setAttributes({{kIFAttributeBorderForceOutside, c.value}});
        EXPECT_EQ(border.borderForceOutside(), c.expected) << c.value.toString().toStdString();
    }
    border.setBorderForceOutside(true);
    const QVariant written = border.attributes().value(kIFAttributeBorderForceOutside);
    // This switch is written as a real number, unlike kIFAttributeDrawBorder, which is written as
    // a boolean. Code that reads these dictionaries has to accept both.
    EXPECT_EQ(written.typeId(), QMetaType::Float);
    EXPECT_EQ(written.toFloat(), 1.0f);
}

TEST_F(BorderFixture, SoftEdgeAndRoundingMigrations)
{
    struct Case {
        QVariantMap dictionary;
        bool softEdge;
        double softRadius;
        double roundRadius;
    };
    // An off switch is turned into a radius of 0: soft edge off with radius 12 comes back on with
    // radius 0, and rounding off with radius 20 gives 0. With the switch on, the radius is stored
    // unrounded, hence double(12.4f). A rounding radius without its switch is taken as it stands.
    const Case cases[] = {
        {{{kIFAttributeSoftEdge, false}, {kIFAttributeSoftEdgeRadius, 12.0f}}, true, 0, 5},
        {{{kIFAttributeSoftEdge, true}, {kIFAttributeSoftEdgeRadius, 12.4f}}, true, double(12.4f), 5},
        {{}, false, 3, 5},
        {{{kIFAttributeBorderRounded, false}, {kIFAttributeBorderRoundedRadius, 20.0f}}, false, 3, 0},
        {{{kIFAttributeBorderRoundedRadius, 20.0f}}, false, 3, 20},
    };
    for (const Case& c : cases) {
        IFBorder band(&engine);
        // The starting radii 3 and 5 are not 0, so a radius that was kept can be told from one
        // that was cleared.
        band.setSoftEdgeRadius(3);
        band.setBorderRoundedRadius(5);
        band.setAttributes(c.dictionary);
        EXPECT_EQ(band.softEdge(), c.softEdge);
        EXPECT_DOUBLE_EQ(band.softEdgeRadius(), c.softRadius);
        EXPECT_DOUBLE_EQ(band.borderRoundedRadius(), c.roundRadius);
        EXPECT_EQ(band.isBorderRounded(), c.roundRadius > 0);
    }
}

TEST_F(BorderFixture, StrokesAreRecreatedFromTheArray)
{
    const QVariantMap stroke{{kIFAttributeStrokeThickness, 3.0f}, {kIFAttributeDrawStroke, true}};
    struct Case {
        QVariantMap dictionary;
        size_t count;
        bool firstDrawn;
    };
    // A missing array, an empty one and one under another key all give a single stroke that is
    // switched off, so code may index stroke 0 after reading.
    const Case cases[] = {
        {{}, 1, false},
        {{{kIFAttributeBorderStokes, QVariantList()}}, 1, false},
        {{{kIFAttributeBorderStokes, QVariantList{stroke, stroke}}}, 2, true},
        {{{"kIFAttributeBorderStrokes", QVariantList{stroke, stroke}}}, 1, false},  // only the stored spelling counts
    };
    for (const Case& c : cases) {
        IFBorder band(&engine);
        band.setAttributes(c.dictionary);
        ASSERT_EQ(band.strokeArray().size(), c.count);
        EXPECT_EQ(band.strokeArray()[0]->drawStroke(), c.firstDrawn);
        // Strokes made from the dictionary must point back to this band, since their redraw
        // requests reach the engine through it.
        EXPECT_EQ(band.strokeArray()[0]->parentBorder(), &band);
    }
}

TEST_F(BorderFixture, TheTableDrivesTheDictionary)
{
    // The subject gives the shared helper two things: a way to make a fresh band, and a change
    // that moves many settings off their defaults so that the written dictionary has something to
    // show.
    attributetable::Subject<IFBorder> subject;
    subject.make = [this] { return std::make_unique<IFBorder>(&engine); };
    subject.change = [](IFBorder& b) {
        b.setBorderStyle(3);
        b.setBorderThickness(48);
        b.setBorderTopThicknessRatio(1.37);
        b.setBorderBottomThicknessRatio(0.5);
        b.setBorderTransparency(0.8);
        b.setBorderColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.25, 0.5, 0.75, 1}));
        b.setBorderForceOutside(true);
        b.setDrawBorderEffects(true);
        b.setEffectsBlurType(1);
        b.setEffectsVibrancy(0.3);
        b.setBorderRoundedRadius(14);
        b.setBorderBend(6);
        b.setSoftEdgeRadius(9);
        b.setDrawBorderBeveled(true);
        b.setBorderBeveledIntensity(0.7);
        b.setDrawBorder3DFrame(true);
        b.dropShadow().setDropShadowEnabled(true);
        b.borderGradient().setDrawGradient(true);
        b.strokeArray()[0]->setDrawStroke(true);
        // addStroke takes ownership of the new stroke and returns a reference to it, which is why
        // its offset can be set in the same statement.
        b.addStroke(std::make_unique<IFBorderStroke>()).setStrokeOffset(12);
    };
    attributetable::expectTableDrivesAttributes(IFBorder::attributeTable(), subject);
}

TEST_F(BorderFixture, RoundTripKeepsValuesAndWritesTheTableKeys)
{
    border.setBorderStyle(3);
    border.setBorderThickness(48);
    border.setBorderTopThicknessRatio(1.37);
    border.setBorderBottomThicknessRatio(0.5);
    border.setBorderTransparency(0.8);
    border.setBorderColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0.25, 0.5, 0.75, 1}));
    border.setBorderForceOutside(true);
    border.setDrawBorderEffects(true);
    border.setEffectsBlurType(1);
    border.setEffectsVibrancy(0.3);
    // This switch is set but not written. The copy made below gets its rounding from the radius of
    // 14 alone.
    border.setBorderRounded(true);
    border.setBorderRoundedRadius(14);
    border.setBorderBend(6);
    border.setSoftEdgeRadius(9);
    // The bevel must be on for the key comparison below, because its settings are left out while
    // it is off.
    border.setDrawBorderBeveled(true);
    border.setBorderBeveledIntensity(0.7);
    border.setDrawBorder3DFrame(true);
    // The intensity is not written either, so the copy reads 0 and not 0.4.
    border.setBorder3DIntensity(0.4);
    border.dropShadow().setDropShadowEnabled(true);
    border.borderGradient().setDrawGradient(true);
    border.strokeArray()[0]->setDrawStroke(true);
    border.addStroke(std::make_unique<IFBorderStroke>()).setStrokeOffset(12);

    const QVariantMap written = border.attributes();
    QStringList tableKeys;
    // Entries without a write function are read and never written, so they are skipped. The
    // texture key is skipped because this band was made without layers.
    for (const auto& entry : IFBorder::attributeTable())
        if (entry.write && QString(entry.key) != kIFAttributeBorderTextureLayer)
            tableKeys.append(entry.key);
    QStringList writtenKeys = written.keys();
    // Both lists are sorted because the table has an order of its own, and the comparison is about
    // which keys are present.
    tableKeys.sort();
    writtenKeys.sort();
    EXPECT_EQ(writtenKeys, tableKeys);
    EXPECT_FALSE(written.contains(kIFAttributeBorderRounded));
    EXPECT_TRUE(written.contains(kIFAttributeBorderStokes));
    EXPECT_EQ(written.value(kIFAttributeBorderStyle).typeId(), QMetaType::LongLong);
    EXPECT_EQ(written.value(kIFAttributeBorderWidth).typeId(), QMetaType::Float);
    EXPECT_EQ(written.value(kIFAttributeBorderTopRatio).typeId(), QMetaType::Float);
    EXPECT_EQ(written.value(kIFAttributeDrawBorder).typeId(), QMetaType::Bool);
    EXPECT_EQ(written.value(kIFAttributeBorderEffectBlurType).typeId(), QMetaType::LongLong);

    IFBorder copy(&engine);
    copy.setAttributes(written);
    // Writing the copy again gives the same dictionary, so a value loses nothing after its first
    // conversion to the stored type.
    EXPECT_EQ(copy.attributes(), written);
    EXPECT_FALSE(copy.borderRounded());  // the radius alone keeps it rounded
    EXPECT_TRUE(copy.isBorderRounded());
    EXPECT_EQ(copy.border3DIntensity(), 0);
    // 1.37 was written as a float, and widening it back to double does not give 1.37 again, so
    // both sides are compared as floats.
    EXPECT_FLOAT_EQ(float(copy.borderTopThicknessRatio()), 1.37f);
    EXPECT_EQ(copy.strokeArray().size(), 2u);
    EXPECT_EQ(copy.strokeArray()[1]->strokeOffset(), 12);

    // Bevel settings are written only while the bevel is on.
    border.setDrawBorderBeveled(false);
    const QVariantMap noBevel = border.attributes();
    for (const char* key : {kIFAttributeBeveledEdgeThickness, kIFAttributeBeveledIntensity, kIFAttributeBeveledColor})
        EXPECT_FALSE(noBevel.contains(key)) << key;
}

TEST_F(BorderFixture, WrongTypedValuesCountAsAbsent)
{
    border.setAttributes({{kIFAttributeBorderStyle, QString("3")},
                          {kIFAttributeBorderTransparency, QVariantList{1}},
                          {kIFAttributeBorderColor, QString("red")},
                          {kIFAttributeBorderStokes, QVariantMap()}});
    // The string "3" is not parsed. The style falls to 5, the value for an absent key, and the
    // other three keys likewise behave as if they were missing.
    EXPECT_EQ(border.borderStyle(), 5u);
    EXPECT_EQ(border.borderTransparency(), 0);
    EXPECT_EQ(border.borderColor().components(), (std::vector<double>{1, 1, 1, 0}));
    EXPECT_EQ(border.strokeArray().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Layout and limits

TEST(IFBorderLayout, BandsNestInsideEachOther)
{
    FakeBorderEngine engine;
    IFBorder outer(&engine), inner(&engine), hidden(&engine);
    hidden.setDrawBorder(false);
    Rect r(0, 0, 1000, 800);
    outer.setFrameRect(r);
    // Each band receives the rectangle left over by the band outside it. With the default
    // thickness of 36 the origin goes 0, 36, 72 and the width 1000, 928, 856.
    r = outer.internalBoundingFrameRect();
    hidden.setFrameRect(r);
    EXPECT_EQ(hidden.internalBoundingFrameRect(), r);  // a band that is not drawn passes its frame on
    inner.setFrameRect(hidden.internalBoundingFrameRect());
    EXPECT_EQ(inner.frameRect(), Rect(36, 36, 928, 728));
    EXPECT_EQ(inner.internalFrameRect(), Rect(72, 72, 856, 656));
}

TEST(IFBorderLayout, PerStyleBarSizes)
{
    struct Case {
        const char* name;
        qulonglong style;
        double thickness, top, bottom, topRatio, bottomRatio;
        Rect inner;
        double totalWidth;
    };
    // The y axis points up, so the inner origin's y is the bottom bar. For the ratio row the bars
    // are 40 * 1.5 = 60 and 40 * 0.5 = 20, giving y 20 and height 800 - 60 - 20 = 720. Bars that
    // are too thick are not limited here: 1000 - 2 * 600 gives a width of -200, and callers must
    // cope with that.
    const Case cases[] = {
        {"letterbox", 2, 36, 50, 30, 1, 1, Rect(0, 30, 1000, 720), 0},
        {"ratio of width", 3, 40, 0, 0, 1.5, 0.5, Rect(40, 20, 920, 720), 80},
        {"uniform", 4, 25, 25, 25, 1, 1, Rect(25, 25, 950, 750), 50},
        {"free", 5, 10, 70, 20, 1, 1, Rect(10, 20, 980, 710), 20},
        {"too thick", 5, 600, 500, 400, 1, 1, Rect(600, 400, -200, -100), 1200},
    };
    FakeBorderEngine engine;
    for (const Case& c : cases) {
        IFBorder band(&engine);
        band.setBorderStyle(c.style);
        band.setBorderThickness(c.thickness);
        // Style 3 works its bars out from the thickness and the ratios, so the table's 0 entries
        // for it are placeholders and are not set.
        if (c.style != 3) {
            band.setBorderTopThickness(c.top);
            band.setBorderBottomThickness(c.bottom);
        }
        band.setBorderTopThicknessRatio(c.topRatio);
        band.setBorderBottomThicknessRatio(c.bottomRatio);
        band.setFrameRect(Rect(0, 0, 1000, 800));
        EXPECT_EQ(band.internalFrameRect(), c.inner) << c.name;
        EXPECT_EQ(band.borderTotalWidth(), c.totalWidth) << c.name;
        // The same calculation applied to a rectangle passed in must agree with the one that uses
        // the band's own frame.
        EXPECT_EQ(band.borderInternalFrameInRect(band.frameRect()), c.inner) << c.name;
    }
}

TEST(IFBorderLayout, RatioStyleWritesItsBarsBackWhenAsked)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setBorderStyle(3);
    band.setBorderThickness(40);
    band.setBorderTopThicknessRatio(1.5);
    band.setBorderBottomThicknessRatio(0.5);
    // The thickness change wrote the bars back at the old ratios (its limits use the inner
    // rectangle); the new ratios show once the bars are asked for again.
    EXPECT_EQ(band.borderTopThickness(), 40);
    // This getter changes the band: it computes 40 * 1.5 = 60 and stores it as the top thickness.
    // The check for the old 40 therefore has to come before it, and the plain getters below then
    // see 60 and 20.
    EXPECT_EQ(band.borderEffectiveTop(), 60);
    EXPECT_EQ(band.borderEffectiveBottom(), 20);
    EXPECT_EQ(band.borderTopThickness(), 60);
    EXPECT_EQ(band.borderBottomThickness(), 20);
    EXPECT_EQ(band.attributes().value(kIFAttributeBorderTop).toFloat(), 60.0f);
}

TEST(IFBorderLayout, BentBandHandsOnAStandardisedRectangle)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setBorderThickness(60);
    band.setFrameRect(Rect(0, 0, 100, 100));
    // Two bars of 60 in a frame of 100 leave -20 each way, and an unbent band passes that negative
    // size on.
    EXPECT_EQ(band.internalBoundingFrameRect(), Rect(60, 60, -20, -20));
    band.setBorderBend(4);
    // The same area with positive sizes: the origin moves from 60 to 60 - 20 = 40. Any bend above
    // 0 brings this about, not the amount of it.
    EXPECT_EQ(band.internalBoundingFrameRect(), Rect(40, 40, 20, 20));
}

TEST(IFBorderLimits, RatioLimit)
{
    struct Case {
        double height, thickness, storedRatio;
        double maxRatio, ratioAfter;
    };
    // The rows fit one formula: 95% of the height over twice the thickness, cut down to hundredths
    // and capped at 5. For height 400 and thickness 40 that is (400 - 20) / 80 = 4.75. A stored
    // ratio above the limit is lowered to it; one below stays.
    const Case cases[] = {
        {800, 36, 6, 5, 5},            // 10.55 capped to 5; a stored 6 comes down to it
        {300, 36, 1, 3.95, 1},         // floor((300 - 15) / 72 * 100) / 100
        {300, 36, 4.2, 3.95, 3.95},
        {400, 40, 4.9, 4.75, 4.75},
    };
    FakeBorderEngine engine;
    for (const Case& c : cases) {
        IFBorder band(&engine);
        band.setBorderStyle(5);
        band.setBorderThickness(c.thickness);
        // The ratio goes in through the dictionary because that path stores it without limit. The
        // limit is applied later, when the frame is set, so the ratio is checked both before and
        // after.
        band.setAttributes({{kIFAttributeBorderStyle, 5}, {kIFAttributeBorderWidth, c.thickness},
                            {kIFAttributeBorderTopRatio, c.storedRatio}});
        EXPECT_EQ(band.borderTopThicknessRatio(), c.storedRatio);
        band.setFrameRect(Rect(0, 0, 1000, c.height));
        EXPECT_DOUBLE_EQ(band.maxBorderRatio(), c.maxRatio) << c.height << " " << c.thickness;
        EXPECT_DOUBLE_EQ(band.borderTopThicknessRatio(), c.ratioAfter);
    }
    // A frame of height 0 leaves the limit unchanged.
    IFBorder band(&engine);
    band.setFrameRect(Rect(0, 0, 500, 0));
    EXPECT_EQ(band.maxBorderRatio(), 0);
}

TEST(IFBorderLimits, RadiusAndBendLimits)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setBorderThickness(50);
    band.setFrameRect(Rect(0, 0, 600, 400));  // inner 500 x 300
    // 150 is half the shorter inner side of 300. The 133 below matches a third of the shorter
    // frame side, 400 / 3, cut to a whole number.
    EXPECT_EQ(band.maxBorderRadius(), 150);
    EXPECT_EQ(band.maxBorderThickness(), 133);

    // Unrounded: the first whole bend b with atan(2b / (w - b)) + atan(2b / (h - b)) above 90 degrees.
    auto expectedBend = [](double w, double h) {
        // Works the limit out independently for comparison. Both angles grow with b, and the size
        // checks end the loop once b exceeds a side, so it cannot run on. They also come first,
        // which keeps a negative divisor out of the angles.
        for (double b = 1;; ++b)
            if (w - b < 0 || h - b < 0 || std::atan(2 * b / (w - b)) + std::atan(2 * b / (h - b)) > M_PI / 2)
                return b;
    };
    struct Case {
        double w, h;
    };
    for (const Case& c : {Case{100, 100}, Case{500, 300}, Case{37, 900}}) {
        // The band is 50 thick on each side, so adding 100 to the frame makes the inner rectangle
        // exactly w by h.
        band.setFrameRect(Rect(0, 0, c.w + 100, c.h + 100));
        EXPECT_EQ(band.maxBorderBend(), expectedBend(c.w, c.h)) << c.w << "x" << c.h;
    }
    band.setFrameRect(Rect(0, 0, 200, 200));
    // Both sides are equal here, so each angle must pass 45 degrees: 66 / 67 at b = 33 is still
    // below 1, and 68 / 66 at b = 34 is above it.
    EXPECT_EQ(band.maxBorderBend(), 34);  // 2b / (100 - b) > 1 first at b = 34

    // An unbounded frame ends the search at once instead of running on.
    band.setFrameRect(Rect::infinite());
    EXPECT_EQ(band.maxBorderBend(), 1);
    band.setFrameRect(Rect(0, 0, 1e12, 1e12));
    // A finite frame this large would need a bend of hundreds of thousands of millions, so the
    // search gives up at 100000 steps.
    EXPECT_EQ(band.maxBorderBend(), 100000);
    // Back to the frame whose unrounded limit is 34, so that the next two checks have something to
    // compare with.
    band.setFrameRect(Rect(0, 0, 200, 200));

    // A rounded corner leaves less room to bend.
    band.setBorderRoundedRadius(30);
    EXPECT_LT(band.maxBorderBend(), 34);
    EXPECT_GT(band.maxBorderBend(), 0);
}

TEST(IFBorderLimits, BendInsetKeepsTheBarrelInside)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setBorderThickness(50);
    band.setFrameRect(Rect(0, 0, 300, 200));  // inner 200 x 100
    band.setBorderBend(10);
    // k = min((200 - 10) / (200 - 10), (100 - 10) / (100 - 10)) = 1 without rounding.
    EXPECT_DOUBLE_EQ(band.scaledBorderBendInset(1), 5);
    // The radius is taken off the numerators only. The short side gives the smaller quotient, 70 /
    // 90 or about 0.78, so the inset grows from 5 to about 6.43. At half scale every length halves
    // and so does the inset, to about 3.21.
    band.setBorderRoundedRadius(20);
    // k = min(170 / 190, 70 / 90)
    EXPECT_DOUBLE_EQ(band.scaledBorderBendInset(1), 10 / (2 * (70.0 / 90.0)));
    // At half scale: inner 100 x 50, bend 5, radius 10.
    EXPECT_DOUBLE_EQ(band.scaledBorderBendInset(0.5), 5 / (2 * (35.0 / 45.0)));
}

// ---------------------------------------------------------------------------------------------
// Selection and context menu

TEST(IFBorderSelection, HitTestingCoversTheBarsOnly)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setFrameRect(Rect(0, 0, 1000, 800));
    struct Case {
        Point p;
        bool inside;
        double distance;
    };
    // The distance runs to the nearest edge of either rectangle. At x = 10 the frame's edge is 10
    // away and the opening's is 26, so the answer is 10. Being inside a bar does not make the
    // distance 0.
    const Case cases[] = {
        {{500, 400}, false, 364},  // inside the opening: 364 from its nearest edge
        {{10, 400}, true, 10},
        {{500, 790}, true, 10},
        {{1100, 400}, false, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(band.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_DOUBLE_EQ(band.distanceFromPoint(c.p), c.distance) << c.p.x << "," << c.p.y;
    }
    // Selecting the band outlines its opening, not the outer frame.
    EXPECT_EQ(band.selectionFrame(), Rect(36, 36, 928, 728));

    band.selectionWillStartLiveUpdate();
    EXPECT_TRUE(engine.liveUpdate);
    band.selectionDidEndLiveUpdate();
    EXPECT_FALSE(engine.liveUpdate);
}

TEST(IFBorderSelection, MarkerSetUpFollowsTheStyle)
{
    struct Case {
        qulonglong style;
        bool uniform, letterbox, keepAspect;
    };
    const Case cases[] = {{2, true, true, false}, {3, false, false, false}, {4, true, false, false}, {5, false, false, false}, {6, true, false, true}};
    FakeBorderEngine engine;
    for (const Case& c : cases) {
        IFBorder band(&engine);
        band.setBorderStyle(c.style);
        band.setFrameRect(Rect(0, 0, 1000, 800));
        // A new canvas for each row keeps its record of requested markers to this band, so the
        // list below must hold exactly one entry even though the marker is asked for twice.
        MarkerMakingCanvas canvas;
        SelectionMarkerBorder* marker = band.selectionMarkerWithView(canvas);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(band.selectionMarkerWithView(canvas), marker);  // made once, kept
        EXPECT_EQ(canvas.asked, std::vector{SelectionMarkerKind::Border});
        EXPECT_EQ(marker->uniformResize(), c.uniform) << c.style;
        EXPECT_EQ(marker->letterboxResize(), c.letterbox) << c.style;
        EXPECT_EQ(marker->keepAspectRatio(), c.keepAspect) << c.style;
        // The ratio is compared only for style 6, where the marker takes it from the engine and
        // keeps the opening in proportion.
        if (c.keepAspect) {
            EXPECT_EQ(marker->aspectRatio(), engine.ratio);
        }
        EXPECT_TRUE(marker->drawSelectionFrame());
        EXPECT_TRUE(marker->drawBoundsFrame());
        EXPECT_EQ(marker->outerBoundsRect(), Rect(0, 0, 1000, 800));
        EXPECT_EQ(marker->selectedRect(), band.internalFrameRect());
    }
}

TEST(IFBorderSelection, LabelColourContrastsWithTheBand)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    MarkerMakingCanvas canvas;
    SelectionMarkerBorder* marker = band.selectionMarkerWithView(canvas);
    // Asserted before it is dereferenced in the next check.
    ASSERT_TRUE(marker->labelColor());
    EXPECT_EQ(marker->labelColor()->components()[0], 0.0);  // white band, black labels
    band.setBorderNSColor(QColor(20, 20, 60));
    // The refresh is asked for explicitly, so that the marker has certainly taken the new dark
    // colour before its label is read.
    band.updateSelectionMarker();
    EXPECT_EQ(marker->labelColor()->components()[0], 1.0);
}

TEST(IFBorderSelection, WidthsReadBackFromTheMarker)
{
    struct Case {
        qulonglong style;
        Rect selected;  // in the frame (0, 0, 1000, 800)
        double thickness, top, bottom, topRatio, bottomRatio;
    };
    // Widths are the gaps between the selected rectangle and the frame. In the second row the left
    // gap is 20 and the right 1000 - 970 = 30, so the thickness becomes 30; the top is 800 - 750 =
    // 50. In the third the top gap of 60 over a width of 40 gives the ratio 1.5.
    const Case cases[] = {
        {4, Rect(40, 30, 920, 740), 40, 40, 40, 1, 1},        // uniform: the larger side width
        {5, Rect(20, 30, 950, 720), 30, 50, 30, 1, 1},
        {3, Rect(40, 20, 920, 720), 40, 60, 20, 1.5, 0.5},    // ratios of the width
        {2, Rect(0, 30, 1000, 720), 36, 50, 30, 1, 1},        // letterbox keeps its side thickness
    };
    FakeBorderEngine engine;
    for (const Case& c : cases) {
        IFBorder band(&engine);
        band.setBorderStyle(c.style);
        band.setFrameRect(Rect(0, 0, 1000, 800));
        MarkerMakingCanvas canvas;
        SelectionMarkerBorder* marker = band.selectionMarkerWithView(canvas);
        marker->setSelectedRect(c.selected);
        band.selectionMarkerChanged(marker);
        EXPECT_EQ(band.borderThickness(), c.thickness) << c.style;
        EXPECT_EQ(band.borderEffectiveTop(), c.top) << c.style;
        EXPECT_EQ(band.borderEffectiveBottom(), c.bottom) << c.style;
        EXPECT_DOUBLE_EQ(band.borderTopThicknessRatio(), c.topRatio) << c.style;
        EXPECT_DOUBLE_EQ(band.borderBottomThicknessRatio(), c.bottomRatio) << c.style;
        // The marker ends up on what the band really has, not on what was dragged. In the first
        // row the dragged rectangle has bars of 30, but the uniform width of 40 wins and the
        // marker moves to (40, 40, 920, 720).
        EXPECT_EQ(marker->selectedRect(), band.internalFrameRect()) << c.style;
    }
}

TEST(IFBorderSelection, SameFrameLeavesTheMarkerAlone)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setFrameRect(Rect(0, 0, 1000, 800));
    MarkerMakingCanvas canvas;
    SelectionMarkerBorder* marker = band.selectionMarkerWithView(canvas);
    // A rectangle the band would never compute serves as a trace: if it is still there, the band
    // did not touch the marker.
    marker->setSelectedRect(Rect(1, 2, 3, 4));
    // Setting the same frame must not overwrite the marker, or a repeated layout would undo a
    // selection in progress. The layers differ, as they are placed again even for an unchanged
    // frame.
    band.setFrameRect(Rect(0, 0, 1000, 800));
    EXPECT_EQ(marker->selectedRect(), Rect(1, 2, 3, 4));
    band.setFrameRect(Rect(0, 0, 1000, 900));
    EXPECT_EQ(marker->selectedRect(), band.internalFrameRect());
}

TEST(IFBorderClipMask, BuiltOnceUntilTheBandIsMarkedDirty)
{
    struct Request {
        Rect rect;
        double scale;
    };
    // The vector is static so that the maker can reach it without capturing anything. It outlives
    // the test, so it is emptied before use.
    static std::vector<Request> requests;
    requests.clear();
    FakeBorderEngine engine;
    IFBorder band(&engine);
    // The maker stands in for the real mask drawing: it records what it was asked for and returns
    // a plain white mask of the requested size.
    band.setSoftEdgeClipMaskMaker([](IFBorder&, const Rect& rect, const foundation::Size& size, double scale) {
        requests.push_back({rect, scale});
        QImage grey(int(size.width), int(size.height), QImage::Format_Grayscale8);
        grey.fill(255);
        return gfx::Image(grey, gfx::ColorSpace::deviceGray());
    });
    band.setFrameRect(Rect(0, 0, 40, 30));
    EXPECT_TRUE(band.clipMaskDirty());
    // A dirty mask is not the same as having one: without a soft edge radius there is nothing to
    // clip with.
    EXPECT_FALSE(band.hasClipMask());
    band.setSoftEdgeRadius(4);
    EXPECT_TRUE(band.hasClipMask());

    const gfx::Image first = band.clipMaskAtScale(0.5);
    // The scale was 0.5 but the mask is 40 wide, so the size handed to the maker is the unscaled
    // frame size and the scale travels separately.
    EXPECT_EQ(first.width(), 40);
    EXPECT_FALSE(band.clipMaskDirty());
    band.clipMask();  // kept at any scale
    band.setFrameRect(Rect(0, 0, 40, 30));  // the same frame again: still clean
    band.clipMaskAtScale(2);
    // Three requests at different scales led to one build, made with the scale of the first.
    // Whoever needs the mask at another scale must mark it dirty first.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rect, Rect(0, 0, 40, 30));
    EXPECT_EQ(requests[0].scale, 0.5);

    // Thickness, radius, bend, soft edge and frame changes all mark it dirty.
    using Change = std::function<void(IFBorder&)>;
    const Change changes[] = {
        [](IFBorder& b) { b.setBorderThickness(b.borderThickness() + 1); },
        [](IFBorder& b) { b.setBorderRoundedRadius(3); },
        [](IFBorder& b) { b.setBorderBend(2); },
        [](IFBorder& b) { b.setSoftEdgeRadius(6); },
        [](IFBorder& b) { b.setFrameRect(Rect(0, 0, 50, 30)); },
    };
    size_t expected = 1;
    for (const Change& change : changes) {
        // An inverted mask is planted before each change, so that finding it null afterwards
        // proves the change dropped it together with the mask itself.
        band.setClipMaskInverted(first);
        change(band);
        EXPECT_TRUE(band.clipMaskDirty());
        EXPECT_TRUE(band.clipMaskInverted().isNull());
        // Asking for the mask rebuilds it and leaves the band clean, so the next change has to set
        // the dirty flag by itself.
        band.clipMask();
        EXPECT_EQ(requests.size(), ++expected);
    }
    band.setSoftEdgeClipMaskMaker(nullptr);
    // Without this the band would go on returning the mask it already has, and the missing maker
    // would not be noticed.
    band.markClipMaskAsDirty();
    EXPECT_TRUE(band.clipMask().isNull());
}

TEST(IFBorderMenu, BorderCoversImageAndDropShadowItems)
{
    using foundation::MenuItem;
    FakeBorderEngine engine;
    IFBorder band(&engine);
    const foundation::Menu menu = band.imageView(nullptr);
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_TRUE(menu.title.isEmpty());
    EXPECT_EQ(menu.items[0].title, "Border Covers Image");
    EXPECT_TRUE(menu.items[1].separator);
    EXPECT_EQ(menu.items[2].title, "Enable Drop Shadow");
    // Validation writes the state and enabled flag into the item it is given, so the tests work on
    // copies of the constant menu's items.
    MenuItem covers = menu.items[0];
    MenuItem shadow = menu.items[2];

    // An opaque band cannot let the photo under it.
    EXPECT_FALSE(covers.enabled);
    EXPECT_FALSE(band.validateMenuItem(covers));
    EXPECT_FALSE(covers.enabled);

    band.setBorderTransparency(0.5);
    EXPECT_TRUE(band.validateMenuItem(covers));
    // The tick means that the band lies over the photo, the opposite of borderForceOutside: on
    // while that is false, off once it is true.
    EXPECT_EQ(covers.state, MenuItem::State::On);
    band.performMenuAction(covers);  // choosing it forces the band outside
    EXPECT_TRUE(band.borderForceOutside());
    // Choosing an item changes the band, and the item shows it only after being validated again.
    band.validateMenuItem(covers);
    EXPECT_EQ(covers.state, MenuItem::State::Off);
    band.performMenuAction(covers);
    EXPECT_FALSE(band.borderForceOutside());

    EXPECT_TRUE(band.validateMenuItem(shadow));
    EXPECT_EQ(shadow.state, MenuItem::State::Off);
    band.performMenuAction(shadow);
    EXPECT_TRUE(band.dropShadow().dropShadowEnabled());
    band.validateMenuItem(shadow);
    band.performMenuAction(shadow);
    EXPECT_FALSE(band.dropShadow().dropShadowEnabled());

    // A menu made now shows the band as it is.
    band.setBorderForceOutside(true);
    band.dropShadow().setDropShadowEnabled(true);
    // The states are filled in when the menu is made, so a menu made now is right even before any
    // validation.
    const foundation::Menu again = band.imageView(nullptr);
    EXPECT_TRUE(again.items[0].enabled);
    EXPECT_EQ(again.items[0].state, MenuItem::State::Off);
    EXPECT_EQ(again.items[2].state, MenuItem::State::On);
}

TEST(IFBorderMenu, TheBuiltMenuShowsAndChangesTheBand)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setBorderTransparency(0.5);
    // The menu works on the band by reference. It is declared after the band and so is destroyed
    // before it.
    std::unique_ptr<QMenu> menu(appkit::MenuBuilder::makeMenu(band.imageView(nullptr), nullptr, band));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Border Covers Image");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[0]->isChecked());

    // Triggering the action runs the whole path from the widget back to the band. The second
    // trigger below undoes it, so the action is a toggle.
    actions[0]->trigger();
    EXPECT_TRUE(band.borderForceOutside());
    // Emitting the signal by hand stands for opening the menu, so no window has to appear.
    Q_EMIT menu->aboutToShow();  // the band validates the items each time the menu opens
    EXPECT_FALSE(actions[0]->isChecked());
    actions[0]->trigger();
    EXPECT_FALSE(band.borderForceOutside());

    actions[2]->trigger();
    EXPECT_TRUE(band.dropShadow().dropShadowEnabled());
    // The item was enabled when the menu was built. Making the band opaque must disable it at the
    // next opening, without building a new menu.
    band.setBorderTransparency(1);  // opaque again
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_FALSE(actions[0]->isEnabled());
}

TEST(IFBorderRequests, PartsReportThroughTheBandToTheEngine)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    engine.resetCounts();
    // The shadow, the gradient and the stroke each pass one request up through the band, which
    // gives the three counted below.
    band.dropShadow().setDropShadowBlur(4);
    band.borderGradient().setGradientAngle(30);
    band.strokeArray()[0]->setStrokeOffset(3);
    EXPECT_EQ(engine.displayRequests, 3);

    IFBorder alone(nullptr);  // no engine: requests go nowhere, nothing breaks
    alone.setBorderThickness(10);
    alone.dropShadow().setDropShadowBlur(4);
    // The missing engine costs the band its requests but not its own work: the uniform style still
    // copies the thickness of 10 to the top bar.
    EXPECT_EQ(alone.borderTopThickness(), 10);
}

}  // namespace
