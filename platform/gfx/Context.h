#pragma once
// The drawing context: a y-up user space (origin at the bottom left of the bitmap or widget)
// with a current path and a graphics-state stack, drawn with QPainter underneath.
//
// Paths are kept in device pixels as they are built (the transform in force when a point is
// added applies to it, as the platform does); strokes use the transform at the time of the
// stroke. Shadows, transparency layers, mask clips and the blend modes QPainter lacks go through
// an off-screen image covering only the bounding box of what is drawn.
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/ThreadPool.h"
#include "gfx/Color.h"
#include "gfx/ColorSpace.h"
#include "gfx/DrawingTypes.h"
#include "gfx/Image.h"

class QPainter;

namespace gfx {

class DrawingLayer;
class WrittenRows;
class Gradient;

class Context {
public:
    using Point = foundation::Point;
    using Size = foundation::Size;
    using Rect = foundation::Rect;
    using AffineTransform = foundation::AffineTransform;

    // A bitmap context that owns its pixels: RGB with premultiplied alpha (8 or 16 bits per
    // component) or grey without alpha. Null (with a log line) for an impossible size, depth or
    // space. `hasAlpha` false gives an opaque RGB bitmap (starts black instead of transparent).
    static std::unique_ptr<Context> makeBitmap(int width, int height, int bitsPerComponent, const ColorSpace& space,
                                               bool hasAlpha = true);
    // A context drawing through a widget's (or any device's) painter, which must outlive it;
    // `height` is the device height used to turn y up.
    static std::unique_ptr<Context> makeForPainter(QPainter& painter, int width, int height,
                                                   const ColorSpace& space = ColorSpace::display());
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // --- the bitmap ----------------------------------------------------------------------
    int width() const { return m_width; }
    int height() const { return m_height; }
    int bitsPerComponent() const { return m_bitsPerComponent; }
    const ColorSpace& colorSpace() const { return m_space; }
    bool isBitmap() const { return m_painter == nullptr; }
    bool isGray() const { return m_space.model() == ColorSpace::Model::Gray; }
    bool hasAlpha() const { return m_hasAlpha; }
    // The pixels (row 0 is the top), with every write still running finished. Empty for a painter
    // context.
    QImage& bitmap();
    const QImage& bitmap() const;
    size_t bytesPerRow() const { return size_t(m_bitmap.bytesPerLine()); }
    // A snapshot of the pixels with the context's space (copy-on-write: later drawing does not
    // change it), with every write still running finished.
    Image makeImage() const;
    // The same snapshot, handed out while a write is still running when that can be done safely: when
    // the only write left reports which of its rows are written (`rows` below), the image's rows arrive
    // as they become final (Image::progress), so a reader going down the rows (the JPEG encoder) starts
    // before the last one. The image then holds the write, and its pixels, until it ends: the context
    // may go at once, and its own next drawing waits for those rows. Otherwise as makeImage.
    Image makeArrivingImage() const;

    // The bitmap's pixels in `area` (pixel grid, row 0 at the top) are being written by `work` on
    // the pool's workers, e.g. a photo resampled straight into the bitmap, while the caller draws
    // what lies elsewhere. Drawing that touches the area, and any hand-out of the pixels, waits for
    // the work first, so the pixels come out as if the work had been done before going on. The
    // writer must have detached the bitmap (QImage::bits) before starting.
    // `rows`, when given, is told by the work of each band of rows it has written; solid fills over the
    // area are then written after the work's rows band by band rather than after the whole work.
    void addPendingWrite(const QRect& area, foundation::ThreadPool::Pending work,
                         std::shared_ptr<WrittenRows> rows = nullptr);
    // Waits for every write still running.
    void finishPendingWrites() const;

