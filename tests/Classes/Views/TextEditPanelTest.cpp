/*
 * Drives a TextEditPanel through its controls and actions, then checks the attributed text, the
 * selected font and colour, and the titles the controls show. A fixture gives each test its own
 * awakened panel. The tests put text in first, then a selection, then call an action or send key
 * events, because the outcome of an action depends on the selection it meets. The tests that run
 * the panel as a sheet open it over a shown window, and a delegate notes the return code, context
 * and text of each ending.
 */
#include "TextEditPanel.h"

#include "IFFontPopUpButton.h"
#include "IFTextView.h"

#include "appkit/widgets/ColorWell.h"
#include "appkit/widgets/SegmentedControl.h"
#include "foundation/Log.h"
#include "text/FontManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// The editor's side of the sheet: it records how each run ended and what it was handed.
class TextSheetDelegate : public QObject {
    Q_OBJECT
public:
    struct End {
        int returnCode = -1;
        QVariant context;
        text::AttributedString text;
    };
    // Newest last. The OK and Cancel test takes one entry out per run and expects none left over,
    // so an ending reported twice shows up as a failure.
    QList<End> ends;

    // The tests hand the sheet this method's name as a string, so a rename that misses those
    // strings still compiles. Q_INVOKABLE puts the method in the meta-object, where it can be
    // called by name.
    Q_INVOKABLE void textPanelChanged(TextEditPanel* panel, int returnCode, QVariant context)
    {
        // The text is read during the call, before the next run puts new text into the same panel.
        ends << End{returnCode, context, panel->textAttributedString()};
    }
};

#include "TextEditPanelTest.moc"

namespace {

text::Font font(const char* postScriptName, double size)
{
    return text::Font::withName(QString::fromLatin1(postScriptName), size);
}

// Gives the whole string one font and one colour. Texts with several styles are made by appending
// further runs.
text::AttributedString run(const QString& string, const text::Font& f, const gfx::Color& color)
{
    text::Attributes attributes;
    attributes.font = f;
    attributes.foregroundColor = color;
    return text::AttributedString(string, attributes);
}

// Compares channel by channel and leaves alpha out. With the default tolerance a red of 242
// matches 240 to 244.
bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Gives −1 when no item has exactly this title. Tests that go on to read the item's data assert
// the index first.
int indexOfTitle(const QComboBox& popUp, const QString& title)
{
    return popUp.findText(title, Qt::MatchExactly);
}

class TextEditPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel is a plain member here, so its awakening is called by hand, before any test
        // touches a control.
        panel.awakeFromNib();
        panel.textEditPanel()->resize(640, 400);
    }
    // Five black characters at indices 0 to 4, all DejaVuSans 12. Loops call this at the start of
    // each pass so that no styling from the last pass remains, and the ranges in the tests count
    // on the length of 5.
    void setHello()
    {
        panel.setTextAttributedString(run(QStringLiteral("Hello"), font("DejaVuSans", 12), gfx::Color::rgb(0, 0, 0)));
    }
    text::Font fontAt(int index) const
    {
        // An index without a font yields a default Font, so an expectation compares values instead
        // of dereferencing an empty optional.
        return panel.textAttributedString().fontAt(index).value_or(text::Font());
    }
    // Goes through key events rather than setting the text, so a typed character takes the style
    // that the caret carries at that moment.
    void typeInText(const QString& keys)
    {
        QTest::keyClicks(panel.textView(), keys);
    }

    TextEditPanel panel;
};

