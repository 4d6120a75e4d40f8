/*
 * Shows a picture from a file or a given image as a layer that can be scaled, turned, adjusted and
 * masked. Loading stores the picture, sets the content size from it and fits the frame; later
 * setters change fields and refit the frame where geometry is concerned. finalFilter gathers the
 * current fields and wires the chain from them. The scale type decides which side leads: the
 * fitted types derive the frame from the content size, while kScaleFree derives scale and aspect
 * ratio from the frame. The framed thumbnail is built from a separately kept reduced picture.
 */
#include "IFLayerImage.h"

#include "IFCanvasView.h"
#include "IFLayerClassRegistry.h"
#include "IFRounding.h"
#include "foundation/Log.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <limits>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

const IFLayerClassRegistry::Registration registration("IFLayerImage", [](const Size& contentSize) {
    return std::make_unique<IFLayerImage>(contentSize);
});

constexpr const char* kExposureBiasValue = "ExposureBiasValue";

bool isFiniteSize(const Size& size)
{
    return std::isfinite(size.width) && std::isfinite(size.height);
}

// A product taken to single precision, then rounded down or up to whole pixels.
double floorSingle(double value) { return double(std::floor(float(value))); }
// Single precision drops the noise that the float fit scale brings in. A picture 300 wide fitted
// into 100 has a scale of about 0.33333334, and 300 times that is about 100.000003. As a float
// this is exactly 100, while rounding the double up would give 101.
double ceilSingle(double value) { return double(std::ceil(float(value))); }

// A picture of a size, transparent; null for a size that is empty, not a number or absurd.
QImage transparentPicture(double width, double height)
{
    // The first two tests are negations so that NaN fails them too. A side may have up to 32768
    // pixels, and a fraction is rounded up: a height of 64.2 gives 65 rows.
    if (!(width >= 1) || !(height >= 1) || width > 1 << 15 || height > 1 << 15)
        return {};
    QImage picture(int(std::ceil(width)), int(std::ceil(height)), QImage::Format_ARGB32_Premultiplied);
    if (!picture.isNull())
        picture.fill(Qt::transparent);
    return picture;
}

// Expands a path that begins with "~/" below the user's home folder.
QString expandedPath(const QString& path)
{
    // mid(1) keeps the slash, so "~/a.png" becomes the home path followed by "/a.png". A bare "~"
    // is left as it is.
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

}  // namespace

IFLayerImage::IFLayerImage(const Size& contentSize) : IFLayerMask(contentSize)
{
    // Nothing is reported until a parent layer or a delegate is there to hear it.
    setSuppressLayerChanges(true);
}

IFLayerImage::IFLayerImage(const Size& contentSize, const QString& path) : IFLayerImage(contentSize)
{
    // The constructor it delegates to has already switched reports off, so loading the file here
    // announces no layer change.
    setCGImageWithContentsOfFile(path);
}

IFLayerImage::~IFLayerImage() = default;

// ---------------------------------------------------------------------------------------------
// Source

void IFLayerImage::setCGImageWithContentsOfFile(const QString& path)
{
    // A hostile or broken file ends here with no source or no image; the decoder logs why.
    if (std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithFile(path)) {
        // A file without the EXIF dictionary gives an empty map, so the bias becomes 0 instead of
        // staying at an earlier file's value.
        const QVariantMap exif = source->propertiesAtIndex(0).value(QString::fromLatin1(imageio::kPropertyExifDictionary)).toMap();
        const QVariant bias = exif.value(QString::fromLatin1(kExposureBiasValue));
        m_exposureBias = bias.isValid() ? double(bias.toFloat()) : 0.0;
        const gfx::Image image = source->createImageAtIndex(0);
        if (!image.isNull())
            setCGImage(image);
        else
            foundation::logMessage("%@: no image in %@.\n", {layerClassName(), path});
        // Must follow setCGImage: the reduced thumbnail is sized from the content and frame set
        // there, and setCGImage marks it dirty, which would throw away one made earlier.
        thumbnailFromImageSource(*source);
        m_imageFilename = path;
        layerChanged();
        Q_EMIT thumbnailImageChanged();
    }
    // The label follows the path even when the file could not be opened, but the file name field
    // does not. A new layer whose file fails to open has neither name nor picture, and
    // isValidLayer rejects it.
    setLabel(QFileInfo(path).completeBaseName());
}

