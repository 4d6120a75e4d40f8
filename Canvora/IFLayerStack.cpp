/*
 * Owns an ordered list of layers that share one content size and one origin offset, and derives
 * that area from the crop style. A new non-zero style computes an offset and a size, which
 * setContentOffset and setContentSizeForLayers hand to the layers. Drawing goes through
 * compositeState, which gathers the layers' render states from bottom to top into one object;
 * drawRect paints it into a context, while the bitmap and thumbnail paths ask it for an image. The
 * selection is a bare pointer into the list, so whatever drops a layer must also clear it.
 */
#include "IFLayerStack.h"

#include "IFLayerClassRegistry.h"
#include "IFLayerClippingMask.h"
#include "IFLayerImage.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "gfx/Context.h"

#include <algorithm>
#include <cmath>
#include <limits>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Constructing this object during static initialisation registers the factory, so the registry can
// make a stack from its class name and a content size.
const IFLayerClassRegistry::Registration registration("IFLayerStack", [](const Size& contentSize) {
    return std::make_unique<IFLayerStack>(contentSize);
});

// The size of a layer's picture; zero for a layer without one.
Size imageFrameSize(const IFLayer& layer)
{
    const auto* image = qobject_cast<const IFLayerImage*>(&layer);
    return image ? image->imageFrame().size : Size();
}

// Both sides must be zero: 0 x 50 does not count as zero here.
bool isZero(const Size& size)
{
    return size.width == 0 && size.height == 0;
}

}  // namespace

IFLayerStack::IFLayerStack(const Size& contentSize) : IFLayer(contentSize)
{
    // Only capacity for the first few layers, not a limit on their number.
    m_layerList.reserve(5);
}

IFLayerStack::~IFLayerStack()
{
    // The selection goes first so that it does not point at a destroyed layer while the list is
    // cleared. Clearing here, not in the implicit member destruction, lets the layers die while
    // their parent is still a whole stack.
    m_selectedLayer = nullptr;
    m_layerList.clear();
}

void IFLayerStack::postNotification(const char* name, const void* object) const
{
    foundation::NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), object);
}

// ---------------------------------------------------------------------------------------------
// The list

void IFLayerStack::setLayerArray(std::vector<std::unique_ptr<IFLayer>> layers)
{
    // The assignment destroys the layers held before. The new ones only get their parent set;
    // unlike addLayer, this hands them no colour space, renderer or origin offset.
    m_layerList = std::move(layers);
    // The old selection may already be destroyed, which is why it is only looked up by address and
    // not dereferenced. It survives if the same layer is in the new list.
    if (indexOfLayer(m_selectedLayer) < 0)
        m_selectedLayer = nullptr;
    for (const auto& layer : m_layerList)
        layer->setParentLayer(this);
}

IFLayer* IFLayerStack::layerAtIndex(int index) const
{
    if (index < 0 || index >= layerCount())
        return nullptr;
    return m_layerList[size_t(index)].get();
}

int IFLayerStack::indexOfLayer(const IFLayer* layer) const
{
    if (!layer)
        return -1;
    for (size_t i = 0; i < m_layerList.size(); ++i)
        if (m_layerList[i].get() == layer)
            return int(i);
    return -1;
}

// Takes ownership and returns a bare pointer to the layer, which stays valid while the layer is in
// the list. A null layer changes nothing and gives null.
IFLayer* IFLayerStack::addLayer(std::unique_ptr<IFLayer> layer, int index)
{
    if (!layer)
        return nullptr;
    IFLayer* added = layer.get();
    // The layer is brought in line with the stack before it joins the list, since the stack's
    // setters only reach layers already in it.
    added->setColorSpace(colorSpace());
    added->setUseSoftwareRenderer(useSoftwareRenderer());
    added->setLayerOriginOffset(m_contentOffset);
    added->setParentLayer(this);
    if (index < 0 || index >= layerCount())
        m_layerList.push_back(std::move(layer));
    else
        m_layerList.insert(m_layerList.begin() + index, std::move(layer));
    // Runs after the insertion so that the new layer also receives the size. A layer without a
    // picture leaves the size at zero, and the next image layer gets the chance to set it.
    if (isZero(contentSize())) {
        foundation::logMessage(
            "LayerStack content size is zero, adjust the content size to the size of the first layer.\n");
        const Size size = imageFrameSize(*added);
        if (!isZero(size))
            setContentSizeForLayers(size);
    }
    layerChanged();
    Q_EMIT layerChangedChanged();
    return added;
}

