#pragma once
// A light layer tree for layer-drawn views, painted with QPainter. Geometry is the platform's:
// y up; a layer sits in its superlayer at `position`, which its `anchorPoint` (a fraction of its
// bounds) is pinned to, turned by its `transform` around that point; `bounds` give its own
// coordinates. Layers have opacity, hidden, masks-to-bounds with a corner radius, a background
// colour, a contents image placed by its gravity and passed through named icon effects, a shadow
// of what they draw, and drawn content (the delegate's drawLayer, or drawInContext, into a cached
// y-up bitmap made again after setNeedsDisplay).
//
// Every property is a key ("bounds" QRectF, "position" and "anchorPoint" QPointF, "transform"
// QTransform, "opacity" float, "hidden", "masksToBounds", "cornerRadius", "backgroundColor"
// QColor, "contents" QImage, "shadowColor", "shadowOpacity", "shadowOffset" QSizeF,
// "shadowRadius", "filters.<effect name>.<parameter>"). Changing one runs the key's action: an
// implicit animation in the open transaction's duration unless actions are disabled, the layer's
// own table or its delegate says otherwise, or the layer is not in a tree. Animations show through
// the presentation values while the model values already hold the end; they advance on
// TimerService::shared() and Clock::shared(). In instant mode (tests) nothing is animated: the end
// values show at once and transactions complete at once; repeating animations stay listed.
// Main thread only. Widget-free.
#include "appkit/IconEffect.h"
#include "appkit/LayerAnimation.h"
#include "appkit/LayerTransaction.h"
#include "foundation/Geometry.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gfx {
class Context;
}

namespace appkit {

class Layer;

class LayerDelegate {
public:
    virtual ~LayerDelegate();
    // Draws the layer's content in its y-up bounds.
    virtual void drawLayer(Layer& layer, gfx::Context& context);
    // The action for a key: none when the delegate does not answer; an answer without animation
    // means "no action".
    virtual std::optional<std::optional<LayerAnimation>> actionForLayer(const Layer& layer, const QString& key);
};

class Layer : public std::enable_shared_from_this<Layer> {
public:
    enum class Gravity { Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight, Resize,
                         ResizeAspect, ResizeAspectFill };

    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    static std::shared_ptr<Layer> make() { return std::make_shared<Layer>(); }

    // --- keys -------------------------------------------------------------------------------
    QVariant valueForKey(const QString& key) const;
    // Stores the value and runs the key's action.
    void setValueForKey(const QString& key, const QVariant& value);
    // The value shown now: the model value, or an animation's current value.
    QVariant presentationValueForKey(const QString& key) const;

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    foundation::Rect bounds() const;
    void setBounds(const foundation::Rect& bounds);
    foundation::Point position() const;
    void setPosition(foundation::Point position);
    foundation::Point anchorPoint() const;
    void setAnchorPoint(foundation::Point anchor);
    // The frame in the superlayer (the bounds through the geometry; the enclosing box when turned).
    foundation::Rect frame() const;
    void setFrame(const foundation::Rect& frame);
    QTransform transform() const;
    void setTransform(const QTransform& transform);
    void setScale(double sx, double sy) { setTransform(QTransform::fromScale(sx, sy)); }
    float opacity() const;
    void setOpacity(float opacity);
    bool isHidden() const;
    void setHidden(bool hidden);
    bool masksToBounds() const;
    void setMasksToBounds(bool masks);
    double cornerRadius() const;
    void setCornerRadius(double radius);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    // A line of the width drawn just inside the bounds (following the corner radius), over the
    // content and the sublayers; none when the width is 0.
    QColor borderColor() const;
    void setBorderColor(const QColor& color);
    double borderWidth() const;
    void setBorderWidth(double width);
    QImage contents() const;
    void setContents(const QImage& image);
    Gravity contentsGravity() const { return m_gravity; }
    void setContentsGravity(Gravity gravity);
    void setShadow(const QColor& color, float opacity, foundation::Size offset, double radius);
    float shadowOpacity() const;
    void setShadowOpacity(float opacity);

