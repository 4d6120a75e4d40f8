/*
 * Holds the state of a photo collage and turns it into positioned photos, on-screen drawing, small
 * schematic previews and a final bitmap. Photos and preset cells are paired by index, so code that
 * inserts, removes or moves a cell does the same to the photo list. Changes that affect geometry
 * set a dirty flag and notify the delegate through layoutChanged(). The layout pass then runs in
 * layoutImages(), which drawRect() calls itself when the flag is still set. The final render goes
 * through the same drawRect() as the screen, at a scale of 1, so both share one drawing path.
 */
#include "IFLayoutCanvas.h"

#include "CanvoraBitmapContexts.h"
#include "IFLayerClassRegistry.h"
#include "IFLayoutImageFourFoldReflected.h"
#include "IFSelectionGuides.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "gfx/ColorConversion.h"
#include "gfx/Context.h"
#include "gfx/Gradient.h"

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// The two components are the grey level and an alpha of 1, so 0.5 gives an opaque mid grey.
gfx::Color deviceGray(double white)
{
    return gfx::Color(gfx::ColorSpace::deviceGray(), {white, 1});
}

}  // namespace

// The size is stored as the preferred size too, so a nonzero size starts the canvas in fixed-size
// mode and Size() starts it in fit-within mode. Unlike setContentSize(), nothing here sorts the
// sides by orientation.
IFLayoutCanvas::IFLayoutCanvas(Size size, QObject* qparent)
    : QObject(qparent),
      m_colorSpace(gfx::ColorSpace::deviceRGB()),
      m_contentSize(size),
      m_preferredContentSize(size),
      m_cellStyle(std::make_unique<IFLayoutCellStyle>(this)),
      m_floatingCellStyle(std::make_unique<IFLayoutCellStyle>(this))
{
    // Only spares early reallocations; the list can grow past five photos.
    m_layoutImageArray.reserve(5);
    // Opaque white. It is built from m_colorSpace, which the initializer list has already set.
    m_backgroundColor = gfx::Color(m_colorSpace, {1, 1, 1, 1});
    // The registry can return null. The background layer then stays empty, and drawRect() clears
    // the area when the texture background is chosen.
    std::unique_ptr<IFLayer> texture = IFLayerClassRegistry::makeLayer(QLatin1String(kBackgroundLayerClass), size);
    if (texture) {
        texture->setLayerAttributes({{QLatin1String(kLayerImageScaleTypeKey), kMirroredTiling}});
        texture->setVisible(true);
        setBackgroundImage(std::move(texture));
    }
}

IFLayoutCanvas::~IFLayoutCanvas()
{
    // The preset may outlive the canvas (the preset store can keep it).
    if (m_layoutPreset)
        m_layoutPreset->setLayoutCanvas(nullptr);
    // The layer is destroyed with the members after this body has run. Detaching it first keeps it
    // from calling back into a canvas that is being torn down.
    if (m_backgroundImage)
        m_backgroundImage->setDelegate(nullptr);
}

// The common exit for change notices, from the canvas's own setters as well as from the background
// layer and the cell styles. Without a delegate the notice is dropped.
void IFLayoutCanvas::layoutChanged()
{
    if (m_delegate)
        m_delegate->layoutCanvasDidChange(this);
}

// A changed texture needs a redraw but no new photo frames, so the layout is not marked dirty. It
// returns true whether or not a delegate was listening.
bool IFLayoutCanvas::layerDidChange(IFLayer&)
{
    layoutChanged();
    return true;
}

void IFLayoutCanvas::layoutCellStyleDidChange(IFLayoutCellStyle*)
{
    layoutChanged();
}

// --- size ---------------------------------------------------------------------------------------

void IFLayoutCanvas::announceContentSize()
{
    Q_EMIT contentSizeChanged();
    Q_EMIT contentHeightChanged();
    Q_EMIT contentWidthChanged();
}

// The order of the sides passed in does not matter, only the orientation: in portrait, 3000x2000
// is stored as 2000x3000. Passing (0, 0) leaves both sizes empty, which selects fit-within mode.
// layoutImages() must then run before drawing, because drawRect() returns at once while the
// content size is empty.
void IFLayoutCanvas::setContentSize(Size size)
{
    const double longSide = std::max(size.width, size.height), shortSide = std::min(size.width, size.height);
    m_contentSize = m_orientation == 1 ? Size(longSide, shortSide) : Size(shortSide, longSide);
    m_preferredContentSize = m_contentSize;
    if (m_backgroundImage)
        m_backgroundImage->setContentSize(m_contentSize);
    m_isLayoutDirty = true;
    layoutChanged();
    announceContentSize();
}

