/*
 * Checks how a stack of layers is saved and restored, sized and cropped, composited into one image
 * and drawn into a context. The tests fill a stack with picture, fill, mask and clipping layers,
 * change it through its setters and read back attributes, geometry or pixels. Index 0 is the top
 * layer; addLayer puts a layer at the bottom here unless it is given an index, so the order of the
 * calls decides what covers what. Composites are probed with y up, drawn contexts by rows from the
 * top. Notification logs are created before the step they watch, because they miss what was posted
 * earlier.
 */
#include "IFLayerStack.h"

#include "AttributeTableChecks.h"
#include "CanvoraTestSupport.h"
#include "IFLayerClassRegistry.h"
#include "IFLayerClippingMask.h"
#include "IFLayerFillColor.h"
#include "LogCapture.h"
#include "StackTestSupport.h"
#include "foundation/NotificationCenter.h"
#include "gfx/Context.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;
using stacktest::pictureLayer;
using stacktest::pixelAt;

namespace {

// Converted once to QString, the key type of QVariantMap, since the stack's constants are Latin-1
// text.
const QString kLayerStack = QString::fromLatin1(IFLayerStack::kLayerStack);
const QString kCropFrame = QString::fromLatin1(IFLayerStack::kLayerCropFrame);

// The label is what tells these otherwise equal layers apart when a test checks their order.
std::unique_ptr<IFLayerFillColor> fillLayer(const QString& label, const Size& content = {100, 100})
{
    auto layer = std::make_unique<IFLayerFillColor>(content);
    layer->setLabel(label);
    return layer;
}

// The order is that of layerArray, so the first label belongs to the top layer.
QStringList labels(const IFLayerStack& stack)
{
    QStringList result;
    for (const auto& layer : stack.layerArray())
        result << layer->label();
    return result;
}

// Records the notifications of the names posted while it lives.
struct NotificationLog {
    // The observers capture this, so the log has to stay at one address while it lives. With a
    // null sender they receive posts that carry an object as well as posts that carry none.
    explicit NotificationLog(const QStringList& names)
    {
        for (const QString& name : names)
            tokens.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const foundation::Notification& n) { posted.push_back({n.name, n.object}); }));
    }
    // Without the removal the notification centre would go on calling lambdas that point to a
    // destroyed log.
    ~NotificationLog()
    {
        for (quint64 token : tokens)
            foundation::NotificationCenter::defaultCenter().removeObserver(token);
    }
    std::vector<quint64> tokens;
    // The object is kept as a bare address to compare with a stack's. It is not dereferenced, so
    // it may outlive the sender.
    std::vector<std::pair<QString, const void*>> posted;
};

// The colour a composite shows at (x, y), y up, as 8-bit components.
QColor compositePixel(IFLayerStack& stack, int x, int y)
{
    // A null composite gives an invalid QColor, which reads as black. The callers expect red,
    // green or blue, so a missing composite fails their checks.
    const gfx::Image composite = stack.CGImageCopyWithScale(1.0f);
    return composite.isNull() ? QColor() : pixelAt(composite, x, y);
}

}  // namespace

