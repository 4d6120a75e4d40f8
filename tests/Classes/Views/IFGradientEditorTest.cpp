/*
 * Drives the gradient editor with Qt mouse events, or its cell directly, and checks geometry, stop
 * order, colour panel use, binding and drawing. The fixture puts fake colour panels, an empty
 * cursor stack and a recording target in place before the widget is shown. A gesture runs from
 * press through drag to release, and its effect is read back from the editor, the cell, the bound
 * model and the recorder. Tests of pure ordering rules call the cell without any events.
 */
#include "IFGradientEditor.h"

#include "ControlTestSupport.h"
#include "IFGradient.h"

#include "appkit/CursorStack.h"
#include "appkit/InputEvent.h"
#include "appkit/widgets/FontColorPanels.h"
#include "foundation/Log.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using foundation::Point;
using foundation::Rect;

// The log sink is handed over as a plain function, which cannot carry state of its own, so the
// lines gather in a global. A test has to clear it before capturing.
QStringList g_log;
void captureLog(const QString& line)
{
    g_log << line;
}

// Three clearly different colours let a test recognise a stop after its index has changed.
const QColor kRed = QColor::fromRgbF(1, 0, 0);
const QColor kGreen = QColor::fromRgbF(0, 1, 0);
const QColor kBlue = QColor::fromRgbF(0, 0, 1);

// A 200 × 40 editor: the bar is (8, 14, 184, 24) and the knobs are centred 7 points up, at
// x = 8 + location × 184.
class GradientEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared pointer refers to a member of the fixture, so TearDown has to clear it before
        // that member is destroyed.
        appkit::FontColorPanels::setShared(&panels);
        appkit::CursorStack::shared().reset();
        editor = std::make_unique<IFGradientEditor>();
        editor->resize(200, 40);
        editor->setTarget(&recorder);
        editor->setAction("changed");
        editor->show();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test sends mouse
        // events to a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    void TearDown() override
    {
        // The editor is destroyed while the fake panels are still installed; only after that are
        // the shared pointer and the cursor stack cleared.
        editor.reset();
        appkit::FontColorPanels::setShared(nullptr);
        appkit::CursorStack::shared().reset();
    }
    void bindModel(const QGradientStops& stops)
    {
        // The model holds its stops before the binding is made, so the editor has something to
        // take over at once.
        model.setGradient(stops);
        editor->bind(QStringLiteral("gradient"), &model, QStringLiteral("gradient"));
        // With the model and key known, the recorder can note the model's value at the moment an
        // action arrives.
        recorder.model = &model;
        recorder.modelKey = "gradient";
    }
    // For example x(0.25) = 8 + 46 = 54 and x(1) = 192, the centres of the knobs at those
    // locations.
    static double x(double location) { return 8 + location * 184; }
    void send(QEvent::Type type, double px, double py, Qt::MouseButtons buttons)
    {
        // Test points have y growing upwards from the bottom edge, while Qt events count y
        // downwards from the top.
        const QPointF local = editor->convertPointToQt({px, py});
        // Qt reports no causing button for a move; the held button appears only in the set of
        // buttons. A release passes an empty set, because that set describes the state after the
        // event.
        QMouseEvent event(type, local, editor->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        // sendEvent returns only after the event is handled, so the next line of a test can check
        // the result.
        QApplication::sendEvent(editor.get(), &event);
    }
    void press(double px, double py) { send(QEvent::MouseButtonPress, px, py, Qt::LeftButton); }
    void drag(double px, double py) { send(QEvent::MouseMove, px, py, Qt::LeftButton); }
    void release(double px, double py) { send(QEvent::MouseButtonRelease, px, py, Qt::NoButton); }
    void click(double px, double py)
    {
        press(px, py);
        release(px, py);
    }
    QList<double> locations() const
    {
        QList<double> result;
        for (const QGradientStop& stop : editor->gradient())
            result << stop.first;
        return result;
    }

    FakeColorPanels panels;
    ControlRecorder recorder;
    IFGradient model;
    std::unique_ptr<IFGradientEditor> editor;
};

