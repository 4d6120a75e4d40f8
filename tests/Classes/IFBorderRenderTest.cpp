/*
 * Draws bands into small bitmaps and checks the resulting pixels, the masks behind soft edges and
 * the shading formulas. Most drawing tests share a fixture whose band takes its live state,
 * renderer choice and blurred picture from a fake engine; they set the band up, draw into the
 * current bitmap and read single pixels with y running up. A bitmap keeps what was drawn before,
 * so tests that draw several cases replace it between them. The soft-edge tests call the
 * renderer's mask and blur functions directly and compare partial computations with a whole-image
 * result.
 */
#include "BorderTestSupport.h"
#include "IFBorderImageMaskLayer.h"
#include "CGContextAdditions.h"
#include "IFBorder.h"
#include "IFBorderRender.h"
#include "IFBorderStroke.h"
#include "IFDropShadow.h"
#include "IFGradient.h"

#include "ci/BoxConvolution.h"
#include "gfx/Context.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QColor>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Components run from 0 to 1 and the alpha is not premultiplied, while the pixels read back are:
// rgb(1, 0, 0, 0.25) on an empty bitmap gives a red of about 64, not 255.
gfx::Color rgb(double r, double g, double b, double a = 1) { return gfx::Color(gfx::ColorSpace::deviceRGB(), {r, g, b, a}); }

// A band of 20 pixels in a 200 × 160 bitmap: outer (0, 0, 200, 160), opening (20, 20, 160, 120).
// The bitmap starts transparent, so the opening shows as alpha 0.
struct RenderFixture : ::testing::Test {
    // The band keeps working with this engine through a pointer, so the engine is declared first:
    // members are destroyed in reverse order and the band goes before it.
    FakeBorderEngine engine;
    IFBorder band{&engine};
    std::unique_ptr<gfx::Context> context;

    void SetUp() override
    {
        engine.size = Size(200, 160);
        band.setBorderThickness(20);
        band.setFrameRect(Rect(0, 0, 200, 160));
        band.setBorderColor(rgb(1, 0, 0));
        context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
        // A fatal failure in SetUp makes the framework skip the test body, so the tests may use
        // the context without checking it.
        ASSERT_TRUE(context);
    }
    // The colour of the pixel whose lower-left corner is (x, y), y up (premultiplied values).
    QRgb at(int x, int y) const { return context->bitmap().pixel(x, context->height() - 1 - y); }
    int alphaAt(int x, int y) const { return qAlpha(at(x, y)); }
    // Draws on top of whatever the current bitmap holds. The depth check catches a drawing path
    // that saves a graphics state without restoring it, which would leave its clip or shadow
    // active for later drawing.
    void draw(double scale = 1)
    {
        const int depth = context->gStateDepth();
        band.drawBorderInContext(*context, scale);
        EXPECT_EQ(context->gStateDepth(), depth);
    }
    // Every pixel fully opaque or fully transparent.
    bool hasHardEdges() const
    {
        const QImage& image = context->bitmap();
        // A single partial alpha is enough to fail, so the answer says something about edges only
        // when the band was filled with an opaque colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(image.pixel(x, y));
                if (a != 0 && a != 255)
                    return false;
            }
        return true;
    }
};

// Compares colour only. Alpha is left out, so tests where coverage matters check it separately
// with alphaAt.
void expectNear(QRgb pixel, int r, int g, int b, int tolerance = 3)
{
    EXPECT_NEAR(qRed(pixel), r, tolerance);
    EXPECT_NEAR(qGreen(pixel), g, tolerance);
    EXPECT_NEAR(qBlue(pixel), b, tolerance);
}

}  // namespace

// --- outlines -----------------------------------------------------------------------------------

TEST_F(RenderFixture, PlainBandFillsExactlyBetweenOpeningAndFrameWithHardEdges)
{
    draw();
    // The opening spans x 20 to 179 and y 20 to 139, since 20 + 160 = 180 and 20 + 120 = 140.
    // Column 19 is therefore the last band column on the left and column 180 the first on the
    // right, and the four points below are the outermost open pixels.
    expectNear(at(19, 80), 255, 0, 0);
    expectNear(at(0, 0), 255, 0, 0);
    expectNear(at(180, 139), 255, 0, 0);
    for (const Point p : {Point(20, 80), Point(179, 80), Point(100, 20), Point(100, 139)})
        EXPECT_EQ(alphaAt(int(p.x), int(p.y)), 0) << p.x << "," << p.y;
    EXPECT_TRUE(hasHardEdges());
}

TEST_F(RenderFixture, ScaledBandMakesBothRectanglesIntegralBeforeDrawing)
{
    // Outer (0, 0, 400, 320) and opening (30, 30, 340, 260) at 0.25: the opening (7.5, 7.5, 85, 65)
    // grows to the whole pixels (7, 7, 86, 66).
    band.setBorderThickness(30);
    band.setFrameRect(Rect(0, 0, 400, 320));
    // The bitmap has the size of the scaled frame: 400 × 0.25 = 100 and 320 × 0.25 = 80.
    context = gfx::Context::makeBitmap(100, 80, 8, gfx::ColorSpace::deviceRGB());
    draw(0.25);
    // The opening's edges 7.5 and 92.5 move outward to 7 and 93, which leaves columns 7 to 92
    // open. Vertically 7.5 and 72.5 become 7 and 73, so rows 7 to 72 are open. Rounding any edge
    // the other way shifts one of these pairs by a pixel.
    EXPECT_EQ(alphaAt(6, 40), 255);
    EXPECT_EQ(alphaAt(7, 40), 0);
    EXPECT_EQ(alphaAt(92, 40), 0);
    EXPECT_EQ(alphaAt(93, 40), 255);
    EXPECT_EQ(alphaAt(50, 6), 255);
    EXPECT_EQ(alphaAt(50, 7), 0);
    EXPECT_EQ(alphaAt(50, 72), 0);
    EXPECT_EQ(alphaAt(50, 73), 255);
    EXPECT_TRUE(hasHardEdges());
}