// Ownership passes to the caller, with the parent link cut so that the layer no longer refers to
// this stack. Dropping the result destroys the layer.
std::unique_ptr<IFLayer> IFLayerStack::removeLayer(const IFLayer* layer)
{
    const int index = indexOfLayer(layer);
    if (index < 0)
        return nullptr;
    std::unique_ptr<IFLayer> removed = std::move(m_layerList[size_t(index)]);
    m_layerList.erase(m_layerList.begin() + index);
    if (m_selectedLayer == removed.get())
        m_selectedLayer = nullptr;
    removed->setParentLayer(nullptr);
    layerChanged();
    Q_EMIT layerChangedChanged();
    return removed;
}

void IFLayerStack::removeAllLayers()
{
    m_selectedLayer = nullptr;
    m_layerList.clear();
}

// ---------------------------------------------------------------------------------------------
// Attributes

const std::vector<IFAttributeKey<IFLayerStack>>& IFLayerStack::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    using Stack = IFLayerStack;
    using Written = std::optional<QVariant>;
    // Steps follow the reading order: the content size, the crop frame, the layers (each made
    // with the content size), then the crop style, which may recompute the content area.
    static const std::vector<IFAttributeKey<Stack>> table = {
        {kLayerStack, Kind::Array,
         [](const Stack& s) -> Written {
             // Each layer writes its own dictionary, top layer first; addLayer appends on reading,
             // which restores the same order.
             QVariantList layers;
             for (const auto& layer : s.m_layerList)
                 layers.append(layer->layerAttributes());
             return QVariant(layers);
         },
         30,
         [](Stack& s, const QVariant* v, const QVariantMap&) {
             // Absent: the list stays as the reader left it (emptied unless layers are kept).
             if (!v)
                 return;
             for (const QVariant& element : v->toList()) {
                 // Elements that are not dictionaries, and those the registry can make no layer
                 // from, are skipped without stopping the rest.
                 if (element.typeId() != QMetaType::QVariantMap)
                     continue;
                 if (std::unique_ptr<IFLayer> layer = IFLayerClassRegistry::layerWithAttributes(element.toMap(), s.contentSize()))
                     s.addLayer(std::move(layer));
             }
         },
         IFAttributeAbsent::Reader},
        {kContentSize, Kind::String, [](const Stack& s) -> Written { return QVariant(foundation::toString(s.contentSize())); },
         10,
         [](Stack& s, const QVariant* v, const QVariantMap&) {
             const Size size = foundation::sizeFromString(v->toString());
             // A zero, negative, infinite or NaN size is ignored and the current one stays. The
             // size goes straight to the layers rather than through setContentSize, which refuses
             // it under a crop style.
             if (!isZero(size) && std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 0 &&
                 size.height >= 0)
                 s.setContentSizeForLayers(size);
         },
         IFAttributeAbsent::Unchanged},
        {kLayerCropStyle, Kind::Integer, [](const Stack& s) -> Written { return integer(s.m_cropStyle); }, 40,
         [](Stack& s, const QVariant* v, const QVariantMap&) {
             // Absent: the style the stack had before reading.
             s.setCropStyle(v ? int(std::clamp<qint64>(v->toLongLong(), std::numeric_limits<qint32>::min(),
                                                       std::numeric_limits<qint32>::max()))
                             : s.m_readingCropStyle);
         },
         IFAttributeAbsent::Reader},
        {kLayerCropFrame, Kind::String,
         [](const Stack& s) -> Written {
             // The frame is written only while it determines the content area; under the other
             // styles the key is left out.
             if (s.m_cropStyle != CropFrame)
                 return std::nullopt;
             return QVariant(foundation::toString(s.m_cropFrame));
         },
         20,
         [](Stack& s, const QVariant* v, const QVariantMap&) {
             // Only the field is set here. The content area follows at step 40, when crop style 3
             // is applied and reads this frame.
             const Rect frame = foundation::rectFromString(v->toString());
             if (frame != Rect() && std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) &&
                 std::isfinite(frame.size.width) && std::isfinite(frame.size.height))
                 s.m_cropFrame = frame;
         },
         IFAttributeAbsent::Unchanged},
    };
    return table;
}