TEST_F(GradientEditorTest, GeometryOfTheBarAndTheKnobs)
{
    EXPECT_EQ(IFGradientCell::gradientRectForBounds(Rect(0, 0, 200, 40)), Rect(8, 14, 184, 24));
    EXPECT_EQ(IFGradientCell::knobCenter(0.5, Rect(8, 14, 184, 24)), Point(100, 7));
    // 8 + 0.25 × 183 = 53.75 → 54; halves away from zero: 8 + 0.5 × 183 = 99.5 → 100.
    EXPECT_EQ(IFGradientCell::knobCenter(0.25, Rect(8, 14, 183, 24)).x, 54);
    EXPECT_EQ(IFGradientCell::knobCenter(0.5, Rect(8, 14, 183, 24)).x, 100);
    // Only x counts here, and the result is not limited to 0..1: x = 0 lies 8 points left of the
    // bar and gives about -0.043.
    EXPECT_DOUBLE_EQ(editor->cell().locationForPoint({192, 0}, editor->bounds()), 1.0);
    EXPECT_DOUBLE_EQ(editor->cell().locationForPoint({0, 0}, editor->bounds()), -8.0 / 184);

    // The hit shape: body 12 × 11 from (cx − 6, cy − 6), point 6 above it.
    IFGradientCell& cell = editor->cell();
    cell.setGradient({{0.5, kRed}, {1.0, kBlue}});
    struct Case {
        double px, py;
        qint64 knob;
    };
    // The knob at 0.5 is centred on (100, 7), so its body covers x 94 to 106 and y 1 to 12, and
    // its tip ends at y 18. (95, 15) misses because the tip has narrowed there, (93, 7) is one
    // point too far left and (100, 0.5) is just below the body.
    for (const Case& c : {Case{100, 7, 0}, Case{95, 2, 0}, Case{105, 11, 0}, Case{100, 17.5, 0}, Case{93, 7, -1},
                          Case{95, 15, -1}, Case{100, 0.5, -1}, Case{192, 7, 1}, Case{150, 7, -1}}) {
        EXPECT_EQ(cell.knobAtPoint({c.px, c.py}, editor->bounds()), c.knob) << c.px << "," << c.py;
    }
    // Overlapping knobs: the last one wins.
    cell.setGradient({{0.5, kRed}, {0.51, kGreen}, {1.0, kBlue}});
    // The knob at 0.51 is centred on 8 + 93.84, rounded to 102, so its body starts at 96 and also
    // covers x = 100.
    EXPECT_EQ(cell.knobAtPoint({100, 7}, editor->bounds()), 1);
}

TEST_F(GradientEditorTest, ClickBetweenKnobsAddsTheInterpolatedColourThere)
{
    bindModel({{0.0, QColor::fromRgbF(0, 0, 0)}, {1.0, QColor::fromRgbF(1, 1, 1)}});
    // The indexing further down relies on this count, which also shows that binding alone copied
    // the model's stops.
    ASSERT_EQ(editor->gradient().size(), 2);
    click(x(0.25), 7);
    ASSERT_EQ(locations(), (QList<double>{0.0, 0.25, 1.0}));
    // A quarter of the way from black to white gives 0.25 in each channel.
    EXPECT_NEAR(editor->gradient()[1].second.redF(), 0.25, 0.01);
    // The border got the new stop before the action arrived; the press was a live update.
    EXPECT_EQ(model.gradient().size(), 3);
    // The action falls between the two update messages, so one click forms a single bracketed
    // change for the model's observer.
    EXPECT_EQ(recorder.messages, (QStringList{"willStart", "action", "didEnd"}));
    ASSERT_EQ(recorder.modelValueAtAction.size(), 1);
    EXPECT_EQ(recorder.modelValueAtAction[0].value<QGradientStops>().size(), 3);
    // A freshly added stop does not become the editing knob, unlike one that was clicked.
    EXPECT_EQ(editor->cell().editingKnobAtIndex(), -1);
}

