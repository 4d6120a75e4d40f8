#pragma once
// A popover: a frame holding a content widget, shown next to a rectangle of a view. A transient
// popover closes when the user clicks outside it (a Qt popup); one that stays open is a frameless
// tool window that closes only when told to. The platform's preferred edge is kept when the
// content fits on that side of the screen, else the opposite side is used.
#include <QFrame>
#include <QPointer>

#include <functional>

namespace appkit {

class Popover : public QFrame {
    Q_OBJECT
public:
    enum class Behavior { Transient, StaysOpen };
    // Sides of the anchor rectangle as seen on screen (an unflipped view's minimum-y edge is Bottom).
    enum class Edge { Left, Bottom, Right, Top };

    explicit Popover(Behavior behavior = Behavior::Transient);

    Behavior behavior() const { return m_behavior; }
    // The popover takes the widget as its child.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return m_content; }
    // Called once each time the popover closes, however it closes.
    void setDidClose(std::function<void()> didClose) { m_didClose = std::move(didClose); }

    // Shows the popover beside `rect` (in `view`'s Qt coordinates; an empty rectangle means the
    // view's bounds) on the preferred edge.
    void showRelativeToRect(const QRect& rect, QWidget* view, Edge preferredEdge);
    bool isShown() const { return isVisible(); }
    // The edge the popover was last put on.
    Edge shownEdge() const { return m_shownEdge; }

    // The frame, in screen coordinates, for content of `size` beside `anchor` on the preferred edge,
    // flipped to the opposite edge when it does not fit on `screen`, then pushed inside the screen.
    static QRect frameFor(QSize size, const QRect& anchor, Edge preferredEdge, const QRect& screen, Edge* usedEdge = nullptr);

Q_SIGNALS:
    void didClose();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Behavior m_behavior;
    QPointer<QWidget> m_content;
    Edge m_shownEdge = Edge::Bottom;
    std::function<void()> m_didClose;
};

}  // namespace appkit