void IFLayoutCanvas::setOrientation(int orientation)
{
    if (orientation == m_orientation)
        return;
    // Stored before the size is touched, since setContentSize() and storeFitWithinSize() both read
    // it to decide which side is the long one.
    m_orientation = orientation;
    Q_EMIT orientationChanged();
    // With a fixed size, passing the same size again swaps its sides for the new orientation. In
    // fit-within mode there is no size to swap, so a layout pass works out a new one.
    if (m_preferredContentSize != Size())
        setContentSize(m_preferredContentSize);
    else
        layoutImages();
}

// Trims the layout manager's preferred size to the aspect ratio r (long side over short side) by
// shortening one side, never lengthening one. Landscape with r = 1.5: 4000x2000 becomes 3000x2000,
// and 3000x3000 becomes 3000x2000. If the ratio already fits, neither branch applies and the size
// is kept. A positive ratio must have been set, as the field starts at 0 and is used as a divisor.
// The preferred size is left alone, so the mode does not change.
void IFLayoutCanvas::storeFitWithinSize()
{
    const Size p = m_layoutManager.preferredSizeOfLayoutCanvas(*this, m_maxCanvasSize);
    const double r = m_contentAspectRatio;
    Size size(p.width, p.height);
    if (m_orientation == 1) {
        if (p.width / r > p.height)
            size = Size(std::floor(r * p.height), p.height);
        else if (r * p.height > p.width)
            size = Size(p.width, std::floor(p.width / r));
    } else {
        // The same test with the sides exchanged, as height is now the long side: 2000x4000 with r
        // = 1.5 becomes 2000x3000.
        if (p.height / r > p.width)
            size = Size(p.width, std::floor(r * p.width));
        else if (r * p.width > p.height)
            size = Size(std::floor(p.height / r), p.height);
    }
    m_contentSize = size;
}

// Stores the new size and announces it, but neither marks the layout dirty nor calls
// layoutChanged(), so frames from the previous pass stay until a layout is run.
void IFLayoutCanvas::setContentAspectRatio(double ratio)
{
    m_contentAspectRatio = ratio;
    Q_EMIT contentAspectRatioChanged();
    storeFitWithinSize();
    announceContentSize();
}

// --- spacing and border -------------------------------------------------------------------------

void IFLayoutCanvas::setCellSpacing(double spacing)
{
    if (spacing == m_cellSpacing)
        return;
    m_cellSpacing = spacing;
    Q_EMIT cellSpacingChanged();
    // While locked, the border follows the spacing on both axes: a spacing of 12 gives a border of
    // 12x12. Both border signals are needed because each side is its own property.
    if (m_lockSpacing) {
        m_canvasBorder = Size(spacing, spacing);
        Q_EMIT canvasBorderWidthChanged();
        Q_EMIT canvasBorderHeightChanged();
    }
    m_isLayoutDirty = true;
    layoutChanged();
}

// Changes only the flag. The border keeps its values until setCellSpacing() is next given a
// different spacing.
void IFLayoutCanvas::setLockSpacing(bool lock)
{
    m_lockSpacing = lock;
    Q_EMIT lockSpacingChanged();
}

void IFLayoutCanvas::setCanvasBorderWidth(double width)
{
    m_canvasBorder.width = width;
    // Set before the signal and the delegate call, so that a listener that redraws straight away
    // finds the flag and gets a fresh layout.
    m_isLayoutDirty = true;
    Q_EMIT canvasBorderWidthChanged();
    layoutChanged();
}

void IFLayoutCanvas::setCanvasBorderHeight(double height)
{
    m_canvasBorder.height = height;
    m_isLayoutDirty = true;
    Q_EMIT canvasBorderHeightChanged();
    layoutChanged();
}

// --- background ---------------------------------------------------------------------------------

void IFLayoutCanvas::setBackgroundType(unsigned type)
{
    // The layout stays valid because drawRect() reads the type afresh on each call. A value other
    // than colour or texture leads to a cleared background.
    m_backgroundType = type;
    Q_EMIT backgroundTypeChanged();
    layoutChanged();
}

