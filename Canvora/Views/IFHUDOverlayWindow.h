#pragma once
// The borderless, transparent window that carries a tool's HUD panel over the canvas and fades in
// and out. The panel view sits 20 points above the window's bottom edge, with 20 transparent
// points above it too. The controller makes the window once, then only moves it
// (setOriginWithMidPoint), attaches it to the canvas's window and detaches it again; the window is
// never closed by these operations.
//
// Positions are in the platform's screen coordinates (y up, see appkit::ScreenCoordinates); [v]
// below is v rounded to the nearest whole number, halves away from zero.
#include "appkit/widgets/ViewAnimation.h"
#include "foundation/Geometry.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class IFHUDOverlayWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMargin = 20;
    static constexpr double kFadeInSeconds = 0.25;
    static constexpr double kFadeOutSeconds = 0.5;

    // Null without a view. Otherwise the window's content rectangle is (x, y, w, h + 40) for a
    // view of w × h, with x = point.x − [w / 2] and y = point.y + [h + 40] + 20; the view is
    // moved to (0, 20) inside it. `window`, `side` and `distance` are not used.
    static std::unique_ptr<IFHUDOverlayWindow> makeWithView(QWidget* view, foundation::Point point, QWidget* window = nullptr,
                                                            int side = 0, double distance = 0);
    ~IFHUDOverlayWindow() override;

    QWidget* panelView() const { return m_view.data(); }
    // The window's frame in screen coordinates (y up).
    foundation::Rect frame() const;
    void setFrameOrigin(foundation::Point origin);
    // Moves the origin to (point.x − [W / 2], point.y + [H]) for a window of W × H.
    void setOriginWithMidPoint(foundation::Point point);

    // Shows the window above `parent` (as its child window) at alpha 0 and fades it in over
    // 0.25 s; returns when the fade has finished.
    void attachToParentWindow(QWidget* parent);
    // Starts the 0.5 s fade-out and returns at once; at its end the window is hidden and detached.
    void closeAndDetachWindow();
    QWidget* parentWindow() const { return m_parentWindow.data(); }
    bool isFading() const { return !m_fade.isNull(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    explicit IFHUDOverlayWindow(QWidget* view);
    void animationDidEnd(appkit::ViewAnimation* animation);

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_parentWindow;
    QPointer<appkit::ViewAnimation> m_fade;
    QPoint m_dragOffset;
};
