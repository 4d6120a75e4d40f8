// Every mask kind applied to an image layer: the layer's bitmap probed at 8 bits (preview) and 16
// bits (software renderer), at full size and at half size.
#include <gtest/gtest.h>

#include "CanvoraTestSupport.h"
#include "IFLayerImage.h"
#include "IFMaskColor.h"
#include "IFMaskGradient.h"
#include "IFMaskLuminance.h"
#include "IFMaskPaint.h"
#include "IFMaskShape.h"
#include "MaskMarkerFakes.h"

#include <QImage>

#include <cmath>
#include <functional>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Picture, layer and content all share this size, so a probe given in layer pixels is also a pixel
// of the picture.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

// Black on the left half, then a blue band, then white on the right quarter.
gfx::Image probePicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    for (int x = 0; x < kWidth; ++x) {
        // The bands cover x 0 to 99, 100 to 149 and 150 to 199, so probes at x = 50, 125 and 175
        // stand well inside one colour each and never on a seam.
        const QColor colour = x < 100 ? QColor(0, 0, 0) : x < 150 ? QColor(0, 85, 170) : QColor(255, 255, 255);
        for (int y = 0; y < kHeight; ++y)
            image.setPixelColor(x, y, colour);
    }
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

struct Probe {
    Point at;      // layer pixels, y up
    double alpha;  // how much of the layer shows
};

// One mask kind with the opacities expected of the layer under it. The mask comes from a factory
// because each layer takes ownership of its own, and a case is run on several layers.
struct MaskCase {
    const char* name;
    std::function<std::unique_ptr<IFMask>()> make;
    std::vector<Probe> probes;
    // What the canvas does once the layer holds the mask.
    std::function<void(IFMask&)> afterAdding = [](IFMask&) {};
};

// Masks are set up before a layer takes them; a listener keeps their announcements off the log.
template <typename Mask>
std::unique_ptr<Mask> quietMask()
{
    // Being static, the listener outlives every mask that holds its address; there is one for each
    // mask type the template is used with.
    static canvoratest::RecordingMaskDelegate listener;
    auto mask = std::make_unique<Mask>();
    mask->setDelegate(&listener);
    return mask;
}

std::unique_ptr<IFMask> gradientMask()
{
    auto mask = quietMask<IFMaskGradient>();
    // The ramp runs along y = 50 from x = 20 to x = 60. The probe at x = 10 lies before it (0), x
    // = 40 is halfway, (40 - 20) / (60 - 20) = 0.5, and x = 150 is past the end (1).
    mask->setMaskAttributes({{IFMaskGradient::kLayerMaskStartPoint, QStringLiteral("{20, 50}")},
                             {IFMaskGradient::kLayerMaskEndPoint, QStringLiteral("{60, 50}")}});
    return mask;
}

std::unique_ptr<IFMask> shapeMask(int shape)
{
    auto mask = quietMask<IFMaskShape>();
    mask->setShape(shape);
    // Both shapes get all the attributes. The rectangle spans x 100 to 180 and y 20 to 80, the
    // ellipse x 70 to 130 and y 30 to 70, so a probe at (140, 90) or (100, 80) lies just above its
    // shape. With no feather, the probes expect only 0 or 1.
    mask->setMaskAttributes({{IFMaskShape::kLayerMaskCropRect, QStringLiteral("{{100, 20}, {80, 60}}")},
                             {IFMaskShape::kLayerMaskCenter, QStringLiteral("{100, 50}")},
                             {IFMaskShape::kLayerMaskRadii, QStringLiteral("{30, 20}")},
                             {IFMaskShape::kLayerMaskFeather, 0.0f}});
    return mask;
}

// The paint tool's pixels: black paint over the left half.
void paintLeftHalf(IFMask& mask)
{
    canvoratest::MaskCanvasView view;
    auto* tool = dynamic_cast<canvoratest::FakePaintMarker*>(mask.selectionMarkerWithView(view));
    // A failed ASSERT returns from this helper only; the calling test still goes on to its probes.
    ASSERT_TRUE(tool);
    // The transparent backing stretches the painted image to the whole layer, so the right half is
    // explicitly unpainted rather than outside the image.
    const ci::Image clear = ci::Image::imageWithColor(ci::Color(0, 0, 0, 0)).imageByCroppingToRect(Rect(0, 0, kWidth, kHeight));
    tool->full = ci::Image::imageWithColor(ci::Color(0, 0, 0, 1))
                     .imageByCroppingToRect(Rect(0, 0, kWidth / 2, kHeight))
                     .imageByCompositingOverImage(clear);
    // The pixels must be in place before this announcement. Only the full image is set, so the
    // marker's maskImageAtScale answers an empty image at any scale.
    mask.selectionMarkerChanged(tool);
}

// With false the white band is cut, with true the black one; the blue band has to survive both.
std::unique_ptr<IFMask> luminanceMask(bool shadows)
{
    auto mask = quietMask<IFMaskLuminance>();
    mask->setMaskShadows(shadows);
    return mask;
}

