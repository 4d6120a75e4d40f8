/*
 * Shows a widget through a graphics proxy and zooms it with the view's transform. A zoom, a resize
 * or a new document height leads to layoutDocumentView(), which fits the proxy and the scene to
 * the visible area. tile() builds the controls beside the horizontal scroll bar, and their signals
 * come back to the two action slots. The scroll bar policy is the only record of whether the
 * scroller is on, so it must be set before tile() runs.
 */
#include "IFScrollView.h"

#include "IFTextView.h"

#include "foundation/Log.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

QColor grey(double white)
{
    return IFScrollView::calibratedWhite(white);
}

// The button's 10 × 10 picture: a grey square whose lower-right half is light, outlined darker.
QIcon backgroundButtonIcon()
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in y-up coordinates, as the picture is specified.
    painter.translate(0, 10);
    // Together with the shift by 10 this flips the y axis, so y = 0 is the bottom edge and the
    // triangle's corner at (9, 0) lies at the lower right.
    painter.scale(1, -1);
    painter.fillRect(QRectF(1, 0, 8, 8), grey(0.5));
    QPainterPath triangle;
    triangle.moveTo(1, 0);
    triangle.lineTo(9, 0);
    triangle.lineTo(9, 8);
    triangle.closeSubpath();
    painter.fillPath(triangle, grey(0.95));
    painter.setPen(QPen(grey(0.25), 1.0));
    // The half-point inset puts the 1-wide outline on whole pixels inside the square.
    painter.drawRect(QRectF(1, 0, 8, 8).adjusted(0.5, 0.5, -0.5, -0.5));
    // Painting must be finished before the image is converted.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

// The scroller row's accessories: the background button, then the zoom pop-up with a black line
// just left of it.
class IFScrollView::ScrollerAccessory : public QWidget {
public:
    explicit ScrollerAccessory(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
    }
    // The cast holds because the constructor installs this layout and nothing here replaces it.
    QHBoxLayout* row() const { return static_cast<QHBoxLayout*>(layout()); }
    QPointer<QComboBox> popUp;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // tile() deletes the pop-up when the scroller goes off; the guarded pointer is then null
        // and no line is drawn.
        if (!popUp || !popUp->isVisible())
            return;
        QPainter painter(this);
        // The line fills the one-pixel gap that the row's spacing leaves before the pop-up.
        painter.fillRect(QRect(popUp->x() - 1, popUp->y(), 1, popUp->height()), Qt::black);
    }
};

const std::vector<IFScrollView::ZoomEntry>& IFScrollView::zoomTable()
{
    // Keep the factors ascending: setScaleFactorAdjustPopup() takes the first one that is large
    // enough. kZoomStartIndex must keep pointing at 100%.
    static const std::vector<ZoomEntry> table = {
        {"10%", 0.1}, {"25%", 0.25}, {"50%", 0.5}, {"75%", 0.75}, {"100%", 1.0},
        {"125%", 1.25}, {"150%", 1.5}, {"200%", 2.0}, {"400%", 4.0},
    };
    return table;
}

QColor IFScrollView::calibratedWhite(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white), 1.0f);
}

const std::vector<IFScrollView::BackgroundStep>& IFScrollView::backgroundCycle()
{
    // Each background is paired with a contrasting caret: black on the two lighter greys, white on
    // the two darker ones.
    static const std::vector<BackgroundStep> cycle = {{0.95, 0.0}, {0.62, 0.0}, {0.25, 1.0}, {0.05, 1.0}};
    return cycle;
}

void IFScrollView::fillZoomPopUp(QComboBox& popUp, const std::vector<ZoomEntry>& table, int startIndex)
{
    popUp.clear();
    for (const ZoomEntry& entry : table) {
        const QString label = QCoreApplication::translate("ZoomValues", entry.label);
        // An entry without a factor has no data: choosing it changes nothing.
        popUp.addItem(label, entry.factor != 0 ? QVariant(entry.factor) : QVariant());
    }
    // Selecting in code does not emit activated, so filling a pop-up never changes the zoom.
    popUp.setCurrentIndex(startIndex);
}

IFScrollView::IFScrollView(QWidget* parent)
    : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The scaled text is drawn again whole; partial updates of a scaled proxy leave seams.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // Comes after the policies, since tile() reads the horizontal one to decide what to build.
    tile();
}

