/*
 * Lays out, draws and edits one photo in its collage cell. setFrame brings the cell rectangle,
 * updateLayout derives the photo's scale and rectangle from it, and drawInContext paints shadow,
 * clipped photo, border and caption. The reduced photo is cached: m_imageDirty marks it stale and
 * the next draw rebuilds it. A resize during a drag sets m_liveUpdateDirty instead, so the old
 * picture is stretched until the drag ends. Marker edits return through selectionMarkerChanged and
 * are written to the frame and preset cell, or to the pan position. The canvas is a plain pointer
 * that may be null.
 */
#include "IFLayoutImage.h"

#include "CanvoraRoundedRect.h"
#include "IFLayoutCellMarker.h"
#include "IFLayoutCellStyle.h"
#include "IFLayoutImageCanvas.h"
#include "IFSelectionGuides.h"
#include "SelectionMarkerImage.h"
#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/PhotoResampler.h"
#include "foundation/Log.h"
#include "gfx/Context.h"
#include "imageio/ImageOrientation.h"
#include "imageio/ImageSource.h"
#include "imageio/PropertyKeys.h"

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The result can be null, which buildScaledImage checks before it uses the filters.
std::unique_ptr<ci::Filter> makeFilter(const char* name)
{
    return ci::Filter::filterWithNameAndDefaults(QString::fromLatin1(name));
}

const QString kInputImage = QStringLiteral("inputImage");

// A stroke of an odd width (1, or an odd whole part) covers whole pixels when its path lies on
// pixel centres: inside the rectangle for a plain one, outside it for a rounded one.
bool isOddLineWidth(float width)
{
    // 3.5 counts as odd through its whole part 3, 2.5 as even through 2, and 0.5 as even through
    // 0.
    return width == 1.0f || std::fmod(std::trunc(double(width)), 2.0) != 0;
}

void addBorderPath(gfx::Context& context, float radius, float width, const Rect& r)
{
    // For a rectangle of 100 by 50 at the origin and an odd width, the plain path is 99 by 49 at
    // 0.5, 0.5 and the rounded one 101 by 51 at -0.5, -0.5. An even width uses the rectangle
    // itself.
    const bool odd = isOddLineWidth(width);
    if (radius > 0)
        canvora::CGContextAddRoundedRect(context, radius,
                                         odd ? Rect(r.origin.x - 0.5, r.origin.y - 0.5, r.size.width + 1, r.size.height + 1) : r);
    else
        context.addRect(odd ? Rect(r.origin.x + 0.5, r.origin.y + 0.5, r.size.width - 1, r.size.height - 1) : r);
}

// Degrees to a quarter, in single precision, halves away from zero.
double quarterDegrees(double degrees)
{
    // 12.3 degrees times 4 is 49.2, which rounds to 49 and gives 12.25.
    return double(std::round(float(degrees) * 4.0f) / 4.0f);
}

}  // namespace

IFLayoutImage::IFLayoutImage(IFLayoutImageCanvas* canvas)
    : m_layoutCanvas(canvas),
      m_layoutText(std::make_unique<IFLayoutText>()),
      m_affineClampFilter(makeFilter("CIAffineClamp")),
      m_scaleTransformFilter(makeFilter("CILanczosScaleTransform")),
      m_cropImageFilter(makeFilter("CICrop"))
{
    m_layoutText->setDelegate(this);
}

IFLayoutImage::~IFLayoutImage()
{
    // The caption is a member and is destroyed after this body, so it must first forget its
    // delegate, which by then is no longer whole.
    m_layoutText->setDelegate(nullptr);
}

void IFLayoutImage::canvasLayoutChanged()
{
    if (m_layoutCanvas)
        m_layoutCanvas->layoutChanged();
}

// --- photo --------------------------------------------------------------------------------------

