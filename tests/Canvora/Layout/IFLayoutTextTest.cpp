// Cell captions: their settings and notices, the drawing copy for an output resolution, the box
// and the block the text is laid out in, and what reaches the pixels.
#include "IFLayoutText.h"

#include "Canvora/Layout/LayoutTestDoubles.h"
#include "LogCapture.h"
#include "PixelProbe.h"
#include "gfx/Context.h"

#include <gtest/gtest.h>

using foundation::Rect;
using testsupport::inkBounds;
using testsupport::pixelAt;

namespace {

// Supplies the cell frame and counts the change notices. The frame is a public member, so a test
// can resize the cell by assigning it, and the caption's box follows at the next draw.
class FrameDelegate : public IFLayoutTextDelegate {
public:
    explicit FrameDelegate(Rect frame) : frame(frame) {}
    Rect textLayoutRelativeFrame() const override { return frame; }
    void textLayoutDidChange(IFLayoutText* text) override { ++changes; }
    Rect frame;
    int changes = 0;
};

// The bitmap is large enough for every cell frame used in these tests. GoogleTest's ASSERT macros
// need a function returning void, so the check here is an EXPECT.
std::unique_ptr<gfx::Context> canvas(int bits = 8, const gfx::ColorSpace& space = gfx::ColorSpace::deviceRGB())
{
    auto ctx = gfx::Context::makeBitmap(800, 600, bits, space);
    EXPECT_TRUE(ctx);
    return ctx;
}

}  // namespace

// Pins the defaults that the other tests build on: margin 8, padding 4 and 48 points go into their
// box and line arithmetic, so a changed default means reworking those numbers too.
TEST(IFLayoutText, NewCaption)
{
    IFLayoutText caption;
    EXPECT_FALSE(caption.isEnabled());
    EXPECT_EQ(caption.margin(), 8.0);
    EXPECT_EQ(caption.padding(), 4.0);
    EXPECT_EQ(caption.textAlignment(), 2u);
    EXPECT_EQ(caption.verticalAlignment(), IFLayoutText::kVerticalAlignmentBottom);
    EXPECT_EQ(caption.fontName(), QStringLiteral("ArialMT"));
    EXPECT_EQ(caption.fontSize(), 48.0);
    EXPECT_EQ(caption.textCGColor().components(), std::vector<double>({0, 0, 0, 1}));
    EXPECT_EQ(caption.textCGColor().colorSpace(), gfx::ColorSpace::deviceRGB());
    EXPECT_EQ(caption.characterSpacing(), 0.0);
    EXPECT_TRUE(caption.string().isEmpty());
    EXPECT_EQ(caption.delegate(), nullptr);
    // Without a delegate there is no box.
    EXPECT_TRUE(caption.textBoxAtScale(1).isEmpty());
}

