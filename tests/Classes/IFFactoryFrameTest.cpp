// Framing a photo the way `orvelle frame` does (the factory frame, laid out, written as a file): the
// band's softened edge reaches the file with nothing installed, the frame is laid out once, and the
// picture handed out before the text is drawn comes out as the finished one.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "IFBorder.h"
#include "IFEngineTextObject.h"
#include "IFEngineWatermark.h"
#include "IFFactoryFrame.h"
#include "VorudOdaziv.h"
#include "VorudOdazivKeys.h"
#include "gfx/Context.h"

namespace {

// A mid-grey 400 × 300 photo framed to 400 × 300 pixels; the written file's grey levels.
QImage framedWithSoftEdge(double softEdgeRadius, const QString& folder, bool* keptMask)
{
    VorudOdaziv engine;
    const foundation::Size size(400, 300);
    engine.setMasterImageSize(size);
    IFFactoryFrame::apply(engine, size);
    auto* band = dynamic_cast<IFBorder*>(engine.borderObjectArray().front().get());
    if (!band)
        return {};
    band->setSoftEdgeRadius(softEdgeRadius);
    QImage photo(400, 300, QImage::Format_RGBA8888_Premultiplied);
    photo.fill(QColor(128, 128, 128));
    engine.setCGImage(gfx::Image(photo, gfx::ColorSpace::sRGB()));
    engine.setNeedsLayout();
    QString written;
    if (!engine.exportImageToDestinationPath(folder, QStringLiteral("Soft%1").arg(softEdgeRadius), &written))
        return {};
    *keptMask = !band->clipMask().isNull();
    return QImage(written).convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace

TEST(IFFactoryFrame, ASoftEdgedBandReachesTheFramedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    bool plainMask = false, softMask = false;
    const QImage plain = framedWithSoftEdge(0, dir.path(), &plainMask);
    const QImage soft = framedWithSoftEdge(12, dir.path(), &softMask);
    ASSERT_EQ(plain.size(), QSize(400, 300));
    ASSERT_EQ(soft.size(), QSize(400, 300));
    EXPECT_TRUE(softMask);  // the band built its kept mask with its own renderer

    // Down the middle column: the white band is 15 pixels deep, then the photo. The soft edge fades the
    // band into the photo over several pixels; without it the photo starts at once.
    const int x = 200;
    auto grey = [x](const QImage& image, int y) { return qGray(image.pixel(x, y)); };
    int lighter = 0;
    for (int y = 17; y < 40; ++y)
        lighter += grey(soft, y) > grey(plain, y) + 20;
    EXPECT_GE(lighter, 5);
    for (int y = 17; y < 40; ++y)
        EXPECT_GE(grey(soft, y), grey(soft, y + 1) - 3) << y;  // fading towards the middle
    EXPECT_NEAR(grey(soft, 150), grey(plain, 150), 3);  // the middle of the photo is untouched
    EXPECT_NEAR(grey(plain, 150), 128, 6);
}

// The frame command sets up the factory frame, hands over the photo and exports: each setting asks for
// a layout, and the frame is laid out once, for the render. Reading the frame back as a stored frame
// lays it out once as well.
TEST(IFFactoryFrame, SettingUpAndReadingAFrameLaysItOutOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    VorudOdaziv engine;
    engine.resetRenderCounters();
    IFFactoryFrame::apply(engine, foundation::Size(400, 300));
    QImage photo(400, 300, QImage::Format_RGBA8888_Premultiplied);
    photo.fill(QColor(128, 128, 128));
    engine.setCGImage(gfx::Image(photo, gfx::ColorSpace::sRGB()));
    EXPECT_EQ(engine.renderCounters().layouts, 0);
    EXPECT_TRUE(engine.isLayoutOwed());
    QString written;
    ASSERT_TRUE(engine.exportImageToDestinationPath(dir.path(), QStringLiteral("Once"), &written));
    EXPECT_EQ(engine.renderCounters().layouts, 1);
    EXPECT_EQ(engine.renderCounters().bitmapsMade, 1);
    EXPECT_EQ(QImage(written).size(), QSize(400, 300));

    // The same frame for the same size is stored alike, whenever it is made; another size differs.
    VorudOdaziv again, larger;
    IFFactoryFrame::apply(again, foundation::Size(400, 300));
    IFFactoryFrame::apply(larger, foundation::Size(800, 600));
    const auto storedSize = [](const VorudOdaziv& e) {
        return e.attributesForType(VorudOdaziv::FullAttributes).value(QLatin1String(kIFAttributeOutputDimensionID));
    };
    EXPECT_FALSE(storedSize(engine).toString().isEmpty());
    EXPECT_EQ(storedSize(again), storedSize(engine));
    EXPECT_NE(storedSize(larger), storedSize(engine));

    VorudOdaziv reader;
    reader.setCGImage(gfx::Image(photo, gfx::ColorSpace::sRGB()));
    reader.setNeedsLayout();
    reader.resetRenderCounters();
    reader.setAttributesForType(engine.attributesForType(VorudOdaziv::FullAttributes), VorudOdaziv::FullAttributes);
    EXPECT_LE(reader.renderCounters().layouts, 2) << "the content size and the frame, once each";
    EXPECT_FALSE(reader.isLayoutOwed());
    const QVariantMap read = reader.attributesForType(VorudOdaziv::FullAttributes);
    const QVariantMap stored = engine.attributesForType(VorudOdaziv::FullAttributes);
    // Everything but the output size's ID, which names a size in the size store (this one is in none).
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.key() != QLatin1String(kIFAttributeOutputDimensionID)) {
            EXPECT_EQ(read.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
}

namespace {

// A text that paints a red rectangle.
class PaintedText : public IFEngineTextObject {
public:
    explicit PaintedText(const foundation::Rect& painted) : m_painted(painted) {}
    QVariantMap attributes() const override { return {}; }
    void setAttributes(const QVariantMap&) override {}
    bool drawText() const override { return true; }
    void updateOrigin() override {}
    void drawInContext(gfx::Context& context, double, bool) override
    {
        context.setRGBFillColor(1, 0, 0, 1);
        context.fillRect(m_painted);
    }

private:
    foundation::Rect m_painted;
};

class VisibleWatermark : public IFEngineWatermark {
public:
    QVariantMap attributes() const override { return {}; }
    void setAttributes(const QVariantMap&) override {}
    void updateLayerOrigin() override {}
    void updateTextBoxOrigin() override {}
    bool isVisible() const override { return true; }
};

}  // namespace

TEST(IFFactoryFrame, ThePictureHandedOutWhileRowsArriveIsTheFinishedFrameTextIncluded)
{
    using foundation::Rect;
    const struct {
        const char* what;
        Rect painted;  // content coordinates, y up: the photo is 400 × 300
        bool watermark;
    } cases[] = {
        {"text in the band below", Rect(40, 4, 200, 10), false},
        {"text over the photo", Rect(40, 250, 200, 10), false},
        {"text and a watermark", Rect(40, 4, 200, 10), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VorudOdaziv engine;
        IFFactoryFrame::apply(engine, foundation::Size(400, 300));
        engine.textObjectArray().push_back(std::make_unique<PaintedText>(c.painted));
        if (c.watermark)
            engine.watermarkObjectArray().push_back(std::make_unique<VisibleWatermark>());
        QImage photo(400, 300, QImage::Format_RGBA8888_Premultiplied);
        photo.fill(QColor(90, 140, 200));
        engine.setCGImage(gfx::Image(photo, gfx::ColorSpace::sRGB()));

        const gfx::Image arriving = engine.CGImageCopyWhileRowsArrive();
        ASSERT_FALSE(arriving.isNull());
        EXPECT_FALSE(arriving.isDamaged());
        const QImage pixels = arriving.qimage();
        const gfx::Image finished = engine.CGImageCopy();
        ASSERT_FALSE(finished.isNull());
        EXPECT_TRUE(finished.qimage() == pixels);
        const int top = pixels.height() - 1 - int(c.painted.maxY()) + 1;  // the paint's top row
        EXPECT_EQ(QColor(pixels.pixel(int(c.painted.midX()), top + 2)), QColor(255, 0, 0));
    }
}