void IFLayoutImage::setCGImage(const gfx::Image& image)
{
    m_cgImage = image;
    // A null image empties the cell but leaves the last aspect ratio as it was, and updateLayout
    // then returns without touching the photo's rectangle.
    if (!image.isNull()) {
        m_imageAspectRatio = double(image.width()) / double(image.height());
        m_imageDirty = true;
    }
    updateLayout();
}

Size IFLayoutImage::inputImageSize() const
{
    if (m_cgImage.isNull())
        return {};
    return {double(m_cgImage.width()), double(m_cgImage.height())};
}

bool IFLayoutImage::setCGImageWithContentsOfURL(const QString& path)
{
    const std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithFile(path);
    // The source logs why it could not open the file.
    if (!source)
        return false;
    // The photo is shown the way it was taken, as the photo browser shows it.
    const QVariantMap tiff = source->propertiesAtIndex(0).value(QLatin1String(imageio::kPropertyTIFFDictionary)).toMap();
    // A file without the entry counts as orientation 1, the upright one.
    const int orientation = tiff.value(QLatin1String(imageio::kPropertyOrientation), 1).toInt();
    // The turn is applied before the photo is stored, so sizes, aspect ratio and fit are those of
    // the upright picture.
    setCGImage(imageio::ImageOrientation::upright(source->createImageAtIndex(0), orientation));
    return true;
}

// --- zoom, pan, flips ---------------------------------------------------------------------------

void IFLayoutImage::setImageScale(double scale)
{
    // Thousandths, the same steps in which updateLayout computes its limit: 1.23456 becomes 1.235.
    m_imageScale = std::round(scale * 1000) / 1000;
    if (m_inLiveUpdate)
        m_liveUpdateDirty = true;
    else
        m_imageDirty = true;
    // This can lower the zoom just set to the limit, so it runs before the signals below and
    // listeners read the final value.
    updateLayout();
    Q_EMIT imageScaleChanged();
    Q_EMIT combinedScaleFactorChanged();
    canvasLayoutChanged();
}

Size IFLayoutImage::imageScaledSize() const
{
    const Size photo = inputImageSize();
    // The scale is capped at 1, so a photo is not enlarged: 4000 by 3000 with fit 0.25 and zoom 2
    // gives 0.5, hence 2000 by 1500 whole pixels.
    const double g = std::min(1.0, m_imageScale * m_imageFitScale);
    return {std::floor(photo.width * g), std::floor(photo.height * g)};
}

void IFLayoutImage::setImagePosition(const Point& position)
{
    // Panning only moves the photo's rectangle; the reduced picture stays valid, so nothing is
    // marked stale.
    m_imagePosition = position;
    updateLayout();
}

void IFLayoutImage::setFlipHorizontal(bool flip)
{
    if (flip == m_flipHorizontally)
        return;
    m_flipHorizontally = flip;
    // The mirroring is baked into the reduced picture, so a flip needs a new one.
    m_imageDirty = true;
    Q_EMIT flipHorizontalChanged();
    canvasLayoutChanged();
}

void IFLayoutImage::setFlipVertical(bool flip)
{
    if (flip == m_flipVertically)
        return;
    m_flipVertically = flip;
    m_imageDirty = true;
    Q_EMIT flipVerticalChanged();
    canvasLayoutChanged();
}

void IFLayoutImage::setKeepAspectRatio(bool keep)
{
    if (keep == m_keepAspectRatio)
        return;
    m_keepAspectRatio = keep;
    // An existing marker is told here of both on and off, since updateSelectionMarker passes the
    // setting on only when it is on.
    if (m_selectionMarker)
        m_selectionMarker->setKeepAspectRatio(keep);
    Q_EMIT keepAspectRatioChanged();
}

double IFLayoutImage::imageFitScaleForOutputSize(const Size& cell) const
{
    const Size photo = inputImageSize();
    if (photo.width <= 0 || photo.height <= 0)
        return 1;
    // The larger ratio makes the photo cover the cell in both directions, with 2 pixels to spare.
    // A 4000 by 3000 photo in a cell of 398 by 598 gives 0.1 and 0.2, so 0.2 is used and the photo
    // becomes 800 by 600. A photo smaller than the cell stays at 1; the floor of 0.01 keeps the
    // zoom limit in updateLayout at 100 or less.
    return std::min(1.0, std::max(0.01, std::max((cell.width + 2) / photo.width, (cell.height + 2) / photo.height)));
}

