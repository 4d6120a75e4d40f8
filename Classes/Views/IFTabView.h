#pragma once
// Switches between inspector pages with a sliding animation: the new page slides in from the left
// (going back to a smaller index, and on the first selection) or from the right, while the old one
// slides out to the other side and stays there, out of sight. Pages are kept for the view's whole
// life. The slide lasts 0.25 s (1.5 s with Shift held), linear, and blocks until it has finished;
// the caller's own view animations run with it. Flipped (Qt's geometry); the shown page fills the
// view on resize.
#include "appkit/widgets/ViewAnimation.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <limits>
#include <vector>

class IFTabView : public QWidget {
    Q_OBJECT
public:
    static constexpr quint64 kNotFound = quint64(std::numeric_limits<qint64>::max());
    static constexpr double kSlideSeconds = 0.25;
    static constexpr double kSlowSlideSeconds = 1.5;

    explicit IFTabView(QWidget* parent = nullptr);

    // Appends a page (it is not shown until selected).
    void addTabView(QWidget* view);
    const std::vector<QPointer<QWidget>>& tabViews() const { return m_tabViews; }
    quint64 selectedIndex() const { return m_selectedIndex; }
    QWidget* selectedView() const { return m_selectedView.data(); }

    void selectTabViewItemAtIndex(quint64 index) { selectTabViewItemAtIndex(index, {}); }
    // Shift in the event being handled (the application's current modifiers) slows the slide.
    void selectTabViewItemAtIndex(quint64 index, const std::vector<appkit::ViewAnimation::Entry>& animations);
    // The same with the modifier flags of the event (appkit::EventModifiers bits) given.
    void selectTabViewItemAtIndex(quint64 index, const std::vector<appkit::ViewAnimation::Entry>& animations,
                                  quint64 modifierFlags);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QPointer<QWidget>> m_tabViews;
    quint64 m_selectedIndex = kNotFound;
    QPointer<QWidget> m_selectedView;
    QColor m_backgroundColor;
};
