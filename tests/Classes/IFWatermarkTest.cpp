/*
 * Tests a watermark that holds both an image layer and a text box and lets its type decide which
 * one is selected, shown and written out. Attribute dictionaries carry it between objects,
 * including older layouts that are converted on reading. Most tests create an engine first and
 * hand its raw pointer to the watermark, so the engine has to live longer. The final test follows
 * the whole path: watermarks go into an editor engine, out as a preset, into a second engine, and
 * are then looked for as coloured pixels in the rendered image.
 */
#include "IFWatermark.h"

#include "AttributeTableChecks.h"
#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "VorudOdaziv.h"
#include "VorudOdazivKeys.h"
#include "gfx/Context.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace enginetest;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

QString k(const char* key)
{
    return QString::fromLatin1(key);
}

gfx::Image solid(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return gfx::Image(image, gfx::ColorSpace::sRGB());
}

// The colour at (x, y) of a rendered image, y up.
QColor at(const gfx::Image& image, int x, int y)
{
    // Image rows run downward, so y is flipped: in an image 300 high, y = 0 reads row 299.
    return image.qimage().pixelColor(x, image.height() - 1 - y);
}

// The grey photo of the export test, 128 in each channel, passes neither this check nor isRed.
bool isGreen(const QColor& c)
{
    return c.green() > 200 && c.red() < 60 && c.blue() < 60;
}

// Looser than isGreen, so that soft glyph edges count too: red half blended over grey 128 is about
// (191, 64, 64) and still passes.
bool isRed(const QColor& c)
{
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}

// Pixels of a colour in a rectangle of a rendered image (y up).
int count(const gfx::Image& image, const Rect& r, bool (*colour)(const QColor&))
{
    // The upper edges are excluded, so a rectangle 40 by 20 on whole coordinates covers exactly
    // 800 pixels. Pixels outside the image are skipped, so a rectangle may reach beyond it.
    int n = 0;
    for (int y = int(r.minY()); y < int(r.maxY()); ++y)
        for (int x = int(r.minX()); x < int(r.maxX()); ++x)
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && colour(at(image, x, y)))
                ++n;
    return n;
}

class IFWatermarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shares a pointer to a fixture member, which is why TearDown has to clear it before the
        // fixture goes away.
        IFPreferencesSource::setShared(&preferences);
        picturePath = dir.filePath(QStringLiteral("mark.png"));
        solid(40, 20, Qt::green).qimage().save(picturePath);
    }
    void TearDown() override { IFPreferencesSource::setShared(nullptr); }

    // An engine of the default factory with one default band and an output of that size.
    std::unique_ptr<VorudOdaziv> make(double width = 400, double height = 300)
    {
        auto e = std::make_unique<VorudOdaziv>();
        e->setUseSoftwareRenderer(true);
        // The same colour space that solid() gives its images, so the colours put in can be looked
        // for unchanged in the result.
        e->setColorSpace(gfx::ColorSpace::sRGB());
        e->setOutputDimension(std::make_shared<Dimension>(width, height));
        return e;
    }

    ScopedManualTime time;
    FakePreferences preferences;
    QTemporaryDir dir;
    QString picturePath;
};

}  // namespace

TEST_F(IFWatermarkTest, ATextWatermarkWithoutTextAttributesHasTheDefaults)
{
    auto e = make();
    // Only the type is given, so everything read from the text box below is its default.
    IFWatermark watermark(e.get(), QVariantMap{{k(IFWatermark::kWatermarkType), 1}});
    EXPECT_TRUE(watermark.isTextWatermark());
    IFTextObject* text = watermark.watermarkTextBox();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->placeholderString(), QString::fromUtf8("\u00a9 Copyright Notice"));
    EXPECT_EQ(text->textBoxAnchor(), 1u);
    EXPECT_EQ(text->textBoxAnchorPosition(), 3u);
    EXPECT_EQ(text->textPlacement(), quint64(IFTextObject::IFTextPlacementFreeBox));
    EXPECT_TRUE(text->sizeTextToFitFrame());
    // With y up, (1, 0) is the bottom-right corner, where the export test also finds a text whose
    // anchor was left alone.
    EXPECT_EQ(text->unitOrigin(), Point(1, 0));
    // The cast yields the base pointer that selectionObject returns, so the same object is
    // compared through the same type.
    EXPECT_EQ(watermark.selectionObject(), static_cast<SelectionObject*>(text));
    // Only the text part is written.
    const QVariantMap written = watermark.attributes();
    EXPECT_TRUE(written.contains(k(IFWatermark::kWatermarkTextAttributes)));
    EXPECT_FALSE(written.contains(k(IFWatermark::kWatermarkImageAttributes)));
    // The preset name is left out as long as none has been set.
    EXPECT_FALSE(written.contains(k(IFWatermark::kWatermarkPresetName)));
}