TEST_F(RenderFixture, CurvedOpeningsCoverTheCornersAntialiased)
{
    struct Case {
        const char* name;
        double radius;
        double bend;
    };
    const Case cases[] = {{"rounded", 20, 0}, {"barrel", 0, 20}, {"rounded barrel", 12, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are set in each pass, because the band is shared and would otherwise keep
        // the radius or bend of the case before.
        band.setBorderRoundedRadius(c.radius);
        band.setBorderBend(c.bend);
        // A fresh bitmap is needed: band pixels left by the previous shape would still be opaque
        // where this shape's opening should show alpha 0.
        context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
        draw();
        // The opening's corner is band, the middle of its sides still opening.
        EXPECT_EQ(alphaAt(21, 21), 255);
        EXPECT_EQ(alphaAt(178, 138), 255);
        EXPECT_EQ(alphaAt(24, 80), 0);
        EXPECT_EQ(alphaAt(100, 24), 0);
        EXPECT_EQ(alphaAt(100, 80), 0);
        // A curve crosses pixels partway, so some must have an alpha between 0 and 255. A curved
        // outline drawn without antialiasing would pass the probes above but fail here.
        EXPECT_FALSE(hasHardEdges());
    }
}

TEST_F(RenderFixture, BarrelOpeningBulgesBeyondItsInsetCorners)
{
    band.setBorderBend(30);
    const double inset = band.scaledBorderBendInset(1);
    // An inset above 5 puts the probe column, 20 + inset − 2, at 23 or further right, clearly past
    // the plain opening's edge at 20. With a smaller inset the two probes below could not tell a
    // bulge from a straight side.
    ASSERT_GT(inset, 5);
    draw();
    // Near the corner the band reaches the inset rectangle; at mid-height the side bulges out to
    // about inset − bend / 2.
    EXPECT_EQ(alphaAt(int(20 + inset - 2), 24), 255);
    // This is the same column as the probe before, now open at mid-height; a straight side would
    // give both the same alpha.
    EXPECT_EQ(alphaAt(int(20 + inset - 2), 80), 0);
}

// Nothing of the band is drawn here. A blue fill over the whole frame goes through the clip, so
// the pixels that turn blue show exactly the area the clip lets through.
TEST_F(RenderFixture, ClipToInnerPathLimitsDrawingToTheOpening)
{
    band.setBorderRoundedRadius(20);
    // Clips can only be narrowed within a graphics state, so the state is saved first and
    // restoring it is what removes the clip again.
    context->saveGState();
    band.clipToInnerPathAtScale(1, *context);
    context->setFillColor(rgb(0, 0, 1));
    context->fillRect(Rect(0, 0, 200, 160));
    context->restoreGState();
    expectNear(at(100, 80), 0, 0, 255);
    EXPECT_EQ(alphaAt(19, 80), 0);
    // The corner arc has radius 20 around (40, 40). The centre of this pixel, (21.5, 21.5), is
    // about 26 away from that point, so it lies outside the opening.
    EXPECT_EQ(alphaAt(21, 21), 0);  // the rounded corner
}

// --- fills ------------------------------------------------------------------------------------

TEST_F(RenderFixture, GradientFillRunsAcrossTheBandOnly)
{
    IFGradient& gradient = band.borderGradient();
    // Neither gradient colour contains red while the band's own colour is pure red, so any red in
    // a probed pixel would reveal a colour fill below the gradient.
    gradient.setGradientCGColor(rgb(0, 0, 1), 0);
    gradient.setGradientCGColor(rgb(0, 1, 0), 1);
    gradient.setGradientAngle(90);
    gradient.setDrawGradient(true);
    draw();
    const QRgb left = at(2, 80);
    const QRgb right = at(197, 80);
    // Different colours at the two ends show that angle 90 runs the gradient from side to side; a
    // vertical one would give two pixels at the same height the same colour.
    EXPECT_NE(left, right);
    EXPECT_EQ(qRed(left), 0);  // no colour fill under the gradient
    EXPECT_EQ(qAlpha(left), 255);
    EXPECT_EQ(alphaAt(100, 80), 0);
}

TEST_F(RenderFixture, TextureAndMaskLayersDrawThroughTheirInterface)
{
    // The band obtains its texture and mask layers from this maker. Since it produces nothing but
    // FakeBorderLayer, the static casts below are valid; the layers belong to the band, and the
    // raw pointers are good only as long as it lives.
    IFBorder layered(&engine, [](IFBorder&, const Size&) { return std::make_unique<FakeBorderLayer>(); });
    layered.setBorderThickness(20);
    layered.setFrameRect(Rect(0, 0, 200, 160));
    layered.setBorderColor(rgb(1, 0, 0));
    auto* texture = static_cast<FakeBorderLayer*>(layered.borderTexture());
    auto* mask = static_cast<FakeBorderLayer*>(layered.borderMask());
    ASSERT_TRUE(texture && mask);
    texture->paint = rgb(0, 1, 0);
    mask->paint = rgb(0, 0, 1);
    IFBorderStroke& stroke = *layered.strokeArray()[0];
    stroke.setDrawStroke(true);
    stroke.setStrokeColor(rgb(1, 1, 0));
    stroke.setStrokeOffset(0);
    stroke.setStrokeThickness(4);
    stroke.setStrokeAlign(IFBorderStroke::AlignCenter);

    // A visible texture is clipped to the band.
    texture->hidden = false;
    layered.drawBorderInContext(*context, 1);
    expectNear(at(5, 80), 0, 255, 0);
    EXPECT_EQ(alphaAt(100, 80), 0);

    // A visible mask layer draws the whole band itself: no colour, texture or clip, but strokes
    // (which, with the band's thickness given to the mask, run along the frame's edge).
    context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
    mask->hidden = false;
    layered.drawBorderInContext(*context, 1);
    EXPECT_EQ(mask->draws, 1);
    // The counters run on over both drawings. The texture's 1 comes from the first one, so an
    // unchanged value proves that the visible mask layer kept the texture from being drawn again.
    EXPECT_EQ(texture->draws, 1);
    expectNear(at(5, 80), 0, 0, 255);
    expectNear(at(100, 80), 0, 0, 255);
    // Counting pixels avoids depending on the exact place of the stroke. Only pure opaque yellow
    // matches, so antialiased stroke edges add nothing to the count.
    int strokePixels = 0;
    const QImage& image = context->bitmap();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strokePixels += image.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_GT(strokePixels, 100);
}

TEST_F(RenderFixture, ATextureFileIsDrawnOnTheBand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("texture.png"));
    // At 16 pixels the picture is smaller than the frame in both directions, so finding green at
    // (5, 80) as well as at (195, 5) requires the tiles to repeat across it.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(QColor(0, 255, 0));
    ASSERT_TRUE(picture.save(path));

    IFBorder layered(&engine, IFBorderImageMaskLayer::maker());
    layered.setBorderThickness(20);
    layered.setFrameRect(Rect(0, 0, 200, 160));
    layered.setBorderColor(rgb(1, 0, 0));
    auto* texture = static_cast<IFBorderImageMaskLayer*>(layered.borderTexture());
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->isHidden());
    EXPECT_EQ(texture->layer().imageScaleType(), IFLayerImage::kScaleMirroredTile);
    // File name and visibility arrive in one dictionary. Until then the layer is hidden, as
    // checked above, and the band would be drawn with its red colour.
    texture->setLayerAttributes({{QString::fromLatin1(IFLayerImage::kLayerFilename), path},
                                 {QString::fromLatin1(IFLayer::kLayerVisible), true}});
    ASSERT_TRUE(texture->isValidLayer());
    ASSERT_FALSE(texture->isHidden());
    // The tiled texture covers the band's whole frame.
    EXPECT_EQ(texture->layer().layerFrame(), Rect(0, 0, 200, 160));

    layered.drawBorderInContext(*context, 1);
    expectNear(at(5, 80), 0, 255, 0);
    expectNear(at(195, 5), 0, 255, 0);
    EXPECT_EQ(alphaAt(100, 80), 0);
    // The band's dictionary carries the texture layer with its file.
    const QVariantMap stored = layered.attributes().value(QString::fromLatin1(kIFAttributeBorderTextureLayer)).toMap();
    EXPECT_EQ(stored.value(QString::fromLatin1(IFLayerImage::kLayerFilename)).toString(), path);
}

