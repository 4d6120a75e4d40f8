// The preview canvas passes the Font and Color panels' changes on to its font-change delegate:
// each font change is applied to the canvas's current font, which the change does not replace.
#include "ControlTestSupport.h"
#include "IFFontPanelChange.h"
#include "IFPreviewCanvas.h"
#include "text/FontManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps each call in order, so a test can compare successive changes by index. The fonts stay
// optional because a change may deliver none.
struct RecordingDelegate : IFFontChangeDelegate {
    std::vector<std::optional<text::Font>> fonts;
    std::vector<QColor> colors;
    bool fontAttributesChanged(const std::optional<text::Font>& font) override
    {
        fonts.push_back(font);
        return true;
    }
    bool colorAttributeChanged(const QColor& color) override
    {
        colors.push_back(color);
        return true;
    }
};

QFont qfont(const QString& family, double size, bool bold = false, bool italic = false)
{
    QFont font(family);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

text::Font dejaVu(double size, bool bold = false, bool italic = false)
{
    // value() throws when no font is found, so a machine without DejaVu Sans fails here and not in
    // a later comparison.
    return text::FontManager::shared().fontForQFont(qfont(QStringLiteral("DejaVu Sans"), size, bold, italic)).value();
}

class IFPreviewCanvasTest : public ::testing::Test {
protected:
    // The canvas is a member and already exists when this runs; the fake is in place by the time a
    // test orders a panel to the front.
    void SetUp() override { appkit::FontColorPanels::setShared(&panels); }
    void TearDown() override { appkit::FontColorPanels::setShared(nullptr); }

    FakeColorPanels panels;
    IFPreviewCanvas canvas;
    RecordingDelegate delegate;
};

TEST_F(IFPreviewCanvasTest, TwoFontChangesInARowBothStartFromTheCurrentFont)
{
    EXPECT_FALSE(canvas.currentFont().has_value());
    EXPECT_EQ(canvas.fontChangeDelegate(), nullptr);
    EXPECT_FALSE(canvas.isEditingText());

    // As the text inspector opens the panel: the selected text's font, itself as the delegate.
    canvas.setCurrentFont(dejaVu(12));
    // The canvas is only lent the delegate, which belongs to the fixture.
    canvas.setFontChangeDelegate(&delegate);
    canvas.orderFrontFontPanel();
    ASSERT_TRUE(panels.fontVisible);
    EXPECT_EQ(panels.shownFont.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(panels.shownFont.pointSizeF(), 12);
    EXPECT_FALSE(panels.shownFont.bold());

    // Bold, then a larger size: the second change is the size alone, applied to the regular font.
    panels.chooseFont(qfont(QStringLiteral("DejaVu Sans"), 12, true));
    // The panel went from regular 12 to bold 12 and then to bold 18. The first difference is bold,
    // the second only the size. Since the delegate never sets a new current font, the second
    // result is regular 18, not bold 18.
    panels.chooseFont(qfont(QStringLiteral("DejaVu Sans"), 18, true));
    ASSERT_EQ(delegate.fonts.size(), 2u);
    // Both entries must hold a font before the checks below dereference them.
    ASSERT_TRUE(delegate.fonts[0] && delegate.fonts[1]);
    EXPECT_TRUE(delegate.fonts[0]->face().isBold());
    EXPECT_DOUBLE_EQ(delegate.fonts[0]->pointSize(), 12);
    EXPECT_FALSE(delegate.fonts[1]->face().isBold());
    EXPECT_DOUBLE_EQ(delegate.fonts[1]->pointSize(), 18);
    // Passing on changes must leave the canvas's own font untouched.
    EXPECT_EQ(*canvas.currentFont(), dejaVu(12));

    // Setting the font again makes the next change build on the last.
    canvas.setCurrentFont(delegate.fonts[0]);
    // The panel moves from bold 18 to bold italic 18, so the difference is italic alone. Applied
    // to the current bold 12 it gives bold italic 12; the panel's 18 must not leak in.
    panels.chooseFont(qfont(QStringLiteral("DejaVu Sans"), 18, true, true));
    ASSERT_EQ(delegate.fonts.size(), 3u);
    EXPECT_TRUE(delegate.fonts[2]->face().isBold());
    EXPECT_TRUE(delegate.fonts[2]->face().isItalic());
    EXPECT_DOUBLE_EQ(delegate.fonts[2]->pointSize(), 12);

    // Without a delegate the change goes nowhere; a canvas that is gone gets none.
    canvas.setFontChangeDelegate(nullptr);
    // The panel's selection still moves on to 24, but the list of recorded fonts stays at three.
    panels.chooseFont(qfont(QStringLiteral("DejaVu Sans"), 24, true, true));
    EXPECT_EQ(delegate.fonts.size(), 3u);
    {
        IFPreviewCanvas shortLived;
        // This canvas is the last to order the panel and is destroyed at the closing brace, so the
        // next choice would reach a dead object if the link to the panel outlived it.
        shortLived.orderFrontFontPanel();
    }
    panels.chooseFont(qfont(QStringLiteral("DejaVu Sans"), 30));
    EXPECT_EQ(delegate.fonts.size(), 3u);
}

TEST_F(IFPreviewCanvasTest, WithoutACurrentFontTheDelegateGetsWhatTheConversionGives)
{
    canvas.setFontChangeDelegate(&delegate);
    std::vector<std::optional<text::Font>> asked;
    // changeFont takes a conversion function, calls it once with the current font and gives the
    // result to the delegate. An empty current font is passed in as it is, not replaced by a
    // default.
    canvas.changeFont([&asked](const std::optional<text::Font>& font) {
        asked.push_back(font);
        // An empty result is still delivered, so the delegate is called once with no font.
        return std::optional<text::Font>();
    });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].has_value());
    ASSERT_EQ(delegate.fonts.size(), 1u);
    EXPECT_FALSE(delegate.fonts[0].has_value());

    // From the panel, a change without a current font hands on the panel's own font.
    canvas.orderFrontFontPanel();
    // There is no font to apply a difference to, so the family and the bold trait both come from
    // the panel.
    panels.chooseFont(qfont(QStringLiteral("DejaVu Sans"), 20, true));
    ASSERT_EQ(delegate.fonts.size(), 2u);
    ASSERT_TRUE(delegate.fonts[1].has_value());
    EXPECT_EQ(delegate.fonts[1]->familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(delegate.fonts[1]->face().isBold());
}

TEST_F(IFPreviewCanvasTest, ColourChangesAreReadOnlyForADelegate)
{
    int reads = 0;
    // changeColor gets a function instead of a colour, so the counter shows whether the panel was
    // asked at all.
    auto panelColor = [&reads] {
        ++reads;
        return QColor(Qt::red);
    };
    canvas.changeColor(panelColor);
    // With no delegate set there is nobody to tell, and the function is never called.
    EXPECT_EQ(reads, 0);

    canvas.setFontChangeDelegate(&delegate);
    canvas.changeColor(panelColor);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(delegate.colors, std::vector<QColor>({Qt::red}));

    // From the shared panel, continuously.
    canvas.orderFrontColorPanel(Qt::blue);
    // Opening the panel with blue only sets what it shows; blue is missing from the recorded
    // colours below because it was not a choice.
    EXPECT_EQ(panels.shownColor, QColor(Qt::blue));
    panels.choose(Qt::green);
    panels.choose(Qt::yellow);
    EXPECT_EQ(delegate.colors, std::vector<QColor>({Qt::red, Qt::green, Qt::yellow}));

    // A delegate that takes fonts only drops the colour.
    struct FontsOnly : IFFontChangeDelegate {
        int fonts = 0;
        bool fontAttributesChanged(const std::optional<text::Font>&) override
        {
            ++fonts;
            return true;
        }
    } fontsOnly;
    // FontsOnly does not override colorAttributeChanged, so the inherited version takes the call.
    // The earlier delegate has been replaced and must stay at three colours.
    canvas.setFontChangeDelegate(&fontsOnly);
    panels.choose(Qt::black);
    EXPECT_EQ(delegate.colors.size(), 3u);
    EXPECT_EQ(fontsOnly.fonts, 0);
}

TEST(IFFontPanelChange, AppliesOnlyWhatTheUserChanged)
{
    const QString sans = QStringLiteral("DejaVu Sans");
    const QString serif = QStringLiteral("DejaVu Serif");
    struct Case {
        const char* what;
        // The panel's selection before and after the change. The fields below are the font to
        // convert and then the expected family, size and traits.
        QFont before, after;
        text::Font font;
        QString family;
        double size;
        bool bold, italic;
    } cases[] = {
        {"size", qfont(sans, 12), qfont(sans, 18), dejaVu(10, true), sans, 18, true, false},
        {"bold on, italic kept", qfont(sans, 12), qfont(sans, 12, true), dejaVu(10, false, true), sans, 10, true, true},
        {"italic off", qfont(sans, 12, false, true), qfont(sans, 12), dejaVu(10, true, true), sans, 10, true, false},
        {"family, traits kept", qfont(sans, 12), qfont(serif, 12), dejaVu(10, true), serif, 10, true, false},
        {"a family that is not installed keeps the font's", qfont(sans, 12), qfont(QStringLiteral("No Such Family Xq"), 12),
         dejaVu(10), sans, 10, false, false},
        {"nothing changed", qfont(sans, 12), qfont(sans, 12), dejaVu(10, true), sans, 10, true, false},
    };
    // The panel fonts are 12 points and the converted ones 10, so an untouched size has to come
    // out as 10. In the second case regular 12 becomes bold 12; applied to italic 10 that gives
    // bold italic 10.
    for (const Case& k : cases) {
        const std::optional<text::Font> result = IFFontPanelChange(k.before, k.after).convertFont(k.font);
        // A family that is not installed must still yield a font, not an empty result.
        ASSERT_TRUE(result.has_value()) << k.what;
        EXPECT_EQ(result->familyName(), k.family) << k.what;
        EXPECT_DOUBLE_EQ(result->pointSize(), k.size) << k.what;
        EXPECT_EQ(result->face().isBold(), k.bold) << k.what;
        EXPECT_EQ(result->face().isItalic(), k.italic) << k.what;
    }
}

}  // namespace
