#include "IFButton.h"
#include "IFColorWell.h"
#include "IFImageBrowserCell.h"
#include "IFImageBrowserView.h"
#include "IFMenuButton.h"
#include "IFSegmentedControl.h"
#include "IFTableView.h"

#include "ControlTestSupport.h"

#include "appkit/ArrayController.h"
#include "appkit/EventModifiers.h"
#include "appkit/widgets/FontColorPanels.h"
#include "appkit/widgets/MenuBuilder.h"
#include "appkit/widgets/Workspace.h"
#include "foundation/Log.h"

#include <QMenu>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Kept at file level because the sink is a free function with no object to write to.
QStringList g_log;
void captureLog(const QString& line)
{
    g_log << line;
}

// Collects log lines for as long as it lives. Use one at a time: a second one would empty the
// list, and its destructor would remove the sink from under the first. The lines stay readable in
// g_log until the next capture starts.
class LogCapture {
public:
    LogCapture()
    {
        g_log.clear();
        foundation::setLogSink(captureLog);
    }
    ~LogCapture() { foundation::setLogSink(nullptr); }
};

// --- Menu button

class RecordingMenuButton : public IFMenuButton {
public:
    using IFMenuButton::IFMenuButton;
    // Where the button asked for the menu to appear, in global coordinates.
    QPoint shownAt;
    // Whether the button was drawn pressed at the moment the menu came up.
    bool wasDown = false;
    QStringList titles;
    int choose = -1;   // the item to pick, or none

protected:
    // Takes the place of showing the menu, so nothing opens on screen and the test need not close
    // it. It notes what would have been shown, then triggers the chosen item before returning, as
    // a user's pick would. The titles add up over several calls, since nothing clears them.
    void popUpMenu(QMenu& menu, QPoint globalLocation) override
    {
        shownAt = globalLocation;
        wasDown = isDown();
        for (QAction* action : menu.actions())
            titles << action->text();
        // A choice of -1 or one past the last item picks nothing, like a menu that is dismissed.
        if (choose >= 0 && choose < menu.actions().size())
            menu.actions().at(choose)->trigger();
    }
};

// Declines to give a menu and counts how often it was asked. The button then falls back to its own
// menu, if it has one.
class NilDelegate : public IFMenuButtonDelegate {
public:
    int asked = 0;
    std::optional<foundation::Menu> menuForMenuButton(IFMenuButton&) override
    {
        ++asked;
        return std::nullopt;
    }
};

// Builds its menu anew on each request, so a test can change the action between two clicks and the
// next click uses the new name.
class FormatDelegate : public IFMenuButtonDelegate {
public:
    std::optional<foundation::Menu> menuForMenuButton(IFMenuButton&) override
    {
        foundation::MenuItem item;
        item.title = QStringLiteral("Date Format...");
        item.action = action;
        foundation::Menu menu;
        menu.items = {item};
        return menu;
    }
    QString action = QStringLiteral("info");
};

// One item whose action, "changed", is one the recorder answers; it notes it as "action".
foundation::Menu ownMenu()
{
    foundation::MenuItem a;
    a.title = QStringLiteral("Square");
    a.action = QStringLiteral("changed");
    foundation::Menu menu;
    menu.items = {a};
    return menu;
}

TEST(MenuButtonTest, WithoutAnyMenuItIsAPlainPushButton)
{
    RecordingMenuButton button;
    NilDelegate delegate;
    button.setDelegate(&delegate);
    button.resize(60, 20);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    LogCapture log;
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    // Only a lower bound, because how often the button asks during one click is not part of the
    // contract.
    EXPECT_GE(delegate.asked, 1);
    EXPECT_TRUE(button.titles.isEmpty());
    EXPECT_TRUE(g_log.contains(QStringLiteral("IFMenuButton: no menu.")));
}

