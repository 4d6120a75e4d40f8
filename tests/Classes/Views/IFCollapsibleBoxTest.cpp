/*
 * Tests a single collapsible box: where the title bar's parts lie, what clicks on them do, how
 * bindings move values, and what is painted. The box sends its action to a recorder, which samples
 * the model at that moment, so a test can tell whether the binding was written before the action
 * went out. Click tests call `showAndPaint` first and give their points with y upwards. The title
 * bar is the top 20 of the box's 100 points, so y values around 90 land in it.
 */
#include "IFCollapsibleBox.h"

#include "ControlTestSupport.h"

#include "appkit/BindingMarker.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A menu target that records what it performs.
class RecordingMenuTarget : public foundation::MenuTarget {
public:
    bool validateMenuItem(foundation::MenuItem&) override { return true; }
    void performMenuAction(const foundation::MenuItem& item) override { performed << item.title; }
    QStringList performed;
};

foundation::Menu resetMenu()
{
    foundation::Menu menu;
    foundation::MenuItem first;
    first.title = QStringLiteral("Reset Width");
    first.action = QStringLiteral("resetWidth");
    foundation::MenuItem second;
    second.title = QStringLiteral("Reset All");
    second.action = QStringLiteral("resetAll");
    menu.items = {first, second};
    return menu;
}

// The recorder and model are declared before the box, so they are destroyed after it and the box
// does not outlive the objects it points to.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = std::make_unique<IFCollapsibleBox>(foundation::Rect{0, 0, 240, 100});
        box->setTitle(QStringLiteral("Shadow"));
        box->setTarget(&recorder);
        // Names the recorder's `changed` slot, which notes the value of `flag` on each call.
        box->setAction("changed");
        recorder.model = &model;
        recorder.modelKey = "flag";
    }
    void showAndPaint()
    {
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        box->grab();
    }
    // A y-up point of the box in Qt's coordinates.
    QPoint qt(double x, double y) const { return box->convertPointToQt({x, y}).toPoint(); }

    ControlRecorder recorder;
    ControlModel model;
    std::unique_ptr<IFCollapsibleBox> box;
};

TEST_F(BoxTest, TitleBarGeometry)
{
    EXPECT_EQ(box->titleRect().origin.x, 20);
    box->setDrawEnabledCheckBox(true);
    // The check box takes 20 points, pushing the title from 20 to 40.
    EXPECT_EQ(box->titleRect().origin.x, 40);
    EXPECT_EQ(box->disclosureRect(), (foundation::Rect{2, 83, 15, 15}));
    // The click area sits 2 points above the drawn triangle and so reaches the top edge: 85 + 15 =
    // 100.
    EXPECT_EQ(box->disclosureMouseRect(), (foundation::Rect{2, 85, 15, 15}));
    EXPECT_EQ(box->buttonRect(0), (foundation::Rect{220, 84, 17, 15}));
    // Buttons are numbered from the right, each 25 points further left: 220, then 195.
    EXPECT_EQ(box->buttonRect(1), (foundation::Rect{195, 84, 17, 15}));
    // A long title is cut to the box less twice its margin.
    box->setTitle(QString(200, QLatin1Char('W')));
    EXPECT_DOUBLE_EQ(box->titleRect().size.width, 240 - 80);
}

TEST_F(BoxTest, ClickOnTheTitleTogglesTheCheckBoxAndWritesTheBindingFirst)
{
    box->setDrawEnabledCheckBox(true);
    box->bind(QStringLiteral("enabled"), &model, QStringLiteral("flag"));
    showAndPaint();
    // Makes sure that x = 45, 5 points into a title starting at 40, really lands on the text. The
    // click is on the title, not on the check box itself.
    ASSERT_GT(box->titleWidth(), 10);
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, qt(45, 92));
    EXPECT_TRUE(box->isBoxEnabled());
    EXPECT_TRUE(model.flag());
    ASSERT_EQ(recorder.modelValueAtAction.size(), 1);
    // The sample was taken inside the action. False here would mean that the action ran before the
    // binding wrote the model.
    EXPECT_TRUE(recorder.modelValueAtAction.first().toBool());
    // The model's change shows; several values leave the check box alone.
    model.setFlag(false);
    EXPECT_FALSE(box->isBoxEnabled());
    model.setState(true);
    // Binding the same name again switches to another key and takes over its current value at
    // once.
    box->bind(QStringLiteral("enabled"), &model, QStringLiteral("state"));
    EXPECT_TRUE(box->isBoxEnabled());
    // The box is true beforehand, so a marker wrongly read as false would show.
    model.setState(appkit::markerValue(appkit::BindingMarker::MultipleValues));
    EXPECT_TRUE(box->isBoxEnabled());
}