TEST(IFLayerStack, ARestoredStackKeepsTheStoredOrderTopFirst)
{
    IFLayerStack saved({100, 100});
    saved.addLayer(fillLayer(QStringLiteral("A")));
    saved.addLayer(fillLayer(QStringLiteral("B")));
    const QVariantMap stored = saved.layerAttributes();
    const QVariantList written = stored.value(kLayerStack).toList();
    ASSERT_EQ(written.size(), 2);
    // A was added first and is on top, and it is also the first entry written, so the stored list
    // runs from top to bottom.
    EXPECT_EQ(written[0].toMap().value(QStringLiteral("LayerLabel")), QVariant(QStringLiteral("A")));

    // Starts without a size, so the 100 by 100 found afterwards can only come from the dictionary.
    IFLayerStack restored({0, 0});
    restored.setLayerAttributes(stored);
    EXPECT_EQ(labels(restored), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    // Writing the restored stack must give the same list again; a reader that turned the order
    // round would show here.
    EXPECT_EQ(restored.layerAttributes().value(kLayerStack), stored.value(kLayerStack));
    EXPECT_EQ(restored.contentSize(), Size(100, 100));

    // Kept layers stay on top; the restored ones go below them.
    IFLayerStack keeping({100, 100});
    keeping.addLayer(fillLayer(QStringLiteral("K")));
    // The second argument asks to keep the layers already there: K stays at index 0, and A and B
    // follow in their stored order.
    keeping.setLayerAttributes(stored, true);
    EXPECT_EQ(labels(keeping), QStringList({QStringLiteral("K"), QStringLiteral("A"), QStringLiteral("B")}));
    // Without keeping, the old layers go.
    keeping.setLayerAttributes(stored, false);
    EXPECT_EQ(labels(keeping), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(IFLayerStack, RestoringTellsTheEditorBeforeAndAfter)
{
    IFLayerStack stack({100, 100});
    NotificationLog log({QString::fromLatin1(IFLayerStack::kSelectionChangedNotification),
                         QString::fromLatin1(IFLayerStack::kReloadNotification)});
    // Even an empty dictionary must post both notifications. The selection change comes first and
    // carries no object, the reload comes second and names the stack.
    stack.setLayerAttributes({});
    ASSERT_EQ(log.posted.size(), 2u);
    EXPECT_EQ(log.posted[0].first, QString::fromLatin1(IFLayerStack::kSelectionChangedNotification));
    EXPECT_EQ(log.posted[0].second, nullptr);
    EXPECT_EQ(log.posted[1].first, QString::fromLatin1(IFLayerStack::kReloadNotification));
    EXPECT_EQ(log.posted[1].second, &stack);
}

TEST(IFLayerStack, LayersWithoutAClassComeBackAsImageMaskLayersAndInvalidOnesAreDropped)
{
    // The directory is deleted with this object, so it has to live until the layers have loaded
    // the picture.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(stacktest::solidPicture(8, 6, Qt::red).qimage().save(path));
    // Three entries: a picture without a class, a file that does not exist, and an unknown class
    // with a good picture. The second is dropped; the first and third become image mask layers,
    // which leaves two.
    const QVariantMap stored{
        {kLayerStack, QVariantList{QVariantMap{{QString::fromLatin1(IFLayerImage::kLayerFilename), path}},
                                   QVariantMap{{QString::fromLatin1(IFLayerImage::kLayerFilename), dir.filePath(QStringLiteral("gone.png"))}},
                                   QVariantMap{{QString::fromLatin1(IFLayer::kLayerClassKey), QStringLiteral("NoSuchLayer")},
                                               {QString::fromLatin1(IFLayerImage::kLayerFilename), path}}}}};
    IFLayerStack stack({0, 0});
    stack.setLayerAttributes(stored);
    ASSERT_EQ(stack.layerCount(), 2);
    for (const auto& layer : stack.layerArray())
        EXPECT_EQ(layer->layerClassName(), QStringLiteral("IFLayerImageMask"));
    // Neither the stack nor the dictionary has a size, so the 8 by 6 comes from the picture.
    EXPECT_EQ(stack.contentSize(), Size(8, 6));
}

TEST(IFLayerStack, TheFirstPictureGivesAStackWithoutSizeItsSize)
{
    IFLayerStack stack({0, 0});
    // Created after the stack and before the layer is added, so the single post expected below
    // belongs to addLayer.
    NotificationLog log({QString::fromLatin1(IFLayerStack::kContentSizeChangedNotification)});
    testsupport::LogCapture captured;
    stack.addLayer(pictureLayer(3000, 2000, Qt::red));
    EXPECT_EQ(stack.contentSize(), Size(3000, 2000));
    EXPECT_EQ(stack.layerFrame(), Rect(0, 0, 3000, 2000));
    ASSERT_EQ(log.posted.size(), 1u);
    EXPECT_EQ(log.posted[0].second, &stack);
    EXPECT_TRUE(captured.captured().join(QString()).contains(QStringLiteral("LayerStack content size is zero")));

    // A layer without a picture leaves the size zero.
    IFLayerStack empty({0, 0});
    empty.addLayer(std::make_unique<IFLayerImage>(Size()));
    EXPECT_EQ(empty.contentSize(), Size(0, 0));
}

TEST(IFLayerStack, CropStylesFollowTheCountedLayers)
{
    // The counted layers cover 0 to 100 and 50 to 150 on both axes. They share 50 to 100, which is
    // a size of 50 at offset 50; together they span 0 to 150, which is a size of 150 at offset 0.
    const struct {
        int style;
        Size size;
        Point offset;
    } cases[] = {
        {IFLayerStack::CropIntersection, {50, 50}, {50, 50}},
        {IFLayerStack::CropUnion, {150, 150}, {0, 0}},
    };
    for (const auto& c : cases) {
        IFLayerStack stack({200, 200});
        stack.addLayer(pictureLayer(100, 100, Qt::red, 0, 0));
        stack.addLayer(pictureLayer(100, 100, Qt::green, 50, 50));
        // Neither a fill layer, an invisible layer nor a tiling layer is counted.
        stack.addLayer(fillLayer(QStringLiteral("F"), {200, 200}), 0);
        // If it were counted, a layer covering 190 to 200 would empty the intersection and stretch
        // the union to 200.
        IFLayer* hidden = stack.addLayer(pictureLayer(10, 10, Qt::blue, 190, 190));
        hidden->setVisible(false);
        auto tiled = pictureLayer(10, 10, Qt::blue, 190, 190);
        tiled->setImageScaleType(IFLayerImage::kScaleMirroredTile);
        stack.addLayer(std::move(tiled));

        stack.setCropStyle(c.style);
        EXPECT_EQ(stack.contentSize(), c.size) << c.style;
        EXPECT_EQ(stack.contentOffset(), c.offset) << c.style;
        // The offset goes to the layers that were not counted as well, because they are drawn in
        // the same shifted content.
        for (const auto& layer : stack.layerArray())
            EXPECT_EQ(layer->layerOriginOffset(), c.offset) << c.style;
        // The content size follows the layers now, not the caller.
        stack.setContentSize({10, 10});
        EXPECT_EQ(stack.contentSize(), c.size) << c.style;
        // Back to style 0: the offset goes, the size stays.
        stack.setCropStyle(IFLayerStack::CropNone);
        EXPECT_EQ(stack.contentOffset(), Point(0, 0));
        EXPECT_EQ(stack.contentSize(), c.size);
    }
}

TEST(IFLayerStack, WithoutCountedLayersTheIntersectionLeavesTheContentAsItWas)
{
    IFLayerStack stack({300, 200});
    stack.addLayer(fillLayer(QStringLiteral("F"), {300, 200}));
    // The intersection starts from this large rectangle and is narrowed by each counted layer. The
    // fill layer is not counted, so it comes back unchanged.
    EXPECT_EQ(stack.layerFrameIntersection(), Rect(0, 0, 24000, 24000));
    // Taking over the unnarrowed rectangle would make the content 24000 by 24000, so the style
    // must leave size and offset alone here.
    stack.setCropStyle(IFLayerStack::CropIntersection);
    EXPECT_EQ(stack.contentSize(), Size(300, 200));
    EXPECT_EQ(stack.contentOffset(), Point(0, 0));
    EXPECT_FALSE(stack.CGImageCopyWithScale(1.0f).isNull());

    IFLayerStack unionStack({300, 200});
    // A union has no such starting rectangle: without counted layers it is empty, the content size
    // drops to zero and there is nothing to composite.
    unionStack.setCropStyle(IFLayerStack::CropUnion);
    EXPECT_EQ(unionStack.contentSize(), Size(0, 0));
    EXPECT_TRUE(unionStack.CGImageCopyWithScale(1.0f).isNull());
}

TEST(IFLayerStack, CropStyleThreeUsesTheStoredFrameAndIsWrittenOnlyThen)
{
    IFLayerStack stack({200, 200});
    stack.addLayer(fillLayer(QStringLiteral("F"), {200, 200}));
    EXPECT_FALSE(stack.layerAttributes().contains(kCropFrame));
    // The frame is stored first and takes effect with the style. Its size becomes the content size
    // and its origin the content offset.
    stack.setCropFrame(Rect(20, 30, 100, 50));
    stack.setCropStyle(IFLayerStack::CropFrame);
    EXPECT_EQ(stack.contentSize(), Size(100, 50));
    EXPECT_EQ(stack.contentOffset(), Point(20, 30));
    // The crop frame less the content offset: (20 − 20, 30 − 30), with the size unchanged.
    EXPECT_EQ(stack.translatedCropFrame(), Rect(0, 0, 100, 50));
    const QVariantMap written = stack.layerAttributes();
    EXPECT_EQ(written.value(kCropFrame), QVariant(foundation::toString(Rect(20, 30, 100, 50))));
    // The size written is the cropped one, not the 200 by 200 the stack was made with.
    EXPECT_EQ(written.value(QString::fromLatin1(IFLayerStack::kContentSize)), QVariant(QStringLiteral("{100, 50}")));

    IFLayerStack restored({0, 0});
    restored.setLayerAttributes(written);
    EXPECT_EQ(restored.cropStyle(), IFLayerStack::CropFrame);
    EXPECT_EQ(restored.contentOffset(), Point(20, 30));
    EXPECT_EQ(restored.contentSize(), Size(100, 50));
    ASSERT_EQ(restored.layerCount(), 1);
    // Restoring has to pass the offset on to the layers too, or they would be drawn 20 and 30 away
    // from where they were saved.
    EXPECT_EQ(restored.layerAtIndex(0)->layerOriginOffset(), Point(20, 30));
}

TEST(IFLayerStack, AttributeTableDrivesTheStackKeys)
{
    attributetable::Subject<IFLayerStack> subject;
    // Starts from a zero size, so that a content size seen after the change or the round trip
    // cannot be one the stack already had.
    subject.make = [] { return std::make_unique<IFLayerStack>(Size(0, 0)); };
    // Moves the size, the layers, the crop frame and the crop style away from those of a new
    // stack. The frame ends at (70, 50) and so fits inside the 120 by 80 content.
    subject.change = [](IFLayerStack& s) {
        s.setContentSizeForLayers({120, 80});
        s.addLayer(fillLayer(QStringLiteral("F"), {120, 80}));
        s.setCropFrame(Rect(10, 10, 60, 40));
        s.setCropStyle(IFLayerStack::CropFrame);
    };
    // Reads through the table alone and not through layerAttributes, so the checks cover the keys
    // the table itself lists.
    subject.attributes = [](const IFLayerStack& s) { return IFAttributesFromTable(IFLayerStack::attributeTable(), s); };
    attributetable::expectWrittenKinds(IFLayerStack::attributeTable(), subject);
    attributetable::expectRoundTrip(subject);
    attributetable::expectAbsentRules(IFLayerStack::attributeTable(), subject);
}

TEST(IFLayerStack, RenderModesChooseTheLayersOfThePreviewOnly)
{
    // Five strips side by side, index 0 (top) at the right.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    // Layer 2 is the selected one. Selected-and-below therefore draws indices 2, 3 and 4, since a
    // higher index lies lower in the stack. In the software rows the mode has no effect and the
    // five layers are all drawn.
    const struct {
        bool software;
        int mode;
        bool drawn[5];
    } cases[] = {
        {false, IFLayerStack::RenderAll, {true, true, true, true, true}},
        {false, IFLayerStack::RenderSelectedAndBelow, {false, false, true, true, true}},
        {false, IFLayerStack::RenderSelectedOnly, {false, false, true, false, false}},
        {true, IFLayerStack::RenderSelectedAndBelow, {true, true, true, true, true}},
        {true, IFLayerStack::RenderSelectedOnly, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        IFLayerStack stack({50, 10});
        for (int i = 0; i < 5; ++i)
            stack.addLayer(pictureLayer(10, 10, colours[i], 40 - 10 * i, 0));
        stack.setUseSoftwareRenderer(c.software);
        // Both render modes other than RenderAll are relative to the selection, so a layer is
        // selected before drawing.
        stack.setSelectedLayer(stack.layerAtIndex(2));
        stack.setRenderMode(c.mode);
        std::unique_ptr<gfx::Context> context = gfx::Context::makeBitmap(50, 10, 8, gfx::ColorSpace::deviceRGB());
        stack.drawRect(Rect(0, 0, 50, 10), *context);
        for (int i = 0; i < 5; ++i) {
            // Layer i starts at x = 40 − 10 × i, and the 5 added takes the middle of its strip:
            // layer 0 is read at x = 45, layer 4 at x = 5.
            const QColor pixel = context->bitmap().pixelColor(40 - 10 * i + 5, 5);
            // A layer counts as drawn when its strip is opaque and shows its own colour. The
            // strips do not overlap, so one layer cannot hide another.
            EXPECT_EQ(pixel.alpha() == 255 && pixel.rgb() == colours[i].rgb(), c.drawn[i])
                << "software " << c.software << " mode " << c.mode << " layer " << i;
        }
    }
}

TEST(IFLayerStack, AClippingLayerClipsOnlyTheLayersAboveIt)
{
    // Index 3 (bottom) red, index 2 the clipping layer (white on the left half), index 1 green
    // over all, index 0 blue over the top half.
    IFLayerStack stack({100, 100});
    stack.addLayer(pictureLayer(100, 100, Qt::blue, 0, 50));
    stack.addLayer(pictureLayer(100, 100, Qt::green));
    auto clip = std::make_unique<IFLayerClippingMask>(Size(100, 100));
    // Paint-in is set on the stack and on the mask, which makes the left half the part that lets
    // the layers above through.
    clip->maskStack().setPaintIn(true);
    auto half = std::make_unique<canvoratest::HalfMask>();
    half->setPaintIn(true);
    clip->addMask(std::move(half));
    stack.addLayer(std::move(clip));
    stack.addLayer(pictureLayer(100, 100, Qt::red));
    ASSERT_EQ(stack.layerCount(), 4);

    for (bool software : {false, true}) {
        stack.setUseSoftwareRenderer(software);
        // At x = 25 the clip is open: blue begins at y = 50, so y = 25 shows green and y = 75
        // blue. At x = 75 both are clipped away and red shows, because the bottom layer lies below
        // the clipping layer and is left whole.
        EXPECT_EQ(compositePixel(stack, 25, 25).rgb(), QColor(Qt::green).rgb()) << software;
        EXPECT_EQ(compositePixel(stack, 25, 75).rgb(), QColor(Qt::blue).rgb()) << software;
        EXPECT_EQ(compositePixel(stack, 75, 25).rgb(), QColor(Qt::red).rgb()) << software;
        EXPECT_EQ(compositePixel(stack, 75, 75).rgb(), QColor(Qt::red).rgb()) << software;
    }
    // An invisible clipping layer clips nothing.
    stack.layerAtIndex(2)->setVisible(false);
    EXPECT_EQ(compositePixel(stack, 75, 25).rgb(), QColor(Qt::green).rgb());
}

TEST(IFLayerStack, MultiplyAndColourBlendsAt8And16Bits)
{
    // Backdrop (200, 100, 50); a mid-grey multiplies the top half; a blue colour fill at its
    // default 75 % in the colour mode tints the left half (its mask).
    const double backdrop[3] = {200 / 255.0, 100 / 255.0, 50 / 255.0};
    const double grey = 128 / 255.0;
    auto luminosity = [](const double c[3]) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; };
    // The colour blend of the standard compositing model: the source's hue and saturation with
    // the backdrop's luminosity, clipped into gamut.
    auto colourBlend = [&](const double source[3], const double back[3], double out[3]) {
        // Adding the same amount to each channel moves the source to the backdrop's luminosity.
        // For the plain backdrop that is 0.488 − 0.11 = 0.378, so blue becomes (0.378, 0.378,
        // 1.378).
        const double d = luminosity(back) - luminosity(source);
        double c[3] = {source[0] + d, source[1] + d, source[2] + d};
        // The luminosity and the two extremes are taken before the loop, because the loop changes
        // the channels they are computed from.
        const double l = luminosity(c);
        const double n = std::min({c[0], c[1], c[2]});
        const double x = std::max({c[0], c[1], c[2]});
        for (int i = 0; i < 3; ++i) {
            if (n < 0)
                c[i] = l + (c[i] - l) * l / (l - n);
            // A channel above 1 pulls the three towards the luminosity until the largest is
            // exactly 1. With the numbers above, 1.378 becomes 1 and 0.378 becomes about 0.425,
            // while the luminosity stays at 0.488.
            if (x > 1)
                c[i] = l + (c[i] - l) * (1 - l) / (x - l);
            out[i] = c[i];
        }
    };
    double multiplied[3];
    for (int i = 0; i < 3; ++i)
        multiplied[i] = backdrop[i] * grey;
    const double blue[3] = {0, 0, 1};
    struct Probe {
        int x, y;
        double expected[3];
    };
    std::vector<Probe> probes;
    // The two probes at x = 75 lie outside the tint's mask and test the multiply alone; the two
    // added by the loop at x = 25 test the tint over each backdrop.
    probes.push_back({75, 25, {backdrop[0], backdrop[1], backdrop[2]}});
    probes.push_back({75, 75, {multiplied[0], multiplied[1], multiplied[2]}});
    // The cast turns the non-const array into a const pointer, so both pairs have one type and can
    // stand in the same list.
    for (const auto& [y, back] : {std::pair{25, backdrop}, std::pair{75, static_cast<const double*>(multiplied)}}) {
        double tinted[3];
        colourBlend(blue, back, tinted);
        Probe p{25, y, {}};
        // The fill's 75 % opacity mixes the blended colour with a quarter of what lies below it.
        for (int i = 0; i < 3; ++i)
            p.expected[i] = 0.25 * back[i] + 0.75 * tinted[i];
        probes.push_back(p);
    }

    for (bool software : {false, true}) {
        IFLayerStack stack({100, 100});
        stack.addLayer(pictureLayer(100, 100, QColor(200, 100, 50)));
        auto multiply = pictureLayer(100, 50, QColor(128, 128, 128), 0, 50);
        multiply->setBlendMode(1);
        // Inserted at index 0, above the backdrop. The tint goes to index 0 after it and so ends
        // on top, blending with the multiplied result as the expected values assume.
        stack.addLayer(std::move(multiply), 0);
        auto tint = std::make_unique<IFLayerFillColor>(Size(100, 100));
        tint->setFillColor(Qt::blue);
        tint->maskStack().setPaintIn(true);
        auto mask = std::make_unique<canvoratest::HalfMask>();
        mask->setPaintIn(true);
        tint->addMask(std::move(mask));
        stack.addLayer(std::move(tint), 0);
        stack.setUseSoftwareRenderer(software);
        const gfx::Image composite = stack.CGImageCopyWithScale(1.0f);
        ASSERT_FALSE(composite.isNull());
        EXPECT_EQ(composite.bitsPerComponent(), software ? 16 : 8);
        for (const Probe& p : probes) {
            const QColor pixel = pixelAt(composite, p.x, p.y);
            const double got[3] = {pixel.redF(), pixel.greenF(), pixel.blueF()};
            // Three steps of 8 bits leave room for rounding at each blend, and the same expected
            // values serve both depths.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(got[i], p.expected[i], 3 / 255.0)
                    << "software " << software << " at " << p.x << "," << p.y << " component " << i;
        }
    }
}

TEST(IFLayerStack, FillAndClippingLayersStayAtTheContentOriginWhateverTheOffset)
{
    IFLayerStack stack({100, 100});
    // At 200 by 200 the picture still covers the whole content after a shift of 50, so white would
    // show wherever the fill is missing.
    stack.addLayer(pictureLayer(200, 200, Qt::white));
    auto fill = fillLayer(QStringLiteral("F"));
    // A fill layer starts out partly transparent and in the colour blend mode. Full opacity and
    // mode 0 make it cover the picture with plain red.
    fill->setOpacity(1);
    fill->setBlendMode(0);
    fill->setFillColor(Qt::red);
    stack.addLayer(std::move(fill), 0);
    stack.setContentOffset({50, 50});
    EXPECT_EQ(stack.layerAtIndex(0)->layerOriginOffset(), Point(50, 50));
    EXPECT_EQ(stack.layerAtIndex(0)->layerTranslatedOrigin(), Point(0, 0));
    EXPECT_EQ(stack.layerAtIndex(1)->layerTranslatedOrigin(), Point(-50, -50));
    // If the fill moved with the offset it would cover −50 to 50, and the corner at (99, 99) would
    // be white.
    EXPECT_EQ(compositePixel(stack, 0, 0).rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(compositePixel(stack, 99, 99).rgb(), QColor(Qt::red).rgb());
}

TEST(IFLayerStack, TheCompositeIsKeptUntilSomethingChangesAndIsAlwaysAtTheContentSize)
{
    IFLayerStack stack({40, 30});
    IFLayer* layer = stack.addLayer(pictureLayer(40, 30, Qt::red));
    const gfx::Image first = stack.CGImageCopyWithScale(0.5f);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), 40);
    EXPECT_EQ(first.height(), 30);
    // Equal addresses mean that both images share one pixel buffer, so the second call returned
    // the kept composite although it asked for another scale.
    EXPECT_EQ(stack.CGImageCopyWithScale(1.0f).qimage().constBits(), first.qimage().constBits());
    EXPECT_FALSE(stack.isDirty());
    // A change of a layer reaches the stack through its parent.
    layer->setOpacity(0.5);
    EXPECT_TRUE(stack.isDirty());
    // 0.5 × 255 is about 128. The half-transparent result shows that the composite was made again
    // after the change.
    EXPECT_NEAR(pixelAt(stack.CGImageCopyWithScale(1.0f), 5, 5).alpha(), 128, 1);
    EXPECT_EQ(stack.thumbnailImage().size(), QSize(40, 30));
}

TEST(IFLayerStack, AContentAreaTooLargeToCompositeGivesNothingAndALogLine)
{
    IFLayerStack stack({24000, 24000});
    // The software renderer composites at 16 bits. With four components, 24000 × 24000 pixels
    // would take about 4.6 GB.
    stack.setUseSoftwareRenderer(true);
    stack.addLayer(fillLayer(QStringLiteral("F"), {24000, 24000}));
    // Set up after the layer is added, so the line looked for comes from the composite call.
    testsupport::LogCapture captured;
    EXPECT_TRUE(stack.CGImageCopyWithScale(1.0f).isNull());
    EXPECT_TRUE(captured.captured().join(QString()).contains(QStringLiteral("too large")));
    // Without a content size only the background is drawn.
    IFLayerStack empty({0, 0});
    std::unique_ptr<gfx::Context> context = gfx::Context::makeBitmap(4, 4, 8, gfx::ColorSpace::deviceRGB());
    // The context is filled with opaque red first, so an alpha of 0 afterwards shows that drawRect
    // replaced those pixels rather than leaving them.
    context->setRGBFillColor(1, 0, 0, 1);
    context->fillRect(Rect(0, 0, 4, 4));
    empty.drawRect(Rect(0, 0, 4, 4), *context);
    EXPECT_EQ(context->bitmap().pixelColor(1, 1).alpha(), 0);
}

TEST(IFLayerStack, TheCropMarkerShowsTheCropFrameInCanvasCoordinates)
{
    IFLayerStack stack({200, 200});
    stack.addLayer(pictureLayer(100, 100, Qt::red, 0, 0));
    stack.addLayer(pictureLayer(100, 100, Qt::green, 50, 50));
    // The two pictures overlap from 50 to 100, which puts the content offset at (50, 50). The
    // coordinates below are relative to it.
    stack.setCropStyle(IFLayerStack::CropIntersection);
    // The selection is given in content coordinates and the crop frame is kept in canvas
    // coordinates, so the offset is added: (0 + 50, 0 + 50).
    stack.setSelectionFrame(Rect(0, 0, 20, 10));
    EXPECT_EQ(stack.cropFrame(), Rect(50, 50, 20, 10));
    canvoratest::FakeCanvasView view;
    auto* marker = static_cast<canvoratest::FakeMarker*>(stack.selectionMarkerWithView(view));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(view.made, std::vector<SelectionMarkerKind>{SelectionMarkerKind::Crop});
    EXPECT_EQ(marker->selected, Rect(0, 0, 20, 10));
    // The union of the layers is (0, 0, 150, 150). Less the offset it begins at −50, so the marker
    // can be dragged out over the parts now cropped away.
    EXPECT_EQ(marker->outerBounds, Rect(-50, -50, 150, 150));
    EXPECT_EQ(marker->contentSize, Size(50, 50));
    // An ASSERT, because the guides are dereferenced on the next line.
    ASSERT_TRUE(marker->guides);
    EXPECT_EQ(marker->guides->verticalGuides().size(), 3u);
    // Later calls reuse the marker.
    EXPECT_EQ(stack.selectionMarkerWithView(view), marker);
    // The view was asked for one marker in the two calls, which confirms that the second did not
    // make another.
    EXPECT_EQ(view.made.size(), 1u);
}