void IFLayoutImage::updateLayout()
{
    if (m_cgImage.isNull())
        return;
    m_imageFitScale = imageFitScaleForOutputSize(m_frame.size);
    // The zoom stops where the photo shows at 100 %.
    const double limit = std::round(1000 * (1 / m_imageFitScale)) / 1000;
    // A fit scale of 0.25 allows a zoom of up to 4. A larger frame raises the fit scale and lowers
    // the limit, so a zoom that was valid before can be cut here.
    if (m_imageScale > limit) {
        m_imageScale = limit;
        Q_EMIT imageScaleChanged();
        Q_EMIT combinedScaleFactorChanged();
    }
    // Taken after the zoom is limited. The position shares out the difference between cell and
    // photo: a 600 wide photo in a 400 wide cell leaves -200, and position 0.5 starts it at -100,
    // so it overhangs equally on both sides. Position 0 aligns the origins, 1 the opposite edges.
    const Size scaled = imageScaledSize();
    m_imageFrame = Rect(m_frame.origin.x + (m_frame.size.width - scaled.width) * m_imagePosition.x,
                        m_frame.origin.y + (m_frame.size.height - scaled.height) * m_imagePosition.y, scaled.width,
                        scaled.height);
}

// --- cell ---------------------------------------------------------------------------------------

void IFLayoutImage::setDetachedImage(bool detached)
{
    if (detached == m_detachedImage)
        return;
    m_detachedImage = detached;
    Q_EMIT detachedImageChanged();
}

void IFLayoutImage::setPresetCell(std::shared_ptr<IFLayoutPresetCell> cell)
{
    m_presetCell = std::move(cell);
}

void IFLayoutImage::setAngle(double degrees)
{
    // The angle is kept as given; only angles from the marker are rounded to quarters. The preset
    // cell gets the same value so that the two agree.
    m_angle = degrees;
    if (m_presetCell)
        m_presetCell->setAngle(degrees);
    updateLayout();
    updateSelectionMarker();
    Q_EMIT angleChanged();
    canvasLayoutChanged();
}

void IFLayoutImage::setFrame(const Rect& frame)
{
    // Compared before m_frame is replaced. Only the size matters for the reduced picture; a cell
    // that merely moves keeps it.
    const bool resized = frame.size != m_frame.size;
    // This is the canvas's own live state, whereas m_inLiveUpdate follows only the marker of this
    // photo. A cell widened from 300 to 360 in a live pass is just noted, and the first ordinary
    // pass, again with 360, rebuilds the picture.
    if (m_layoutCanvas && m_layoutCanvas->isInLiveUpdate()) {
        if (resized)
            m_liveUpdateDirty = true;
    } else if (resized) {
        m_imageDirty = true;
    } else if (m_liveUpdateDirty) {
        // The first pass after a drag that resized the cell rebuilds the photo.
        m_imageDirty = true;
        m_liveUpdateDirty = false;
    }
    const bool moved = frame != m_frame;
    m_frame = frame;
    if (moved)
        announceCellValues();
    updateLayout();
}

void IFLayoutImage::announceCellValues()
{
    // The getters behind these signals read the preset cell, not m_frame, so the cell has to be up
    // to date before this is called.
    Q_EMIT cellOriginXChanged();
    Q_EMIT cellOriginYChanged();
    Q_EMIT cellWidthChanged();
    Q_EMIT cellHeightChanged();
}

double IFLayoutImage::cellOriginX() const
{
    return m_presetCell ? m_presetCell->offset().x : 0;
}

double IFLayoutImage::cellOriginY() const
{
    return m_presetCell ? m_presetCell->offset().y : 0;
}

