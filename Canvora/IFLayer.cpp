/*
 * Holds a layer's frame, appearance and links, and turns edits into notices. Many setters store
 * their value and call layerChanged, which marks the shared bitmap cache dirty and then offers the
 * change to the delegate, the parent and at last the parent's own chain. Saving and restoring go
 * through one table of getters and setters. The selection methods build a marker on the frame and
 * take its rectangle back through setFrame.
 */
#include "IFLayer.h"

#include "IFLayerClassRegistry.h"
#include "IFLayerRenderState.h"
#include "IFRounding.h"
#include "gfx/Context.h"

#include <QPainter>

#include <cmath>
#include <limits>
#include <numbers>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Constructed during static initialisation, so the factory is registered under its class name
// without an explicit call.
const IFLayerClassRegistry::Registration registration("IFLayer", [](const Size& contentSize) {
    return std::make_unique<IFLayer>(contentSize);
});

// Also turns away NaN, infinite and negative sizes, so a rectangle parsed from stored text or
// computed by subtraction can be tested here before use.
bool hasArea(const Rect& rect)
{
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height) && rect.size.width > 0 && rect.size.height > 0;
}

}  // namespace

IFLayer::IFLayer(const Size& contentSize)
    : m_colorSpace(gfx::ColorSpace::deviceRGB()),
      m_contentSize(contentSize),
      m_layerFrame(0, 0, contentSize.width, contentSize.height),
      m_cache(std::make_shared<IFLayerBitmapCache>())
{
}

IFLayer::~IFLayer() = default;

QString IFLayer::layerClassName() const
{
    // metaObject() is virtual, so a subclass that declares Q_OBJECT reports its own name here
    // without overriding this method.
    return QString::fromLatin1(metaObject()->className());
}

void IFLayer::setDelegate(IFLayerDelegate* delegate)
{
    m_delegate = delegate;
    if (delegate)
        setSuppressLayerChanges(false);
}

void IFLayer::setParentLayer(IFLayer* parent)
{
    m_parent = parent;
    if (parent)
        setSuppressLayerChanges(false);
}

void IFLayer::setSuppressLayerChanges(bool suppress)
{
    const bool wasOn = m_suppressLayerChanges;
    m_suppressLayerChanges = suppress;
    // The flag is stored before this call because layerChanged returns early while it is on. Only
    // the change from on to off notifies, so clearing it twice sends one notice.
    if (wasOn && !suppress)
        layerChanged();
}

void IFLayer::layerChanged()
{
    // Marking comes before the suppression test: an edit made while notices are off must still
    // make the kept bitmap stale.
    markDirty();
    if (m_suppressLayerChanges)
        return;
    if (m_delegate && m_delegate->layerDidChange(*this))
        return;
    if (!m_parent)
        return;
    if (m_parent->layerDidChange(*this))
        return;
    // The parent marks itself dirty and asks its own delegate and parent in turn, so an unanswered
    // change climbs until someone answers, a layer suppresses changes or there is no parent left.
    m_parent->layerChanged();
}

void IFLayer::setVisible(bool visible)
{
    m_visible = visible;
    layerChanged();
}

void IFLayer::setOpacity(double opacity)
{
    // The unrounded argument is compared with the stored value. After 0.504 is stored as 0.5,
    // passing 0.5 stops here, while 0.504 goes through and notifies again.
    if (opacity == m_opacity)
        return;
    m_opacity = ifrounding::roundedToHundredths(opacity);
    layerChanged();
}

void IFLayer::setBlendMode(int mode)
{
    m_blendMode = mode;
    layerChanged();
}

void IFLayer::setLayerRotation(double degrees)
{
    // fmod keeps the sign of its first argument: 450 becomes 90, -450 becomes -90 and 360 becomes
    // 0. NaN and infinity count as no rotation.
    const float remainder = std::isfinite(degrees) ? std::fmod(float(degrees), 360.0f) : 0.0f;
    const double rotation = double(remainder);
    if (rotation == m_layerRotation)
        return;
    m_layerRotation = rotation;
    markDirty();
    Q_EMIT layerRotationChanged();
}