TEST_F(RenderFixture, SoftEdgedBandFadesIntoTheOpening)
{
    // For radius 8 the opening (20, 20, 160, 120) shrinks by 9 to (29, 29, 142, 102) before
    // blurring. Column 29 is thus the middle of the fade with roughly half the alpha, while 24
    // lies on the stronger side, 34 on the weaker one and 40 beyond its end.
    band.setSoftEdgeRadius(8);
    draw();
    // The drawing leaves its mask in the band and clears the dirty flag, so a later drawing with
    // the same settings can use the mask again.
    ASSERT_FALSE(band.clipMaskInverted().isNull());
    EXPECT_FALSE(band.clipMaskDirty());
    // The colour fills all of the frame; the mask makes the band opaque at its outside and lets it
    // fade out over the opening's margin (shrunk by 9 pixels before the blur).
    expectNear(at(2, 80), 255, 0, 0);
    EXPECT_EQ(alphaAt(2, 80), 255);
    const int edge = alphaAt(29, 80);
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);
    EXPECT_GT(alphaAt(24, 80), edge);
    EXPECT_LT(alphaAt(34, 80), edge);
    EXPECT_EQ(alphaAt(40, 80), 0);
    EXPECT_EQ(alphaAt(100, 80), 0);

    // A soft-edged band with a visible texture draws no colour fill under it.
    IFBorder textured(&engine, [](IFBorder&, const Size&) { return std::make_unique<FakeBorderLayer>(); });
    textured.setBorderThickness(20);
    textured.setFrameRect(Rect(0, 0, 200, 160));
    textured.setSoftEdgeRadius(8);
    auto* texture = static_cast<FakeBorderLayer*>(textured.borderTexture());
    texture->hidden = false;
    context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
    textured.drawBorderInContext(*context, 1);  // the texture paints nothing
    EXPECT_EQ(texture->draws, 1);
    // The fake layer was called but left the bitmap alone, so alpha 0 at a place deep inside the
    // band means that no colour was filled either.
    EXPECT_EQ(alphaAt(2, 80), 0);
}