// The box is the cell frame inset by the margin at left and right and by the padding at top and
// bottom, then scaled. At scale 1 that gives 100 + 8 = 108 and 600 - 2 * 8 = 584 across, 100 + 4 =
// 104 and 400 - 2 * 4 = 392 upward. The font size takes the same factor, and a ligature attribute
// is present at the two scales other than 1.
TEST(IFLayoutText, BoxAndFontAtAnOutputScale)
{
    FrameDelegate cell(Rect(100, 100, 600, 400));
    IFLayoutText caption;
    caption.setDelegate(&cell);
    caption.setString(QStringLiteral("Harbour"));
    const struct {
        double scale;
        Rect box;
        double fontSize;
        bool ligaturesOff;
    } cases[] = {
        {1, {108, 104, 584, 392}, 48, false},
        {0.5, {54, 52, 292, 196}, 24, true},
        {2, {216, 208, 1168, 784}, 96, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(caption.textBoxAtScale(c.scale), c.box) << c.scale;
        // 72 dots per inch correspond to scale 1, so the other two rows ask for 36 and 144.
        const text::AttributedString copy =
            caption.attributedStringWithCTAttributesWithDPI(72 * c.scale, IFLayoutText::Rendering::Final);
        ASSERT_EQ(copy.runs().size(), 1u);
        const text::Attributes& a = copy.runs()[0].attributes;
        ASSERT_TRUE(a.font);
        EXPECT_EQ(a.font->pointSize(), c.fontSize) << c.scale;
        EXPECT_EQ(a.font->requestedName(), QStringLiteral("ArialMT"));
        EXPECT_EQ(a.ligature.has_value(), c.ligaturesOff) << c.scale;
        ASSERT_TRUE(a.paragraphStyle);
        EXPECT_EQ(a.paragraphStyle->alignment, text::TextAlignment::Center);
        ASSERT_TRUE(a.drawingColor);
        EXPECT_EQ(a.drawingColor->colorSpace(), gfx::ColorSpace::genericRGB());
        EXPECT_EQ(a.drawingColor->components(), std::vector<double>({0, 0, 0, 1}));
    }
    // The caption's own text keeps its 48 points.
    EXPECT_EQ(caption.attributedText().fontAt(0)->pointSize(), 48.0);
}

// The rows run in order on one caption, so a row starts from what earlier rows left: size -5 is
// ignored and keeps 48, but would have to expect 13 after the 12.5 row. Values are rounded before
// they are compared with the current one, which is why 47.6 counts as unchanged and sends no
// notice. Halves go up here, as 0.5 to 1 shows.
TEST(IFLayoutText, SettingsRoundAndSkipUnchangedValues)
{
    FrameDelegate cell(Rect(0, 0, 100, 100));
    IFLayoutText caption;
    caption.setDelegate(&cell);
    const struct {
        const char* what;
        std::function<void(IFLayoutText&)> change;
        std::function<double(const IFLayoutText&)> value;
        double expected;
        int notices;
    } cases[] = {
        {"size 47.6 rounds to the current 48", [](IFLayoutText& t) { t.setFontSize(47.6); },
         [](const IFLayoutText& t) { return t.fontSize(); }, 48, 0},
        {"size -5", [](IFLayoutText& t) { t.setFontSize(-5); }, [](const IFLayoutText& t) { return t.fontSize(); }, 48,
         0},
        {"size 12.5 stores 13", [](IFLayoutText& t) { t.setFontSize(12.5); },
         [](const IFLayoutText& t) { return t.fontSize(); }, 13, 1},
        {"margin 7.5 rounds to the current 8", [](IFLayoutText& t) { t.setMargin(7.5); },
         [](const IFLayoutText& t) { return t.margin(); }, 8, 0},
        {"margin 9.4 stores 9", [](IFLayoutText& t) { t.setMargin(9.4); }, [](const IFLayoutText& t) { return t.margin(); },
         9, 1},
        {"padding 4.4 rounds to the current 4", [](IFLayoutText& t) { t.setPadding(4.4); },
         [](const IFLayoutText& t) { return t.padding(); }, 4, 0},
        {"padding 0.5 stores 1", [](IFLayoutText& t) { t.setPadding(0.5); },
         [](const IFLayoutText& t) { return t.padding(); }, 1, 1},
        {"vertical alignment", [](IFLayoutText& t) { t.setVerticalAlignment(0); },
         [](const IFLayoutText& t) { return double(t.verticalAlignment()); }, 0, 1},
        {"enabled", [](IFLayoutText& t) { t.setEnabled(true); }, [](const IFLayoutText& t) { return double(t.isEnabled()); },
         1, 1},
    };
    for (const auto& c : cases) {
        const int before = cell.changes;
        c.change(caption);
        EXPECT_EQ(c.value(caption), c.expected) << c.what;
        EXPECT_EQ(cell.changes - before, c.notices) << c.what;
    }
}

// No delegate is set, so the setters are also shown to work without one. A single run after a
// change means that the whole text, line break included, carries the same attributes.
TEST(IFLayoutText, StyleChangesKeepTheTextAndRestyleAllOfIt)
{
    IFLayoutText caption;
    caption.setString(QStringLiteral("Two\nlines"));
    caption.setTextAlignment(0);
    text::AttributedString t = caption.attributedText();
    EXPECT_EQ(t.string(), QStringLiteral("Two\nlines"));
    ASSERT_EQ(t.runs().size(), 1u);
    EXPECT_EQ(t.runs()[0].attributes.paragraphStyle->alignment, text::TextAlignment::Left);

    caption.setTextColor(QColor::fromRgbF(1, 0, 0, 1));
    t = caption.attributedText();
    EXPECT_EQ(t.string(), QStringLiteral("Two\nlines"));
    ASSERT_EQ(t.runs().size(), 1u);
    EXPECT_EQ(t.runs()[0].attributes.drawingColor->components(), std::vector<double>({1, 0, 0, 1}));
    EXPECT_EQ(t.runs()[0].attributes.paragraphStyle->alignment, text::TextAlignment::Left);
    EXPECT_EQ(caption.textCGColor().components(), std::vector<double>({1, 0, 0, 1}));

    caption.setFontSize(20);
    // Index 5 is the second letter of the second line, so the new size is checked beyond the line
    // break.
    EXPECT_EQ(caption.attributedText().fontAt(5)->pointSize(), 20.0);

    // Another family: the font of the current name converted, the name taken from it.
    caption.setFontFamily(QStringLiteral("DejaVu Serif"));
    // The stored name is the font's own, without the space of the family name. The font has to be
    // installed where the test runs.
    EXPECT_EQ(caption.fontName(), QStringLiteral("DejaVuSerif"));
    EXPECT_EQ(caption.attributedText().fontAt(0)->familyName(), QStringLiteral("DejaVu Serif"));
    caption.setFontFamily(QStringLiteral("No Such Family"));
    EXPECT_EQ(caption.fontName(), QStringLiteral("DejaVuSerif"));
}

// A null font name turns styling off: there are no attributes to apply and the text stays bare.
// The drawing copy then finds no colour, logs the range from 0 to the length 5, and prints the
// empty attributes as {}.
TEST(IFLayoutText, WithoutFontNameTheTextHasNoAttributes)
{
    testsupport::LogCapture log;
    IFLayoutText caption;
    caption.setFontName(QString());
    caption.setString(QStringLiteral("Plain"));
    EXPECT_FALSE(caption.attributedStringAttributes());
    EXPECT_TRUE(caption.attributedText().runs()[0].attributes.isEmpty());
    const text::AttributedString copy = caption.attributedStringWithCTAttributesWithDPI(144, IFLayoutText::Rendering::Preview);
    EXPECT_TRUE(copy.runs()[0].attributes.isEmpty());
    EXPECT_EQ(log.captured(),
              QStringList({"attributedStringWithCTAttributesWithDPI: fontColor is nil for range: 0 - 5, {}"}));
}

// The returned rectangle is the block as placed, so the alignments can be compared without reading
// pixels. With y running upward, Bottom shares the box's lower edge at 104 and Top its upper edge
// at 496.
TEST(IFLayoutText, BlockPlacedByTheVerticalAlignment)
{
    FrameDelegate cell(Rect(100, 100, 600, 400));
    IFLayoutText caption;
    caption.setDelegate(&cell);
    caption.setString(QStringLiteral("Quay"));
    const Rect box = caption.textBoxAtScale(1);
    const text::AttributedString t = caption.attributedStringWithCTAttributesWithDPI(72, IFLayoutText::Rendering::Final);
    auto ctx = canvas();
    const Rect bottom = caption.drawParagraph(t, IFLayoutText::kVerticalAlignmentBottom, *ctx, box);
    const Rect top = caption.drawParagraph(t, IFLayoutText::kVerticalAlignmentTop, *ctx, box);
    const Rect middle = caption.drawParagraph(t, IFLayoutText::kVerticalAlignmentMiddle, *ctx, box);
    // A value other than the three constants is placed like Top.
    const Rect other = caption.drawParagraph(t, 7, *ctx, box);
    // One line: the block is one line high and spans the box.
    EXPECT_EQ(bottom.size.width, box.size.width);
    EXPECT_EQ(bottom.origin.x, box.origin.x);
    EXPECT_GT(bottom.size.height, 40);
    EXPECT_LT(bottom.size.height, 80);
    EXPECT_EQ(bottom.minY(), box.minY());
    EXPECT_EQ(top.maxY(), box.maxY());
    EXPECT_EQ(other, top);
    // The gaps may differ by one, because an odd remainder cannot be split into whole pixels: a
    // block 55 high would leave 392 - 55 = 337, or 168 and 169.
    EXPECT_LE(std::fabs((middle.minY() - box.minY()) - (box.maxY() - middle.maxY())), 1);
    // Whole pixels.
    EXPECT_EQ(bottom.size.height, std::round(bottom.size.height));
}

// Follows a caption from its setters to the bitmap at two channel depths. HMH has straight stems
// at both ends and nothing below the baseline, so its ink bounds can be predicted.
TEST(IFLayoutText, CaptionReachesThePixels)
{
    for (int bits : {8, 16}) {
        FrameDelegate cell(Rect(100, 100, 600, 400));
        IFLayoutText caption;
        caption.setDelegate(&cell);
        caption.setString(QStringLiteral("HMH"));
        caption.setTextColor(QColor::fromRgbF(0, 0, 1, 1));
        // The text colour's components become a generic-RGB drawing colour, so a generic-RGB
        // bitmap receives them unchanged.
        auto ctx = canvas(bits, gfx::ColorSpace::genericRGB());
        caption.drawInContext(*ctx, 1, IFLayoutText::Rendering::Final);
        const Rect drawn = inkBounds(*ctx);
        ASSERT_FALSE(drawn.isNull()) << bits;
        // Centred in the box (108, 104, 584, 392), at its bottom: capitals stand on the baseline,
        // which lies the font's descent above the bottom of the box.
        EXPECT_NEAR(drawn.midX(), 400, 2) << bits;
        // The lowest ink is therefore the baseline, expected 5 to 20 above the box's edge at 104.
        // The limit of 174 for the top leaves room for a single line.
        EXPECT_GT(drawn.minY(), 104 + 5) << bits;
        EXPECT_LT(drawn.minY(), 104 + 20) << bits;
        EXPECT_LT(drawn.maxY(), 104 + 70) << bits;
        // The stem of the first H, solid blue.
        const QColor stem = pixelAt(*ctx, int(drawn.minX()) + 2, int(drawn.midY()));
        // Sampling two pixels in from the left edge of the ink avoids the antialiased rim of the
        // stem.
        EXPECT_EQ(stem.rgba(), qRgba(0, 0, 255, 255)) << bits;
        // Nothing outside the box.
        EXPECT_TRUE(Rect(108, 104, 584, 392).contains(drawn)) << bits;
    }
}

// The box is 148 - 2 * 4 = 140 high, while three lines at 48 points would need at least 144, so
// the last one is dropped with a warning. The two lines that remain are still aligned to the
// bottom.
TEST(IFLayoutText, TextThatDoesNotFitIsCutAfterTheLastWholeLine)
{
    testsupport::LogCapture log;
    FrameDelegate cell(Rect(0, 0, 800, 148));  // a box 140 high: room for two lines of 48 points
    IFLayoutText caption;
    caption.setDelegate(&cell);
    caption.setString(QStringLiteral("One\nTwo\nThree"));
    auto ctx = canvas();
    caption.drawInContext(*ctx, 1, IFLayoutText::Rendering::Final);
    const Rect drawn = inkBounds(*ctx);
    ASSERT_FALSE(drawn.isNull());
    // Taken from the font so that the limits follow its metrics. The ink of two lines stays under
    // twice this height, since it starts at the lower baseline and leaves out the descent below
    // it.
    const double lineHeight = text::Font::withName(QStringLiteral("ArialMT"), 48).ascent() +
                              text::Font::withName(QStringLiteral("ArialMT"), 48).descent();
    EXPECT_GT(drawn.height(), lineHeight);      // more than one line
    EXPECT_LT(drawn.height(), 2 * lineHeight);  // not three
    EXPECT_GE(drawn.minY(), 4);                 // at the bottom of the box
    EXPECT_LT(drawn.minY(), 4 + 20);
    EXPECT_EQ(log.captured(),
              QStringList({"Warning, full text wasn't drawn, part of the text didn't fit into the bounding box."}));
}

// Covers two ways of drawing nothing. A box without width, 600 - 2 * 300 = 0, is skipped silently.
// A box 30 - 2 * 4 = 22 high has an area but no room for a line, so drawParagraph is reached and
// logs. The single message expected at the end also proves the first draw silent.
TEST(IFLayoutText, EmptyBoxDrawsNothing)
{
    testsupport::LogCapture log;
    FrameDelegate cell(Rect(100, 100, 600, 400));
    IFLayoutText caption;
    caption.setDelegate(&cell);
    caption.setString(QStringLiteral("Hidden"));
    caption.setMargin(300);  // half the cell width
    EXPECT_TRUE(caption.textBoxAtScale(1).isEmpty());
    auto ctx = canvas();
    caption.drawInContext(*ctx, 1, IFLayoutText::Rendering::Final);
    EXPECT_TRUE(inkBounds(*ctx).isNull());

    // A box too low for one line: nothing is drawn, and the empty block is reported.
    cell.frame = Rect(100, 100, 600, 30);
    // Gives the box its width back; otherwise the draw would stop at the empty box again and the
    // height would not be tested.
    caption.setMargin(8);
    caption.drawInContext(*ctx, 1, IFLayoutText::Rendering::Final);
    EXPECT_TRUE(inkBounds(*ctx).isNull());
    EXPECT_EQ(log.captured(), QStringList({"drawParagraph: text bounds is empty for: Hidden"}));
}

// Alpha 0 is logged in both renderings, but Preview swaps in a visible colour while Final leaves
// the bitmap empty.
TEST(IFLayoutText, TransparentColourIsAHintInThePreviewOnly)
{
    testsupport::LogCapture log;
    FrameDelegate cell(Rect(100, 100, 600, 400));
    IFLayoutText caption;
    caption.setDelegate(&cell);
    caption.setString(QStringLiteral("HMH"));
    caption.setTextColor(QColor::fromRgbF(0, 0, 1, 0));
    const QString alphaMessage = QStringLiteral(
        "attributedStringWithCTAttributesWithDPI: fontColor has alpha set to 0.0, for range: 0 - 3 in HMH");

    auto preview = canvas();
    caption.drawInContext(*preview, 1, IFLayoutText::Rendering::Preview);
    const Rect drawn = inkBounds(*preview);
    ASSERT_FALSE(drawn.isNull());
    const QColor stem = pixelAt(*preview, int(drawn.minX()) + 2, int(drawn.midY()));
    // A quarter of 255 is 63.75, hence 64 with a leeway of one. Red reads 255 at that alpha, so
    // the sampled components are not multiplied by it.
    EXPECT_NEAR(stem.alpha(), 64, 1);  // red at a quarter opacity
    EXPECT_EQ(stem.red(), 255);
    EXPECT_EQ(stem.blue(), 0);
    EXPECT_EQ(log.captured(), QStringList({alphaMessage}));

    // Captured messages accumulate, so they are cleared to check the final rendering's message by
    // itself.
    log.clear();
    auto final = canvas();
    caption.drawInContext(*final, 1, IFLayoutText::Rendering::Final);
    EXPECT_TRUE(inkBounds(*final).isNull());
    EXPECT_EQ(log.captured(), QStringList({alphaMessage}));
}