QVariantMap IFLayerStack::layerAttributes() const
{
    QVariantMap attributes = IFLayer::layerAttributes();
    attributes.insert(IFAttributesFromTable(attributeTable(), *this));
    return attributes;
}

// Listeners are told to drop their selection before any layer is destroyed, and to reload only
// once the whole dictionary has been applied.
void IFLayerStack::setLayerAttributes(const QVariantMap& attributes, bool keepLayers)
{
    postNotification(kSelectionChangedNotification, nullptr);
    if (!keepLayers)
        removeAllLayers();
    // The render state checks this flag before the colour, so a background colour still held is
    // not painted after reading.
    m_layerIsTransparent = true;
    // Must be saved before the style is reset on the next line, because the crop style step falls
    // back on it when the dictionary names none.
    m_readingCropStyle = m_cropStyle;
    // Going through style 0 makes the later step a real change. If the stack had style 2 and the
    // dictionary also says 2, setCropStyle would otherwise return early and the area would not be
    // recomputed for the new layers.
    setCropStyle(CropNone);
    IFLayer::setLayerAttributes(attributes);
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    postNotification(kReloadNotification, this);
}

// ---------------------------------------------------------------------------------------------
// Selection and modes

void IFLayerStack::setSelectedLayer(IFLayer* layer)
{
    // A layer outside this list clears the selection instead of being kept as a foreign pointer.
    m_selectedLayer = indexOfLayer(layer) >= 0 ? layer : nullptr;
    layerChanged();
}

void IFLayerStack::setRenderMode(int mode)
{
    m_stackRenderMode = mode;
    layerChanged();
}

void IFLayerStack::setOverlayMode(int mode)
{
    m_overlayMode = mode;
    layerChanged();
}

// ---------------------------------------------------------------------------------------------
// Content size and offset

void IFLayerStack::setContentSize(const Size& size)
{
    // Under a crop style the size is derived from the frames, so a size from outside is ignored.
    if (m_cropStyle != CropNone)
        return;
    setContentSizeForLayers(size);
}

void IFLayerStack::setContentSizeForLayers(const Size& size)
{
    for (const auto& layer : m_layerList)
        layer->setContentSize(size);
    // The qualified base calls matter: the stack's own setContentSize would refuse the size under
    // a crop style, and under style 0 it would call this method again without end.
    setLayerOrigin(Point());
    IFLayer::setLayerSize(size);
    IFLayer::setContentSize(size);
    postNotification(kContentSizeChangedNotification, this);
}

void IFLayerStack::setContentOffset(const Point& offset)
{
    for (const auto& layer : m_layerList)
        layer->setLayerOriginOffset(offset);
    // Kept so that addLayer can give the same offset to layers that join later.
    m_contentOffset = offset;
}

void IFLayerStack::setCropStyle(int style)
{
    // Setting the same style again recomputes nothing; after the layers have changed,
    // adjustContentSize does that.
    if (style == m_cropStyle)
        return;
    // Stored before the adjustment, so that its crop frame case finds the style already set and
    // does not emit the signal a second time.
    m_cropStyle = style;
    if (style != CropNone)
        adjustContentSizeUsingCropStyle(style);
    else
        setContentOffsetToZero();
    Q_EMIT cropStyleChanged();
}

