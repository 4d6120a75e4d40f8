/*
 * Shows a scroll view around a text view and checks zoom, wrapping, background colour and
 * scrolling, partly from reported values and partly from pixels grabbed off the viewport. The
 * fixture starts each test at factor 1.0 with one long paragraph on light grey. Zooming leaves the
 * viewport's size alone and divides the clip bounds by the factor, so the text wraps again in a
 * narrower width. The grab helper processes pending events first, so layout and painting have
 * caught up before pixels are read.
 */
#include "IFScrollView.h"
#include "IFTextView.h"

#include "foundation/Log.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Colours built this way are compared exactly with the view's own, while grabbed pixels go through
// near().
QColor grey(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white), 1.0f);
}

// Each channel may differ by up to the tolerance, which absorbs the rounding of a grey to 8 bits.
// Alpha is ignored.
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

int lineCount(const QTextDocument& document)
{
    // Counts wrapped lines and not paragraphs: a single block adds as many lines as its layout
    // broke it into.
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

// The rows of `image` that hold dark ink, within the left part of the text area.
int inkRows(const QImage& image)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width() / 2; ++x) {
            // The 0.95 background is about 242 and stays well above 100, so only text counts. The
            // break makes a row count once however many dark pixels it has.
            if (qGray(image.pixel(x, y)) < 100) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view is handed to the scroller below; the fixture keeps only a plain pointer and
        // never deletes it.
        textView = new IFTextView;
        textView->setBackgroundColor(grey(0.95));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(12);
        textView->document()->setDefaultFont(font);
        textView->setPlainText(QStringLiteral("Wrapping words across the visible width of the text area at every zoom "
                                              "of the scroll view, again and again and again."));
        scroller.setDocumentView(textView);
        scroller.resize(420, 260);
        scroller.show();
        // Lets the show and resize events run, so the tests start from a finished layout.
        QApplication::processEvents();
    }
    QImage grabViewport()
    {
        QApplication::processEvents();
        // A fixed pixel format keeps the colour and ink checks independent of the format that grab
        // returns.
        return scroller.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    IFScrollView scroller;
    IFTextView* textView = nullptr;
};

TEST_F(ScrollViewTest, TwoHundredPercentHalvesTheClipBoundsAndRewrapsTheText)
{
    const QSize frame = scroller.viewport()->size();
    EXPECT_EQ(scroller.clipBoundsSize(), QSizeF(frame));
    EXPECT_EQ(textView->width(), frame.width());
    // Taken before the zoom, as the count to compare with once the text has wrapped again.
    const int linesAtOne = lineCount(*textView->document());

    scroller.scalePopUpButton()->setCurrentIndex(7);   // "200%", as the user picks it
    // Setting the index in code does not count as a user's choice for a QComboBox, so the action
    // is called by hand.
    scroller.scalePopUpAction(scroller.scalePopUpButton());
    EXPECT_EQ(scroller.scaleFactor(), 2.0);
    EXPECT_EQ(scroller.clipBoundsSize(), QSizeF(frame.width() / 2.0, frame.height() / 2.0));
    // The text view is as wide as what is visible, and its text wraps there.
    EXPECT_NEAR(textView->width(), frame.width() / 2.0, 1.0);
    // One unit of tolerance allows for an odd frame width, whose half is not a whole number.
    EXPECT_NEAR(textView->document()->textWidth(), frame.width() / 2.0, 1.0);
    EXPECT_GT(lineCount(*textView->document()), linesAtOne);
    // The text view is no wider than the visible part, so there is nothing to scroll sideways even
    // when zoomed.
    EXPECT_EQ(scroller.horizontalScrollBar()->maximum(), 0);

    // Drawn twice as large: the ink of one line of capitals is twice as tall.
    textView->setPlainText(QStringLiteral("HI"));
    // Grabbed while the factor is still 2.0; the comparison image follows after the return to 1.0.
    const QImage zoomed = grabViewport();
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("zoomed.png"));
    ASSERT_TRUE(zoomed.save(png));
    const QImage reread = QImage(png).convertToFormat(QImage::Format_RGB32);
    scroller.setScaleFactor(1.0);
    const int inkAtOne = inkRows(grabViewport());
    // Guards the division below: with hardly any ink the ratio would mean nothing.
    ASSERT_GT(inkAtOne, 5);
    EXPECT_NEAR(double(inkRows(reread)) / inkAtOne, 2.0, 0.25);
    // Beyond the text the text area's background.
    EXPECT_TRUE(near(reread.pixelColor(reread.width() - 4, reread.height() - 4), grey(0.95)));
}

TEST_F(ScrollViewTest, AdjustingThePopUpSnapsToTheTable)
{
    // Factors between entries go up to a larger one in these cases: 1.6 to 2.0, 1.245 to 1.25, 3.0
    // to 4.0. Beyond the table the outermost entry is used, so 9.0 gives 4.0 and 0.01 gives 0.1.
    const struct {
        double requested;
        double used;
        const char* shown;
    } cases[] = {
        {2.0, 2.0, "200%"}, {1.6, 2.0, "200%"}, {1.245, 1.25, "125%"}, {3.0, 4.0, "400%"},
        {9.0, 4.0, "400%"}, {0.01, 0.1, "10%"}, {1.0, 1.0, "100%"},
    };
    for (const auto& c : cases) {
        scroller.setScaleFactorAdjustPopup(c.requested, true);
        EXPECT_EQ(scroller.scaleFactor(), c.used) << c.requested;
        EXPECT_EQ(scroller.scalePopUpButton()->currentText(), QString::fromLatin1(c.shown)) << c.requested;
    }
    // Without adjusting, any factor is taken as it is.
    scroller.setScaleFactorAdjustPopup(3.0, false);
    EXPECT_EQ(scroller.scaleFactor(), 3.0);
    // The clip width stays a fraction and is not rounded to whole pixels.
    EXPECT_NEAR(scroller.clipBoundsSize().width(), scroller.viewport()->width() / 3.0, 1e-9);
}