QColor IFLayoutCanvas::backgroundColor() const
{
    const std::vector<double>& c = m_backgroundColor.components();
    // Four or more components are read as red, green, blue and alpha. Two or three are logged and
    // read as grey plus alpha, so {0.5, 1} becomes an opaque mid grey. With fewer than two the
    // result is black.
    if (c.size() >= 4)
        return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
    foundation::logMessage("backgroundNSColor: incorrect number of color components: %lu\n", {qulonglong(c.size())});
    if (c.size() >= 2)
        return QColor::fromRgbF(float(c[0]), float(c[0]), float(c[0]), float(c[1]));
    return QColor(Qt::black);
}

void IFLayoutCanvas::setBackgroundColor(const QColor& color)
{
    // Converted first so that the components are valid whatever colour model the caller used. The
    // numbers are then tagged with the canvas's colour space as they are, without being
    // transformed into it.
    const QColor rgb = color.toRgb();
    m_backgroundColor = gfx::Color(m_colorSpace, {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()});
    Q_EMIT backgroundColorChanged();
    layoutChanged();
}

void IFLayoutCanvas::setBackgroundImage(std::unique_ptr<IFLayer> layer)
{
    // The old layer must be detached before the assignment below destroys it.
    if (m_backgroundImage)
        m_backgroundImage->setDelegate(nullptr);
    m_backgroundImage = std::move(layer);
    if (m_backgroundImage) {
        // The size is set before the canvas becomes the delegate, so a change notice raised by the
        // sizing would not come back as a layout change.
        m_backgroundImage->setContentSize(m_contentSize);
        m_backgroundImage->setDelegate(this);
    }
}

// --- styles, colour, renderer -------------------------------------------------------------------

IFLayoutCellStyle* IFLayoutCanvas::cellStyleForImage(const IFLayoutImage& image)
{
    return image.isDetachedImage() ? m_floatingCellStyle.get() : m_cellStyle.get();
}

// Updates the photos already in the list; later ones receive the space in makeLayoutImage(). No
// redraw is requested, so a caller that wants one must ask for it.
void IFLayoutCanvas::setColorSpace(const gfx::ColorSpace& space)
{
    m_colorSpace = space;
    for (const auto& image : m_layoutImageArray)
        image->setColorSpace(space);
}

void IFLayoutCanvas::setUseSoftwareRenderer(bool on)
{
    // Kept as well as passed on, because makeLayoutImage() hands it to new photos and
    // CGImageCopyWithScale() picks the bit depth from it.
    m_useSoftwareRenderer = on;
    for (const auto& image : m_layoutImageArray)
        image->setUseSoftwareRenderer(on);
}

// --- preset and cells ---------------------------------------------------------------------------

void IFLayoutCanvas::setLayoutPreset(const IFLayoutPreset& preset)
{
    // The old preset is shared and may live on elsewhere, so it must stop pointing at this canvas
    // before it is let go.
    if (m_layoutPreset)
        m_layoutPreset->setLayoutCanvas(nullptr);
    m_layoutPreset = IFLayoutMutablePreset::layoutPresetWithPreset(preset);
    m_layoutPreset->setLayoutCanvas(this);
    m_isLayoutDirty = true;
    // Laid out at once rather than at the next draw, so the delegate told below already sees
    // frames that match the new cells.
    layoutImages();
    layoutChanged();
}

std::shared_ptr<IFLayoutPresetCell> IFLayoutCanvas::layoutPresetForLayoutImage(const IFLayoutImage& image) const
{
    // A photo that is not in the list yields NotFound, which must not reach the preset as an
    // index.
    const std::size_t index = indexOfLayoutImage(&image);
    if (!m_layoutPreset || index == IFLayoutPreset::NotFound)
        return nullptr;
    return m_layoutPreset->presetCellAtIndex(index);
}

void IFLayoutCanvas::insertPresetCell(std::shared_ptr<IFLayoutPresetCell> cell, std::size_t index)
{
    if (!m_layoutPreset || !cell)
        return;
    // The photo goes in first, so the one layout pass of the insertion finds every photo beside its
    // own cell: the photos after the index move on with their cells and keep their kind.
    std::unique_ptr<IFLayoutImage> photo = makeLayoutImage(false);
    // An index at or past the end is appended, since an insert position beyond end() would be
    // undefined behaviour.
    if (index >= m_layoutImageArray.size())
        m_layoutImageArray.push_back(std::move(photo));
    else
        m_layoutImageArray.insert(m_layoutImageArray.begin() + std::ptrdiff_t(index), std::move(photo));
    m_layoutPreset->insertPresetCell(std::move(cell), index);
}

