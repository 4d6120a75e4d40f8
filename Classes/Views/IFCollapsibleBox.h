#pragma once
// The titled section of the inspector panels: a title bar with a disclosure triangle, an optional
// enable check box beside the title and small image buttons at the right end (reset buttons and
// action menus, the menus given as data). The triangle collapses the section to its 20-point title
// bar or expands it. Sections nest: children are stacked from the top of the content area, and a
// change of height keeps the section's top edge, moves the sections below it, and resizes every
// enclosing section and the scroll document (see collapseBoxAndSiblings).
//
// Geometry is y up (title bar at the top, where the box is not flipped); it meets Qt's top-left
// geometry only in IFViewGeometry. Children in the content view keep their distance from its top
// when it changes height (Qt's own anchoring), which is the move the stacking rules ask for.
//
// Bindings: "expanded" (shown, never written back) and "enabled" (the check box; a click writes it
// back before the enable action is sent).
#include "IFObservedKeyPath.h"

#include "appkit/widgets/YUpView.h"
#include "foundation/Menu.h"
#include "foundation/MenuTarget.h"

#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPointer>

#include <optional>
#include <vector>


class QScrollArea;

class IFCollapsibleBox : public appkit::YUpView {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded)
    Q_PROPERTY(bool invisible READ isInvisible WRITE setInvisible)
public:
    static constexpr double kCollapsedHeight = 20;

    explicit IFCollapsibleBox(const foundation::Rect& frame, QWidget* parent = nullptr);
    ~IFCollapsibleBox() override;

    // The view that holds the stacked content: the bounds below the title bar (all of them when
    // the title bar is hidden).
    QWidget* contentView() const { return m_contentView; }
    IFCollapsibleBox* enclosingCollapsibleBox() const;

    // --- Appearance
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& font);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    bool drawTitle() const { return m_drawTitle; }
    void setDrawTitle(bool on);
    bool drawBorder() const { return m_drawBorder; }
    void setDrawBorder(bool on);
    bool drawTopDivider() const { return m_drawTopDivider; }
    void setDrawTopDivider(bool on);
    bool drawBottomDivider() const { return m_drawBottomDivider; }
    void setDrawBottomDivider(bool on);
    bool drawEnabledCheckBox() const { return m_drawEnabledCheckBox; }
    void setDrawEnabledCheckBox(bool on);
    bool drawClearBackground() const { return m_drawClearBackground; }
    void setDrawClearBackground(bool on);
    bool isDefaultExpanded() const { return m_defaultExpanded; }
    void setDefaultExpanded(bool on) { m_defaultExpanded = on; }
    // The box's own coordinates are flipped exactly when the title bar is hidden.
    bool isFlipped() const { return !m_drawTitle; }
    bool isOpaqueBox() const;
    double titleWidth() const { return m_titleWidth; }

    // --- Title-bar buttons (0 = first added, rightmost)
    // A momentary button showing `altImage` while pressed (a null image draws "i").
    void addButtonWithImage(const QImage& image, const QImage& altImage, const QByteArray& action, QObject* target);
    // A button that opens `menu` on mouse down; `menuTarget` validates and performs its items and
    // must outlive the box.
    void addButtonWithMenu(const QImage& image, const foundation::Menu& menu, foundation::MenuTarget* menuTarget);
    // Nothing when the index is out of range or the button has no menu.
    void updateButtonMenuAtIndex(int index, const foundation::Menu& menu);
    int buttonCount() const { return int(m_buttons.size()); }
    // The menu a button opened and that is still showing, or null.
    QMenu* openMenu() const { return m_openMenu.data(); }

    // --- Geometry of the title bar (y up, unflipped box)
    foundation::Rect disclosureRect() const;
    foundation::Rect disclosureMouseRect() const;
    foundation::Rect checkboxRect() const;
    foundation::Rect checkboxMouseRect() const;
    foundation::Rect buttonRect(int index) const;
    // Where the title text is drawn (y up): x = 20, or 40 beside the check box.
    foundation::Rect titleRect() const;

    // --- State and the enable action
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setExpandedAnimate(bool expanded, bool animate);
    bool isBoxEnabled() const { return m_enabled; }
    void setBoxEnabled(bool on) { m_enabled = on; setNeedsDisplay(); }
    bool isInvisible() const { return m_invisible; }
    void setInvisible(bool on);
    QObject* target() const { return m_target.data(); }
    void setTarget(QObject* target) { m_target = target; }
    const QByteArray& enableAction() const { return m_enableAction; }
    void setAction(const QByteArray& action) { m_enableAction = action; }
    // The disclosure triangle's and the check box's actions.
    void collapseBoxAction();
    void checkboxAction();

    // Hand-made bindings "expanded" and "enabled"; other names are ignored.
    void bind(const QString& binding, QObject* object, const QString& keyPath);
    void unbind(const QString& binding);
    // A nil written by key: "invisible" hides the box, "enabled" clears the check box.
    void setNilValueForKey(const QString& key);

    // --- Stacking
    foundation::Rect frame() const;
    // Sets the y-up frame in the superview and lays the content view out at once.
    void setFrame(const foundation::Rect& frame);
    foundation::Rect originalFrame() const { return m_originalFrame; }
    foundation::Size collapsedFrameSize() const { return {m_originalFrame.size.width, kCollapsedHeight}; }
    float currentUsedHeight() const { return m_currentUsedHeight; }
    // Records the new width as the expanded and collapsed width (the expanded height stays).
    void setFrameSize(const foundation::Size& size);
    void setFrameSizeAnimate(const foundation::Size& size, bool animate);
    foundation::Rect frameForNewSizePinnedToTopLeft(const foundation::Size& size) const;
    void setFrameSizeWithPinningToTopLeft(const foundation::Size& size);
    void setExpandedFrameHeight(float height);
    // Sent by a child whose height changed by `yOffset` (to size `targetSize`, from `oldOrigin`).
    void collapseBoxAndSiblings(IFCollapsibleBox* child, const foundation::Size& targetSize,
                                const foundation::Point& oldOrigin, float yOffset);
    void addCollapsibleBox(IFCollapsibleBox* child, bool adjustWidth = false);
    void removeCollapsibleBox(IFCollapsibleBox* child);
    // Applies each box's default state from the innermost outwards (done once the panel is built).
    void setDefaultExpandedAndSiblings();

