#pragma once
// One photo slot of a collage: the photo placed in one cell of the canvas. It fits the photo so
// that it covers the cell (with a spare pixel on every side, never enlarged past its own pixels),
// lets the user zoom and pan it or, for a floating cell, move, resize and rotate the cell itself,
// keeps one scaled copy of the photo for the current drawing scale, and draws the cell with its
// style (shadow, rounded clip, border) and its caption.
//
// The canvas makes every layout image and owns them in its photo list, index-aligned with its
// preset's cells; each layout pass hands a layout image its cell, floating flag, angle and pixel
// frame. Nothing of a layout image is saved: photo, zoom, pan, flips and caption live as long as
// the canvas. Geometry is in canvas pixels (y up); angles in degrees, positive turning the cell
// clockwise on screen.
//
// Live updates: while the canvas (inspector or divider drag) or the layout image itself (marker
// drag, zoom slider) is in live update, a change that would rebuild the scaled photo only marks it
// for later, and the old one is drawn stretched; the first change after the drag rebuilds it.
#include "SelectionObject.h"
#include "IFLayoutManagerImage.h"
#include "IFLayoutPresetCell.h"
#include "IFLayoutText.h"
#include "IFLayoutTextDelegate.h"
#include "foundation/Geometry.h"
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"

#include <QObject>
#include <QPainterPath>
#include <QString>
#include <memory>

namespace ci {
class Filter;
}
namespace gfx {
class Context;
}
class IFLayoutCellStyle;
class IFLayoutImageCanvas;