void IFLayoutCanvas::removePresetCell(const IFLayoutPresetCell* cell)
{
    if (m_layoutPreset) {
        // Looked up before the removal, because afterwards the cell can no longer be found, and
        // the same index is needed to drop its photo.
        const std::size_t index = m_layoutPreset->indexOfLayoutPresetCell(cell);
        if (index != IFLayoutPreset::NotFound) {
            m_layoutPreset->removePresetCell(cell);
            // The preset may have more cells than there are photos, in which case the removed cell
            // had no photo to erase.
            if (index < m_layoutImageArray.size())
                m_layoutImageArray.erase(m_layoutImageArray.begin() + std::ptrdiff_t(index));
        }
    }
    layoutImages();
    layoutChanged();
}

std::size_t IFLayoutCanvas::indexOflayoutPreset(const IFLayoutPresetCell* cell) const
{
    return m_layoutPreset ? m_layoutPreset->indexOfLayoutPresetCell(cell) : IFLayoutPreset::NotFound;
}

// --- photos -------------------------------------------------------------------------------------

std::size_t IFLayoutCanvas::indexOfLayoutImage(const IFLayoutImage* image) const
{
    for (std::size_t i = 0; i < m_layoutImageArray.size(); ++i)
        if (m_layoutImageArray[i].get() == image)
            return i;
    return IFLayoutPreset::NotFound;
}

// False without a preset and for an index past the last cell, so parked photos count as ordinary
// ones. The bounds test has to come before the array access.
bool IFLayoutCanvas::wantsFourFold(std::size_t index) const
{
    return m_layoutPreset && index < m_layoutPreset->cellCount()
        && m_layoutPreset->presetArray()[index]->isFourFoldReflected();
}

// Both places that add photos to the list go through here, so a new photo starts with the canvas's
// current colour space and renderer. The caller owns the result until it is put in the list.
std::unique_ptr<IFLayoutImage> IFLayoutCanvas::makeLayoutImage(bool fourFold)
{
    std::unique_ptr<IFLayoutImage> image = fourFold ? std::make_unique<IFLayoutImageFourFoldReflected>(this)
                                                    : std::make_unique<IFLayoutImage>(this);
    image->setColorSpace(m_colorSpace);
    image->setUseSoftwareRenderer(m_useSoftwareRenderer);
    return image;
}

IFLayoutImage* IFLayoutCanvas::layoutImageAtIndex(std::size_t index)
{
    if (index >= m_layoutImageArray.size())
        return nullptr;
    IFLayoutImage* image = m_layoutImageArray[index].get();
    return image->isFourFoldReflectedImage() == wantsFourFold(index) ? image : nullptr;
}

// The list grows by one photo at a time: with three photos, index 3 appends and index 4 returns
// null, so missing photos must be created in ascending order. An existing photo of the wrong kind
// is replaced, which invalidates pointers to it held elsewhere.
IFLayoutImage* IFLayoutCanvas::layoutImageCreateAtIndex(std::size_t index)
{
    const bool fourFold = wantsFourFold(index);
    if (index == m_layoutImageArray.size()) {
        m_layoutImageArray.push_back(makeLayoutImage(fourFold));
        return m_layoutImageArray.back().get();
    }
    if (index > m_layoutImageArray.size())
        return nullptr;
    std::unique_ptr<IFLayoutImage>& slot = m_layoutImageArray[index];
    if (slot->isFourFoldReflectedImage() != fourFold) {
        // A photo of the other kind: only its picture carries over.
        std::unique_ptr<IFLayoutImage> replacement = makeLayoutImage(fourFold);
        // The picture must be copied before the slot is reassigned, as that assignment destroys
        // the old photo.
        replacement->setCGImage(slot->CGImage());
        slot = std::move(replacement);
    }
    return slot.get();
}

// Unlike layoutImageAtIndex(), this does not compare the photo's kind with its cell, so it also
// returns one that is waiting to be replaced.
IFLayoutImage* IFLayoutCanvas::listedLayoutImageAtIndex(std::size_t index)
{
    return index < m_layoutImageArray.size() ? m_layoutImageArray[index].get() : nullptr;
}

