#pragma once
// A row of image buttons on a two-tone grey bar, drawn entirely with layers (the image browser
// panel's tool bar). The view's width is divided into `numberOfSegments` equal cells (5 unless
// set); each segment is a CAButton as tall as the view, packed from the left or the right edge by
// its alignment. A press highlights an enabled segment; the release over the same segment fires
// it. A segment faded out with setButtonHidden keeps its place and still takes clicks.
#include "CABackgroundLayer.h"
#include "CAButton.h"
#include "CAButtonSegments.h"

#include "appkit/widgets/LayerHostView.h"

#include <memory>
#include <vector>

class CASegmentButton : public appkit::LayerHostView, public CAButtonSegments {
    Q_OBJECT
public:
    explicit CASegmentButton(QWidget* parent = nullptr);
    ~CASegmentButton() override;

    size_t numberOfSegments() const { return m_numberOfSegments; }
    void setNumberOfSegments(size_t count) { m_numberOfSegments = count; }

    // Appends a segment one cell wide (a cell of odd width loses a point for an icon of even pixel
    // width), named "Button<n>".
    void addButtonWithImage(const QImage& image);
    // The per-segment operations come from CAButtonSegments; an alignment change packs again.
    using CAButtonSegments::setEnabled;
    using QWidget::setEnabled;
    void removeButtonAtSegment(size_t segment);

    CABackgroundLayer& backgroundLayer() { return *m_backgroundLayer; }
    CAButton* currentThrobbingLayer() const { return m_currentThrobbingLayer.lock().get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseDown(const appkit::InputEvent& event) override;
    void mouseUp(const appkit::InputEvent& event) override;
    void buttonAlignmentChanged() override { m_backgroundLayer->layoutSublayers(); }

private:
    CAButton* buttonAtPoint(const appkit::InputEvent& event);

    std::shared_ptr<CABackgroundLayer> m_backgroundLayer;
    size_t m_numberOfSegments = 5;
    std::weak_ptr<CAButton> m_currentThrobbingLayer;
};