void IFLayerImage::setCGImage(const gfx::Image& image)
{
    // Both forms of the picture are replaced before anything else runs: m_cgImage gives the pixel
    // size for the fitting below, and m_ciImage feeds the filter chain.
    m_cgImage = image;
    m_ciImage = image.isNull() ? ci::Image() : ci::Image(image);
    // Masks drawn from the picture (luminance, colour) must not keep the old one.
    maskStack().layerPictureChanged();
    updateLayerFrameForNewImage();
    markDirty();
    setThumbnailDirty(true);
    m_isThumbnailScaledDirty = true;
    layerImageFilterChanged();
    updateSelectionMarker();
}

bool IFLayerImage::isValidLayer() const
{
    // With a file name the file decides, even while the decoded picture is still held, so a layer
    // turns invalid when its file is moved away. Without a name the held picture decides.
    if (!m_imageFilename.isEmpty())
        return QFileInfo(m_imageFilename).isReadable();
    return !m_cgImage.isNull();
}

Rect IFLayerImage::imageFrame() const
{
    if (m_ciImage.isNull())
        return Rect();
    // Only the size of the extent is used; its own origin is dropped.
    const Rect extent = m_ciImage.extent();
    return Rect(0, 0, extent.size.width, extent.size.height);
}

Size IFLayerImage::turnedImageSize() const
{
    const double w = m_cgImage.width();
    const double h = m_cgImage.height();
    // A 400 x 200 picture counts as 200 x 400 at 90 or 270 degrees. The angle is cut to whole
    // degrees before the test.
    const int quarter = int(m_rotation);
    if (quarter == 90 || quarter == 270)
        return Size(h, w);
    return Size(w, h);
}

// ---------------------------------------------------------------------------------------------
// Geometry

void IFLayerImage::updateLayerFrameForNewImage()
{
    setLayerOrigin(Point(0, 0));
    // A frame that already has a size is kept, because kScaleFree reads it as the area the new
    // picture has to fill.
    if (layerFrame().size == Size(0, 0))
        setLayerSize(Size(m_cgImage.width(), m_cgImage.height()));
    // The content takes the picture's size, except for a mirrored tile that already has an area to
    // cover.
    if (!(m_imageScaleType == kScaleMirroredTile && contentSize() != Size(0, 0)))
        setContentSize(Size(double(float(m_cgImage.width())), double(float(m_cgImage.height()))));
    // Needed although setContentSize fits as well: that method returns early for an unchanged
    // size, as with a second picture of equal dimensions, and the tile case may not call it at
    // all.
    fitImageInContentSize();
}

void IFLayerImage::fitImageInContentSize()
{
    fitImageWithinSize(contentSize(), m_imageScaleType);
}

// Derives fit scale, aspect ratio and frame size from the area. A 400 x 200 picture in 200 x 200
// has sx 0.5 and sy 1: fit takes 0.5 and gives a 200 x 100 frame, fill takes 1 and gives 400 x
// 200, stretch takes scale 1 with ratio 0.5 and gives 200 x 200. The scale applies to both sides
// and the ratio to the width alone.
void IFLayerImage::fitImageWithinSize(const Size& size, int type)
{
    const Size turned = turnedImageSize();
    double sx = 1;
    double sy = 1;
    if (turned.width > 0 && turned.height > 0) {
        // Free scaling measures the frame itself and ignores the size argument; this is how a
        // frame resized by hand becomes a scale and a ratio.
        const Size within = type == kScaleFree ? layerFrame().size : size;
        sx = within.width / turned.width;
        sy = within.height / turned.height;
        // A side of 0 has no usable scale, and an sy of 0 would be divided by in the ratio below.
        // Both factors fall back to 1, the picture's own size.
        if (sx == 0 || sy == 0)
            sx = sy = 1;
    }
    m_imageFitAspectRatio = 1.0f;
    switch (type) {
    case kScaleOwnSize:
        m_imageFitScale = 1.0f;
        break;
    case kScaleFit:
        m_imageFitScale = float(std::min(sx, sy));
        break;
    case kScaleFill:
        m_imageFitScale = float(std::max(sx, sy));
        break;
    case kScaleStretch:
    case kScaleFree:
        m_imageFitScale = float(sy);
        m_imageFitAspectRatio = float(sx / sy);
        break;
    // A mirrored tile has no case of its own and keeps the scale set before, within the limits
    // below.
    default:
        break;
    }
    // Never enlarged, never vanishing.
    if (!(m_imageFitScale > 0))
        m_imageFitScale = kMinimumFitScale;
    else if (m_imageFitScale > 1.0f)
        m_imageFitScale = 1.0f;
    Q_EMIT imageFitScaleChanged();

    const double s = m_imageFitScale;
    const double a = m_imageFitAspectRatio;
    if (type == kScaleMirroredTile)
        setLayerSize(contentSize());
    else
        setLayerSize(Size(floorSingle(turned.width * s * a), floorSingle(turned.height * s)));
    announceLayerFrame();
    updateMarkerGeometry();
}