void IFLayoutCanvas::moveLayoutImageToFront(IFLayoutImage* image)
{
    const std::size_t j = indexOfLayoutImage(image);
    if (!image || !image->isDetachedImage() || j == IFLayoutPreset::NotFound || !m_layoutPreset
        || m_layoutPreset->cellCount() == 0)
        return;
    // The list is drawn in order, so the last cell's index is the frontmost place. With 5 cells
    // and 7 photos the target is 4, which leaves the two parked photos behind it in the list.
    const std::size_t t = m_layoutPreset->cellCount() - 1;
    std::unique_ptr<IFLayoutImage> moved = std::move(m_layoutImageArray[j]);
    m_layoutImageArray.erase(m_layoutImageArray.begin() + std::ptrdiff_t(j));
    // The target is clamped to the list as shortened by the erase, so the insert position stays
    // valid.
    m_layoutImageArray.insert(m_layoutImageArray.begin() + std::ptrdiff_t(std::min(t, m_layoutImageArray.size())),
                              std::move(moved));
    // The cell makes the same move as its photo, otherwise the photos in between would be paired
    // with the wrong cells.
    m_layoutPreset->movePresetCellAtIndex(j, t);
    layoutChanged();
}

void IFLayoutCanvas::moveLayoutImageToBack(IFLayoutImage* image)
{
    const std::size_t j = indexOfLayoutImage(image);
    if (!image || !image->isDetachedImage() || j == IFLayoutPreset::NotFound || !m_layoutPreset)
        return;
    const std::size_t f = m_layoutPreset->indexOfFirstDetachedCell();
    // The photo is already rearmost among the floating ones. Past this test j is greater than f,
    // so erasing at j does not shift position f.
    if (j <= f)
        return;
    std::unique_ptr<IFLayoutImage> moved = std::move(m_layoutImageArray[j]);
    m_layoutImageArray.erase(m_layoutImageArray.begin() + std::ptrdiff_t(j));
    // With floating cells at 3 to 5, sending photo 5 back puts it at 3 and moves the former 3 and
    // 4 to 4 and 5. Grid photos before f keep their indices.
    m_layoutImageArray.insert(m_layoutImageArray.begin() + std::ptrdiff_t(f), std::move(moved));
    m_layoutPreset->movePresetCellAtIndex(j, f);
    layoutChanged();
}

// --- layout -------------------------------------------------------------------------------------

void IFLayoutCanvas::layoutImages()
{
    // In fit-within mode the size is worked out again on each full pass, before the frames that
    // depend on it. The texture layer has to be given the new size too.
    if (m_preferredContentSize == Size()) {
        storeFitWithinSize();
        if (m_backgroundImage)
            m_backgroundImage->setContentSize(m_contentSize);
        announceContentSize();
    }
    m_layoutManager.layoutImagesOfLayoutCanvas(*this);
    m_isLayoutDirty = false;
}

// Repositions the photos only: the fit-within size is not recalculated, and the dirty flag is left
// alone, so a pending full pass still takes place at the next draw.
void IFLayoutCanvas::layoutImagesLiveUpdate()
{
    m_layoutManager.layoutImagesOfLayoutCanvas(*this);
}

void IFLayoutCanvas::prepareScaledImages(double scale)
{
    // Each photo's scaled copy is its own work; those to be made are made side by side.
    std::vector<IFLayoutImage*> pending;
    // Picks photos that are placed, have a valid picture, are not in a live update, and whose
    // scaled copy is dirty or was made for another scale.
    for (const auto& image : m_layoutImageArray)
        if (image->frame() != Rect() && image->isImageValid() && !image->isInLiveUpdate()
            && (image->isImageDirty() || image->cachedImageScale() != scale))
            pending.push_back(image.get());
    // A single photo gains nothing from the pool and is left to the drawing loop.
    if (pending.size() < 2)
        return;
    // Each index maps to a different photo, so no two tasks work on the same one. The lambda
    // refers to locals of this function, so it relies on run() returning only once the tasks are
    // done.
    foundation::ThreadPool::shared().run(int(pending.size()),
                                         [&](int i) { pending[std::size_t(i)]->scaledImageAtOutputScale(scale); });
}

