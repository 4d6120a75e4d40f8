/*
 * Keeps a layer's animatable properties as variants under string keys, animates changes to them
 * and paints the tree with QPainter. A keyed setter ends in setValueForKey, which notes the value
 * on show, writes the model and asks actionForKey for an animation to run from that value.
 * Animations are not stepped: presentationValueForKey works out the current value from the clock
 * on each read, and the shared timer only retires finished animations and asks for repaints.
 * Painting and geometry mostly read presentation values, while the plain getters read the model.
 * Repaint requests climb to the root, whose handler is the only one called.
 */
#include "appkit/Layer.h"

#include "foundation/Clock.h"
#include "foundation/TimerService.h"
#include "gfx/Context.h"
#include "gfx/ShadowBlur.h"

#include <QPainterPath>
#include <QSizeF>
#include <QVector4D>

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

constexpr double kFrameInterval = 1.0 / 60.0;
const QString kFiltersPrefix = QStringLiteral("filters.");

// While set, presentationValueForKey returns model values even for animations still listed.
bool g_instant = false;
// Holds raw pointers, so a layer must leave the list before it dies; ~Layer sees to that through
// removeAllAnimations. A layer is listed once, however many animations it has.
std::vector<Layer*>& animatingLayers()
{
    static std::vector<Layer*> layers;
    return layers;
}
// Nonzero exactly while a tick is pending, which keeps the timer to one chain of ticks.
foundation::TimerService::Token g_tick = 0;

void scheduleTick()
{
    if (g_tick != 0 || animatingLayers().empty())
        return;
    g_tick = foundation::TimerService::shared().schedule(kFrameInterval, [] {
        // Cleared before advancing, so that an animation added by a completion can schedule the
        // next tick itself. The scheduleTick below then finds the token set and does nothing. The
        // chain ends once the list is empty.
        g_tick = 0;
        Layer::advanceAnimations();
        scheduleTick();
    });
}

QVariant defaultValue(const QString& key)
{
    static const QHash<QString, QVariant> defaults = {
        {QStringLiteral("bounds"), QRectF()},
        {QStringLiteral("position"), QPointF()},
        {QStringLiteral("anchorPoint"), QPointF(0.5, 0.5)},
        {QStringLiteral("transform"), QTransform()},
        {QStringLiteral("opacity"), 1.0f},
        {QStringLiteral("hidden"), false},
        {QStringLiteral("masksToBounds"), false},
        {QStringLiteral("cornerRadius"), 0.0},
        {QStringLiteral("backgroundColor"), QColor()},
        {QStringLiteral("contents"), QImage()},
        {QStringLiteral("shadowColor"), QColor(Qt::black)},
        {QStringLiteral("shadowOpacity"), 0.0f},
        {QStringLiteral("shadowOffset"), QSizeF(0, -3)},
        {QStringLiteral("shadowRadius"), 3.0},
    };
    // A key outside the table gives an invalid QVariant. The border keys rely on this: the width
    // reads as 0 and the colour as invalid, so renderBorder draws nothing until both are set.
    return defaults.value(key);
}

// Limits only the implicit animation of actionForKey; addAnimation does not ask. Unknown keys and
// "filters." keys count as animatable.
bool isAnimatable(const QString& key)
{
    return key != QLatin1String("hidden") && key != QLatin1String("masksToBounds") && key != QLatin1String("contents");
}

foundation::Rect rectOf(const QVariant& v)
{
    const QRectF r = v.toRectF();
    return {r.x(), r.y(), r.width(), r.height()};
}

foundation::Point pointOf(const QVariant& v)
{
    const QPointF p = v.toPointF();
    return {p.x(), p.y()};
}

}  // namespace

LayerDelegate::~LayerDelegate() = default;

void LayerDelegate::drawLayer(Layer&, gfx::Context&)
{
}

std::optional<std::optional<LayerAnimation>> LayerDelegate::actionForLayer(const Layer&, const QString&)
{
    return std::nullopt;
}

// `key` is the slot in m_animations, one animation per slot, while animation.keyPath is the
// property it moves. The two can differ, so two slots may drive one property. `share` ties the
// animation to its transaction and stays null when it was added in instant mode.
struct Layer::RunningAnimation {
    QString key;
    LayerAnimation animation;
    double beginTime = 0;
    std::unique_ptr<LayerTransaction::Share> share;
};

