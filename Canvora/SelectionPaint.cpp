/*
 * Paints brush strokes into a mask kept in two copies, one at full size and one at the display
 * scale. A press opens a stroke in both, each drag adds a segment to both through paintSegment,
 * and the release folds the stroke into each mask's own pixels. While it is being painted, a
 * stroke is held apart from the mask and laid afresh over the mask as it was at the press. Content
 * size and scale rebuild the copies: the display copy is always derived from the full one.
 */
#include "SelectionPaint.h"

#include "IFBlendMaxAlpha.h"
#include "IFFilterMaking.h"
#include "IFPaintBrushFilter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Erasing lays white over the mask; it does not lower the mask's alpha.
const ci::Color kPaintColor(0, 0, 0, 1);
const ci::Color kEraseColor(1, 1, 1, 1);

Rect unionOf(const Rect& a, const Rect& b)
{
    // An empty rectangle counts as nothing. Otherwise the empty bounds at the start of a stroke
    // would pull the union to the origin: a dab at (100, 100) sized 20 by 20 would give 120 by 120
    // from (0, 0).
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    const double minX = std::min(a.minX(), b.minX()), minY = std::min(a.minY(), b.minY());
    return Rect(minX, minY, std::max(a.maxX(), b.maxX()) - minX, std::max(a.maxY(), b.maxY()) - minY);
}

// A transparent mask over the accumulator's extent, with the image's pixels where it has them.
std::unique_ptr<ci::ImageAccumulator> accumulatorWith(const Rect& extent, const ci::Image& image)
{
    std::unique_ptr<ci::ImageAccumulator> pixels = ci::ImageAccumulator::make(extent);
    if (pixels && !image.isNull())
        pixels->setImage(image);
    return pixels;
}

}  // namespace

SelectionPaint::MaskCopy::MaskCopy()
    : brush(ci::Filter::filterWithName(QString::fromLatin1(IFPaintBrushFilter::kClassName))),
      merge(ci::Filter::filterWithName(QString::fromLatin1(IFBlendMaxAlpha::kFilterName))),
      over(ifFilterWithDefaults("CISourceOverCompositing"))
{
}

void SelectionPaint::MaskCopy::beginStroke()
{
    if (stroke)
        stroke->clear();
    // The mask as it stands now is what the whole stroke will be laid over, so this has to run
    // before the first segment.
    strokeBase = mask;
    strokeBounds = Rect();
}

void SelectionPaint::MaskCopy::paint(const Point& a, const Point& b, double width, double feather, double opacity,
                                     const ci::Color& color, bool strokeOnly)
{
    // With a filter or the stroke buffer missing, painting does nothing and the mask keeps its
    // content.
    if (!stroke || !brush || !merge || !over)
        return;
    brush->setValue(a, QStringLiteral("inputPoint1"));
    brush->setValue(b, QStringLiteral("inputPoint2"));
    brush->setValue(width, QStringLiteral("inputWidth"));
    brush->setValue(double(float(feather)), QStringLiteral("inputFeather"));
    brush->setValue(double(float(opacity)), QStringLiteral("inputOpacity"));
    brush->setValue(color, QStringLiteral("inputColor"));
    const Rect region = IFPaintBrushFilter::regionOfSegment(a, b, width);
    // The segment is merged with the stroke so far, not with the mask, so the stroke can still be
    // laid over its base as one piece.
    merge->setValue(brush->outputImage(), QStringLiteral("inputImage"));
    merge->setValue(stroke->image(), QStringLiteral("inputBackgroundImage"));
    // Only the segment's pixels change: the stroke elsewhere stays as it is.
    stroke->setImage(merge->outputImage(), region);
    // Cut to the buffer's extent, so a segment wholly outside the picture adds nothing for
    // endStroke to write.
    strokeBounds = unionOf(strokeBounds, region.intersection(stroke->extent()));
    const ci::Image painted = stroke->image();
    if (strokeOnly) {
        // Shows the stroke alone for now. strokeBase is untouched, so endStroke still puts the
        // stroke over the earlier mask.
        mask = painted;
        return;
    }
    over->setValue(painted, QStringLiteral("inputImage"));
    // The base is the mask from before the stroke, since the current mask already contains the
    // earlier segments. Laying a half-opaque stroke over itself would raise its alpha from 0.5 to
    // 0.75, and further with every drag event.
    over->setValue(strokeBase, QStringLiteral("inputBackgroundImage"));
    mask = over->outputImage();
}