void IFLayer::setContentSize(const Size& size)
{
    m_contentSize = size;
    Q_EMIT contentHeightChanged();
    Q_EMIT contentWidthChanged();
    layerChanged();
}

void IFLayer::announceFrameChanged()
{
    // Observers hear the did-change notices in the reverse order of the will-change ones.
    Q_EMIT layerHeightChanged();
    Q_EMIT layerWidthChanged();
    Q_EMIT layerYChanged();
    Q_EMIT layerXChanged();
    Q_EMIT originChanged();
}

void IFLayer::setFrame(const Rect& frame)
{
    // The frame is stored before the signals go out, so observers that read it back see the new
    // one. The marker is not moved here, which lets selectionMarkerChanged call this without
    // feeding back into the marker.
    m_layerFrame = frame;
    announceFrameChanged();
    layerChanged();
}

void IFLayer::setLayerSize(const Size& size)
{
    m_layerFrame.size = size;
}

void IFLayer::setFrameOrigin(const Point& origin)
{
    m_layerFrame.origin = origin;
    if (m_selectionMarker)
        m_selectionMarker->setSelectedRect(m_layerFrame);
}

void IFLayer::setLayerX(double x)
{
    setFrameOrigin({x, m_layerFrame.origin.y});
    layerChanged();
}

void IFLayer::setLayerY(double y)
{
    setFrameOrigin({m_layerFrame.origin.x, y});
    layerChanged();
}

void IFLayer::setLayerWidth(double width)
{
    // Width and height changes go through the virtual setFrame, so a subclass that places its
    // picture in the frame gets to handle them.
    setFrame({m_layerFrame.origin, {width, m_layerFrame.size.height}});
}

void IFLayer::setLayerHeight(double height)
{
    setFrame({m_layerFrame.origin, {m_layerFrame.size.width, height}});
}

void IFLayer::setRelativePosition(const Point& displacement)
{
    m_layerFrame.origin.x += displacement.x;
    m_layerFrame.origin.y += displacement.y;
}

void IFLayer::setLayerOriginOffset(const Point& offset)
{
    m_layerOriginOffset = offset;
    layerChanged();
}

Point IFLayer::layerTranslatedOrigin() const
{
    // The picture and its masks share one origin here. Only this method is virtual, so an override
    // moves the picture's origin and leaves the mask origin and layerTranslatedFrame as they are.
    return layerMaskTranslatedOrigin();
}

Rect IFLayer::layerTranslatedFrame() const
{
    // With a frame origin of (30, 40) and an offset of (10, 5) the layer is drawn at (20, 35); the
    // size is unchanged.
    return m_layerFrame.offsetBy(-m_layerOriginOffset.x, -m_layerOriginOffset.y);
}

Point IFLayer::layerMaskTranslatedOrigin() const
{
    return {m_layerFrame.origin.x - m_layerOriginOffset.x, m_layerFrame.origin.y - m_layerOriginOffset.y};
}

Rect IFLayer::layerVisibleFrame() const
{
    if (m_contentSize.width == 0 || m_contentSize.height == 0)
        return m_layerFrame;
    // A 50 by 50 frame at (80, 80) on 100 by 100 content leaves a 20 by 20 part at (80, 80).
    const Rect visible = m_layerFrame.intersection(Rect(0, 0, m_contentSize.width, m_contentSize.height));
    // A frame wholly outside the content has no visible part (not the null rectangle, whose
    // origin is infinite).
    if (visible.isNull())
        return Rect();
    return visible;
}

void IFLayer::setColorSpace(const gfx::ColorSpace& space)
{
    m_colorSpace = space;
    markDirty();
}

void IFLayer::setUseSoftwareRenderer(bool on)
{
    if (on == m_useSoftwareRenderer)
        return;
    m_useSoftwareRenderer = on;
    markDirty();
    clearCaches();
}

std::shared_ptr<const IFLayerRenderState> IFLayer::renderStateWithScale(float scale)
{
    return std::make_shared<IFLayerRenderState>(*this, scale);
}

gfx::Image IFLayer::CGImageCopyWithScale(float scale)
{
    // The base never renders: a dirty layer or another scale gives a null image.
    return m_cache->imageIfLayerCleanAtScale(scale);
}

