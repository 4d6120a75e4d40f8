#pragma once
// The layer that shows a picture: a photo in the layer editor, a border's texture or mask, a
// collage background, an image watermark's image. It holds the source picture (from a file or
// handed over), places it in the content by one of six scale types, turns it by quarter turns,
// mirrors it and carries the settings of its adjustment chain (exposure, colour controls,
// inversion, soft edge, blur). A picture is never enlarged beyond its pixel size.
//
// Scale types: 0 the picture's own size, 1 fit inside the content, 2 fill the content, 3 stretch
// to the content, 4 free (what every canvas edit leaves), 5 mirrored tiling of the whole content.
//
// Threads: edits on the layer's thread; renders through the masked layer's render states.
#include "IFImageAdjustmentChain.h"
#include "IFLayerMask.h"
#include "gfx/Image.h"

#include <QImage>
#include <QString>

namespace imageio {
class ImageSource;
}

class IFLayerImage : public IFLayerMask {
    Q_OBJECT
    Q_PROPERTY(int imageScaleType READ imageScaleType WRITE setImageScaleType)
    Q_PROPERTY(int adjustImageScaleType READ adjustImageScaleType WRITE setAdjustImageScaleType NOTIFY adjustImageScaleTypeChanged)
    Q_PROPERTY(float imageFitScale READ imageFitScale WRITE setImageFitScale NOTIFY imageFitScaleChanged)
    Q_PROPERTY(double minimumScale READ minimumScale NOTIFY minimumScaleChanged)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation NOTIFY rotationChanged)
    Q_PROPERTY(bool exposureAdjustmentEnabled READ exposureAdjustmentEnabled WRITE setExposureAdjustmentEnabled)
    Q_PROPERTY(float exposureEV READ exposureEV WRITE setExposureEV)
    Q_PROPERTY(float saturation READ saturation WRITE setSaturation)
    Q_PROPERTY(float brightness READ brightness WRITE setBrightness)
    Q_PROPERTY(float contrast READ contrast WRITE setContrast)
    Q_PROPERTY(bool imageBlurEnabled READ imageBlurEnabled WRITE setImageBlurEnabled)
    Q_PROPERTY(int imageBlurType READ imageBlurType WRITE setImageBlurType)
    Q_PROPERTY(double imageBlurRadius READ imageBlurRadius WRITE setImageBlurRadius)
    Q_PROPERTY(QImage thumbnailImage READ thumbnailImage NOTIFY thumbnailImageChanged)