TEST_F(GradientEditorTest, StopsAddedBesideTheBarAreLimitedToItsEnds)
{
    editor->setGradient({{0.0, kRed}, {0.8, kBlue}});
    // (196 - 8) / 184 is about 1.02 and is pulled back to 1.0. No stop lies to the right of 0.8,
    // so the new one takes that stop's blue.
    click(196, 20);   // right margin, level with the bar
    // The first knob's body begins at x = 2, so x = 1 just misses it and adds a stop instead of
    // selecting one. Its location of about -0.04 becomes 0.0.
    click(1, 7);      // left margin, beside the first knob
    // Two stops may share a location. The added red one sorts behind the stop that was already at
    // 0.0, hence index 1 below.
    EXPECT_EQ(locations(), (QList<double>{0.0, 0.0, 0.8, 1.0}));
    EXPECT_EQ(editor->gradient()[3].second, kBlue);
    EXPECT_EQ(editor->gradient()[1].second, kRed);
}

TEST_F(GradientEditorTest, DraggedKnobCrossesItsNeighbourAndKeepsTheColourPanel)
{
    bindModel({{0.0, kRed}, {0.5, kGreen}, {1.0, kBlue}});
    // A plain click on the red knob brings up the panel with its colour.
    click(x(0), 7);
    // The panel appears only once the click is complete without a drag; this count is compared
    // again after the drag further down.
    EXPECT_EQ(panels.shows, 1);
    EXPECT_EQ(panels.shownColor, kRed);
    EXPECT_EQ(editor->cell().editingKnobAtIndex(), 0);

    // Drag it past the green one: the order changes, the indexes follow the red stop.
    press(x(0), 7);
    // 0.3 is still left of the green stop at 0.5, so the red knob keeps index 0.
    drag(x(0.3), 7);
    EXPECT_EQ(editor->cell().draggingKnobAtIndex(), 0);
    drag(x(0.75), 7);
    // The order is now green 0.5, red 0.75, blue 1.0. Both the dragging and the editing index must
    // move to 1, or the next drag would move the green stop.
    EXPECT_EQ(editor->cell().draggingKnobAtIndex(), 1);
    EXPECT_EQ(editor->cell().editingKnobAtIndex(), 1);
    // Crossing back within the same gesture has to undo the index shift as well.
    drag(x(0.25), 7);
    EXPECT_EQ(editor->cell().editingKnobAtIndex(), 0);
    drag(x(0.75), 7);
    release(x(0.75), 7);
    EXPECT_EQ(editor->cell().draggingKnobAtIndex(), -1);
    EXPECT_EQ(panels.shows, 1);   // a drag does not bring the panel up again
    ASSERT_EQ(editor->gradient().size(), 3);
    EXPECT_EQ(editor->gradient()[0].second, kGreen);
    EXPECT_EQ(editor->gradient()[1].second, kRed);
    EXPECT_NEAR(editor->gradient()[1].first, 0.75, 1e-6);

    // The panel still recolours the dragged stop, and the border follows.
    panels.choose(QColor::fromRgbF(1, 1, 0));
    EXPECT_EQ(editor->gradient()[1].second, QColor::fromRgbF(1, 1, 0));
    EXPECT_EQ(model.gradient()[1].second.toRgb(), QColor::fromRgbF(1, 1, 0));
}