void IFLayer::drawLayerInContext(gfx::Context&, double) {}

void IFLayer::clearCaches() {}

QImage IFLayer::thumbnailImage()
{
    // The stale mark is cleared only when the delegate supplies an image. Until then the older
    // thumbnail is returned and the delegate is asked again on the next call.
    if (m_isThumbnailDirty && m_delegate) {
        if (std::optional<QImage> image = m_delegate->thumbnailForIFLayer(*this)) {
            m_thumbnail = *image;
            m_isThumbnailDirty = false;
        }
    }
    return m_thumbnail;
}

QImage IFLayer::createNSImageFromCGImage(const gfx::Image& bitmap)
{
    return createNSImageFromCGImage(bitmap, Size(bitmap.width(), bitmap.height()));
}

QImage IFLayer::createNSImageFromCGImage(const gfx::Image& bitmap, const Size& size)
{
    // The range is checked before the casts below, because converting a double that does not fit
    // an int is undefined behaviour. Sizes under one pixel give a null image.
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 1 || size.height < 1 ||
        size.width > std::numeric_limits<int>::max() || size.height > std::numeric_limits<int>::max())
        return {};
    // Fractional sizes round up so the picture fits: a width of 10.2 allocates 11 pixels, and the
    // bitmap is stretched over 10.2 of them.
    QImage image(int(std::ceil(size.width)), int(std::ceil(size.height)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage has uninitialised pixels. With a null bitmap this transparent fill is the whole
    // result.
    image.fill(Qt::transparent);
    if (!bitmap.isNull()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, size.width, size.height), bitmap.qimage());
    }
    return image;
}

const std::vector<IFAttributeKey<IFLayer>>& IFLayer::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    // Built once, on the first call, and shared by all layers. The lambdas are written inside a
    // member function, which lets them reach private fields. Each setter accepts a null value and
    // then leaves its property alone.
    static const std::vector<IFAttributeKey<IFLayer>> table = {
        // Read only by the owner, to choose the class it re-creates.
        {kLayerClassKey, Kind::String, [](const IFLayer& l) -> std::optional<QVariant> { return QVariant(l.layerClassName()); },
         0, nullptr},
        {kLayerVisible, Kind::Boolean, [](const IFLayer& l) -> std::optional<QVariant> { return boolean(l.m_visible); }, 0,
         [](IFLayer& l, const QVariant* v, const QVariantMap&) {
             if (v)
                 l.setVisible(v->toBool());
         },
         IFAttributeAbsent::Unchanged},
        {kLayerLabel, Kind::String,
         [](const IFLayer& l) -> std::optional<QVariant> {
             // A label that was never set is a null string and yields no value; an empty but
             // non-null label is still given out.
             if (l.m_label.isNull())
                 return std::nullopt;
             return QVariant(l.m_label);
         },
         0,
         [](IFLayer& l, const QVariant* v, const QVariantMap&) {
             if (v)
                 l.setLabel(v->toString());
         },
         IFAttributeAbsent::Unchanged},
        {kLayerFrame, Kind::String,
         [](const IFLayer& l) -> std::optional<QVariant> { return QVariant(foundation::toString(l.m_layerFrame)); }, 0,
         [](IFLayer& l, const QVariant* v, const QVariantMap&) {
             if (!v)
                 return;
             const Rect frame = foundation::rectFromString(v->toString());
             // Text that yields no usable rectangle keeps the current frame. A good one is written
             // straight to the field, so restoring it sends no signals and no layerChanged and
             // bypasses setFrame overrides.
             if (hasArea(frame))
                 l.m_layerFrame = frame;
         },
         IFAttributeAbsent::Unchanged},
        {kLayerRotation, Kind::Real, [](const IFLayer& l) -> std::optional<QVariant> { return real(l.m_layerRotation); }, 0,
         [](IFLayer& l, const QVariant* v, const QVariantMap&) {
             if (v)
                 l.setLayerRotation(v->toDouble());
         },
         IFAttributeAbsent::Unchanged},
        {kLayerBlendMode, Kind::Integer,
         [](const IFLayer& l) -> std::optional<QVariant> { return integer(l.m_blendMode); }, 0,
         [](IFLayer& l, const QVariant* v, const QVariantMap&) {
             // Clamping before the cast keeps a number too large for 32 bits at the limit instead
             // of letting it wrap: 3000000000 becomes 2147483647.
             if (v)
                 l.setBlendMode(int(std::clamp<qint64>(v->toLongLong(), std::numeric_limits<qint32>::min(),
                                                       std::numeric_limits<qint32>::max())));
         },
         IFAttributeAbsent::Unchanged},
        {kLayerOpacity, Kind::Real, [](const IFLayer& l) -> std::optional<QVariant> { return real(l.m_opacity); }, 0,
         [](IFLayer& l, const QVariant* v, const QVariantMap&) {
             if (v)
                 l.setOpacity(v->toDouble());
         },
         IFAttributeAbsent::Unchanged},
    };
    return table;
}