double IFLayoutImage::cellWidth() const
{
    return m_presetCell ? m_presetCell->size().width : 0;
}

double IFLayoutImage::cellHeight() const
{
    return m_presetCell ? m_presetCell->size().height : 0;
}

void IFLayoutImage::setCellValue(double value, bool size, bool horizontal)
{
    // Without a preset cell the value is dropped, but the layout pass and the notices below still
    // run.
    if (m_presetCell) {
        if (size) {
            Size s = m_presetCell->size();
            (horizontal ? s.width : s.height) = value;
            m_presetCell->setSize(s);
        } else {
            Point p = m_presetCell->offset();
            (horizontal ? p.x : p.y) = value;
            m_presetCell->setOffset(p);
        }
    }
    if (m_layoutCanvas)
        m_layoutCanvas->layoutImagesLiveUpdate();
    // The marker takes its rectangle from m_frame, so it is refreshed only after the layout pass.
    updateSelectionMarker();
    canvasLayoutChanged();
}

void IFLayoutImage::setCellOriginX(double value)
{
    setCellValue(value, false, true);
}

void IFLayoutImage::setCellOriginY(double value)
{
    setCellValue(value, false, false);
}

void IFLayoutImage::setCellWidth(double value)
{
    setCellValue(value, true, true);
}

void IFLayoutImage::setCellHeight(double value)
{
    setCellValue(value, true, false);
}

void IFLayoutImage::setTransformFrame(bool on)
{
    if (on == m_transformFrame)
        return;
    m_transformFrame = on;
    Q_EMIT transformFrameChanged();
}

bool IFLayoutImage::canTransformFrame() const
{
    // Only a floating cell can have its frame edited, either by its own switch or while the canvas
    // is in layout editing. A grid photo can only be panned, whatever the switch says.
    return m_detachedImage && (m_transformFrame || (m_layoutCanvas && m_layoutCanvas->editLayout()));
}

// --- rendering ----------------------------------------------------------------------------------

void IFLayoutImage::setColorSpace(const gfx::ColorSpace& space)
{
    m_imageColorSpace = space;
    m_imageDirty = true;
}

void IFLayoutImage::setUseSoftwareRenderer(bool on)
{
    if (on == m_useSoftwareRenderer)
        return;
    m_useSoftwareRenderer = on;
    // Going to software rendering calls for a new picture; going back keeps the one at hand.
    if (on)
        m_imageDirty = true;
}

IFLayoutCellStyle* IFLayoutImage::imageCellStyle() const
{
    return m_layoutCanvas ? m_layoutCanvas->cellStyleForImage(*this) : nullptr;
}

void IFLayoutImage::clearCaches()
{
    // This drops the photo itself as well as its reduced copy, so the cell draws as empty until
    // setCGImage supplies one again.
    m_cgImage = gfx::Image();
    m_scaledImageCache = gfx::Image();
}

gfx::Image IFLayoutImage::scaledImageAtOutputScale(double scale)
{
    // One picture is held, for one output scale, so drawing alternately at two scales rebuilds it
    // each time.
    if (m_imageDirty || scale != m_cachedImageScale)
        m_scaledImageCache = gfx::Image();
    if (!m_scaledImageCache.isNull() || m_cgImage.isNull())
        return m_scaledImageCache;
    // A failed build leaves the cache null, so the next draw tries again although the stale mark
    // is cleared.
    m_scaledImageCache = buildScaledImage(scale);
    m_imageDirty = false;
    m_cachedImageScale = scale;
    if (m_scaledImageCache.isNull())
        foundation::logMessage("Warning: scaledImageCache is nil!!!\n");
    return m_scaledImageCache;
}