void IFLayerImage::updateMarkerGeometry()
{
    SelectionMarker* marker = selectionMarker();
    if (!marker)
        return;
    const Size turned = turnedImageSize();
    // The rectangle is the translated frame, while the ratio comes from the turned picture and not
    // from the frame, which may be stretched. A height of 0 gives 1 to avoid the division.
    marker->setSelectedRect(layerTranslatedFrame());
    marker->setKeepAspectRatio(m_keepAspectRatio);
    marker->setAspectRatio(turned.height > 0 ? turned.width / turned.height : 1.0);
}

void IFLayerImage::announceLayerFrame()
{
    Q_EMIT layerXChanged();
    Q_EMIT layerYChanged();
    Q_EMIT layerWidthChanged();
    Q_EMIT layerHeightChanged();
}

void IFLayerImage::centreFrameInContent()
{
    // The fitted frame must be stored before this is called, since its size is read here. Halves
    // round away from zero: a frame 41 wide in content of 100 leaves 59, half of that is 29.5, and
    // the frame starts at 30.
    const Size content = contentSize();
    const Size frame = layerFrame().size;
    setOrigin(Point(std::round((content.width - frame.width) * 0.5), std::round((content.height - frame.height) * 0.5)));
}

void IFLayerImage::setImageScaleType(int type)
{
    if (type == m_imageScaleType)
        return;
    // Stored before setKeepAspectRatio, which refits the frame and has to find the new type.
    m_imageScaleType = type;
    if (m_keepAspectRatio && type == kScaleStretch)
        setKeepAspectRatio(false);
    markDirty();
    setThumbnailDirty(true);
    m_isThumbnailScaledDirty = true;
    bitmapCache()->markPictureDirty();
    // The fit comes before the placing because centring needs the new frame size. kScaleFree takes
    // neither branch below, so its frame stays where it is.
    fitImageInContentSize();
    if (type == kScaleMirroredTile)
        setOrigin(Point(0, 0));
    else if (type < kScaleFree)
        centreFrameInContent();
    layerImageFilterChanged();
    Q_EMIT minimumScaleChanged();
    Q_EMIT thumbnailImageChanged();
}

void IFLayerImage::setAdjustImageScaleType(int type)
{
    // The first call computes the fitted, centred frame. The second makes the type free, and its
    // fit measures that same frame, so the frame stays but can now be resized by hand. A 400 x 200
    // picture fitted to 200 x 100 ends with scale 0.5 and ratio 1.
    setImageScaleType(type);
    if (type == kScaleFit || type == kScaleFill || type == kScaleStretch)
        setImageScaleType(kScaleFree);
    Q_EMIT adjustImageScaleTypeChanged();
}

void IFLayerImage::setImageFitScale(float scale)
{
    // NaN and anything from 1 up become 1, and smaller values stop at the minimum, so the field
    // stays within those two limits.
    float stored = (std::isnan(scale) || scale >= 1.0f) ? 1.0f : scale;
    if (stored <= kMinimumFitScale)
        stored = kMinimumFitScale;
    m_imageFitScale = stored;
    // A mirrored tile keeps its frame on the content and changes only its scale. For the other
    // types the new size is rounded up here, while fitImageWithinSize rounds down.
    if (m_imageScaleType != kScaleMirroredTile) {
        const Size turned = turnedImageSize();
        const double s = stored;
        updateLayerFrameWithSize(
            Size(ceilSingle(turned.width * s * double(m_imageFitAspectRatio)), ceilSingle(turned.height * s)));
    }
    announceLayerFrame();
    Q_EMIT imageFitScaleChanged();
    markThumbnailsDirty();
    layerImageFilterChanged();
    updateMarkerGeometry();
}

void IFLayerImage::updateLayerFrameWithSize(const Size& size)
{
    // Resizes about the centre: a frame of 200 x 100 shrunk to 100 x 50 moves its origin by 50 and
    // 25. The old size has to be read before setLayerSize replaces it.
    const Size old = layerFrame().size;
    setLayerSize(size);
    const Point origin = layerFrame().origin;
    setLayerOrigin(Point(origin.x + std::round((old.width - size.width) * 0.5),
                         origin.y + std::round((old.height - size.height) * 0.5)));
}