void SelectionPaint::MaskCopy::endStroke()
{
    // Empty bounds mean no segment touched the mask since the last begin or end, so a second call
    // has nothing to do.
    if (!stroke || !pixels || !over || strokeBounds.isEmpty())
        return;
    over->setValue(stroke->image(), QStringLiteral("inputImage"));
    over->setValue(strokeBase, QStringLiteral("inputBackgroundImage"));
    // The stroke becomes part of the mask's own pixels, so strokes never pile up as a chain.
    pixels->setImage(over->outputImage(), strokeBounds);
    mask = pixels->image();
    strokeBase = mask;
    // Only the bounds are reset here. The stroke buffer keeps its pixels until beginStroke clears
    // it, so each new stroke has to open with that call or the old one would be laid down again.
    strokeBounds = Rect();
}

std::unique_ptr<SelectionPaint> SelectionPaint::cropMarkerForView(SelectionMarkerTarget* view)
{
    return std::unique_ptr<SelectionPaint>(new SelectionPaint(view));
}

// The comma expression registers both custom filters while the base's argument is evaluated,
// before the members are constructed. The mask copies look the filters up by name in their
// constructors, so registering them in the body would come too late.
SelectionPaint::SelectionPaint(SelectionMarkerTarget* view)
    : SelectionMarker((IFPaintBrushFilter::registerFilter(), IFBlendMaxAlpha::registerFilter(), view)),
      m_clampFilter(ifFilterWithDefaults("CIAffineClamp")),
      m_cropFilter(ifFilterWithDefaults("CICrop"))
{
    setCanMove(false);
    setCanSelect(true);
    setCanResize(false);
    setHideHUDOnMouseUp(true);
    setContinuous(true);
    // The tool never leaves selecting, so the canvas hands it every press and release.
    setTrackingMode(trackingModeSelecting);
    // Any non-empty rectangle serves here: the canvas hands an object's frame to a marker whose
    // selection is empty at a press.
    setSelectedRect(Rect(0, 0, 1, 1));
    if (m_full.brush) {
        // Starting values only, since paint sets all three again for every segment.
        m_full.brush->setValue(kPaintColor, QStringLiteral("inputColor"));
        m_full.brush->setValue(0.0, QStringLiteral("inputWidth"));
        m_full.brush->setValue(m_brushFeather, QStringLiteral("inputFeather"));
    }
}

SelectionPaint::~SelectionPaint() = default;

// --- The mask

ci::Image SelectionPaint::maskImageAtScale(double scale) const
{
    // Scales match when they round to the same whole percent: 0.501 is served by a copy made at
    // 0.5, while 0.51 gets a null image.
    if (std::lround(float(100 * m_maskScale)) != std::lround(float(100 * scale)))
        return {};
    return m_scaled.mask;
}

void SelectionPaint::setContentSize(const Size& size)
{
    // The base has to know the new size first, because setBrushRadius below takes its upper limit
    // from contentSize.
    SelectionMarker::setContentSize(size);
    const Rect extent(0, 0, size.width, size.height);
    // An unchanged size returns early and so leaves the mask and a stroke in progress alone.
    if (!m_full.mask.isNull() && m_full.mask.extent() == extent)
        return;
    // The old mask is carried over from the origin: going from 100 to 200 wide keeps the left half
    // and leaves the right half transparent.
    m_full.pixels = accumulatorWith(extent, m_full.mask);
    m_full.mask = m_full.pixels ? m_full.pixels->image() : ci::Image();
    m_full.stroke = ci::ImageAccumulator::make(extent);
    // Makes the carried-over mask the base for painting, in place of one of the old size.
    m_full.beginStroke();
    // A smaller picture may not take the brush it had.
    setBrushRadius(m_brushRadius);
    updateScaledMask();
}

void SelectionPaint::setContentScale(double scale)
{
    if (scale != m_maskScale) {
        // Stored before the rebuild, which reads it.
        m_maskScale = scale;
        updateScaledMask();
    }
    SelectionMarker::setContentScale(scale);
}