TEST_F(ScrollViewTest, AnEntryWithoutAFactorChangesNothing)
{
    QStringList lines;
    // The sink is a lambda without captures, so it reaches the local list through a static
    // pointer.
    static QStringList* sink = nullptr;
    sink = &lines;
    foundation::setLogSink([](const QString& line) { *sink << line; });
    QComboBox* popUp = scroller.scalePopUpButton();
    // An entry added from outside has a title but no zoom factor behind it.
    popUp->addItem(QStringLiteral("Fit"));
    popUp->setCurrentIndex(popUp->count() - 1);
    scroller.scalePopUpAction(popUp);
    // The sink is removed before the list it writes to goes out of scope.
    foundation::setLogSink(nullptr);
    EXPECT_EQ(scroller.scaleFactor(), 1.0);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Scale popup action: setting arbitrary zoom factors")));
}

TEST_F(ScrollViewTest, TheBackgroundButtonCyclesThroughFourGreys)
{
    // A caret that does not blink is drawn whenever the view has the focus.
    const int flash = QApplication::cursorFlashTime();
    // The flash time belongs to the whole application, so the old value is put back at the end of
    // the test.
    QApplication::setCursorFlashTime(0);
    scroller.activateWindow();
    // Focus, and with it the caret, needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroller));
    textView->setFocus();
    textView->moveCursor(QTextCursor::End);
    QAbstractButton* button = scroller.colorButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Toogle the background color of the text area"));
    const struct {
        double background;
        // Black carets go with the two lighter greys and white ones with the two darker. The cycle
        // starts at index 0 with 0.95, so the first click leads to 0.62 and the fourth wraps round
        // to 0.95.
        QColor caret;
    } cycle[] = {{0.62, Qt::black}, {0.25, Qt::white}, {0.05, Qt::white}, {0.95, Qt::black}};
    for (int click = 0; click < 4; ++click) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(scroller.backgroundColorIndex(), (click + 1) % 4);
        EXPECT_EQ(textView->backgroundColor(), grey(cycle[click].background)) << click;
        EXPECT_EQ(textView->insertionPointColor(), cycle[click].caret) << click;
        // Drawn: the empty area below the text, and the caret at the end of the text.
        const QImage image = grabViewport();
        EXPECT_TRUE(near(image.pixelColor(image.width() - 4, image.height() - 4), grey(cycle[click].background)))
            << click;
        ASSERT_TRUE(textView->isInsertionPointShown());
        // At factor 1.0 and without scrolling the text view's coordinates match the viewport's, so
        // the rectangle can index the image directly.
        const QRect caret = textView->cursorRect();
        EXPECT_TRUE(near(image.pixelColor(caret.left(), caret.center().y()), cycle[click].caret)) << click;
    }
    QApplication::setCursorFlashTime(flash);
}

TEST_F(ScrollViewTest, TurningTheScrollerOffResetsTheZoomAndRemovesThePopUp)
{
    // Starts away from 1.0, so that the reset below can be seen.
    scroller.setScaleFactorAdjustPopup(2.0, true);
    ASSERT_NE(scroller.scalePopUpButton(), nullptr);
    scroller.setHasHorizontalScroller(false);
    EXPECT_EQ(scroller.scaleFactor(), 1.0);
    // The pop-up is really gone and not just hidden, so its pointer must be fetched anew after
    // each switch.
    EXPECT_EQ(scroller.scalePopUpButton(), nullptr);
    EXPECT_FALSE(scroller.horizontalScrollBar()->isVisible());
    EXPECT_EQ(scroller.clipBoundsSize(), QSizeF(scroller.viewport()->size()));
    // Back on: a new pop-up at "100%", the scroller beside it.
    scroller.setHasHorizontalScroller(true);
    QApplication::processEvents();
    ASSERT_NE(scroller.scalePopUpButton(), nullptr);
    EXPECT_EQ(scroller.scalePopUpButton()->currentText(), QStringLiteral("100%"));
    EXPECT_TRUE(scroller.scalePopUpButton()->isVisible());
    EXPECT_TRUE(scroller.horizontalScrollBar()->isVisible());
    // The scroll bar has to leave room for the pop-up's width instead of running beneath it.
    EXPECT_LE(scroller.horizontalScrollBar()->geometry().right(), scroller.width() - scroller.scalePopUpButton()->width());
}

TEST_F(ScrollViewTest, LongTextGrowsTheViewDownAndTheCaretIsKeptInSight)
{
    textView->setFocus();
    QString many;
    // Sixty lines are far taller than the 260 pixel window, which forces vertical scrolling.
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("line %1\n").arg(i);
    textView->setPlainText(many);
    QApplication::processEvents();
    // The view itself grows to hold the whole document; the scroll view then scrolls it.
    EXPECT_GE(textView->height(), int(textView->documentHeight()));
    EXPECT_GT(scroller.verticalScrollBar()->maximum(), 0);
    textView->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    EXPECT_GT(scroller.verticalScrollBar()->value(), 0);
    // cursorRect is in the text view's coordinates, so it is mapped into the viewport before being
    // compared with the visible height.
    const QRectF caret = scroller.viewportTransform().mapRect(QRectF(textView->cursorRect()));
    EXPECT_GE(caret.top(), 0);
    EXPECT_LE(caret.bottom(), scroller.viewport()->height());
}

}  // namespace
