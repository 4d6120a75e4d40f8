#pragma once
// The rich-text view of the text sheet: a QTextEdit that the enclosing scroll view sizes (it never
// scrolls itself), with a background colour and an insertion point of its own colour, so that the
// caret stays visible on every background the sheet cycles through.
#include <QBasicTimer>
#include <QColor>
#include <QTextEdit>

class IFTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit IFTextView(QWidget* parent = nullptr);

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor& color);
    // The height the laid-out text needs at the view's current width.
    double documentHeight() const;
    // Whether the insertion point is drawn now (focused, no selection, in the visible blink phase).
    bool isInsertionPointShown() const;

Q_SIGNALS:
    // The laid-out text changed height (the scroll view resizes the view to fit).
    void documentHeightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void restartBlink();
    QRect insertionPointRect() const;

    QColor m_insertionPointColor = Qt::black;
    QBasicTimer m_blink;
    bool m_blinkOn = true;
    QRect m_drawnCaret;
};
