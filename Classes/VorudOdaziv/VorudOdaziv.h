#pragma once
// The document of one framed photo: output size and format, rendering colour space and depth,
// the photo's placement (fit mode, scale, shifts, flips, orientation), frame offset, background,
// film frame and photo-stack styles, the persisted border blur and desaturation settings, and the
// children (borders, text objects, watermarks, the three photo effects and a hidden layer stack).
// It saves and restores all of it as an attribute dictionary, posts the system's notifications
// and lets observers watch its keys: every observable key is a property whose change signal is
// named after it, and the derived key `imageChanged` changes with each key that affects the image.
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Dimension.h"
#include "IFAttributeTable.h"
#include "IFEngineChildFactory.h"
#include "IFObject.h"
#include "IFPresetAttributes.h"
#include "IFScaledPhotoChain.h"
#include "IFTextObjectEngine.h"
#include "VorudOdazivFile.h"
#include "ci/Image.h"
#include "foundation/Clock.h"
#include "foundation/Geometry.h"
#include "foundation/Menu.h"
#include "foundation/TimerService.h"
#include "gfx/Color.h"
#include "gfx/ColorSpace.h"
#include "gfx/Image.h"

namespace ci {
class Context;
class Filter;
}  // namespace ci
class IFExportImageRecord;
class IFTextObjectImageTextDelegate;
namespace gfx {
class Context;
class DrawingLayer;
}