TEST(MenuButtonTest, OwnMenuPopsUpBelowTheButtonWhileHighlighted)
{
    RecordingMenuButton button;
    NilDelegate delegate;
    button.setDelegate(&delegate);
    button.setButtonMenu(ownMenu());
    button.resize(60, 20);
    button.show();
    ControlRecorder recorder;
    button.setTarget(&recorder);
    button.choose = 0;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button.titles, QStringList{QStringLiteral("Square")});
    // The button is 20 high, so y = 22 puts the menu 2 below its bottom edge, and x = -1 starts it
    // 1 to the left.
    EXPECT_EQ(button.shownAt, button.mapToGlobal(QPoint(-1, 22)));
    // The highlight lasts just as long as the menu: down while it is up, released once popUpMenu
    // returns.
    EXPECT_TRUE(button.wasDown);
    EXPECT_FALSE(button.isDown());
    // The menu uses up the press, so the button must not also report an ordinary click.
    EXPECT_EQ(clicks, 0);
    // Without a menu target of its own, the item went through the button to its target.
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("action")});
}

TEST(MenuButtonTest, DelegateMenuItemsReachTheButtonsTarget)
{
    RecordingMenuButton button;
    FormatDelegate delegate;
    button.setDelegate(&delegate);
    button.setButtonMenu(ownMenu());
    ControlRecorder recorder;
    button.setTarget(&recorder);
    button.choose = 0;
    button.resize(60, 20);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    // The button has a menu of its own as well, with "Square"; the delegate's menu wins.
    EXPECT_EQ(button.titles, QStringList{QStringLiteral("Date Format...")});
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("info")});

    // An action the target does not answer fails with a log line and reaches nobody.
    delegate.action = QStringLiteral("exifFormatAction");
    // The capture starts after the first, successful click, so the single line counted below
    // belongs to the second.
    LogCapture log;
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("info")});
    // Fatal on a wrong size, because the next line reads the first entry.
    ASSERT_EQ(g_log.size(), 1);
    EXPECT_TRUE(g_log[0].contains(QStringLiteral("exifFormatAction")));
}

TEST(MenuButtonTest, DisabledButtonIgnoresThePress)
{
    RecordingMenuButton button;
    button.setButtonMenu(ownMenu());
    button.setEnabled(false);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // No menu was asked for at all: Qt does not deliver mouse presses to a disabled widget.
    EXPECT_TRUE(button.titles.isEmpty());
}

// --- Table

class BeepCounter : public appkit::Workspace {
public:
    void beep() override { ++beeps; }
    int beeps = 0;

protected:
    bool openAllowedURL(const QUrl&) override { return false; }
};

// Binds a table to an array controller holding four objects, row0 to row3, with a beep counter as
// the shared workspace. Tests change things through the table and check the controller.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appkit::Workspace::setShared(&workspace);
        for (int i = 0; i < 4; ++i) {
            // The owner is the parent of the row objects and deletes them at the end, including
            // those a test removed from the controller.
            auto* object = new QObject(&owner);
            object->setObjectName(QStringLiteral("row%1").arg(i));
            controller.addObject(object);
        }
        table.bind(QStringLiteral("content"), &controller, QStringLiteral("arrangedObjects"));
        table.setColumnKeyPaths({QStringLiteral("objectName")});
        table.show();
        table.setFocus();
    }
    void TearDown() override { appkit::Workspace::setShared(nullptr); }
    // Reads the controller and not the table's model, so a test sees whether a removal got through
    // to the real content.
    QStringList names() const
    {
        QStringList result;
        for (QObject* object : controller.arrangedObjects())
            result << object->objectName();
        return result;
    }

    // Members are destroyed in reverse order: the table first, then the controller it is bound to,
    // then the row objects.
    BeepCounter workspace;
    QObject owner;
    appkit::ArrayController controller;
    IFTableView table;
};