QVariantMap IFLayer::layerAttributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFLayer::setLayerAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
}

void IFLayer::setSelectionMarker(std::unique_ptr<SelectionMarker> marker)
{
    m_selectionMarker = std::move(marker);
}

SelectionMarker* IFLayer::selectionMarkerWithView(IFCanvasView& view)
{
    // A marker that already exists is returned whatever view is passed; the view matters only when
    // one has to be created.
    if (m_selectionMarker)
        return m_selectionMarker.get();
    std::unique_ptr<SelectionMarker> marker = view.cropMarkerForView(SelectionMarkerKind::Image);
    if (!marker)
        return nullptr;
    marker->setSelectedRect(m_layerFrame);
    // Content smaller than the margins leaves the marker without bounds rather than with a
    // turned-over rectangle.
    const Rect bounds(20, 20, m_contentSize.width - 40, m_contentSize.height - 40);
    // Content of 400 by 300 gives bounds of 360 by 260 at (20, 20). Content 40 pixels wide gives
    // width 0, so the bounds are empty.
    marker->setOuterBoundsRect(hasArea(bounds) ? bounds : Rect());
    if (m_guides)
        marker->setSelectionGuides(m_guides);
    m_selectionMarker = std::move(marker);
    return m_selectionMarker.get();
}

void IFLayer::selectionMarkerChanged(SelectionMarker* marker)
{
    // Without a marker the frame becomes empty, and containsPoint then answers false everywhere.
    setFrame(marker ? marker->selectedRect() : Rect());
}

bool IFLayer::containsPoint(const Point& point) const
{
    if (m_layerFrame.isEmpty())
        return false;
    if (m_layerRotation == 0)
        return m_layerFrame.contains(point);
    // The point lies in the outline turned by minus the rotation exactly when the point turned by
    // the rotation about the same centre lies in the frame.
    const Point centre = m_layerFrame.center();
    const double radians = m_layerRotation * std::numbers::pi / 180.0;
    const double dx = point.x - centre.x;
    const double dy = point.y - centre.y;
    // For a 100 by 20 frame centred on (50, 10) and a rotation of 90, the point (50, 50) has dx 0
    // and dy 40 and turns to about (10, 10), which is inside.
    const Point turned(centre.x + dx * std::cos(radians) - dy * std::sin(radians),
                       centre.y + dx * std::sin(radians) + dy * std::cos(radians));
    return m_layerFrame.contains(turned);
}

void IFLayer::selectionWillStartLiveUpdate()
{
    // The parent is told first, so the call climbs to the top and delegates hear it from the
    // outermost layer inwards. The end notice below uses the same order.
    if (m_parent)
        m_parent->selectionWillStartLiveUpdate();
    if (m_delegate)
        m_delegate->layerWillStartLiveUpdate(*this);
}

void IFLayer::selectionDidEndLiveUpdate()
{
    if (m_parent)
        m_parent->selectionDidEndLiveUpdate();
    if (m_delegate)
        m_delegate->layerDidEndLiveUpdate(*this);
}

void IFLayer::setSelectionGuides(std::shared_ptr<IFSelectionGuides> guides)
{
    m_guides = std::move(guides);
    // The member is tested because the move has emptied the parameter. Null guides are stored but
    // not passed to the marker.
    if (m_selectionMarker && m_guides)
        m_selectionMarker->setSelectionGuides(m_guides);
}
