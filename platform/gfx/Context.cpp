/*
 * Draws paths, images, gradients and transparency layers onto its own bitmap or a caller's
 * QPainter, under a stack of graphics states. Path and clip points become y-down pixel coordinates
 * when added, so later CTM changes leave them in place. Whole-pixel fills, rectangle outlines and
 * unscaled images first try a direct write; otherwise draw() paints straight onto the target or
 * into an off-screen shape, which composite() merges with shadow, mask and custom modes. An open
 * layer takes the drawing until endTransparencyLayer() composites it. Background writes into the
 * bitmap are waited for, or fills queued behind them, so later drawing stays on top.
 */
#include "gfx/Context.h"

#include <QColorSpace>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "foundation/Log.h"
#include "gfx/Argb32Scratch.h"
#include "gfx/Blend.h"
#include "gfx/ColorConversion.h"
#include "gfx/DrawingLayer.h"
#include "gfx/Gradient.h"
#include "gfx/ParallelRows.h"
#include "gfx/PixelMemory.h"
#include "gfx/PixelBlit.h"
#include "gfx/ShadowBlur.h"
#include "gfx/WrittenRows.h"

namespace gfx {

using foundation::AffineTransform;
using foundation::Point;
using foundation::Rect;
using foundation::Size;

// A mask clip: coverage (grey, white shows) over a rectangle of context pixels; nothing shows
// outside the rectangle.
struct Context::MaskClip {
    // Same size as rect, one coverage value per context pixel. It stays null when rect is empty;
    // clipBox() is then empty too, so drawing stops before reading it.
    QImage coverage;  // Grayscale8 or Grayscale16
    QRect rect;       // context pixels
};

// A transparency layer: premultiplied RGB pixels over a rectangle of context pixels.
struct Context::Layer {
    QImage image;
    QPoint origin;
    QRect dirty;  // context pixels drawn into so far
    size_t stateDepth = 0;
};

namespace {

// Modes that Blend handles end in the default case, but on our own images Blend::composite() does
// them instead. On a caller's painter, where pixel-by-pixel blending is not used, they draw as
// Normal.
QPainter::CompositionMode qtMode(BlendMode m)
{
    switch (m) {
    case BlendMode::Normal: return QPainter::CompositionMode_SourceOver;
    case BlendMode::Multiply: return QPainter::CompositionMode_Multiply;
    case BlendMode::Screen: return QPainter::CompositionMode_Screen;
    case BlendMode::Overlay: return QPainter::CompositionMode_Overlay;
    case BlendMode::Darken: return QPainter::CompositionMode_Darken;
    case BlendMode::Lighten: return QPainter::CompositionMode_Lighten;
    case BlendMode::ColorDodge: return QPainter::CompositionMode_ColorDodge;
    case BlendMode::ColorBurn: return QPainter::CompositionMode_ColorBurn;
    case BlendMode::SoftLight: return QPainter::CompositionMode_SoftLight;
    case BlendMode::HardLight: return QPainter::CompositionMode_HardLight;
    case BlendMode::Difference: return QPainter::CompositionMode_Difference;
    case BlendMode::Exclusion: return QPainter::CompositionMode_Exclusion;
    case BlendMode::Clear: return QPainter::CompositionMode_Clear;
    case BlendMode::Copy: return QPainter::CompositionMode_Source;
    case BlendMode::SourceIn: return QPainter::CompositionMode_SourceIn;
    case BlendMode::SourceOut: return QPainter::CompositionMode_SourceOut;
    case BlendMode::SourceAtop: return QPainter::CompositionMode_SourceAtop;
    case BlendMode::DestinationOver: return QPainter::CompositionMode_DestinationOver;
    case BlendMode::DestinationIn: return QPainter::CompositionMode_DestinationIn;
    case BlendMode::DestinationOut: return QPainter::CompositionMode_DestinationOut;
    case BlendMode::DestinationAtop: return QPainter::CompositionMode_DestinationAtop;
    case BlendMode::XOR: return QPainter::CompositionMode_Xor;
    case BlendMode::PlusLighter: return QPainter::CompositionMode_Plus;
    default: return QPainter::CompositionMode_SourceOver;  // the custom modes
    }
}

QRectF toQRect(const Rect& r)
{
    const Rect s = r.standardized();
    return QRectF(s.origin.x, s.origin.y, s.size.width, s.size.height);
}

// Modes whose result does not reduce to the destination where the source is transparent: for
// them the global alpha must scale the source itself (QPainter's opacity acts as coverage,
// which would keep part of the destination).
bool alphaScalesSource(BlendMode m)
{
    // Take Copy at alpha 0.5 over opaque red: opacity as coverage would leave half the red in
    // place, while scaling the source gives a half-transparent source pixel with no red left.
    return m == BlendMode::Clear || m == BlendMode::Copy || m == BlendMode::SourceIn || m == BlendMode::SourceOut
        || m == BlendMode::DestinationIn || m == BlendMode::DestinationAtop;
}

// The part `from` of a working-format image, its rows copied on several threads (the pieces a
// mask applies to can be full-size shadows).
QImage copyPart(const QImage& src, const QRect& from)
{
    // Other formats go to QImage::copy(). The fast way needs `from` to lie inside src, because the
    // row copies below do no bounds checks.
    if (src.format() != QImage::Format_RGBA8888_Premultiplied && src.format() != QImage::Format_RGBA64_Premultiplied)
        return src.copy(from);
    QImage part(from.size(), src.format());
    if (part.isNull())
        return part;
    const size_t rowBytes = size_t(from.width()) * size_t(src.depth() / 8);
    const size_t xBytes = size_t(from.x()) * size_t(src.depth() / 8);
    // Non-const bits() may detach, so it is called once here and the worker threads use the plain
    // pointer and stride; calling it inside the workers would race.
    uchar* to = part.bits();
    const size_t toStride = size_t(part.bytesPerLine());
    const uchar* bits = src.constBits();
    const size_t stride = size_t(src.bytesPerLine());
    ParallelRows::run(from.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            std::memcpy(to + size_t(y) * toStride, bits + size_t(from.y() + y) * stride + xBytes, rowBytes);
    });
    return part;
}

// Scales a premultiplied RGBA image's pixels in `rect` by per-pixel coverage (grey image,
// `covOrigin` its top-left in the same coordinates as `imgOrigin`).
template <typename T, typename C>
void multiplyByCoverage(QImage& img, QPoint imgOrigin, const QRect& rect, const QImage& cov, QPoint covOrigin)
{
    constexpr unsigned kC = std::numeric_limits<C>::max();
    uchar* bits = img.bits();  // detaches once, before the worker threads write rows
    const size_t stride = size_t(img.bytesPerLine());
    const uchar* covBits = cov.constBits();
    const size_t covStride = size_t(cov.bytesPerLine());
    ParallelRows::run(rect.height(), [&](int begin, int end) {
        for (int y = rect.top() + begin; y < rect.top() + end; ++y) {
            // Rows and columns are given in shared coordinates; taking off each image's own origin
            // gives the index into its memory, with four samples to a pixel on the image side and
            // one on the mask side.
            T* p = reinterpret_cast<T*>(bits + size_t(y - imgOrigin.y()) * stride) + 4 * (rect.left() - imgOrigin.x());
            const C* c = reinterpret_cast<const C*>(covBits + size_t(y - covOrigin.y()) * covStride)
                + (rect.left() - covOrigin.x());
            for (int x = rect.left(); x <= rect.right(); ++x, p += 4, ++c) {
                const unsigned m = *c;
                if (m == kC)
                    continue;
                // The four channels scale together, alpha included, to keep the pixel
                // premultiplied. Division truncates: 200 under coverage 128 of 255 becomes 25600 /
                // 255 = 100.
                for (int i = 0; i < 4; ++i)
                    p[i] = T((unsigned long long)(p[i]) * m / kC);
            }
        }
    });
}

void applyCoverage(QImage& img, QPoint imgOrigin, const QImage& cov, QPoint covOrigin)
{
    // Outside the coverage image nothing shows.
    const QRect imgRect(imgOrigin, img.size());
    const QRect covRect(covOrigin, cov.size());
    const QRect overlap = imgRect.intersected(covRect);
    QPainter clearer;
    // An image over columns 0 to 99 with coverage over 20 to 59 has columns 0 to 19 and 60 to 99
    // cleared here, and the middle scaled below.
    if (overlap != imgRect) {
        QRegion outside = QRegion(imgRect).subtracted(QRegion(overlap));
        clearer.begin(&img);
        clearer.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& r : outside)
            clearer.fillRect(r.translated(-imgOrigin), Qt::transparent);
        // The painter must let go of the image before multiplyByCoverage() takes its raw bits.
        clearer.end();
    }
    if (overlap.isEmpty())
        return;
    const bool deep = img.format() == QImage::Format_RGBA64_Premultiplied;
    const bool deepCov = cov.format() == QImage::Format_Grayscale16;
    if (deep && deepCov)
        multiplyByCoverage<quint16, quint16>(img, imgOrigin, overlap, cov, covOrigin);
    else if (deep)
        multiplyByCoverage<quint16, quint8>(img, imgOrigin, overlap, cov, covOrigin);
    else if (deepCov)
        multiplyByCoverage<quint8, quint16>(img, imgOrigin, overlap, cov, covOrigin);
    else
        multiplyByCoverage<quint8, quint8>(img, imgOrigin, overlap, cov, covOrigin);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Making contexts

Context::Context(int width, int height, int bpc, ColorSpace space, bool hasAlpha)
    : m_width(width), m_height(height), m_bitsPerComponent(bpc), m_space(std::move(space)), m_hasAlpha(hasAlpha)
{
    m_stack.emplace_back();
    State& s = state();
    s.fillColor = Color(ColorSpace::deviceGray(), {0, 1});
    s.strokeColor = s.fillColor;
}

Context::~Context()
{
    // The writers hold the bitmap's address: they end before the pixels go. A write handed out with an
    // image is held by that image, with the pixels.
    for (PendingWrite& write : m_pendingWrites)
        write.finish();
}

std::unique_ptr<Context> Context::makeBitmap(int width, int height, int bitsPerComponent, const ColorSpace& space,
                                             bool hasAlpha)
{
    // The shift binds tighter than the comparison, so each side may be up to 65536 pixels. The
    // checks run before anything is allocated.
    const bool sizeOK = width > 0 && height > 0 && width <= 1 << 16 && height <= 1 << 16;
    const bool depthOK = bitsPerComponent == 8 || bitsPerComponent == 16;
    const bool spaceOK = space.model() == ColorSpace::Model::RGB || space.model() == ColorSpace::Model::Gray;
    if (!sizeOK || !depthOK || !spaceOK) {
        foundation::logMessage("Context: cannot make a %dx%d bitmap at %d bits in %@",
                               {width, height, bitsPerComponent, space.name()});
        return nullptr;
    }
    const bool gray = space.model() == ColorSpace::Model::Gray;
    // Grey formats have no alpha channel, so hasAlpha is dropped for them; clearRect() then paints
    // black rather than transparent.
    std::unique_ptr<Context> c(new Context(width, height, bitsPerComponent, space, hasAlpha && !gray));
    const QImage::Format format = Image::formatFor(gray, bitsPerComponent);
    if (c->m_hasAlpha || gray) {
        // Transparent and grey black are all zero bytes: memory that comes zeroed from the system
        // needs no clearing pass, and its pages are only touched by what is drawn.
        c->m_bitmap = PixelMemory::makeZeroedImage(width, height, format);
    } else {
        c->m_bitmap = QImage(width, height, format);
        if (!c->m_bitmap.isNull())
            c->m_bitmap.fill(Qt::black);
    }
    if (c->m_bitmap.isNull()) {
        foundation::logMessage("Context: no memory for a %dx%d bitmap", {width, height});
        return nullptr;
    }
    return c;
}

std::unique_ptr<Context> Context::makeForPainter(QPainter& painter, int width, int height, const ColorSpace& space)
{
    if (!painter.isActive() || width <= 0 || height <= 0)
        return nullptr;
    // The bitmap stays null here and the painter is borrowed, so it must stay active and outlive
    // the context. Without a space the display space is used.
    std::unique_ptr<Context> c(new Context(width, height, 8, space.isNull() ? ColorSpace::display() : space, true));
    c->m_painter = &painter;
    // Captured once: later draws set the world transform back to this value, so the caller moving
    // the painter afterwards does not move what is drawn.
    c->m_painterBase = painter.worldTransform();  // e.g. a widget's offset inside its window
    return c;
}

QImage& Context::bitmap()
{
    finishPendingWrites();
    return m_bitmap;
}

const QImage& Context::bitmap() const
{
    finishPendingWrites();
    return m_bitmap;
}

void Context::addPendingWrite(const QRect& area, foundation::ThreadPool::Pending work, std::shared_ptr<WrittenRows> rows)
{
    // Work already done has its pixels in place and needs no entry. Otherwise `area` must cover
    // what the work writes, because later drawing decides whether to wait by comparing rectangles
    // with it.
    if (work.isRunning())
        m_pendingWrites.push_back({area, std::move(work), {}, std::move(rows)});
}

void Context::PendingWrite::finish()
{
    // The order matters: the deferred fills were issued after the work started, so they must land
    // on top of its pixels. Clearing the list keeps a second call from filling again.
    work.wait();
    for (const std::function<void()>& fill : fillsAfter)
        fill();
    fillsAfter.clear();
}

void Context::waitForHandedOutRows() const
{
    // Set by makeArrivingImage() when a running write goes away with an image. After one full wait
    // nothing is left to watch, so the pointer is dropped.
    if (m_handedOut) {
        m_handedOut->waitUntilFinished();
        m_handedOut.reset();
    }
}

void Context::finishPendingWrites() const
{
    waitForHandedOutRows();
    for (PendingWrite& write : m_pendingWrites)
        write.finish();
    m_pendingWrites.clear();
}

void Context::finishPendingWritesIn(const QRect& pixels) const
{
    waitForHandedOutRows();
    if (m_pendingWrites.empty())
        return;
    // Writes that miss the rectangle keep running: drawing in rows 200 to 220 does not wait for a
    // write into rows 0 to 99. Those that touch it are finished, queued fills included, and then
    // removed.
    std::erase_if(m_pendingWrites, [&pixels](PendingWrite& write) {
        if (!write.area.intersects(pixels))
            return false;
        write.finish();
        return true;
    });
}

bool Context::fillPixels(const QRect& pixels, quint64 pixel)
{
    // Grey bitmaps are refused before anything is written or queued, so callers can still fall
    // back to draw().
    if (m_bitmap.format() != QImage::Format_RGBA8888_Premultiplied && m_bitmap.format() != QImage::Format_RGBA64_Premultiplied)
        return false;
    waitForHandedOutRows();
    // One value over whole pixels gives the same pixels whenever it is written: where a write is still
    // running, it is written after it, and the rest at once.
    QRegion now(pixels);
    for (PendingWrite& write : m_pendingWrites) {
        // A pixel inside two pending areas is queued behind both writes, so the fill ends up on
        // top whichever write finishes last.
        const QRect inside = pixels.intersected(write.area);
        if (inside.isEmpty())
            continue;
        if (write.rows)
            write.rows->fillAfter(inside, pixel);
        else
            write.fillsAfter.push_back([this, inside, pixel] { PixelBlit::fill(m_bitmap, inside, pixel); });
        // What remains is free of running writes. Filling 100 columns while a write covers the
        // left 40 queues those 40 and fills the other 60 at once.
        now -= inside;
    }
    for (const QRect& part : now)
        PixelBlit::fill(m_bitmap, part, pixel);
    return true;
}

Image Context::makeArrivingImage() const
{
    // Handing over works for one lone write without queued fills whose row tracking spans the full
    // bitmap height. In other cases makeImage() waits for the pixels first.
    if (m_pendingWrites.size() == 1 && !m_bitmap.isNull()) {
        PendingWrite& write = m_pendingWrites.front();
        // The image shares the bitmap: the write goes on into the same pixels, held by the image so
        // that they outlast it, and the context's next write access waits for its rows first.
        if (write.rows && write.fillsAfter.empty() && write.rows->progress()->rows() == m_bitmap.height()) {
            // `write` refers into m_pendingWrites, so its work and progress are taken out before
            // clear() destroys the entry.
            auto writer = std::make_shared<foundation::ThreadPool::Pending>(std::move(write.work));
            m_handedOut = write.rows->progress();
            m_pendingWrites.clear();
            return Image(m_bitmap, m_space, m_handedOut, std::move(writer));
        }
    }
    return makeImage();
}

Image Context::makeImage() const
{
    finishPendingWrites();
    if (m_bitmap.isNull())
        return {};
    return Image(m_bitmap, m_space);
}

// ---------------------------------------------------------------------------------------------
// Graphics state

void Context::saveGState()
{
    m_stack.push_back(m_stack.back());
}

void Context::restoreGState()
{
    // The bottom state is never popped. Inside a layer the floor is higher: with 3 states at its
    // start, beginLayer() saves a fourth, and restores stop at 4 until the layer ends.
    const size_t floor = m_layers.empty() ? 1 : m_layers.back()->stateDepth + 1;
    if (m_stack.size() > floor)
        m_stack.pop_back();
}

void Context::translateCTM(double tx, double ty)
{
    state().ctm = state().ctm.translated(tx, ty);
}

void Context::scaleCTM(double sx, double sy)
{
    state().ctm = state().ctm.scaled(sx, sy);
}

void Context::rotateCTM(double radians)
{
    state().ctm = state().ctm.rotated(radians);
}

void Context::concatCTM(const AffineTransform& t)
{
    state().ctm = t.concat(state().ctm);
}

void Context::setCTM(const AffineTransform& t)
{
    state().ctm = t;
}

Point Context::convertPointToDeviceSpace(Point p) const
{
    return state().ctm.apply(p);
}

Point Context::convertPointToUserSpace(Point p) const
{
    return state().ctm.inverted().apply(p);
}

Size Context::convertSizeToDeviceSpace(Size s) const
{
    return state().ctm.apply(s);
}

Size Context::convertSizeToUserSpace(Size s) const
{
    return state().ctm.inverted().apply(s);
}

Rect Context::convertRectToDeviceSpace(const Rect& r) const
{
    return state().ctm.apply(r);
}

Rect Context::convertRectToUserSpace(const Rect& r) const
{
    return state().ctm.inverted().apply(r);
}

QTransform Context::userToPixelTransform() const
{
    // Device space is y up from the bottom edge; the pixel grid is y down from the top.
    const AffineTransform& t = state().ctm;
    // For a height of 100 and an identity CTM, the user point (10, 20) lands at pixel (10, 80): b
    // and d change sign and ty is taken from the height.
    return QTransform(t.a, -t.b, t.c, -t.d, t.tx, double(m_height) - t.ty);
}

QPointF Context::toPixel(double x, double y) const
{
    return userToPixelTransform().map(QPointF(x, y));
}

QColor Context::toQColor(const Color& c) const
{
    if (c.isNull())
        return QColor(Qt::transparent);
    // Converted into the context's own space, since the target pixels are kept in it. A failed
    // conversion draws nothing visible rather than a wrong colour.
    Color in = c.convertedTo(m_space);
    if (in.isNull())
        return QColor(Qt::transparent);
    const auto& v = in.components();
    const double a = std::clamp(in.alpha(), 0.0, 1.0);
    if (isGray())
        return QColor::fromRgbF(float(v[0]), float(v[0]), float(v[0]), float(a));
    // QColor keeps 16 bits per channel: set them exactly so a 1/65535 step survives.
    auto q16 = [](double x) { return quint16(std::lround(std::clamp(x, 0.0, 1.0) * 65535.0)); };
    return QColor(QRgba64::fromRgba64(q16(v[0]), q16(v[1]), q16(v[2]), q16(a)));
}

void Context::setFillColor(const Color& c)
{
    state().fillColor = c;
    state().fillQ = toQColor(c);
}

void Context::setStrokeColor(const Color& c)
{
    state().strokeColor = c;
    state().strokeQ = toQColor(c);
}

void Context::setRGBFillColor(double r, double g, double b, double a)
{
    setFillColor(Color(ColorSpace::deviceRGB(), {r, g, b, a}));
}

void Context::setRGBStrokeColor(double r, double g, double b, double a)
{
    setStrokeColor(Color(ColorSpace::deviceRGB(), {r, g, b, a}));
}

void Context::setGrayFillColor(double white, double a)
{
    setFillColor(Color(ColorSpace::deviceGray(), {white, a}));
}

void Context::setGrayStrokeColor(double white, double a)
{
    setStrokeColor(Color(ColorSpace::deviceGray(), {white, a}));
}

void Context::setLineWidth(double w)
{
    state().lineWidth = std::max(0.0, w);
}

void Context::setLineCap(LineCap cap)
{
    state().cap = cap;
}

void Context::setLineJoin(LineJoin join)
{
    state().join = join;
}

void Context::setMiterLimit(double limit)
{
    state().miterLimit = limit;
}

void Context::setLineDash(double phase, const std::vector<double>& lengths)
{
    // A pattern of only zeros (or negatives) cannot be drawn: the platform draws solid lines.
    const bool usable = std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; })
        && std::none_of(lengths.begin(), lengths.end(), [](double v) { return v < 0; });
    // {3, 0} counts as usable, while {0, 0}, {4, -1} and an empty list leave an empty pattern,
    // which currentPen() turns into a solid line.
    state().dash = usable ? lengths : std::vector<double>{};
    state().dashPhase = phase;
}