void SelectionPaint::updateScaledMask()
{
    // Written as a negation so that a NaN scale is caught too. The fresh copy has no stroke
    // buffer, so painting into it does nothing until a valid size and scale arrive.
    if (m_full.mask.isNull() || !(m_maskScale > 0)) {
        m_scaled = MaskCopy();
        return;
    }
    const Size full = m_full.mask.extent().size;
    // The buffer is rounded up and the crop below is rounded down: a width of 101 at 0.5 is 50.5,
    // giving a buffer 51 wide with 50 columns of picture.
    const Rect extent(0, 0, std::ceil(float(full.width * m_maskScale)), std::ceil(float(full.height * m_maskScale)));
    ci::Image reduced;
    if (m_clampFilter && m_cropFilter) {
        m_clampFilter->setValue(m_full.mask, QStringLiteral("inputImage"));
        // Clamping repeats the edge pixels outwards, so scaling does not blend the border with
        // transparency. The result has no bounds, hence the crop.
        m_clampFilter->setValue(foundation::AffineTransform::makeScale(m_maskScale, m_maskScale), QStringLiteral("inputTransform"));
        m_cropFilter->setValue(m_clampFilter->outputImage(), QStringLiteral("inputImage"));
        m_cropFilter->setValue(Rect(0, 0, std::floor(float(full.width * m_maskScale)), std::floor(float(full.height * m_maskScale))),
                               QStringLiteral("inputRectangle"));
        reduced = m_cropFilter->outputImage();
    }
    m_scaled.pixels = accumulatorWith(extent, reduced);
    m_scaled.mask = m_scaled.pixels ? m_scaled.pixels->image() : ci::Image();
    m_scaled.stroke = ci::ImageAccumulator::make(extent);
    // Any stroke in progress on the display copy starts afresh from the newly reduced mask.
    m_scaled.beginStroke();
}

// --- The brush

double SelectionPaint::maximumBrushWidth() const
{
    const double side = std::max(contentSize().width, contentSize().height);
    // Never below the minimum, so a tiny picture still leaves setBrushRadius a valid range.
    return side >= kMinimumBrushWidth ? side : kMinimumBrushWidth;
}

void SelectionPaint::setBrushRadius(double width)
{
    if (!std::isfinite(width))
        return;
    const bool sized = contentSize().width > 0 || contentSize().height > 0;
    // The value is the brush's full width, as paint and cursorForBrush use it. Before a content
    // size is known there is no upper limit, as the maximum would then shrink every brush to the
    // minimum; setContentSize applies the limit later.
    m_brushRadius = std::max(kMinimumBrushWidth, sized ? std::min(width, maximumBrushWidth()) : width);
}

void SelectionPaint::setBrushFeather(double feather)
{
    // The finite test is needed because std::clamp lets NaN through.
    if (std::isfinite(feather))
        m_brushFeather = std::clamp(feather, 0.0, 1.0);
}

void SelectionPaint::setBrushOpacity(double opacity)
{
    if (std::isfinite(opacity))
        m_brushOpacity = std::clamp(opacity, 0.0, 1.0);
}

void SelectionPaint::paintSegment(const Point& from, const Point& to, bool strokeOnly)
{
    const ci::Color color = m_eraseBrush ? kEraseColor : kPaintColor;
    m_full.paint(from, to, m_brushRadius, m_brushFeather, m_brushOpacity, color, strokeOnly);
    // The display copy is the same stroke at its scale; the feather is a fraction of the width and
    // so scales with it. It always shows the stroke over the mask.
    const double s = m_maskScale;
    // At scale 0.25 a segment from (100, 40) to (200, 40) of width 80 becomes (25, 10) to (50, 10)
    // of width 20.
    m_scaled.paint(Point(from.x * s, from.y * s), Point(to.x * s, to.y * s), m_brushRadius * s, m_brushFeather, m_brushOpacity,
                   color, false);
}

void SelectionPaint::paintLineFromPoint(const Point& from, const Point& to) { paintSegment(from, to, false); }

// --- Tracking

bool SelectionPaint::mouseDownInHandle(const appkit::InputEvent&) { return true; }