TEST_F(IFWatermarkTest, AnOlderImageDictionaryKeepsTheLayerKeysAtTheTop)
{
    auto e = make();
    // There is no type and no nested image part here. The layer keys at the top level are enough
    // to make it an image watermark.
    const QVariantMap stored{{k(IFLayerImage::kLayerFilename), picturePath},
                             {k(IFLayerWatermark::kLayerAnchorPosition), 7},
                             {k(IFLayer::kLayerOpacity), 0.5f}};
    IFWatermark watermark(e.get(), stored);
    EXPECT_EQ(watermark.watermarkType(), quint64(IFWatermark::ImageWatermark));
    IFLayerWatermark* layer = watermark.watermarkLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->anchorPosition(), 7u);
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.5);
    // A width of 40 shows that the file named in the dictionary was really loaded.
    EXPECT_EQ(layer->cgImage().width(), 40);
    EXPECT_EQ(watermark.selectionObject(), static_cast<SelectionObject*>(layer));
    // Writing uses the current layout, with the layer keys nested under the image part.
    EXPECT_TRUE(watermark.attributes().contains(k(IFWatermark::kWatermarkImageAttributes)));
}

TEST_F(IFWatermarkTest, ChangingTheTypeKeepsBothParts)
{
    auto e = make();
    IFWatermark watermark(e.get(), quint64(IFWatermark::ImageWatermark));
    watermark.setCGImageWithContentsOfFile(picturePath);
    watermark.watermarkLayer()->setAnchorPosition(5);
    watermark.setPresetName(QStringLiteral("Signature"));
    // Taken before the type changes, to compare with the state after switching there and back.
    const QVariantMap asImage = watermark.attributes();
    watermark.setWatermarkType(1);
    watermark.watermarkTextBox()->setString(QStringLiteral("Text"));
    // The layer still exists, but only the part that belongs to the current type is written.
    EXPECT_FALSE(watermark.attributes().contains(k(IFWatermark::kWatermarkImageAttributes)));
    watermark.setWatermarkType(0);
    // Whole dictionaries are compared, so the text set in between must not show up in the image
    // form.
    EXPECT_EQ(watermark.attributes(), asImage);
    EXPECT_EQ(watermark.watermarkTextBox()->string(), QStringLiteral("Text"));
    EXPECT_EQ(asImage.value(k(IFWatermark::kWatermarkPresetName)), QVariant(QStringLiteral("Signature")));
}

TEST_F(IFWatermarkTest, AttributeTableDrivesTheWatermarkKeys)
{
    auto e = make();
    // Each subject starts as an image watermark and gets its type in `change`. The second pass
    // therefore also covers a type that differs from the initial one.
    for (quint64 type : {quint64(IFWatermark::ImageWatermark), quint64(IFWatermark::TextWatermark)}) {
        attributetable::Subject<IFWatermark> subject;
        subject.make = [&] { return std::make_unique<IFWatermark>(e.get(), quint64(IFWatermark::ImageWatermark)); };
        subject.change = [&](IFWatermark& w) {
            w.setWatermarkType(type);
            w.setPresetName(QStringLiteral("Preset"));
            // Both parts are filled whichever type is set, so the part that is not current holds
            // values too.
            w.watermarkLayer()->setCGImageWithContentsOfFile(picturePath);
            w.watermarkLayer()->setAnchorPosition(2);
            w.watermarkTextBox()->setString(QStringLiteral("Mark"));
        };
        attributetable::expectWrittenKinds(IFWatermark::attributeTable(), subject);
        attributetable::expectRoundTrip(subject);
        attributetable::expectAbsentRules(IFWatermark::attributeTable(), subject);
    }
}

TEST_F(IFWatermarkTest, AnImageWatermarkIsAsFarAsTheCentreOfItsFrame)
{
    auto e = make();
    IFWatermark watermark(e.get(), quint64(IFWatermark::ImageWatermark));
    watermark.watermarkLayer()->setLayerOrigin({0, 0});
    watermark.watermarkLayer()->setLayerSize({100, 50});
    EXPECT_EQ(watermark.distanceFromPoint({50, 25}), 0.0);
    // The frame spans 0 to 100 by 0 to 50, so its centre is (50, 25). The point lies 3 across and
    // 4 up from there, which gives exactly 5.
    EXPECT_EQ(watermark.distanceFromPoint({53, 29}), 5.0);
    watermark.setVisible(false);
    // Hiding reaches only the part of the current type: the layer goes, while the text box keeps
    // its flag.
    EXPECT_FALSE(watermark.watermarkLayer()->isVisible());
    EXPECT_TRUE(watermark.watermarkTextBox()->drawText());
}