Layer::Layer() = default;

Layer::~Layer()
{
    // Others may still own the sublayers, so their back pointers must not outlive this layer.
    for (const auto& sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
    // Takes the layer off the ticking list and releases its transaction shares. Each removal also
    // asks for a redraw, so this layer's own handler may be called during destruction.
    removeAllAnimations();
}

// --- keys -------------------------------------------------------------------------------------

QVariant Layer::valueForKey(const QString& key) const
{
    if (key.startsWith(kFiltersPrefix)) {
        // "filters.blur.radius" splits into "blur" and "radius". Any other number of parts gives
        // an invalid value, so neither name may contain a dot.
        const QStringList parts = key.mid(kFiltersPrefix.size()).split(QLatin1Char('.'));
        const IconEffect* effect = parts.size() == 2 ? effectNamed(parts[0]) : nullptr;
        return effect ? effect->parameters.value(parts[1]) : QVariant();
    }
    const auto it = m_values.constFind(key);
    return it != m_values.constEnd() ? *it : defaultValue(key);
}

void Layer::setValueForKey(const QString& key, const QVariant& value)
{
    // Must be read before the model is written. If a running animation shows 0.4 and the key is
    // now set to 0, the new animation starts at 0.4 instead of jumping.
    const QVariant shown = presentationValueForKey(key);
    if (key.startsWith(kFiltersPrefix)) {
        const QStringList parts = key.mid(kFiltersPrefix.size()).split(QLatin1Char('.'));
        // Writes to every effect of that name, whereas effectNamed reads only the first.
        for (IconEffect& effect : m_effects)
            if (parts.size() == 2 && effect.name == parts[0])
                effect.parameters.insert(parts[1], value);
    } else {
        m_values.insert(key, value);
    }
    // The value is not compared with the old one, so setting equal bounds also causes a fresh
    // drawing.
    if (key == QLatin1String("bounds") && m_needsDisplayOnBoundsChange)
        m_needsDisplay = true;
    if (std::optional<LayerAnimation> action = actionForKey(key)) {
        // A start value given by the action wins over the shown one. An empty end value is left
        // empty, which makes presentationValueForKey aim at the model value just stored.
        if (!action->fromValue.isValid())
            action->fromValue = shown;
        // The action's own key path is replaced, so an action made for one property can serve
        // another. Stored under the key, it takes the place of the animation already there.
        action->keyPath = key;
        addAnimation(*action, key);
    }
    setNeedsRedraw();
}

QVariant Layer::presentationValueForKey(const QString& key) const
{
    QVariant value = valueForKey(key);
    if (g_instant)
        return value;
    const double now = foundation::Clock::shared().now();
    for (const auto& running : m_animations) {
        if (running->animation.keyPath != key)
            continue;
        // Without an end value the animation heads for the model value as it is now. Each match
        // overwrites `value`, so of several animations on one key path the one added last shows.
        const QVariant to = running->animation.toValue.isValid() ? running->animation.toValue : valueForKey(key);
        value = LayerAnimation::interpolate(running->animation.fromValue, to, running->animation.progressAt(now - running->beginTime));
    }
    return value;
}

// The getters from here on give the model value, which during an animation is already the end
// value. Code that paints asks presentationValueForKey instead.
foundation::Rect Layer::bounds() const { return rectOf(valueForKey(QStringLiteral("bounds"))); }
void Layer::setBounds(const foundation::Rect& b)
{
    const foundation::Rect r = b.standardized();
    setValueForKey(QStringLiteral("bounds"), QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
}
foundation::Point Layer::position() const { return pointOf(valueForKey(QStringLiteral("position"))); }
void Layer::setPosition(foundation::Point p) { setValueForKey(QStringLiteral("position"), QPointF(p.x, p.y)); }
foundation::Point Layer::anchorPoint() const { return pointOf(valueForKey(QStringLiteral("anchorPoint"))); }
void Layer::setAnchorPoint(foundation::Point p) { setValueForKey(QStringLiteral("anchorPoint"), QPointF(p.x, p.y)); }
QTransform Layer::transform() const { return valueForKey(QStringLiteral("transform")).value<QTransform>(); }
void Layer::setTransform(const QTransform& t) { setValueForKey(QStringLiteral("transform"), t); }
float Layer::opacity() const { return valueForKey(QStringLiteral("opacity")).toFloat(); }
void Layer::setOpacity(float o) { setValueForKey(QStringLiteral("opacity"), o); }
bool Layer::isHidden() const { return valueForKey(QStringLiteral("hidden")).toBool(); }
void Layer::setHidden(bool h) { setValueForKey(QStringLiteral("hidden"), h); }
bool Layer::masksToBounds() const { return valueForKey(QStringLiteral("masksToBounds")).toBool(); }
void Layer::setMasksToBounds(bool m) { setValueForKey(QStringLiteral("masksToBounds"), m); }
double Layer::cornerRadius() const { return valueForKey(QStringLiteral("cornerRadius")).toDouble(); }
void Layer::setCornerRadius(double r) { setValueForKey(QStringLiteral("cornerRadius"), r); }
QColor Layer::backgroundColor() const { return valueForKey(QStringLiteral("backgroundColor")).value<QColor>(); }
void Layer::setBackgroundColor(const QColor& c) { setValueForKey(QStringLiteral("backgroundColor"), c); }
QColor Layer::borderColor() const { return valueForKey(QStringLiteral("borderColor")).value<QColor>(); }
void Layer::setBorderColor(const QColor& c) { setValueForKey(QStringLiteral("borderColor"), c); }
double Layer::borderWidth() const { return valueForKey(QStringLiteral("borderWidth")).toDouble(); }
void Layer::setBorderWidth(double width) { setValueForKey(QStringLiteral("borderWidth"), width); }
QImage Layer::contents() const { return valueForKey(QStringLiteral("contents")).value<QImage>(); }
void Layer::setContents(const QImage& image) { setValueForKey(QStringLiteral("contents"), image); }
float Layer::shadowOpacity() const { return valueForKey(QStringLiteral("shadowOpacity")).toFloat(); }
void Layer::setShadowOpacity(float o) { setValueForKey(QStringLiteral("shadowOpacity"), o); }

void Layer::setContentsGravity(Gravity gravity)
{
    // Gravity is no key, so a change has no action and shows at the next paint.
    m_gravity = gravity;
    setNeedsRedraw();
}

void Layer::setShadow(const QColor& color, float opacity, foundation::Size offset, double radius)
{
    // Four keys mean four separate actions, so one call can start four animations.
    setValueForKey(QStringLiteral("shadowColor"), color);
    setValueForKey(QStringLiteral("shadowOffset"), QSizeF(offset.width, offset.height));
    setValueForKey(QStringLiteral("shadowRadius"), radius);
    setValueForKey(QStringLiteral("shadowOpacity"), opacity);
}

void Layer::setEffects(std::vector<IconEffect> effects)
{
    // Replaces the effects without running actions. An animation on a "filters." key stays listed
    // and applies to a new effect with the same name and parameter.
    m_effects = std::move(effects);
    setNeedsRedraw();
}

// The pointer leads into m_effects and is good only until setEffects replaces them.
const IconEffect* Layer::effectNamed(const QString& name) const
{
    for (const IconEffect& effect : m_effects)
        if (effect.name == name)
            return &effect;
    return nullptr;
}

foundation::Rect Layer::frame() const
{
    const foundation::Rect b = bounds();
    // The transform is the one on show, so the frame moves along while the position or the
    // transform animates.
    const QRectF mapped = transformToSuperlayer().mapRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height));
    return {mapped.x(), mapped.y(), mapped.width(), mapped.height()};
}

