#pragma once
// A layer that holds an ordered list of layers on one content area and composites them bottom
// to top with each layer's opacity and blend mode; a clipping layer clips every layer drawn after
// it (the layers above it). It composites into any drawing context (the layer editor's canvas) or
// into a bitmap of its content size (the framing engine's input photo, the layer editor's result).
//
// Order: index 0 of the list is the top layer, drawn last; addLayer appends at the bottom. The
// stored "LayerStack" array lists the top layer first, and reading appends in that order.
//
// Crop styles: 0 the content size as set (offset zero), 1 the intersection and 2 the union of the
// frames of the counted layers (visible image layers that do not tile), 3 the stored crop frame.
//
// Threads: edits on the stack's thread. A composite on a worker goes through renderStateWithScale,
// taken on the stack's thread; the stack's own compositing takes no lock.
#include "IFLayer.h"
#include "IFLayerStackRenderState.h"
#include "gfx/Color.h"

#include <QImage>

#include <memory>
#include <optional>
#include <vector>

class IFLayerImage;

class IFLayerStack : public IFLayer {
    Q_OBJECT
    Q_PROPERTY(int cropStyle READ cropStyle WRITE setCropStyle NOTIFY cropStyleChanged)
    Q_PROPERTY(QImage thumbnailImage READ thumbnailImage NOTIFY thumbnailImageChanged)
    Q_PROPERTY(int layerCount READ layerCount NOTIFY layerChangedChanged)

public:
    // Keys of the stack's dictionary (after the base layer keys).
    static constexpr const char* kLayerStack = "LayerStack";
    static constexpr const char* kContentSize = "ContentSize";
    static constexpr const char* kLayerCropStyle = "LayerCropStyle";
    static constexpr const char* kLayerCropFrame = "LayerCropFrame";

    // Posted with no object when a dictionary begins to be read (the layer list controller posts
    // the same name with the newly selected layer).
    static constexpr const char* kSelectionChangedNotification = "IFLayerStackSelectionChangedNotification";
    // Posted with the stack when a dictionary has been read.
    static constexpr const char* kReloadNotification = "IFLayerStackReloadNotification";
    // Posted with the stack whenever its content size is applied to the layers.
    static constexpr const char* kContentSizeChangedNotification = "IFLayerStackContentSizeChangedNotification";

    enum CropStyle : int { CropNone = 0, CropIntersection = 1, CropUnion = 2, CropFrame = 3 };
    enum RenderMode : int { RenderAll = 0, RenderSelectedAndBelow = 1, RenderSelectedOnly = 2 };
    // The start of the intersection of the counted layers' frames.
    static constexpr double kIntersectionLimit = 24000;
    // The largest composite bitmap the stack makes, in bytes; a larger content area gives no
    // composite (and a log line) rather than exhausting memory.
    static constexpr double kMaximumCompositeBytes = 2.0 * 1024 * 1024 * 1024;

    explicit IFLayerStack(const foundation::Size& contentSize);
    ~IFLayerStack() override;

    // --- the list --------------------------------------------------------------------------------
    std::vector<std::unique_ptr<IFLayer>>& layerArray() { return m_layerList; }
    const std::vector<std::unique_ptr<IFLayer>>& layerArray() const { return m_layerList; }
    // Holds the given list as the list.
    void setLayerArray(std::vector<std::unique_ptr<IFLayer>> layers);
    int layerCount() const { return int(m_layerList.size()); }
    IFLayer* layerAtIndex(int index) const;
    int indexOfLayer(const IFLayer* layer) const;
    IFLayer* addLayer(std::unique_ptr<IFLayer> layer) { return addLayer(std::move(layer), -1); }
    // Gives the layer the stack's colour space and renderer, makes the stack its parent and
    // appends it (−1) or inserts it at the index (clamped to the list); a stack without a content
    // size takes the size of the layer's picture.
    IFLayer* addLayer(std::unique_ptr<IFLayer> layer, int index);
    // Takes the layer out of the list and hands it back; none when it is not in the list.
    std::unique_ptr<IFLayer> removeLayer(const IFLayer* layer);
    // Empties the list; no notice.
    void removeAllLayers();

    // --- attributes ------------------------------------------------------------------------------
    QVariantMap layerAttributes() const override;
    void setLayerAttributes(const QVariantMap& attributes) override { setLayerAttributes(attributes, false); }
    // With keepLayers the current layers stay on top and the restored ones are appended below.
    void setLayerAttributes(const QVariantMap& attributes, bool keepLayers);
    static const std::vector<IFAttributeKey<IFLayerStack>>& attributeTable();