TEST_F(GradientEditorTest, MovesFollowTheOrderingRules)
{
    IFGradientCell& cell = editor->cell();
    struct Case {
        const char* name;
        double to;
        // The index at which the moved green stop must end up.
        QList<double> expected;
        qint64 movedTo;
    };
    // The second of four stops (0, 0.4, 0.6, 1) moved by setLocation.
    const Case cases[] = {
        {"onto another stop: 0.01 past it", 0.6, {0.0, 0.6, 0.61, 1.0}, 2},
        {"onto the first stop: past it, then pinned", 0.0, {0.0, 0.0, 0.6, 1.0}, 0},
        {"beyond the end, even onto a stop there", 1.4, {0.0, 0.6, 1.0, 1.0}, 3},
        {"beyond the start", -0.3, {0.0, 0.0, 0.6, 1.0}, 0},
        {"within its neighbours", 0.3, {0.0, 0.3, 0.6, 1.0}, 1},
    };
    // The 0.01 step goes on in the direction of the move. From 0.4 to 0.6 the stop lands at 0.61,
    // index 2; from 0.4 to 0.0 it would land at -0.01, is pinned to 0.0 and sorts before the stop
    // already there. A target beyond an end is pinned without the step, so 1.4 gives 1.0 at index
    // 3.
    for (const Case& c : cases) {
        // Each case starts from the same four stops, because setLocation changes the cell's
        // gradient and moves would otherwise add up.
        cell.setGradient({{0.0, kRed}, {0.4, kGreen}, {0.6, kBlue}, {1.0, kRed}});
        cell.setLocation(c.to, 1);
        QList<double> got;
        for (const QGradientStop& s : cell.gradient())
            got << s.first;
        // The loop below indexes four entries, so a wrong count has to end the test here.
        ASSERT_EQ(got.size(), 4) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.name << " " << i;
        EXPECT_EQ(cell.gradient()[c.movedTo].second, kGreen) << c.name;
    }
}

TEST_F(GradientEditorTest, AnotherStopMovedAcrossTheEditingKnobShiftsItsIndex)
{
    IFGradientCell& cell = editor->cell();
    cell.setGradient({{0.0, kRed}, {0.5, kGreen}, {1.0, kBlue}});
    // Press (and release) on the green knob: it becomes the editing knob.
    click(x(0.5), 7);
    ASSERT_EQ(cell.editingKnobAtIndex(), 1);
    // Red goes from 0.0 to 0.8, past green at 0.5. Green drops from index 1 to 0, and the editing
    // index must drop with it although green itself did not move.
    cell.setLocation(0.8, 0);   // red passes green upwards
    EXPECT_EQ(cell.editingKnobAtIndex(), 0);
    EXPECT_EQ(cell.gradient()[0].second, kGreen);
    // Red now sits at index 1, so this call takes the same stop back to the left of green.
    cell.setLocation(0.2, 1);   // and back down
    EXPECT_EQ(cell.editingKnobAtIndex(), 1);
    EXPECT_EQ(cell.gradient()[1].second, kGreen);
    // Going from 1.0 to 0.9 crosses nothing, so no index may change.
    cell.setLocation(0.9, 2);   // blue stays above green
    EXPECT_EQ(cell.editingKnobAtIndex(), 1);
}

