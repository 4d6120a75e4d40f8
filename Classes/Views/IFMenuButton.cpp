/*
 * A left press picks a menu and a target for its items, then runs the menu until it closes. Items
 * aimed at the button come back through performMenuAction, which passes them to the button's
 * target. Presses that open no menu go to QPushButton.
 */
#include "IFMenuButton.h"

#include "IFControlActions.h"

#include "appkit/widgets/MenuBuilder.h"
#include "foundation/Log.h"

#include <QMouseEvent>

IFMenuButtonDelegate::~IFMenuButtonDelegate() = default;

IFMenuButton::IFMenuButton(QWidget* parent)
    : QPushButton(parent)
{
    // Bordered, momentary push-in.
    setFlat(false);
    setCheckable(false);
}

void IFMenuButton::setButtonMenu(const foundation::Menu& menu, foundation::MenuTarget* menuTarget)
{
    m_menu = menu;
    m_menuTarget = menuTarget;
}

std::optional<foundation::Menu> IFMenuButton::menuForEvent() const
{
    if (m_delegate) {
        // The delegate takes a non-const button, hence the cast.
        if (std::optional<foundation::Menu> menu = m_delegate->menuForMenuButton(*const_cast<IFMenuButton*>(this)))
            return menu;
    }
    return m_menu;
}

QPoint IFMenuButton::menuLocation() const
{
    // Qt's y grows downwards: a button 24 high opens its menu at local (−1, 26).
    return mapToGlobal(QPoint(-1, height() + 2));
}

void IFMenuButton::performMenuAction(const foundation::MenuItem& item)
{
    const QByteArray action = item.action.toLatin1();
    if (!IFControlActions::sendAction(action, m_target.data(), this))
        foundation::logMessage("IFMenuButton: unrecognized selector %@ sent to instance.\n", {item.action});
}

void IFMenuButton::mousePressEvent(QMouseEvent* event)
{
    // While a menu runs, its event loop can deliver another press; m_popping keeps that from
    // opening a second menu.
    if (event->button() != Qt::LeftButton || !isEnabled() || m_popping) {
        QPushButton::mousePressEvent(event);
        return;
    }
    std::optional<foundation::Menu> menu = m_delegate ? m_delegate->menuForMenuButton(*this) : std::nullopt;
    // Remembers where the menu came from, since m_menuTarget applies only to the button's own
    // menu.
    const bool ownMenu = !menu;
    if (ownMenu)
        menu = m_menu;
    if (!menu) {
        foundation::logMessage("IFMenuButton: no menu.\n");
        QPushButton::mousePressEvent(event);
        return;
    }
    // The base class does not see this press, so the pushed look is set by hand.
    setDown(true);
    foundation::MenuTarget& target = (ownMenu && m_menuTarget) ? *m_menuTarget : *this;
    QMenu* built = appkit::MenuBuilder::makeMenu(*menu, nullptr, target);
    m_popping = true;
    // Blocks until the menu closes, so the built menu can be deleted afterwards.
    popUpMenu(*built, menuLocation());
    m_popping = false;
    delete built;
    // The release after the menu closes removes the highlight.
    setDown(false);
}

void IFMenuButton::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging does nothing while a menu is up; a plain push button tracks as usual.
    if (!m_popping)
        QPushButton::mouseMoveEvent(event);
}

void IFMenuButton::popUpMenu(QMenu& menu, QPoint globalLocation)
{
    menu.exec(globalLocation);
}