void IFLayerStack::adjustContentSizeUsingCropStyle(int style)
{
    // Every path starts from a zero offset, so a return further down leaves the offset at zero and
    // the size unchanged.
    setContentOffsetToZero();
    switch (style) {
    case CropNone:
        // Style 0 keeps a size that is already set. Only a zero size is replaced, and only by the
        // picture of the top layer; layers below it are not tried.
        if (isZero(contentSize()) && !m_layerList.empty()) {
            const Size size = imageFrameSize(*m_layerList.front());
            if (!isZero(size))
                setContentSizeForLayers(size);
        }
        return;
    case CropIntersection:
    case CropUnion: {
        // Without a counted layer the intersection is the whole 24000-pixel square; a content
        // area that large cannot be composited, so the content stays as it was.
        if (style == CropIntersection && countedLayerCount() == 0)
            return;
        const Rect r = style == CropIntersection ? layerFrameIntersection() : layerFrameUnion();
        // Frames that do not overlap leave no area, so the size stays as it was.
        if (style == CropIntersection && r.isEmpty())
            return;
        // Example: frames (0, 0, 100, 100) and (50, 20, 100, 100) intersect in (50, 20, 50, 80),
        // giving the offset (50, 20) and the size 50 x 80. Their union gives the offset (0, 0) and
        // the size 150 x 120.
        setContentOffset(r.isNull() ? Point() : r.origin);
        const Size size = r.isNull() ? Size() : r.size;
        // An equal size is not applied again, which also spares the listeners a notification.
        if (size != contentSize())
            setContentSizeForLayers(size);
        return;
    }
    case CropFrame:
        if (m_cropFrame.isEmpty())
            return;
        setContentOffset(m_cropFrame.origin);
        if (m_cropFrame.size != contentSize())
            setContentSizeForLayers(m_cropFrame.size);
        // True only when this method is called directly with style 3 while another is set; the
        // stack then takes style 3 and announces it.
        if (m_cropStyle != CropFrame) {
            m_cropStyle = CropFrame;
            Q_EMIT cropStyleChanged();
        }
        return;
    default:
        return;
    }
}

Rect IFLayerStack::translatedCropFrame() const
{
    // With the offset (50, 20), a crop frame at (60, 50) lies at (10, 30) on the canvas.
    // setSelectionFrame does the reverse.
    return m_cropFrame.offsetBy(-m_contentOffset.x, -m_contentOffset.y);
}

bool IFLayerStack::isCountedLayer(const IFLayer& layer)
{
    const auto* image = qobject_cast<const IFLayerImage*>(&layer);
    return image && image->isVisible() && image->imageScaleType() != IFLayerImage::kScaleMirroredTile;
}

// The pointers are borrowed from the list and hold only until it changes.
std::vector<const IFLayerImage*> IFLayerStack::countedLayers() const
{
    std::vector<const IFLayerImage*> counted;
    for (auto it = m_layerList.rbegin(); it != m_layerList.rend(); ++it)
        if (isCountedLayer(**it))
            counted.push_back(qobject_cast<const IFLayerImage*>(it->get()));
    return counted;
}

int IFLayerStack::countedLayerCount() const
{
    return int(countedLayers().size());
}

Rect IFLayerStack::layerFrameIntersection() const
{
    // The square starts at the origin, so parts of a frame at negative coordinates are cut off:
    // (-50, 0, 200, 100) becomes (0, 0, 150, 100).
    Rect r(0, 0, kIntersectionLimit, kIntersectionLimit);
    for (const IFLayerImage* layer : countedLayers())
        r = r.intersection(layer->layerFrame());
    return r;
}

Rect IFLayerStack::layerFrameUnion() const
{
    Rect r;
    // While the result is empty it is replaced, not joined, so the initial rectangle at the origin
    // does not stretch the union.
    for (const IFLayerImage* layer : countedLayers())
        r = r.isEmpty() ? layer->layerFrame() : r.unionWith(layer->layerFrame());
    return r;
}

Size IFLayerStack::layerStackMinLayerSize() const
{
    Size smallest;
    bool taken = false;
    for (const IFLayerImage* layer : countedLayers()) {
        const Size size = layer->imageFrame().size;
        // Both sides must be smaller to replace the candidate: after 100 x 200, a 50 x 300 picture
        // changes nothing, so the lower layer's size stays. The flag lets the first size in, which
        // could not beat the initial zero.
        if (!taken || (size.width < smallest.width && size.height < smallest.height)) {
            smallest = size;
            taken = true;
        }
    }
    return smallest;
}