class VorudOdaziv : public QObject, public IFObject, public IFPresetAttributes, public IFTextObjectEngine {
    Q_OBJECT
    Q_PROPERTY(bool imageChanged READ imageChanged NOTIFY imageChangedChanged)
    Q_PROPERTY(bool shouldSuppressChanges READ shouldSuppressChanges)
    Q_PROPERTY(double horizontalShift READ horizontalShift WRITE setHorizontalShift NOTIFY horizontalShiftChanged)
    Q_PROPERTY(double verticalShift READ verticalShift WRITE setVerticalShift NOTIFY verticalShiftChanged)
    Q_PROPERTY(quint64 orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(bool isLandscape READ isLandscape WRITE setIsLandscape NOTIFY isLandscapeChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(quint64 imageFitScaleTag READ imageFitScaleTag WRITE setImageFitScaleTag NOTIFY imageFitScaleTagChanged)
    Q_PROPERTY(bool scaleToFitInFrame READ scaleToFitInFrame WRITE setScaleToFitInFrame NOTIFY scaleToFitInFrameChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor WRITE setScaleFactor NOTIFY scaleFactorChanged)
    Q_PROPERTY(bool flipHorizontally READ flipHorizontally WRITE setFlipHorizontally NOTIFY flipHorizontallyChanged)
    Q_PROPERTY(bool flipVertically READ flipVertically WRITE setFlipVertically NOTIFY flipVerticallyChanged)
    Q_PROPERTY(bool unsharpMaskEnabled READ unsharpMaskEnabled WRITE setUnsharpMaskEnabled NOTIFY unsharpMaskEnabledChanged)
    Q_PROPERTY(double unsharpMaskIntensity READ unsharpMaskIntensity WRITE setUnsharpMaskIntensity NOTIFY unsharpMaskIntensityChanged)
    Q_PROPERTY(double unsharpMaskRadius READ unsharpMaskRadius WRITE setUnsharpMaskRadius NOTIFY unsharpMaskRadiusChanged)
    Q_PROPERTY(double frameOffset READ frameOffset WRITE setFrameOffset NOTIFY frameOffsetChanged)
    Q_PROPERTY(QColor backgroundNSColor READ backgroundNSColor WRITE setBackgroundNSColor NOTIFY backgroundNSColorChanged)
    Q_PROPERTY(bool drawPhotoStack READ drawPhotoStack WRITE setDrawPhotoStack NOTIFY drawPhotoStackChanged)
    Q_PROPERTY(bool drawFilmFrame READ drawFilmFrame WRITE setDrawFilmFrame NOTIFY drawFilmFrameChanged)
    Q_PROPERTY(double filmFrameScale READ filmFrameScale WRITE setFilmFrameScale NOTIFY filmFrameScaleChanged)
    Q_PROPERTY(quint64 filmFrameStyle READ filmFrameStyle WRITE setFilmFrameStyle NOTIFY filmFrameStyleChanged)
    Q_PROPERTY(QColor filmFrameNSColor READ filmFrameNSColor WRITE setFilmFrameNSColor NOTIFY filmFrameNSColorChanged)
    Q_PROPERTY(QColor filmBackgroundNSColor READ filmBackgroundNSColor WRITE setFilmBackgroundNSColor NOTIFY filmBackgroundNSColorChanged)
    Q_PROPERTY(bool blurBorder READ blurBorder WRITE setBlurBorder NOTIFY blurBorderChanged)
    Q_PROPERTY(double blurRadius READ blurRadius WRITE setBlurRadius NOTIFY blurRadiusChanged)
    Q_PROPERTY(bool desaturateBorder READ desaturateBorder WRITE setDesaturateBorder NOTIFY desaturateBorderChanged)
    Q_PROPERTY(double borderSaturation READ borderSaturation WRITE setBorderSaturation NOTIFY borderSaturationChanged)
    Q_PROPERTY(quint64 outputImageFormat READ outputImageFormat WRITE setOutputImageFormat NOTIFY outputImageFormatChanged)
    Q_PROPERTY(QString outputImageFormatString READ outputImageFormatString NOTIFY outputImageFormatStringChanged)
    Q_PROPERTY(float outputWidth READ outputWidth WRITE setOutputWidth NOTIFY outputWidthChanged)
    Q_PROPERTY(float outputHeight READ outputHeight WRITE setOutputHeight NOTIFY outputHeightChanged)
    Q_PROPERTY(float outputMegaPixels READ outputMegaPixels NOTIFY outputWidthChanged)
    Q_PROPERTY(qint64 outputDPI READ outputDPI NOTIFY outputDimensionChanged)
    Q_PROPERTY(float outputQuality READ outputQuality NOTIFY outputDimensionChanged)
    Q_PROPERTY(QString outputDetails READ outputDetails NOTIFY outputDimensionChanged)
    Q_PROPERTY(bool inPreviewMode READ isInPreviewMode WRITE setInPreviewMode NOTIFY inPreviewModeChanged)
    Q_PROPERTY(bool useSoftwareRenderer READ useSoftwareRenderer WRITE setUseSoftwareRenderer NOTIFY useSoftwareRendererChanged)
    Q_PROPERTY(double maxScaleFactor READ maxScaleFactor NOTIFY maxScaleFactorChanged)
    Q_PROPERTY(double combinedScaleFactor READ combinedScaleFactor NOTIFY combinedScaleFactorChanged)

public:
    // Film frame styles, in menu order.
    enum FilmFrameStyle : quint64 { Perforations35mm = 0, SprocketHoles35mm, FilmEdge35mm, FilmSloppy35mm, FilmWide35mm };
    // Fit modes of the photo in the frame (imageFitScaleTag); any other value fills.
    enum ImageFitScaleTag : quint64 {
        FitWidth = 0,
        FitHeight = 1,
        FitInside = 2,            // the smaller scale, with 2 pixels of overlap
        Fill = 3,                 // the larger scale
        FillWithOverlap = 4,      // the default
        FillAlso = 5,
        FillFramingThePhoto = 6,  // the content follows the photo's aspect
    };
    // Output file format codes (also a Dimension's image format).
    enum OutputFormat : quint64 { FormatJPEG = 0, FormatPNG = 1, FormatTIFF = 3, FormatOriginal = 10 };
    // The dictionary forms: the full form carries the image layers, the preset form does not.
    enum AttributesType : quint64 { FullAttributes = 0, PresetAttributes = 1 };
    static constexpr double kMinimumScaleFactor = 0.1;
    static constexpr double kPhotoStackFrameOffset = 36;
    // Largest side of any bitmap the engine makes.
    static constexpr double kMaximumSide = Dimension::kMaximumSide;
    // Delayed actions of the preview delay.
    enum PreviewDelayAction : quint64 { NoDelayedAction = 0, DelayedContentSize = 1, DelayedImageScale = 2 };
    // Requests closer together than this are folded into one delayed update.
    static constexpr double kPreviewDelayWindow = 1.0;
    static constexpr double kContentSizeDelay = 0.5;
    static constexpr double kImageScaleDelay = 0.125;

    // A new engine ready to take a photo: a 1920 × 1200 output size, one default border, no text
    // objects or watermarks, disabled effects and an invisible, empty layer stack.
    explicit VorudOdaziv(QObject* parent = nullptr, const IFEngineChildFactory& children = IFEngineChildFactory::shared());
    ~VorudOdaziv() override;

    // Editor engines only: turns change suppression off and takes the output size of the main
    // display (1920 × 1200 where none is known), a stored preset of that size when there is one.
    void awakeFromNib();

    // --- Attribute dictionary
    QVariantMap attributes() const { return attributesForType(FullAttributes); }
    void setAttributes(const QVariant& attributes) { setAttributesForType(attributes, FullAttributes); }
    QVariantMap presetAttributes() const override { return attributesForType(PresetAttributes); }
    void setPresetAttributes(const QVariant& attributes) override { setAttributesForType(attributes, PresetAttributes); }
    QVariantMap attributesForType(quint64 type) const;
    // An invalid QVariant, or one that is not a dictionary, is "no dictionary": nothing changes
    // but the four notifications. Inside a dictionary, a wrong-typed value counts as absent.
    void setAttributesForType(const QVariant& attributes, quint64 type);
    // The output size a dictionary names, without changing the engine; null when it names none.
    static std::shared_ptr<Dimension> dimensionFromAttributes(const QVariantMap& attributes);
    // The engine's keys (VorudOdazivKeys.h), its children's lists and dictionaries among them.
    static const std::vector<IFAttributeKey<VorudOdaziv>>& attributeTable();
    // The rows a dictionary form reads and writes; none (all rows) for the full form.
    static IFAttributeRowFilter<VorudOdaziv> rowsOfForm(quint64 type);

    bool shouldSuppressChanges() const { return m_suppressImageChanged; }
    bool imageChanged() const { return !m_suppressImageChanged; }
    // The text-object array always exists here, so observing needs no set-up.
    void startObserving() {}
    void stopObserving() {}
    // Bindings to keys the engine lacks read nothing, with a log line.
    QVariant valueForUndefinedKey(const QString& key) const;

    // --- Children (owned; returned, not copied)
    std::vector<std::unique_ptr<IFEngineBorder>>& borderObjectArray() { return m_borderObjectArray; }
    std::vector<std::unique_ptr<IFEngineTextObject>>& textObjectArray() { return m_textObjectArray; }
    std::vector<std::unique_ptr<IFEngineWatermark>>& watermarkObjectArray() { return m_watermarkObjectArray; }
    IFEngineLayerStack* imageLayers() const { return m_imageLayers.get(); }
    IFEnginePhotoEffect* fakeMiniature() const { return m_fakeMiniature.get(); }
    IFEnginePhotoEffect* centerFocus() const { return m_centerFocus.get(); }
    IFEnginePhotoEffect* imageFocus() const { return m_imageFocus.get(); }
    // The stack reports its changes here; a change of its visibility against the input chosen
    // last means the scaled photo must be rebuilt.
    void layerDidChange(const IFEngineLayerStack* layer);

    // --- Per photo (records not owned)
    void setExportImage(IFExportImageRecord* record) { m_exportImage = record; }
    IFExportImageRecord* exportImage() const { return m_exportImage; }
    void setImageTextDelegate(IFTextObjectImageTextDelegate* delegate) { m_imageTextDelegate = delegate; }
    IFTextObjectImageTextDelegate* imageTextDelegate() const override { return m_imageTextDelegate; }
    void setMasterImageSize(const foundation::Size& size) { m_masterImageSize = size; }
    foundation::Size masterImageSize() const { return m_masterImageSize; }

    // --- Output settings
    std::shared_ptr<Dimension> outputDimension() const { return m_outputDimension; }
    void setOutputDimension(std::shared_ptr<Dimension> dimension);
    foundation::Size contentSize() const override { return m_contentSize; }
    void setContentSize(const foundation::Size& size);
    // The content size from the output size preset at its own resolution, through the preview delay.
    void adjustContentSize();
    foundation::Rect frameRect() const override { return m_frameRect; }
    void adjustFrameRectWithDelay(bool delay);
    double aspectRatio() const;
    bool isLandscape() const;
    void setIsLandscape(bool) {}
    quint64 orientation() const { return m_orientation; }
    void setOrientation(quint64 orientation);
    foundation::Size orientationFromSize(const foundation::Size& size) const;

    quint64 outputColorDepth() const { return m_outputColorDepth; }
    void setOutputColorDepth(quint64 depth);
    // While a render request draws, the request's space (what bands and text draw in).
    const gfx::ColorSpace& CGColorSpace() const { return m_request ? m_request->colorSpace : m_imageColorSpace; }
    const QColorSpace& nsColorSpace() const { return m_imageNSColorSpace; }
    void setColorSpace(const gfx::ColorSpace& space);
    // The full-size output bitmap, or null when it could not be made. Made on first use after the
    // size, space or depth changed (with the depth of that change), so a render request alone makes none.
    gfx::Context* imageContext() const;

    quint64 outputImageFormat() const;
    void setOutputImageFormat(quint64 format);
    QString outputImageFormatString() const;
    QString outputDetails() const;
    qint64 outputDPI() const override;
    // The preset's quality; 0.9 when it lies outside (0, 1].
    float outputQuality() const;
    float outputWidth() const;
    float outputHeight() const;
    // Only an editable preset takes a typed size.
    void setOutputWidth(float width);
    void setOutputHeight(float height);
    // Megapixels to one decimal.
    float outputMegaPixels() const;

    // --- Modes
    bool isInPreviewMode() const override { return m_inPreviewMode; }
    void setInPreviewMode(bool on);
    // While a render request draws, whether it renders accurately.
    bool useSoftwareRenderer() const { return m_request ? m_request->accurate : m_useSoftwareRenderer; }
    // Switching on runs a pending delayed update at once and turns the delay off, so an engine on a
    // thread that never runs its event loop is left with no pending work.
    void setUseSoftwareRenderer(bool on);
    bool forceSoftwareRenderer() const { return m_forceSoftwareRenderer; }
    // Only a preview engine is ever in live update.
    bool isInLiveUpdate() const { return m_inPreviewMode && m_inLiveUpdate; }
    // During a drag layouts only refresh the fit scale; the owed layout runs when the drag ends.
    void setInLiveUpdate(bool on) override;
    double currentOutputScale() const { return m_request ? m_request->outputScale : m_currentOutputScale; }
    void setCurrentOutputScale(double scale);

    // --- Preview delay
    // YES when the caller must leave the work to the delayed action, NO when it must do it now.
    bool shouldDelayAction(quint64 action);
    void previewDelayTimerFired();
    quint64 previewDelayAction() const;
    bool hasPendingPreviewDelay() const;

    // --- Photo placement
    quint64 imageFitScaleTag() const { return m_imageFitScaleTag; }
    void setImageFitScaleTag(quint64 tag);
    double imageFitScale() const { return m_imageFitScale; }
    double imageFitScaleForImageRect(const foundation::Rect& rect) const;
    void adjustImageScaleWithDelay(bool delay);
    double maxScaleFactor() const;
    double combinedScaleFactor() const;
    bool scaleToFitInFrame() const { return m_scaleToFitInFrame; }
    void setScaleToFitInFrame(bool on);
    double scaleFactor() const { return m_scaleFactor; }
    // Refuses factors below 0.1 with a log line.
    void setScaleFactor(double factor);
    double horizontalShift() const { return m_horizontalShift; }
    double verticalShift() const { return m_verticalShift; }
    // Rounded to thousandths.
    void setHorizontalShift(double shift);
    void setVerticalShift(double shift);
    bool flipHorizontally() const { return m_flipHorizontally; }
    bool flipVertically() const { return m_flipVertically; }
    void setFlipHorizontally(bool on);
    void setFlipVertically(bool on);
    bool unsharpMaskEnabled() const { return m_unsharpMaskEnabled; }
    void setUnsharpMaskEnabled(bool on);
    double unsharpMaskIntensity() const { return m_unsharpMaskIntensity; }
    double unsharpMaskRadius() const { return m_unsharpMaskRadius; }
    // Rounded to hundredths.
    void setUnsharpMaskIntensity(double intensity);
    void setUnsharpMaskRadius(double radius);

    // --- Frame appearance
    double frameOffset() const { return m_frameOffset; }
    // Rounded to a whole pixel.
    void setFrameOffset(double offset);
    const gfx::Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const gfx::Color& color);
    QColor backgroundNSColor() const;
    void setBackgroundNSColor(const QColor& color);
    bool drawPhotoStack() const { return m_drawPhotoStack; }
    void setDrawPhotoStack(bool on);
    bool drawFilmFrame() const { return m_drawFilmFrame; }
    void setDrawFilmFrame(bool on);
    double filmFrameScale() const { return m_filmFrameScale; }
    void setFilmFrameScale(double scale);
    quint64 filmFrameStyle() const { return m_filmFrameStyle; }
    void setFilmFrameStyle(quint64 style);
    const gfx::Color& filmFrameColor() const { return m_filmFrameColor; }
    void setFilmFrameColor(const gfx::Color& color);
    QColor filmFrameNSColor() const;
    void setFilmFrameNSColor(const QColor& color);
    const gfx::Color& filmBackgroundColor() const { return m_filmBackgroundColor; }
    void setFilmBackgroundColor(const gfx::Color& color);
    QColor filmBackgroundNSColor() const;
    void setFilmBackgroundNSColor(const QColor& color);
    // The film frame styles' menu titles, in style order.
    static QStringList filmFrameStyleTitles();
    // The menu titled "StyleMenu" with one item per style, the style as the item's tag and
    // represented object.
    foundation::Menu filmFrameStyleMenu() const;

    bool blurBorder() const { return m_blurBorder; }
    void setBlurBorder(bool on);
    double blurRadius() const { return m_blurRadius; }
    // Rounded to halves.
    void setBlurRadius(double radius);
    bool desaturateBorder() const { return m_desaturateBorder; }
    void setDesaturateBorder(bool on);
    double borderSaturation() const { return m_borderSaturation; }
    // Rounded to hundredths.
    void setBorderSaturation(double saturation);

    // --- The scaled photo's filter chain, made once with their defaults
    ci::Filter* affineClampFilter() const { return m_affineClampFilter.get(); }
    ci::Filter* scaleTransformFilter() const { return m_scaleTransformFilter.get(); }
    ci::Filter* cropImageFilter() const { return m_cropImageFilter.get(); }
    ci::Filter* sharpenImageFilter() const { return m_sharpenImageFilter.get(); }
    ci::Filter* unsharpMaskFilter() const { return m_unsharpMaskFilter.get(); }

    // --- Caches the render pipeline rebuilds
    bool scaledImageDirty() const { return m_scaledImageDirty; }
    // Also lets go of the preview's cached photo layer.
    void setScaledImageDirty();
    // The scaled photo and the bands' blurred or desaturated copies of it must be made again.
    void backgroundImageDirty();
    bool isBackgroundImageDirty() const { return m_backgroundImageDirty; }

    // --- Geometry (image coordinates: output pixels, origin bottom left, y up)
    bool fitWithinDimensions() const;
    bool isBorderTransparent() const;
    bool isZeroBorder() const;
    foundation::Size imageScaledSize() const;
    foundation::Rect imageFrame() const override;
    foundation::Point imageVisibleOrigin() const;
    foundation::Rect visibleImageBounds() const;
    foundation::Size masterImageSizeFitScale() const;
    foundation::Rect masterImageBounds() const;
    // Insets from the frame rectangle's corner and sums over the bands.
    foundation::Point borderOrigin() const;
    foundation::Rect borderFrame() const override;
    double borderTotalWidth() const;
    double borderTotalHeight() const;
    // The same up to the first drawn band that lets the photo show through it.
    foundation::Point borderOpaqueOrigin() const;
    double borderOpaqueTotalWidth() const;
    double borderOpaqueTotalHeight() const;
    // The outer rectangle of the innermost drawn band (the index is not consulted).
    foundation::Rect borderFrameForBorder(quint64 index) const override;
    // 0 the frame rectangle, n the opening of the n-th drawn band counted from the innermost.
    // Always answered here; optional only for text objects held by no engine.
    std::optional<foundation::Rect> boundsRectForBorderAtIndex(quint64 index) const override;
    foundation::Rect watermarkBoundsForBorderAtIndex(quint64 index) const { return *boundsRectForBorderAtIndex(index); }
    // Hands each band, outermost first, the rectangle it lies in; then re-places watermarks.
    void updateBorderLayout();

    static foundation::Point convertPointToUnitPoint(const foundation::Point& point, const foundation::Rect& rect);
    static foundation::Point convertUnitPointToPoint(const foundation::Point& unitPoint, const foundation::Rect& rect);
    foundation::Point convertPointToUnitPointForBorderAtIndex(const foundation::Point& point, quint64 index) const;
    foundation::Point convertUnitPointToPointForBorderAtIndex(const foundation::Point& unitPoint, quint64 index) const;
    // Against the photo as currently drawn; the zero point without one.
    foundation::Point unitPointInPhotoForPoint(const foundation::Point& point) override;
    foundation::Point pointInPhotoForUnitPoint(const foundation::Point& unitPoint) override;

    // --- Photo input
    bool hasValidImage() const { return !m_ciImage.isNull(); }
    // None releases the photo and keeps the content size.
    void setCGImage(const gfx::Image& image);
    void setImage(const gfx::Image& image) { setCGImage(image); }
    const gfx::Image& image() const { return m_image; }
    // A platform picture, drawn into a bitmap of the engine's space and depth first.
    void setNSImage(const QImage& image);
    // The layer-stack composite while the stack is visible and holds layers, else the photo.
    gfx::Image inputImageCopy();
    ci::Image inputCIImage();
    foundation::Size inputImageSize() const;
    foundation::Rect inputImageRect() const;
    foundation::Size imageSize() const { return inputImageSize(); }
    void setImageSize(const foundation::Size&) {}
    // The stack's size while it is shown, else the master size (the photo's own size when no
    // master size was given: the photo is then its own master).
    foundation::Size currentMasterImageSize() const;
    bool hasImageEffects() const;
    bool useImageLayers() const { return m_useImageLayers; }

    // --- Output images
    // The photo the pipeline draws: the input itself at exactly 1:1 without effects, else the
    // scaled photo.
    gfx::Image currentImageCopy();
    // The scaled photo at the current output scale, kept until marked dirty.
    gfx::Image scaledImage();
    // The finished frame at the content size, drawn into the engine's output bitmap; null (and a
    // log line) without one.
    gfx::Image CGImageCopy();
    // The same picture, handed out while the photo's rows may still be arriving: a reader going down
    // its rows (gfx::Image::progress) can start before the last of them is drawn. For writing a file
    // straight away; the engine's next drawing waits for those rows first.
    gfx::Image CGImageCopyWhileRowsArrive();
    // The finished frame at s times the content size; null (and a log line) when the bitmap cannot
    // be made, also when a side would exceed the largest side.
    gfx::Image CGImageCopyWithScale(double scale);
    bool scaleImage() const { return m_scaleImage; }
    // Draws the whole frame into a context for a target rectangle: background, photo with its
    // photo-stack sheets, film frame, bands innermost first, text objects and watermarks. A target
    // narrower than the content draws at that width's scale; the frame always starts at the
    // context's origin. The context's graphics state is as it was afterwards.
    void drawRect(const foundation::Rect& rect, gfx::Context& context);
    // Draws the photo (and the photo stack); answers its rectangle in content pixels, or the zero
    // rectangle without a photo.
    foundation::Rect drawPhotoInRect(const foundation::Rect& rect, gfx::Context& context);
    void drawPhotoStackInRect(const foundation::Rect& rect, gfx::Context& context);
    // One film-edge frame, shifted by offset frames along the strip.
    void drawFilmInRectWithFilmFrameOffset(const foundation::Rect& rect, double offset, gfx::Context& context);
    // The other film styles across the whole rectangle.
    void drawFilmWideInRect(const foundation::Rect& rect, gfx::Context& context);

    // --- One render request
    // A render of the finished frame for a purpose of its own (a file): the space it is made in and
    // whether it renders accurately. It lays out what is owed, draws once into one new bitmap at the
    // content size and leaves the live output as it was: its bitmap, space, renderer, output scale
    // and scaled photo are never switched and given back.
    struct RenderRequest {
        gfx::ColorSpace colorSpace;  // null: the engine's space
        bool accurate = true;
    };
    gfx::Image renderImage(const RenderRequest& request);
    // The expensive steps, counted for tests and benchmarks: bitmaps made for the frame, band
    // layouts, content sizes set.
    struct RenderCounters {
        int bitmapsMade = 0;
        int layouts = 0;
        int contentSizes = 0;
    };
    const RenderCounters& renderCounters() const { return m_counters; }
    void resetRenderCounters() { m_counters = RenderCounters(); }
    // A new photo owes a layout (the fit of the photo in the bands); it runs before the next render,
    // or at once with setNeedsLayout.
    bool isLayoutOwed() const { return m_layoutOwed; }
    void layoutIfNeeded();
    // Groups changes that each ask for a layout (a frame being set up, a stored frame being read) so
    // the frame is laid out once: while a batch is open a layout is only owed; it runs before the next
    // render, or when the caller asks for it.
    class LayoutBatch {
    public:
        explicit LayoutBatch(VorudOdaziv& engine) : m_engine(engine) { ++m_engine.m_layoutBatchDepth; }
        ~LayoutBatch() { --m_engine.m_layoutBatchDepth; }
        LayoutBatch(const LayoutBatch&) = delete;
        LayoutBatch& operator=(const LayoutBatch&) = delete;

    private:
        VorudOdaziv& m_engine;
    };

    // --- Writing the finished frame
    // Renders in sRGB with the accurate renderer (one render request) and writes the frame into the
    // folder as the output format's file, named after the given name, else the photo's version name,
    // else "OrvelleImage"; an existing file is never replaced.
    bool exportImageToDestinationPath(const QString& folder, const QString& filename, QString* writtenPath = nullptr);
    static QString uniqueFilename(const QString& base, const QString& extension, const QString& folder)
    {
        return VorudOdazivFile::uniqueFilename(base, extension, folder);
    }
    // A blurred (type 1 zoom, else Gaussian), desaturated or vibrance-adjusted copy of the photo
    // for the bands' frosted glass; the photo itself when nothing applies.
    gfx::Image imageByApplyingBlurType(quint64 type, double radius, double saturation, double vibrancy);

    // --- IFObject
    void setNeedsDisplay() override;
    void setNeedsLayout() override;
    // Text objects and the watermarks' text parts re-place their anchored boxes.
    void updateObjectOrigins();

Q_SIGNALS:
    void maxScaleFactorChanged();
    void imageChangedChanged();
    void horizontalShiftChanged();
    void verticalShiftChanged();
    void orientationChanged();
    void isLandscapeChanged();
    void aspectRatioChanged();
    void imageFitScaleTagChanged();
    void scaleToFitInFrameChanged();
    void scaleFactorChanged();
    void combinedScaleFactorChanged();
    void flipHorizontallyChanged();
    void flipVerticallyChanged();
    void unsharpMaskEnabledChanged();
    void unsharpMaskIntensityChanged();
    void unsharpMaskRadiusChanged();
    void frameOffsetChanged();
    void backgroundNSColorChanged();
    void drawPhotoStackChanged();
    void drawFilmFrameChanged();
    void filmFrameScaleChanged();
    void filmFrameStyleChanged();
    void filmFrameColorChanged();
    void filmFrameNSColorChanged();
    void filmBackgroundNSColorChanged();
    void blurBorderChanged();
    void blurRadiusChanged();
    void desaturateBorderChanged();
    void borderSaturationChanged();
    void outputImageFormatChanged();
    void outputImageFormatStringChanged();
    void outputWidthChanged();
    void outputHeightChanged();
    void outputDimensionChanged();
    void inPreviewModeChanged();
    void useSoftwareRendererChanged();

private:
    // CGImageCopy, or its form whose rows may still be arriving.
    gfx::Image copyImage(bool rowsMayArrive);
    // The scaled photo chain's settings as the engine stands.
    IFScaledPhotoChain::Settings scaledPhotoSettings();
    // The scaled photo's chain over the input as the engine stands.
    IFScaledPhotoChain::Result scaledPhotoChain(const ci::Image& input);
    // Draws the accurate scaled photo, not made yet, into `rect` by handing its chain to a rendering
    // context over `context`; keeps the picture when the context had to make one. False without input.
    bool drawScaledPhotoChain(const foundation::Rect& rect, gfx::Context& context);
    // What the render being drawn uses: a request's own or the live output's.
    const gfx::ColorSpace& renderColorSpace() const { return CGColorSpace(); }
    bool rendersAccurately() const { return useSoftwareRenderer(); }
    double renderOutputScale() const { return currentOutputScale(); }
    bool& scaleImageFlag() { return m_request ? m_request->scaleImage : m_scaleImage; }
    // Whether the photo drawn is the scaled photo rather than the input itself.
    bool photoIsScaled() const;
    // Whether the scaled photo of the render being drawn is made and current.
    bool hasScaledImage() const
    {
        return m_request ? !m_request->scaledImage.isNull() : !m_scaledImageCache.isNull() && !m_scaledImageDirty;
    }
    // Emits the key's change signal, and `imageChanged`'s when the image depends on the key.
    void announce(const char* key);
    void postNotification(const char* name);
    void makeImageContext();
    void setScaleFactorInternal(double factor);
    bool isLayerStackShown() const;
    ci::Context* ciContext();
    foundation::Size turnedToOrientation(const foundation::Size& size) const;
    struct BorderInsets {
        foundation::Point origin;
        double width = 0;
        double height = 0;
    };
    BorderInsets drawnBorderInsets(bool opaqueOnly) const;
    void cancelPreviewDelayTimer();
    QColor nsColorOf(const gfx::Color& color, const char* what) const;
    gfx::Color colorInImageSpace(const QColor& color) const;
    void readOutputDimension(const QVariantMap& attributes);
    void readLegacyWatermark(const QString& filename, const QVariantMap& attributes);

    const IFEngineChildFactory& m_children;
    foundation::Clock& m_clock;
    foundation::TimerService& m_timers;

    // A render request while it draws: what it renders with and what it made for itself.
    struct RequestPass {
        gfx::ColorSpace colorSpace;
        bool accurate = true;
        double outputScale = 1;
        bool scaleImage = false;
        gfx::Image scaledImage;
        std::unique_ptr<ci::Context> ciContext;
    };
    RequestPass* m_request = nullptr;
    mutable RenderCounters m_counters;
    bool m_layoutOwed = false;
    int m_layoutBatchDepth = 0;

    bool m_suppressImageChanged = false;
    mutable std::unique_ptr<gfx::Context> m_imageContext;
    // The output bitmap to make on first use: its depth when it was asked for.
    mutable std::optional<quint64> m_imageContextDepth;
    // Whether the output bitmap holds a frame drawn before (the next is drawn on it cleared).
    mutable bool m_imageContextHoldsFrame = false;
    gfx::ColorSpace m_imageColorSpace;
    QColorSpace m_imageNSColorSpace;
    bool m_inLiveUpdate = false;
    bool m_liveUpdateNeedsLayout = false;
    bool m_inPreviewMode = false;
    bool m_useSoftwareRenderer = false;
    bool m_forceSoftwareRenderer = true;
    double m_currentOutputScale = 1;
    // Zero until the first output size sets it in the constructor.
    foundation::Size m_contentSize;
    foundation::Rect m_frameRect;
    foundation::Size m_masterImageSize;
    std::shared_ptr<Dimension> m_outputDimension;
    quint64 m_outputImageFormat = FormatOriginal;
    quint64 m_outputColorDepth = 8;
    quint64 m_orientation = 0;
    bool m_scaleToFitInFrame = true;
    quint64 m_imageFitScaleTag = FillWithOverlap;
    double m_imageFitScale = 1;
    bool m_flipHorizontally = false;
    bool m_flipVertically = false;
    double m_scaleFactor = 1;
    bool m_unsharpMaskEnabled = true;
    double m_unsharpMaskRadius = 1;
    double m_unsharpMaskIntensity = 0.5;
    bool m_scaledImageDirty = true;
    std::unique_ptr<ci::Filter> m_affineClampFilter;
    std::unique_ptr<ci::Filter> m_scaleTransformFilter;
    std::unique_ptr<ci::Filter> m_cropImageFilter;
    std::unique_ptr<ci::Filter> m_sharpenImageFilter;
    std::unique_ptr<ci::Filter> m_unsharpMaskFilter;
    bool m_backgroundImageDirty = false;
    double m_verticalShift = 0.5;
    double m_horizontalShift = 0.5;
    double m_frameOffset = 0;
    gfx::Color m_backgroundColor;
    bool m_blurBorder = false;
    double m_blurRadius = 10;
    bool m_desaturateBorder = false;
    double m_borderSaturation = 0.25;
    bool m_useImageLayers = false;
    bool m_drawFilmFrame = false;
    double m_filmFrameScale = 1;
    quint64 m_filmFrameStyle = Perforations35mm;
    gfx::Color m_filmFrameColor;
    gfx::Color m_filmBackgroundColor;
    bool m_drawPhotoStack = false;
    std::vector<std::unique_ptr<IFEngineBorder>> m_borderObjectArray;
    std::vector<std::unique_ptr<IFEngineTextObject>> m_textObjectArray;
    std::vector<std::unique_ptr<IFEngineWatermark>> m_watermarkObjectArray;
    std::unique_ptr<IFEnginePhotoEffect> m_fakeMiniature;
    std::unique_ptr<IFEnginePhotoEffect> m_centerFocus;
    std::unique_ptr<IFEnginePhotoEffect> m_imageFocus;
    std::unique_ptr<IFEngineLayerStack> m_imageLayers;
    gfx::Image m_image;
    ci::Image m_ciImage;
    gfx::Image m_scaledImageCache;
    // The photo at its pixel size for the interactive preview, kept until the scaled photo changes.
    std::unique_ptr<gfx::DrawingLayer> m_photoCGLayer;
    bool m_scaleImage = false;
    std::unique_ptr<ci::Context> m_ciImageContext;
    std::unique_ptr<ci::Filter> m_blurFilter;
    std::unique_ptr<ci::Filter> m_blurAffineClampFilter;
    std::unique_ptr<ci::Filter> m_zoomBlurFilter;
    std::unique_ptr<ci::Filter> m_desaturateFilter;
    std::unique_ptr<ci::Filter> m_vibranceFilter;
    // Preview delay, guarded by the lock.
    mutable QMutex m_previewDelayLock;
    foundation::TimerService::Token m_previewDelayTimer = 0;
    quint64 m_previewDelayAction = NoDelayedAction;
    bool m_canDelayAction = true;
    double m_previewDelayLastTime = 0;
    IFExportImageRecord* m_exportImage = nullptr;
    IFTextObjectImageTextDelegate* m_imageTextDelegate = nullptr;
};