TEST_F(RenderFixture, SoftEdgedFillIsTheColourThroughTheWholeMask)
{
    // However the fill is split up, it must equal the colour filled through the mask in one go.
    struct Case {
        const char* name;
        double radius;
        double bend;
        double scale;
    };
    const Case cases[] = {{"plain", 0, 0, 1}, {"rounded", 15, 0, 1}, {"barrel", 0, 12, 1}, {"scaled", 10, 8, 0.5}};
    band.setSoftEdgeRadius(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        band.setBorderRoundedRadius(c.radius);
        band.setBorderBend(c.bend);
        context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
        draw(c.scale);
        // The reference below clips to this mask, so the band must have made one during the
        // drawing.
        ASSERT_FALSE(band.clipMaskInverted().isNull());
        auto expected = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
        // At scale 0.5 the frame covers (0, 0, 100, 80) of the bitmap; the rest must stay
        // transparent in both pictures.
        const Rect frame = c.scale != 1 ? Rect(0, 0, 200 * c.scale, 160 * c.scale) : Rect(0, 0, 200, 160);
        // Using the band's own mask here limits the test to the way the colour is filled: a
        // wrongly shaped mask would affect both pictures alike.
        expected->clipToMask(frame, band.clipMaskInverted());
        expected->setFillColor(band.borderColor());
        expected->fillRect(frame);
        // The comparison has no tolerance, so a seam or a pixel covered twice between parts of a
        // split fill fails even if it is one level off.
        EXPECT_EQ(context->bitmap(), expected->bitmap());
    }
}

TEST_F(RenderFixture, FrostedGlassShowsTheEnginesPictureOverTheTintedFill)
{
    // A green picture exactly under a 160 × 120 photo at (20, 20) that reaches under the band.
    QImage green(200, 160, QImage::Format_RGBA8888_Premultiplied);
    green.fill(QColor(0, 255, 0));
    engine.blurredImage = gfx::Image(green, gfx::ColorSpace::deviceRGB());
    engine.scaledSize = Size(200, 160);
    engine.visibleOrigin = Point(0, 0);
    band.setDrawBorderEffects(true);
    band.setEffectsBlurEnabled(false);
    band.setEffectsColorEnabled(false);
    // An effects opacity of 0.75 leaves the red tint an alpha of 0.25. Premultiplied, the tint is
    // 64; green at 0.75 over it leaves 64 × 0.25 = 16 of the red and adds 255 × 0.75 = 191 of
    // green.
    band.setEffectsOpacity(0.75);

    for (const bool software : {false, true}) {
        SCOPED_TRACE(software ? "software" : "preview");
        engine.softwareRenderer = software;
        // Clearing the list lets each pass count its own requests, and marking the picture dirty
        // makes the band ask again instead of using the one kept from the pass before.
        engine.blurRequests.clear();
        band.setEffectsImageDirty(true);
        context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
        draw();
        ASSERT_EQ(engine.blurRequests.size(), 1u);
        // With blur and colour effects switched off the engine is still asked for a picture, but
        // with neutral values: no blur, saturation unchanged and no vibrancy.
        EXPECT_EQ(engine.blurRequests[0].radius, 0);
        EXPECT_EQ(engine.blurRequests[0].saturation, 1);
        EXPECT_EQ(engine.blurRequests[0].vibrancy, 0);
        EXPECT_FALSE(band.effectsImageDirty());
        // The two renderer modes must give the same pixels by different means: the preview path
        // leaves a layer behind in the renderer, the software path leaves none.
        EXPECT_EQ(band.render().effectsCGLayer() != nullptr, !software);
        // Tint red at alpha 0.25, then green at 0.75 over it (premultiplied).
        expectNear(at(5, 80), 16, 191, 0, 4);
        EXPECT_EQ(alphaAt(100, 80), 0);
    }
    // Kept until marked dirty.
    draw();
    EXPECT_EQ(engine.blurRequests.size(), 1u);

    // No picture from the engine: the tinted fill alone, and the next drawing asks again.
    engine.blurredImage = gfx::Image();
    band.setEffectsImageDirty(true);
    draw();
    // The first of the two drawings went over the earlier green picture. A fresh bitmap is needed
    // for the second, so that its alpha comes from the tint alone.
    context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
    draw();
    // One request came from the software pass and one from each of the two drawings without a
    // picture. Had the empty answer been kept, the count would have stopped at 2.
    EXPECT_EQ(engine.blurRequests.size(), 3u);
    // The tint's alpha of 0.25 gives 0.25 × 255 = 63.75, which rounds to 64.
    EXPECT_EQ(alphaAt(5, 80), 64);
}

// --- shadows ----------------------------------------------------------------------------------