TEST_F(TextEditPanelTest, SetsUpItsControls)
{
    EXPECT_EQ(panel.textScrollerScale()->count(), 11);
    EXPECT_EQ(panel.textScrollerScale()->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(panel.textScrollerScale()->itemText(10), QStringLiteral("1600%"));
    // The title is for reading, the item data carries the factor itself: 1600% goes with 16.0.
    EXPECT_EQ(panel.textScrollerScale()->itemData(10).toDouble(), 16.0);
    EXPECT_EQ(panel.textSize()->count(), 16);
    EXPECT_EQ(panel.textSize()->itemText(15), QStringLiteral("288"));
    EXPECT_EQ(panel.textSize()->focusPolicy(), Qt::ClickFocus);
    // The expected number comes from the font manager, so the test holds whatever fonts are
    // installed, as long as DejaVu Serif is among them.
    const QStringList families = text::FontManager::shared().availableFontFamilies();
    ASSERT_EQ(panel.textFontFamily()->count(), families.size());
    const int serif = indexOfTitle(*panel.textFontFamily(), QStringLiteral("DejaVu Serif"));
    ASSERT_GE(serif, 0);
    // Each family is shown in itself, at 14 points.
    const QFont shown = panel.textFontFamily()->itemData(serif, Qt::FontRole).value<QFont>();
    EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(shown.pointSizeF(), 14.0);
    // The expected greys are built from fractions because QColor keeps 16 bits a channel: 0.62 is
    // stored as 40632, while the 8-bit grey 158 would be stored as 40606 and compare unequal.
    EXPECT_EQ(panel.selectedFontColor(), QColor::fromRgbF(0.62f, 0.62f, 0.62f));
    EXPECT_EQ(panel.textView()->backgroundColor(), QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    // The same number comes back as the return code when a run ends with this button.
    EXPECT_EQ(panel.okButton()->property("tag").toInt(), 1);
}

TEST_F(TextEditPanelTest, TypefacesOfAFamilyCarryTheirPostScriptNames)
{
    panel.setFontTypefacesFromFamily(QStringLiteral("DejaVu Serif"));
    IFFontPopUpButton* faces = panel.textFontTypeface();
    ASSERT_GE(faces->count(), 4);
    const int bold = indexOfTitle(*faces, QStringLiteral("Bold"));
    ASSERT_GE(bold, 0);
    EXPECT_EQ(faces->itemData(bold).toString(), QStringLiteral("DejaVuSerif-Bold"));
    // No face has been chosen yet, so the title is that of the first item.
    EXPECT_EQ(faces->title(), faces->itemText(0));
    // A family that is not installed leaves the pop-up empty.
    panel.setFontTypefacesFromFamily(QStringLiteral("No Such Family"));
    // The faces of DejaVu Serif were listed a moment ago, so this also shows that filling the
    // pop-up clears it first.
    EXPECT_EQ(faces->count(), 0);
    EXPECT_TRUE(faces->title().isEmpty());
}

TEST_F(TextEditPanelTest, TheSelectionShowsItsStyleInTheControls)
{
    // The newline belongs to the first run: indices 0 to 4 are red Sans, 5 to 9 are blue Serif.
    // The second paragraph starts at 5, so centring {5, 5} covers exactly that paragraph.
    text::AttributedString string = run(QStringLiteral("Sans\n"), font("DejaVuSans", 12), gfx::Color::rgb(1, 0, 0));
    string.append(run(QStringLiteral("Serif"), font("DejaVuSerif-Bold", 24), gfx::Color::rgb(0, 0, 1)));
    string.setAlignment(text::TextAlignment::Center, {5, 5});
    panel.setTextAttributedString(string);
    // The last case is the boundary. A caret at 5 stands between the red newline and the blue S,
    // and the controls are expected to show the style of the character after it, not the one
    // before. Left is expected for the first paragraph although no alignment was set on it.
    const struct {
        text::Range selection;
        const char* family;
        const char* face;
        const char* postScript;
        const char* size;
        QColor color;
        const char* alignment;
    } cases[] = {
        {{6, 3}, "DejaVu Serif", "Bold", "DejaVuSerif-Bold", "24", Qt::blue, "Center"},
        {{1, 0}, "DejaVu Sans", "Book", "DejaVuSans", "12", Qt::red, "Left"},
        {{5, 0}, "DejaVu Serif", "Bold", "DejaVuSerif-Bold", "24", Qt::blue, "Center"},
    };
    // One panel goes through all the cases, from Serif to Sans and back, so a control that failed
    // to follow the selection would still show the previous case's value.
    for (const auto& c : cases) {
        panel.setSelectedRange(c.selection);
        EXPECT_EQ(panel.textFontFamily()->title(), QString::fromLatin1(c.family)) << c.selection.location;
        EXPECT_EQ(panel.textFontTypeface()->title(), QString::fromLatin1(c.face)) << c.selection.location;
        EXPECT_EQ(panel.textSize()->currentText(), QString::fromLatin1(c.size)) << c.selection.location;
        EXPECT_EQ(panel.selectedFont().postScriptName(), QString::fromLatin1(c.postScript)) << c.selection.location;
        EXPECT_EQ(panel.selectedFontColor(), c.color) << c.selection.location;
        EXPECT_EQ(panel.textColor()->color(), c.color) << c.selection.location;
        appkit::SegmentedControl* alignment = panel.textAlignmentControl();
        // With no segment selected the index would be unusable for the label lookup below, so the
        // test stops here.
        ASSERT_GE(alignment->selectedSegment(), 0);
        EXPECT_EQ(alignment->labelForSegment(alignment->selectedSegment()), QString::fromLatin1(c.alignment));
    }
}

TEST_F(TextEditPanelTest, AFamilyThePopUpDoesNotListIsStillItsTitle)
{
    text::AttributedString string = run(QStringLiteral("ab"), font("DejaVuSans", 12), gfx::Color::rgb(0, 0, 0));
    string.append(run(QStringLiteral("cd"), font("DejaVuSerif", 12), gfx::Color::rgb(0, 0, 0)));
    panel.setTextAttributedString(string);
    // A family installed after the menu was made is not in it.
    panel.textFontFamily()->removeItem(indexOfTitle(*panel.textFontFamily(), QStringLiteral("DejaVu Serif")));
    // Selects the "c", whose font is the family just taken out of the menu.
    panel.setSelectedRange({2, 1});
    EXPECT_EQ(panel.textFontFamily()->title(), QStringLiteral("DejaVu Serif"));
    // Title and index part ways here: the pop-up names the family while no item is current.
    EXPECT_EQ(panel.textFontFamily()->currentIndex(), -1);
    // Going back to a listed family has to restore a current item as well as the title, so the
    // unlisted title does not stick.
    panel.setSelectedRange({0, 1});
    EXPECT_EQ(panel.textFontFamily()->title(), QStringLiteral("DejaVu Sans"));
    EXPECT_GE(panel.textFontFamily()->currentIndex(), 0);
}

TEST_F(TextEditPanelTest, ACaretChangesOnlyWhatIsTypedNextAndASelectionIsRestyled)
{
    // Each action as the user takes it: choosing an item of a pop-up, or entering a size.
    const auto chooseFamily = [this] {
        IFFontPopUpButton* popUp = panel.textFontFamily();
        // Setting the index from code does not emit activated, which Qt keeps for the user's own
        // choice, so the action is called directly with the pop-up as its sender.
        popUp->setCurrentIndex(indexOfTitle(*popUp, QStringLiteral("DejaVu Serif")));
        panel.setTextFamilyAction(popUp);
    };
    const auto chooseFace = [this] {
        IFFontPopUpButton* popUp = panel.textFontTypeface();
        popUp->setCurrentIndex(indexOfTitle(*popUp, QStringLiteral("Bold")));
        panel.setTextTypeFaceAction(popUp);
    };
    const auto enterSize = [this] {
        panel.textSize()->setFocus();
        // Selecting the old size lets the typed digits replace it. Without this, 36 would be added
        // to the 12 already shown.
        panel.textSize()->lineEdit()->selectAll();
        QTest::keyClicks(panel.textSize()->lineEdit(), QStringLiteral("36"));
        QTest::keyClick(panel.textSize()->lineEdit(), Qt::Key_Return);
        panel.textView()->setFocus();
    };
    // All three start from DejaVuSans 12, and each changes one thing: the family keeps the size,
    // the typeface stays within DejaVu Sans, and the size keeps the face.
    const struct {
        const char* name;
        std::function<void()> act;
        const char* postScript;
        double size;
    } actions[] = {
        {"family", chooseFamily, "DejaVuSerif", 12},
        {"typeface", chooseFace, "DejaVuSans-Bold", 12},
        {"size", enterSize, "DejaVuSans", 36},
    };
    // A caret at 5 makes "HelloX", a caret at 2 makes "HeXllo", and {1, 3} covers "ell". Each
    // place is tried with each action, nine passes in all.
    const struct {
        const char* name;
        text::Range selection;
        int typedAt;       // where a typed character lands, or −1 when the text itself changes
    } places[] = {{"caret at the end", {5, 0}, 5}, {"caret inside", {2, 0}, 2}, {"selection", {1, 3}, -1}};

    for (const auto& place : places) {
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(place.name) + ", " + action.name);
            setHello();
            // The user clicks into the text, then places the caret or selects.
            panel.setSelectedRange({0, 0});
            // None of the places is {0, 0}, so this call is a real change of selection in every
            // pass.
            panel.setSelectedRange(place.selection);
            action.act();
            EXPECT_EQ(panel.selectedFont().postScriptName(), QString::fromLatin1(action.postScript));
            EXPECT_EQ(panel.selectedFont().pointSize(), action.size);
            if (place.typedAt < 0) {
                // The selected characters take the font, the others keep theirs.
                for (int i = 0; i < 5; ++i) {
                    // For {1, 3} this holds at 1, 2 and 3. The H and the o are the neighbours that
                    // must stay as they were.
                    const bool selected = place.selection.contains(i);
                    EXPECT_EQ(fontAt(i).postScriptName(),
                              selected ? QString::fromLatin1(action.postScript) : QStringLiteral("DejaVuSans"))
                        << i;
                    EXPECT_EQ(fontAt(i).pointSize(), selected ? action.size : 12.0) << i;
                }
                EXPECT_EQ(panel.textAttributedString().string(), QStringLiteral("Hello"));
                continue;
            }
            // Checked before anything is typed: with a bare caret the action may not touch the
            // existing characters.
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(fontAt(i).postScriptName(), QStringLiteral("DejaVuSans")) << i;
                EXPECT_EQ(fontAt(i).pointSize(), 12.0) << i;
            }
            typeInText(QStringLiteral("X"));
            EXPECT_EQ(panel.textAttributedString().string().at(place.typedAt), QLatin1Char('X'));
            EXPECT_EQ(fontAt(place.typedAt).postScriptName(), QString::fromLatin1(action.postScript));
            EXPECT_EQ(fontAt(place.typedAt).pointSize(), action.size);
        }
    }
}