void Layer::setFrame(const foundation::Rect& f)
{
    const foundation::Rect r = f.standardized();
    const foundation::Rect b = bounds();
    const foundation::Point anchor = anchorPoint();
    // The bounds keep their origin and take only the new size. The position is where the anchor
    // falls in the frame: x 10, width 100 and anchor 0.5 give 60. The layer's transform is not
    // undone, so frame() may return another box when there is one.
    setBounds({b.origin, r.size});
    setPosition({r.origin.x + anchor.x * r.size.width, r.origin.y + anchor.y * r.size.height});
}

// --- the tree ---------------------------------------------------------------------------------

void Layer::addSublayer(std::shared_ptr<Layer> layer)
{
    insertSublayer(std::move(layer), m_sublayers.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, size_t index)
{
    if (!layer || layer.get() == this)
        return;
    // Leaving the old parent comes first, because that may be this very layer and its list then
    // shrinks. Adding A again to A, B, C passes index 3, which is clamped to the 2 that remain and
    // gives B, C, A.
    layer->removeFromSuperlayer();
    layer->m_superlayer = this;
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(std::min(index, m_sublayers.size())), std::move(layer));
    setNeedsRedraw();
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling)
{
    const auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [sibling](const auto& l) { return l.get() == sibling; });
    // If the sibling is not found, the layer goes to the bottom of the stack.
    insertSublayer(std::move(layer), it == m_sublayers.end() ? 0 : size_t(it - m_sublayers.begin()));
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling)
{
    const auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [sibling](const auto& l) { return l.get() == sibling; });
    // If the sibling is not found, the layer goes to the top of the stack.
    insertSublayer(std::move(layer), it == m_sublayers.end() ? m_sublayers.size() : size_t(it - m_sublayers.begin()) + 1);
}