void Context::setAlpha(double alpha)
{
    state().alpha = std::clamp(alpha, 0.0, 1.0);
}

void Context::setBlendMode(BlendMode mode)
{
    state().blendMode = mode;
}

void Context::setBlendMode(int mode)
{
    setBlendMode(mode >= 0 && mode < kBlendModeCount ? BlendMode(mode) : BlendMode::Normal);
}

void Context::setInterpolationQuality(InterpolationQuality q)
{
    state().interpolation = q;
}

void Context::setShouldAntialias(bool on)
{
    state().antialias = on;
}

void Context::setShadow(Size offset, double blur)
{
    setShadowWithColor(offset, blur, Color(ColorSpace::deviceGray(), {0, 1.0 / 3.0}));
}

void Context::setShadowWithColor(Size offset, double blur, const Color& color)
{
    Shadow& s = state().shadow;
    // The offset is kept in device units and the CTM is not applied to it, so scaling the context
    // does not lengthen it.
    s.offset = offset;
    s.blur = std::max(0.0, blur);
    // An invalid QColor means no shadow. A null or fully transparent colour ends up invalid as
    // well, which keeps draw() off the slower off-screen route.
    s.color = color.isNull() ? QColor() : toQColor(color);
    if (s.color.isValid() && s.color.alpha() == 0)
        s.color = QColor();
}

