#pragma once
// The collage document: an output size in pixels with its orientation, a border around the usable
// area, the spacing between grid cells, the look of grid and floating cells, a background (colour,
// texture or transparent), a colour space, its own editable copy of a layout preset and the photos
// placed in the cells (photo i belongs to cell i; the list may be longer than the cells, and photos
// past the last cell are parked until cells come back). It lays the photos out through the layout
// manager, draws itself at any scale for the preview, draws small schematic previews of its layout
// and renders the finished collage.
//
// Sizes: a fixed size (the preferred size) or, with a preferred size of zero, the fit-within mode,
// in which the size is the largest of the given aspect ratio at which no photo is enlarged.
//
// One thread at a time: the main thread while the collage editor shows it, one worker during a
// final render (which switches the software renderer and the colour space around its call).
#include "IFLayer.h"
#include "IFLayerDelegate.h"
#include "IFLayoutCanvasDelegate.h"
#include "IFLayoutCellStyle.h"
#include "IFLayoutCellStyleDelegate.h"
#include "IFLayoutImage.h"
#include "IFLayoutImageCanvas.h"
#include "IFLayoutManager.h"
#include "IFLayoutManagerCanvas.h"
#include "IFLayoutMutablePreset.h"
#include "foundation/Geometry.h"
#include "gfx/Color.h"
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"

#include <QColor>
#include <QObject>
#include <memory>
#include <vector>

namespace gfx {
class Context;
}