// If the parent held the last reference, the layer is destroyed as this returns, so a caller that
// goes on using it needs its own shared_ptr.
void Layer::removeFromSuperlayer()
{
    Layer* parent = m_superlayer;
    if (!parent)
        return;
    // Keeps this layer alive until it has left the list.
    std::shared_ptr<Layer> self;
    auto& siblings = parent->m_sublayers;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& l) { return l.get() == this; });
    if (it != siblings.end()) {
        self = *it;
        siblings.erase(it);
    }
    m_superlayer = nullptr;
    // Asked of the parent, since this layer is now its own root and would not reach the old tree's
    // handler.
    parent->setNeedsRedraw();
}

Layer* Layer::rootLayer()
{
    Layer* layer = this;
    while (layer->m_superlayer)
        layer = layer->m_superlayer;
    return layer;
}

void Layer::setNeedsRedraw()
{
    // Calls the handler at once and does not merge requests: setShadow alone reaches it at least
    // four times. Handlers on layers below the root are not called.
    if (Layer* root = rootLayer(); root->m_redrawHandler)
        root->m_redrawHandler();
}

// --- drawing ----------------------------------------------------------------------------------

void Layer::setNeedsDisplay()
{
    m_needsDisplay = true;
    setNeedsRedraw();
}

void Layer::drawInContext(gfx::Context& context)
{
    if (m_delegate)
        m_delegate->drawLayer(*this, context);
}

void Layer::displayIfNeeded()
{
    if (!m_needsDisplay)
        return;
    // Cleared before drawing, so a setNeedsDisplay made while drawing holds for the next pass.
    m_needsDisplay = false;
    // These are the model bounds, so during a size animation the bitmap already has its final size
    // and renderOwnContent scales it to the bounds on show.
    const foundation::Rect b = bounds();
    const int w = int(std::ceil(b.width())), h = int(std::ceil(b.height()));
    // The old bitmap goes first, so empty bounds or a context that can't be made leave no stale
    // content.
    m_backing = QImage();
    if (w <= 0 || h <= 0)
        return;
    std::unique_ptr<gfx::Context> context = gfx::Context::makeBitmap(w, h, 8, gfx::ColorSpace::sRGB());
    if (!context)
        return;
    // The context's origin is the bounds' origin, so drawing uses the layer's own coordinates.
    context->translateCTM(-b.origin.x, -b.origin.y);
    drawInContext(*context);
    m_backing = context->bitmap();
}