void Context::setTextMatrix(const AffineTransform& t)
{
    state().textMatrix = t;
}

void Context::setCharacterSpacing(double spacing)
{
    state().characterSpacing = spacing;
}

void Context::setTextPosition(double x, double y)
{
    state().textPosition = Point(x, y);
}

// ---------------------------------------------------------------------------------------------
// Paths

void Context::beginPath()
{
    m_path = QPainterPath();
    // Tracked apart from the path, because an empty QPainterPath still reports (0, 0) as its
    // current position.
    m_hasCurrentPoint = false;
}

void Context::moveToPoint(double x, double y)
{
    m_path.moveTo(toPixel(x, y));
    m_hasCurrentPoint = true;
}

void Context::addLineToPoint(double x, double y)
{
    if (!m_hasCurrentPoint) {
        moveToPoint(x, y);
        return;
    }
    m_path.lineTo(toPixel(x, y));
}

void Context::addQuadCurveToPoint(double cpx, double cpy, double x, double y)
{
    // With no current point the curve starts at its first control point instead of at the origin.
    if (!m_hasCurrentPoint)
        moveToPoint(cpx, cpy);
    m_path.quadTo(toPixel(cpx, cpy), toPixel(x, y));
}

void Context::addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y)
{
    if (!m_hasCurrentPoint)
        moveToPoint(cp1x, cp1y);
    m_path.cubicTo(toPixel(cp1x, cp1y), toPixel(cp2x, cp2y), toPixel(x, y));
}

void Context::appendArc(double cx, double cy, double r, double a0, double sweep, bool needMove)
{
    const double sx = cx + r * std::cos(a0);
    const double sy = cy + r * std::sin(a0);
    // A path already under way is joined to the arc's start by a straight line; addArcToPoint()
    // relies on this for the side leading into the corner.
    if (needMove || !m_hasCurrentPoint)
        moveToPoint(sx, sy);
    else
        addLineToPoint(sx, sy);
    // Cubic pieces of at most a quarter turn, built in user space so any transform applies.
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    // A half turn gives exactly 2 pieces; the 1e-9 keeps rounding in the division from making it
    // 3. A zero sweep still makes one piece, so this never divides by zero.
    const double step = sweep / pieces;
    // Control point distance, as a fraction of the radius, that makes a cubic follow a circular
    // arc: about 0.5523 for a quarter turn. A clockwise step is negative and so is k, which turns
    // the control points the right way.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = a0;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        const double c0 = std::cos(a), s0 = std::sin(a), c1 = std::cos(b), s1 = std::sin(b);
        // The control points lie on the tangents, forward from the start and backward from the
        // end. They go through toPixel() one by one, so an unevenly scaled CTM turns the circle
        // into an ellipse.
        m_path.cubicTo(toPixel(cx + r * (c0 - k * s0), cy + r * (s0 + k * c0)),
                      toPixel(cx + r * (c1 + k * s1), cy + r * (s1 - k * c1)), toPixel(cx + r * c1, cy + r * s1));
        a = b;
    }
}

void Context::addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise)
{
    const double twoPi = 2 * std::numbers::pi;
    double sweep = endAngle - startAngle;
    if (clockwise) {
        // Clockwise sweeps must lie between minus one turn and 0. From 0 to a quarter turn the
        // difference is +π/2, and taking off one turn leaves -3π/2, the long way round.
        if (sweep > 0)
            sweep -= std::ceil(sweep / twoPi) * twoPi;
        sweep = std::max(sweep, -twoPi);
    } else {
        if (sweep < 0)
            sweep += std::ceil(-sweep / twoPi) * twoPi;
        sweep = std::min(sweep, twoPi);
    }
    appendArc(x, y, std::fabs(radius), startAngle, sweep, false);
}