gfx::Image IFLayoutImage::buildScaledImage(double scale)
{
    // The output scale counts too: zoom 1 and fit 0.25 at output scale 2 give 0.5. From 1 upwards
    // there is nothing to reduce, and the photo is used in its own colour space.
    const double g = std::min(1.0, m_imageScale * m_imageFitScale * scale);
    const bool flipped = m_flipHorizontally || m_flipVertically;
    if (g >= 1) {
        // Full size: the photo itself, mirrored in its own extent.
        if (!flipped)
            return m_cgImage;
        return gfx::Image(m_cgImage.qimage().mirrored(m_flipHorizontally, m_flipVertically), m_cgImage.colorSpace());
    }

    const Size scaled = imageScaledSize();
    // Rounding to single precision before the ceiling removes tiny excesses, so 1500.0000000001
    // stays 1500 and does not become 1501.
    const Rect region(0, 0, std::ceil(float(scaled.width * scale)), std::ceil(float(scaled.height * scale)));
    ci::Context::Options options;
    options.useSoftwareRenderer = m_useSoftwareRenderer;
    options.outputColorSpace = m_imageColorSpace;
    ci::Context context(options);
    // Without a chosen colour space the result stays in the photo's own.
    const gfx::ColorSpace space = m_imageColorSpace.isNull() ? m_cgImage.colorSpace() : m_imageColorSpace;

    // An unmirrored 8-bit reduction is made directly, with the chain's pixels.
    if (!flipped && ci::PhotoResampler::coversScale(double(float(g)))) {
        ci::PhotoResampler::Settings settings;
        settings.scale = double(float(g));
        const gfx::Image direct = ci::PhotoResampler::render(m_cgImage, settings, region, context, space);
        // A null result is no failure yet: the filter chain below makes the picture instead.
        if (!direct.isNull())
            return direct;
    }

    if (!m_affineClampFilter) {
        foundation::logMessage("scaledImage: affineClampFilter is nil\n");
        m_affineClampFilter = makeFilter("CIAffineClamp");
    }
    if (!m_affineClampFilter || !m_scaleTransformFilter || !m_cropImageFilter)
        return {};
    const Size photo = inputImageSize();
    foundation::AffineTransform mirror;
    // The shift by the photo's width brings the mirrored picture back to the origin, where the
    // crop region lies: in a 4000 wide photo, x 1000 goes to 4000 - 1000 = 3000. The vertical flip
    // does the same with the height.
    if (m_flipHorizontally)
        mirror = foundation::AffineTransform(-1, 0, 0, 1, photo.width, 0).concat(mirror);
    if (m_flipVertically)
        mirror = foundation::AffineTransform(1, 0, 0, -1, 0, photo.height).concat(mirror);
    // The order matters. Clamping repeats the edge pixels outwards, so the scaling near the border
    // mixes in photo colours rather than transparency; the result has no bounds until the crop
    // cuts it to the region.
    m_affineClampFilter->setValue(mirror, QStringLiteral("inputTransform"));
    m_affineClampFilter->setValue(ci::Image(m_cgImage), kInputImage);
    m_scaleTransformFilter->setValue(m_affineClampFilter->outputImage(), kInputImage);
    m_scaleTransformFilter->setValue(double(float(g)), QStringLiteral("inputScale"));
    m_scaleTransformFilter->setValue(1.0, QStringLiteral("inputAspectRatio"));
    m_cropImageFilter->setValue(m_scaleTransformFilter->outputImage(), kInputImage);
    m_cropImageFilter->setValue(region, QStringLiteral("inputRectangle"));
    const ci::Image chained = m_cropImageFilter->outputImage();
    // The filters hold no picture between builds.
    for (ci::Filter* filter : {m_affineClampFilter.get(), m_scaleTransformFilter.get(), m_cropImageFilter.get()})
        filter->setValue(QVariant(), kInputImage);
    gfx::Image result = context.createCGImage(chained, region, ci::Context::Format::RGBA8, space);
    if (!m_useSoftwareRenderer)
        context.clearCaches();
    return result;
}