TEST_F(IFWatermarkTest, AWatermarkWithoutPartsIsSafeToUse)
{
    // Built without an engine, so it has neither layer nor text box, and its type is text.
    IFWatermark bare;
    EXPECT_TRUE(bare.isTextWatermark());
    EXPECT_EQ(bare.selectionObject(), nullptr);
    EXPECT_FALSE(bare.isVisible());
    EXPECT_FALSE(bare.containsPoint({1, 1}));
    // Larger than any distance within a picture, so a search for the nearest object will not
    // settle on it.
    EXPECT_GT(bare.distanceFromPoint({1, 1}), 1e300);
    // This call and the three after it have nothing to act on and only need to return.
    bare.setVisible(true);
    bare.updateLayerOrigin();
    bare.updateTextBoxOrigin();
    bare.setNeedsDisplay();
    EXPECT_EQ(bare.watermarkBoundsForBorderAtIndex(1), Rect());
    std::unique_ptr<gfx::Context> context = gfx::Context::makeBitmap(4, 4, 8, gfx::ColorSpace::sRGB());
    bare.drawWatermarkInContext(*context);
    EXPECT_EQ(bare.attributes(), (QVariantMap{{k(IFWatermark::kWatermarkType), qint64(1)}}));
    // Type and preset name belong to the watermark itself and are taken over, but reading them
    // creates no parts.
    bare.setAttributes({{k(IFWatermark::kWatermarkType), 0}, {k(IFWatermark::kWatermarkPresetName), QStringLiteral("P")}});
    EXPECT_EQ(bare.watermarkType(), 0u);
    EXPECT_EQ(bare.presetName(), QStringLiteral("P"));
    EXPECT_EQ(bare.selectionObject(), nullptr);
    // Nothing to check afterwards: without a layer the call just has to return.
    bare.setCGImageWithContentsOfFile(picturePath);
}

TEST_F(IFWatermarkTest, OlderSingleWatermarkSettingsBecomeAnImageWatermark)
{
    // The position in the older settings and the anchor number differ: 9 becomes 3 and 1 becomes
    // 7, while 5 stays 5 and 0 becomes 6. The border flag selects the bounds, with index 0 when
    // set and 1 when not.
    const struct {
        qint64 position;
        bool inBorder;
        quint64 anchor;
        quint64 bounds;
    } cases[] = {{9, false, 3, 1}, {5, true, 5, 0}, {0, false, 6, 1}, {1, true, 7, 0}};
    for (const auto& c : cases) {
        auto e = make();
        // Has to exist before setAttributes, since the message about old settings is logged during
        // that call.
        testsupport::LogCapture log;
        // Starts from the engine's own attributes, so the older keys are additions to an otherwise
        // complete dictionary.
        QVariantMap attributes = e->attributes();
        attributes.insert(k(kIFAttributeWatermarkFilename), picturePath);
        attributes.insert(k(kIFAttributeWatermarkPosition), c.position);
        attributes.insert(k(kIFAttributeWatermarkInBorder), c.inBorder);
        attributes.insert(k(kIFAttributeWatermarkOpacity), 0.4f);
        attributes.insert(k(kIFAttributeWatermarkBlendMode), 1);
        e->setAttributes(attributes);
        ASSERT_EQ(e->watermarkObjectArray().size(), 1u) << c.position;
        auto* watermark = dynamic_cast<IFWatermark*>(e->watermarkObjectArray()[0].get());
        ASSERT_NE(watermark, nullptr);
        EXPECT_EQ(watermark->watermarkType(), quint64(IFWatermark::ImageWatermark));
        IFLayerWatermark* layer = watermark->watermarkLayer();
        EXPECT_EQ(layer->anchorPosition(), c.anchor) << c.position;
        // Both anchors get the same number, so a given corner of the mark sits on the same corner
        // of the bounds.
        EXPECT_EQ(layer->anchorFramePosition(), c.anchor) << c.position;
        EXPECT_EQ(layer->anchorBoundsIndex(), c.bounds) << c.position;
        // Stored as 0.4f, which widens to about 0.400000006. The check passes only if the opacity
        // comes back as 0.4 itself.
        EXPECT_DOUBLE_EQ(layer->opacity(), 0.4);
        EXPECT_EQ(layer->blendMode(), 1);
        EXPECT_EQ(layer->cgImage().width(), 40);
        // Its frame point lies on the anchor of the bounds it names.
        e->updateBorderLayout();
        const Rect bounds = e->watermarkBoundsForBorderAtIndex(c.bounds);
        EXPECT_EQ(IFLayerWatermark::pointForAnchor(c.anchor, layer->layerFrame()),
                  IFLayerWatermark::pointForAnchor(c.anchor, bounds))
            << c.position;
        EXPECT_TRUE(log.captured().join('\n').contains(QStringLiteral("found old watermark settings"))) << c.position;
    }
}