class IFLayoutCanvas : public QObject,
                       public IFLayoutManagerCanvas,
                       public IFLayoutImageCanvas,
                       public IFLayoutCellStyleDelegate,
                       public IFLayerDelegate {
    Q_OBJECT
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY contentWidthChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(int orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(double contentAspectRatio READ contentAspectRatio WRITE setContentAspectRatio NOTIFY contentAspectRatioChanged)
    Q_PROPERTY(bool lockSpacing READ lockSpacing WRITE setLockSpacing NOTIFY lockSpacingChanged)
    Q_PROPERTY(double cellSpacing READ cellSpacing WRITE setCellSpacing NOTIFY cellSpacingChanged)
    Q_PROPERTY(double canvasBorderWidth READ canvasBorderWidth WRITE setCanvasBorderWidth NOTIFY canvasBorderWidthChanged)
    Q_PROPERTY(double canvasBorderHeight READ canvasBorderHeight WRITE setCanvasBorderHeight NOTIFY canvasBorderHeightChanged)
    Q_PROPERTY(uint backgroundType READ backgroundType WRITE setBackgroundType NOTIFY backgroundTypeChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(IFLayoutCellStyle* cellStyle READ cellStyle CONSTANT)
    Q_PROPERTY(IFLayoutCellStyle* floatingCellStyle READ floatingCellStyle CONSTANT)
    Q_PROPERTY(bool editLayout READ editLayout WRITE setEditLayout NOTIFY editLayoutChanged)
    Q_PROPERTY(bool fastPreview READ fastPreview WRITE setFastPreview NOTIFY fastPreviewChanged)

public:
    // The texture layer's class (made through the layer registry) and its mirrored-tiling scale type.
    static constexpr const char* kBackgroundLayerClass = "IFLayerImageMask";
    static constexpr const char* kLayerImageScaleTypeKey = "LayerImageScaleType";
    static constexpr int kMirroredTiling = 5;
    // Rendered bitmaps are capped at this many pixels a side.
    static constexpr int kMaximumBitmapSide = 14400;
    enum BackgroundType : unsigned { BackgroundColor = 0, BackgroundTexture = 1, BackgroundTransparent = 2 };

    // A canvas of that content size (kept as given), landscape, no preset, no photos.
    explicit IFLayoutCanvas(foundation::Size size, QObject* qparent = nullptr);
    ~IFLayoutCanvas() override;

    IFLayoutCanvasDelegate* delegate() const { return m_delegate; }
    void setDelegate(IFLayoutCanvasDelegate* delegate) { m_delegate = delegate; }
    // Tells the delegate.
    void layoutChanged() override;
    bool layerDidChange(IFLayer& layer) override;
    void layoutCellStyleDidChange(IFLayoutCellStyle* style) override;

    // --- size
    foundation::Size contentSize() const override { return m_contentSize; }
    double contentWidth() const { return m_contentSize.width; }
    double contentHeight() const { return m_contentSize.height; }
    foundation::Size preferredContentSize() const { return m_preferredContentSize; }
    // Stored long side first in landscape, short side first in portrait; (0, 0) selects the
    // fit-within mode.
    void setContentSize(foundation::Size size);
    int orientation() const { return m_orientation; }
    // 1 landscape, 2 portrait.
    void setOrientation(int orientation);
    double contentAspectRatio() const { return m_contentAspectRatio; }
    // Long side over short side of the fit-within mode; only computes and stores the size.
    void setContentAspectRatio(double ratio);
    foundation::Size maxCanvasSize() const { return m_maxCanvasSize; }
    void setMaxCanvasSize(foundation::Size size) { m_maxCanvasSize = size; }

    // --- spacing and border
    double cellSpacing() const override { return m_cellSpacing; }
    void setCellSpacing(double spacing);
    bool lockSpacing() const { return m_lockSpacing; }
    void setLockSpacing(bool lock);
    double canvasBorderWidth() const { return m_canvasBorder.width; }
    void setCanvasBorderWidth(double width);
    double canvasBorderHeight() const { return m_canvasBorder.height; }
    void setCanvasBorderHeight(double height);
    foundation::Size canvasBorder() const override { return m_canvasBorder; }
    // Stores both sides without marking or announcing anything.
    void setCanvasBorder(foundation::Size border) { m_canvasBorder = border; }

    // --- background
    unsigned backgroundType() const { return m_backgroundType; }
    void setBackgroundType(unsigned type);
    // The fill of the colour background, from the stored components.
    QColor backgroundColor() const;
    // Kept as its red, green, blue and alpha in the canvas's colour space.
    void setBackgroundColor(const QColor& color);
    // The texture layer; none when no texture layer class is available.
    IFLayer* backgroundImage() const { return m_backgroundImage.get(); }
    // Replaces the texture layer (the canvas becomes its delegate and gives it its size).
    void setBackgroundImage(std::unique_ptr<IFLayer> layer);

    // --- cell styles
    IFLayoutCellStyle* cellStyle() const { return m_cellStyle.get(); }
    IFLayoutCellStyle* floatingCellStyle() const { return m_floatingCellStyle.get(); }
    IFLayoutCellStyle* cellStyleForImage(const IFLayoutImage& image) override;

    // --- colour and renderer
    const gfx::ColorSpace& colorSpace() const { return m_colorSpace; }
    // Passed to every photo; the background colour keeps the space it was made in.
    void setColorSpace(const gfx::ColorSpace& space);
    bool useSoftwareRenderer() const override { return m_useSoftwareRenderer; }
    // Final renders: 16 bits per component, accurate scaled photos, no preview hints.
    void setUseSoftwareRenderer(bool on);

    // --- preset and cells
    // An editable copy of the preset becomes the canvas's; the photos stay, reassigned by index.
    void setLayoutPreset(const IFLayoutPreset& preset);
    IFLayoutMutablePreset* layoutPreset() override { return m_layoutPreset.get(); }
    const std::shared_ptr<IFLayoutMutablePreset>& sharedLayoutPreset() const { return m_layoutPreset; }
    std::shared_ptr<IFLayoutPresetCell> layoutPresetForLayoutImage(const IFLayoutImage& image) const;
    // Inserts an empty photo and the cell at the index (appending at or past the end) and lays out
    // once, so the photos after it move on with their cells. Announces nothing.
    void insertPresetCell(std::shared_ptr<IFLayoutPresetCell> cell, std::size_t index);
    // Removes the cell and the photo at its index; lays out and announces in every case.
    void removePresetCell(const IFLayoutPresetCell* cell);
    std::size_t indexOflayoutPreset(const IFLayoutPresetCell* cell) const;

    // --- photos
    const std::vector<std::unique_ptr<IFLayoutImage>>& layoutImageArray() const { return m_layoutImageArray; }
    std::size_t layoutImageCount() const override { return m_layoutImageArray.size(); }
    std::size_t indexOfLayoutImage(const IFLayoutImage* image) const;
    // The photo at the index when its kind matches its cell (a four-fold cell's photo is four-fold,
    // every other index's is not); none otherwise or past the end.
    IFLayoutImage* layoutImageAtIndex(std::size_t index) override;
    IFLayoutImage* layoutImageCreateAtIndex(std::size_t index) override;
    IFLayoutImage* listedLayoutImageAtIndex(std::size_t index) override;
    // Floating photos only: drawn after (front) or before (back) the other floating photos.
    void moveLayoutImageToFront(IFLayoutImage* image);
    void moveLayoutImageToBack(IFLayoutImage* image);

    // --- layout, drawing, rendering
    // The fit-within size, the layout pass, the dirty flag cleared.
    void layoutImages();
    void layoutImagesLiveUpdate() override;
    bool isLayoutDirty() const { return m_isLayoutDirty; }
    // Draws the collage scaled into the rectangle.
    void drawRect(const foundation::Rect& rect, gfx::Context& context);
    // A schematic image of the layout, `defaultPreviewWidth` wide.
    gfx::Image previewImage();
    // The rendered collage at the content size: 16 bits per component with the software renderer,
    // else 8; null (and a log line) when no such bitmap can be made.
    gfx::Image CGImageCopy() { return CGImageCopyWithScale(1); }
    gfx::Image CGImageCopyWithScale(double scale);
    void addGuidesForLayoutImage(const IFLayoutImage& image, IFSelectionGuides& guides) override;

    // --- flags
    bool editLayout() const override { return m_editLayout; }
    void setEditLayout(bool on);
    bool isInLiveUpdate() const override { return m_inLiveUpdate; }
    void setInLiveUpdate(bool on) { m_inLiveUpdate = on; }
    double defaultPreviewWidth() const { return m_defaultPreviewWidth; }
    void setDefaultPreviewWidth(double width) { m_defaultPreviewWidth = width; }
    bool fastPreview() const { return m_fastPreview; }
    void setFastPreview(bool on);
    void setLayoutEdited() override;

Q_SIGNALS:
    void contentSizeChanged();
    void contentWidthChanged();
    void contentHeightChanged();
    void orientationChanged();
    void contentAspectRatioChanged();
    void lockSpacingChanged();
    void cellSpacingChanged();
    void canvasBorderWidthChanged();
    void canvasBorderHeightChanged();
    void backgroundTypeChanged();
    void backgroundColorChanged();
    void editLayoutChanged();
    void fastPreviewChanged();

private:
    bool wantsFourFold(std::size_t index) const;
    std::unique_ptr<IFLayoutImage> makeLayoutImage(bool fourFold);
    void storeFitWithinSize();
    void announceContentSize();
    void prepareScaledImages(double scale);

    IFLayoutCanvasDelegate* m_delegate = nullptr;
    IFLayoutManager m_layoutManager;
    std::shared_ptr<IFLayoutMutablePreset> m_layoutPreset;
    bool m_editLayout = false;
    std::vector<std::unique_ptr<IFLayoutImage>> m_layoutImageArray;
    gfx::ColorSpace m_colorSpace;
    int m_orientation = 1;
    foundation::Size m_maxCanvasSize{8000, 8000};
    foundation::Size m_contentSize;
    foundation::Size m_preferredContentSize;
    double m_contentAspectRatio = 0;
    bool m_lockSpacing = false;
    foundation::Size m_canvasBorder;
    double m_cellSpacing = 0;
    std::unique_ptr<IFLayoutCellStyle> m_cellStyle;
    std::unique_ptr<IFLayoutCellStyle> m_floatingCellStyle;
    unsigned m_backgroundType = BackgroundColor;
    gfx::Color m_backgroundColor;
    std::unique_ptr<IFLayer> m_backgroundImage;
    bool m_fastPreview = false;
    bool m_useSoftwareRenderer = false;
    bool m_inLiveUpdate = false;
    bool m_isLayoutDirty = true;
    double m_defaultPreviewWidth = 64;
};
