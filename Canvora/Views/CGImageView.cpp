/*
 * Shows a picture in a rounded well, or a grey placeholder with an arrow when there is none, and
 * takes image files dropped on it. The picture and background setters store their state and ask
 * for a redraw; drawRect then has drawWell paint background, picture and outline into an offscreen
 * bitmap. The checkerboard is generated on first need and cached, so new colours show only once
 * the dirty flag is set. Qt drag events become a DraggingInfo for the dragging methods; the
 * decision made on entry stays in m_draggingActive, which answers the later moves and picks the
 * outline. The delegate is asked about dropped files and about menu items this class does not
 * know.
 */
#include "CGImageView.h"

#include "CanvoraRoundedRect.h"
#include "IFOverlayView.h"
#include "appkit/FileDragData.h"
#include "ci/Context.h"
#include "ci/Filter.h"
#include "gfx/Context.h"
#include "imageio/ImageSource.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

constexpr double kPlaceholderGrey = 183.0 / 255.0;
constexpr double kOutlineGrey = 144.0 / 255.0;

// Moves each edge in by d, so the size shrinks by 2d: 100 wide with d = 2 starts at 2 and is 96
// wide. The size is not clamped at zero.
Rect insetRect(const Rect& r, double d)
{
    return Rect(r.origin.x + d, r.origin.y + d, r.size.width - 2 * d, r.size.height - 2 * d);
}

}  // namespace

CGImageView::CGImageView(QWidget* parent)
    : appkit::LayerHostView(parent)
    , m_checkerBoardFilter(ci::Filter::filterWithName(QStringLiteral("CICheckerboardGenerator")))
    , m_canvasMenu(newCanvasMenu())
{
    // The filter may be missing; its other uses test for that too, and drawing then falls back to
    // a plain shade. The defaults go in first because they would overwrite the colours and the
    // width set after them.
    if (m_checkerBoardFilter) {
        m_checkerBoardFilter->setDefaults();
        setCheckerboardColors(0.6, 0.4);
        m_checkerBoardFilter->setValue(8.0, QStringLiteral("inputWidth"));
    }
    // Qt delivers no drag events to a widget without this. Whether a drop is welcome is decided
    // later, in draggingEntered.
    setAcceptDrops(true);
}

CGImageView::~CGImageView() = default;

void CGImageView::setDelegate(CanvasDelegate* delegate)
{
    m_delegate = delegate;
    Q_EMIT delegateChanged();
}

bool CGImageView::sendAction(const IFTargetAction<CGImageView>& targetAction)
{
    return targetAction.send(*this);
}

void CGImageView::setImage(const gfx::Image& image)
{
    m_image = image;
    setNeedsDisplay();
}

// An empty path clears the picture, while a file for which no source can be made leaves the
// present one in place.
void CGImageView::setImageWithFilename(const QString& path)
{
    if (path.isEmpty()) {
        setImage(gfx::Image());
        return;
    }
    // The source applies the pixel limit: a picture over it reads as no image.
    std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithFile(path);
    if (!source)
        return;
    setImage(source->createImageAtIndex(0));
}

Size CGImageView::imageSize() const
{
    if (m_image.isNull())
        return Size(0, 0);
    return Size(m_image.width(), m_image.height());
}

// Governs drops alone: draggingEntered reads the flag and refuses the entry while it is off.
void CGImageView::setEditable(bool editable)
{
    m_dropEnabled = editable;
    Q_EMIT editableChanged();
}

// Changes the filter's inputs but not the cached checkerboard, so a caller has to mark that dirty
// as well, as setBackgroundShade does.
void CGImageView::setCheckerboardColors(double color0, double color1)
{
    if (!m_checkerBoardFilter)
        return;
    m_checkerBoardFilter->setValue(ci::Color(color0, color0, color0, 1), QStringLiteral("inputColor0"));
    m_checkerBoardFilter->setValue(ci::Color(color1, color1, color1, 1), QStringLiteral("inputColor1"));
}