TEST_F(IFWatermarkTest, AFramedPhotoCarriesItsTextAndImageWatermarksIntoAnExport)
{
    // The editor's engine: a photo in its default band, an image watermark at the frame's top
    // left 10 in and 20 down, and a red text watermark at the bottom right of the photo.
    auto editor = make();
    auto image = std::make_unique<IFWatermark>(editor.get(), quint64(IFWatermark::ImageWatermark));
    image->setCGImageWithContentsOfFile(picturePath);
    image->watermarkLayer()->setAnchorBoundsIndex(0);
    image->watermarkLayer()->setOffset({10, 20});
    image->watermarkLayer()->setAnchorPosition(7);
    auto text = std::make_unique<IFWatermark>(editor.get(), quint64(IFWatermark::TextWatermark));
    text->watermarkTextBox()->setString(QStringLiteral("MARK"));
    text->watermarkTextBox()->setTextNSColor(Qt::red);
    text->watermarkTextBox()->setFontSize(36);
    // The engine takes ownership here, so `image` and `text` are null afterwards and must not be
    // used.
    editor->watermarkObjectArray().push_back(std::move(image));
    editor->watermarkObjectArray().push_back(std::move(text));
    const QVariantMap preset = editor->presetAttributes();
    ASSERT_EQ(preset.value(k(kIFAttributeWatermarkObjects)).toList().size(), 2);

    // The export: a new engine given the preset and a grey photo, rendered at full size.
    auto exporter = make();
    // The preset is all that passes from the editor to the export, so whatever is found in the
    // picture must have travelled in it.
    exporter->setPresetAttributes(preset);
    exporter->setCGImage(solid(400, 300, QColor(128, 128, 128)));
    ASSERT_EQ(exporter->watermarkObjectArray().size(), 2u);
    const gfx::Image rendered = exporter->CGImageCopy();
    ASSERT_FALSE(rendered.isNull());

    // The image watermark: its top-left corner 10 in from the frame's left and 20 down from its top.
    const Rect frame = exporter->watermarkBoundsForBorderAtIndex(0);
    // With y up, the lower edge is the frame's top less the offset of 20 and the picture's height
    // of 20. A top at 300 would give 260.
    const Rect expected(frame.minX() + 10, frame.maxY() - 20 - 20, 40, 20);
    EXPECT_EQ(count(rendered, expected, isGreen), 40 * 20);
    // Grown by 2 on each side, the area still holds just 800 green pixels, so the mark is neither
    // shifted nor enlarged.
    EXPECT_EQ(count(rendered, expected.insetBy(-2, -2), isGreen), 40 * 20);

    // The text watermark: red ink in the bottom-right corner of its bounds, none in the others.
    auto* textMark = dynamic_cast<IFWatermark*>(exporter->watermarkObjectArray()[1].get());
    ASSERT_NE(textMark, nullptr);
    // The index comes from the imported text box, so the search follows the bounds the text is
    // really anchored to.
    const Rect bounds = exporter->watermarkBoundsForBorderAtIndex(textMark->watermarkTextBox()->textBoxAnchorBoundsIndex());
    const double w = bounds.size.width / 3, h = bounds.size.height / 3;
    // A low floor rather than an exact count, because the number of inked pixels depends on the
    // font.
    EXPECT_GT(count(rendered, Rect(bounds.maxX() - w, bounds.minY(), w, h), isRed), 50);
    EXPECT_EQ(count(rendered, Rect(bounds.minX(), bounds.minY(), w, h), isRed), 0);
    EXPECT_EQ(count(rendered, Rect(bounds.maxX() - w, bounds.maxY() - h, w, h), isRed), 0);
    // The middle third, which text running too far from its corner would reach.
    EXPECT_EQ(count(rendered, Rect(bounds.minX() + w, bounds.minY() + h, w, h), isRed), 0);
}