void SelectionPaint::mouseDown(const appkit::InputEvent& event)
{
    const Point p = locationOfEvent(event);
    m_lastLocation = p;
    m_full.beginStroke();
    m_scaled.beginStroke();
    if (m_lineModeEnabled) {
        // The first press only records where the line starts.
        if (m_previousPoint)
            paintLineFromPoint(*m_previousPoint, p);
        // Replaced only after the line is drawn, so that each press continues from the one before
        // and a chain of lines results.
        m_previousPoint = p;
        return;
    }
    // Without this, the dab below would become a line from the end of the previous stroke.
    m_previousPoint = p;
    // A press alone lays one dab of the brush.
    mouseDragged(event);
}

void SelectionPaint::mouseDragged(const appkit::InputEvent& event)
{
    const Point p = locationOfEvent(event);
    // With no earlier point the segment has zero length and paints a dab. While Command is held,
    // the full mask shows only the current stroke until the release.
    paintSegment(m_previousPoint.value_or(p), p, event.hasModifier(appkit::kCommandKeyMask));
    m_previousPoint = p;
}

void SelectionPaint::mouseUp(const appkit::InputEvent&)
{
    // The last point is kept after the release, so a later press in line mode can start from it.
    m_full.endStroke();
    m_scaled.endStroke();
}

// --- Keys and cursor

bool SelectionPaint::keyDown(const appkit::InputEvent& event)
{
    switch (event.firstCharacter()) {
    // Opacity does not show in the cursor, so these two cases return without refreshing it.
    case u'-': setBrushOpacity(std::max(0.0, m_brushOpacity - 0.05)); return true;
    case u'=': setBrushOpacity(std::min(1.0, m_brushOpacity + 0.05)); return true;
    // The size keys do not cancel each other exactly: 100 becomes 90, and then 99.
    case u'[': setBrushRadius(m_brushRadius * 0.9); break;
    case u']': setBrushRadius(m_brushRadius * 1.1); break;
    case u'{': setBrushFeather(std::max(0.0, m_brushFeather - 0.05)); break;
    case u'}': setBrushFeather(std::min(1.0, m_brushFeather + 0.05)); break;
    default: return false;
    }
    invalidateCursor();
    return true;
}

void SelectionPaint::flagsChanged(const appkit::InputEvent& event)
{
    // Both flags follow the keys independently, so Shift with Option erases along straight lines.
    m_lineModeEnabled = event.hasModifier(appkit::kShiftKeyMask);
    m_eraseBrush = event.hasModifier(appkit::kOptionKeyMask);
}

void SelectionPaint::invalidateCursor()
{
    if (SelectionMarkerTarget* view = target())
        view->invalidateCursorRects();
}

appkit::Cursor SelectionPaint::cursorForBrush() const
{
    // The brush's diameter in view points, so the outline grows with the zoom.
    const double d = m_brushRadius * transformationScale();
    const double side = d + 4;
    // A brush wider than a cursor can show gets the crosshair, never a huge image.
    if (!(side <= appkit::Cursor::kMaximumImageSide))
        return appkit::Cursor::Shape::Crosshair;
    const int pixels = int(std::ceil(side));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Centres the circle on a half pixel: a diameter of 20 gives a side of 24, a centre at 12.5
    // and a hot spot at 12.
    const double q = double(std::floor(float(side / 2)) + 0.5f);
    {
        // The inner scope ends the painter before the image is handed on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgbF(0.25f, 0.25f, 0.25f, 1.0f), 0.5));
        // A dark ring half a point inside a light one, so the outline shows against light and dark
        // pictures alike.
        painter.drawEllipse(QPointF(q, q), d / 2 - 0.5, d / 2 - 0.5);
        painter.setPen(QPen(QColor::fromRgbF(0.85f, 0.85f, 0.85f, 1.0f), 0.5));
        painter.drawEllipse(QPointF(q, q), d / 2, d / 2);
    }
    return appkit::Cursor::image(image, QPoint(int(q), int(q)), appkit::Cursor::Shape::Crosshair);
}

void SelectionPaint::resetCursorRectsForView(SelectionMarkerTarget& view)
{
    const Rect visible = view.visibleRect();
    if (!visible.isEmpty())
        view.addCursorRect(visible, cursorForBrush());
}