void Context::addArcToPoint(double x1, double y1, double x2, double y2, double radius)
{
    if (!m_hasCurrentPoint) {
        moveToPoint(x1, y1);
        return;
    }
    const Point p0 = pathCurrentPoint();
    const double v1x = p0.x - x1, v1y = p0.y - y1;
    const double v2x = x2 - x1, v2y = y2 - y1;
    const double l1 = std::hypot(v1x, v1y), l2 = std::hypot(v2x, v2y);
    const double cross = v1x * v2y - v1y * v2x;
    // The cross product over both lengths is the sine of the corner angle, so the test finds
    // points in a line whatever their scale. Such corners would divide by zero below, by the
    // tangent or by the bisector's length.
    if (radius <= 0 || l1 == 0 || l2 == 0 || std::fabs(cross) < 1e-12 * l1 * l2) {
        addLineToPoint(x1, y1);  // no corner to round
        return;
    }
    const double u1x = v1x / l1, u1y = v1y / l1, u2x = v2x / l2, u2y = v2y / l2;
    const double cosTheta = std::clamp(u1x * u2x + u1y * u2y, -1.0, 1.0);
    const double theta = std::acos(cosTheta);  // angle at the corner between the two sides
    // Distance from the corner to where the circle touches each side. For a right angle and radius
    // 10 it is 10 / tan(45°) = 10, and the centre lies 10 / sin(45°), about 14.1, from the corner
    // along the bisector.
    const double tangent = radius / std::tan(theta / 2);
    const double t1x = x1 + u1x * tangent, t1y = y1 + u1y * tangent;
    const double t2x = x1 + u2x * tangent, t2y = y1 + u2y * tangent;
    double bx = u1x + u2x, by = u1y + u2y;
    const double bl = std::hypot(bx, by);
    bx /= bl;
    by /= bl;
    const double centerDistance = radius / std::sin(theta / 2);
    const double cx = x1 + bx * centerDistance, cy = y1 + by * centerDistance;
    const double a0 = std::atan2(t1y - cy, t1x - cx);
    const double a1 = std::atan2(t2y - cy, t2x - cx);
    // Angles from atan2() jump at ±180°: going from 170° to -170° gives -340°, which the loops
    // below turn into 20°.
    double sweep = a1 - a0;
    // The arc is the short way round (less than a half turn), on the inside of the corner.
    while (sweep > std::numbers::pi)
        sweep -= 2 * std::numbers::pi;
    while (sweep < -std::numbers::pi)
        sweep += 2 * std::numbers::pi;
    appendArc(cx, cy, radius, a0, sweep, false);
}

void Context::addRect(const Rect& rect)
{
    const Rect r = rect.standardized();
    moveToPoint(r.minX(), r.minY());
    addLineToPoint(r.maxX(), r.minY());
    addLineToPoint(r.maxX(), r.maxY());
    addLineToPoint(r.minX(), r.maxY());
    closePath();
}