    // --- graphics state ------------------------------------------------------------------
    void saveGState();
    void restoreGState();
    int gStateDepth() const { return int(m_stack.size()); }

    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);
    void concatCTM(const AffineTransform& t);
    // User space to device space (device: pixels, y up, origin bottom left).
    AffineTransform getCTM() const { return state().ctm; }
    // Replaces the CTM (used by drawing layers and tests; drawing code composes with concatCTM).
    void setCTM(const AffineTransform& t);
    Point convertPointToDeviceSpace(Point p) const;
    Point convertPointToUserSpace(Point p) const;
    Size convertSizeToDeviceSpace(Size s) const;
    Size convertSizeToUserSpace(Size s) const;
    Rect convertRectToDeviceSpace(const Rect& r) const;
    Rect convertRectToUserSpace(const Rect& r) const;

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    // Device RGB / device grey shorthands.
    void setRGBFillColor(double r, double g, double b, double a);
    void setRGBStrokeColor(double r, double g, double b, double a);
    void setGrayFillColor(double white, double a);
    void setGrayStrokeColor(double white, double a);
    const Color& fillColor() const { return state().fillColor; }
    const Color& strokeColor() const { return state().strokeColor; }

    void setLineWidth(double w);
    double lineWidth() const { return state().lineWidth; }
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    // Dash lengths in user units whatever the line width; phase shifts the pattern's start.
    // An empty list draws solid lines.
    void setLineDash(double phase, const std::vector<double>& lengths);
    void setAlpha(double alpha);
    double alpha() const { return state().alpha; }
    void setBlendMode(BlendMode mode);
    // By the platform's number (0…27); other numbers give normal.
    void setBlendMode(int mode);
    BlendMode blendMode() const { return state().blendMode; }
    void setInterpolationQuality(InterpolationQuality q);
    InterpolationQuality interpolationQuality() const { return state().interpolation; }
    void setShouldAntialias(bool on);
    bool shouldAntialias() const { return state().antialias; }
    // Shadows: offset in device space (y up, not turned or scaled by the CTM), blur radius in
    // device pixels. setShadow uses black at one third alpha; a null colour or one with zero
    // alpha switches shadows off.
    void setShadow(Size offset, double blur);
    void setShadowWithColor(Size offset, double blur, const Color& color);
    void setTextMatrix(const AffineTransform& t);
    AffineTransform textMatrix() const { return state().textMatrix; }
    // Extra space after each character, in text space units.
    void setCharacterSpacing(double spacing);
    double characterSpacing() const { return state().characterSpacing; }
    void setTextPosition(double x, double y);
    Point textPosition() const { return state().textPosition; }
    void setTextDrawingMode(TextDrawingMode mode) { state().textDrawingMode = mode; }
    TextDrawingMode textDrawingMode() const { return state().textDrawingMode; }

    // --- paths ---------------------------------------------------------------------------
    void beginPath();
    void moveToPoint(double x, double y);
    void addLineToPoint(double x, double y);
    void addQuadCurveToPoint(double cpx, double cpy, double x, double y);
    void addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
    // An arc of a circle, angles in radians from +x towards +y; clockwise as seen in y-up space.
    // A line joins it from the current point, if any.
    void addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
    // The tangent arc: a line from the current point towards (x1, y1), then the arc of `radius`
    // tangent to both lines (current point)-(x1, y1) and (x1, y1)-(x2, y2). The tangent points
    // lie on the infinite lines, so a radius too large for the sides overshoots them.
    void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
    void addRect(const Rect& r);
    void addEllipseInRect(const Rect& r);
    void closePath();
    // Adds a path given in user space (for text outlines and prepared shapes).
    void addQPainterPath(const QPainterPath& userPath);
    bool isPathEmpty() const;
    Point pathCurrentPoint() const;
    // The current path's bounding box in user space.
    Rect pathBoundingBox() const;

    // Each of these consumes the current path.
    void fillPath();
    void eoFillPath();
    void strokePath();
    void drawPath(PathDrawingMode mode);
    void clip();
    void eoClip();

    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void strokeRectWithWidth(const Rect& r, double width);
    // Transparent pixels (black on a context without alpha); ignores alpha, blend mode and shadow.
    void clearRect(const Rect& r);
    void fillEllipseInRect(const Rect& r);
    void strokeEllipseInRect(const Rect& r);
    void strokeLineSegments(const std::vector<Point>& points);

