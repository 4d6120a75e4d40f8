#pragma once
// A two-pane split view whose side bar keeps its size: when the split view is resized the other
// pane takes all of the change. The divider is 1 point thick and draws nothing. The splitter can
// be moved with a 0.3 s animation, and the side bar collapsed and restored.
//
// Frames are the subviews' Qt geometry (the split view is flipped: its first pane is at the top or
// on the left). "Vertical" means the panes sit side by side.
#include "foundation/Geometry.h"

#include <QPointer>
#include <QWidget>

class IFSplitView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDividerThickness = 1.0;

    // Not configured (side bar index −1): the standard proportional layout.
    explicit IFSplitView(QWidget* parent = nullptr);

    // The split view as its window's interface makes it: the two panes given, side bar index 1
    // and the original side-bar size the second pane's size now.
    static IFSplitView* makeWithPanes(QWidget* first, QWidget* second, bool vertical, QWidget* parent = nullptr);

    // Appends a pane (made a child of the split view).
    void addSubview(QWidget* view);
    QList<QWidget*> subviews() const;
    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);

    int sideBarSubviewIndex() const { return m_sideBarSubviewIndex; }
    void setSideBarIndex(int index) { m_sideBarSubviewIndex = index; }
    foundation::Size sideBarOriginalSize() const { return m_sideBarOriginalSize; }
    void setSideBarOriginalSize(foundation::Size size) { m_sideBarOriginalSize = size; }
    double dividerThickness() const { return kDividerThickness; }

    // The fixed-side-bar layout, or the standard one when not configured or without exactly two
    // panes.
    void adjustSubviews();
    // Vertical: the width less the second pane's width; horizontal: the height less the first
    // pane's height.
    float splitterPosition() const;
    // Puts the first pane's far edge at `position` and the second pane after the divider (only
    // with exactly two panes), animated over 0.3 s (the call returns when it has finished).
    void setSplitterPosition(float position, bool animate);
    // Collapses the side bar when it shows, restores it to its original size when collapsed.
    void toggleSideBar();
    // Collapses the side bar when it shows.
    void hideSideBar();
    bool isSplitterAnimating() const { return m_isSplitterAnimating; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void standardLayout();

    QList<QPointer<QWidget>> m_subviews;
    bool m_vertical = false;
    int m_sideBarSubviewIndex = -1;
    foundation::Size m_sideBarOriginalSize;
    bool m_isSplitterAnimating = false;
};
