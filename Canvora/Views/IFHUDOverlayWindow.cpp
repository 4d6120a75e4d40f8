/*
 * Carries a panel view in a frameless transparent window that is placed by y-up screen points,
 * faded in and out, and dragged by its background. The fade-in blocks its caller, while the
 * fade-out runs on and finishes in a callback that undoes the link to the parent window. m_fade is
 * set just for the fade-out; it stops a second one from starting and lets a new attach cut the
 * running one short.
 */
#include "IFHUDOverlayWindow.h"

#include "appkit/widgets/ScreenCoordinates.h"

#include <QMouseEvent>
#include <QWindow>

#include <cmath>

using foundation::Point;
using foundation::Rect;

namespace {

double roundHalfAway(double v)
{
    return std::round(v);
}

}  // namespace

IFHUDOverlayWindow::IFHUDOverlayWindow(QWidget* view)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_view(view)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
    setWindowOpacity(1.0);
}

IFHUDOverlayWindow::~IFHUDOverlayWindow()
{
    // The fade's end callback captures this window, so the fade is stopped while the members still
    // exist.
    if (m_fade)
        m_fade->stopAnimation();
}

std::unique_ptr<IFHUDOverlayWindow> IFHUDOverlayWindow::makeWithView(QWidget* view, Point point, QWidget*, int, double)
{
    if (!view)
        return nullptr;
    std::unique_ptr<IFHUDOverlayWindow> window(new IFHUDOverlayWindow(view));
    const double w = view->width();
    const double h = view->height();
    // Example: a 301 × 100 view at point (500, 200) gives x = 500 − 151 = 349 and y = 200 + 140 +
    // 20 = 360. For the same point setOriginWithMidPoint gives y = 340, as it adds no margin.
    const Rect content(point.x - roundHalfAway(w / 2), point.y + roundHalfAway(h + 2 * kMargin) + kMargin, w, h + 2 * kMargin);
    window->setGeometry(appkit::ScreenCoordinates::qtRect(content));
    // As a child, the view is now deleted along with the window.
    view->setParent(window.get());
    // (0, 20) from the bottom edge of a content area 40 points taller than the view.
    view->move(0, int(kMargin));
    // Changing a widget's parent hides it, so it has to be shown again.
    view->show();
    return window;
}

Rect IFHUDOverlayWindow::frame() const
{
    return appkit::ScreenCoordinates::rectFromQt(geometry());
}

void IFHUDOverlayWindow::setFrameOrigin(Point origin)
{
    const Rect current = frame();
    setGeometry(appkit::ScreenCoordinates::qtRect(Rect(origin, current.size)));
}

void IFHUDOverlayWindow::setOriginWithMidPoint(Point point)
{
    const Rect current = frame();
    setFrameOrigin(Point(point.x - roundHalfAway(current.size.width / 2), point.y + roundHalfAway(current.size.height)));
}

void IFHUDOverlayWindow::attachToParentWindow(QWidget* parent)
{
    if (m_fade) {
        // A fade-out still running is overtaken: the window stays.
        m_fade->stopAnimation();
        m_fade->deleteLater();
    }
    m_parentWindow = parent;
    if (parent) {
        // Kept above the parent as its transient child, without Qt owning the window.
        winId();
        // winId() forces the native window into being; without one, windowHandle() can be null and
        // there is nothing to link.
        parent->winId();
        if (windowHandle() && parent->window()->windowHandle())
            windowHandle()->setTransientParent(parent->window()->windowHandle());
    }
    // Set before show(), or the window would flash up fully opaque ahead of the fade.
    setWindowOpacity(0);
    show();
    raise();
    appkit::ViewAnimation fadeIn({{this, std::nullopt, std::nullopt, appkit::ViewAnimation::Effect::FadeIn}});
    fadeIn.setDuration(kFadeInSeconds);
    fadeIn.setCurve(appkit::ViewAnimation::Curve::EaseIn);
    // Blocking is what allows the animation to be a local variable: it must outlive its own run.
    fadeIn.setBlocking(true);
    fadeIn.startAnimation();
}

void IFHUDOverlayWindow::closeAndDetachWindow()
{
    if (m_fade)
        return;
    auto* fadeOut = new appkit::ViewAnimation({{this, std::nullopt, std::nullopt, appkit::ViewAnimation::Effect::FadeOut}}, this);
    fadeOut->setDuration(kFadeOutSeconds);
    fadeOut->setCurve(appkit::ViewAnimation::Curve::EaseIn);
    fadeOut->setBlocking(false);
    fadeOut->setDidEnd([this, fadeOut] { animationDidEnd(fadeOut); });
    m_fade = fadeOut;
    fadeOut->startAnimation();
}

void IFHUDOverlayWindow::animationDidEnd(appkit::ViewAnimation* animation)
{
    if (windowHandle())
        windowHandle()->setTransientParent(nullptr);
    m_parentWindow = nullptr;
    m_fade = nullptr;
    // Deleted later because this runs inside the animation's own callback.
    animation->deleteLater();
}

void IFHUDOverlayWindow::mousePressEvent(QMouseEvent* event)
{
    // The window moves by dragging its background.
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - pos();
    QWidget::mousePressEvent(event);
}

void IFHUDOverlayWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Example: a press at (500, 300) on a window at (420, 260) stores (80, 40); moving to (510,
    // 305) puts the window at (430, 265).
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}