TEST_F(TextEditPanelTest, ColourAlignmentBackgroundAndSizeLimits)
{
    setHello();
    panel.setSelectedRange({0, 2});
    panel.textColor()->setColor(Qt::red);
    panel.setTextColorAction(panel.textColor());
    EXPECT_EQ(panel.selectedFontColor(), QColor(Qt::red));
    // The range {0, 2} ends before index 2, so 1 is the last red character and 2 the first that is
    // still black.
    EXPECT_EQ(panel.textAttributedString().foregroundColorAt(1)->components()[0], 1.0);
    EXPECT_EQ(panel.textAttributedString().foregroundColorAt(2)->components()[0], 0.0);

    // A size of 0 or less, or no number, is ignored.
    for (const char* typed : {"0", "-4", "big"}) {
        panel.textSize()->setEditText(QString::fromLatin1(typed));
        panel.setTextSizeAction(panel.textSize());
        EXPECT_EQ(fontAt(0).pointSize(), 12.0) << typed;
    }

    appkit::SegmentedControl* alignment = panel.textAlignmentControl();
    // Segment 1 is the centre, as the style read back below confirms.
    alignment->setSelectedSegment(1);
    panel.setTextAlignmentAction(alignment);
    const text::AttributedString centred = panel.textAttributedString();
    ASSERT_TRUE(centred.attributesAt(0).paragraphStyle);
    EXPECT_EQ(centred.attributesAt(0).paragraphStyle->alignment, text::TextAlignment::Center);
    // Without a valid start nothing is aligned.
    panel.setSelectedRange({5, 0});
    alignment->setSelectedSegment(2);
    panel.setTextAlignmentAction(alignment);
    EXPECT_EQ(panel.textAttributedString().attributesAt(0).paragraphStyle->alignment, text::TextAlignment::Center);

    // A check box switches the text area between a dark and a mid grey.
    QCheckBox dark;
    // Switching off gives 0.62, not the 0.95 the view starts with.
    for (bool checked : {true, false}) {
        dark.setChecked(checked);
        panel.toggleBackgroundColorAction(&dark);
        EXPECT_EQ(panel.textView()->backgroundColor(), QColor::fromRgbF(checked ? 0.05f : 0.62f, checked ? 0.05f : 0.62f,
                                                                        checked ? 0.05f : 0.62f));
    }
}