Rect IFLayoutImage::scaledImageFrame(double s) const
{
    // The size is rounded as the region in buildScaledImage is, so a freshly reduced picture lands
    // pixel for pixel and can be drawn without interpolation. The origin rounds down, also below
    // zero: -100.5 becomes -101.
    const Rect& f = m_imageFrame;
    return Rect(std::floor(float(f.origin.x * s)), std::floor(float(f.origin.y * s)), std::ceil(float(f.size.width * s)),
                std::ceil(float(f.size.height * s)));
}

void IFLayoutImage::drawEmptyCellHint(gfx::Context& context, const Rect& rect) const
{
    context.setGrayFillColor(0.85, 1);
    context.fillRect(rect);
    context.setGrayStrokeColor(0.5, 1);
    context.setLineWidth(1);
    context.strokeRect(rect);
}

void IFLayoutImage::drawInContext(gfx::Context& context, double s)
{
    if (m_frame == Rect())
        return;
    // Shadow, clip, border and the centre of rotation all use this one pixel rectangle, so they
    // line up.
    const Rect R = Rect(m_frame.origin.x * s, m_frame.origin.y * s, m_frame.size.width * s, m_frame.size.height * s).integral();
    const IFLayoutCellStyle* style = imageCellStyle();
    const double r0 = style ? style->cornerRadius() : 0;
    // At most half the shorter side, in whole units before scaling: a radius of 50 on a cell of
    // 101 by 60 becomes 30.
    const double r = std::min(r0, std::floor(std::min(m_frame.size.width, m_frame.size.height) * 0.5));
    const bool finalRender = m_layoutCanvas && m_layoutCanvas->useSoftwareRenderer();

    // The outer state carries the rotation through to the caption. The inner one opened below
    // holds the clip and is restored before the border, since a stroke along the cell's edge would
    // otherwise lose its outer half.
    context.saveGState();
    if (m_angle != 0) {
        // Turning about the cell's centre takes a shift there, the rotation and the shift back.
        // The sign is negative because angles count clockwise while y points up.
        context.translateCTM(R.midX(), R.midY());
        context.rotateCTM(-m_angle * kRadiansPerDegree);
        context.translateCTM(-R.midX(), -R.midY());
        context.setInterpolationQuality(gfx::InterpolationQuality::High);
    }
    context.saveGState();
    // The shadow is cast by an opaque black shape and left out while this photo's marker is
    // dragged. The shape is half a pixel smaller on each side, so the photo drawn afterwards
    // covers it.
    if (!m_inLiveUpdate && style && style->isDropShadowEnabled()) {
        context.saveGState();
        context.setShadowWithColor(style->dropShadowOffsetAsSizeUsingScale(s), style->dropShadowBlur() * s,
                                   style->dropShadowCGColor());
        context.setRGBFillColor(0, 0, 0, 1);
        const Rect inset(R.origin.x + 0.5, R.origin.y + 0.5, R.size.width - 1, R.size.height - 1);
        context.beginPath();
        if (r0 > 0)
            canvora::CGContextAddRoundedRect(context, float(r * s + 1), inset);
        else
            context.addRect(inset);
        context.fillPath();
        context.restoreGState();
    }
    context.beginPath();
    if (r0 > 0)
        canvora::CGContextAddRoundedRect(context, float(r * s), R);
    else
        context.addRect(R);
    context.clip();
    if (!m_cgImage.isNull()) {
        const gfx::Image scaled = scaledImageAtOutputScale(s);
        // An unturned picture already has its output size and needs no interpolation. A turned one
        // is resampled, with high quality only in the final rendering, and during its own drag not
        // at all.
        if (m_angle == 0 || m_inLiveUpdate)
            context.setInterpolationQuality(gfx::InterpolationQuality::None);
        else
            context.setInterpolationQuality(finalRender ? gfx::InterpolationQuality::High : gfx::InterpolationQuality::Low);
        context.drawImage(scaledImageFrame(s), scaled);
    } else if (!finalRender) {
        drawEmptyCellHint(context, R);
    }
    context.restoreGState();

    const double bw = style ? style->borderWidth() : 0;
    // The scaled width decides between odd and even, because the path has to fit output pixels: a
    // width of 3 at scale 2 is 6 and counts as even.
    if (bw > 0) {
        context.setStrokeColor(style->borderCGColor());
        context.setLineWidth(bw * s);
        context.setLineJoin(gfx::LineJoin::Miter);
        context.setLineCap(gfx::LineCap::Square);
        context.beginPath();
        addBorderPath(context, r0 > 0 ? float(r * s) : 0.0f, float(bw * s), R);
        context.strokePath();
    }
    // The caption turns with the cell but is not cut off at its edge, as the clip is already gone.
    if (m_layoutText->isEnabled())
        m_layoutText->drawInContext(context, s, finalRender ? IFLayoutText::Rendering::Final : IFLayoutText::Rendering::Preview);
    context.restoreGState();
}

