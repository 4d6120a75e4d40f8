#pragma once
// A push button that pops up a menu on mouse-down, just below its bottom-left corner. The menu is
// its delegate's, when the delegate answers menuForMenuButton with one, else the button's own; a
// button with neither behaves as a plain push button (with the log line "IFMenuButton: no menu.").
// Items of a delegate's menu target the button: each reaches the button's target when the target
// answers the item's action (else a log line), as the platform forwards messages the button does
// not implement.
#include "IFControlTarget.h"

#include "foundation/Menu.h"
#include "foundation/MenuTarget.h"

#include <QPushButton>

#include <optional>

class IFMenuButton;

class IFMenuButtonDelegate {
public:
    virtual ~IFMenuButtonDelegate();
    // The menu to show; none: not answered (or nothing to show), the button's own menu is used.
    virtual std::optional<foundation::Menu> menuForMenuButton(IFMenuButton&) { return std::nullopt; }
};

class IFMenuButton : public QPushButton, public IFControlTarget, public foundation::MenuTarget {
    Q_OBJECT
public:
    explicit IFMenuButton(QWidget* parent = nullptr);

    IFMenuButtonDelegate* delegate() const { return m_delegate; }
    void setDelegate(IFMenuButtonDelegate* delegate) { m_delegate = delegate; }
    // The button's own menu; its items go to `menuTarget` (which must outlive the button), or, with
    // none, to the button (and on to its target).
    void setButtonMenu(const foundation::Menu& menu, foundation::MenuTarget* menuTarget = nullptr);
    const std::optional<foundation::Menu>& buttonMenu() const { return m_menu; }

    // The delegate's menu when it answers, else the button's own.
    std::optional<foundation::Menu> menuForEvent() const;
    // Where the menu opens, in global coordinates: 1 point left of the button and 2 below it.
    QPoint menuLocation() const;

    // Menu items that target the button (item auto-enabling is off: the item keeps its flag).
    bool validateMenuItem(foundation::MenuItem& item) override { return item.enabled; }
    void performMenuAction(const foundation::MenuItem& item) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Runs the built menu modally at a global point (tests answer without running it).
    virtual void popUpMenu(QMenu& menu, QPoint globalLocation);

private:
    IFMenuButtonDelegate* m_delegate = nullptr;
    std::optional<foundation::Menu> m_menu;
    foundation::MenuTarget* m_menuTarget = nullptr;
    bool m_popping = false;
};
