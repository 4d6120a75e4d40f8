#pragma once
// The drop-zone overlay: a transparent view laid over the canvas while a file is dragged over it,
// with a dark bar of labelled zones along its right edge. It lays the zones out (a column 6 points
// from the right edge, from 6 points above the bottom, 2 points apart), draws them, tells which one
// a point hits, lights up the one under the pointer, and fades itself in (0.25 s) and out (0.75 s).
// Points are in the canvas's y-up coordinates, which the overlay shares (it takes its frame).
#include "IFDropZone.h"
#include "appkit/widgets/LayerHostView.h"

#include <QPointer>

#include <memory>
#include <vector>

class IFOverlayView : public appkit::LayerHostView, private appkit::LayerDelegate {
    Q_OBJECT
public:
    explicit IFOverlayView(QWidget* parent = nullptr);
    ~IFOverlayView() override;

    // Covers `view`: the overlay joins the view's superview, above it.
    void setOverlaidView(QWidget* view);
    QWidget* overlaidView() const { return m_overlaidView.data(); }
    void addDropZone(std::unique_ptr<IFDropZone> zone);
    const std::vector<std::unique_ptr<IFDropZone>>& dropZones() const { return m_dropZones; }

    // A new pointer position: every zone hit-tests it and the overlay redraws; the same point
    // again does nothing.
    void mouseAtPoint(foundation::Point point);
    // The first zone, in order, whose hit test succeeds; null when none does.
    IFDropZone* zoneAtPoint(foundation::Point point);
    // Fades out (true) or in (false); showing first takes the overlaid view's frame. Nothing
    // starts when the overlay is already in the requested state.
    void setHidden(bool hidden);
    bool isFading() const { return m_fading; }

    foundation::Size zoneSize() const { return m_zoneSize; }
    double overlayHeight() const { return m_overlayHeight; }
    bool zoneFrameDirty() const { return m_zoneFrameDirty; }
    // Lays the zones out when the layout is dirty (the drawing does it first).
    void layoutZones();
    // The dark bar around the zone column.
    foundation::Rect barRect() const;
    void drawOverlay(gfx::Context& context);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawLayer(appkit::Layer& layer, gfx::Context& context) override;
    void redisplay();

    QPointer<QWidget> m_overlaidView;
    std::vector<std::unique_ptr<IFDropZone>> m_dropZones;
    bool m_zoneFrameDirty = true;
    foundation::Point m_lastPoint;
    double m_overlayHeight = 0;
    foundation::Size m_zoneSize = foundation::Size(200, 75);
    bool m_fading = false;
    quint64 m_fadeGeneration = 0;
};