// --- caption ------------------------------------------------------------------------------------

void IFLayoutImage::textLayoutDidChange(IFLayoutText*)
{
    canvasLayoutChanged();
}

// --- selection ----------------------------------------------------------------------------------

void IFLayoutImage::setSelectionMarker(std::unique_ptr<SelectionMarker> marker)
{
    m_selectionMarker = std::move(marker);
}

SelectionMarker* IFLayoutImage::selectionMarkerWithView(IFCanvasView& view)
{
    // An empty cell has no photo to pan, so the frame is what its marker should edit.
    if (m_cgImage.isNull())
        setTransformFrame(true);
    const bool wantCell = canTransformFrame();
    const bool holdsPhotoMarker = dynamic_cast<SelectionMarkerImage*>(m_selectionMarker.get()) != nullptr;
    // The held marker is of the wrong kind when a cell marker is wanted and a photo marker is
    // held, or the reverse; it is then destroyed, and pointers returned earlier become invalid.
    // Otherwise it is reused.
    if (m_selectionMarker && wantCell == holdsPhotoMarker)
        m_selectionMarker.reset();
    if (!m_selectionMarker)
        m_selectionMarker = view.cropMarkerForView(wantCell ? SelectionMarkerKind::LayoutCell : SelectionMarkerKind::Image);
    updateSelectionMarker();
    return m_selectionMarker.get();
}

void IFLayoutImage::updateSelectionMarker()
{
    SelectionMarker* marker = m_selectionMarker.get();
    if (!marker)
        return;
    const Size content = m_layoutCanvas ? m_layoutCanvas->contentSize() : Size();
    // A cell marker edits the frame within the whole canvas.
    if (dynamic_cast<IFLayoutCellMarker*>(marker)) {
        marker->setCanMove(true);
        marker->setCanResize(true);
        marker->setSelectedRect(m_frame);
        marker->setAngle(m_angle);
        if (m_keepAspectRatio) {
            marker->setKeepAspectRatio(true);
            if (!m_cgImage.isNull())
                marker->setAspectRatio(m_imageAspectRatio);
        }
        marker->setMaximumSize(content);
        const Rect bounds(0, 0, content.width, content.height);
        marker->setOuterBoundsRect(bounds);
        auto guides = std::make_shared<IFSelectionGuides>();
        guides->addGuidesForRect(bounds, true);
        if (m_layoutCanvas)
            m_layoutCanvas->addGuidesForLayoutImage(*this, *guides);
        marker->setSelectionGuides(std::move(guides));
        return;
    }
    // The photo marker selects the photo's rectangle and has the cell as its outer bounds; it pans
    // without resizing.
    marker->setCanResize(false);
    marker->setAngle(m_angle);
    marker->setSelectedRect(m_imageFrame);
    marker->setOuterBoundsRect(m_frame);
}

