/*
 * Lays out panes side by side or stacked, with a divider's gap between them, and can collapse and
 * reopen a side bar. With two panes and a side bar index set, adjustSubviews keeps the side bar's
 * length and gives the other pane the rest; otherwise the panes share the space in proportion.
 * Resizing, a change of direction and a moved splitter all end in adjustSubviews. The panes'
 * current geometry is the layout's only memory, apart from the side bar's original size, which is
 * used for reopening.
 */
#include "IFSplitView.h"

#include "appkit/widgets/ViewAnimation.h"

#include <QChildEvent>
#include <QResizeEvent>

#include <cmath>

namespace {

constexpr double kAnimationSeconds = 0.3;

// Rounds to the nearest pixel, halves away from zero: 2.5 gives 3.
int whole(double v)
{
    return int(std::lround(v));
}

}  // namespace

IFSplitView::IFSplitView(QWidget* parent)
    : QWidget(parent)
{
}

IFSplitView* IFSplitView::makeWithPanes(QWidget* first, QWidget* second, bool vertical, QWidget* parent)
{
    auto* split = new IFSplitView(parent);
    split->setVertical(vertical);
    split->addSubview(first);
    split->addSubview(second);
    split->setSideBarIndex(1);
    // The size is noted while the second pane still has the one it came with; toggleSideBar
    // reopens the side bar to it.
    if (second)
        split->setSideBarOriginalSize(foundation::Size(second->width(), second->height()));
    return split;
}

void IFSplitView::addSubview(QWidget* view)
{
    if (!view)
        return;
    // Changing the parent moves a widget to 0,0 and hides it, so the frame is saved and put back
    // and the pane shown again. The size matters most, since later layouts start from it.
    const QRect frame = view->geometry();
    view->setParent(this);
    view->setGeometry(frame);
    view->show();
    m_subviews.append(view);
}

// The QPointers of destroyed panes read null and are skipped, so an index into this list can
// differ from one into m_subviews.
QList<QWidget*> IFSplitView::subviews() const
{
    QList<QWidget*> views;
    for (const QPointer<QWidget>& view : m_subviews) {
        if (view)
            views.append(view.data());
    }
    return views;
}

void IFSplitView::childEvent(QChildEvent* event)
{
    if (event->removed()) {
        // A pane moved to another parent leaves the list as well as a deleted one, and null
        // entries are swept out in the same pass.
        m_subviews.removeIf([event](const QPointer<QWidget>& view) { return view.isNull() || view.data() == event->child(); });
    }
    QWidget::childEvent(event);
}

void IFSplitView::setVertical(bool vertical)
{
    m_vertical = vertical;
    adjustSubviews();
}

void IFSplitView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    adjustSubviews();
}

void IFSplitView::adjustSubviews()
{
    const QList<QWidget*> views = subviews();
    // The side bar rule needs exactly two panes, so losing or adding one falls back to
    // proportional sharing.
    if (m_sideBarSubviewIndex == -1 || views.size() != 2) {
        standardLayout();
        return;
    }
    const bool sideFirst = m_sideBarSubviewIndex == 0;
    QWidget* side = sideFirst ? views[0] : views[1];
    QWidget* main = sideFirst ? views[1] : views[0];
    const double t = kDividerThickness;
    const double fw = width();
    const double fh = height();
    if (m_vertical) {
        const double sideWidth = side->width();
        // In a split 600 wide with a second pane of 150 as side bar, the main pane gets 450 less
        // the divider and the side bar starts at 450.
        const double mainWidth = fw - t - sideWidth;
        main->setGeometry(whole(sideFirst ? t + sideWidth : 0), 0, whole(mainWidth), whole(fh));
        side->setGeometry(whole(sideFirst ? 0 : t + mainWidth), 0, whole(sideWidth), whole(fh));
    } else {
        const double sideHeight = side->height();
        const double mainHeight = fh - t - sideHeight;
        main->setGeometry(0, whole(sideFirst ? t + sideHeight : 0), whole(fw), whole(mainHeight));
        side->setGeometry(0, whole(sideFirst ? 0 : t + mainHeight), whole(fw), whole(sideHeight));
    }
    update();
}