    const std::vector<IconEffect>& effects() const { return m_effects; }
    void setEffects(std::vector<IconEffect> effects);
    const IconEffect* effectNamed(const QString& name) const;

    // --- the tree ---------------------------------------------------------------------------
    Layer* superlayer() const { return m_superlayer; }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, size_t index);
    void insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling);
    void insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling);
    void removeFromSuperlayer();
    Layer* rootLayer();
    // Called on the root whenever something under it must be painted again.
    void setRedrawHandler(std::function<void()> handler) { m_redrawHandler = std::move(handler); }

    // --- drawing ----------------------------------------------------------------------------
    void setDelegate(LayerDelegate* delegate) { m_delegate = delegate; }
    LayerDelegate* delegate() const { return m_delegate; }
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    bool needsDisplayOnBoundsChange() const { return m_needsDisplayOnBoundsChange; }
    void setNeedsDisplayOnBoundsChange(bool flag) { m_needsDisplayOnBoundsChange = flag; }
    // Draws the content into the layer's cache when it needs it.
    void displayIfNeeded();
    // Paints the layer and its sublayers; the painter is in the superlayer's y-up space.
    void render(QPainter& painter, double inheritedOpacity = 1.0);
    // The layer and its sublayers painted into an image of the layer's bounds (row 0 on top).
    QImage renderedImage();

    // --- geometry and hit testing -----------------------------------------------------------
    // The map from this layer's coordinates to its superlayer's, as shown now.
    QTransform transformToSuperlayer() const;
    foundation::Point convertPointFromSuperlayer(foundation::Point point) const;
    foundation::Point convertPointToSuperlayer(foundation::Point point) const;
    // A point of the root layer's space in this layer's.
    foundation::Point convertPointFromRoot(foundation::Point point) const;
    // In the layer's own coordinates: inside the bounds (far edges outside).
    virtual bool containsPoint(foundation::Point point) const;
    // The farthest descendant holding a point of the superlayer's space (this layer when no
    // sublayer does), or null; hidden layers and, with masksToBounds, points outside are skipped.
    virtual Layer* hitTest(foundation::Point pointInSuperlayer);

    // --- actions and animations -------------------------------------------------------------
    // The layer's own table: none as the animation disables the key's action.
    void setAction(const QString& key, std::optional<LayerAnimation> animation);
    // The animation a change of the key runs, or none.
    virtual std::optional<LayerAnimation> actionForKey(const QString& key) const;
    void addAnimation(LayerAnimation animation, const QString& key);
    void removeAnimation(const QString& key);
    void removeAllAnimations();
    const LayerAnimation* animationForKey(const QString& key) const;
    QStringList animationKeys() const;

    static void setInstantAnimations(bool instant);
    static bool instantAnimations();
    // Advances every running animation to the clock's time (the timer does it on its own).
    static void advanceAnimations();

protected:
    // Draws the content; the default asks the delegate.
    virtual void drawInContext(gfx::Context& context);
    void setNeedsRedraw();

private:
    struct RunningAnimation;
    void renderInOwnSpace(QPainter& painter, double opacity);
    void renderOwnContent(QPainter& painter, const foundation::Rect& localBounds);
    void renderShadow(QPainter& painter, const foundation::Rect& localBounds, double opacity);
    void renderBorder(QPainter& painter, const foundation::Rect& localBounds);
    QRectF contentsRect(const foundation::Rect& localBounds, QSizeF imageSize) const;
    bool advance(double now);

    QString m_name;
    QHash<QString, QVariant> m_values;
    Gravity m_gravity = Gravity::Resize;
    std::vector<IconEffect> m_effects;
    Layer* m_superlayer = nullptr;
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    LayerDelegate* m_delegate = nullptr;
    std::function<void()> m_redrawHandler;
    bool m_needsDisplay = false;
    bool m_needsDisplayOnBoundsChange = false;
    QImage m_backing;
    QHash<QString, std::optional<LayerAnimation>> m_actions;
    std::vector<std::unique_ptr<RunningAnimation>> m_animations;
};

}  // namespace appkit
