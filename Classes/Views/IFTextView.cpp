/*
 * Draws a blinking caret of its own colour over a QTextEdit whose built-in caret is given zero
 * width. Caret moves, selection changes and gaining focus restart the blink in its visible phase;
 * a timer then flips the phase and asks for a repaint. The paint handler records where it drew the
 * caret, and the other methods use that rectangle to erase it. Changes of the laid-out size are
 * passed on as a signal.
 */
#include "IFTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>

IFTextView::IFTextView(QWidget* parent)
    : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptRichText(true);
    setUndoRedoEnabled(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Qt's own caret inverts what lies under it; this view draws one in its insertion-point colour.
    setCursorWidth(0);
    viewport()->setAutoFillBackground(true);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { Q_EMIT documentHeightChanged(); });
    connect(this, &QTextEdit::cursorPositionChanged, this, &IFTextView::restartBlink);
    connect(this, &QTextEdit::selectionChanged, this, &IFTextView::restartBlink);
}

QColor IFTextView::backgroundColor() const
{
    return viewport()->palette().color(QPalette::Base);
}

void IFTextView::setBackgroundColor(const QColor& color)
{
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Window, color);
    viewport()->setPalette(palette);
    QPalette own = this->palette();
    own.setColor(QPalette::Base, color);
    setPalette(own);
    viewport()->update();
}

void IFTextView::setInsertionPointColor(const QColor& color)
{
    m_insertionPointColor = color;
    viewport()->update();
}

double IFTextView::documentHeight() const
{
    return document()->documentLayout()->documentSize().height();
}

bool IFTextView::isInsertionPointShown() const
{
    return hasFocus() && m_blinkOn && !textCursor().hasSelection() && !isReadOnly();
}

QRect IFTextView::insertionPointRect() const
{
    const QRect line = cursorRect();
    return QRect(line.left(), line.top(), 1, line.height());
}

void IFTextView::restartBlink()
{
    m_blinkOn = true;
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers a full on-off cycle, so each phase gets half: 1000 ms means a tick
    // every 500 ms. At zero or less the caret stays on without blinking.
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    // Both places need repainting: the old one to erase the caret, the new one to draw it.
    viewport()->update(m_drawnCaret);
    viewport()->update(insertionPointRect());
}

void IFTextView::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    // Cleared first, so that it stays empty when no caret is drawn.
    m_drawnCaret = QRect();
    if (!isInsertionPointShown())
        return;
    QPainter painter(viewport());
    m_drawnCaret = insertionPointRect();
    painter.fillRect(m_drawnCaret, m_insertionPointColor);
}

void IFTextView::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    restartBlink();
}

void IFTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    m_blink.stop();
    viewport()->update(m_drawnCaret);
}

void IFTextView::timerEvent(QTimerEvent* event)
{
    // QTextEdit runs timers of its own, which must still reach it.
    if (event->timerId() != m_blink.timerId()) {
        QTextEdit::timerEvent(event);
        return;
    }
    m_blinkOn = !m_blinkOn;
    viewport()->update(m_blinkOn ? insertionPointRect() : m_drawnCaret);
}