double IFLayerImage::minimumScale() const
{
    if (m_imageScaleType == kScaleMirroredTile)
        return kMinimumFitScale;
    const Size turned = turnedImageSize();
    if (!(turned.width > 0) || !(turned.height > 0))
        return kMinimumFitScale;
    // The larger ratio is the smallest scale at which the picture still covers the area on both
    // sides: 400 x 200 in 200 x 200 gives max(0.5, 1) = 1. For free scaling the area is the frame.
    const Size within = m_imageScaleType == kScaleFree ? layerFrame().size : contentSize();
    return std::max(within.width / turned.width, within.height / turned.height);
}

void IFLayerImage::setKeepAspectRatio(bool keep)
{
    if (keep == m_keepAspectRatio)
        return;
    m_keepAspectRatio = keep;
    markDirty();
    // The refit in there also hands the new setting to the marker, through updateMarkerGeometry.
    updateFrameAfterRotate();
}

void IFLayerImage::setRotation(double degrees)
{
    // 450 becomes 90. An infinite angle turns into NaN in fmod, so the test below ignores it just
    // like NaN itself.
    const double turned = double(std::fmod(float(degrees), 360.0f));
    if (turned == m_rotation || std::isnan(turned))
        return;
    m_rotation = turned;
    markDirty();
    updateFrameAfterRotate();
    Q_EMIT rotationChanged();
    layerImageFilterChanged();
}

void IFLayerImage::rotateClockwise(double degrees)
{
    m_rotation = double(std::fmod(float(m_rotation + degrees), 360.0f));
    markDirty();
    // A quarter turn swaps the frame's sides before the refit, because the free fit measures the
    // frame. A 400 x 200 picture in a 200 x 100 frame becomes 200 x 400 in 100 x 200 and keeps
    // scale 0.5; against the unswapped frame it would get 1 across and 0.25 down.
    if (m_imageScaleType == kScaleOwnSize || m_imageScaleType == kScaleFree) {
        const Size size = layerFrame().size;
        setLayerSize(Size(size.height, size.width));
    }
    updateFrameAfterRotate();
    Q_EMIT rotationChanged();
    layerImageFilterChanged();
}

void IFLayerImage::rotateAntiClockwise(double degrees)
{
    // From 0, a step of 90 gives -90, then 270, and rotateClockwise is called with 270. From 270
    // it gives 180, and the call gets -90. The stored angle therefore does not go below 0 on this
    // path.
    float turned = std::fmod(float(m_rotation - degrees), 360.0f);
    if (turned < 0)
        turned = std::fmod(turned + 360.0f, 360.0f);
    // The opposite turn of a clockwise step of the same size.
    rotateClockwise(double(turned) - m_rotation);
}

void IFLayerImage::updateFrameAfterRotate()
{
    fitImageInContentSize();
    m_thumbnail = QImage();
    Q_EMIT thumbnailImageChanged();
    // The refit above updates the marker's rectangle and ratio but not its angle.
    if (SelectionMarker* marker = selectionMarker())
        marker->setAngle(m_rotation);
}

void IFLayerImage::setFlipHorizontal(bool flip)
{
    m_flipH = flip;
    layerImageFilterChanged();
}

void IFLayerImage::setFlipVertical(bool flip)
{
    m_flipV = flip;
    layerImageFilterChanged();
}

void IFLayerImage::setOrigin(const Point& origin)
{
    // The origin is stored as given, unlike in setFrame, which adds layerOriginOffset first.
    setLayerOrigin(origin);
    markDirty();
    if (SelectionMarker* marker = selectionMarker())
        marker->setSelectedRect(layerTranslatedFrame());
    Q_EMIT layerXChanged();
    Q_EMIT layerYChanged();
    layerChanged();
}

void IFLayerImage::setFrame(const Rect& requested)
{
    if (requested == layerFrame())
        return;
    Rect r = requested;
    // NaN sides become 0. The free fit then finds no usable scale and puts the picture back to its
    // own size, so NaN does not reach the stored size.
    if (std::isnan(r.size.width) || std::isnan(r.size.height)) {
        foundation::logMessage("%@.size is NaN, change to zero.\n", {layerClassName()});
        r.size = Size(0, 0);
    }
    // Compared before setLayerSize below makes the two equal. Moving a layer that is already free
    // keeps its reduced thumbnail.
    if (r.size != layerFrame().size)
        m_isThumbnailScaledDirty = true;
    const Point offset = layerOriginOffset();
    setLayerOrigin(Point(r.origin.x + offset.x, r.origin.y + offset.y));
    setLayerSize(r.size);
    // A frame set by hand makes the layer free. setImageScaleType would return at once for a layer
    // that is free already, so that case fits directly. Both ways read the size stored just above.
    if (m_imageScaleType == kScaleFree) {
        fitImageWithinSize(r.size, kScaleFree);
    } else {
        setImageScaleType(kScaleFree);
        Q_EMIT adjustImageScaleTypeChanged();
    }
    if (SelectionMarker* marker = selectionMarker())
        marker->setSelectedRect(layerTranslatedFrame());
    markDirty();
    announceLayerFrame();
    layerImageFilterChanged();
}