void Context::addEllipseInRect(const Rect& rect)
{
    const Rect r = rect.standardized();
    const double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    // The same ratio appendArc() works out for a quarter turn, 4/3 · tan(π/8), here for four
    // curves.
    const double k = 0.5522847498307936;
    moveToPoint(cx + rx, cy);
    addCurveToPoint(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    addCurveToPoint(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    addCurveToPoint(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    addCurveToPoint(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    closePath();
}

void Context::closePath()
{
    if (!m_hasCurrentPoint)
        return;
    // The current point stays set: a line added next starts a new subpath from the point where the
    // closed one began.
    m_path.closeSubpath();
}

void Context::addQPainterPath(const QPainterPath& userPath)
{
    m_path.addPath(userToPixelTransform().map(userPath));
    m_hasCurrentPoint = !m_path.isEmpty();
}

bool Context::isPathEmpty() const
{
    // Differs from QPainterPath::isEmpty(), which also calls a path with just a move empty; here a
    // lone move counts as content.
    return m_path.elementCount() == 0;
}

Point Context::pathCurrentPoint() const
{
    if (!m_hasCurrentPoint)
        return {};
    // Uses the CTM of now, not the one in force when the point was added, so the answer fits
    // coordinates the caller would pass next.
    const QPointF p = userToPixelTransform().inverted().map(m_path.currentPosition());
    return Point(p.x(), p.y());
}

Rect Context::pathBoundingBox() const
{
    if (isPathEmpty())
        return Rect::null();
    // The path itself is mapped back before measuring; mapping its pixel box instead would give
    // too large a box under rotation.
    const QRectF b = userToPixelTransform().inverted().map(m_path).boundingRect();
    return Rect(b.x(), b.y(), b.width(), b.height());
}

QPainterPath Context::userPathFromPixels(const QPainterPath& pixelPath, bool* ok) const
{
    bool invertible = false;
    const QTransform inv = userToPixelTransform().inverted(&invertible);
    if (ok)
        *ok = invertible;
    return invertible ? inv.map(pixelPath) : QPainterPath();
}

QPen Context::currentPen() const
{
    const State& s = state();
    QPen pen(s.strokeQ);
    pen.setWidthF(s.lineWidth);
    pen.setCapStyle(s.cap == LineCap::Round ? Qt::RoundCap : s.cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(s.join == LineJoin::Round ? Qt::RoundJoin
                     : s.join == LineJoin::Bevel ? Qt::BevelJoin
                                                 : Qt::SvgMiterJoin);
    pen.setMiterLimit(s.miterLimit);
    if (!s.dash.empty()) {
        // QPen measures dashes in line widths; the platform in user units.
        const double unit = s.lineWidth > 0 ? s.lineWidth : 1;
        QList<qreal> pattern;
        for (double v : s.dash)
            pattern << std::max(v, 1e-6) / unit;
        // QPen wants an even count: {4} becomes {4, 4}, and {1, 2, 3} becomes {1, 2, 3, 1, 2, 3}.
        if (pattern.size() % 2 == 1)
            pattern << pattern;  // an odd list repeats with on and off swapped
        pen.setDashPattern(pattern);
        pen.setDashOffset(s.dashPhase / unit);
    }
    pen.setCosmetic(false);
    return pen;
}

void Context::fillPath()
{
    m_path.setFillRule(Qt::WindingFill);
    fillPixelPath(m_path);
    beginPath();
}

void Context::eoFillPath()
{
    m_path.setFillRule(Qt::OddEvenFill);
    fillPixelPath(m_path);
    beginPath();
}

void Context::strokePath()
{
    bool ok = false;
    // Back to user space, because line width and dashes are in user units and must go through the
    // CTM with the path. Without an inverse nothing is stroked, yet the path is still used up.
    QPainterPath user = userPathFromPixels(m_path, &ok);
    if (ok)
        strokeUserPath(user);
    beginPath();
}

void Context::drawPath(PathDrawingMode mode)
{
    const QPainterPath saved = m_path;
    switch (mode) {
    case PathDrawingMode::Fill:
        fillPath();
        return;
    case PathDrawingMode::EOFill:
        eoFillPath();
        return;
    case PathDrawingMode::Stroke:
        strokePath();
        return;
    case PathDrawingMode::FillStroke:
    case PathDrawingMode::EOFillStroke:
        m_path.setFillRule(mode == PathDrawingMode::EOFillStroke ? Qt::OddEvenFill : Qt::WindingFill);
        fillPixelPath(m_path);
        // fillPixelPath() does not use up the path, so the stroke can follow. The copy brings back
        // the fill rule the path had before.
        m_path = saved;
        strokePath();
        return;
    }
}

void Context::clip()
{
    QPainterPath p = m_path;
    p.setFillRule(Qt::WindingFill);
    // Each entry narrows the ones before it and stays until its state is popped. An empty path has
    // an empty bounding box and so clips everything away.
    state().clips.push_back(p);
    beginPath();
}

void Context::eoClip()
{
    QPainterPath p = m_path;
    p.setFillRule(Qt::OddEvenFill);
    state().clips.push_back(p);
    beginPath();
}

void Context::clipToRect(const Rect& r)
{
    QPainterPath p;
    p.addRect(toQRect(r));
    state().clips.push_back(userToPixelTransform().map(p));
}

QRect Context::clipBox() const
{
    // Bounds of the clip rounded outward, not its exact shape: a path from 10.2 to 19.5 counts as
    // pixels 10 to 19. This sizes the work, and applyClip() does the exact path clipping.
    QRect box(0, 0, m_width, m_height);
    for (const QPainterPath& p : state().clips)
        box = box.intersected(p.boundingRect().toAlignedRect());
    if (state().mask)
        box = box.intersected(state().mask->rect);
    return box;
}

namespace {

bool isWhole(double v)
{
    return std::fabs(v - std::round(v)) < 1e-9;
}

// The whole-pixel rectangle `r` covers exactly, if it lies on the pixel grid.
bool wholePixels(const QRectF& r, QRect* out)
{
    // A box from 10 to 20 gives pixels 10 to 19: a QRect built from two points includes both
    // corners, hence the 1 taken off right and bottom.
    if (!isWhole(r.left()) || !isWhole(r.top()) || !isWhole(r.right()) || !isWhole(r.bottom()))
        return false;
    *out = QRect(QPoint(int(std::lround(r.left())), int(std::lround(r.top()))),
                 QPoint(int(std::lround(r.right())) - 1, int(std::lround(r.bottom())) - 1));
    return true;
}

// A clip path that is one axis-aligned rectangle on the pixel grid.
bool isPixelRectangle(const QPainterPath& path, QRect* out)
{
    const QRectF box = path.boundingRect();
    // A rectangle has four elements, or five when closed. *out may be written even when the answer
    // is false, so callers read it after a true result.
    if (!wholePixels(box, out) || path.elementCount() < 4 || path.elementCount() > 5)
        return false;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPainterPath::Element next = path.elementAt((i + 1) % path.elementCount());
        const bool corner = (e.x == box.left() || e.x == box.right()) && (e.y == box.top() || e.y == box.bottom());
        // After the opening move only lines may follow, and neighbours, last to first included,
        // must share an x or a y; a diagonal from corner to corner would pass the corner test
        // alone.
        if (!corner || (i > 0 && !e.isLineTo()) || (e.x != next.x && e.y != next.y))
            return false;
    }
    return true;
}

}  // namespace

bool Context::directPixelClip(QRect* clip, bool copyAllowed) const
{
    const State& s = state();
    // Direct writes know nothing of painters, layers, masks, shadows or alpha, so one of these in
    // use is enough to refuse. Copy is allowed just to callers that ask, since the direct image
    // write is a source-over.
    if (m_painter || !m_layers.empty() || s.mask || s.shadow.color.isValid() || s.alpha != 1
        || !(s.blendMode == BlendMode::Normal || (copyAllowed && s.blendMode == BlendMode::Copy)))
        return false;
    QRect box(0, 0, m_width, m_height);
    for (const QPainterPath& path : s.clips) {
        QRect r;
        if (!isPixelRectangle(path, &r))
            return false;
        box = box.intersected(r);
    }
    *clip = box;
    return true;
}

Rect Context::clipBoundingBox() const
{
    const QRect box = clipBox();
    bool ok = false;
    const QTransform inv = userToPixelTransform().inverted(&ok);
    if (!ok || box.isEmpty())
        return Rect::null();
    const QRectF r = inv.mapRect(QRectF(box));
    return Rect(r.x(), r.y(), r.width(), r.height());
}

void Context::clipToMask(const Rect& r, const Image& mask)
{
    if (mask.isNull())
        return;
    const QTransform toPixel = userToPixelTransform();
    const QRect rect = toPixel.mapRect(toQRect(r)).toAlignedRect().intersected(QRect(0, 0, m_width, m_height));
    auto clip = std::make_shared<MaskClip>();
    clip->rect = rect;
    // A mask wholly outside the bitmap still gets installed with an empty rectangle, so that
    // nothing shows rather than the clip being left as it was.
    if (!rect.isEmpty()) {
        const bool deep = m_bitsPerComponent == 16;
        clip->coverage = QImage(rect.size(), deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
        clip->coverage.fill(0);
        QImage grey = mask.qimage();
        if (!mask.isGray())
            grey = grey.convertToFormat(deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
        QPainter p(&clip->coverage);
        p.setRenderHint(QPainter::SmoothPixmapTransform, state().interpolation != InterpolationQuality::None);
        // The mask is drawn upright into r, like an image.
        const Rect s = r.standardized();
        // Image rows run down and user y runs up, so row 0 goes to the top edge. A 50 × 20 mask in
        // a 100 × 40 rectangle at the origin scales by 2 and -2, with row 0 at y = 40.
        const QTransform imageToUser(s.width() / grey.width(), 0, 0, -s.height() / grey.height(), s.minX(), s.maxY());
        // QTransform products apply left to right: mask image to user space, to context pixels,
        // then to the coverage image's own corner.
        p.setTransform(imageToUser * toPixel * QTransform::fromTranslate(-rect.x(), -rect.y()));
        p.drawImage(0, 0, grey);
        p.end();
        if (const auto& old = state().mask) {
            // Intersecting masks multiply; outside the old mask nothing shows.
            QImage combined(rect.size(), workFormat());
            // White carries full coverage through the first pass; two masks at 128 of 255 then
            // give 128 and 128 × 128 / 255 = 64.
            combined.fill(Qt::white);
            applyCoverage(combined, rect.topLeft(), clip->coverage, rect.topLeft());
            applyCoverage(combined, rect.topLeft(), old->coverage, old->rect.topLeft());
            // Read the product back from the red channel (all channels carry it).
            for (int y = 0; y < rect.height(); ++y) {
                for (int x = 0; x < rect.width(); ++x) {
                    if (deep)
                        reinterpret_cast<quint16*>(clip->coverage.scanLine(y))[x] = reinterpret_cast<const quint16*>(combined.constScanLine(y))[4 * x];
                    else
                        clip->coverage.scanLine(y)[x] = combined.constScanLine(y)[4 * x];
                }
            }
        }
    }
    // A new object replaces the pointer rather than editing the old mask, which saved states may
    // still share.
    state().mask = std::move(clip);
}

// ---------------------------------------------------------------------------------------------
// The drawing pipeline

QImage::Format Context::workFormat() const
{
    // RGB with alpha even when the bitmap is grey, since layers and off-screen shapes need
    // transparency.
    return Image::formatFor(false, m_bitsPerComponent);
}

void Context::applyClip(QPainter& p) const
{
    bool first = true;
    for (const QPainterPath& clip : state().clips) {
        // Clips are in context pixels, so this has to run before the painter is given a user-space
        // transform. The first replaces whatever clip was set and the rest narrow it.
        p.setClipPath(clip, first ? Qt::ReplaceClip : Qt::IntersectClip);
        first = false;
    }
    if (state().mask) {
        p.setClipRect(state().mask->rect, first ? Qt::ReplaceClip : Qt::IntersectClip);
    }
}

void Context::beginTargetPainter(QPainter& p, const QRect& touched)
{
    if (!m_layers.empty()) {
        Layer& l = *m_layers.back();
        p.begin(&l.image);
        p.translate(-l.origin);
    } else {
        // Waits just for writes under `touched`, so the caller must not paint outside it.
        finishPendingWritesIn(touched);
        p.begin(&m_bitmap);
    }
}

void Context::markDirty(const QRect& pixelRect)
{
    if (!m_layers.empty())
        m_layers.back()->dirty |= pixelRect.intersected(QRect(m_layers.back()->origin, m_layers.back()->image.size()));
}

QColor Context::withGlobalAlpha(QColor c) const
{
    const State& s = state();
    // A colour alpha of 0.8 with a global alpha of 0.5 becomes 0.4. In the other modes the
    // painter's opacity does this, and doing both would apply it twice.
    if (s.alpha < 1 && alphaScalesSource(s.blendMode))
        c.setAlphaF(float(c.alphaF() * s.alpha));
    return c;
}

// pixelBounds must hold all that paint() covers, as waiting, off-screen size and dirty area follow
// from it. Pass solidColour when the colours already went through withGlobalAlpha(). paint() gets
// a painter whose coordinates are context pixels and must add its own transform to the one
// present.
void Context::draw(const QRectF& pixelBounds, const std::function<void(QPainter&)>& paint, bool solidColour)
{
    State& s = state();
    const bool shadow = s.shadow.color.isValid();
    const BlendMode mode = s.blendMode;
    const bool custom = Blend::isCustom(mode) && !onExternal();
    const QRect clip = clipBox();
    if (clip.isEmpty())
        return;

    // In the modes where alpha must scale the source, colour drawing has it in its colour
    // already (withGlobalAlpha); anything else goes off-screen to be scaled there.
    const bool foldAlpha = s.alpha < 1 && alphaScalesSource(mode);
    if (!shadow && !custom && !s.mask && (!foldAlpha || solidColour)) {
        // Straight onto the target: QPainter does clipping, alpha and the blend mode.
        const QRect touched = pixelBounds.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(clip);
        const auto setUp = [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing, s.antialias);
            p.setRenderHint(QPainter::SmoothPixmapTransform, s.interpolation != InterpolationQuality::None);
            applyClip(p);
            p.setCompositionMode(qtMode(mode));
            // With foldAlpha the colour already carries the alpha, so opacity must stay at 1 or it
            // would count twice.
            p.setOpacity(foldAlpha ? 1.0 : s.alpha);
        };
        // A small fill or stroke in one colour is drawn on the calling thread (see Argb32Scratch).
        if (solidColour && !onExternal() && m_layers.empty() && Argb32Scratch::suits(m_bitmap, touched)) {
            finishPendingWritesIn(touched);
            if (Argb32Scratch::draw(m_bitmap, touched, [&](QPainter& p) {
                    setUp(p);
                    paint(p);
                }))
                return;
        }
        QPainter local;
        QPainter* p = &local;
        if (onExternal()) {
            p = m_painter;
            p->save();
            p->setWorldTransform(m_painterBase);
        } else {
            beginTargetPainter(local, touched);
        }
        setUp(*p);
        paint(*p);
        if (onExternal())
            p->restore();
        else
            local.end();
        markDirty(touched);
        return;
    }

    // Off-screen: the shape alone, then its shadow and itself are composited.
    QRect box = pixelBounds.toAlignedRect().adjusted(-1, -1, 1, 1);
    QRect reach = clip;
    if (shadow) {
        const int spread = ShadowBlur::spread(s.shadow.blur) + 2;
        const QPoint off(int(std::lround(s.shadow.offset.width)), -int(std::lround(s.shadow.offset.height)));
        // Parts outside the clip may still throw a shadow into it: with an offset of 20 to the
        // right, a shape at x = -15 shades x = 5. Moving the clip back by the offset and growing
        // it by the blur finds them.
        reach = reach.united(clip.translated(-off).adjusted(-spread, -spread, spread, spread));
    }
    box = box.intersected(reach);
    if (box.isEmpty())
        return;
    QImage shape(box.size(), workFormat());
    if (shape.isNull())
        return;
    // New QImage memory is uninitialised. No clip or painter opacity is used while painting here,
    // because the shadow must come from the whole shape; composite() brings them in.
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.translate(-box.topLeft());
        p.setRenderHint(QPainter::Antialiasing, s.antialias);
        p.setRenderHint(QPainter::SmoothPixmapTransform, s.interpolation != InterpolationQuality::None);
        paint(p);
    }
    // Tells compositePlain(), for the shadow as well as the shape, that the alpha is already in
    // the pixels. It is reset at once so the next image or layer is scaled as usual.
    m_alphaInSource = foldAlpha && solidColour;
    composite(shape, shape.rect(), box.topLeft(), shadow);
    m_alphaInSource = false;
}

void Context::composite(const QImage& src, const QRect& srcRect, QPoint pixelPos, bool withShadow)
{
    // The shadow goes first so that the shape lands on top of it.
    if (withShadow && state().shadow.color.isValid())
        compositeShadowOf(src, srcRect, pixelPos);
    compositePlain(src, srcRect, pixelPos);
}

void Context::compositeShadowOf(const QImage& src, const QRect& srcRect, QPoint pixelPos)
{
    const Shadow& sh = state().shadow;
    // Device offsets are y up; pixels y down. Whole pixels move the image, the rest is resampled.
    const double px = sh.offset.width, py = -sh.offset.height;
    // floor() keeps the fraction from 0 up to 1 for negative offsets too: an offset height of 3.5
    // gives py = -3.5, a whole step of -4 and 0.5 left to resample.
    const double ix = std::floor(px), iy = std::floor(py);
    QPoint shadowPos;
    QImage shadow = ShadowBlur::make(src, srcRect, sh.blur, sh.color, QPointF(px - ix, py - iy), &shadowPos);
    if (shadow.isNull())
        return;
    compositePlain(shadow, shadow.rect(), pixelPos + shadowPos + QPoint(int(ix), int(iy)));
}

void Context::compositePlain(const QImage& src, const QRect& srcRect, QPoint pixelPos)
{
    const State& s = state();
    const QRect clip = clipBox();
    QRect dest = QRect(pixelPos, srcRect.size()).intersected(clip);
    if (dest.isEmpty())
        return;
    // Cutting the destination shifts the source by the same amount: source column 5 placed at x =
    // -3 with a clip from 0 starts reading at column 8.
    QRect from(srcRect.topLeft() + (dest.topLeft() - pixelPos), dest.size());
    const BlendMode mode = s.blendMode;
    const bool custom = Blend::isCustom(mode) && !onExternal();

    // The source is copied only when its pixels must change (mask, or clip and alpha folded in
    // for the custom modes); otherwise the wanted part is used in place.
    const bool foldClip = custom && (!s.clips.empty() || s.alpha < 1);
    const bool alphaDone = m_alphaInSource && alphaScalesSource(mode);
    const bool foldAlpha = !custom && !alphaDone && s.alpha < 1 && alphaScalesSource(mode);
    // QImage shares its data, so this costs no pixel copy; copyPart() replaces it when the pixels
    // must change, which leaves the caller's image as it was.
    QImage piece = src;
    QRect pieceRect = from;
    if (s.mask || foldClip || foldAlpha) {
        piece = copyPart(src, from);
        pieceRect = piece.rect();
        if (s.mask)
            applyCoverage(piece, dest.topLeft(), s.mask->coverage, s.mask->rect.topLeft());
        if (foldAlpha) {
            QPainter scale(&piece);
            // DestinationIn multiplies the piece by the fill's alpha, so at 0.5 its four channels
            // are halved.
            scale.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            scale.fillRect(piece.rect(), QColor::fromRgbF(0, 0, 0, float(s.alpha)));
        }
    }

    if (!custom) {
        QPainter local;
        QPainter* p = &local;
        if (onExternal()) {
            p = m_painter;
            p->save();
            p->setWorldTransform(m_painterBase);
        } else {
            beginTargetPainter(local, dest);
        }
        applyClip(*p);
        p->setCompositionMode(qtMode(mode));
        p->setOpacity(foldAlpha || alphaDone ? 1.0 : s.alpha);
        p->drawImage(dest.topLeft(), piece, pieceRect);
        if (onExternal())
            p->restore();
        else
            local.end();
        markDirty(dest);
        return;
    }

    // Custom modes: fold clip paths and alpha into the source, then blend pixel by pixel.
    if (foldClip) {
        QImage cov(dest.size(), m_bitsPerComponent == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
        cov.fill(0);
        QPainter cp(&cov);
        cp.translate(-dest.topLeft());
        cp.setRenderHint(QPainter::Antialiasing, s.antialias);
        bool first = true;
        for (const QPainterPath& c : s.clips) {
            cp.setClipPath(c, first ? Qt::ReplaceClip : Qt::IntersectClip);
            first = false;
        }
        const double a = s.alpha;
        // Alpha is drawn as the grey level, so one pass of applyCoverage() applies clip edges and
        // alpha together.
        cp.fillRect(dest, QColor::fromRgbF(float(a), float(a), float(a)));
        cp.end();
        applyCoverage(piece, dest.topLeft(), cov, dest.topLeft());
    }
    // This route writes the bitmap without beginTargetPainter(), so it has to wait for overlapping
    // writes itself.
    if (m_layers.empty())
        finishPendingWritesIn(dest);
    QImage* target = m_layers.empty() ? &m_bitmap : &m_layers.back()->image;
    const QPoint targetOrigin = m_layers.empty() ? QPoint() : m_layers.back()->origin;
    if (target->format() == workFormat()) {
        Blend::composite(*target, dest.topLeft() - targetOrigin, piece, pieceRect, mode);
    } else {
        // A grey bitmap: blend in RGB and store back.
        const QRect local = dest.translated(-targetOrigin);
        QImage rgb = target->copy(local).convertToFormat(workFormat());
        Blend::composite(rgb, QPoint(), piece, pieceRect, mode);
        QPainter p(target);
        // The blend is already done in rgb, so it replaces the target's pixels; source-over would
        // blend again.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(local.topLeft(), rgb);
    }
    markDirty(dest);
}

bool Context::fillRectanglesDirectly(const QPainterPath& pixelPath)
{
    // Rectangles on the pixel grid, filled even-odd (or one alone), in one solid pixel value:
    // their pixels are known without rasterising (e.g. a band: a frame minus its opening).
    QRect clip;
    quint64 pixel = 0;
    const State& s = state();
    constexpr int kMostElements = 5 * 16;  // a few rectangles; text and curves are left alone at once
    // That is 16 closed rectangles of 5 elements at most. Apart from Copy the colour must be
    // opaque, since the written value ignores what lies beneath.
    if (pixelPath.elementCount() > kMostElements
        || !(s.fillQ.rgba64().alpha() == 65535 || s.blendMode == BlendMode::Copy) || !directPixelClip(&clip, true))
        return false;
    for (int i = 0; i < pixelPath.elementCount(); ++i)
        if (pixelPath.elementAt(i).isCurveTo())
            return false;
    const QList<QPolygonF> parts = pixelPath.toSubpathPolygons();
    // The xor below matches even-odd filling; under the winding rule nested rectangles could both
    // be filled, so several parts are then refused.
    if (parts.isEmpty() || (parts.size() > 1 && pixelPath.fillRule() != Qt::OddEvenFill))
        return false;
    QRegion region;
    for (const QPolygonF& part : parts) {
        QPainterPath one;
        one.addPolygon(part);
        QRect r;
        if (!isPixelRectangle(one, &r))
            return false;
        // A frame over 0 to 100 and an opening over 20 to 80 leave the band between them, as
        // pixels covered twice drop out.
        region = region.xored(QRegion(r));
    }
    if (!PixelBlit::solidPixel(m_bitmap.format(), s.fillQ, int(qtMode(s.blendMode)), &pixel))
        return false;
    for (const QRect& r : region.intersected(clip))
        if (!fillPixels(r, pixel))
            return false;
    return true;
}

void Context::fillPixelPath(const QPainterPath& pixelPath)
{
    if (pixelPath.isEmpty() || fillRectanglesDirectly(pixelPath))
        return;
    const QColor color = withGlobalAlpha(state().fillQ);
    draw(pixelPath.controlPointRect(), [&](QPainter& p) { p.fillPath(pixelPath, color); }, true);
}

bool Context::strokeRectangleDirectly(const QPainterPath& userPath)
{
    // One closed axis-aligned rectangle, solid line, mitred corners, in one solid pixel value:
    // the line is the ring between the rectangle grown and shrunk by half the line width. When
    // both lie on the pixel grid its pixels are known without rasterising.
    const State& s = state();
    QRect clip;
    // A right-angled mitre reaches √2, about 1.414 line widths, so a limit of at least 1.5 keeps
    // the corners square; a lower one might bevel them.
    if (!s.dash.empty() || s.join != LineJoin::Miter || s.miterLimit < 1.5 || !(s.lineWidth > 0)
        || !(s.strokeQ.rgba64().alpha() == 65535 || s.blendMode == BlendMode::Copy) || !directPixelClip(&clip, true))
        return false;
    const QTransform toPixel = userToPixelTransform();
    // Unequal scales would give the upright and level sides different thickness, and rotation
    // leaves the pixel grid, so both go to QPainter.
    if (userPath.elementCount() != 5 || toPixel.type() > QTransform::TxScale
        || std::fabs(toPixel.m11()) != std::fabs(toPixel.m22()))
        return false;
    const QList<QPolygonF> parts = userPath.toSubpathPolygons();
    if (parts.size() != 1 || !parts.front().isClosed() || parts.front().size() != 5)
        return false;
    const QPolygonF& corners = parts.front();
    const QRectF box = corners.boundingRect();
    for (int i = 0; i < 4; ++i) {
        const QPointF a = corners[i], b = corners[i + 1];
        const bool onCorner = (a.x() == box.left() || a.x() == box.right()) && (a.y() == box.top() || a.y() == box.bottom());
        if (!onCorner || (a.x() != b.x() && a.y() != b.y()) || a == b)
            return false;
    }
    // A box from 10.5 to 20.5 with a line width of 1 gives an outer edge from 10 to 21 and an
    // inner one from 11 to 20, a ring one pixel thick. A line so wide that no opening is left is
    // refused.
    const double half = s.lineWidth * std::fabs(toPixel.m11()) / 2;
    const QRectF line = toPixel.mapRect(box);
    QRect outer, inner;
    if (!wholePixels(line.adjusted(-half, -half, half, half), &outer) || line.width() <= 2 * half
        || line.height() <= 2 * half || !wholePixels(line.adjusted(half, half, -half, -half), &inner))
        return false;
    quint64 pixel = 0;
    if (!PixelBlit::solidPixel(m_bitmap.format(), s.strokeQ, int(qtMode(s.blendMode)), &pixel))
        return false;
    for (const QRect& r : QRegion(outer).subtracted(QRegion(inner)).intersected(clip))
        if (!fillPixels(r, pixel))
            return false;
    return true;
}

void Context::strokeUserPath(const QPainterPath& userPath)
{
    if (userPath.isEmpty() || strokeRectangleDirectly(userPath))
        return;
    QPen pen = currentPen();
    pen.setColor(withGlobalAlpha(pen.color()));
    const QTransform toPixel = userToPixelTransform();
    QPainterPathStroker stroker(pen);
    // The stroke's outline is measured in user space and then mapped, so caps, joins and uneven
    // scaling are counted in the bounds.
    const QRectF bounds = toPixel.map(stroker.createStroke(userPath)).controlPointRect();
    draw(bounds, [&](QPainter& p) {
        // The true multiplies onto the transform already set, which may hold a layer's or
        // painter's offset; replacing it would put the line in the wrong place.
        p.setTransform(toPixel, true);
        p.strokePath(userPath, pen);
    }, true);
}

void Context::fillRect(const Rect& r)
{
    const QTransform toPixel = userToPixelTransform();
    // Covers moves, scales and mirroring; a rotated or sheared rectangle is no longer upright in
    // pixels and goes on as a path.
    if (toPixel.type() <= QTransform::TxScale) {
        // Axis-aligned: QPainter's rectangle fill, much cheaper than a path on full-size bitmaps.
        const QRectF pixels = toPixel.mapRect(toQRect(r));
        if (pixels.isEmpty())
            return;
        // A rectangle of whole pixels in one solid pixel value: written straight, on all threads.
        QRect whole, clip;
        quint64 pixel = 0;
        const bool opaque = state().fillQ.rgba64().alpha() == 65535;
        if (wholePixels(pixels, &whole) && directPixelClip(&clip, true)
            && (opaque || state().blendMode == BlendMode::Copy)
            && PixelBlit::solidPixel(m_bitmap.format(), state().fillQ, int(qtMode(state().blendMode)), &pixel)
            && fillPixels(whole.intersected(clip), pixel))
            return;
        const QColor color = withGlobalAlpha(state().fillQ);
        draw(pixels, [&](QPainter& p) { p.fillRect(pixels, color); }, true);
        return;
    }
    QPainterPath p;
    p.addRect(toQRect(r));
    fillPixelPath(toPixel.map(p));
}

void Context::strokeRect(const Rect& r)
{
    QPainterPath p;
    p.addRect(toQRect(r));
    strokeUserPath(p);
}

void Context::strokeRectWithWidth(const Rect& r, double width)
{
    saveGState();
    setLineWidth(width);
    strokeRect(r);
    restoreGState();
}

void Context::clearRect(const Rect& r)
{
    QPainterPath path;
    path.addRect(toQRect(r));
    const QPainterPath pixels = userToPixelTransform().map(path);
    const QRect bounds = pixels.boundingRect().toAlignedRect().intersected(clipBox());
    if (bounds.isEmpty())
        return;
    QPainter local;
    QPainter* p = &local;
    if (onExternal()) {
        p = m_painter;
        p->save();
        p->setWorldTransform(m_painterBase);
    } else {
        beginTargetPainter(local, bounds);
    }
    p->setRenderHint(QPainter::Antialiasing, state().antialias);
    applyClip(*p);
    // Clearing goes round draw(), so alpha, blend mode and shadow play no part. A bitmap without
    // alpha is cleared to black; layers and painters get transparent pixels, as does a bitmap with
    // alpha.
    const bool opaque = m_layers.empty() && !m_painter && !m_hasAlpha;
    p->setCompositionMode(opaque ? QPainter::CompositionMode_Source : QPainter::CompositionMode_Clear);
    p->fillPath(pixels, opaque ? QColor(Qt::black) : QColor(Qt::transparent));
    if (onExternal())
        p->restore();
    else
        local.end();
    markDirty(bounds);
}

// The convenience shapes draw without disturbing the path being built.
void Context::drawEllipseInRectKeepingPath(const Rect& r, PathDrawingMode mode)
{
    const QPainterPath saved = m_path;
    const bool had = m_hasCurrentPoint;
    beginPath();
    addEllipseInRect(r);
    drawPath(mode);
    m_path = saved;
    m_hasCurrentPoint = had;
}

void Context::fillEllipseInRect(const Rect& r)
{
    drawEllipseInRectKeepingPath(r, PathDrawingMode::Fill);
}

void Context::strokeEllipseInRect(const Rect& r)
{
    drawEllipseInRectKeepingPath(r, PathDrawingMode::Stroke);
}

void Context::strokeLineSegments(const std::vector<Point>& points)
{
    QPainterPath p;
    // Points go in pairs and a last odd one is left out: five points give two segments.
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        p.moveTo(points[i].x, points[i].y);
        p.lineTo(points[i + 1].x, points[i + 1].y);
    }
    strokeUserPath(p);
}

void Context::fillQPainterPath(const QPainterPath& userPath)
{
    fillPixelPath(userToPixelTransform().map(userPath));
}

void Context::strokeQPainterPath(const QPainterPath& userPath)
{
    strokeUserPath(userPath);
}

void Context::drawWithPainter(const Rect& userBounds, const std::function<void(QPainter&)>& paint)
{
    finishPendingWrites();  // the caller's bounds are not checked against what it paints
    const QTransform toPixel = userToPixelTransform();
    draw(toPixel.mapRect(toQRect(userBounds)), [&](QPainter& p) {
        p.setTransform(toPixel, true);
        paint(p);
    });
}

// ---------------------------------------------------------------------------------------------
// Images, layers, gradients

void Context::drawImage(const Rect& rect, const Image& image)
{
    if (image.isNull() || rect.isEmpty())
        return;
    Image converted = image;
    // A colour image on a grey bitmap is left to QPainter, which keeps its alpha (a converted grey
    // image would have none).
    const bool spaceDiffers = !image.colorSpace().isEquivalentTo(m_space) && !(isGray() && !image.isGray())
        && !(image.isGray() && image.colorSpace().isEquivalentTo(ColorSpace::deviceGray()) && m_space.isEquivalentTo(ColorSpace::deviceRGB()));
    // If the conversion fails, the original pixels are drawn as they are rather than nothing.
    if (spaceDiffers && image.colorSpace().model() != ColorSpace::Model::Unknown) {
        Image c = ColorConversion::convertImage(image, m_space);
        if (!c.isNull())
            converted = c;
    }
    const QImage& q = converted.qimage();
    const Rect r = rect.standardized();
    const QTransform toPixel = userToPixelTransform();
    const QTransform imageToUser(r.width() / q.width(), 0, 0, -r.height() / q.height(), r.minX(), r.maxY());
    const QTransform imageToPixel = imageToUser * toPixel;
    // One image pixel on one bitmap pixel, upright: composited straight, on all threads.
    QPoint topLeft;
    QRect clip;
    if (pixelTarget(rect, q.size(), &topLeft, &clip)) {
        // The direct write bypasses beginTargetPainter(), which otherwise waits for running
        // writes. When sourceOver() declines, drawing goes on below.
        finishPendingWritesIn(QRect(topLeft, q.size()).intersected(clip));
        if (PixelBlit::sourceOver(m_bitmap, topLeft, q, clip))
            return;
    }
    const InterpolationQuality quality = state().interpolation;
    draw(toPixel.mapRect(toQRect(r)), [&](QPainter& p) {
        const QTransform base = p.transform();
        const bool upright = imageToPixel.type() <= QTransform::TxScale && imageToPixel.m11() > 0 && imageToPixel.m22() > 0;
        // Reduction alone takes this route: a 1000 × 800 image shown at 250 × 200 is resampled
        // once and then drawn. Mirrored or rotated images go to the painter's own filter.
        if (quality == InterpolationQuality::High && upright && (imageToPixel.m11() < 1 || imageToPixel.m22() < 1)) {
            // High quality reduction: area-averaged resampling, then an unscaled draw.
            const QRectF target = imageToPixel.mapRect(QRectF(0, 0, q.width(), q.height()));
            const QSize size(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
            p.drawImage(target, q.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            return;
        }
        p.setTransform(imageToPixel * base);
        p.drawImage(0, 0, q);
    });
}

bool Context::pixelTarget(const Rect& rect, QSize size, QPoint* topLeft, QRect* clip) const
{
    if (size.isEmpty() || rect.isEmpty())
        return false;
    // (QPainter resamples a mirrored picture, which rounds differently; that stays with it.)
    const Rect r = rect.standardized();
    // At height 100 and an identity CTM, a 20 × 10 image in the rectangle (5, 30, 20, 10) has its
    // top at y = 40. The two flips cancel and it lands at pixel (5, 60).
    const QTransform imageToUser(r.width() / size.width(), 0, 0, -r.height() / size.height(), r.minX(), r.maxY());
    const QTransform imageToPixel = imageToUser * userToPixelTransform();
    QRect whole;
    if (imageToPixel.type() > QTransform::TxTranslate
        || !wholePixels(imageToPixel.mapRect(QRectF(0, 0, size.width(), size.height())), &whole)
        || !directPixelClip(clip, false))
        return false;
    *topLeft = whole.topLeft();
    return true;
}

void Context::drawLayerInRect(const Rect& r, const DrawingLayer& layer)
{
    drawImage(r, layer.image());
}

void Context::drawLayerAtPoint(Point p, const DrawingLayer& layer)
{
    drawImage(Rect(p.x, p.y, layer.size().width, layer.size().height), layer.image());
}

namespace {

QGradientStops stopsFor(const Gradient& g, const std::function<QColor(const Color&)>& toQ)
{
    QGradientStops stops;
    const auto& colors = g.colors();
    const auto& locations = g.locations();
    for (size_t i = 0; i < colors.size(); ++i)
        stops.append({std::clamp(locations[i], 0.0, 1.0), toQ(colors[i])});
    // Stops may come in any order. A stable sort keeps two colours at one location in their given
    // order, which is what makes a hard edge.
    std::stable_sort(stops.begin(), stops.end(), [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    return stops;
}

// A convex polygon of the part of `area` on the side of the line through `p` where (x - p)·n ≥ 0.
QPolygonF halfPlane(const QPointF& p, const QPointF& n, const QRectF& area)
{
    // Larger than the distance from p to any point of `area`, so the polygon's far edges fall
    // outside it. n must not be zero, as its length divides below.
    const double big = 4 * (std::hypot(area.width(), area.height()) + std::hypot(p.x() - area.center().x(), p.y() - area.center().y())) + 10;
    const double nl = std::hypot(n.x(), n.y());
    const QPointF u(n.x() / nl, n.y() / nl);
    const QPointF t(-u.y(), u.x());
    return QPolygonF({p + t * big, p + t * big + u * big, p - t * big + u * big, p - t * big});
}

QPainterPath convexHullOfCircles(QPointF c0, double r0, QPointF c1, double r1)
{
    std::vector<QPointF> pts;
    for (int i = 0; i < 96; ++i) {
        const double a = 2 * std::numbers::pi * i / 96;
        pts.emplace_back(c0.x() + r0 * std::cos(a), c0.y() + r0 * std::sin(a));
        pts.emplace_back(c1.x() + r1 * std::cos(a), c1.y() + r1 * std::sin(a));
    }
    // The hull is built by sweeping the points from left to right for one side and back for the
    // other, which needs them sorted by x and then y.
    std::sort(pts.begin(), pts.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    std::vector<QPointF> hull(2 * pts.size());
    size_t k = 0;
    for (const QPointF& p : pts) {
        // Drops points that do not turn left, repeated ones included, so the 96 equal points of a
        // zero radius do not pile up.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The i-- in the condition makes the way back start at the last point but one, and `lower`
    // keeps the finished first side from being popped.
    for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(hull.begin(), hull.end())));
    path.closeSubpath();
    return path;
}

}  // namespace

void Context::drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options)
{
    if (g.isEmpty())
        return;
    const QRect clip = clipBox();
    bool ok = false;
    const QTransform toPixel = userToPixelTransform();
    const QTransform toUser = toPixel.inverted(&ok);
    if (!ok || clip.isEmpty())
        return;
    const QRectF area = toUser.mapRect(QRectF(clip));
    QPainterPath region;
    region.addRect(area);
    const QPointF s(start.x, start.y), e(end.x, end.y);
    const QPointF dir = e - s;
    if (dir.isNull())
        return;
    // Padding extends the end colours without limit, so the options work by cutting the filled
    // region: without this flag the half before the start line is removed.
    if (!(options & DrawsBeforeStartLocation)) {
        QPainterPath keep;
        keep.addPolygon(halfPlane(s, dir, area));
        region = region.intersected(keep);
    }
    if (!(options & DrawsAfterEndLocation)) {
        QPainterPath keep;
        keep.addPolygon(halfPlane(e, -dir, area));
        region = region.intersected(keep);
    }
    QLinearGradient lg(s, e);
    lg.setStops(stopsFor(g, [this](const Color& c) { return toQColor(c); }));
    lg.setSpread(QGradient::PadSpread);
    lg.setInterpolationMode(QGradient::ComponentInterpolation);  // colour and alpha apart, as the platform
    draw(toPixel.map(region).boundingRect(), [&](QPainter& p) {
        p.setTransform(toPixel, true);
        p.fillPath(region, QBrush(lg));
    });
}

void Context::drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                                 double endRadius, unsigned options)
{
    if (g.isEmpty())
        return;
    const QRect clip = clipBox();
    bool ok = false;
    const QTransform toPixel = userToPixelTransform();
    const QTransform toUser = toPixel.inverted(&ok);
    if (!ok || clip.isEmpty())
        return;
    const QRectF area = toUser.mapRect(QRectF(clip));
    const QPointF c0(startCenter.x, startCenter.y), c1(endCenter.x, endCenter.y);
    const double r0 = std::max(0.0, startRadius), r1 = std::max(0.0, endRadius);
    QPainterPath region;
    if (options & DrawsAfterEndLocation)
        region.addRect(area);
    else
        region = convexHullOfCircles(c0, r0, c1, r1);
    const double centerDistance = std::hypot(c1.x() - c0.x(), c1.y() - c0.y());
    // Distance plus start radius is the farthest the start circle reaches: with centres 20 apart
    // and radii 10 and 50, 30 is within 50, so it lies inside.
    if (!(options & DrawsBeforeStartLocation) && r0 > 0 && centerDistance + r0 <= r1) {
        // The start circle lies inside the end circle: the part before the start is its inside.
        QPainterPath inner;
        inner.addEllipse(c0, r0, r0);
        region = region.subtracted(inner);
    }
    // Qt takes the end circle first, as the centre, and the start circle second, as the focal one,
    // so stop 0 sits on the start circle although it is passed last.
    QRadialGradient rg(c1, r1, c0, r0);
    rg.setStops(stopsFor(g, [this](const Color& c) { return toQColor(c); }));
    rg.setSpread(QGradient::PadSpread);
    rg.setInterpolationMode(QGradient::ComponentInterpolation);
    draw(toPixel.map(region).boundingRect(), [&](QPainter& p) {
        p.setTransform(toPixel, true);
        p.fillPath(region, QBrush(rg));
    });
}

// ---------------------------------------------------------------------------------------------
// Transparency layers

void Context::beginTransparencyLayer()
{
    beginLayer(clipBox());
}

void Context::beginTransparencyLayerInRect(const Rect& r)
{
    const QRect bounds = userToPixelTransform().mapRect(toQRect(r)).toAlignedRect();
    beginLayer(clipBox().intersected(bounds));
}

void Context::beginLayer(const QRect& box)
{
    auto layer = std::make_unique<Layer>();
    layer->origin = box.topLeft();
    // A zero-sized QImage is null and cannot be painted on, so an empty box gets one pixel.
    layer->image = QImage(box.isEmpty() ? QSize(1, 1) : box.size(), workFormat());
    layer->image.fill(Qt::transparent);
    // Taken before saveGState(), so cutting the stack back to it also drops the layer's own state
    // and any saves left open inside.
    layer->stateDepth = m_stack.size();  // the state stack to return to at the end
    m_layers.push_back(std::move(layer));
    saveGState();
    State& s = state();
    // These belong to the layer as a whole: the outer state still holds them and
    // endTransparencyLayer() applies them once. Used on the shapes inside as well, they would
    // count twice.
    s.alpha = 1;
    s.blendMode = BlendMode::Normal;
    s.shadow = Shadow();
    if (s.mask) {
        // The mask applies once, when the layer is composited; inside only its rectangle clips.
        QPainterPath bounds;
        bounds.addRect(QRectF(s.mask->rect));
        s.clips.push_back(bounds);
        s.mask.reset();
    }
}

void Context::endTransparencyLayer()
{
    if (m_layers.empty())
        return;
    std::unique_ptr<Layer> layer = std::move(m_layers.back());
    m_layers.pop_back();
    // Layer and inner states must be gone before composite(), so that it draws on the target below
    // with the alpha, mode, shadow and mask from before the layer.
    m_stack.resize(layer->stateDepth);
    const QRect dirty = layer->dirty;
    if (dirty.isEmpty())
        return;
    const QRect from = dirty.translated(-layer->origin);
    composite(layer->image, from, dirty.topLeft(), true);
}

}  // namespace gfx