IFScrollView::~IFScrollView() = default;

void IFScrollView::setDocumentView(QWidget* view)
{
    if (m_proxy) {
        scene()->removeItem(m_proxy);
        // A proxy owns its embedded widget, so the former document view is destroyed here too.
        delete m_proxy;
        m_proxy = nullptr;
    }
    m_documentView = view;
    if (!view)
        return;
    // A graphics scene accepts only a widget without a parent.
    view->setParent(nullptr);
    view->setMinimumSize(1, 1);
    m_proxy = scene()->addWidget(view);
    if (auto* textView = qobject_cast<IFTextView*>(view)) {
        // Typing can change the text's height and move the caret; these connections keep the
        // proxy's size and the scroll position in step.
        connect(textView, &IFTextView::documentHeightChanged, this, &IFScrollView::layoutDocumentView);
        connect(textView, &QTextEdit::cursorPositionChanged, this, &IFScrollView::ensureCaretVisible);
    }
    layoutDocumentView();
}

QSizeF IFScrollView::clipBoundsSize() const
{
    const QSize frame = viewport()->size();
    // A 300 × 200 viewport at zoom 2.0 shows 150 × 100 document points. The division relies on
    // setScaleFactor() refusing zero.
    return QSizeF(frame.width() / m_scaleFactor, frame.height() / m_scaleFactor);
}

void IFScrollView::layoutDocumentView()
{
    if (!m_proxy || !m_documentView)
        return;
    const QSizeF clip = clipBoundsSize();
    double height = clip.height();
    if (auto* textView = qobject_cast<IFTextView*>(m_documentView.data())) {
        // The text view is as wide as the visible area, so the text wraps to it; it grows down to fit
        // its text and never scrolls itself.
        m_proxy->resize(clip.width(), m_proxy->size().height());
        // Measured only after the width is set, because wrapping decides the height. With a clip
        // height of 100, text of 240.3 gives 241, while text of 60 still fills the 100.
        height = std::max(height, std::ceil(textView->documentHeight()));
    }
    m_proxy->resize(clip.width(), height);
    scene()->setSceneRect(QRectF(QPointF(0, 0), m_proxy->size()));
}

void IFScrollView::ensureCaretVisible()
{
    auto* textView = qobject_cast<IFTextView*>(m_documentView.data());
    if (!m_proxy || !textView)
        return;
    // Zero margins scroll just far enough to show the caret; Qt's default of 50 pixels would move
    // the view earlier.
    ensureVisible(m_proxy->mapRectToScene(QRectF(textView->cursorRect())), 0, 0);
}

void IFScrollView::setScaleFactor(double factor)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (factor == m_scaleFactor || !(factor > 0))
        return;
    m_scaleFactor = factor;
    // The pop-up shows the zoom whenever it lists it.
    for (int i = 0; m_scalePopUp && i < m_scalePopUp->count(); ++i) {
        // Exact comparison works for factors that come from the table. One that is not listed,
        // such as 0.33, leaves the selection as it was.
        if (m_scalePopUp->itemData(i).toDouble() == factor)
            m_scalePopUp->setCurrentIndex(i);
    }
    setTransform(QTransform::fromScale(factor, factor));
    // Needs the new m_scaleFactor, from which the clip bounds are computed. The signal follows
    // last, so listeners find the layout done.
    layoutDocumentView();
    viewport()->update();
    Q_EMIT scaleFactorChanged(factor);
}

void IFScrollView::setScaleFactorAdjustPopup(double factor, bool adjustPopup)
{
    if (adjustPopup) {
        const std::vector<ZoomEntry>& table = zoomTable();
        int index = int(table.size()) - 1;
        for (int i = 0; i < int(table.size()); ++i) {
            // The 1% tolerance absorbs small excesses: 1.01 gives 0.9999 and snaps to 100%, while
            // 1.1 gives 1.089 and goes up to 125%. For 5.0 no entry reaches 4.95, so the last one,
            // 400%, stays chosen.
            if (table[size_t(i)].factor >= 0.99 * factor) {
                index = i;
                break;
            }
        }
        // Selected here as well because setScaleFactor() returns early when the snapped factor is
        // already current.
        if (m_scalePopUp)
            m_scalePopUp->setCurrentIndex(index);
        factor = table[size_t(index)].factor;
    }
    setScaleFactor(factor);
}