// Shades 0 and 2 have their own pair of greys and all others share the medium pair. The colours
// are set even while the checkerboard is off, so they are right when it is switched on.
void CGImageView::setBackgroundShade(int shade)
{
    m_backgroundShade = shade;
    if (shade == 0)
        setCheckerboardColors(0.8, 0.6);
    else if (shade == 2)
        setCheckerboardColors(0.4, 0.2);
    else
        setCheckerboardColors(0.6, 0.4);
    m_checkerBoardImageDirty = true;
    setNeedsDisplay();
}

void CGImageView::setCheckerBoardBackground(bool on)
{
    m_checkerBoardBackground = on;
    Q_EMIT checkerBoardBackgroundChanged();
    setNeedsDisplay();
}

// Setting the present value again neither emits the signal nor redraws, unlike
// setCheckerBoardBackground, which does both on each call.
void CGImageView::setDarkenOuterBounds(bool on)
{
    if (on == m_darkenOuterBounds)
        return;
    m_darkenOuterBounds = on;
    Q_EMIT darkenOuterBoundsChanged();
    setNeedsDisplay();
}

void CGImageView::setOverlayView(IFOverlayView* overlay)
{
    m_overlay = overlay;
}

IFOverlayView* CGImageView::overlayView() const
{
    return m_overlay.data();
}

// --- the canvas menu ------------------------------------------------------------------------------

foundation::Menu CGImageView::newCanvasMenu()
{
    static const char* const titles[] = {"Light Background", "Medium Background", "Dark Background",
                                         "Darker Background", "Black Background"};
    foundation::MenuItem background;
    background.title = QStringLiteral("Background");
    // The tag doubles as the shade handed to setBackgroundShade, so the order of the titles
    // matters: "Dark Background" is at index 2 and selects shade 2.
    for (int tag = 0; tag < 5; ++tag) {
        foundation::MenuItem item;
        item.title = QString::fromLatin1(titles[tag]);
        item.tag = tag;
        item.action = QString::fromLatin1(kCanvasBackgroundAction);
        background.submenu.push_back(item);
    }
    foundation::Menu menu;
    menu.items.push_back(background);
    return menu;
}

// Sets the check mark from the current state for the two actions handled here. Any other action
// goes to the delegate if it is also a MenuTarget, and its answer is returned with nothing changed
// here; without such a delegate the item is simply enabled.
bool CGImageView::validateMenuItem(foundation::MenuItem& item)
{
    using State = foundation::MenuItem::State;
    if (item.action == QLatin1String(kCanvasBackgroundAction))
        item.state = item.tag == m_backgroundShade ? State::On : State::Off;
    else if (item.action == QLatin1String(kCanvasMenuAction))
        item.state = m_checkerBoardBackground ? State::On : State::Off;
    else if (foundation::MenuTarget* additions = dynamic_cast<foundation::MenuTarget*>(m_delegate))
        return additions->validateMenuItem(item);
    item.enabled = true;
    return true;
}

void CGImageView::performMenuAction(const foundation::MenuItem& item)
{
    if (item.action == QLatin1String(kCanvasBackgroundAction))
        canvasBackgroundAction(item);
    else if (item.action == QLatin1String(kCanvasMenuAction))
        canvasMenuAction();
    else if (foundation::MenuTarget* additions = dynamic_cast<foundation::MenuTarget*>(m_delegate))
        additions->performMenuAction(item);
}

void CGImageView::canvasBackgroundAction(const foundation::MenuItem& item)
{
    setBackgroundShade(int(item.tag));
}

void CGImageView::canvasMenuAction()
{
    // Flipped without a change notice, as the menu does it.
    m_checkerBoardBackground = !m_checkerBoardBackground;
    // The cached image is made again on the next draw, which also centres the squares on the
    // bounds of that moment.
    m_checkerBoardImageDirty = true;
    setNeedsDisplay();
}

// --- clicks ---------------------------------------------------------------------------------------