class IFLayoutImage : public QObject,
                      public IFLayoutManagerImage,
                      public SelectionObject,
                      public IFLayoutTextDelegate {
    Q_OBJECT
    Q_PROPERTY(double imageScale READ imageScale WRITE setImageScale NOTIFY imageScaleChanged)
    Q_PROPERTY(double combinedScaleFactor READ combinedScaleFactor NOTIFY combinedScaleFactorChanged)
    Q_PROPERTY(double maxScaleFactor READ maxScaleFactor NOTIFY combinedScaleFactorChanged)
    Q_PROPERTY(bool flipHorizontal READ flipHorizontal WRITE setFlipHorizontal NOTIFY flipHorizontalChanged)
    Q_PROPERTY(bool flipVertical READ flipVertical WRITE setFlipVertical NOTIFY flipVerticalChanged)
    Q_PROPERTY(bool keepAspectRatio READ keepAspectRatio WRITE setKeepAspectRatio NOTIFY keepAspectRatioChanged)
    Q_PROPERTY(bool detachedImage READ isDetachedImage WRITE setDetachedImage NOTIFY detachedImageChanged)
    Q_PROPERTY(bool transformFrame READ transformFrame WRITE setTransformFrame NOTIFY transformFrameChanged)
    Q_PROPERTY(double angle READ angle WRITE setAngle NOTIFY angleChanged)
    Q_PROPERTY(double cellOriginX READ cellOriginX WRITE setCellOriginX NOTIFY cellOriginXChanged)
    Q_PROPERTY(double cellOriginY READ cellOriginY WRITE setCellOriginY NOTIFY cellOriginYChanged)
    Q_PROPERTY(double cellWidth READ cellWidth WRITE setCellWidth NOTIFY cellWidthChanged)
    Q_PROPERTY(double cellHeight READ cellHeight WRITE setCellHeight NOTIFY cellHeightChanged)
    Q_PROPERTY(IFLayoutText* layoutText READ layoutText CONSTANT)

public:
    // The canvas is not owned; it gives its colour space right after making the layout image.
    explicit IFLayoutImage(IFLayoutImageCanvas* canvas);
    ~IFLayoutImage() override;

    IFLayoutImageCanvas* layoutCanvas() const { return m_layoutCanvas; }
    // True for the kind that draws a four-fold cell.
    virtual bool isFourFoldReflectedImage() const { return false; }

    // --- the photo
    // Keeps the photo (none removes it) and lays out again; zoom and pan stay.
    void setCGImage(const gfx::Image& image);
    const gfx::Image& CGImage() const { return m_cgImage; }
    bool isImageValid() const { return !m_cgImage.isNull(); }
    foundation::Size inputImageSize() const override;
    // Reads the first image of the file, turned upright by its orientation tag. A file that cannot
    // be opened changes nothing (false, a log line); one that opens without a readable first image
    // removes the photo.
    bool setCGImageWithContentsOfURL(const QString& path);

    // --- zoom, pan, flips
    double imageScale() const { return m_imageScale; }
    // Held to three decimals; there is no lower bound.
    void setImageScale(double scale);
    double imageFitScale() const { return m_imageFitScale; }
    double combinedScaleFactor() const { return m_imageScale * m_imageFitScale; }
    // The zoom at which the photo shows at 100 %.
    double maxScaleFactor() const { return m_imageFitScale > 0 ? 1 / m_imageFitScale : 1; }
    // (floor(W·g), floor(H·g)) with g = min(1, zoom × fit scale).
    foundation::Size imageScaledSize() const;
    // Per axis, the fraction 0 to 1 of the photo's overhang that lies left of (below) the cell.
    foundation::Point imagePosition() const { return m_imagePosition; }
    void setImagePosition(const foundation::Point& position);
    // Where the scaled photo lies; it covers the cell and may extend past it.
    foundation::Rect imageFrame() const { return m_imageFrame; }
    double imageAspectRatio() const { return m_imageAspectRatio; }
    bool flipHorizontal() const { return m_flipHorizontally; }
    void setFlipHorizontal(bool flip);
    bool flipVertical() const { return m_flipVertically; }
    void setFlipVertical(bool flip);
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setKeepAspectRatio(bool keep);
    // The fit scale for a cell of that size and the current photo.
    virtual double imageFitScaleForOutputSize(const foundation::Size& cellSize) const;
    // Fit scale, zoom limit and photo rectangle for the current frame.
    virtual void updateLayout();

    // --- the cell (set by the layout pass in this order: detached, cell, angle, frame)
    void setDetachedImage(bool detached) override;
    bool isDetachedImage() const { return m_detachedImage; }
    void setPresetCell(std::shared_ptr<IFLayoutPresetCell> cell) override;
    const std::shared_ptr<IFLayoutPresetCell>& presetCell() const { return m_presetCell; }
    void setAngle(double degrees) override;
    double angle() const { return m_angle; }
    void setFrame(const foundation::Rect& frame) override;
    foundation::Rect frame() const { return m_frame; }
    bool isFourFoldReflected() const { return m_presetCell && m_presetCell->isFourFoldReflected(); }
    // The cell's unit offset and size (0 without a cell); the setters move the cell and lay out.
    double cellOriginX() const;
    double cellOriginY() const;
    double cellWidth() const;
    double cellHeight() const;
    void setCellOriginX(double value);
    void setCellOriginY(double value);
    void setCellWidth(double value);
    void setCellHeight(double value);
    bool transformFrame() const { return m_transformFrame; }
    void setTransformFrame(bool on);
    // A floating cell whose frame the marker edits (its own flag or the canvas's edit mode).
    bool canTransformFrame() const;

    // --- rendering
    const gfx::ColorSpace& colorSpace() const { return m_imageColorSpace; }
    // Always marks the scaled photo for rebuilding.
    void setColorSpace(const gfx::ColorSpace& space);
    bool useSoftwareRenderer() const { return m_useSoftwareRenderer; }
    void setUseSoftwareRenderer(bool on);
    IFLayoutCellStyle* imageCellStyle() const;
    // Draws the cell at the scale (canvas pixels × scale from the context's origin).
    virtual void drawInContext(gfx::Context& context, double scale);
    // The photo scaled and cut for the scale, rebuilt when marked or when the scale changed; kept
    // until the next rebuild. Null without a photo.
    gfx::Image scaledImageAtOutputScale(double scale);
    bool isImageDirty() const { return m_imageDirty; }
    void setImageDirty(bool dirty) { m_imageDirty = dirty; }
    bool isInLiveUpdate() const { return m_inLiveUpdate; }
    bool liveUpdateDirty() const { return m_liveUpdateDirty; }
    double cachedImageScale() const { return m_cachedImageScale; }
    // Lets go of the photo and its render resources.
    void clearCaches();

    // --- the caption
    IFLayoutText* layoutText() const { return m_layoutText.get(); }
    foundation::Rect textLayoutRelativeFrame() const override { return m_frame; }
    void textLayoutDidChange(IFLayoutText* text) override;

    // --- the canvas's selection
    SelectionMarker* selectionMarker() const override { return m_selectionMarker.get(); }
    void setSelectionMarker(std::unique_ptr<SelectionMarker> marker) override;
    // A floating-cell marker when the frame can be transformed, else a photo marker; an empty
    // layout image switches its transformFrame on.
    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    virtual void updateSelectionMarker();
    void selectionMarkerChanged(SelectionMarker* marker) override;
    foundation::Rect selectionFrame() override { return m_frame; }
    // Inside the frame turned about its centre as it is drawn.
    bool containsPoint(const foundation::Point& point) const override;
    // The turned frame's outline.
    QPainterPath selectionPath() const override;
    void selectionWillStartLiveUpdate() override;
    void selectionDidEndLiveUpdate() override;

Q_SIGNALS:
    void imageScaleChanged();
    void combinedScaleFactorChanged();
    void flipHorizontalChanged();
    void flipVerticalChanged();
    void keepAspectRatioChanged();
    void detachedImageChanged();
    void transformFrameChanged();
    void angleChanged();
    void cellOriginXChanged();
    void cellOriginYChanged();
    void cellWidthChanged();
    void cellHeightChanged();

protected:
    void announceCellValues();
    void canvasLayoutChanged();
    // The destination of the scaled photo at a scale: the photo rectangle scaled, outward to whole
    // pixels (single precision).
    foundation::Rect scaledImageFrame(double scale) const;
    void drawEmptyCellHint(gfx::Context& context, const foundation::Rect& rect) const;

    IFLayoutImageCanvas* m_layoutCanvas = nullptr;
    std::shared_ptr<IFLayoutPresetCell> m_presetCell;
    foundation::Rect m_frame;
    double m_imageScale = 1.0;
    foundation::Point m_imagePosition{0.5, 0.5};
    gfx::Image m_cgImage;
    foundation::Rect m_imageFrame;
    bool m_detachedImage = false;
    bool m_transformFrame = false;
    std::unique_ptr<SelectionMarker> m_selectionMarker;
    bool m_useSoftwareRenderer = false;
    bool m_inLiveUpdate = false;
    bool m_liveUpdateDirty = false;
    std::unique_ptr<IFLayoutText> m_layoutText;
    gfx::ColorSpace m_imageColorSpace;
    double m_imageFitScale = 0;
    bool m_keepAspectRatio = false;
    double m_imageAspectRatio = 1.0;
    bool m_flipHorizontally = false;
    bool m_flipVertically = false;
    double m_angle = 0;
    std::unique_ptr<ci::Filter> m_affineClampFilter;
    std::unique_ptr<ci::Filter> m_scaleTransformFilter;
    std::unique_ptr<ci::Filter> m_cropImageFilter;
    gfx::Image m_scaledImageCache;
    bool m_imageDirty = false;
    double m_cachedImageScale = 0;

private:
    gfx::Image buildScaledImage(double scale);
    void setCellValue(double value, bool size, bool horizontal);
};
