#pragma once
// A colour well: a bordered swatch of its colour that, when activated (by a click or in code),
// brings up the shared colour panel and takes every change made there, sending its action after
// each. One well is active at a time when activated exclusively; deactivating it leaves the panel
// as it is.
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace appkit {

class ColorWell : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(ColorWell& sender)>;

    explicit ColorWell(QWidget* parent = nullptr);
    ~ColorWell() override;

    QColor color() const { return m_color; }
    // Shows the colour; sends nothing (the panel follows while the well is active).
    void setColor(const QColor& color);
    void setAction(Action action) { m_action = std::move(action); }

    // Brings up the colour panel with the well's colour; `exclusive` deactivates the well active
    // before.
    virtual void activate(bool exclusive);
    virtual void deactivate();
    bool isActive() const { return m_active; }
    // Whether the panel shows its alpha control when this well brings it up.
    bool showsAlpha() const { return m_showsAlpha; }
    void setShowsAlpha(bool shows) { m_showsAlpha = shows; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void panelChanged(const QColor& color);

    QColor m_color = Qt::white;
    Action m_action;
    bool m_active = false;
    bool m_showsAlpha = false;
};

}  // namespace appkit