QRectF Layer::contentsRect(const foundation::Rect& b, QSizeF size) const
{
    const double W = b.width(), H = b.height();
    double w = size.width(), h = size.height();
    if (m_gravity == Gravity::Resize)
        return {b.minX(), b.minY(), W, H};
    if (m_gravity == Gravity::ResizeAspect || m_gravity == Gravity::ResizeAspectFill) {
        // Guards the divisions below; an empty rectangle is returned for an image without area.
        if (w <= 0 || h <= 0)
            return {};
        // For bounds of 200 by 100 and a 50 by 50 image the ratios are 4 and 2. ResizeAspect takes
        // 2 and gives 100 by 100 inside; ResizeAspectFill takes 4 and gives 200 by 200, reaching
        // 50 past the top and the bottom.
        const double s = m_gravity == Gravity::ResizeAspect ? std::min(W / w, H / h) : std::max(W / w, H / h);
        w *= s;
        h *= s;
        return {b.minX() + (W - w) / 2, b.minY() + (H - h) / 2, w, h};
    }
    // Starts centred; each case then moves only the axes it names. With y up, the top edge is
    // maxY, so top placement subtracts the height.
    double x = b.minX() + (W - w) / 2, y = b.minY() + (H - h) / 2;
    switch (m_gravity) {
    case Gravity::Top: y = b.maxY() - h; break;
    case Gravity::Bottom: y = b.minY(); break;
    case Gravity::Left: x = b.minX(); break;
    case Gravity::Right: x = b.maxX() - w; break;
    case Gravity::TopLeft: x = b.minX(); y = b.maxY() - h; break;
    case Gravity::TopRight: x = b.maxX() - w; y = b.maxY() - h; break;
    case Gravity::BottomLeft: x = b.minX(); y = b.minY(); break;
    case Gravity::BottomRight: x = b.maxX() - w; y = b.minY(); break;
    default: break;
    }
    return {x, y, w, h};
}

namespace {

// Draws an image upright into a y-up rectangle.
void drawUpright(QPainter& painter, const QRectF& rect, const QImage& image)
{
    painter.save();
    // Moves the origin to the rectangle's top edge and flips y, so that image row 0 lands on top.
    // For y 10 and height 20 the origin is at 30, and the last row ends at 10.
    painter.translate(rect.x(), rect.y() + rect.height());
    painter.scale(1, -1);
    painter.drawImage(QRectF(0, 0, rect.width(), rect.height()), image);
    painter.restore();
}

}  // namespace

void Layer::renderOwnContent(QPainter& painter, const foundation::Rect& b)
{
    const QColor background = presentationValueForKey(QStringLiteral("backgroundColor")).value<QColor>();
    const double radius = presentationValueForKey(QStringLiteral("cornerRadius")).toDouble();
    const QRectF rect(b.minX(), b.minY(), b.width(), b.height());
    if (background.isValid() && background.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        painter.fillPath(path, background);
    }
    QImage image = contents();
    if (!image.isNull()) {
        for (const IconEffect& effect : m_effects) {
            // The parameters are replaced in a copy, so the model keeps its end values while the
            // animated ones are applied. Effects run in list order, each on the result of the one
            // before.
            IconEffect shown = effect;
            for (auto it = shown.parameters.begin(); it != shown.parameters.end(); ++it)
                *it = presentationValueForKey(kFiltersPrefix + effect.name + QLatin1Char('.') + it.key());
            image = shown.apply(image);
        }
        // Measured after the effects, which may have changed the image's size. Dividing by the
        // pixel ratio gives layer units: 64 pixels at ratio 2 take up 32.
        drawUpright(painter, contentsRect(b, QSizeF(image.size()) / image.devicePixelRatio()), image);
    }
    displayIfNeeded();
    if (!m_backing.isNull()) {
        // Content drawn for other bounds (a layer resized without being drawn again) is stretched
        // over the bounds until it is drawn again.
        const bool current = m_backing.width() == int(std::ceil(b.width())) && m_backing.height() == int(std::ceil(b.height()));
        // A current bitmap is drawn at its own rounded-up size, so bounds 20.5 wide use 21 units
        // and the pixels are not rescaled.
        drawUpright(painter,
                    current ? QRectF(b.minX(), b.minY(), m_backing.width(), m_backing.height())
                            : QRectF(b.minX(), b.minY(), b.width(), b.height()),
                    m_backing);
    }
}

