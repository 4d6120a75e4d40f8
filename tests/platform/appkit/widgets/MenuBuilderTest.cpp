/*
 * Builds QMenus from plain Menu descriptions and checks that titles, tags, pictures, states,
 * alternates and submenus carry over. All tests but the last share sampleMenu, whose item order
 * fixes the action indexes they use. A validator or a MenuTarget edits the item's description and
 * the action follows when the menu is about to show. In the other direction, triggering an action
 * hands its item to the callback or the target.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>

#include <memory>

#include "appkit/widgets/MenuBuilder.h"

using namespace appkit;
using foundation::Menu;
using foundation::MenuItem;

namespace {

MenuItem item(const QString& title, qint64 tag)
{
    MenuItem result;
    result.title = title;
    result.tag = tag;
    return result;
}

// A font menu as a model describes it: a disabled header, indented faces (one with a picture), a
// separator, a checked item with an Option alternate, and a submenu.
Menu sampleMenu()
{
    // The order of the pushes matters to the tests: header is action 0, Regular 1, the separator
    // 2, Fit 3, Fit All 4 and More 5. A new item in between shifts the indexes after it.
    Menu menu;
    menu.title = QStringLiteral("Fonts");
    MenuItem header = item(QStringLiteral("Faces"), 0);
    header.enabled = false;
    menu.items.push_back(header);
    MenuItem regular = item(QStringLiteral("Regular"), 1);
    regular.indentationLevel = 1;
    regular.representedObject = QStringLiteral("DejaVuSans");
    QImage picture(16, 12, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    regular.image = picture;
    menu.items.push_back(regular);
    menu.items.push_back(MenuItem::separatorItem());
    MenuItem fit = item(QStringLiteral("Fit"), 2);
    fit.state = MenuItem::State::On;
    menu.items.push_back(fit);
    MenuItem fitAll = item(QStringLiteral("Fit All"), 3);
    // An alternate stands in for the item just before it, so Fit All has to follow Fit directly.
    fitAll.alternate = true;
    menu.items.push_back(fitAll);
    MenuItem more = item(QStringLiteral("More"), 4);
    // The nested tag differs from the parent's 4, so a report shows which of the two was meant.
    more.submenu.push_back(item(QStringLiteral("Deep"), 10));
    menu.items.push_back(more);
    return menu;
}

TEST(MenuBuilder, ItemsBecomeActionsWithTagsObjectsIndentationAndStates)
{
    // Without a parent widget the unique_ptr is the menu's only owner. The empty callback means
    // that choices are not reported.
    std::unique_ptr<QMenu> menu(MenuBuilder::makeMenu(sampleMenu(), nullptr, {}));
    const QList<QAction*> actions = menu->actions();
    // Stops the test before the indexing below could run past the end. Deep is not counted, as it
    // belongs to the submenu.
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(menu->title(), QStringLiteral("Fonts"));
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), MenuBuilder::indentation(1) + QStringLiteral("Regular"));
    EXPECT_EQ(actions[1]->property("tag").toLongLong(), 1);
    EXPECT_EQ(actions[1]->data().toString(), QStringLiteral("DejaVuSans"));
    ASSERT_FALSE(actions[1]->icon().isNull());
    // Asking for the picture's own size avoids scaling, and (8, 6) is its centre.
    EXPECT_EQ(actions[1]->icon().pixmap(QSize(16, 12)).toImage().pixelColor(8, 6), QColor(Qt::red));
    EXPECT_TRUE(actions[3]->icon().isNull());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_TRUE(actions[3]->isCheckable());
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_FALSE(actions[1]->isChecked());
    ASSERT_NE(actions[5]->menu(), nullptr);
    EXPECT_EQ(MenuBuilder::itemForAction(actions[5])->tag, 4);
    EXPECT_EQ(MenuBuilder::itemForAction(actions[5]->menu()->actions()[0])->tag, 10);
}

TEST(MenuBuilder, AlternatesReplaceTheItemBeforeThemWhileOptionIsHeld)
{
    std::unique_ptr<QMenu> menu(MenuBuilder::makeMenu(sampleMenu(), nullptr, {}));
    const QList<QAction*> actions = menu->actions();
    EXPECT_TRUE(actions[3]->isVisible());
    EXPECT_FALSE(actions[4]->isVisible());
    // Sets the held state directly, without a key event. At each step exactly one of Fit and Fit
    // All is visible.
    MenuBuilder::setOptionHeld(menu.get(), true);
    EXPECT_FALSE(actions[3]->isVisible());
    EXPECT_TRUE(actions[4]->isVisible());
    MenuBuilder::setOptionHeld(menu.get(), false);
    EXPECT_TRUE(actions[3]->isVisible());
    EXPECT_FALSE(actions[4]->isVisible());
}

TEST(MenuBuilder, TheValidatorSetsCheckMarksAndEnablingBeforeTheMenuShows)
{
    // The validator captures this by reference, so changing it later changes what the next
    // validation decides.
    qint64 selectedTag = 1;
    auto validator = [&](MenuItem& entry) {
        if (entry.tag == 1 || entry.tag == 2)
            entry.state = entry.tag == selectedTag ? MenuItem::State::On : MenuItem::State::Off;
        if (entry.tag == 10)
            entry.state = MenuItem::State::Mixed;
        if (entry.tag == 4)
            entry.enabled = false;
    };
    std::unique_ptr<QMenu> menu(MenuBuilder::makeMenu(sampleMenu(), nullptr, {}, validator));
    const QList<QAction*> actions = menu->actions();
    EXPECT_TRUE(actions[3]->isChecked());   // as described, until validated
    // Emitting the signal runs the validation without putting a menu on screen. This one signal
    // from the outer menu also reaches the submenu's item with tag 10.
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_FALSE(actions[3]->isChecked());
    EXPECT_FALSE(actions[5]->isEnabled());
    QAction* deep = actions[5]->menu()->actions()[0];
    // A QAction is either checked or not, so the mixed state appears as an icon while the item
    // itself keeps State::Mixed.
    EXPECT_FALSE(deep->isChecked());
    EXPECT_FALSE(deep->icon().isNull());    // the mixed state's dash
    EXPECT_EQ(MenuBuilder::itemForAction(deep)->state, MenuItem::State::Mixed);

    selectedTag = 2;
    // Validation can also be asked for directly. With selectedTag now 2, the check mark moves from
    // Regular to Fit.
    MenuBuilder::validate(menu.get());
    EXPECT_FALSE(actions[1]->isChecked());
    EXPECT_TRUE(actions[3]->isChecked());
}

TEST(MenuBuilder, TheChosenItemIsReportedFromTheMenuAndItsSubmenus)
{
    std::vector<qint64> chosen;
    std::unique_ptr<QMenu> menu(MenuBuilder::makeMenu(sampleMenu(), nullptr, [&](const MenuItem& entry) {
        chosen.push_back(entry.tag);
    }));
    menu->actions()[1]->trigger();
    // The callback given for the outer menu also receives choices from the submenu, which is why
    // 10 follows 1 in the list.
    menu->actions()[5]->menu()->actions()[0]->trigger();
    EXPECT_EQ(chosen, (std::vector<qint64>{1, 10}));
    // An action that the builder did not make has no item, so the lookup gives null, as it does
    // for a null action.
    QAction foreign(QStringLiteral("Other"));
    EXPECT_EQ(MenuBuilder::itemForAction(&foreign), nullptr);
    EXPECT_EQ(MenuBuilder::itemForAction(nullptr), nullptr);
}

// A model object that answers its own menu: one on/off item and the choices it was told of.
struct SwitchTarget : foundation::MenuTarget {
    bool on = false;
    std::vector<MenuItem::State> chosenStates;
    bool validateMenuItem(MenuItem& entry) override
    {
        entry.state = on ? MenuItem::State::On : MenuItem::State::Off;
        return true;
    }
    void performMenuAction(const MenuItem& entry) override
    {
        // Recorded before the switch flips. The new value is derived from the entry's state and
        // not from the old flag: Off turns the switch on, On turns it off.
        chosenStates.push_back(entry.state);
        on = entry.state != MenuItem::State::On;
    }
};

TEST(MenuBuilder, AMenuTargetValidatesAndPerformsItsItems)
{
    SwitchTarget target;
    Menu menu;
    menu.items.push_back(item(QStringLiteral("Switch"), 1));
    std::unique_ptr<QMenu> built(MenuBuilder::makeMenu(menu, nullptr, target));
    QAction* action = built->actions()[0];
    Q_EMIT built->aboutToShow();
    EXPECT_FALSE(action->isChecked());
    action->trigger();
    EXPECT_TRUE(target.on);
    // The second signal validates again and brings the check mark in line with the switch, so the
    // next trigger carries On and turns it off.
    Q_EMIT built->aboutToShow();
    EXPECT_TRUE(action->isChecked());
    action->trigger();
    EXPECT_FALSE(target.on);
    // The target is told the state the item showed when it was chosen.
    EXPECT_EQ(target.chosenStates, (std::vector<MenuItem::State>{MenuItem::State::Off, MenuItem::State::On}));
}

}  // namespace