public:
    // Keys of the image layer's dictionary, as stored (the misspelt colour key included).
    static constexpr const char* kLayerFilename = "LayerFilename";
    static constexpr const char* kLayerKeepAspectRatio = "LayerKeepAspectRatio";
    static constexpr const char* kLayerFlipHorizontally = "LayerFlipHorizontally";
    static constexpr const char* kLayerFlipVertically = "LayerFlipVertically";
    static constexpr const char* kLayerImageRotation = "LayerImageRotation";
    static constexpr const char* kLayerInvertColor = "LayerInvertColor";
    static constexpr const char* kLayerImageScaleType = "LayerImageScaleType";
    static constexpr const char* kLayerImageFitScale = "LayerImageFitScale";
    static constexpr const char* kLayerAdjustEV = "LayerAdjustEV";
    static constexpr const char* kLayerEV = "LayerEV";
    static constexpr const char* kLayerAdjutColor = "LayerAdjutColor";
    static constexpr const char* kLayerSaturation = "LayerSaturation";
    static constexpr const char* kLayerBrightness = "LayerBrightness";
    static constexpr const char* kLayerContrast = "LayerContrast";
    static constexpr const char* kLayerSoftEdge = "LayerSoftEdge";
    static constexpr const char* kLayerSoftEdgeRadius = "LayerSoftEdgeRadius";
    static constexpr const char* kLayerBlur = "LayerBlur";
    static constexpr const char* kLayerBlurType = "LayerBlurType";
    static constexpr const char* kLayerBlurRadius = "LayerBlurRadius";

    static constexpr int kScaleOwnSize = 0;
    static constexpr int kScaleFit = 1;
    static constexpr int kScaleFill = 2;
    static constexpr int kScaleStretch = 3;
    static constexpr int kScaleFree = 4;
    static constexpr int kScaleMirroredTile = IFImageAdjustmentChain::kScaleTypeMirroredTile;
    // The smallest fit scale.
    static constexpr float kMinimumFitScale = 0.01f;

    // Change reports stay off until the layer gets a parent layer or a delegate.
    explicit IFLayerImage(const foundation::Size& contentSize);
    IFLayerImage(const foundation::Size& contentSize, const QString& path);
    ~IFLayerImage() override;

    // --- source --------------------------------------------------------------------------------
    // Loads the first image of the file; the label becomes the file's name without extension
    // whatever happens. A file that cannot be read or decoded leaves no picture (and a log line).
    void setCGImageWithContentsOfFile(const QString& path);
    void setCGImage(const gfx::Image& image);
    const gfx::Image& cgImage() const { return m_cgImage; }
    QString imageFilename() const { return m_imageFilename; }
    // With a remembered file, whether it is readable; otherwise whether there is a picture.
    bool isValidLayer() const override;
    // {0, 0, source width, source height}, unturned; zero without a picture.
    foundation::Rect imageFrame() const;
    // The source untouched by turn, flip or adjustment.
    ci::Image layerCIImage() const { return m_ciImage; }
    // The source is what the luminance and colour masks read.
    std::optional<ci::Image> imageForMask() const override { return m_ciImage; }
    double EV() const { return m_exposureBias; }

    // --- geometry ------------------------------------------------------------------------------
    int imageScaleType() const { return m_imageScaleType; }
    void setImageScaleType(int type);
    int adjustImageScaleType() const { return m_imageScaleType; }
    // Fit, fill and stretch are applied once and leave the layer freely scaled (type 4).
    void setAdjustImageScaleType(int type);
    float imageFitScale() const { return m_imageFitScale; }
    void setImageFitScale(float scale);
    float imageFitAspectRatio() const { return m_imageFitAspectRatio; }
    double minimumScale() const;
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setKeepAspectRatio(bool keep);
    double rotation() const { return m_rotation; }
    void setRotation(double degrees);
    void rotateClockwise(double degrees);
    void rotateAntiClockwise(double degrees);
    bool flipHorizontal() const { return m_flipH; }
    void setFlipHorizontal(bool flip);
    bool flipVertical() const { return m_flipV; }
    void setFlipVertical(bool flip);
    // The source's pixel size, width and height exchanged for a quarter turn.
    foundation::Size turnedImageSize() const;
    void fitImageInContentSize();
    void fitImageWithinSize(const foundation::Size& size, int scaleType);
    // Resizes the frame about its centre.
    virtual void updateLayerFrameWithSize(const foundation::Size& size);
    virtual void updateLayerFrameForNewImage();
    void setOrigin(const foundation::Point& origin);
    // A frame from the canvas, in translated coordinates: the layer becomes freely scaled.
    void setFrame(const foundation::Rect& frame) override;
    void setContentSize(const foundation::Size& size) override;

    // --- adjustments ---------------------------------------------------------------------------
    bool exposureAdjustmentEnabled() const { return m_exposureAdjustmentEnabled; }
    void setExposureAdjustmentEnabled(bool enabled);
    float exposureEV() const { return m_exposureEV; }
    // Taken to the nearest 1/20 EV.
    void setExposureEV(float ev);
    bool colorControlEnabled() const { return m_colorControlEnabled; }
    float saturation() const { return m_saturation; }
    void setSaturation(float value);
    float brightness() const { return m_brightness; }
    void setBrightness(float value);
    float contrast() const { return m_contrast; }
    void setContrast(float value);
    bool invertColor() const { return m_invertColor; }
    void setInvertColor(bool invert);
    bool softEdgeEnabled() const { return m_softEdgeEnabled; }
    void setSoftEdgeEnabled(bool enabled);
    float softEdgeRadius() const { return m_softEdgeRadius; }
    void setSoftEdgeRadius(float radius);
    bool imageBlurEnabled() const { return m_imageBlurEnabled; }
    void setImageBlurEnabled(bool enabled);
    int imageBlurType() const { return int(m_imageBlurFilterType); }
    void setImageBlurType(int type);
    double imageBlurRadius() const { return m_imageBlurRadius; }
    void setImageBlurRadius(double radius);

    // The adjustment chain wired for the current output scale; none without a picture.
    ci::Filter* finalFilter() override;
    // What the chain reads, for the current output scale.
    IFImageAdjustmentChain::Settings chainSettings() const;
    const IFImageAdjustmentChain& adjustmentChain() const { return m_chain; }

    // --- canvas --------------------------------------------------------------------------------
    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    void updateSelectionMarker();
    void selectionDidEndLiveUpdate() override;

    // --- thumbnails ----------------------------------------------------------------------------
    // The whole content in miniature, 128 pixels wide, the picture at its place, framed in black.
    QImage thumbnailImage() override;
    // The layer's rendering reduced by 128 / content width.
    QImage thumbnailScaledImage();
    void thumbnailFromImageSource(const imageio::ImageSource& source);

    // --- attributes ----------------------------------------------------------------------------
    QVariantMap layerAttributes() const override;
    void setLayerAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFLayerImage>>& attributeTable();

Q_SIGNALS:
    void thumbnailImageChanged();
    void minimumScaleChanged();
    void imageFitScaleChanged();
    void rotationChanged();
    void adjustImageScaleTypeChanged();

protected:
    // Thumbnail and reduced image are stale; observers hear of it.
    void markThumbnailsDirty();

private:
    void updateFrameAfterRotate();
    void updateMarkerGeometry();
    void centreFrameInContent();
    void announceLayerFrame();

    gfx::Image m_cgImage;
    ci::Image m_ciImage;
    bool m_flipH = false;
    bool m_flipV = false;
    double m_rotation = 0;
    bool m_invertColor = false;
    int m_imageScaleType = kScaleOwnSize;
    bool m_keepAspectRatio = true;
    float m_imageFitScale = 1.0f;
    float m_imageFitAspectRatio = 1.0f;
    bool m_exposureAdjustmentEnabled = false;
    float m_exposureEV = 0;
    bool m_colorControlEnabled = false;
    float m_saturation = 1.0f;
    float m_brightness = 0;
    float m_contrast = 1.0f;
    bool m_softEdgeEnabled = false;
    float m_softEdgeRadius = 20;
    bool m_imageBlurEnabled = false;
    quint64 m_imageBlurFilterType = IFImageAdjustmentChain::kBlurZoom;
    double m_imageBlurRadius = 25;
    IFImageAdjustmentChain m_chain;
    bool m_isThumbnailScaledDirty = false;
    QImage m_thumbnailScaledImage;
    QImage m_thumbnail;
    double m_exposureBias = 0;
    QString m_imageFilename;
};