void CGImageView::mouseDown(const appkit::InputEvent&)
{
    // Swallowed, so that the release comes here.
}

void CGImageView::mouseUp(const appkit::InputEvent&)
{
    // The position of the release is not looked at, so the action is sent wherever the pointer
    // ended up.
    sendAction(m_targetAction);
}

// --- drawing --------------------------------------------------------------------------------------

Rect CGImageView::imageRectForSize(Size imageSize, Rect bounds)
{
    // Works from sizes and a fixed offset of 2, so the bounds are taken to start at (0, 0).
    // Example: bounds of 324 × 214 inset to 320 × 210 and leave 300 × 200 for the picture; one of
    // 600 × 300 gets s = min(1, 0.5, 0.667) = 0.5 and lands at (12, 32) with size 300 × 150.
    const Rect r = insetRect(bounds, 2);
    const double iw = imageSize.width, ih = imageSize.height;
    if (iw <= 0 || ih <= 0)
        return Rect();
    // Never enlarged; 10 points free left and right, 5 above and below.
    const double s = std::min({1.0, (r.size.width - 20) / iw, (r.size.height - 10) / ih});
    const double w = iw * s, h = ih * s;
    return Rect((r.size.width - w) / 2 + 2, (r.size.height - h) / 2 + 2, w, h);
}

void CGImageView::drawRect(const Rect& dirtyRect, appkit::YUpPainter& painter)
{
    const Rect b = bounds();
    // Rounded up so that a fractional edge is still covered. The bitmap is painted into a
    // rectangle of the same rounded size, so it is not stretched: a width of 200.4 gives 201 in
    // both places.
    const int w = int(std::ceil(b.size.width)), h = int(std::ceil(b.size.height));
    if (w > 0 && h > 0) {
        std::unique_ptr<gfx::Context> context = gfx::Context::makeBitmap(w, h, 8, gfx::ColorSpace::sRGB());
        if (context) {
            drawWell(*context);
            painter.drawImage(Rect(0, 0, w, h), context->bitmap());
        }
    }
    // Comes last, so whatever the base class draws lies over the well.
    appkit::LayerHostView::drawRect(dirtyRect, painter);
}

void CGImageView::drawWell(gfx::Context& context)
{
    const Rect b = bounds();
    const Rect r = insetRect(b, 2);
    // drawBackgroundRect and the darkening leave their clips in place. Restoring this state before
    // the outline is drawn keeps them from cutting into it.
    context.saveGState();
    if (!m_image.isNull()) {
        const Rect d = imageRectForSize(imageSize(), b);
        // Has to come before the picture: the rounded clip it leaves behind also trims the picture
        // to the well.
        drawBackgroundRect(b, context);
        context.drawImage(d, m_image);
        if (m_darkenOuterBounds) {
            // Under the even-odd rule a point inside both rectangles counts twice and falls
            // outside the clip, so the 75 % black covers the margin around the picture and not the
            // picture itself. The frame stroked next is cut by the same clip, which leaves the
            // outer half of its line.
            context.beginPath();
            context.addRect(r);
            context.addRect(d);
            context.eoClip();
            context.setGrayFillColor(0, 0.75);
            context.fillRect(r);
            context.setGrayStrokeColor(0.3, 1);
            context.setLineWidth(1);
            context.strokeRect(d);
        }
    } else {
        drawPlaceholder(context, r, b);
    }
    context.restoreGState();

    context.beginPath();
    // The half-unit inset puts a line of width 1 on whole pixels: the well starts at 2, the path
    // at 2.5, and the stroke covers 2 to 3. The wider drag outline covers 1 to 4.
    canvora::CGContextAddRoundedRect(context, 8, insetRect(r, 0.5));
    if (m_draggingActive) {
        context.setRGBStrokeColor(0.97, 0.94, 0.25, 1);
        context.setLineWidth(3);
    } else {
        context.setGrayStrokeColor(kOutlineGrey, 1);
        context.setLineWidth(1);
    }
    context.strokePath();
}