void Layer::renderShadow(QPainter& painter, const foundation::Rect& b, double opacity)
{
    const float shadowAlpha = presentationValueForKey(QStringLiteral("shadowOpacity")).toFloat();
    QColor color = presentationValueForKey(QStringLiteral("shadowColor")).value<QColor>();
    if (shadowAlpha <= 0 || !color.isValid() || b.isEmpty())
        return;
    const double radius = presentationValueForKey(QStringLiteral("shadowRadius")).toDouble();
    const QSizeF offset = presentationValueForKey(QStringLiteral("shadowOffset")).toSizeF();
    // The shape is what the layer draws, its sublayers included, at one pixel per unit.
    QImage shape(int(std::ceil(b.width())), int(std::ceil(b.height())), QImage::Format_RGBA8888_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // The inner block ends this painter before `shape` is read for the blur.
        QPainter shapePainter(&shape);
        shapePainter.translate(0, shape.height());
        shapePainter.scale(1, -1);
        shapePainter.translate(-b.minX(), -b.minY());
        renderOwnContent(shapePainter, b);
        // Painted with opacity 1, because this layer's opacity is applied once to the finished
        // shadow. The subtree is painted here and again in renderInOwnSpace, so each nested layer
        // with a shadow doubles the work below it.
        for (const auto& sublayer : m_sublayers)
            sublayer->render(shapePainter, 1);
    }
    color.setAlphaF(std::clamp(color.alphaF() * shadowAlpha, 0.f, 1.f));
    QPoint origin;
    const QImage shadow = gfx::ShadowBlur::make(shape, shape.rect(), radius * 2, color, QPointF(), &origin);
    painter.save();
    painter.setOpacity(opacity);
    // `origin` is measured down from the shape's top-left; the shape's top is b.maxY().
    const QRectF target(b.minX() + origin.x() + offset.width(), b.maxY() - origin.y() - shadow.height() + offset.height(),
                        shadow.width(), shadow.height());
    // For bounds 0, 0, 100, 50, an origin of (-6, -6), a 112 by 62 shadow and offset (0, -3), the
    // target starts at (-6, -9) and its top is at 53. A negative offset height moves the shadow
    // down.
    drawUpright(painter, target, shadow);
    painter.restore();
}

void Layer::render(QPainter& painter, double inheritedOpacity)
{
    if (presentationValueForKey(QStringLiteral("hidden")).toBool())
        return;
    // Opacities multiply down the tree: 0.5 inside 0.5 paints at 0.25. At 0 the whole subtree is
    // skipped.
    const double opacity = inheritedOpacity * presentationValueForKey(QStringLiteral("opacity")).toDouble();
    if (opacity <= 0)
        return;
    painter.save();
    // Combined with the painter's current transform, so the position builds up from the ancestors.
    painter.setWorldTransform(transformToSuperlayer(), true);
    renderInOwnSpace(painter, opacity);
    painter.restore();
}

void Layer::renderInOwnSpace(QPainter& painter, double opacity)
{
    const foundation::Rect b = rectOf(presentationValueForKey(QStringLiteral("bounds")));
    painter.save();
    // Drawn before the clip is set, or masksToBounds would cut off the part outside the bounds.
    renderShadow(painter, b, opacity);
    painter.setOpacity(opacity);
    if (masksToBounds()) {
        const double radius = presentationValueForKey(QStringLiteral("cornerRadius")).toDouble();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(b.minX(), b.minY(), b.width(), b.height()), radius, radius);
        // Intersecting keeps the clip of a masking ancestor in force.
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    renderOwnContent(painter, b);
    // Painting can run a delegate's drawing code, which may change the sublayers. The copy keeps
    // the loop valid and the layers alive.
    for (const auto& sublayer : std::vector<std::shared_ptr<Layer>>(m_sublayers))
        sublayer->render(painter, opacity);
    renderBorder(painter, b);
    painter.restore();
}

void Layer::renderBorder(QPainter& painter, const foundation::Rect& b)
{
    // Inside the bounds, over the content and the sublayers, following the corner radius.
    const double width = presentationValueForKey(QStringLiteral("borderWidth")).toDouble();
    const QColor color = presentationValueForKey(QStringLiteral("borderColor")).value<QColor>();
    // Written as !(width > 0) so that NaN is turned away too.
    if (!(width > 0) || !color.isValid() || color.alpha() == 0 || b.isEmpty())
        return;
    const double radius = presentationValueForKey(QStringLiteral("cornerRadius")).toDouble();
    const QRectF outer(b.minX(), b.minY(), b.width(), b.height());
    QPainterPath ring;
    ring.addRoundedRect(outer, radius, radius);
    // Keeps the ring evenly wide in the corners: radius 10 and width 3 give 7 inside. A width of
    // 12 gives 0, a square inner corner.
    const double innerRadius = std::max(0.0, radius - width);
    ring.addRoundedRect(outer.adjusted(width, width, -width, -width), innerRadius, innerRadius);
    // The inner shape lies within the outer one and so counts twice, which odd-even filling leaves
    // empty.
    ring.setFillRule(Qt::OddEvenFill);
    painter.fillPath(ring, color);
}

