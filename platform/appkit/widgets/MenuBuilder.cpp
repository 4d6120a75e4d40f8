/*
 * Builds one DataMenu for each menu level, holding its own copy of that level's items, and numbers
 * the actions so itemForAction can find the item behind one. Submenus are built recursively as
 * children of the menu above. Before a menu shows, validate lets the validator change the copied
 * items and puts the results on the actions, then setOptionHeld picks between alternates and the
 * items before them. Option key events repeat that last step while the menu is open. A chosen
 * action goes back through itemForAction to the choice handler.
 */
#include "appkit/widgets/MenuBuilder.h"

#include <QActionGroup>
#include <QIcon>
#include <QImage>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace appkit {

namespace {

constexpr const char* kItemIndexProperty = "appkit.menuItemIndex";

// A QMenu that keeps the items it was built from, so actions map back to them.
class DataMenu : public QMenu {
public:
    // The items are copied, so the described menu need not outlive this one, and a validator
    // changes the copy only.
    DataMenu(const foundation::Menu& menu, QWidget* parent, MenuBuilder::Validator validator)
        : QMenu(menu.title, parent), m_items(menu.items), m_validator(std::move(validator))
    {
        connect(this, &QMenu::aboutToShow, this, [this] {
            MenuBuilder::validate(this);
            // The keyboard is asked directly, since Option may already be down when the menu
            // opens, and then no key press arrives here.
            MenuBuilder::setOptionHeld(this, QGuiApplication::queryKeyboardModifiers() & (Qt::AltModifier | Qt::MetaModifier));
        });
    }

    std::vector<foundation::MenuItem>& items() { return m_items; }
    const MenuBuilder::Validator& validator() const { return m_validator; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (isOptionKey(event->key()))
            MenuBuilder::setOptionHeld(this, true);
        QMenu::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (isOptionKey(event->key()))
            MenuBuilder::setOptionHeld(this, false);
        QMenu::keyReleaseEvent(event);
    }

private:
    static bool isOptionKey(int key) { return key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr; }