TEST_F(GradientEditorTest, DragBelowDeletesOnReleaseOnlyWithThreeStops)
{
    editor->setGradient({{0.0, kRed}, {0.5, kGreen}, {1.0, kBlue}});
    press(x(0.5), 7);
    // A y of -10 lies below the editor's bottom edge. The drag marks the stop for deletion but
    // leaves it in the gradient until the release.
    drag(x(0.5), -10);
    EXPECT_TRUE(editor->cell().isDeletionPending());
    // Exactly one cursor is pushed for the pending deletion; the release must pop it again, or the
    // forbidden sign would stay on the stack.
    EXPECT_EQ(appkit::CursorStack::shared().depth(), 1u);
    EXPECT_EQ(appkit::CursorStack::shared().current().shape(), appkit::Cursor::Shape::OperationNotAllowed);
    // Back inside, the knob no longer moves; the release still deletes.
    drag(x(0.9), 7);
    // A pending deletion freezes the stop at 0.5 although the mouse is at 0.9.
    EXPECT_NEAR(editor->gradient()[1].first, 0.5, 1e-9);
    release(x(0.9), 7);
    EXPECT_EQ(locations(), (QList<double>{0.0, 1.0}));
    EXPECT_EQ(appkit::CursorStack::shared().depth(), 0u);

    // With two stops the knob just keeps moving.
    press(x(0), 7);
    // The same downward distance as before, but with two stops left no deletion is started, and
    // the x position still moves the stop to 0.4.
    drag(x(0.4), -10);
    EXPECT_FALSE(editor->cell().isDeletionPending());
    release(x(0.4), -10);
    EXPECT_EQ(editor->gradient().size(), 2);
    EXPECT_NEAR(editor->gradient()[0].first, 0.4, 1e-9);
    EXPECT_EQ(appkit::CursorStack::shared().depth(), 0u);
}

TEST_F(GradientEditorTest, DeleteNeedsMoreThanTwoStops)
{
    IFGradientCell& cell = editor->cell();
    cell.setGradient({{0.0, kRed}, {1.0, kBlue}});
    // Removing one of two stops would leave a single one, so the call is ignored.
    cell.deleteColorAtIndex(0);
    EXPECT_EQ(cell.gradient().size(), 2);
    cell.setGradient({{0.0, kRed}, {0.5, kGreen}, {1.0, kBlue}});
    // Valid indexes end at 2 here; one out of range is ignored too, although three stops would
    // allow a deletion.
    cell.deleteColorAtIndex(5);
    EXPECT_EQ(cell.gradient().size(), 3);
    cell.deleteColorAtIndex(1);
    EXPECT_EQ(cell.gradient(), (QGradientStops{{0.0, kRed}, {1.0, kBlue}}));
}

TEST_F(GradientEditorTest, DisabledEditorHitTestsButChangesNothing)
{
    editor->setGradient({{0.0, kRed}, {1.0, kBlue}});
    IFGradientCell& cell = editor->cell();
    // The cell is disabled by itself and gets its events directly, so the widget's own handling of
    // disabled input plays no part.
    cell.setEnabled(false);
    const appkit::InputEvent down = appkit::InputEvent::mouse(appkit::InputEvent::Type::LeftMouseDown, {0, 0});
    cell.trackMouseDown(down, editor->bounds(), editor.get());
    // The drag and the release are sent although the press started nothing; they must not begin or
    // finish a gesture on their own.
    cell.trackMouseDragged(appkit::InputEvent::mouse(appkit::InputEvent::Type::LeftMouseDragged, {0, 0}));
    cell.trackMouseUp(appkit::InputEvent::mouse(appkit::InputEvent::Type::LeftMouseUp, {0, 0}));
    EXPECT_FALSE(cell.isTracking());
    EXPECT_EQ(editor->gradient().size(), 2);
    EXPECT_EQ(panels.shows, 0);
    // Not even the messages that bracket a live update may reach the target.
    EXPECT_TRUE(recorder.messages.isEmpty());
    // The widget's own enabled state reaches the cell.
    editor->setEnabled(false);
    EXPECT_FALSE(cell.isEnabled());
    editor->setEnabled(true);
    EXPECT_TRUE(cell.isEnabled());
}

