#pragma once
// The base of every layer: a rectangle of picture placed on a content area. It holds what every
// layer has (content size, frame, origin offset, visibility, label, opacity, blend mode, free
// rotation, colour space, renderer flags, the last bitmap with its scale, a thumbnail, the marker
// and guides), passes changes on to its owner, saves and restores itself as a layer dictionary
// and answers the canvas as a selectable object. It draws nothing itself: the kinds supply the
// picture.
//
// Layer coordinates are pixels of the content area, y up. A layer is drawn at its frame origin
// minus its origin offset.
#include "SelectionObject.h"
#include "IFAttributeTable.h"
#include "IFLayerBitmapCache.h"
#include "IFLayerDelegate.h"
#include "IFSelectionGuides.h"
#include "foundation/Geometry.h"
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace gfx {
class Context;
}
class IFLayerRenderState;

class IFLayer : public QObject, public SelectionObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(int blendMode READ blendMode WRITE setBlendMode)
    Q_PROPERTY(double layerRotation READ layerRotation WRITE setLayerRotation NOTIFY layerRotationChanged)
    Q_PROPERTY(float contentWidth READ contentWidth NOTIFY contentWidthChanged)
    Q_PROPERTY(float contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(QPointF origin READ originPoint NOTIFY originChanged)
    Q_PROPERTY(double layerX READ layerX WRITE setLayerX NOTIFY layerXChanged)
    Q_PROPERTY(double layerY READ layerY WRITE setLayerY NOTIFY layerYChanged)
    Q_PROPERTY(double layerWidth READ layerWidth WRITE setLayerWidth NOTIFY layerWidthChanged)
    Q_PROPERTY(double layerHeight READ layerHeight WRITE setLayerHeight NOTIFY layerHeightChanged)

public:
    // Keys of the layer dictionary.
    static constexpr const char* kLayerClassKey = "LayerClassKey";
    static constexpr const char* kLayerVisible = "LayerVisible";
    static constexpr const char* kLayerLabel = "LayerLabel";
    static constexpr const char* kLayerFrame = "LayerFrame";
    static constexpr const char* kLayerRotation = "LayerRotation";
    static constexpr const char* kLayerBlendMode = "LayerBlendMode";
    static constexpr const char* kLayerOpacity = "LayerOpacity";

    // Thumbnails are this wide and as high as the content's aspect asks.
    static constexpr int kThumbnailWidth = 128;

    explicit IFLayer(const foundation::Size& contentSize);
    ~IFLayer() override;

    // --- relations -------------------------------------------------------------------------
    // Plain references, never owned. Setting a non-null one turns suppressLayerChanges off.
    IFLayerDelegate* delegate() const { return m_delegate; }
    void setDelegate(IFLayerDelegate* delegate);
    IFLayer* parentLayer() const { return m_parent; }
    void setParentLayer(IFLayer* parent);
    bool suppressLayerChanges() const { return m_suppressLayerChanges; }
    // Turning it off sends one layerChanged when it was on.
    void setSuppressLayerChanges(bool suppress);
    // The class name that "LayerClassKey" stores.
    QString layerClassName() const;

    // --- appearance ------------------------------------------------------------------------
    bool isVisible() const { return m_visible; }
    // Sends layerChanged even when the value is unchanged.
    void setVisible(bool visible);
    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    double opacity() const { return m_opacity; }
    // Stored rounded to hundredths; the stored value again changes nothing.
    void setOpacity(double opacity);
    // A platform blend mode number (0 normal).
    int blendMode() const { return m_blendMode; }
    void setBlendMode(int mode);
    // Degrees in (−360, 360): the single-precision remainder of the argument by 360. Marks the
    // layer dirty and announces "layerRotation", but passes no change on.
    double layerRotation() const { return m_layerRotation; }
    void setLayerRotation(double degrees);

    // --- geometry --------------------------------------------------------------------------
    foundation::Size contentSize() const { return m_contentSize; }
    virtual void setContentSize(const foundation::Size& size);
    float contentWidth() const { return float(m_contentSize.width); }
    float contentHeight() const { return float(m_contentSize.height); }
    foundation::Rect layerFrame() const { return m_layerFrame; }
    foundation::Rect frame() const { return m_layerFrame; }
    foundation::Rect selectionFrame() override { return m_layerFrame; }
    // Kinds that place a picture in the frame take a new frame their own way.
    virtual void setFrame(const foundation::Rect& frame);
    // The frame's origin or size only, with no notice.
    foundation::Point layerOrigin() const { return m_layerFrame.origin; }
    void setLayerOrigin(const foundation::Point& origin) { m_layerFrame.origin = origin; }
    virtual void setLayerSize(const foundation::Size& size);
    // Stores the origin and puts the marker's selection on the new frame; no notice.
    foundation::Point frameOrigin() const { return m_layerFrame.origin; }
    void setFrameOrigin(const foundation::Point& origin);
    double layerX() const { return m_layerFrame.origin.x; }
    double layerY() const { return m_layerFrame.origin.y; }
    double layerWidth() const { return m_layerFrame.size.width; }
    double layerHeight() const { return m_layerFrame.size.height; }
    void setLayerX(double x);
    void setLayerY(double y);
    void setLayerWidth(double width);
    void setLayerHeight(double height);
    // Adds the displacement to the frame origin; no notice.
    void setRelativePosition(const foundation::Point& displacement) override;
    foundation::Point layerOriginOffset() const { return m_layerOriginOffset; }
    void setLayerOriginOffset(const foundation::Point& offset);
    // Where the layer is drawn: frame origin minus origin offset.
    virtual foundation::Point layerTranslatedOrigin() const;
    foundation::Rect layerTranslatedFrame() const;
    // The same for the layer's masks; no kind changes it.
    foundation::Point layerMaskTranslatedOrigin() const;
    // The part of the frame inside the content area; the whole frame when the content size is
    // zero; an empty rectangle at the origin when the frame lies outside the content.
    foundation::Rect layerVisibleFrame() const;

    // --- rendering (the kinds override these) ----------------------------------------------
    const gfx::ColorSpace& colorSpace() const { return m_colorSpace; }
    // A kind that must keep its own space (the grey clipping layer) ignores it.
    virtual void setColorSpace(const gfx::ColorSpace& space);
    bool fastPreviewMode() const { return m_fastPreview; }
    void setFastPreviewMode(bool fastPreview) { m_fastPreview = fastPreview; }
    bool useSoftwareRenderer() const { return m_useSoftwareRenderer; }
    virtual void setUseSoftwareRenderer(bool on);
    bool isDirty() const { return m_cache->isDirty(); }
    double cacheImageScale() const { return m_cache->scale(); }

    // What a render at `scale` reads, taken now; a worker renders it while the layer goes on
    // being edited on its own thread.
    virtual std::shared_ptr<const IFLayerRenderState> renderStateWithScale(float scale);
    // The layer's bitmap at that scale, or null. The base answers the kept bitmap when the layer
    // is not dirty and the bitmap was made at that scale.
    virtual gfx::Image CGImageCopyWithScale(float scale);
    // The kept bitmap whatever its scale, or null.
    gfx::Image CGImageCopy() const { return m_cache->image(); }
    void drawLayerInContext(gfx::Context& context) { drawLayerInContext(context, 1.0); }
    virtual void drawLayerInContext(gfx::Context& context, double scale);
    // Lets go of rendering resources (not the kept bitmap).
    virtual void clearCaches();
    virtual bool isValidLayer() const { return true; }
    // The delegate's thumbnail when the kept one is stale and the delegate answers; else the kept one.
    virtual QImage thumbnailImage();
    bool isThumbnailDirty() const { return m_isThumbnailDirty; }
    void setThumbnailDirty(bool dirty) { m_isThumbnailDirty = dirty; }
    // The bitmap drawn into an image of its own pixel size, or of `size` (null for an empty size).
    static QImage createNSImageFromCGImage(const gfx::Image& bitmap);
    static QImage createNSImageFromCGImage(const gfx::Image& bitmap, const foundation::Size& size);
    // Marks the layer dirty and passes the change on: to the delegate when it answers, else to
    // the parent when it answers, else through the parent's own layerChanged.
    virtual void layerChanged();
    // A layer that holds other layers answers their changes itself; the base does not answer.
    virtual bool layerDidChange(IFLayer& child) { return false; }

    // --- attributes ------------------------------------------------------------------------
    virtual QVariantMap layerAttributes() const;
    virtual void setLayerAttributes(const QVariantMap& attributes);
    static const std::vector<IFAttributeKey<IFLayer>>& attributeTable();

    // --- the canvas --------------------------------------------------------------------------
    SelectionMarker* selectionMarker() const override { return m_selectionMarker.get(); }
    void setSelectionMarker(std::unique_ptr<SelectionMarker> marker) override;
    // An image marker on the frame, bounded by the content inset by 20 pixels.
    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    void selectionMarkerChanged(SelectionMarker* marker) override;
    // With a rotation the frame's outline is turned about its centre by minus the rotation.
    bool containsPoint(const foundation::Point& point) const override;
    void selectionWillStartLiveUpdate() override;
    void selectionDidEndLiveUpdate() override;
    const std::shared_ptr<IFSelectionGuides>& selectionGuides() const { return m_guides; }
    void setSelectionGuides(std::shared_ptr<IFSelectionGuides> guides);
    // A stack adds the frames of its image layers; the base adds nothing.
    virtual void addGuidesForLayer(const IFLayer& layer, IFSelectionGuides& guides) const {}

Q_SIGNALS:
    void layerRotationChanged();
    void contentWidthChanged();
    void contentHeightChanged();
    void originChanged();
    void layerXChanged();
    void layerYChanged();
    void layerWidthChanged();
    void layerHeightChanged();

protected:
    const std::shared_ptr<IFLayerBitmapCache>& bitmapCache() const { return m_cache; }
    void markDirty() { m_cache->markLayerDirty(); }

private:
    friend class IFLayerRenderState;
    QPointF originPoint() const { return {m_layerFrame.origin.x, m_layerFrame.origin.y}; }
    void announceFrameChanged();

    IFLayerDelegate* m_delegate = nullptr;
    IFLayer* m_parent = nullptr;
    bool m_visible = true;
    QString m_label;
    gfx::ColorSpace m_colorSpace;
    foundation::Size m_contentSize;
    foundation::Point m_layerOriginOffset;
    foundation::Rect m_layerFrame;
    double m_layerRotation = 0;
    bool m_fastPreview = false;
    bool m_useSoftwareRenderer = false;
    double m_opacity = 1.0;
    int m_blendMode = 0;
    std::shared_ptr<IFLayerBitmapCache> m_cache;
    bool m_isThumbnailDirty = false;
    QImage m_thumbnail;
    std::unique_ptr<SelectionMarker> m_selectionMarker;
    std::shared_ptr<IFSelectionGuides> m_guides;
    bool m_suppressLayerChanges = false;
};
