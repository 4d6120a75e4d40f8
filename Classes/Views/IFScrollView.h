#pragma once
// The zoomable scroll view of the text sheet. Its document view (the rich-text view) is shown
// scaled by the zoom: the visible part of the document (the clip bounds) is the viewport's size
// divided by the zoom, and a text view is kept as wide as the clip bounds, so its text wraps to the
// visible width at every zoom. The horizontal scroller's row carries a zoom pop-up and a button that
// cycles the text area's background through four greys.
#include <QColor>
#include <QGraphicsView>
#include <QPointer>

#include <vector>

class QAbstractButton;
class QComboBox;
class QGraphicsProxyWidget;
class QPushButton;
class IFTextView;

class IFScrollView : public QGraphicsView {
    Q_OBJECT
public:
    struct ZoomEntry {
        const char* label;
        double factor;
    };
    struct BackgroundStep {
        double background;      // grey level of the text area
        double insertionPoint;  // grey level of the caret
    };
    // "10%" … "400%"; the pop-up starts at "100%".
    static const std::vector<ZoomEntry>& zoomTable();
    static constexpr int kZoomStartIndex = 4;
    static const std::vector<BackgroundStep>& backgroundCycle();
    // The opaque grey of a white level, as the text area's colours are given.
    static QColor calibratedWhite(double white);
    // Fills a pop-up with zoom entries (labels looked up in the "ZoomValues" translations, the label
    // itself when there is none; each item's data its factor) and selects `startIndex`.
    static void fillZoomPopUp(QComboBox& popUp, const std::vector<ZoomEntry>& table, int startIndex);

    explicit IFScrollView(QWidget* parent = nullptr);
    ~IFScrollView() override;

    // The view scrolled and zoomed; the scroll view keeps it.
    void setDocumentView(QWidget* view);
    QWidget* documentView() const { return m_documentView.data(); }
    // The visible part of the document view in its own points: the viewport over the zoom.
    QSizeF clipBoundsSize() const;

    double scaleFactor() const { return m_scaleFactor; }
    // A factor equal to the current one changes nothing.
    void setScaleFactor(double factor);
    // With `adjustPopup`, snaps the factor to the first table entry of at least 0.99 × it (the last
    // entry when none is) and selects that entry first.
    void setScaleFactorAdjustPopup(double factor, bool adjustPopup);

    // Turning the scroller off first returns to 100 % and removes the zoom pop-up.
    void setHasHorizontalScroller(bool has);
    bool hasHorizontalScroller() const;
    // Makes or removes the zoom pop-up and the background button as the scroller requires.
    void tile();
    // Null while the horizontal scroller is off.
    QComboBox* scalePopUpButton() const;
    QAbstractButton* colorButton() const;

    qint64 backgroundColorIndex() const { return m_backgroundColorIndex; }

public Q_SLOTS:
    // The pop-up's chosen entry becomes the zoom (an entry without a factor changes nothing).
    void scalePopUpAction(QObject* sender);
    // The next background of the cycle.
    void colorToggleAction(QObject* sender);

Q_SIGNALS:
    void scaleFactorChanged(double factor);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutDocumentView();
    void applyBackground();
    void ensureCaretVisible();

    class ScrollerAccessory;
    QPointer<QWidget> m_documentView;
    QGraphicsProxyWidget* m_proxy = nullptr;
    QPointer<ScrollerAccessory> m_accessory;
    QPointer<QComboBox> m_scalePopUp;
    QPointer<QPushButton> m_colorButton;
    double m_scaleFactor = 1.0;
    qint64 m_backgroundColorIndex = 0;
};
