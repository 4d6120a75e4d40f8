/*
 * Shows one page at a time and slides the new one in as the old one leaves. Selecting a page
 * records it first and then runs a blocking animation; resizing fits the selected page to the new
 * size.
 */
#include "IFTabView.h"

#include "appkit/EventModifiers.h"

#include <QGuiApplication>
#include <QPainter>

IFTabView::IFTabView(QWidget* parent)
    : QWidget(parent)
{
    m_tabViews.reserve(5);
}

void IFTabView::addTabView(QWidget* view)
{
    // The page is not given a parent until it is first selected.
    if (view)
        m_tabViews.emplace_back(view);
}

void IFTabView::selectTabViewItemAtIndex(quint64 index, const std::vector<appkit::ViewAnimation::Entry>& animations)
{
    const quint64 flags = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) ? appkit::kShiftKeyMask : 0;
    selectTabViewItemAtIndex(index, animations, flags);
}

void IFTabView::selectTabViewItemAtIndex(quint64 index, const std::vector<appkit::ViewAnimation::Entry>& animations,
                                         quint64 modifierFlags)
{
    if (index >= m_tabViews.size() || index == m_selectedIndex)
        return;
    // A page that is gone leaves the selection as it was.
    QWidget* page = m_tabViews[index].data();
    if (!page)
        return;
    // The first selection comes from the not-found index, so it counts as going back.
    const bool backward = index < m_selectedIndex;
    std::vector<appkit::ViewAnimation::Entry> entries = animations;
    const int w = width();
    const int h = height();

    QWidget* previous = m_selectedView.data();
    m_selectedView = page;
    m_selectedIndex = index;
    if (page->parentWidget() != this)
        page->setParent(this);
    // Starts just outside the view. At width 300, going forward moves it from 300 to 0 and the old
    // page from 0 to -300.
    page->setGeometry(backward ? -w : w, 0, w, h);
    // setParent hides a widget, so it has to be shown again.
    page->show();
    page->raise();
    entries.push_back({page, std::nullopt, QRect(0, 0, w, h), appkit::ViewAnimation::Effect::None});
    // The same widget may be listed twice; it must not slide in and out at once.
    if (previous && previous != page) {
        const QRect from = previous->geometry();
        const QRect to(backward ? from.width() : -from.width(), from.y(), from.width(), from.height());
        entries.push_back({previous, from, to, appkit::ViewAnimation::Effect::None});
    }

    appkit::ViewAnimation slide(std::move(entries));
    slide.setBlocking(true);
    slide.setCurve(appkit::ViewAnimation::Curve::Linear);
    slide.setDuration((modifierFlags & appkit::kShiftKeyMask) ? kSlowSlideSeconds : kSlideSeconds);
    slide.startAnimation();
}

void IFTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the pages, so the selected one is fitted by hand.
    if (m_selectedView) {
        m_selectedView->setGeometry(0, 0, width(), height());
        m_selectedView->update();
    }
    update();
}

void IFTabView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void IFTabView::paintEvent(QPaintEvent*)
{
    // Without a valid colour nothing is painted.
    if (!m_backgroundColor.isValid())
        return;
    QPainter p(this);
    p.fillRect(rect(), m_backgroundColor);
}