TEST_F(RenderFixture, ShadowsAreSkippedInLiveUpdate)
{
    IFDropShadow& shadow = band.dropShadow();
    shadow.setDropShadowEnabled(true);
    shadow.setDropShadowColor(rgb(0, 0, 0, 1));
    shadow.setDropShadowBlur(4);
    // Without an offset the shadow spreads evenly to both sides of an edge, so a probe beside the
    // left edge sees it regardless of a direction.
    shadow.setDropShadowOffset(0);

    // An inner shadow is cast by the band into the opening and an outer one by the opening onto
    // the band, so each case names the place where darkening may show. Live update must suppress
    // both.
    struct Case {
        bool inner;
        bool live;
        bool shadowInOpening;
        bool shadowOnBand;
    };
    const Case cases[] = {
        {true, false, true, false},
        {true, true, false, false},
        {false, false, false, true},
        {false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inner " << c.inner << " live " << c.live);
        shadow.setDropShadowInner(c.inner);
        engine.liveUpdate = c.live;
        context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
        draw();
        // Column 21 is the second pixel of the opening and within reach of a blur of 4. The centre
        // and the band's outside, probed next, are too far from the edge to be touched.
        EXPECT_EQ(alphaAt(21, 80) > 0, c.shadowInOpening);
        EXPECT_EQ(alphaAt(100, 80), 0);
        // The outer shadow falls from the opening onto the band: darker red near the inner edge.
        EXPECT_EQ(qRed(at(18, 80)) < 250, c.shadowOnBand);
        EXPECT_GT(qRed(at(2, 80)), 250);
    }
}

TEST_F(RenderFixture, ShadowsDrawnNearTheBandMatchTheShadowOfTheWholeBand)
{
    // The renderer computes shadows only around the band's edges; the result must be what one
    // drawing of the whole shape with its shadow gives, without seams.
    IFDropShadow& shadow = band.dropShadow();
    shadow.setDropShadowEnabled(true);
    shadow.setDropShadowColor(rgb(0, 0, 0, 0.8));
    shadow.setDropShadowBlur(6);
    shadow.setDropShadowOffset(3);
    band.setBorderColor(rgb(0.2, 0.6, 0.9));
    band.setBorderRoundedRadius(12);
    const Rect outer(0, 0, 200, 160);
    const Rect inner(20, 20, 160, 120);
    // Builds the expected picture without any shortcut, drawing complete shapes with the context's
    // own shadow. The inner case is a single fill; the outer case needs the plain band first and
    // the opening's shadow on top.
    const auto reference = [&](bool m_inner) {
        auto c = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
        c->setShadowWithColor(shadow.dropShadowOffsetAsSizeUsingScale(1), 6, shadow.dropShadowColor());
        c->beginPath();
        CGContextAddRoundedRect(*c, 12, inner);
        c->addRect(outer);
        if (m_inner) {
            c->setFillColor(band.borderColor());
            // Both outlines are in one path, and the even-odd rule fills just the ring between
            // them. The ring therefore casts its shadow into the opening.
            c->eoFillPath();
            return c;
        }
        // Zero blur and an empty colour switch the shadow off again, so the band itself is filled
        // without one.
        c->setShadowWithColor(Size(0, 0), 0, gfx::Color());
        c->setFillColor(band.borderColor());
        c->eoFillPath();
        c->saveGState();
        c->beginPath();
        CGContextAddRoundedRect(*c, 12, inner);
        c->addRect(outer);
        // Clipping to the ring keeps the opening's own fill out of the picture. Only the shadow
        // that falls from it onto the band remains.
        c->eoClip();
        c->setShadowWithColor(shadow.dropShadowOffsetAsSizeUsingScale(1), 6, shadow.dropShadowColor());
        c->setFillColor(shadow.dropShadowColor());
        c->beginPath();
        CGContextAddRoundedRect(*c, 12, inner);
        c->fillPath();
        c->restoreGState();
        return c;
    };
    for (const bool m_inner : {true, false}) {
        SCOPED_TRACE(m_inner ? "inner" : "outer");
        shadow.setDropShadowInner(m_inner);
        context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
        draw();
        const auto expected = reference(m_inner);
        int worst = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb a = context->bitmap().pixel(x, y);
                const QRgb b = expected->bitmap().pixel(x, y);
                // Keeps the largest difference found in any channel of any pixel, alpha included,
                // so a narrow seam is not averaged away.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        // One level of 255 is allowed for rounding. The checks after it are needed because two
        // pictures that both lack the shadow would match as well.
        EXPECT_LE(worst, 1);
        // The shadow is there at all: in the opening, or on the band along its inner edge.
        if (m_inner)
            EXPECT_GT(alphaAt(24, 80), 0);
        else
            EXPECT_NE(at(18, 80), at(2, 80));
    }
}

// With a rounded opening the shadow must still stop at its edge: the band darkens at column 18,
// while column 22, just inside the opening at mid-height, stays transparent.
TEST_F(RenderFixture, OuterShadowOfARoundedBandStaysInTheBandsArea)
{
    band.setBorderRoundedRadius(20);
    IFDropShadow& shadow = band.dropShadow();
    shadow.setDropShadowEnabled(true);
    shadow.setDropShadowInner(false);
    shadow.setDropShadowColor(rgb(0, 0, 0, 1));
    shadow.setDropShadowOffset(0);
    draw();
    EXPECT_LT(qRed(at(18, 80)), 250);
    EXPECT_EQ(alphaAt(100, 80), 0);
    EXPECT_EQ(alphaAt(22, 80), 0);
}

// --- bevel and 3D frame -----------------------------------------------------------------------

TEST(IFBorderRenderShading, BevelFaceBrightness)
{
    struct Case {
        double v;
        double intensity;
        IFBorderRender::BevelFaces expected;
    };
    // The first row is what a white band at intensity 0.5 gives, and the bevel drawing test below
    // expects the same four numbers as pixels. The second shows that a value of 0 at intensity 0
    // does not give black faces.
    const Case cases[] = {
        {1.0, 0.5, {0.8235, 0.8553, 0.6889, 0.9383}},
        {0.0, 0.0, {0.1071, 0.0914, 0.1, 0.1371}},
        {0.5, 1.0, {0.5168, 0.5172, 0.1159, 0.5278}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v " << c.v << " intensity " << c.intensity);
        const IFBorderRender::BevelFaces f = IFBorderRender::bevelFaceBrightness(c.v, c.intensity);
        EXPECT_NEAR(f.left, c.expected.left, 1e-4);
        EXPECT_NEAR(f.right, c.expected.right, 1e-4);
        EXPECT_NEAR(f.top, c.expected.top, 1e-4);
        EXPECT_NEAR(f.bottom, c.expected.bottom, 1e-4);
    }
}

// Intensity 0.5 is the neutral point where the alpha passes through unchanged. Lower values weaken
// it and higher ones strengthen it, up to 2, where the tested non-zero alphas become fully opaque.
TEST(IFBorderRenderShading, AlphaWithIntensity)
{
    for (const double a : {0.0, 0.1, 0.25, 0.55, 1.0})
        EXPECT_DOUBLE_EQ(IFBorderRender::alphaWithIntensity(0.5, a), a);
    EXPECT_NEAR(IFBorderRender::alphaWithIntensity(0, 0.55), 0.3793, 1e-4);
    // At intensity 1 an alpha of 0.4 becomes 0.8 / 1.4, about 0.571. The formula raises the alpha
    // but cannot take it past 1.
    for (const double a : {0.1, 0.4, 0.55})
        EXPECT_NEAR(IFBorderRender::alphaWithIntensity(1, a), 2 * a / (1 + a), 1e-12);
    for (const double a : {0.01, 0.25, 1.0})
        EXPECT_DOUBLE_EQ(IFBorderRender::alphaWithIntensity(2, a), 1.0);
    // Zero is the exception at the top of the range: what was invisible stays invisible however
    // high the intensity.
    EXPECT_EQ(IFBorderRender::alphaWithIntensity(2, 0), 0);
}

TEST_F(RenderFixture, BevelShadesItsFourFacesAndCastsARingShadow)
{
    // A white bevel of 10 pixels inside the opening (20, 20, 160, 120), intensity 0.5.
    band.setDrawBorderBeveled(true);
    // The ring takes up x 20 to 30 and 170 to 180, and y 20 to 30 and 130 to 140. The probes at
    // 24, 175, 135 and 24 lie well inside one face each, away from the corners where faces meet.
    band.setBorderBeveledThickness(10);
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "final");
        engine.liveUpdate = live;
        context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
        draw();
        // Turns a brightness between 0 and 1 into a channel value, for example 0.8235 × 255 =
        // 209.99, rounded to 210.
        const auto grey = [](double b) { return int(std::lround(b * 255)); };
        // The faces must look the same in both passes: live update drops the ring's shadow but not
        // the shading.
        expectNear(at(24, 80), grey(0.8235), grey(0.8235), grey(0.8235));
        expectNear(at(175, 80), grey(0.8553), grey(0.8553), grey(0.8553));
        expectNear(at(100, 135), grey(0.6889), grey(0.6889), grey(0.6889));
        expectNear(at(100, 24), grey(0.9383), grey(0.9383), grey(0.9383));
        // The ring's shadow reaches onto the photo side only when not in live update.
        EXPECT_EQ(alphaAt(31, 80) > 0, !live);
        EXPECT_EQ(alphaAt(100, 80), 0);
    }
}