    void clipToRect(const Rect& r);
    // Intersects the clip with a grey mask drawn into `r` (white shows, black hides; RGB
    // masks are read as their grey values); nothing shows outside `r`.
    void clipToMask(const Rect& r, const Image& mask);
    // The clip's bounding box in user space (the whole bitmap when nothing clips).
    Rect clipBoundingBox() const;

    // --- images, layers, gradients ---------------------------------------------------------
    // Draws the image upright into `r` at the state's interpolation quality, converted to the
    // context's colour space.
    void drawImage(const Rect& r, const Image& image);
    // Where an image of `size` pixels drawn into `r` would land pixel for pixel straight in the
    // bitmap (upright, whole-pixel position, clipped by whole-pixel rectangles only, no mask,
    // shadow, layer or alpha, normal blending): its top-left bitmap pixel (y down) and the bitmap
    // rectangle the clip leaves. False when the draw needs the general path.
    bool pixelTarget(const Rect& r, QSize size, QPoint* topLeft, QRect* clip) const;
    void drawLayerInRect(const Rect& r, const DrawingLayer& layer);
    void drawLayerAtPoint(Point p, const DrawingLayer& layer);
    void drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options);
    void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                            double endRadius, unsigned options);

    // A transparency layer: drawing until the matching end goes into an off-screen layer that
    // is then composited as one with the alpha, blend mode and shadow in force at the begin.
    // Inside the layer alpha is 1, blending normal and there is no shadow.
    void beginTransparencyLayer();
    // The same, for drawing that stays inside `r` (user space): only that part is kept, so the
    // off-screen layer is no larger than needed.
    void beginTransparencyLayerInRect(const Rect& r);
    void endTransparencyLayer();

    // --- for the text layer and other QPainter-based drawing -----------------------------------
    // Fills (or strokes) a path given in user space with the current state, shadow and blend
    // mode included. Text outlines from QRawFont/QTextLayout go through here.
    void fillQPainterPath(const QPainterPath& userPath);
    void strokeQPainterPath(const QPainterPath& userPath);
    // Runs `paint` with a painter whose transform maps user space (y up) to the target; what it
    // draws goes through clip, alpha, blend mode, mask and shadow like any other operation.
    // `userBounds` must contain what is drawn (it bounds the off-screen work).
    void drawWithPainter(const Rect& userBounds, const std::function<void(QPainter&)>& paint);

    // The state's fill and stroke colours as QPainter colours in the context's space.
    QColor qFillColor() const { return state().fillQ; }
    QColor qStrokeColor() const { return state().strokeQ; }
    // User space to the bitmap's pixel grid (y down), as a QTransform.
    QTransform userToPixelTransform() const;

    struct MaskClip;
    struct Layer;