TEST_F(TextEditPanelTest, OKAndCancelCommitTheEditInProgressAndReturnTheirCodes)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    TextSheetDelegate delegate;
    // The buttons are named by pointers to their accessors, so one loop body serves both endings.
    const struct {
        QPushButton* (TextEditPanel::*button)() const;
        int returnCode;
        const char* typedSize;
    } runs[] = {{&TextEditPanel::okButton, 1, "36"}, {&TextEditPanel::cancelButton, 0, "18"}};
    // Raised before each run, giving 41 and then 42, so a context kept from the previous run would
    // be noticed.
    int context = 40;
    for (const auto& r : runs) {
        setHello();
        panel.beginSheetWithFormat(QString(), &window, &delegate, "textPanelChanged", ++context);
        ASSERT_TRUE(panel.textEditPanel()->isVisible());
        // All five characters are selected, so the size typed below has text to act on and can be
        // read back at index 0.
        panel.setSelectedRange({0, 5});
        // A size typed but not yet entered.
        panel.textEditPanel()->activateWindow();
        panel.textSize()->setFocus();
        panel.textSize()->lineEdit()->selectAll();
        QTest::keyClicks(panel.textSize()->lineEdit(), QString::fromLatin1(r.typedSize));
        // Return was never pressed, so the click itself has to bring the typed size into the text.
        QTest::mouseClick((panel.*r.button)(), Qt::LeftButton);
        ASSERT_FALSE(delegate.ends.isEmpty());
        const TextSheetDelegate::End end = delegate.ends.takeLast();
        EXPECT_EQ(end.returnCode, r.returnCode);
        EXPECT_EQ(end.context.toInt(), context);
        // Holds for both buttons: Cancel also hands over the edited text, here at 18 points, and
        // only the return code tells the delegate which button ended the run.
        EXPECT_EQ(end.text.fontAt(0)->pointSize(), QString::fromLatin1(r.typedSize).toDouble());
        EXPECT_FALSE(panel.textEditPanel()->isVisible());
    }
    EXPECT_TRUE(delegate.ends.isEmpty());

    // A delegate without the method is told nothing; the sheet says so.
    QStringList lines;
    // Being static, the pointer can be used by the lambda without a capture.
    static QStringList* sink = nullptr;
    sink = &lines;
    foundation::setLogSink([](const QString& line) { *sink << line; });
    panel.beginSheetWithFormat(QString(), &window, &delegate, "noSuchMethod", QVariant());
    panel.closeTextEditPanel(panel.okButton());
    // The sink goes while the list is still alive. Left in place, it would write to a destroyed
    // list at the next log line.
    foundation::setLogSink(nullptr);
    EXPECT_TRUE(delegate.ends.isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("TextEditPanel target does not respond to selector")));
}