TEST_F(RenderFixture, ThreeDFrameAccentsDependOnTheBandsLightness)
{
    // A 40-pixel band so the faces are wide; probes on the right half, where the highlights have
    // faded out, show the plain accents.
    band.setBorderThickness(40);
    band.setDrawBorder3DFrame(true);
    struct Case {
        const char* name;
        gfx::Color color;
        int top;     // red channel of the top face, right half
        int bottom;  // red channel of the bottom face, right half
        bool litLeft;
    };
    // White can only be darkened, so its top face falls to 242 and its bottom face to 249.
    // Mid-grey keeps 128 on top, and its bottom face is lifted 5 percent towards white: 0.5 × 0.95
    // + 0.05 = 0.525, or 134.
    const Case cases[] = {
        {"white", rgb(1, 1, 1), int(std::lround(255 * 0.95)), int(std::lround(255 * 0.975)), false},
        {"grey", rgb(0.5, 0.5, 0.5), 128, int(std::lround(255 * (0.5 * 0.95 + 0.05))), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        band.setBorderColor(c.color);
        context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
        draw();
        EXPECT_NEAR(qRed(at(150, 150)), c.top, 2);
        EXPECT_NEAR(qRed(at(150, 10)), c.bottom, 2);
        // The left face is lit towards the top (white stays white).
        EXPECT_EQ(qRed(at(5, 130)) > qRed(at(5, 60)), c.litLeft);
        EXPECT_EQ(alphaAt(100, 80), 0);
    }

    // A rounded band gets no 3D frame: the same pixels as without it.
    band.setBorderRoundedRadius(10);
    context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
    draw();
    // The context, and its bitmap with it, is replaced before the comparison, so the pixels are
    // copied out first.
    const QImage with = context->bitmap().copy();
    band.setDrawBorder3DFrame(false);
    context = gfx::Context::makeBitmap(200, 160, 8, gfx::ColorSpace::deviceRGB());
    draw();
    EXPECT_EQ(context->bitmap(), with);
}

TEST_F(RenderFixture, ThreeDFrameOfABarrelBandFollowsTheCurvedOpening)
{
    band.setBorderThickness(40);
    band.setBorderBend(20);
    // This grey is drawn as 128, so a red channel above 140 at the upper left has to come from the
    // frame's highlight.
    band.setBorderColor(rgb(0.5, 0.5, 0.5));
    band.setDrawBorder3DFrame(true);
    draw();
    // Lit on the left, near the top; untouched in the opening.
    EXPECT_GT(qRed(at(10, 150)), 140);
    EXPECT_EQ(alphaAt(100, 80), 0);
}

// --- strokes ----------------------------------------------------------------------------------

TEST_F(RenderFixture, StrokesAreDrawnLastFirst)
{
    // Index 0 must end up on top. Both strokes share offset and thickness and would cover the same
    // pixels, so the colour left at (10, 80), halfway across the band, tells which one was drawn
    // last.
    IFBorderStroke& first = *band.strokeArray()[0];
    first.setDrawStroke(true);
    first.setStrokeColor(rgb(0, 0, 1));
    first.setStrokeOffset(10);
    first.setStrokeThickness(4);
    auto second = std::make_unique<IFBorderStroke>();
    second->setStrokeColor(rgb(0, 1, 0));
    second->setStrokeOffset(10);
    second->setStrokeThickness(4);
    // The band takes ownership of the stroke here, and the local pointer is empty afterwards.
    band.addStroke(std::move(second));
    draw();
    expectNear(at(10, 80), 0, 0, 255);
}

// --- soft-edge masks --------------------------------------------------------------------------

TEST(IFBorderSoftEdge, MaskOfAScaledBandStartsAtItsOuterCorner)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setBorderThickness(100);
    band.setSoftEdgeRadius(8);
    // The mask counts from the frame's corner, not from the origin. If (40, 60) were not
    // subtracted, the opening would lie 20 pixels too far right and 30 too high at scale 0.5.
    const Rect frame(40, 60, 1000, 800);
    band.setFrameRect(frame);
    const gfx::Image mask = band.render().createSoftEdgeClipMaskInRect(frame, frame.size, 0.5);
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(mask.width(), 500);
    EXPECT_EQ(mask.height(), 400);
    // Opening (140, 160, 800, 600) shrunk by 9: (149, 169, 782, 582); at 0.5 relative to the outer
    // corner that is (54.5, 54.5, 391, 291), made integral (54, 54, 392, 292). Blurred by radius 4
    // (box 5, three passes: 6 pixels each way).
    const QImage& grey = mask.qimage();
    // Rows in the image run from the top, so a height counted from below is turned round: 0
    // becomes row 399 of 400.
    const auto value = [&grey](int x, int yUp) { return qGray(grey.pixel(x, grey.height() - 1 - yUp)); };
    EXPECT_EQ(value(2, 2), 255);
    // White stands for the band and black for the opening. The edge at 54 spreads by 6 pixels each
    // way, so column 47 is still fully white and column 61 fully black, with about half the
    // brightness at 54 itself.
    EXPECT_EQ(value(47, 200), 255);
    EXPECT_EQ(value(250, 200), 0);
    EXPECT_EQ(value(61, 200), 0);
    const int edge = value(54, 200);
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);
}