TEST_F(BoxTest, DisclosureClickCollapsesWithoutWritingBack)
{
    model.setState(true);
    box->bind(QStringLiteral("expanded"), &model, QStringLiteral("state"));
    showAndPaint();
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, qt(8, 92));
    EXPECT_FALSE(box->isExpanded());
    EXPECT_EQ(box->height(), 20);
    // A click on the triangle changes the view alone: the model keeps true and no action is sent.
    EXPECT_TRUE(model.state().toBool());
    EXPECT_TRUE(recorder.messages.isEmpty());
    // The model expands it again.
    model.setState(false);
    model.setState(true);
    EXPECT_TRUE(box->isExpanded());
    EXPECT_EQ(box->height(), 100);
}

TEST_F(BoxTest, MenuButtonOpensItsMenuOnThePress)
{
    RecordingMenuTarget menuTarget;
    box->addButtonWithImage({}, {}, "info", &recorder);
    box->addButtonWithMenu({}, resetMenu(), &menuTarget);
    showAndPaint();
    // Button 1, the menu, covers x 195 to 212; button 0, added first, covers 220 to 237. The menu
    // has to be open after the press alone, with the call already back.
    QTest::mousePress(box.get(), Qt::LeftButton, {}, qt(200, 90));
    QMenu* menu = box->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Reset All"));
    menu->actions().at(1)->trigger();
    EXPECT_EQ(menuTarget.performed, QStringList{QStringLiteral("Reset All")});
    menu->close();
    // Ends the gesture begun by the press. It must not trigger the info button either: the final
    // list holds a single message, from the click below.
    QTest::mouseRelease(box.get(), Qt::LeftButton, {}, qt(200, 90));
    // The plain button acts at the release inside it.
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, qt(225, 90));
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("info")});
}

TEST_F(BoxTest, NilInvisibleHidesTheBox)
{
    box->setNilValueForKey(QStringLiteral("invisible"));
    EXPECT_TRUE(box->isInvisible());
    EXPECT_EQ(box->height(), 0);
    box->setBoxEnabled(true);
    // What nil means depends on the key: `invisible` becomes true, but `enabled` becomes false.
    // Enabling the box first makes that change visible.
    box->setNilValueForKey(QStringLiteral("enabled"));
    EXPECT_FALSE(box->isBoxEnabled());
}

TEST_F(BoxTest, DrawsBackgroundTitleBarAndBorder)
{
    box->setDrawEnabledCheckBox(true);
    const QImage image = box->grab().toImage();
    ASSERT_EQ(image.size(), QSize(240, 100));
    // Fill: white 0.75; the frame: dark 0.455 on the edges.
    EXPECT_EQ(image.pixelColor(120, 60), QColor(191, 191, 191));
    EXPECT_EQ(image.pixelColor(0, 50), QColor(116, 116, 116));
    EXPECT_EQ(image.pixelColor(120, 99), QColor(116, 116, 116));
    // Something (the triangle) is drawn in the disclosure square at the top left.
    int drawn = 0;
    // Rows 2 to 16 match the disclosure rect, whose y of 83 to 98 counts from the bottom of 100
    // points. Each pixel that differs from the fill adds one.
    for (int x = 2; x < 17; ++x)
        for (int y = 2; y < 17; ++y)
            drawn += image.pixelColor(x, y) != QColor(191, 191, 191);
    EXPECT_GT(drawn, 3);

    // Dividers: the bottom pair alone, no frame.
    box->setDrawBorder(false);
    box->setDrawBottomDivider(true);
    const QImage dividers = box->grab().toImage();
    // The left edge shows the fill again, which proves the frame is gone. The divider pair is a
    // dark row with a light one beneath it, on the last row.
    EXPECT_EQ(dividers.pixelColor(0, 50), QColor(191, 191, 191));
    EXPECT_EQ(dividers.pixelColor(120, 98), QColor(116, 116, 116));
    EXPECT_EQ(dividers.pixelColor(120, 99), QColor(216, 216, 216));
}

}  // namespace