protected:
    void drawRect(const foundation::Rect& dirtyRect, appkit::YUpPainter& painter) override;
    void mouseDown(const appkit::InputEvent& event) override;
    void mouseDragged(const appkit::InputEvent& event) override;
    void mouseUp(const appkit::InputEvent& event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TitleBarButton {
        QImage image;
        QImage altImage;
        QByteArray action;
        QPointer<QObject> target;
        std::optional<foundation::Menu> menu;
        foundation::MenuTarget* menuTarget = nullptr;
        bool highlighted = false;
    };
    enum class Tracking { None, Disclosure, Checkbox, Button };

    void layoutContentView();
    double contentHeight() const;
    // A y coordinate of the box's own (flipped when the title bar is hidden) in the y-up view.
    double viewY(double boxY) const;
    void trackAt(foundation::Point point);
    void popUpMenu(int index);
    QScrollArea* enclosingScrollAreaOfDocument() const;
    // Moves the views of `view`'s superview that lie below `belowY` (y up) by `dy`.
    static void moveViewsBelow(QWidget* view, double belowY, double dy);
    void drawLine(appkit::YUpPainter& painter, double boxY, const QColor& color);

    QWidget* m_contentView = nullptr;
    QColor m_backgroundColor;
    QColor m_titleColor;
    QFont m_titleFont;
    QString m_title;
    bool m_invisible = false;
    bool m_expanded = true;
    bool m_drawTitle = true;
    bool m_drawBorder = true;
    bool m_drawTopDivider = false;
    bool m_drawBottomDivider = false;
    bool m_drawEnabledCheckBox = false;
    bool m_drawClearBackground = false;
    bool m_enabled = false;
    bool m_defaultExpanded = true;
    bool m_widthSizable = false;
    foundation::Rect m_originalFrame;
    float m_currentUsedHeight = 0;
    bool m_disclosureHighlighted = false;
    bool m_checkboxHighlighted = false;
    IFObservedKeyPath m_expandedBinding;
    IFObservedKeyPath m_enabledBinding;
    std::vector<TitleBarButton> m_buttons;
    double m_titleWidth = 0;
    QPointer<QObject> m_target;
    QByteArray m_enableAction;
    Tracking m_tracking = Tracking::None;
    int m_trackedButton = -1;
    QPointer<QMenu> m_openMenu;
    int m_lastContentWidth = 0;
};