    // --- selection and modes ---------------------------------------------------------------------
    IFLayer* selectedLayer() const { return m_selectedLayer; }
    void setSelectedLayer(IFLayer* layer);
    int renderMode() const { return m_stackRenderMode; }
    void setRenderMode(int mode);
    int overlayMode() const { return m_overlayMode; }
    void setOverlayMode(int mode);

    // --- content size and offset -----------------------------------------------------------------
    // Only with crop style 0; then as setContentSizeForLayers.
    void setContentSize(const foundation::Size& size) override;
    // Every layer takes the size, the stack's frame becomes (0, 0, size); announced and posted.
    void setContentSizeForLayers(const foundation::Size& size);
    foundation::Point contentOffset() const { return m_contentOffset; }
    // Every layer takes the offset as its origin offset.
    void setContentOffset(const foundation::Point& offset);
    void setContentOffsetToZero() { setContentOffset({}); }
    int cropStyle() const { return m_cropStyle; }
    // A new non-zero style recomputes the content area; style 0 sets the offset to zero.
    void setCropStyle(int style);
    void adjustContentSize() { adjustContentSizeUsingCropStyle(m_cropStyle); }
    void adjustContentSizeUsingCropStyle(int style);
    foundation::Rect cropFrame() const { return m_cropFrame; }
    void setCropFrame(const foundation::Rect& frame) { m_cropFrame = frame; }
    foundation::Size cropContentSize() const { return m_cropContentSize; }
    void setCropContentSize(const foundation::Size& size) { m_cropContentSize = size; }
    // The crop frame in canvas coordinates (moved by minus the content offset).
    foundation::Rect translatedCropFrame() const;
    // Counted layers: visible image layers whose scale type is not mirrored tiling.
    int countedLayerCount() const;
    // The 24000-pixel square cut by every counted layer's frame (the square itself without one).
    foundation::Rect layerFrameIntersection() const;
    // The union of the counted layers' frames; empty without one.
    foundation::Rect layerFrameUnion() const;
    // The smallest and largest picture sizes of the counted layers (both sides smaller or larger).
    foundation::Size layerStackMinLayerSize() const;
    foundation::Size layerStackMaxLayerSize() const;

    // --- rendering -------------------------------------------------------------------------------
    void setColorSpace(const gfx::ColorSpace& space) override;
    void setFastPreviewMode(bool fastPreview);
    void setUseSoftwareRenderer(bool on) override;
    void clearCaches() override;
    bool layerIsTransparent() const { return m_layerIsTransparent; }
    std::optional<gfx::Color> backgroundColor() const { return m_backgroundColor; }
    // With a colour the stack fills, without one (the default) it clears.
    void setBackgroundColor(std::optional<gfx::Color> colour);
    // Composites into the context, the content scaled to fit `rect`.
    void drawRect(const foundation::Rect& rect, gfx::Context& context);
    void drawLayerInContext(gfx::Context& context, double scale) override;
    // The composite of every visible layer, taken now for a render on any thread (the scale is
    // not used: the composite is always at the content size).
    std::shared_ptr<const IFLayerRenderState> renderStateWithScale(float scale) override;
    // The composite bitmap at the content size, kept until something changes.
    gfx::Image CGImageCopyWithScale(float scale) override;
    // The composite at its full pixel size.
    QImage thumbnailImage() override;
    // Marks the stack dirty, passes the change on and announces the thumbnail.
    void layerChanged() override;

    // --- the canvas (the crop marker) ------------------------------------------------------------
    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    foundation::Rect selectionFrame() override { return m_cropFrame; }
    // A rectangle in canvas coordinates becomes the crop frame.
    void setSelectionFrame(const foundation::Rect& rect) override;
    void addGuidesForLayer(const IFLayer& layer, IFSelectionGuides& guides) const override;

Q_SIGNALS:
    void cropStyleChanged();
    void thumbnailImageChanged();
    void layerChangedChanged();

private:
    static bool isCountedLayer(const IFLayer& layer);
    // The counted layers' image layers, bottom to top.
    std::vector<const IFLayerImage*> countedLayers() const;
    // The composite at `scale` of the layers the renderer and render mode draw, bottom to top.
    std::shared_ptr<const IFLayerStackRenderState> compositeState(float scale);
    void postNotification(const char* name, const void* object) const;

    bool m_layerIsTransparent = true;
    std::optional<gfx::Color> m_backgroundColor;
    std::vector<std::unique_ptr<IFLayer>> m_layerList;
    foundation::Point m_contentOffset;
    int m_cropStyle = CropNone;
    foundation::Rect m_cropFrame;
    foundation::Size m_cropContentSize;
    IFLayer* m_selectedLayer = nullptr;
    int m_stackRenderMode = RenderAll;
    int m_overlayMode = 0;
    // The crop style before a dictionary is read, given back when it names none.
    int m_readingCropStyle = CropNone;
    QImage m_thumbnail;
};