void CGImageView::drawPlaceholder(gfx::Context& context, const Rect& r, const Rect& b)
{
    // Keeps the clip, and above all the dash pattern, from reaching the outline that drawWell
    // strokes afterwards.
    context.saveGState();
    context.beginPath();
    canvora::CGContextAddRoundedRect(context, 8, r);
    context.clip();
    context.setGrayFillColor(kPlaceholderGrey, 1);
    context.fillRect(r);

    const Rect dashed = insetRect(r, 10);
    context.beginPath();
    canvora::CGContextAddRoundedRect(context, 10, dashed);
    context.setGrayStrokeColor(kOutlineGrey, 1);
    context.setLineWidth(2);
    context.setLineDash(0, {8, 5});
    context.strokePath();

    // A downward arrow: head 2a wide, shaft 2h wide, 2a tall (y up).
    const Point m(std::round(dashed.midX()), dashed.midY());
    // The arrow follows the height of the view up to a = 20, reached at a height of 100. At a
    // height of 80, a is 16 and h is 8: the head is 32 wide, the shaft 16 wide, and the tip lies
    // 16 below the middle.
    const double a = std::min(0.2 * b.size.height, 20.0);
    const double h = std::floor(a / 2);
    context.beginPath();
    context.moveToPoint(m.x, m.y - a);
    context.addLineToPoint(m.x - a, m.y);
    context.addLineToPoint(m.x - h, m.y);
    context.addLineToPoint(m.x - h, m.y + a);
    context.addLineToPoint(m.x + h, m.y + a);
    context.addLineToPoint(m.x + h, m.y);
    context.addLineToPoint(m.x + a, m.y);
    context.closePath();
    context.setGrayFillColor(kOutlineGrey, 1);
    context.fillPath();
    context.restoreGState();
}

// Ignores the rectangle passed in and fills the bounds less 2 on each side. The clip stays set on
// return, so the caller must save the graphics state before and restore it after.
void CGImageView::drawBackgroundRect(const Rect&, gfx::Context& context)
{
    const Rect b = bounds();
    const Rect r = insetRect(b, 2);
    context.beginPath();
    canvora::CGContextAddRoundedRect(context, 8.5f, r);
    context.clip();
    if (m_checkerBoardFilter && m_checkerBoardBackground) {
        if (m_checkerBoardImageDirty || m_checkerBoardImage.isNull()) {
            // Centred once; a later resize keeps the squares where they were.
            m_checkerBoardFilter->setValue(Point(std::round(float(b.size.width / 2)), std::round(float(b.size.height / 2))),
                                           QStringLiteral("inputCenter"));
            m_checkerBoardImage = m_checkerBoardFilter->outputImage();
            m_checkerBoardImageDirty = false;
        }
        // Empties the well inside the rounded clip first, so nothing drawn before shows through
        // the checkerboard.
        context.clearRect(r);
        std::unique_ptr<ci::Context> ciContext = ci::Context::contextWithGfxContext(context, ci::Context::Options());
        if (ciContext)
            ciContext->drawImage(m_checkerBoardImage, r.origin, r);
        return;
    }
    if (m_backgroundShade == kBlueBackgroundShade)
        context.setRGBFillColor(118.0 / 255.0, 172.0 / 255.0, 253.0 / 255.0, 1);
    else if (m_backgroundShade == 2)
        context.setGrayFillColor(0.33, 1);
    else if (m_backgroundShade == 0)
        context.setGrayFillColor(0.73, 1);
    else
        context.setGrayFillColor(0.5, 1);
    context.fillRect(r);
}

// --- file drops -----------------------------------------------------------------------------------