TEST_F(TableTest, ShowsTheControllersObjects)
{
    EXPECT_EQ(table.tableContentController(), &controller);
    EXPECT_EQ(table.tableContentKey(), QStringLiteral("arrangedObjects"));
    // Fatal, since the next line reads row 2 of the model.
    ASSERT_EQ(table.model()->rowCount(), 4);
    EXPECT_EQ(table.model()->index(2, 0).data().toString(), QStringLiteral("row2"));
}

TEST_F(TableTest, CommandDeleteRemovesTheSelectedRows)
{
    // Rows 1 and 3 are chosen with a gap between them. If they were removed one by one from the
    // front, row3 would have moved to index 2 by its turn, so the names left over show that the
    // right objects went.
    table.selectionModel()->select(table.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.selectionModel()->select(table.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Qt reports the Command key as ControlModifier on macOS, and Key_Backspace is the key that
    // Mac keyboards label Delete.
    QTest::keyClick(&table, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"row0", "row2"}));
    EXPECT_EQ(workspace.beeps, 0);
    EXPECT_EQ(table.model()->rowCount(), 2);
}

TEST_F(TableTest, CommandDeleteWithNothingSelectedBeepsAndRemovesNothing)
{
    table.clearSelection();
    // With no selection there is nothing to remove, and the beep is the only answer.
    QTest::keyClick(&table, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(workspace.beeps, 1);
    EXPECT_EQ(names().size(), 4);
    // A plain Delete is the table's own.
    QTest::keyClick(&table, Qt::Key_Backspace);
    EXPECT_EQ(workspace.beeps, 1);
    EXPECT_EQ(names().size(), 4);
}

TEST_F(TableTest, KeyEquivalentAnswersYesForCommandDeleteOnly)
{
    // The two events carry the same character and key code and differ only in the command mask, so
    // the mask alone decides the answer.
    const auto commandDelete = appkit::InputEvent::key(appkit::InputEvent::Type::KeyDown, QString(QChar(127)), 51, appkit::kCommandKeyMask);
    const auto plainDelete = appkit::InputEvent::key(appkit::InputEvent::Type::KeyDown, QString(QChar(127)), 51);
    EXPECT_FALSE(table.performKeyEquivalent(plainDelete));
    table.clearSelection();
    // The shortcut is claimed even with nothing selected, so it is not offered elsewhere. This
    // direct call does not beep, unlike the key press in the test above.
    EXPECT_TRUE(table.performKeyEquivalent(commandDelete));
    EXPECT_EQ(workspace.beeps, 0);
    table.selectRow(0);
    // With a row selected the same call also removes it.
    EXPECT_TRUE(table.performKeyEquivalent(commandDelete));
    EXPECT_EQ(names(), (QStringList{"row1", "row2", "row3"}));
    table.unbind(QStringLiteral("content"));
    // Unbinding must clear both the controller and the key, or the table would still report a
    // source it no longer follows.
    EXPECT_EQ(table.tableContentController(), nullptr);
    EXPECT_TRUE(table.tableContentKey().isEmpty());
}

// --- Colour well

TEST(ColorWellTest, ActivatingShowsThePanelWithAlphaAndDeactivatingHidesIt)
{
    FakeColorPanels panel;
    appkit::FontColorPanels::setShared(&panel);
    {
        // The inner block destroys both wells while the fake panel is still the shared one.
        IFColorWell well;
        well.setColor(Qt::red);
        QColor got;
        well.setAction([&](appkit::ColorWell& sender) { got = sender.color(); });
        well.activate(true);
        EXPECT_TRUE(panel.visible);
        EXPECT_TRUE(panel.showsAlpha);
        EXPECT_EQ(panel.shownColor, QColor(Qt::red));
        EXPECT_TRUE(well.isActive());
        panel.choose(QColor(0, 0, 255, 128));
        // A choice in the panel sets the active well's colour and runs its action, and the alpha
        // of 128 survives both steps.
        EXPECT_EQ(got, QColor(0, 0, 255, 128));
        EXPECT_EQ(well.color(), QColor(0, 0, 255, 128));

        // A second well activated exclusively takes over; the first no longer follows.
        IFColorWell other;
        other.activate(true);
        EXPECT_FALSE(well.isActive());
        // No other well is active by now, so deactivating this one hides the panel.
        other.deactivate();
        EXPECT_FALSE(panel.visible);
        EXPECT_FALSE(other.isActive());
    }
    appkit::FontColorPanels::setShared(nullptr);
}

// --- Buttons that wait for their action

TEST(SynchronousActionTest, SentOnlyWhenTheTargetAnswers)
{
    ControlRecorder recorder;
    ActionOnlyTarget actionOnly;
    IFSegmentedControl control;
    // Three refusals: no target, an empty action name, and a name the target does not know. Each
    // answers false and delivers nothing.
    EXPECT_FALSE(control.sendAction("changed", nullptr));
    EXPECT_FALSE(control.sendAction("", &recorder));
    EXPECT_FALSE(control.sendAction("missing", &recorder));
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_TRUE(control.sendAction("changed", &actionOnly));
    EXPECT_EQ(actionOnly.actions, 1);

    IFButton button;
    button.setTarget(&recorder);
    button.setAction("changed");
    // A programmatic click sends the stored action to the stored target, exactly once.
    button.click();
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("action")});
}