void IFLayerImage::setContentSize(const Size& size)
{
    // An unchanged size still reaches the base but causes no refit and leaves the thumbnails as
    // they are.
    if (size == contentSize()) {
        IFLayerMask::setContentSize(size);
        return;
    }
    // The base stores the size, announces it and reports the change.
    IFLayerMask::setContentSize(size);
    markDirty();
    // Reads the new content size, so the base has to store it first. The frame is resized here but
    // not centred again.
    fitImageInContentSize();
    if (SelectionMarker* marker = selectionMarker()) {
        marker->setContentSize(size);
        marker->setAngle(m_rotation);
    }
    markThumbnailsDirty();
    layerImageFilterChanged();
}

// ---------------------------------------------------------------------------------------------
// Adjustments

void IFLayerImage::setExposureAdjustmentEnabled(bool enabled)
{
    m_exposureAdjustmentEnabled = enabled;
    layerImageFilterChanged();
}

void IFLayerImage::setExposureEV(float ev)
{
    m_exposureEV = float(ifrounding::roundedTo(double(ev), 20));
    layerImageFilterChanged();
}

namespace {
// The colour controls switch themselves on when one of them is set.
template <typename Store>
void setColorControl(IFLayerImage& layer, bool enabled, Store store)
{
    // The value is stored before either branch, so the report goes out with it in place. Each
    // branch reports once: switching on does so inside setExposureAdjustmentEnabled.
    store();
    if (!enabled)
        layer.setExposureAdjustmentEnabled(true);
    else
        layer.layerImageFilterChanged();
}
}  // namespace

void IFLayerImage::setSaturation(float value)
{
    setColorControl(*this, m_exposureAdjustmentEnabled, [&] { m_saturation = value; });
}

void IFLayerImage::setBrightness(float value)
{
    setColorControl(*this, m_exposureAdjustmentEnabled, [&] { m_brightness = value; });
}

void IFLayerImage::setContrast(float value)
{
    setColorControl(*this, m_exposureAdjustmentEnabled, [&] { m_contrast = value; });
}

void IFLayerImage::setInvertColor(bool invert)
{
    m_invertColor = invert;
    setThumbnailDirty(true);
    layerImageFilterChanged();
    Q_EMIT thumbnailImageChanged();
}

void IFLayerImage::setSoftEdgeEnabled(bool enabled)
{
    m_softEdgeEnabled = enabled;
    layerImageFilterChanged();
}

void IFLayerImage::setSoftEdgeRadius(float radius)
{
    // Whole steps only: 2.4 is stored as 2, and infinity or NaN as 0.
    m_softEdgeRadius = std::isfinite(radius) ? std::round(radius) : 0.0f;
    layerImageFilterChanged();
}

void IFLayerImage::setImageBlurEnabled(bool enabled)
{
    if (enabled == m_imageBlurEnabled)
        return;
    m_imageBlurEnabled = enabled;
    layerImageFilterChanged();
}

void IFLayerImage::setImageBlurType(int type)
{
    // Stored in a wider field, read back as the 32-bit value it was set with.
    const quint64 stored = quint64(qint64(type));
    if (stored == m_imageBlurFilterType)
        return;
    m_imageBlurFilterType = stored;
    // A new type drops the chain's blur filter; a new radius leaves it in place.
    m_chain.dropBlurFilter();
    layerImageFilterChanged();
}

void IFLayerImage::setImageBlurRadius(double radius)
{
    const double rounded = std::isfinite(radius) ? std::round(radius) : 0.0;
    // Compared after rounding, so going from 2 to 2.4 changes and reports nothing.
    if (rounded == m_imageBlurRadius)
        return;
    m_imageBlurRadius = rounded;
    layerImageFilterChanged();
}