void IFLayoutImage::selectionMarkerChanged(SelectionMarker* marker)
{
    if (!marker)
        return;
    auto* cellMarker = dynamic_cast<IFLayoutCellMarker*>(marker);
    // Both the marker passed in and the one held must be cell markers, so a late call from a cell
    // marker already replaced by a photo marker changes nothing in the frame.
    if (cellMarker && dynamic_cast<IFLayoutCellMarker*>(m_selectionMarker.get())) {
        const Rect selected = marker->selectedRect();
        // Checked before m_frame is overwritten; the rebuild waits until the drag ends.
        if (selected.size != m_frame.size)
            m_liveUpdateDirty = true;
        m_frame = selected;
        m_angle = quarterDegrees(cellMarker->angle());
        Q_EMIT angleChanged();
        if (m_presetCell && m_layoutCanvas) {
            // The inverse of the layout pass's placement of a floating cell.
            const Size content = m_layoutCanvas->contentSize();
            const Size border = m_layoutCanvas->canvasBorder();
            // A floating cell stores its centre as a fraction of the usable area. With content
            // 1000 wide and a border of 20 this is 960: a centre at 500 gives (500 - 20) / 960 =
            // 0.5, and a width of 240 gives 0.25. The border must leave a positive area, as both
            // lengths are divisors.
            const double aw = content.width - 2 * border.width;
            const double ah = content.height - 2 * border.height;
            const Point centre = cellMarker->center();
            m_presetCell->setSize({m_frame.size.width / aw, m_frame.size.height / ah});
            m_presetCell->setOffset({(centre.x - border.width) / aw, (centre.y - border.height) / ah});
            m_presetCell->setAngle(m_angle);
        }
        // Comes after the preset cell is written, because the announced values are read from it.
        announceCellValues();
        if (m_layoutCanvas)
            m_layoutCanvas->setLayoutEdited();
    } else if (auto* photoMarker = dynamic_cast<SelectionMarkerImage*>(marker)) {
        // Only the pan changes here; updateLayout below moves the photo's rectangle to match.
        m_imagePosition = {double(photoMarker->horizontalOffset()), double(photoMarker->verticalOffset())};
    }
    updateLayout();
}

bool IFLayoutImage::containsPoint(const Point& point) const
{
    if (m_angle == 0)
        return m_frame.contains(point);
    // The drawing turns the frame by −angle about its centre; turning the point back by +angle
    // puts it in the unturned frame.
    const Point c = m_frame.center();
    const double a = m_angle * kRadiansPerDegree;
    const double dx = point.x - c.x, dy = point.y - c.y;
    // For a frame of 200 by 100 centred on the origin and turned by 90 degrees, the point (0, 80)
    // goes back to (-80, 0), which lies inside; unturned it would have been outside.
    const Point back(c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a));
    return m_frame.contains(back);
}

QPainterPath IFLayoutImage::selectionPath() const
{
    const Point c = m_frame.center();
    // The same turn as in drawInContext, so the outline follows the cell as drawn.
    const double a = -m_angle * kRadiansPerDegree;
    const auto turned = [&](double x, double y) {
        const double dx = x - c.x, dy = y - c.y;
        return QPointF(c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a));
    };
    QPainterPath path;
    path.moveTo(turned(m_frame.minX(), m_frame.minY()));
    path.lineTo(turned(m_frame.maxX(), m_frame.minY()));
    path.lineTo(turned(m_frame.maxX(), m_frame.maxY()));
    path.lineTo(turned(m_frame.minX(), m_frame.maxY()));
    path.closeSubpath();
    return path;
}

void IFLayoutImage::selectionWillStartLiveUpdate()
{
    // While this is set, drawing leaves out the shadow and interpolation, and a new zoom does not
    // rebuild the picture.
    m_inLiveUpdate = true;
}

void IFLayoutImage::selectionDidEndLiveUpdate()
{
    m_inLiveUpdate = false;
    // A resize or zoom noted during the drag becomes a real rebuild now, and the canvas is then
    // told of the change. A drag that only moved the cell keeps its picture.
    if (m_liveUpdateDirty)
        m_imageDirty = true;
    m_liveUpdateDirty = false;
    canvasLayoutChanged();
}