void IFSplitView::standardLayout()
{
    // The platform's own: the panes share the length less the dividers in proportion to their
    // current sizes (equally when they have none), one after another.
    const QList<QWidget*> views = subviews();
    if (views.isEmpty())
        return;
    const double t = kDividerThickness;
    const double length = (m_vertical ? width() : height()) - t * double(views.size() - 1);
    double total = 0;
    for (QWidget* view : views)
        total += m_vertical ? view->width() : view->height();
    double offset = 0;
    for (int i = 0; i < views.size(); ++i) {
        const double own = m_vertical ? views[i]->width() : views[i]->height();
        const double start = offset + t * double(i);
        // Panes of 100 and 300 sharing 600 get 150 and 450. When all are 0 long they share
        // equally, which also avoids dividing by zero.
        double share = total > 0 ? length * own / total : length / double(views.size());
        if (i == views.size() - 1)
            share = (m_vertical ? width() : height()) - start;   // the last pane takes what rounding left
        if (m_vertical)
            views[i]->setGeometry(whole(start), 0, whole(std::max(0.0, share)), height());
        else
            views[i]->setGeometry(0, whole(start), width(), whole(std::max(0.0, share)));
        // Offset adds up pane lengths only; the dividers passed so far are added in start.
        offset += share;
    }
    update();
}

float IFSplitView::splitterPosition() const
{
    const QList<QWidget*> views = subviews();
    if (views.size() < 2)
        return m_vertical ? float(width()) : float(height());
    if (m_vertical)
        return float(width() - views[1]->width());
    return float(height() - views[0]->height());
}

// The position is the length of the first pane; the second starts one divider further on and runs
// to the end.
void IFSplitView::setSplitterPosition(float position, bool animate)
{
    const QList<QWidget*> views = subviews();
    if (views.size() != 2)
        return;
    const double p = position;
    const double t = kDividerThickness;
    QRect f0 = views[0]->geometry();
    QRect f1 = views[1]->geometry();
    if (m_vertical) {
        f0.setWidth(whole(p));
        f1 = QRect(whole(p + t), f1.y(), whole(width() - p - t), f1.height());
    } else {
        f0.setHeight(whole(p));
        f1 = QRect(f1.x(), whole(p + t), f1.width(), whole(height() - p - t));
    }
    views[0]->show();
    views[1]->show();
    if (animate) {
        // The animation blocks, so the flag is set just while the panes move and the final
        // adjustSubviews works from their end frames.
        appkit::ViewAnimation move({{views[0], std::nullopt, f0, appkit::ViewAnimation::Effect::None},
                                    {views[1], std::nullopt, f1, appkit::ViewAnimation::Effect::None}});
        move.setDuration(kAnimationSeconds);
        move.setBlocking(true);
        m_isSplitterAnimating = true;
        move.startAnimation();
        m_isSplitterAnimating = false;
    } else {
        views[0]->setGeometry(f0);
        views[1]->setGeometry(f1);
    }
    // The new frames kept their old cross size, so this stretches both panes to the full height or
    // width.
    adjustSubviews();
}

void IFSplitView::toggleSideBar()
{
    if (subviews().size() != 2)
        return;
    const double p = splitterPosition();
    const double t = kDividerThickness;
    const double length = m_vertical ? width() : height();
    const double original = m_vertical ? m_sideBarOriginalSize.width : m_sideBarOriginalSize.height;
    // In a vertical split 800 wide with a second pane of 200, the position reads 600, so the side
    // bar counts as open and the target 800 leaves it 0 wide. The next call reads 800, finds it
    // closed and takes 600 as the target, which gives back the 200. The divider is taken off below
    // because setSplitterPosition wants the first pane's length.
    const double target = (length - t >= p) ? length : length - original;
    setSplitterPosition(float(target - t), true);
}

void IFSplitView::hideSideBar()
{
    if (subviews().size() != 2)
        return;
    const double p = splitterPosition();
    const double t = kDividerThickness;
    const double length = m_vertical ? width() : height();
    // In a vertical split a collapsed second pane makes the position equal the full width, so the
    // test fails and a repeated call does nothing.
    if (length - t >= p)
        setSplitterPosition(float(length - t), true);
}