Size IFLayerStack::layerStackMaxLayerSize() const
{
    Size largest;
    for (const IFLayerImage* layer : countedLayers()) {
        const Size size = layer->imageFrame().size;
        if (size.width > largest.width && size.height > largest.height)
            largest = size;
    }
    return largest;
}

// ---------------------------------------------------------------------------------------------
// Rendering

void IFLayerStack::setColorSpace(const gfx::ColorSpace& space)
{
    for (const auto& layer : m_layerList)
        layer->setColorSpace(space);
    IFLayer::setColorSpace(space);
}

void IFLayerStack::setFastPreviewMode(bool fastPreview)
{
    for (const auto& layer : m_layerList)
        layer->setFastPreviewMode(fastPreview);
    IFLayer::setFastPreviewMode(fastPreview);
}

void IFLayerStack::setUseSoftwareRenderer(bool on)
{
    if (on == useSoftwareRenderer())
        return;
    // The software renderer and fast preview exclude each other here, so preview is switched off
    // for the stack and its layers first.
    if (on)
        setFastPreviewMode(false);
    for (const auto& layer : m_layerList)
        layer->setUseSoftwareRenderer(on);
    IFLayer::setUseSoftwareRenderer(on);
}

void IFLayerStack::clearCaches()
{
    for (const auto& layer : m_layerList)
        layer->clearCaches();
}

void IFLayerStack::setBackgroundColor(std::optional<gfx::Color> colour)
{
    m_backgroundColor = colour;
    m_layerIsTransparent = !colour.has_value();
    markDirty();
}

// The software renderer ignores the render mode and takes every visible layer. Otherwise, for a
// list A, B, C with B selected, mode 1 takes C and B, and mode 2 only B. Without a selection, mode
// 1 takes all visible layers and mode 2 none.
std::shared_ptr<const IFLayerStackRenderState> IFLayerStack::compositeState(float scale)
{
    std::vector<IFLayerStackRenderState::Entry> entries;
    // A stack without a content size has no finite scale, and no layer can be rendered.
    if (std::isfinite(scale) && scale > 0) {
        const bool software = useSoftwareRenderer();
        for (auto it = m_layerList.rbegin(); it != m_layerList.rend(); ++it) {
            IFLayer& layer = **it;
            const bool selected = &layer == m_selectedLayer;
            if (software || m_stackRenderMode != RenderSelectedOnly || selected) {
                if (layer.isVisible())
                    entries.push_back({layer.renderStateWithScale(scale), qobject_cast<IFLayerClippingMask*>(&layer) != nullptr});
                // Checked outside the visibility test, so a hidden selected layer still ends the
                // walk.
                if (!software && m_stackRenderMode == RenderSelectedAndBelow && selected)
                    break;
            }
        }
    }
    return std::make_shared<IFLayerStackRenderState>(*this, scale, std::move(entries), m_layerIsTransparent,
                                                     m_backgroundColor);
}

void IFLayerStack::drawRect(const Rect& rect, gfx::Context& context)
{
    const Size content = contentSize();
    // The smaller ratio makes the whole content fit: 800 x 300 in a 400 x 300 rectangle gives 0.5.
    // A zero content size gives an infinite or NaN scale, which compositeState answers with no
    // layers.
    const float s = float(std::min(rect.size.width / content.width, rect.size.height / content.height));
    const std::shared_ptr<const IFLayerStackRenderState> state = compositeState(s);
    // The state's clipping layers leave their clip in the context, and this pair removes it. The
    // overlay is drawn before the restore, so it is clipped as well.
    context.saveGState();
    state->drawInContext(rect, context);
    if (!useSoftwareRenderer() && m_overlayMode != 0 && m_selectedLayer && m_selectedLayer->isVisible()) {
        if (auto* masked = qobject_cast<IFLayerMask*>(m_selectedLayer)) {
            masked->setOverlayMode(m_overlayMode);
            masked->drawLayerMaskInContext(context, double(s));
        }
    }
    context.restoreGState();
}