TEST(SynchronousActionTest, FromAnotherThreadTheActionRunsOnTheMainThreadAndIsWaitedFor)
{
    ActionOnlyTarget target;
    IFSegmentedControl control;
    // Both variables are written by the worker and read here only after it has finished, so they
    // need no lock.
    bool answered = false;
    int actionsWhenAnswered = -1;
    QThread* worker = QThread::create([&] {
        answered = control.sendAction("changed", &target);
        // Read straight after sendAction returns. A count of 1 shows that the call waited for the
        // action to run and did not merely queue it.
        actionsWhenAnswered = target.actions;
    });
    worker->start();
    // The main thread must keep handling events here, because the action runs on it while the
    // worker blocks. A plain wait() in this place would leave the two threads waiting for each
    // other. The limit of 3000 ms turns such a hang into a failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 3000));
    worker->wait();
    delete worker;
    EXPECT_TRUE(answered);
    EXPECT_EQ(actionsWhenAnswered, 1);
}

TEST(SynchronousActionTest, SegmentClickSelectsAndSends)
{
    ActionOnlyTarget target;
    IFSegmentedControl control;
    control.setSegmentCount(3);
    control.setTarget(&target);
    control.setAction("changed");
    control.resize(90, 24);
    control.show();
    // Three equal segments in a width of 90 are 30 each, so x = 45 falls in the middle one, index
    // 1.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(45, 12));
    EXPECT_EQ(control.selectedSegment(), 1);
    EXPECT_EQ(target.actions, 1);
    // A press on one segment released on another sends nothing.
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(10, 12));
    // The press at x = 10 is in segment 0 and the release at x = 80 in segment 2, so the selection
    // also stays at 1.
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(80, 12));
    EXPECT_EQ(target.actions, 1);
    EXPECT_EQ(control.selectedSegment(), 1);
}

// --- Image browser cells