void IFScrollView::scalePopUpAction(QObject* sender)
{
    auto* popUp = qobject_cast<QComboBox*>(sender);
    const QVariant factor = popUp ? popUp->currentData() : QVariant();
    // Covers both a sender that is not a combo box and an entry without a factor.
    if (!factor.isValid()) {
        foundation::logMessage("Scale popup action: setting arbitrary zoom factors is not yet supported.");
        return;
    }
    // No snapping is needed, as the user has just selected the entry.
    setScaleFactorAdjustPopup(factor.toDouble(), false);
}

void IFScrollView::colorToggleAction(QObject*)
{
    // Wraps from index 3 back to 0. The first toggle goes from 0 to 1, the 0.62 grey.
    m_backgroundColorIndex = (m_backgroundColorIndex + 1) % qint64(backgroundCycle().size());
    applyBackground();
    viewport()->update();
}

void IFScrollView::applyBackground()
{
    const BackgroundStep& step = backgroundCycle()[size_t(m_backgroundColorIndex)];
    if (auto* textView = qobject_cast<IFTextView*>(m_documentView.data())) {
        textView->setBackgroundColor(grey(step.background));
        textView->setInsertionPointColor(grey(step.insertionPoint));
    }
    // The view's own background gets the same grey, so any area the text view does not cover
    // matches it.
    setBackgroundBrush(grey(step.background));
}

bool IFScrollView::hasHorizontalScroller() const
{
    return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void IFScrollView::setHasHorizontalScroller(bool has)
{
    // Done while the pop-up still exists, so it shows 100% too; afterwards the user would have no
    // pop-up to undo a zoom with.
    if (!has)
        setScaleFactorAdjustPopup(1.0, false);
    setHorizontalScrollBarPolicy(has ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    tile();
}

QComboBox* IFScrollView::scalePopUpButton() const
{
    return m_scalePopUp.data();
}

QAbstractButton* IFScrollView::colorButton() const
{
    return m_colorButton.data();
}

// Can be called repeatedly: each part is made only when its guarded pointer is null, so existing
// controls keep their state.
void IFScrollView::tile()
{
    if (!hasHorizontalScroller()) {
        // Clears both guarded pointers to the pop-up, here and in the accessory; the repaint then
        // removes the black line. The accessory and the colour button stay for the next time.
        delete m_scalePopUp.data();
        if (m_accessory)
            m_accessory->update();
        return;
    }
    if (!m_accessory) {
        m_accessory = new ScrollerAccessory;
        // The scroll area takes ownership of the accessory.
        addScrollBarWidget(m_accessory, Qt::AlignRight);
    }
    if (!m_colorButton) {
        auto* button = new QPushButton(m_accessory);
        button->setFlat(true);
        button->setIcon(backgroundButtonIcon());
        button->setIconSize(QSize(10, 10));
        button->setToolTip(QStringLiteral("Toogle the background color of the text area"));
        // Clicking the button leaves the keyboard focus in the text; the pop-up is set the same
        // way.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(16);
        connect(button, &QPushButton::clicked, this, [this, button] { colorToggleAction(button); });
        m_accessory->row()->insertWidget(0, button);
        m_colorButton = button;
    }
    if (!m_scalePopUp) {
        auto* popUp = new QComboBox(m_accessory);
        // A pop-up made again starts at 100%, which fits the zoom that
        // setHasHorizontalScroller(false) went back to.
        fillZoomPopUp(*popUp, zoomTable(), kZoomStartIndex);
        QFont font = QToolTip::font();
        font.setPointSizeF(10);
        popUp->setFont(font);
        popUp->setFrame(false);
        popUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        popUp->setFocusPolicy(Qt::NoFocus);
        // activated fires only for a user's choice, so the selections made by the zoom setters do
        // not come back here.
        connect(popUp, &QComboBox::activated, this, [this, popUp] { scalePopUpAction(popUp); });
        m_accessory->row()->addWidget(popUp);
        m_scalePopUp = popUp;
        m_accessory->popUp = popUp;
    }
    // Ties the row to the scroll bar's preferred height, so the controls do not make it taller.
    m_accessory->setFixedHeight(horizontalScrollBar()->sizeHint().height());
}

void IFScrollView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The clip bounds follow the viewport, so the text has to wrap to the new width.
    layoutDocumentView();
}