void IFLayerStack::drawLayerInContext(gfx::Context& context, double scale)
{
    const Size content = contentSize();
    // drawRect works the scale out again from this rectangle: 800 x 600 at 0.5 gives 400 x 300,
    // and so 0.5.
    drawRect(Rect(0, 0, content.width * scale, content.height * scale), context);
}

std::shared_ptr<const IFLayerRenderState> IFLayerStack::renderStateWithScale(float)
{
    // The state's bitmap has the size of the content, so its layers must be placed at scale 1 to
    // fill it.
    return compositeState(1.0f);
}

gfx::Image IFLayerStack::CGImageCopyWithScale(float)
{
    // Asked for at scale 1, the scale under which the state made below stores its bitmap.
    gfx::Image kept = bitmapCache()->imageIfLayerCleanAtScale(1.0f);
    if (!kept.isNull())
        return kept;
    return compositeState(1.0f)->CGImageCopy();
}

QImage IFLayerStack::thumbnailImage()
{
    if (isDirty() || isThumbnailDirty())
        m_thumbnail = QImage();
    if (m_thumbnail.isNull()) {
        const gfx::Image composite = CGImageCopyWithScale(1.0f);
        // A failed composite leaves the thumbnail null, so the next call tries again.
        if (!composite.isNull())
            m_thumbnail = createNSImageFromCGImage(composite);
    }
    setThumbnailDirty(false);
    return m_thumbnail;
}

void IFLayerStack::layerChanged()
{
    IFLayer::layerChanged();
    Q_EMIT thumbnailImageChanged();
}

// ---------------------------------------------------------------------------------------------
// The canvas

SelectionMarker* IFLayerStack::selectionMarkerWithView(IFCanvasView& view)
{
    const Rect selected = translatedCropFrame();
    const Rect outer = layerFrameUnion().offsetBy(-m_contentOffset.x, -m_contentOffset.y);
    // An existing marker only has its rectangles and content size refreshed; its colour, abilities
    // and guides stay as first set up.
    if (SelectionMarker* marker = selectionMarker()) {
        marker->setSelectedRect(selected);
        marker->setOuterBoundsRect(outer);
        marker->setContentSize(contentSize());
        return marker;
    }
    std::unique_ptr<SelectionMarker> made = view.cropMarkerForView(SelectionMarkerKind::Crop);
    if (!made)
        return nullptr;
    made->setSelectedRect(selected);
    made->setOuterBoundsRect(outer);
    made->setHideHUDOnMouseUp(false);
    made->setCanSelect(true);
    made->setCanMove(true);
    made->setCanResize(true);
    made->setContentSize(contentSize());
    made->setFillColor(gfx::Color::rgb(0.5, 0, 0, 0.25));
    // The layer now owns the marker and the local pointer is empty, hence the calls through
    // selectionMarker below.
    setSelectionMarker(std::move(made));
    if (!selectionGuides()) {
        auto guides = std::make_shared<IFSelectionGuides>();
        const Size content = contentSize();
        guides->addGuidesForRect(Rect(0, 0, content.width, content.height), true);
        setSelectionGuides(guides);
    }
    selectionMarker()->setSelectionGuides(selectionGuides());
    return selectionMarker();
}

void IFLayerStack::setSelectionFrame(const Rect& rect)
{
    m_cropFrame = rect.offsetBy(m_contentOffset.x, m_contentOffset.y);
}

void IFLayerStack::addGuidesForLayer(const IFLayer&, IFSelectionGuides& guides) const
{
    // Tiled image layers give guides too, unlike in countedLayers, and the layer passed in is not
    // left out.
    for (auto it = m_layerList.rbegin(); it != m_layerList.rend(); ++it)
        if (qobject_cast<const IFLayerImage*>(it->get()) && (*it)->isVisible())
            guides.addGuidesForRect((*it)->layerFrame(), false);
}