TEST_F(GradientEditorTest, WrongValueClassIsLoggedAndIgnored)
{
    editor->setGradient({{0.0, kRed}, {1.0, kBlue}});
    ControlModel other;
    other.setValue(QStringLiteral("not a gradient"));
    g_log.clear();
    // The sink is in place before bind, because binding reads the model's value at once and logs
    // during that call. It is removed before the checks.
    foundation::setLogSink(captureLog);
    editor->bind(QStringLiteral("gradient"), &other, QStringLiteral("value"));
    foundation::setLogSink(nullptr);
    EXPECT_EQ(g_log, QStringList{QStringLiteral("Gradient value is the wrong class.")});
    // A refused value leaves the earlier stops in place instead of clearing them.
    EXPECT_EQ(editor->gradient(), (QGradientStops{{0.0, kRed}, {1.0, kBlue}}));
    // A nil gradient is ignored too.
    editor->setGradient({});
    EXPECT_EQ(editor->gradient().size(), 2);
    // The local model is destroyed before TearDown deletes the editor, so the binding is ended
    // while both still exist.
    editor->unbind(QStringLiteral("gradient"));
    EXPECT_EQ(editor->observedObjectForValue(), nullptr);
}

TEST_F(GradientEditorTest, ModelChangesReachTheEditor)
{
    bindModel({{0.0, kRed}, {1.0, kBlue}});
    // Here the change runs from model to editor, the opposite way to the mouse tests.
    model.setGradient({{0.0, kRed}, {0.25, kGreen}, {1.0, kBlue}});
    EXPECT_EQ(editor->gradient().size(), 3);
    EXPECT_NEAR(editor->gradient()[1].first, 0.25, 1e-6);
}

TEST_F(GradientEditorTest, DrawsKnobsWithSwatchesUnderTheGradient)
{
    editor->setGradient({{0.0, kRed}, {1.0, kBlue}});
    const QImage image = editor->grab().toImage();
    // Image rows count from the top, so y is flipped to let the test use the same upward
    // coordinates as the geometry.
    auto at = [&](int px, int py) { return image.pixelColor(px, image.height() - 1 - py); };
    // The swatch of the first knob, red; the knob body around it white.
    EXPECT_EQ(at(8, 7), kRed.toRgb());
    // y = 1 is the lower edge of the knob's body. The green channel tells white from the red
    // swatch, which has full red as well.
    EXPECT_EQ(at(8, 1).red(), 255);
    EXPECT_EQ(at(8, 1).green(), 255);
    // The gradient runs red to blue inside the frame.
    EXPECT_GT(at(12, 26).red(), 200);
    // y = 26 is the middle of the bar, which runs from 14 to 38. x = 188 is 180 / 184 of the way
    // along and nearly pure blue; x = 100 is the midpoint, where red and blue balance.
    EXPECT_GT(at(188, 26).blue(), 200);
    EXPECT_NEAR(at(100, 26).red(), at(100, 26).blue(), 30);
    // The frame line is grey 146.
    EXPECT_NEAR(at(100, 14).red(), 146, 12);
}

TEST_F(GradientEditorTest, DarkerColourAndChessboard)
{
    // The value falls by 0.25, from 0.9 to 0.65, while hue, saturation and alpha stay. The darker
    // sample below starts at 0.1 and stops at 0 instead of going negative.
    const QColor darker = IFGradientCell::darkerColorForColor(QColor::fromHsvF(0.5f, 0.4f, 0.9f, 0.5f));
    EXPECT_NEAR(darker.hsvHueF(), 0.5, 0.01);
    EXPECT_NEAR(darker.hsvSaturationF(), 0.4, 0.01);
    EXPECT_NEAR(darker.valueF(), 0.65, 0.01);
    EXPECT_NEAR(darker.alphaF(), 0.5, 0.01);
    EXPECT_NEAR(IFGradientCell::darkerColorForColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f)).valueF(), 0.0, 0.001);
    // The image is one repeating tile of two by two squares, each 8 pixels wide, which makes 16 ×
    // 16. The first colour fills the top left and bottom right squares.
    const QImage board = IFGradientCell::chessboardImage(Qt::white, Qt::black, 8);
    EXPECT_EQ(board.size(), QSize(16, 16));
    EXPECT_EQ(board.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(board.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(board.pixelColor(10, 2), QColor(Qt::black));
    EXPECT_EQ(board.pixelColor(2, 10), QColor(Qt::black));
}

}  // namespace
