#pragma once
// A segmented control: a row of equal segments with labels or images. In "select one" mode the
// clicked segment becomes the selected one; in momentary mode it is only highlighted while
// pressed. A click sends the control's action to its target through sendAction, which subclasses
// may change.
#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace appkit {

class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    enum class TrackingMode { SelectOne, Momentary };

    explicit SegmentedControl(QWidget* parent = nullptr);

    int segmentCount() const { return int(m_segments.size()); }
    void setSegmentCount(int count);
    void setLabel(const QString& label, int segment);
    QString labelForSegment(int segment) const;
    void setImage(const QImage& image, int segment);
    void setTag(qint64 tag, int segment);
    qint64 tagForSegment(int segment) const;
    TrackingMode trackingMode() const { return m_trackingMode; }
    void setTrackingMode(TrackingMode mode) { m_trackingMode = mode; }
    // −1 when none.
    int selectedSegment() const { return m_selectedSegment; }
    void setSelectedSegment(int segment);
    // The segment under a point of the widget, −1 outside.
    int segmentAtPoint(QPoint point) const;
    QRect rectForSegment(int segment) const;

    QObject* target() const { return m_target.data(); }
    void setTarget(QObject* target) { m_target = target; }
    const QByteArray& action() const { return m_action; }
    void setAction(const QByteArray& action) { m_action = action; }
    // Performs the action (an invokable `void name(QObject*)`) on the target with the control as
    // argument; false when either is missing or the target does not answer.
    virtual bool sendAction(const QByteArray& action, QObject* target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Segment {
        QString label;
        QImage image;
        qint64 tag = 0;
    };
    std::vector<Segment> m_segments;
    TrackingMode m_trackingMode = TrackingMode::SelectOne;
    int m_selectedSegment = -1;
    int m_pressedSegment = -1;
    QPointer<QObject> m_target;
    QByteArray m_action;
};

}  // namespace appkit