QImage Layer::renderedImage()
{
    const foundation::Rect b = bounds();
    // At least one pixel each way, so that there is an image to paint on even when the bounds are
    // empty.
    QImage image(std::max(1, int(std::ceil(b.width()))), std::max(1, int(std::ceil(b.height()))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(0, image.height());
    painter.scale(1, -1);
    painter.translate(-b.minX(), -b.minY());
    // Skips render, so this layer's own hidden flag, position and transform have no effect, nor
    // does the opacity of its ancestors.
    renderInOwnSpace(painter, presentationValueForKey(QStringLiteral("opacity")).toDouble());
    return image;
}

// --- geometry and hit testing -------------------------------------------------------------------

QTransform Layer::transformToSuperlayer() const
{
    // In a QTransform product the left factor applies first. With bounds 0, 0, 100, 50, anchor
    // (0.5, 0.5), no turn and position (200, 100), the local point (0, 0) goes to (-50, -25) and
    // then to (150, 75).
    const QPointF position = presentationValueForKey(QStringLiteral("position")).toPointF();
    const QPointF anchor = presentationValueForKey(QStringLiteral("anchorPoint")).toPointF();
    const QRectF b = presentationValueForKey(QStringLiteral("bounds")).toRectF();
    const QTransform turn = presentationValueForKey(QStringLiteral("transform")).value<QTransform>();
    // Bounds origin → anchor at 0 → turned → at the position.
    return QTransform::fromTranslate(-anchor.x() * b.width() - b.x(), -anchor.y() * b.height() - b.y()) * turn
           * QTransform::fromTranslate(position.x(), position.y());
}

foundation::Point Layer::convertPointFromSuperlayer(foundation::Point point) const
{
    bool invertible = false;
    const QPointF mapped = transformToSuperlayer().inverted(&invertible).map(QPointF(point.x, point.y));
    // A transform that can't be inverted, such as a scale of 0, gives NaN. Every comparison with
    // NaN is false, so containsPoint reports a miss.
    return invertible ? foundation::Point(mapped.x(), mapped.y()) : foundation::Point(NAN, NAN);
}

foundation::Point Layer::convertPointToSuperlayer(foundation::Point point) const
{
    const QPointF mapped = transformToSuperlayer().map(QPointF(point.x, point.y));
    return {mapped.x(), mapped.y()};
}

foundation::Point Layer::convertPointFromRoot(foundation::Point point) const
{
    if (!m_superlayer)
        return point;
    // Recurses up to the root first, then converts on the way back down. The root's own position
    // and transform play no part.
    return convertPointFromSuperlayer(m_superlayer->convertPointFromRoot(point));
}

bool Layer::containsPoint(foundation::Point p) const
{
    const foundation::Rect b = bounds();
    // With the far edges left out, neighbours from 0 to 100 and from 100 to 200 do not both claim
    // 100.
    return p.x >= b.minX() && p.x < b.maxX() && p.y >= b.minY() && p.y < b.maxY();
}

Layer* Layer::hitTest(foundation::Point pointInSuperlayer)
{
    if (isHidden())
        return nullptr;
    const foundation::Point local = convertPointFromSuperlayer(pointInSuperlayer);
    const bool inside = containsPoint(local);
    // Without masking, the search goes on, since sublayers may reach outside the bounds. The test
    // uses the plain rectangle and ignores the corner radius.
    if (masksToBounds() && !inside)
        return nullptr;
    // Last to first, because later sublayers are painted on top. Opacity is not looked at, so a
    // fully transparent layer can still be hit.
    for (auto it = m_sublayers.rbegin(); it != m_sublayers.rend(); ++it)
        if (Layer* hit = (*it)->hitTest(local))
            return hit;
    return inside ? this : nullptr;
}

// --- actions and animations -------------------------------------------------------------------

void Layer::setAction(const QString& key, std::optional<LayerAnimation> animation)
{
    m_actions.insert(key, std::move(animation));
}

// The first to answer decides: disabled actions, then the delegate, then the layer's table, then
// the implicit animation. An empty answer ends the search as well.
std::optional<LayerAnimation> Layer::actionForKey(const QString& key) const
{
    if (LayerTransaction::disableActions())
        return std::nullopt;
    if (m_delegate)
        if (auto answer = m_delegate->actionForLayer(*this, key))
            return *answer;
    if (const auto it = m_actions.constFind(key); it != m_actions.constEnd())
        return *it;
    // These conditions bind only the implicit animation; one from the delegate or the table also
    // runs on a layer without a superlayer, such as the root.
    if (!m_superlayer || !isAnimatable(key) || LayerTransaction::animationDuration() <= 0)
        return std::nullopt;
    return LayerAnimation::basic(key, {}, {}, LayerTransaction::animationDuration());
}

void Layer::addAnimation(LayerAnimation animation, const QString& key)
{
    // Happens in instant mode too, so an earlier animation under this key ends in any case.
    removeAnimation(key);
    if (animation.keyPath.isEmpty())
        animation.keyPath = key;
    if (g_instant && !animation.repeatsForever()) {
        // The end value is the model value, which already shows; the transaction is not held up.
        setNeedsRedraw();
        return;
    }
    auto running = std::make_unique<RunningAnimation>();
    running->key = key;
    running->animation = std::move(animation);
    running->beginTime = foundation::Clock::shared().now();
    if (!g_instant)
        running->share = LayerTransaction::takeShare();
    m_animations.push_back(std::move(running));
    if (!g_instant) {
        if (std::find(animatingLayers().begin(), animatingLayers().end(), this) == animatingLayers().end())
            animatingLayers().push_back(this);
        scheduleTick();
    }
    setNeedsRedraw();
}

void Layer::removeAnimation(const QString& key)
{
    const auto it = std::find_if(m_animations.begin(), m_animations.end(), [&key](const auto& a) { return a->key == key; });
    if (it == m_animations.end())
        return;
    // Taken out of the list before its share is released, since a completion may then add or
    // remove animations here. It also keeps the key alive when removeAllAnimations passes a
    // reference to the animation's own key.
    std::unique_ptr<RunningAnimation> removed = std::move(*it);
    m_animations.erase(it);
    // Off the ticking list with its last animation, which lets the timer stop.
    if (m_animations.empty())
        std::erase(animatingLayers(), this);
    if (removed->share)
        removed->share->release();
    setNeedsRedraw();
}

void Layer::removeAllAnimations()
{
    // Starts from the front each time, because a completion run by a removal may change the list.
    while (!m_animations.empty())
        removeAnimation(m_animations.front()->key);
}

// The pointer is good until that animation is removed; adding others does not move it.
const LayerAnimation* Layer::animationForKey(const QString& key) const
{
    for (const auto& running : m_animations)
        if (running->key == key)
            return &running->animation;
    return nullptr;
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const auto& running : m_animations)
        keys << running->key;
    return keys;
}

void Layer::setInstantAnimations(bool instant)
{
    // Animations already running are neither ended nor removed by the switch.
    g_instant = instant;
}

bool Layer::instantAnimations()
{
    return g_instant;
}

bool Layer::advance(double now)
{
    // Keys are gathered first because removeAnimation changes the list being walked.
    QStringList finished;
    for (const auto& running : m_animations)
        if (now - running->beginTime >= running->animation.totalDuration())
            finished << running->key;
    for (const QString& key : finished)
        removeAnimation(key);
    setNeedsRedraw();
    return !m_animations.empty();
}

void Layer::advanceAnimations()
{
    const double now = foundation::Clock::shared().now();
    // Completions may add or remove animations: work on a copy.
    const std::vector<Layer*> layers = animatingLayers();
    // A completion may have destroyed a layer in the copy. Its destructor takes it off the live
    // list, so the pointer is looked up there before it is used.
    for (Layer* layer : layers)
        if (std::find(animatingLayers().begin(), animatingLayers().end(), layer) != animatingLayers().end())
            layer->advance(now);
}

}  // namespace appkit