    std::vector<foundation::MenuItem> m_items;
    MenuBuilder::Validator m_validator;
};

QIcon mixedStateIcon()
{
    QPixmap pixmap(16, 16);
    // A new pixmap's content is undefined, so it is cleared before the dash is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRectF(4, 7, 8, 2), QColor(40, 40, 40));
    return QIcon(pixmap);
}

void applyState(QAction* action, const foundation::MenuItem& item)
{
    using State = foundation::MenuItem::State;
    action->setEnabled(item.enabled);
    // Off is not checkable, On is checkable and checked, and Mixed is checkable but unchecked,
    // with the dash as its icon. A click toggles a checkable action by itself; the next validate
    // sets it back to the item's state.
    action->setCheckable(item.state != State::Off);
    action->setChecked(item.state == State::On);
    // The mixed-state mark takes the place of the item's own picture while it shows.
    const QImage picture = item.image.value<QImage>();
    action->setIcon(item.state == State::Mixed ? mixedStateIcon() : picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

DataMenu* build(const foundation::Menu& menu, QWidget* parent, const MenuBuilder::Validator& validator)
{
    auto* qmenu = new DataMenu(menu, parent, validator);
    // Read from the new menu's copy, whose positions the stored indexes refer to. That vector must
    // not be resized or reordered later, or actions would map to other items.
    const auto& items = qmenu->items();
    for (size_t index = 0; index < items.size(); ++index) {
        const foundation::MenuItem& item = items[index];
        QAction* action = nullptr;
        if (item.separator) {
            action = qmenu->addSeparator();
        } else if (item.hasSubmenu()) {
            foundation::Menu submenu{item.title, item.submenu};
            // The submenu copies its items out of the temporary Menu, and as a child of qmenu it
            // is deleted along with it.
            DataMenu* sub = build(submenu, qmenu, validator);
            sub->setTitle(MenuBuilder::indentation(item.indentationLevel) + item.title);
            action = qmenu->addMenu(sub);
        } else {
            action = qmenu->addAction(MenuBuilder::indentation(item.indentationLevel) + item.title);
        }
        // Separators are numbered too, so an index is a position among all the items.
        action->setProperty(kItemIndexProperty, qint64(index));
        action->setProperty("tag", item.tag);
        action->setData(item.representedObject);
        if (!item.separator)
            applyState(action, item);
        // Alternates start hidden; setOptionHeld shows them.
        if (item.alternate)
            action->setVisible(false);
    }
    return qmenu;
}

}  // namespace

QString MenuBuilder::indentation(int level)
{
    // Four spaces a level, so level 2 gives eight; a negative level counts as 0.
    return QString(std::max(0, level) * 4, QLatin1Char(' '));
}

QMenu* MenuBuilder::makeMenu(const foundation::Menu& menu, QWidget* parent, ChoiceHandler chosen, Validator validator)
{
    DataMenu* qmenu = build(menu, parent, validator);
    // Actions of submenus are reported through the top menu.
    QObject::connect(qmenu, &QMenu::triggered, qmenu, [chosen = std::move(chosen)](QAction* action) {
        // The handler receives the menu's own copy of the item, with any change the validator made
        // to it.
        if (const foundation::MenuItem* item = itemForAction(action); item && chosen)
            chosen(*item);
    });
    return qmenu;
}

QMenu* MenuBuilder::makeMenu(const foundation::Menu& menu, QWidget* parent, foundation::MenuTarget& target)
{
    return makeMenu(
        menu, parent, [&target](const foundation::MenuItem& item) { target.performMenuAction(item); },
        [&target](foundation::MenuItem& item) { target.validateMenuItem(item); });
}

const foundation::MenuItem* MenuBuilder::itemForAction(const QAction* action)
{
    if (!action)
        return nullptr;
    // A submenu's action belongs to the submenu; its item lives in the menu that holds the submenu.
    QObject* owner = action->menu() ? action->menu()->parent() : action->parent();
    // DataMenu has no Q_OBJECT macro, so qobject_cast cannot be used; for any other kind of owner
    // the cast gives null.
    auto* menu = dynamic_cast<DataMenu*>(owner);
    const QVariant index = action->property(kItemIndexProperty);
    if (!menu || !index.isValid())
        return nullptr;
    const qint64 i = index.toLongLong();
    return i >= 0 && size_t(i) < menu->items().size() ? &menu->items()[size_t(i)] : nullptr;
}

// An alternate and the action just before it swap visibility. With actions 0 (plain) and 1
// (alternate), holding Option shows 1 and hides 0, and releasing it does the reverse. The partner
// is found by position, so an alternate must directly follow the item it replaces.
void MenuBuilder::setOptionHeld(QMenu* menu, bool held)
{
    auto* dataMenu = dynamic_cast<DataMenu*>(menu);
    if (!dataMenu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const foundation::MenuItem* item = itemForAction(actions[i]);
        if (!item)
            continue;
        if (item->alternate) {
            actions[i]->setVisible(held);
            if (i > 0)
                actions[i - 1]->setVisible(!held);
        }
        if (QMenu* sub = actions[i]->menu())
            setOptionHeld(sub, held);
    }
}

void MenuBuilder::validate(QMenu* menu)
{
    auto* dataMenu = dynamic_cast<DataMenu*>(menu);
    if (!dataMenu)
        return;
    for (QAction* action : menu->actions()) {
        const QVariant index = action->property(kItemIndexProperty);
        if (!index.isValid())
            continue;
        // A reference into the menu's copy, so what the validator changes is kept and is what a
        // later choice reports.
        foundation::MenuItem& item = dataMenu->items()[size_t(index.toLongLong())];
        if (item.separator)
            continue;
        if (dataMenu->validator())
            dataMenu->validator()(item);
        // This refreshes the enabled flag, check mark and icon; the action's text stays as it was
        // built.
        applyState(action, item);
        if (QMenu* sub = action->menu())
            validate(sub);
    }
}

}  // namespace appkit