IFImageAdjustmentChain::Settings IFLayerImage::chainSettings() const
{
    // Copies the fields as they are at this moment, so the setters need not pass their values to
    // the chain one by one. A new adjustment has to be added here to have an effect.
    IFImageAdjustmentChain::Settings s;
    s.source = m_ciImage;
    s.rotation = m_rotation;
    s.flipH = m_flipH;
    s.flipV = m_flipV;
    s.fitScale = m_imageFitScale;
    s.aspectRatio = m_imageFitAspectRatio;
    s.scaleType = m_imageScaleType;
    s.exposureEV = m_exposureEV;
    s.colorControls = m_exposureAdjustmentEnabled;
    s.saturation = m_saturation;
    s.brightness = m_brightness;
    s.contrast = m_contrast;
    s.invert = m_invertColor;
    s.softEdge = m_softEdgeEnabled;
    s.softEdgeRadius = m_softEdgeRadius;
    s.blur = m_imageBlurEnabled;
    s.blurType = imageBlurType();
    s.blurRadius = m_imageBlurRadius;
    s.frameSize = layerFrame().size;
    s.fastPreview = fastPreviewMode();
    // An output scale of 0 or less counts as 1.
    s.outputScale = outputScale() > 0 ? outputScale() : 1.0;
    return s;
}

ci::Filter* IFLayerImage::finalFilter()
{
    return m_chain.wire(chainSettings());
}

// ---------------------------------------------------------------------------------------------
// Canvas

SelectionMarker* IFLayerImage::selectionMarkerWithView(IFCanvasView& view)
{
    if (m_cgImage.isNull())
        return nullptr;
    // An existing marker gets only its rectangle again; its ratio, content size and maximum size
    // are kept up to date by updateMarkerGeometry, updateSelectionMarker and setContentSize.
    if (SelectionMarker* marker = selectionMarker()) {
        marker->setSelectedRect(layerTranslatedFrame());
        return marker;
    }
    std::unique_ptr<SelectionMarker> made = view.cropMarkerForView(SelectionMarkerKind::Rect);
    if (!made)
        return nullptr;
    // Ownership passes on here and leaves made empty, so the marker has to be fetched back through
    // selectionMarker().
    setSelectionMarker(std::move(made));
    SelectionMarker* marker = selectionMarker();
    marker->setStrokeColor(gfx::Color::rgb(0.255, 0.549, 0.898, 1.0));
    marker->setSelectedRect(layerTranslatedFrame());
    marker->setHideHUDOnMouseUp(false);
    marker->setCanSelect(false);
    marker->setCanMove(true);
    marker->setCanResize(true);
    marker->setKeepAspectRatio(m_keepAspectRatio);
    const Size turned = turnedImageSize();
    marker->setAspectRatio(turned.height > 0 ? turned.width / turned.height : 1.0);
    marker->setContentSize(contentSize());
    // The limit is the picture's own pixel size, in line with a fit scale that stops at 1.
    marker->setMaximumSize(Size(m_cgImage.width(), m_cgImage.height()));
    std::shared_ptr<IFSelectionGuides> guides = selectionGuides();
    // Guides are built once and kept, so guides that were already set are used as they are. New
    // ones hold the content's edges and whatever the parent adds.
    if (!guides) {
        guides = std::make_shared<IFSelectionGuides>();
        const Size content = contentSize();
        guides->addGuidesForRect(Rect(0, 0, content.width, content.height), true);
        if (IFLayer* parent = parentLayer())
            parent->addGuidesForLayer(*this, *guides);
        setSelectionGuides(guides);
    }
    marker->setSelectionGuides(guides);
    return marker;
}

void IFLayerImage::updateSelectionMarker()
{
    SelectionMarker* marker = selectionMarker();
    if (!marker)
        return;
    const Size turned = turnedImageSize();
    marker->setAspectRatio(turned.height > 0 ? turned.width / turned.height : 1.0);
    marker->setContentSize(contentSize());
    marker->setMaximumSize(Size(m_cgImage.width(), m_cgImage.height()));
    marker->setSelectedRect(layerTranslatedFrame());
}

void IFLayerImage::selectionDidEndLiveUpdate()
{
    // Only the framed thumbnail is marked: a move changes where the reduced picture lies in it,
    // not the reduced picture itself.
    setThumbnailDirty(true);
    Q_EMIT thumbnailImageChanged();
    IFLayerMask::selectionDidEndLiveUpdate();
}

// ---------------------------------------------------------------------------------------------
// Thumbnails

void IFLayerImage::markThumbnailsDirty()
{
    setThumbnailDirty(true);
    m_isThumbnailScaledDirty = true;
    Q_EMIT thumbnailImageChanged();
}

