#pragma once
// The clipping layer: a grey layer with no picture of its own, only masks. Its bitmap is its
// rendered mask; in a stack, white in it lets the layers above show and black hides them. It
// always covers the whole content area and never moves with the stack's content offset, and it
// stays grey whatever colour space its stack hands down.
#include "IFLayerMask.h"

#include <QImage>

class IFLayerClippingMask : public IFLayerMask {
    Q_OBJECT
    Q_PROPERTY(QImage thumbnailImage READ thumbnailImage NOTIFY thumbnailImageChanged)

public:
    explicit IFLayerClippingMask(const foundation::Size& contentSize);
    ~IFLayerClippingMask() override;

    // Ignored, with a log line: the layer stays grey.
    void setColorSpace(const gfx::ColorSpace& space) override;
    foundation::Point layerTranslatedOrigin() const override { return {}; }
    // The layer always covers the content: the frame and the masks follow the size.
    void setContentSize(const foundation::Size& size) override;
    // The rendered mask, grey, at the scale (all black when the masks give nothing).
    std::shared_ptr<const IFLayerRenderState> renderStateWithScale(float scale) override;

    // The mask's rendering reduced by 128 / content width, at the frame's place.
    QImage thumbnailScaledImage();
    // 128 pixels wide: the reduced mask, framed in black.
    QImage thumbnailImage() override;

    bool maskDidChange(IFMask& mask) override;

Q_SIGNALS:
    void thumbnailImageChanged();

private:
    bool m_isThumbnailScaledDirty = false;
    QImage m_thumbnailScaledImage;
    QImage m_thumbnail;
};