TEST(IFBorderSoftEdge, NewPixelSizeReplacesTheMaskBitmapWithOneLogLine)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setSoftEdgeRadius(4);
    band.setFrameRect(Rect(0, 0, 200, 100));
    LogCapture log;
    band.render().createSoftEdgeClipMaskInRect(band.frameRect(), band.frameRect().size, 1);
    band.render().createSoftEdgeClipMaskInRect(band.frameRect(), band.frameRect().size, 1);
    // The first call creates the bitmap and the second finds one of the right size; neither may
    // log. Replacing a bitmap of another size is what produces the line.
    EXPECT_TRUE(LogCapture::lines().isEmpty());
    const gfx::Image half = band.render().createSoftEdgeClipMaskInRect(band.frameRect(), band.frameRect().size, 0.5);
    EXPECT_EQ(half.width(), 100);
    // The kept bitmap follows the latest request, 200 × 0.5 by 100 × 0.5, rather than staying at
    // the larger size.
    EXPECT_EQ(band.render().clipMaskContextSize(), Size(100, 50));
    ASSERT_EQ(LogCapture::lines().size(), 1);
    EXPECT_TRUE(LogCapture::lines()[0].startsWith("IFBorderRender.createSoftEdgeClipMask: context size mismatch"));
}

// The two bands differ in nothing but the rounding. At (15, 15), five pixels in from the opening's
// corner at (10, 10), the rounded mask must be clearly brighter, while the centre is black in
// both.
TEST(IFBorderSoftEdge, RoundedMaskKeepsTheOpeningsCornersInTheBand)
{
    FakeBorderEngine engine;
    IFBorder plain(&engine);
    plain.setBorderThickness(10);
    plain.setSoftEdgeRadius(2);
    plain.setFrameRect(Rect(0, 0, 80, 60));
    IFBorder rounded(&engine);
    rounded.setBorderThickness(10);
    rounded.setSoftEdgeRadius(2);
    rounded.setBorderRoundedRadius(15);
    rounded.setFrameRect(Rect(0, 0, 80, 60));
    const gfx::Image a = plain.render().createSoftEdgeClipMaskInRect(plain.frameRect(), plain.frameRect().size, 1);
    const gfx::Image b = rounded.render().createSoftEdgeClipMaskInRect(rounded.frameRect(), rounded.frameRect().size, 1);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    const auto value = [](const gfx::Image& m, int x, int yUp) { return qGray(m.qimage().pixel(x, m.height() - 1 - yUp)); };
    EXPECT_GT(value(b, 15, 15), value(a, 15, 15) + 50);
    EXPECT_EQ(value(a, 40, 30), 0);
    EXPECT_EQ(value(b, 40, 30), 0);
}

// A frame without width leaves no pixels for a mask. The renderer answers with a null image and a
// log message, so callers have to check for null even when a soft edge radius is set.
TEST(IFBorderSoftEdge, ZeroWidthBandGivesNoMaskAndALogLine)
{
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setSoftEdgeRadius(4);
    band.setFrameRect(Rect(0, 0, 0, 100));
    LogCapture log;
    EXPECT_TRUE(band.render().createSoftEdgeClipMaskInRect(band.frameRect(), band.frameRect().size, 1).isNull());
    EXPECT_FALSE(LogCapture::lines().isEmpty());
}