QImage IFLayerImage::thumbnailScaledImage()
{
    if (m_isThumbnailScaledDirty)
        m_thumbnailScaledImage = QImage();
    const Size content = contentSize();
    if (m_thumbnailScaledImage.isNull() && content.width > 0 && std::isfinite(content.width)) {
        const double k = kThumbnailWidth / content.width;
        // CGImageCopy is asked first; when it gives nothing, the picture is rendered just for the
        // thumbnail, at scale 0.16 for content 800 wide.
        gfx::Image rendering = CGImageCopy();
        if (rendering.isNull())
            rendering = CGImageCopyWithScale(float(k));
        const Size frame = layerFrame().size;
        if (!rendering.isNull())
            m_thumbnailScaledImage = createNSImageFromCGImage(rendering, Size(frame.width * k, frame.height * k));
    }
    // Cleared even when no rendering was to be had; the null image then makes the next call try
    // again.
    m_isThumbnailScaledDirty = false;
    return m_thumbnailScaledImage;
}

void IFLayerImage::thumbnailFromImageSource(const imageio::ImageSource& source)
{
    m_thumbnailScaledImage = QImage();
    const Size content = contentSize();
    // The early returns leave the reduced image null, so thumbnailScaledImage renders one when it
    // is asked.
    if (!(content.width > 0))
        return;
    const double k = kThumbnailWidth / content.width;
    // In content 800 wide, a frame of 400 x 200 comes out as 64 x 32.
    const Size size(layerFrame().size.width * k, layerFrame().size.height * k);
    if (size == Size(0, 0) || !isFiniteSize(size))
        return;
    const gfx::Image thumbnail = source.createThumbnailAtIndex(0, kThumbnailWidth, false);
    if (thumbnail.isNull())
        return;
    m_thumbnailScaledImage = createNSImageFromCGImage(thumbnail, size);
    // Without this, thumbnailScaledImage would drop the file's thumbnail and render the picture
    // instead.
    m_isThumbnailScaledDirty = false;
}

QImage IFLayerImage::thumbnailImage()
{
    if (isThumbnailDirty())
        m_thumbnail = QImage();
    const Size content = contentSize();
    if (m_thumbnail.isNull() && content.width > 0 && std::isfinite(content.width)) {
        const double k = kThumbnailWidth / content.width;
        QImage picture = transparentPicture(kThumbnailWidth, content.height * k);
        if (!picture.isNull()) {
            QPainter painter(&picture);
            const QImage reduced = thumbnailScaledImage();
            if (!reduced.isNull()) {
                // Laid out with y up, drawn into rows that run down.
                const Point origin = layerTranslatedOrigin();
                // With content of 800 x 400 the thumbnail is 64 rows high. A reduced picture 32
                // rows high at y = 80 then starts at 64 - 12.8 - 32 = 19.2 from the top.
                painter.drawImage(QPointF(origin.x * k, picture.height() - origin.y * k - reduced.height()), reduced);
            }
            // The frame line replaces the pixels under it instead of blending with them.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(QRectF(0.5, 0.5, picture.width() - 1, picture.height() - 1));
            // Ending the painter first lets m_thumbnail share the pixels; an image still being
            // painted on would be copied.
            painter.end();
            m_thumbnail = picture;
        }
    }
    setThumbnailDirty(false);
    return m_thumbnail;
}

// ---------------------------------------------------------------------------------------------
// Attributes