// Covers the blue band, whose hue is 210.
std::unique_ptr<IFMask> colourMask()
{
    auto mask = quietMask<IFMaskColor>();
    // The components times 255 are 0, 85 and 170, the colour of the band in probePicture.
    mask->setHueColor(gfx::Color(gfx::ColorSpace::deviceRGB(), {0, 1.0 / 3, 2.0 / 3, 1}));
    return mask;
}

std::vector<MaskCase> maskCases()
{
    return {
        {"gradient", gradientMask, {{{10, 50}, 0}, {{40, 50}, 0.5}, {{150, 50}, 1}}},
        {"rectangle", [] { return shapeMask(IFMaskShape::kShapeRectangle); }, {{{140, 50}, 0}, {{50, 50}, 1}, {{140, 90}, 1}}},
        {"ellipse", [] { return shapeMask(IFMaskShape::kShapeEllipse); }, {{{100, 50}, 0}, {{20, 20}, 1}, {{100, 80}, 1}}},
        {"highlights", [] { return luminanceMask(false); }, {{{175, 50}, 0}, {{50, 50}, 1}, {{125, 50}, 1}}},
        {"shadows", [] { return luminanceMask(true); }, {{{50, 50}, 0}, {{175, 50}, 1}, {{125, 50}, 1}}},
        {"colour", colourMask, {{{125, 50}, 0}, {{50, 50}, 1}, {{175, 50}, 1}}},
        {"paint", [] { return std::unique_ptr<IFMask>(quietMask<IFMaskPaint>()); }, {{{50, 50}, 0}, {{150, 50}, 1}}, paintLeftHalf},
    };
}

}  // namespace

TEST(MaskKindsOnLayer, EachKindCutsTheLayerAtEightAndSixteenBitsAtAnyScale)
{
    for (const MaskCase& c : maskCases()) {
        for (bool software : {false, true}) {
            for (float scale : {1.0f, 0.5f}) {
                SCOPED_TRACE(testing::Message() << c.name << (software ? " 16 bits" : " 8 bits") << " at " << scale);
                IFLayerImage layer(Size(kWidth, kHeight));
                layer.setCGImage(probePicture());
                layer.setContentSize(Size(kWidth, kHeight));
                ASSERT_EQ(layer.layerFrame(), Rect(0, 0, kWidth, kHeight));
                layer.setUseSoftwareRenderer(software);
                std::unique_ptr<IFMask> mask = c.make();
                // The reference is taken before the move empties the pointer; it stays good
                // because the layer keeps the mask object itself.
                IFMask& added = *mask;
                layer.addMask(std::move(mask));
                c.afterAdding(added);
                const gfx::Image bitmap = layer.CGImageCopyWithScale(scale);
                ASSERT_FALSE(bitmap.isNull());
                EXPECT_EQ(bitmap.bitsPerComponent(), software ? 16 : 8);
                const QImage pixels = bitmap.qimage();
                for (const Probe& p : c.probes) {
                    const int x = int(p.at.x * scale);
                    // Probes count y upwards and image rows count downwards, hence the flip. At
                    // half size (140, 90) becomes x = 70 and row 50 - 1 - 45 = 4; at full size it
                    // is row 9.
                    const int row = pixels.height() - 1 - int(p.at.y * scale);
                    // The tolerance leaves room for sampling at pixel centres: on a straight ramp,
                    // the half-size pixel 20 has its centre at layer x = 41, which gives 0.525
                    // instead of 0.5.
                    EXPECT_NEAR(pixels.pixelColor(x, row).alphaF(), p.alpha, 0.03) << p.at.x << ", " << p.at.y;
                }
            }
        }
    }
}

TEST(MaskKindsOnLayer, ANewPictureIsMaskedByItselfNotByTheOldOne)
{
    auto solid = [](const QColor& colour) {
        QImage image(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
        image.fill(colour);
        return gfx::Image(image, gfx::ColorSpace::sRGB());
    };
    // Both masks choose what to cut from the picture's own pixels, so a picture left over from
    // before would show in the result.
    for (bool byColour : {false, true}) {
        SCOPED_TRACE(byColour ? "colour" : "highlights");
        IFLayerImage layer(Size(kWidth, kHeight));
        layer.setCGImage(solid(byColour ? QColor(0, 85, 170) : Qt::white));
        layer.setContentSize(Size(kWidth, kHeight));
        layer.addMask(byColour ? colourMask() : luminanceMask(false));
        // The preview scale keeps a scaled copy of the picture, and the stack its composite.
        EXPECT_EQ(layer.CGImageCopyWithScale(0.5f).qimage().pixelColor(20, 20).alpha(), 0);
        // Black is neither a highlight nor of the blue hue, so the same mask must now cut nothing.
        // Alpha would stay 0 if the layer still masked by the first picture.
        layer.setCGImage(solid(Qt::black));
        EXPECT_EQ(layer.CGImageCopyWithScale(0.5f).qimage().pixelColor(20, 20).alpha(), 255);
    }
}
