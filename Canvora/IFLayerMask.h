#pragma once
// The layer that has a picture and a stack of masks. A kind supplies the picture as a filter
// (finalFilter); this class owns the mask stack and is its delegate, cuts the picture with the
// combined mask and delivers the result as a bitmap at a scale, kept per scale, or drawn straight
// into a caller's context with the layer's opacity, blend mode and rotation. For the layer editor
// it draws mask overlays and makes a thumbnail of the mask.
//
// Threads: everything here runs on the layer's own thread. A render on a worker goes through
// renderStateWithScale, taken on the layer's thread: the state holds the masked picture as an
// immutable lazy image, and the worker makes the pixels from it while the layer, its masks and
// its stack go on being edited.
#include "IFLayer.h"
#include "IFMaskDelegate.h"
#include "IFMaskStack.h"
#include "ci/Filter.h"

#include <QImage>

#include <memory>

class IFLayerMask : public IFLayer, public IFMaskDelegate {
    Q_OBJECT
    Q_PROPERTY(int overlayMode READ overlayMode WRITE setOverlayMode)
    Q_PROPERTY(QImage thumbnailMask READ thumbnailMask NOTIFY thumbnailMaskChanged)

public:
    // The mask stack's own dictionary, under the layer's dictionary.
    static constexpr const char* kLayerMaskStack = IFMaskStack::kLayerMaskStack;

    // Overlay modes: none, the grey mask itself, a black overlay; any other value a red overlay.
    static constexpr int kOverlayNone = 0;
    static constexpr int kOverlayMask = 2;
    static constexpr int kOverlayBlack = 4;

    explicit IFLayerMask(const foundation::Size& contentSize);
    ~IFLayerMask() override;

    QVariantMap layerAttributes() const override;
    // The base keys and the mask stack, with one change at the end.
    void setLayerAttributes(const QVariantMap& attributes) override;

    int overlayMode() const { return m_overlayMode; }
    void setOverlayMode(int mode);
    double outputScale() const { return m_outputScale; }

    // Gives the mask stack the size as its content size, then stores it.
    void setLayerSize(const foundation::Size& size) override;
    void setUseSoftwareRenderer(bool on) override;

    IFMaskStack& maskStack() { return *m_maskStack; }
    const IFMaskStack& maskStack() const { return *m_maskStack; }
    void addMask(std::unique_ptr<IFMask> mask) { m_maskStack->addMask(std::move(mask)); }
    ci::Image maskImage() { return m_maskStack->outputImage(); }

    // The masked picture at a scale, taken now for a render on any thread.
    std::shared_ptr<const IFLayerRenderState> renderStateWithScale(float scale) override;
    // The masked picture as a bitmap at that scale; kept, and answered from what is kept while
    // neither the picture nor the masks changed and the scale is the same.
    gfx::Image CGImageCopyWithScale(float scale) override;
    using IFLayer::drawLayerInContext;
    // Draws the masked picture and the current overlay with the layer's opacity, blend mode and
    // rotation; a layer with an empty frame draws nothing.
    void drawLayerInContext(gfx::Context& context, double scale) override;
    // Only the overlay of the current mode, at the scale of the layer's last render.
    void drawLayerMaskInContext(gfx::Context& context, double scale);
    // The point the direct drawing turns about at a scale: the frame centre (halves rounded
    // first), scaled, each coordinate rounded.
    foundation::Point drawingRotationCentre(double scale) const;
    // Lets go of cached intermediate results; the kept bitmap, masked picture and thumbnails stay.
    void clearCaches() override;

    // The picture changed: the kept bitmap and masked picture are stale.
    void layerImageFilterChanged();
    // A kind's picture, in the layer's own coordinates (origin at the frame's lower-left corner),
    // scaled by outputScale where the kind scales; the base has none and says so.
    virtual ci::Filter* finalFilter();
    // The picture through the masks (the picture alone when the stack is off or empty), and the
    // overlay picture of the current mode. None when there is no picture.
    ci::Filter* filterWithMask();
    ci::Filter* filterWithMaskOverlay();
    // 128 pixels wide, framed in black; null for a content area without width.
    QImage thumbnailMask();

    // --- as the mask stack's delegate ----------------------------------------------------------
    bool maskDidChange(IFMask& mask) override;
    bool maskWillStartLiveUpdate(IFMask& mask) override;
    bool maskDidEndLiveUpdate(IFMask& mask) override;
    std::optional<foundation::Point> translatedOriginForMask() const override { return layerMaskTranslatedOrigin(); }
    std::optional<foundation::Point> originForMask() const override { return layerOrigin(); }
    std::optional<foundation::Rect> frameForMask() const override { return layerFrame(); }
    std::optional<foundation::Rect> visibleFrameForMask() const override { return layerVisibleFrame(); }

Q_SIGNALS:
    void thumbnailMaskChanged();

protected:
    // The scale of the render being prepared; a new one drops the masked picture.
    void setRenderScale(double scale);

private:
    void dropMaskedPicture() { m_maskedImageCache = ci::Image(); }
    void markPictureDirty();

    double m_outputScale = 0;
    int m_overlayMode = kOverlayNone;
    std::unique_ptr<IFMaskStack> m_maskStack;
    std::unique_ptr<ci::Filter> m_ciMaskClearColorFilter;
    std::unique_ptr<ci::Filter> m_ciMaskBlendWithMask;
    std::unique_ptr<ci::Filter> m_ciMaskBlendCrop;
    std::unique_ptr<ci::Filter> m_ciOverlayColorFilter;
    ci::Image m_maskedImageCache;
    bool m_isThumbnailMaskDirty = false;
    QImage m_thumbnailMask;
};