TEST(ImageBrowserCellTest, PlaceholderAndSelectionLayers)
{
    const IFImageBrowserCell cell(QRectF(100, 50, 80, 90), QRectF(110, 55, 60, 40));
    // The picture's frame grown by 3 on each side: 110 - 3 = 107, 55 - 3 = 52, 60 + 6 = 66 and 40
    // + 6 = 46.
    EXPECT_EQ(cell.selectionFrame(), QRectF(107, 52, 66, 46));
    EXPECT_EQ(cell.layerForType(IFImageBrowserCell::LayerType::Background), nullptr);
    EXPECT_EQ(cell.layerForType(IFImageBrowserCell::LayerType::Foreground), nullptr);

    const auto placeholder = cell.layerForType(IFImageBrowserCell::LayerType::Placeholder);
    ASSERT_NE(placeholder, nullptr);
    // The layer has the cell's size but starts at 0, 0: layer frames are relative to the cell, not
    // to the browser.
    EXPECT_EQ(placeholder->frame(), (foundation::Rect{0, 0, 80, 90}));
    ASSERT_EQ(placeholder->sublayers().size(), 1u);
    const appkit::Layer& place = *placeholder->sublayers()[0];
    // J = (10, 5) from the cell's top-left, 40 high: y up that is 90 − 45 = 45.
    EXPECT_EQ(place.frame(), (foundation::Rect{10, 45, 60, 40}));
    EXPECT_EQ(place.backgroundColor(), QColor::fromRgbF(1, 1, 1, 0.3f));
    EXPECT_EQ(place.borderWidth(), 2);

    const auto selection = cell.layerForType(IFImageBrowserCell::LayerType::Selection);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->borderWidth(), 3);
    EXPECT_EQ(selection->cornerRadius(), 4);
    const QImage image = selection->renderedImage();
    // Row 1 lies inside the 3 wide border, and x = 40 is well away from the rounded corners. The
    // tolerance of 3 leaves room for rounding in the drawing.
    const QColor edge = image.pixelColor(40, 1);
    EXPECT_NEAR(edge.red(), 41, 3);
    EXPECT_NEAR(edge.green(), 163, 3);
    EXPECT_NEAR(edge.blue(), 252, 3);
    EXPECT_EQ(image.pixelColor(40, 45).alpha(), 0);   // the inside stays clear
}

// A source with one plain dark green picture, a colour easily told from the blue frame. It owns
// the item and hands out a pointer to it, so it has to outlive the browser's use of it.
class OnePictureSource : public appkit::ImageBrowserDataSource {
public:
    class Item : public appkit::ImageBrowserItem {
    public:
        QString imageUID() const override { return QStringLiteral("one"); }
        QImage imageRepresentationImage() const override
        {
            QImage image(40, 40, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            return image;
        }
    };
    int numberOfItemsInImageBrowser(appkit::ImageBrowserView&) override { return 1; }
    appkit::ImageBrowserItem* imageBrowserItemAtIndex(appkit::ImageBrowserView&, int) override { return &item; }
    Item item;
};

TEST(ImageBrowserViewTest, SelectedItemGetsABlueFrameAroundItsPicture)
{
    OnePictureSource source;
    IFImageBrowserView browser;
    browser.setDataSource(&source);
    browser.resize(200, 200);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    // A cell can be had before its thumbnail is made; an index past the last item gives null.
    auto unmade = browser.newCellForRepresentedItem(0);
    ASSERT_NE(unmade, nullptr);
    EXPECT_EQ(browser.newCellForRepresentedItem(3), nullptr);
    // Makes the thumbnails now, so that the grab below already shows the picture.
    browser.makePendingThumbnails();
    browser.setSelectionIndexes({0});
    // The frames come from a cell created after the thumbnail and the selection are in place, to
    // match what is grabbed.
    const auto cell = browser.newCellForRepresentedItem(0);
    const QRectF frame = cell->selectionFrame();
    const QImage grabbed = browser.viewport()->grab().toImage();
    // One pixel below the top of the frame, halfway along it, is inside the border and away from
    // its corners.
    const QColor edge = grabbed.pixelColor(int(frame.center().x()), int(frame.top()) + 1);
    EXPECT_NEAR(edge.blue(), 252, 6) << frame.x() << "," << frame.y();
    EXPECT_NEAR(edge.red(), 41, 6);
    const QColor picture = grabbed.pixelColor(cell->imageFrame().center().toPoint());
    EXPECT_EQ(picture, QColor(Qt::darkGreen));
}

}  // namespace