unsigned CGImageView::draggingEntered(const DraggingInfo& info)
{
    if (!m_dropEnabled)
        return DragOperationNone;
    // The overlay appears before the content is checked, so its zones show even for a drag that is
    // then refused for lack of files.
    if (m_overlay)
        m_overlay->setHidden(false);
    // A source that offers neither copy nor link, such as one that allows only a move, is refused.
    // One that offers only a link is still answered with copy.
    if (info.hasFilenames && (info.sourceOperationMask & (DragOperationCopy | DragOperationLink))) {
        m_draggingActive = true;
        setNeedsDisplay();
        return DragOperationCopy;
    }
    m_draggingActive = false;
    return DragOperationNone;
}

unsigned CGImageView::draggingUpdated(const DraggingInfo&)
{
    return m_draggingActive ? DragOperationCopy : DragOperationNone;
}

void CGImageView::draggingExited()
{
    m_draggingActive = false;
    setNeedsDisplay();
    if (m_overlay)
        m_overlay->setHidden(true);
}

// Returns whether the drop counts as taken; a drop without file names does, though nothing is done
// with it.
bool CGImageView::performDragOperation(const DraggingInfo& info)
{
    QVariant userInfo;
    // The zone under the pointer supplies the extra data for the delegate. Without an overlay or a
    // zone there, userInfo stays an invalid QVariant.
    if (m_overlay) {
        if (const IFDropZone* zone = m_overlay->zoneAtPoint(info.locationInView))
            userInfo = zone->userInfo();
        m_overlay->setHidden(true);
    }
    m_draggingActive = false;
    if (!info.hasFilenames || info.filenames.isEmpty())
        return true;
    const QString first = info.filenames.first();
    // The delegate is asked from the most specific call to the plainest, and an empty optional
    // moves on to the next. An answer of false ends the search just as true does, so
    // takeDroppedFile is then not reached. With three files, the whole list is offered first; the
    // later steps see only the first file.
    if (m_delegate) {
        if (info.filenames.size() >= 2)
            if (std::optional<bool> answer = m_delegate->imageViewAcceptImageFiles(*this, info.filenames, userInfo))
                return *answer;
        if (std::optional<bool> answer = m_delegate->imageViewAcceptImageFilenameUserInfo(*this, first, userInfo))
            return *answer;
        if (std::optional<bool> answer = m_delegate->imageViewAcceptImageFilename(*this, first))
            return *answer;
    }
    takeDroppedFile(first);
    return true;
}

CGImageView::DraggingInfo CGImageView::draggingInfo(const QDropEvent& event) const
{
    DraggingInfo info;
    info.filenames = appkit::FileDragData::filesFromMimeData(event.mimeData());
    info.hasFilenames = !info.filenames.isEmpty();
    info.sourceOperationMask = DragOperationNone;
    // Only copy and link are carried over from Qt, so a source that offers just a move ends up
    // with an empty mask.
    if (event.possibleActions() & Qt::CopyAction)
        info.sourceOperationMask |= DragOperationCopy;
    if (event.possibleActions() & Qt::LinkAction)
        info.sourceOperationMask |= DragOperationLink;
    info.locationInView = convertPointFromQt(event.position());
    return info;
}

void CGImageView::dragEnterEvent(QDragEnterEvent* event)
{
    // Called before the choice below because it also shows the overlay and records the decision
    // that the later moves rely on.
    const bool copy = draggingEntered(draggingInfo(*event)) == DragOperationCopy;
    // Qt sends the updates and the drop only to a widget that accepted the entry.
    if (copy || takesUpdatesAfterRefusedEntry()) {
        // A refused entry can still be accepted as an event: the ignore action tells the source
        // that nothing would be dropped, while Qt goes on sending moves to this widget.
        event->setDropAction(copy ? Qt::CopyAction : Qt::IgnoreAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CGImageView::dragMoveEvent(QDragMoveEvent* event)
{
    if (draggingUpdated(draggingInfo(*event)) == DragOperationCopy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CGImageView::dragLeaveEvent(QDragLeaveEvent*)
{
    draggingExited();
}

void CGImageView::dropEvent(QDropEvent* event)
{
    // A delegate that answers false gets here as a refusal, and the event is then ignored.
    if (performDragOperation(draggingInfo(*event))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