TEST(IFBorderSoftEdge, BlurUsesTheBoxSizeOfItsRadiusAndRefusesWhatItCannotBlur)
{
    // A vertical step from black to white at x = 50: three passes of a box of side d spread it
    // over 3 × (d − 1) / 2 pixels on each side.
    QImage step(100, 10, QImage::Format_Grayscale8);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x)
            step.scanLine(y)[x] = x < 50 ? 0 : 255;
    const gfx::Image image(step, gfx::ColorSpace::deviceGray());
    struct Case {
        double radius;
        int reach;  // how far the step spreads: under 3 × (box side − 1) / 2, the last values round to 0
    };
    // Radii 1 and 2 share the reach of 3. For radius 5 the reach is 6, as three passes of a box of
    // side 5 give 3 × 4 / 2 = 6: column 43 is still black, 44 to 55 form the ramp and 56 is white
    // again.
    const Case cases[] = {{1, 3}, {2, 3}, {5, 6}, {10, 11}, {20, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const gfx::Image blurred = IFBorderRender::imageByApplyingBlurToImageMask(image, c.radius);
        ASSERT_FALSE(blurred.isNull());
        const uchar* row = blurred.qimage().constScanLine(5);
        EXPECT_GT(row[50 - c.reach], 0);
        EXPECT_EQ(row[49 - c.reach], 0);
        EXPECT_LT(row[49 + c.reach], 255);
        EXPECT_EQ(row[50 + c.reach], 255);
    }

    LogCapture log;
    // A radius of zero, or one too small to matter, gives null without a message, since there is
    // simply nothing to blur. A null source is treated as an error and logged.
    EXPECT_TRUE(IFBorderRender::imageByApplyingBlurToImageMask(image, 0).isNull());
    EXPECT_TRUE(IFBorderRender::imageByApplyingBlurToImageMask(image, 1e-8).isNull());
    EXPECT_TRUE(LogCapture::lines().isEmpty());
    EXPECT_TRUE(IFBorderRender::imageByApplyingBlurToImageMask(gfx::Image(), 4).isNull());
    ASSERT_EQ(LogCapture::lines().size(), 1);
    EXPECT_TRUE(LogCapture::lines()[0].startsWith("*** error: invalid size: (0.00 x 0.00). Both dimensions must be >= 1: 0x"));
}

TEST(IFBorderSoftEdge, BlurInBandsEqualsTheWholeBlur)
{
    // Noise differs from row to row, so a row that is lost, repeated or blurred with the wrong
    // neighbours where two bands meet changes the result. A flat picture would hide that.
    QImage noise(173, 700, QImage::Format_Grayscale8);
    uint32_t state = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            // The fixed seed produces the same picture on every run. The unsigned product wraps at
            // 32 bits, which is well defined, and the highest byte becomes the pixel.
            state = state * 1664525u + 1013904223u;
            noise.scanLine(y)[x] = uchar(state >> 24);
        }
    const gfx::Image image(noise, gfx::ColorSpace::deviceGray());
    for (const double radius : {1.0, 5.0, 12.0}) {
        SCOPED_TRACE(radius);
        const gfx::Image banded = IFBorderRender::blurInBands(image, radius);
        const gfx::Image whole = ci::BoxConvolution::threePassBlur(image, radius);
        ASSERT_FALSE(banded.isNull());
        ASSERT_FALSE(whole.isNull());
        EXPECT_EQ(banded.qimage(), whole.qimage());
    }
}

// Blurring only around the edge is valid because a blur leaves areas of a single value unchanged.
// The result must therefore equal a blur of the whole mask exactly.
TEST(IFBorderSoftEdge, BlurNearTheEdgeEqualsTheWholeBlur)
{
    // A white mask with a black rounded opening inside (40, 30, 200, 150).
    auto context = gfx::Context::makeBitmap(300, 220, 8, gfx::ColorSpace::deviceGray());
    ASSERT_TRUE(context);
    context->setGrayFillColor(1, 1);
    context->fillRect(Rect(0, 0, 300, 220));
    context->setGrayFillColor(0, 1);
    context->beginPath();
    CGContextAddRoundedRect(*context, 25, Rect(40, 30, 200, 150));
    context->fillPath();
    const gfx::Image mask = context->makeImage();
    for (const double radius : {2.0, 9.0}) {
        SCOPED_TRACE(radius);
        // The first rectangle bounds the black shape. The second is inset by its corner radius, 40
        // + 25 = 65 and 200 − 2 × 25 = 150, so its corners are the centres of the arcs. It lies at
        // least 25 pixels from the outline, further than either blur reaches, and is plain black.
        const gfx::Image near = IFBorderRender::blurMaskNearEdge(mask, radius, Rect(40, 30, 200, 150), Rect(65, 55, 150, 100));
        const gfx::Image whole = ci::BoxConvolution::threePassBlur(mask, radius);
        ASSERT_FALSE(near.isNull());
        // Comparing two QImages takes their format into account too, so the whole blur is
        // converted to 8-bit grey first.
        EXPECT_EQ(near.qimage(), whole.qimage().convertToFormat(QImage::Format_Grayscale8));
    }
}

TEST(IFBorderSoftEdge, TheBandsOwnRendererMakesItsKeptClipMask)
{
    // Nothing is installed anywhere: the band builds the mask with its own renderer.
    FakeBorderEngine engine;
    IFBorder band(&engine);
    band.setBorderThickness(10);
    band.setSoftEdgeRadius(3);
    band.setFrameRect(Rect(0, 0, 60, 40));
    // No drawing has taken place before this call: the mask is made from the band's frame,
    // thickness and soft edge alone. Its size is the scaled frame, 60 × 0.5 by 40 × 0.5.
    const gfx::Image mask = band.clipMaskAtScale(0.5);
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(mask.width(), 30);
    EXPECT_EQ(mask.height(), 20);
}