void IFLayoutCanvas::drawRect(const Rect& rect, gfx::Context& context)
{
    if (m_contentSize.width <= 0 || m_contentSize.height <= 0)
        return;
    // The smaller ratio fits the whole collage without distortion: 3000x2000 in a 600x600
    // rectangle gives min(0.2, 0.3) = 0.2, so 600x400 is used. Photos and texture receive only
    // this scale, not the rectangle's origin, so the caller must have positioned the context.
    const double s = std::min(rect.size.width / m_contentSize.width, rect.size.height / m_contentSize.height);
    if (m_backgroundType == BackgroundTexture && m_backgroundImage && m_backgroundImage->isValidLayer()
        && m_backgroundImage->isVisible()) {
        m_backgroundImage->drawLayerInContext(context, s);
    } else if (m_backgroundType == BackgroundColor && !m_backgroundColor.components().empty()) {
        context.setFillColor(m_backgroundColor);
        context.fillRect(rect);
    } else {
        context.clearRect(rect);
    }
    // Setters that change geometry only mark the layout, so several changes in a row cost one pass
    // here.
    if (m_isLayoutDirty)
        layoutImages();
    prepareScaledImages(s);
    // List order is stacking order, with later photos on top. An empty frame marks a photo that
    // has no place in the layout.
    for (const auto& image : m_layoutImageArray)
        if (image->frame() != Rect())
            image->drawInContext(context, s);
}

// Draws grey boxes from the frames of the last layout pass and does not run one itself. The result
// is null if the content has no width or no bitmap context can be made.
gfx::Image IFLayoutCanvas::previewImage()
{
    if (m_contentSize.width <= 0)
        return {};
    // With the default width of 64, a 3000x2000 collage gets f = 0.0213 and a height of 42.7,
    // rounded up to 43 so that the last partial row is kept.
    const double f = m_defaultPreviewWidth / m_contentSize.width;
    const int width = int(std::ceil(m_defaultPreviewWidth));
    const int height = int(std::ceil(m_contentSize.height * f));
    std::unique_ptr<gfx::Context> context = CGContextCreateBitmapContextWithSize(gfx::ColorSpace::deviceRGB(), width, height, 8);
    if (!context)
        return {};
    context->setStrokeColor(deviceGray(0.5));
    context->setLineWidth(1);
    // With no photos, a crossed-out box stands in for the layout.
    if (m_layoutImageArray.empty()) {
        const Rect bounds(0, 0, width, height);
        context->setLineWidth(2);
        context->beginPath();
        context->moveToPoint(0, 0);
        context->addLineToPoint(width, height);
        context->moveToPoint(0, height);
        context->addLineToPoint(width, 0);
        context->strokePath();
        context->setLineWidth(1);
        // A line of width 1 is centred on its path, so the half-pixel inset makes it cover exactly
        // one row or column of pixels instead of blurring across two.
        context->strokeRect(Rect(0.5, 0.5, width - 1, height - 1));
        return context->makeImage();
    }
    const gfx::Gradient shade(gfx::ColorSpace::deviceGray(), {deviceGray(0.85), deviceGray(0.5)});
    for (const auto& image : m_layoutImageArray) {
        const Rect frame = image->frame();
        if (frame == Rect())
            continue;
        // Rounded out to whole pixels so that the fill and the outline have crisp edges.
        const Rect r = Rect(frame.origin.x * f, frame.origin.y * f, frame.size.width * f, frame.size.height * f).integral();
        context->setFillColor(deviceGray(0.85));
        context->fillRect(r);
        if (image->isFourFoldReflectedImage()) {
            const double hw = r.size.width / 2, hh = r.size.height / 2;
            // Lower left at 45°, lower right at 135°, upper right at 225°, upper left at 315°.
            const struct {
                Rect quarter;
                Point start;
                Point end;
            } quarters[4] = {
                {{r.minX(), r.minY(), hw, hh}, {r.minX(), r.minY()}, {r.minX() + hw, r.minY() + hh}},
                {{r.minX() + hw, r.minY(), hw, hh}, {r.maxX(), r.minY()}, {r.minX() + hw, r.minY() + hh}},
                {{r.minX() + hw, r.minY() + hh, hw, hh}, {r.maxX(), r.maxY()}, {r.minX() + hw, r.minY() + hh}},
                {{r.minX(), r.minY() + hh, hw, hh}, {r.minX(), r.maxY()}, {r.minX() + hw, r.minY() + hh}},
            };
            // Each gradient runs from an outer corner of the frame to its centre, so the four
            // quarters mirror each other just as the reflected picture does.
            for (const auto& q : quarters) {
                // A clip can only be narrowed, never widened. Without the restore, the second
                // quarter would be clipped to its overlap with the first, which is empty.
                context->saveGState();
                context->clipToRect(q.quarter);
                context->drawLinearGradient(shade, q.start, q.end, 0);
                context->restoreGState();
            }
            // Keeps the dash pattern to the two fold lines; the outline drawn afterwards has to be
            // solid.
            context->saveGState();
            context->setLineDash(0, {3, 3});
            context->beginPath();
            context->moveToPoint(r.midX(), r.minY());
            context->addLineToPoint(r.midX(), r.maxY());
            context->moveToPoint(r.minX(), r.midY());
            context->addLineToPoint(r.maxX(), r.midY());
            context->strokePath();
            context->restoreGState();
        }
        context->strokeRect(Rect(r.origin.x + 0.5, r.origin.y + 0.5, r.size.width - 1, r.size.height - 1));
    }
    return context->makeImage();
}

