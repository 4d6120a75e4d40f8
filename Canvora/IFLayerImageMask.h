#pragma once
// An image layer whose picture can serve as a mask or be tinted: mask to alpha (brightness
// becomes transparency), tint mask (brightness chooses between the tint colour and
// transparency), tint texture (the picture recoloured in shades of the tint colour) and clip-mask
// output (the layer renders in a grey colour space). Borders hold their texture and mask as
// such layers, the collage canvas its background, and a stored layer that names no class comes
// back as one.
//
// The tint mask inverts the picture when switched on (so the dark parts of a dark-on-light
// picture take the tint) and stores the inversion negated while it is on; reading a dictionary
// sets the inversion the saved layer had, whatever the reading layer's tint mask was before.
#include "IFLayerImage.h"
#include "ci/Color.h"

#include <QColor>

class IFLayerImageMask : public IFLayerImage {
    Q_OBJECT
    Q_PROPERTY(bool imageMask READ isImageMask WRITE setImageMask)
    Q_PROPERTY(bool isClipMask READ isClipMask WRITE setIsClipMask)
    Q_PROPERTY(bool tintImageMask READ tintImageMask WRITE setTintImageMask)
    Q_PROPERTY(bool tintImageTexture READ tintImageTexture WRITE setTintImageTexture)
    Q_PROPERTY(QColor tintColor READ tintColor WRITE setTintColor)

public:
    static constexpr const char* kLayerMaskToAlpha = "LayerMaskToAlpha";
    static constexpr const char* kLayerIsClipMask = "LayerIsClipMask";
    static constexpr const char* kLayerTintMask = "LayerTintMask";
    static constexpr const char* kLayerTintImageTexture = "LayerTintImageTexture";
    static constexpr const char* kLayerTintColor = "LayerTintColor";

    explicit IFLayerImageMask(const foundation::Size& contentSize);
    ~IFLayerImageMask() override;

    bool isImageMask() const { return m_isImageMask; }
    void setImageMask(bool on);
    bool isClipMask() const { return m_outputGrayScaleMask; }
    // On: the layer renders in device grey, remembering its colour space; off gives it back.
    void setIsClipMask(bool on);
    bool tintImageMask() const { return m_tintImageMask; }
    // A new value also flips the inversion.
    void setTintImageMask(bool on);
    bool tintImageTexture() const { return m_tintImageTexture; }
    void setTintImageTexture(bool on);
    QColor tintColor() const;
    void setTintColor(const QColor& colour);
    const ci::Color& tintCIColor() const { return m_tintColor; }

    // The image chain, then mask to alpha and one of the tints (the tint mask wins).
    ci::Filter* finalFilter() override;

    QVariantMap layerAttributes() const override;
    void setLayerAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFLayerImageMask>>& attributeTable();

    // The colour's string form: its four components separated by spaces; and back (missing
    // components read as 0, a missing alpha as 1).
    static QString stringFromColor(const ci::Color& colour);
    static ci::Color colorFromString(const QString& text);

private:
    foundation::Rect tintCropRectangle(const foundation::Rect& extent) const;

    bool m_outputGrayScaleMask = false;
    gfx::ColorSpace m_grayColorSpace;
    gfx::ColorSpace m_originalColorSpace;
    bool m_isImageMask = false;
    std::unique_ptr<ci::Filter> m_ciMaskToAlphaFilter;
    bool m_tintImageMask = false;
    ci::Color m_tintColor{1, 1, 1, 1};
    std::unique_ptr<ci::Filter> m_ciTintColorFilter;
    std::unique_ptr<ci::Filter> m_ciClearColorFilter;
    std::unique_ptr<ci::Filter> m_ciBlendWithMask;
    bool m_tintImageTexture = false;
    std::unique_ptr<ci::Filter> m_ciTintColorMonochrome;
    std::unique_ptr<ci::Filter> m_ciBlendCrop;
};