private:
    struct Shadow {
        Size offset;
        double blur = 0;
        QColor color;  // in the context's space; invalid = no shadow
    };
    struct State {
        AffineTransform ctm;
        std::vector<QPainterPath> clips;  // pixel coordinates, each intersected
        std::shared_ptr<const MaskClip> mask;
        Color fillColor;
        Color strokeColor;
        QColor fillQ = Qt::black;
        QColor strokeQ = Qt::black;
        double lineWidth = 1;
        LineCap cap = LineCap::Butt;
        LineJoin join = LineJoin::Miter;
        double miterLimit = 10;
        std::vector<double> dash;
        double dashPhase = 0;
        double alpha = 1;
        BlendMode blendMode = BlendMode::Normal;
        Shadow shadow;
        InterpolationQuality interpolation = InterpolationQuality::Default;
        bool antialias = true;
        AffineTransform textMatrix;
        Point textPosition;
        double characterSpacing = 0;
        TextDrawingMode textDrawingMode = TextDrawingMode::Fill;
    };

    Context(int width, int height, int bpc, ColorSpace space, bool hasAlpha);
    State& state() { return m_stack.back(); }
    // Drawing goes straight to the caller's painter (not into a bitmap or a layer image).
    bool onExternal() const { return m_painter && m_layers.empty(); }
    const State& state() const { return m_stack.back(); }
    QColor toQColor(const Color& c) const;
    QPointF toPixel(double x, double y) const;
    QPainterPath userPathFromPixels(const QPainterPath& pixelPath, bool* ok) const;
    QPen currentPen() const;
    QRect clipBox() const;
    // Whether drawing may write the bitmap's pixels itself: into the bitmap (no layer, no painter),
    // without mask, shadow or alpha, blending normally (or copying, when allowed), clipped by
    // whole-pixel rectangles only; `clip` is then what they leave.
    bool directPixelClip(QRect* clip, bool copyAllowed) const;
    QImage::Format workFormat() const;

    // The drawing pipeline: `paint` draws the shape with a painter in context pixel coordinates.
    // `solidColour`: paint fills or strokes in one colour, which already went through withGlobalAlpha.
    void draw(const QRectF& pixelBounds, const std::function<void(QPainter&)>& paint, bool solidColour = false);
    QColor withGlobalAlpha(QColor c) const;
    void fillPixelPath(const QPainterPath& pixelPath);
    // Fills a path of whole-pixel rectangles straight into the bitmap when nothing asks for the
    // general path; false (nothing drawn) otherwise.
    bool fillRectanglesDirectly(const QPainterPath& pixelPath);
    void strokeUserPath(const QPainterPath& userPath);
    // Strokes a whole-pixel rectangle straight into the bitmap when nothing asks for the general
    // path; false (nothing drawn) otherwise.
    bool strokeRectangleDirectly(const QPainterPath& userPath);
    void composite(const QImage& src, const QRect& srcRect, QPoint pixelPos, bool withShadow);
    void compositeShadowOf(const QImage& src, const QRect& srcRect, QPoint pixelPos);
    void compositePlain(const QImage& src, const QRect& srcRect, QPoint pixelPos);
    // `touched`: the bitmap pixels the painter will change (writes still running there are waited for).
    void beginTargetPainter(QPainter& p, const QRect& touched);
    // Waits for the writes still running that overlap `pixels` of the bitmap (not of a layer).
    void finishPendingWritesIn(const QRect& pixels) const;
    // Fills whole pixels with one pixel value straight into the bitmap (no layer, no painter); false
    // (nothing drawn) for a bitmap layout it does not know.
    bool fillPixels(const QRect& pixels, quint64 pixel);
    void applyClip(QPainter& p) const;
    void markDirty(const QRect& pixelRect);
    void drawEllipseInRectKeepingPath(const Rect& r, PathDrawingMode mode);
    void beginLayer(const QRect& pixelBox);
    void appendArc(double cx, double cy, double r, double a0, double sweep, bool needMove);

    int m_width = 0;
    int m_height = 0;
    int m_bitsPerComponent = 8;
    ColorSpace m_space;
    bool m_hasAlpha = true;
    QImage m_bitmap;
    QPainter* m_painter = nullptr;
    QTransform m_painterBase;  // the caller's painter transform, under the y flip
    std::vector<State> m_stack;
    std::vector<std::unique_ptr<Layer>> m_layers;
    QPainterPath m_path;  // pixel coordinates
    bool m_hasCurrentPoint = false;
    bool m_alphaInSource = false;  // set while draw() composites a shape whose colour has the alpha
    struct PendingWrite {
        QRect area;
        foundation::ThreadPool::Pending work;
        std::vector<std::function<void()>> fillsAfter;  // solid fills of pixels in `area` drawn meanwhile
        std::shared_ptr<WrittenRows> rows;             // when the work reports its rows: the fills go there
        void finish();
    };
    mutable std::vector<PendingWrite> m_pendingWrites;
    // The rows of a write handed out with an image (makeArrivingImage), until they are all written.
    mutable std::shared_ptr<const foundation::RowProgress> m_handedOut;
    void waitForHandedOutRows() const;
};

}  // namespace gfx