// The scale argument is not used: the bitmap has the content size, with fractions cut off, so
// 1999.7 gives 1999 pixels.
gfx::Image IFLayoutCanvas::CGImageCopyWithScale(double)
{
    const int width = int(m_contentSize.width);
    const int height = int(m_contentSize.height);
    // Checked before the context is created, so an oversized collage ends with a log line and a
    // null image instead of a huge allocation.
    if (width > kMaximumBitmapSide || height > kMaximumBitmapSide) {
        foundation::logMessage("CGImageCopy: %dx%d is larger than the largest image (%d pixels a side)\n",
                               {width, height, kMaximumBitmapSide});
        return {};
    }
    std::unique_ptr<gfx::Context> context =
        CGContextCreateBitmapContextWithSize(m_colorSpace, width, height, m_useSoftwareRenderer ? 16 : 8);
    if (!context) {
        foundation::logMessage("CGImageCopy: no bitmap context of %dx%d\n", {width, height});
        return {};
    }
    // The rectangle is the content size itself, not the truncated pixel size, so the scale in
    // drawRect() comes out as exactly 1.
    drawRect(Rect(0, 0, m_contentSize.width, m_contentSize.height), *context);
    return context->makeImage();
}

void IFLayoutCanvas::addGuidesForLayoutImage(const IFLayoutImage& image, IFSelectionGuides& guides)
{
    const double W = m_contentSize.width, H = m_contentSize.height;
    for (const auto& other : m_layoutImageArray) {
        // A photo must not snap to its own edges, and grid photos offer no guides.
        if (other.get() == &image || !other->isDetachedImage())
            continue;
        const Rect f = other->frame();
        const double x = f.origin.x, y = f.origin.y, w = f.size.width, h = f.size.height;
        // Two edges, the middle, and the mirror image of the edge nearer the canvas border. With H
        // = 1000, y = 100 and h = 200 the guides lie at 100, 200, 300 and 900; with y = 700 the
        // mirrored one is 1000 - 900 = 100. Each guide spans only the other photo's width.
        for (double gy : {y, y + h / 2, y + h, y < H / 2 ? H - y : H - (y + h)})
            guides.addGuide(IFGuide::horizontalGuide(gy, x, x + w));
        // The same along x: with W = 1000, x = 600 and w = 100 the guides lie at 600, 650, 700 and
        // 300.
        for (double gx : {x, x + w / 2, x + w, x < W / 2 ? W - x : W - (x + w)})
            guides.addGuide(IFGuide::verticalGuide(gx, y, y + h));
    }
}

// --- flags --------------------------------------------------------------------------------------

void IFLayoutCanvas::setEditLayout(bool on)
{
    m_editLayout = on;
    Q_EMIT editLayoutChanged();
}

void IFLayoutCanvas::setFastPreview(bool on)
{
    m_fastPreview = on;
    Q_EMIT fastPreviewChanged();
}

// The edited mark lives in the preset, so without one there is nothing to record.
void IFLayoutCanvas::setLayoutEdited()
{
    if (m_layoutPreset)
        m_layoutPreset->setLayoutEdited(true);
}