TEST_F(TextEditPanelTest, TheSheetDrawsItsTextZoomedAndKeepsTheZoomBetweenRuns)
{
    panel.setTextAttributedString(run(QStringLiteral("Zoom"), font("DejaVuSans-Bold", 18), gfx::Color::rgb(0, 0, 0)));
    QWidget window;
    window.resize(800, 600);
    window.show();
    TextSheetDelegate delegate;
    panel.beginSheetWithFormat(QString(), &window, &delegate, "textPanelChanged", QVariant());
    QApplication::processEvents();
    // Gives the x of the rightmost dark pixel in the viewport, or −1 when there is none. Pending
    // events run first so that the grab shows the current zoom. The limit of 80 lets black strokes
    // count and the light background, about 242, not.
    const auto inkWidth = [this] {
        QApplication::processEvents();
        const QImage image = panel.textScroller()->viewport()->grab().toImage();
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 80)
                    right = std::max(right, x);
        return right;
    };
    const int atOne = inkWidth();
    // A view without ink gives −1, and the value is the divisor of the ratio below, so the test
    // ends here if the text was not drawn.
    ASSERT_GT(atOne, 20);
    panel.textScrollerScale()->setCurrentIndex(7);
    // The signal a user's choice would send, emitted by hand because setCurrentIndex does not send
    // it.
    Q_EMIT panel.textScrollerScale()->activated(7);
    EXPECT_EQ(panel.scaleFactor(), 2.0);
    EXPECT_EQ(panel.textScroller()->scaleFactor(), 2.0);
    EXPECT_EQ(panel.textScroller()->scalePopUpButton()->currentText(), QStringLiteral("200%"));
    // Accepts ratios from 1.8 to 2.2: if the ink ended at 60 before, it may now end between 108
    // and 132.
    EXPECT_NEAR(double(inkWidth()) / atOne, 2.0, 0.2);

    // The sheet as the user sees it, written out and read back.
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("sheet.png"));
    // PNG is lossless, so the pixel read back has the colour that was drawn.
    ASSERT_TRUE(panel.textEditPanel()->grab().save(png));
    const QImage sheet(png);
    // A point just inside the corner of the text area, converted to the sheet's coordinates, where
    // the view's background is expected.
    const QPoint text = panel.textScroller()->viewport()->mapTo(panel.textEditPanel(), QPoint(2, 2));
    EXPECT_TRUE(near(sheet.pixelColor(text), QColor::fromRgbF(0.95f, 0.95f, 0.95f)));

    panel.closeTextEditPanel(panel.cancelButton());
    panel.beginSheetWithFormat(QString(), &window, &delegate, "textPanelChanged", QVariant());
    // Nothing set the zoom again after the reopening, so both the scroller and its pop-up must
    // have kept it.
    EXPECT_EQ(panel.textScroller()->scaleFactor(), 2.0);
    EXPECT_EQ(panel.textScrollerScale()->currentText(), QStringLiteral("200%"));
    panel.closeTextEditPanel(panel.okButton());
    EXPECT_EQ(delegate.ends.size(), 2);
}

}  // namespace