const std::vector<IFAttributeKey<IFLayerImage>>& IFLayerImage::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    using Layer = IFLayerImage;
    using Absent = IFAttributeAbsent;
    using Written = std::optional<QVariant>;
    // Steps: the file first, then the stored frame again (loading moved it), then the setters in
    // the order that lets the colour-control switch, read after the controls, decide.
    static const std::vector<IFAttributeKey<Layer>> table = {
        {kLayerFilename, Kind::String,
         [](const Layer& l) -> Written {
             if (l.m_imageFilename.isEmpty())
                 return std::nullopt;
             return QVariant(l.m_imageFilename);
         },
         10, [](Layer& l, const QVariant* v, const QVariantMap&) { l.setCGImageWithContentsOfFile(expandedPath(v->toString())); },
         Absent::Unchanged},
        {kLayerFrame, Kind::String, nullptr, 20,
         [](Layer& l, const QVariant* v, const QVariantMap&) {
             const Rect frame = foundation::rectFromString(v->toString());
             // An empty or unreadable frame is skipped, which keeps the one that loading the file
             // produced.
             if (frame.isEmpty())
                 return;
             // Stored with the plain setters, because setFrame would switch the layer to free
             // scaling before its stored scale type is read.
             l.setLayerOrigin(frame.origin);
             l.setLayerSize(frame.size);
         },
         Absent::Unchanged},
        {kLayerImageScaleType, Kind::Integer, [](const Layer& l) -> Written { return integer(l.m_imageScaleType); }, 30,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setImageScaleType(int(v->toLongLong())); },
         Absent::Unchanged},
        {kLayerKeepAspectRatio, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_keepAspectRatio); }, 31,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setKeepAspectRatio(v->toBool()); }, Absent::Unchanged},
        {kLayerFlipHorizontally, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_flipH); }, 32,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setFlipHorizontal(v->toBool()); }, Absent::Unchanged},
        {kLayerFlipVertically, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_flipV); }, 33,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setFlipVertical(v->toBool()); }, Absent::Unchanged},
        {kLayerImageRotation, Kind::Real, [](const Layer& l) -> Written { return real(l.m_rotation); }, 34,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setRotation(v->toDouble()); }, Absent::Unchanged},
        {kLayerImageFitScale, Kind::Real, [](const Layer& l) -> Written { return real(l.m_imageFitScale); }, 35,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setImageFitScale(v->toFloat()); }, Absent::Unchanged},
        {kLayerInvertColor, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_invertColor); }, 36,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setInvertColor(v->toBool()); }, Absent::Unchanged},
        {kLayerEV, Kind::Real, [](const Layer& l) -> Written { return real(l.m_exposureEV); }, 37,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setExposureEV(v->toFloat()); }, Absent::Unchanged},
        {kLayerAdjutColor, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_colorControlEnabled); }, 38,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.m_colorControlEnabled = v->toBool(); }, Absent::Fixed,
         false},
        {kLayerSaturation, Kind::Real, [](const Layer& l) -> Written { return real(l.m_saturation); }, 39,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setSaturation(v->toFloat()); }, Absent::Unchanged},
        {kLayerBrightness, Kind::Real, [](const Layer& l) -> Written { return real(l.m_brightness); }, 40,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setBrightness(v->toFloat()); }, Absent::Unchanged},
        {kLayerContrast, Kind::Real, [](const Layer& l) -> Written { return real(l.m_contrast); }, 41,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setContrast(v->toFloat()); }, Absent::Unchanged},
        {kLayerAdjustEV, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_exposureAdjustmentEnabled); },
         42, [](Layer& l, const QVariant* v, const QVariantMap&) { l.setExposureAdjustmentEnabled(v->toBool()); },
         Absent::Fixed, false},
        {kLayerSoftEdge, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_softEdgeEnabled); }, 43,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setSoftEdgeEnabled(v->toBool()); }, Absent::Fixed,
         false},
        {kLayerSoftEdgeRadius, Kind::Real, [](const Layer& l) -> Written { return real(l.m_softEdgeRadius); }, 44,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setSoftEdgeRadius(v->toFloat()); }, Absent::Unchanged},
        {kLayerBlur, Kind::Boolean, [](const Layer& l) -> Written { return boolean(l.m_imageBlurEnabled); }, 45,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setImageBlurEnabled(v->toBool()); }, Absent::Fixed,
         false},
        {kLayerBlurType, Kind::Integer, [](const Layer& l) -> Written { return integer(l.imageBlurType()); }, 46,
         [](Layer& l, const QVariant* v, const QVariantMap&) {
             // Limited in 64 bits before the conversion, so 3000000000 becomes 2147483647 instead
             // of wrapping to a negative type.
             l.setImageBlurType(int(std::clamp<qint64>(v->toLongLong(), std::numeric_limits<qint32>::min(),
                                                       std::numeric_limits<qint32>::max())));
         },
         Absent::Fixed, qint64(IFImageAdjustmentChain::kBlurZoom)},
        {kLayerBlurRadius, Kind::Real, [](const Layer& l) -> Written { return real(l.m_imageBlurRadius); }, 47,
         [](Layer& l, const QVariant* v, const QVariantMap&) { l.setImageBlurRadius(v->toDouble()); }, Absent::Unchanged},
    };
    return table;
}

QVariantMap IFLayerImage::layerAttributes() const
{
    QVariantMap attributes = IFLayerMask::layerAttributes();
    // The image keys go in last and replace equal keys from the masked layer.
    attributes.insert(IFAttributesFromTable(attributeTable(), *this));
    return attributes;
}

void IFLayerImage::setLayerAttributes(const QVariantMap& attributes)
{
    setSuppressLayerChanges(true);
    // The masked layer switches reports on again when it finishes: the image keys report one by one.
    IFLayerMask::setLayerAttributes(attributes);
    // The fit scale, step 35, comes after scale type, aspect switch and rotation, because each of
    // those can refit the frame and would overwrite it.
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    setSuppressLayerChanges(false);
}
