#pragma once
// One band of the frame around a photo: a mat, a letterbox bar pair or a decorative frame. The
// engine keeps its bands in an ordered array, index 0 outermost; each band is laid out inside the
// inner rectangle of the band before it and hands its own inner rectangle on. The band owns its
// strokes, drop shadow, gradient, texture and mask layers and its on-canvas marker.
#include "IFAttributeTable.h"
#include "IFBorderEngine.h"
#include "IFBorderLayer.h"
#include "IFEngineBorder.h"
#include "IFObject.h"
#include "SelectionMarkerBorder.h"
#include "SelectionObject.h"

#include "foundation/Geometry.h"
#include "foundation/Menu.h"
#include "foundation/MenuTarget.h"
#include "gfx/Color.h"
#include "gfx/Image.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IFBorderRender;
class IFBorderStroke;
class IFDropShadow;
class IFGradient;
class SelectionMarkerTarget;
class VorudOdaziv;

namespace appkit {
struct InputEvent;
class ValueTransformer;
}
namespace gfx {
class Context;
}

// The keys of the attribute dictionary (see attributeTable()).
inline constexpr char kIFAttributeDrawBorder[] = "kIFAttributeDrawBorder";
inline constexpr char kIFAttributeBorderStyle[] = "kIFAttributeBorderStyle";
inline constexpr char kIFAttributeBorderWidth[] = "kIFAttributeBorderWidth";
inline constexpr char kIFAttributeBorderTop[] = "kIFAttributeBorderTop";
inline constexpr char kIFAttributeBorderTopRatio[] = "kIFAttributeBorderTopRatio";
inline constexpr char kIFAttributeBorderBottom[] = "kIFAttributeBorderBottom";
inline constexpr char kIFAttributeBorderBottomRatio[] = "kIFAttributeBorderBottomRatio";
inline constexpr char kIFAttributeBorderTransparency[] = "kIFAttributeBorderTransparency";
inline constexpr char kIFAttributeBorderColor[] = "kIFAttributeBorderColor";
inline constexpr char kIFAttributeBorderForceOutside[] = "kIFAttributeBorderForceOutside";
inline constexpr char kIFAttributeDrawBorderEffects[] = "kIFAttributeDrawBorderEffects";
inline constexpr char kIFAttributeBorderEffectOpacity[] = "kIFAttributeBorderEffectOpacity";
inline constexpr char kIFAttributeBorderEffectBlurEnabled[] = "kIFAttributeBorderEffectBlurEnabled";
inline constexpr char kIFAttributeBorderEffectBlurType[] = "kIFAttributeBorderEffectBlurType";
inline constexpr char kIFAttributeBorderEffectBlurRadius[] = "kIFAttributeBorderEffectBlurRadius";
inline constexpr char kIFAttributeBorderEffectColorEnabled[] = "kIFAttributeBorderEffectColorEnabled";
inline constexpr char kIFAttributeBorderEffectSaturation[] = "kIFAttributeBorderEffectSaturation";
inline constexpr char kIFAttributeBorderEffectVibrancy[] = "kIFAttributeBorderEffectVibrancy";
inline constexpr char kIFAttributeBorderRounded[] = "kIFAttributeBorderRounded";
inline constexpr char kIFAttributeBorderRoundedRadius[] = "kIFAttributeBorderRoundedRadius";
inline constexpr char kIFAttributeBorderBendAmount[] = "kIFAttributeBorderBendAmount";
inline constexpr char kIFAttributeSoftEdge[] = "kIFAttributeSoftEdge";
inline constexpr char kIFAttributeSoftEdgeRadius[] = "kIFAttributeSoftEdgeRadius";
inline constexpr char kIFAttributeBorderDropShadow[] = "kIFAttributeBorderDropShadow";
inline constexpr char kIFAttributeBorderGradient[] = "kIFAttributeBorderGradient";
inline constexpr char kIFAttributeBeveledEdge[] = "kIFAttributeBeveledEdge";
inline constexpr char kIFAttributeBeveledEdgeThickness[] = "kIFAttributeBeveledEdgeThickness";
inline constexpr char kIFAttributeBeveledIntensity[] = "kIFAttributeBeveledIntensity";
inline constexpr char kIFAttributeBeveledColor[] = "kIFAttributeBeveledColor";
inline constexpr char kIFAttributeBorder3DFrame[] = "kIFAttributeBorder3DFrame";
// The stored key is spelled so.
inline constexpr char kIFAttributeBorderStokes[] = "kIFAttributeBorderStokes";
inline constexpr char kIFAttributeBorderTextureLayer[] = "kIFAttributeBorderTextureLayer";

class IFBorder : public QObject,
                 public IFEngineBorder,
                 public IFObject,
                 public SelectionObject,
                 public foundation::MenuTarget {
    Q_OBJECT
    Q_PROPERTY(bool drawBorder READ drawBorder WRITE setDrawBorder NOTIFY drawBorderChanged)
    Q_PROPERTY(qulonglong borderStyle READ borderStyle WRITE setBorderStyle NOTIFY borderStyleChanged)
    Q_PROPERTY(bool borderWidthEnabled READ isBorderWidthEnabled NOTIFY borderWidthEnabledChanged)
    Q_PROPERTY(bool borderTopEnabled READ isBorderTopEnabled NOTIFY borderTopEnabledChanged)
    Q_PROPERTY(bool borderBottomEnabled READ isBorderBottomEnabled NOTIFY borderBottomEnabledChanged)
    Q_PROPERTY(bool borderLetterbox READ borderLetterbox NOTIFY borderLetterboxChanged)
    Q_PROPERTY(bool borderRounded READ borderRounded WRITE setBorderRounded NOTIFY borderRoundedChanged)
    Q_PROPERTY(double borderRoundedRadius READ borderRoundedRadius WRITE setBorderRoundedRadius NOTIFY borderRoundedRadiusChanged)
    Q_PROPERTY(double maxBorderRadius READ maxBorderRadius NOTIFY maxBorderRadiusChanged)
    Q_PROPERTY(double borderTransparency READ borderTransparency WRITE setBorderTransparency NOTIFY borderTransparencyChanged)
    Q_PROPERTY(QColor borderNSColor READ borderNSColor WRITE setBorderNSColor NOTIFY borderNSColorChanged)
    Q_PROPERTY(bool borderForceOutside READ borderForceOutside WRITE setBorderForceOutside NOTIFY borderForceOutsideChanged)
    Q_PROPERTY(double borderThickness READ borderThickness WRITE setBorderThickness NOTIFY borderThicknessChanged)
    Q_PROPERTY(double borderTopThickness READ borderTopThickness WRITE setBorderTopThickness NOTIFY borderTopThicknessChanged)
    Q_PROPERTY(double borderTopThicknessRatio READ borderTopThicknessRatio WRITE setBorderTopThicknessRatio NOTIFY borderTopThicknessRatioChanged)
    Q_PROPERTY(double borderBottomThickness READ borderBottomThickness WRITE setBorderBottomThickness NOTIFY borderBottomThicknessChanged)
    Q_PROPERTY(double borderBottomThicknessRatio READ borderBottomThicknessRatio WRITE setBorderBottomThicknessRatio NOTIFY borderBottomThicknessRatioChanged)
    Q_PROPERTY(double maxBorderRatio READ maxBorderRatio NOTIFY maxBorderRatioChanged)
    Q_PROPERTY(double maxBorderThickness READ maxBorderThickness NOTIFY maxBorderThicknessChanged)
    Q_PROPERTY(double borderBend READ borderBend WRITE setBorderBend NOTIFY borderBendChanged)
    Q_PROPERTY(double maxBorderBend READ maxBorderBend NOTIFY maxBorderBendChanged)
    Q_PROPERTY(bool softEdge READ softEdge WRITE setSoftEdge NOTIFY softEdgeChanged)
    Q_PROPERTY(double softEdgeRadius READ softEdgeRadius WRITE setSoftEdgeRadius NOTIFY softEdgeRadiusChanged)
    Q_PROPERTY(bool drawBorderBeveled READ drawBorderBeveled WRITE setDrawBorderBeveled NOTIFY drawBorderBeveledChanged)
    Q_PROPERTY(double borderBeveledThickness READ borderBeveledThickness WRITE setBorderBeveledThickness NOTIFY borderBeveledThicknessChanged)
    Q_PROPERTY(double borderBeveledIntensity READ borderBeveledIntensity WRITE setBorderBeveledIntensity NOTIFY borderBeveledIntensityChanged)
    Q_PROPERTY(QColor borderBeveledNSColor READ borderBeveledNSColor WRITE setBorderBeveledNSColor NOTIFY borderBeveledNSColorChanged)
    Q_PROPERTY(bool drawBorder3DFrame READ drawBorder3DFrame WRITE setDrawBorder3DFrame NOTIFY drawBorder3DFrameChanged)
    Q_PROPERTY(double border3DIntensity READ border3DIntensity WRITE setBorder3DIntensity NOTIFY border3DIntensityChanged)
    Q_PROPERTY(bool drawBorderEffects READ drawBorderEffects WRITE setDrawBorderEffects NOTIFY drawBorderEffectsChanged)
    Q_PROPERTY(double effectsOpacity READ effectsOpacity WRITE setEffectsOpacity NOTIFY effectsOpacityChanged)
    Q_PROPERTY(bool effectsBlurEnabled READ effectsBlurEnabled WRITE setEffectsBlurEnabled NOTIFY effectsBlurEnabledChanged)
    Q_PROPERTY(int effectsBlurType READ effectsBlurType WRITE setEffectsBlurType NOTIFY effectsBlurTypeChanged)
    Q_PROPERTY(double effectsBlurRadius READ effectsBlurRadius WRITE setEffectsBlurRadius NOTIFY effectsBlurRadiusChanged)
    Q_PROPERTY(bool effectsColorEnabled READ effectsColorEnabled WRITE setEffectsColorEnabled NOTIFY effectsColorEnabledChanged)
    Q_PROPERTY(double effectsSaturation READ effectsSaturation WRITE setEffectsSaturation NOTIFY effectsSaturationChanged)
    Q_PROPERTY(double effectsVibrancy READ effectsVibrancy WRITE setEffectsVibrancy NOTIFY effectsVibrancyChanged)
    Q_PROPERTY(bool effectsImageDirty READ effectsImageDirty WRITE setEffectsImageDirty NOTIFY effectsImageDirtyChanged)

public:
    // Border styles.
    static constexpr qulonglong kStyleLetterbox = 2;
    static constexpr qulonglong kStyleRatioOfWidth = 3;
    static constexpr qulonglong kStyleUniform = 4;
    static constexpr qulonglong kStyleNoConstraints = 5;
    static constexpr qulonglong kStyleKeepAspect = 6;

    // A band with every default, for the engine (not owned; may be none in isolation). Its texture
    // and mask layers come from the layer maker, kept by the band; without one it has no layers.
    explicit IFBorder(IFBorderEngine* vorudOdaziv, IFBorderLayer::Maker layerMaker = nullptr);
    // A band of the framing engine: the band reaches the engine through a view of it that it owns.
    static std::unique_ptr<IFBorder> makeForEngine(VorudOdaziv& vorudOdaziv, IFBorderLayer::Maker layerMaker = nullptr);
    ~IFBorder() override;

    IFBorderEngine* vorudOdaziv() const { return m_vorudOdaziv; }
    // The back pointer (named apart from QObject's parent).
    void setVorudOdaziv(IFBorderEngine* vorudOdaziv) { m_vorudOdaziv = vorudOdaziv; }
    gfx::ColorSpace CGColorSpace() const;

    // IFObject: forwarded to the engine.
    void setNeedsDisplay() override;
    void setNeedsLayout() override;

    // --- settings ---
    bool drawBorder() const override { return m_drawBorder; }
    void setDrawBorder(bool draw);
    qulonglong borderStyle() const { return m_borderStyle; }
    void setBorderStyle(qulonglong style);
    bool isBorderWidthEnabled() const { return m_borderStyle != kStyleLetterbox; }
    bool isBorderTopEnabled() const { return m_borderStyle != kStyleUniform; }
    bool isBorderBottomEnabled() const { return m_borderStyle != kStyleUniform; }
    bool borderLetterbox() const { return m_borderStyle == kStyleLetterbox; }

    bool borderRounded() const { return m_borderRounded; }
    void setBorderRounded(bool rounded);
    double borderRoundedRadius() const { return m_borderRoundedRadius; }
    void setBorderRoundedRadius(double radius);
    double maxBorderRadius() const { return m_maxBorderRadius; }
    // What decides roundness: a radius above 0 (the switch is only what the inspector shows).
    bool isBorderRounded() const { return m_borderRoundedRadius > 0; }

    // An opacity, 1 opaque, despite the name.
    double borderTransparency() const { return m_borderTransparency; }
    void setBorderTransparency(double transparency);
    const gfx::Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const gfx::Color& color);
    QColor borderNSColor() const;
    void setBorderNSColor(const QColor& color);
    bool borderForceOutside() const { return m_borderForceOutside; }
    void setBorderForceOutside(bool forceOutside);

    double borderThickness() const { return m_borderThickness; }
    void setBorderThickness(double thickness);
    double borderTopThickness() const { return m_borderTopThickness; }
    void setBorderTopThickness(double thickness);
    double borderTopThicknessRatio() const { return m_borderTopThicknessRatio; }
    void setBorderTopThicknessRatio(double ratio);
    double borderBottomThickness() const { return m_borderBottomThickness; }
    void setBorderBottomThickness(double thickness);
    double borderBottomThicknessRatio() const { return m_borderBottomThicknessRatio; }
    void setBorderBottomThicknessRatio(double ratio);
    double maxBorderRatio() const { return m_maxBorderRatio; }
    // The thickness slider's maximum: a third of the frame's smaller side.
    double maxBorderThickness() const;

    // The barrel bend of the inner edge.
    double borderBend() const { return m_barrelAmount; }
    double barrelAmount() const { return m_barrelAmount; }
    void setBorderBend(double bend);
    double maxBorderBend() const { return m_maxBorderBend; }

    bool softEdge() const { return m_softEdge; }
    void setSoftEdge(bool softEdge);
    double softEdgeRadius() const { return m_softEdgeRadius; }
    void setSoftEdgeRadius(double radius);

    bool drawBorderBeveled() const { return m_drawBorderBeveled; }
    void setDrawBorderBeveled(bool beveled);
    double borderBeveledThickness() const { return m_borderBeveledThickness; }
    void setBorderBeveledThickness(double thickness);
    double borderBeveledIntensity() const { return m_borderBeveledIntensity; }
    void setBorderBeveledIntensity(double intensity);
    const gfx::Color& borderBeveledColor() const { return m_borderBeveledColor; }
    void setBorderBeveledColor(const gfx::Color& color);
    QColor borderBeveledNSColor() const;
    void setBorderBeveledNSColor(const QColor& color);
    bool drawBorder3DFrame() const { return m_drawBorder3DFrame; }
    void setDrawBorder3DFrame(bool draw);
    double border3DIntensity() const { return m_border3DIntensity; }
    void setBorder3DIntensity(double intensity);

    bool drawBorderEffects() const { return m_drawBorderEffects; }
    void setDrawBorderEffects(bool draw);
    double effectsOpacity() const { return m_effectsOpacity; }
    void setEffectsOpacity(double opacity);
    bool effectsBlurEnabled() const { return m_effectsBlurEnabled; }
    void setEffectsBlurEnabled(bool enabled);
    // 1 zoom blur, any other value Gaussian blur.
    int effectsBlurType() const { return m_effectsBlurType; }
    void setEffectsBlurType(int type);
    double effectsBlurRadius() const { return m_effectsBlurRadius; }
    void setEffectsBlurRadius(double radius);
    bool effectsColorEnabled() const { return m_effectsColorEnabled; }
    void setEffectsColorEnabled(bool enabled);
    double effectsSaturation() const { return m_effectsSaturation; }
    void setEffectsSaturation(double saturation);
    double effectsVibrancy() const { return m_effectsVibrancy; }
    void setEffectsVibrancy(double vibrancy);
    bool effectsImageDirty() const { return m_effectsImageDirty; }
    void setEffectsImageDirty(bool dirty) override;

    // --- owned parts ---
    IFDropShadow& dropShadow() const { return *m_dropShadow; }
    IFGradient& borderGradient() const { return *m_borderGradient; }
    const std::vector<std::unique_ptr<IFBorderStroke>>& strokeArray() const { return m_strokeArray; }
    // Adds a stroke made by the caller (the inspector's "add stroke"); the band becomes its parent.
    IFBorderStroke& addStroke(std::unique_ptr<IFBorderStroke> stroke);
    IFBorderLayer* borderMask() const { return m_borderMask.get(); }
    void setBorderMask(std::unique_ptr<IFBorderLayer> mask);
    IFBorderLayer* borderTexture() const { return m_borderTexture.get(); }
    void setBorderTexture(std::unique_ptr<IFBorderLayer> texture);

    // --- predicates ---
    // The frosted-glass effect shows whenever it is switched on, whatever its blur and colour.
    bool isBorderVisualEffectsVisible() const { return m_drawBorderEffects; }
    bool isBorderTransparent() const override;
    // An outside band holds the photo inside its inner rectangle.
    bool isBorderOutside() const override { return m_borderForceOutside || !isBorderTransparent(); }

    // Switches the texture's fast preview while a band is dragged.
    void setInLiveUpdate(bool inLiveUpdate) override;
    // Reported by the mask and texture layers.
    void layerDidChange();

    // --- layout ---
    // The outer rectangle, set by the engine's layout pass.
    void setFrameRect(const foundation::Rect& rect) override;
    const foundation::Rect& frameRect() const override { return m_frameRect; }
    double borderEffectiveThickness() const override;
    // In the ratio style these first store the ratio times the thickness as the bar thickness.
    double borderEffectiveTop();
    double borderEffectiveBottom() override;
    double borderTotalWidth() const override { return 2 * borderEffectiveThickness(); }
    double borderTotalHeight() override;
    // The band's opening; bands thicker than their frame give a negative width or height.
    foundation::Rect internalFrameRect() override;
    // What the engine hands to the next band: the inner rectangle, standardised when bent.
    foundation::Rect internalBoundingFrameRect() override;
    // The inner rectangle of the band for any outer rectangle, in the same units.
    foundation::Rect borderInternalFrameInRect(const foundation::Rect& rect);
    // The inset a bent outline needs at a drawing scale.
    double scaledBorderBendInset(double scale);
    // The inset that keeps a bend's outwards-bulging sides inside the inner rectangle, for a bend
    // and corner radius already at the drawing scale.
    static double bendInsetForRect(const foundation::Rect& inner, double bend, double radius);

    // --- drawing ---
    // The band in its frame rectangle, in a context of output pixels at the drawing scale.
    void drawBorderInContext(gfx::Context& context, double scale) override;
    void drawBorderInRect(const foundation::Rect& rect, gfx::Context& context, double scale);
    // Clips to the band's opening, for the photo.
    void clipToInnerPathAtScale(double scale, gfx::Context& context) override;
    IFBorderRender& render() { return *m_render; }

    // --- clip mask ---
    bool hasBorderMask() const { return m_borderMask && !m_borderMask->isHidden(); }
    bool hasClipMask() const override { return hasBorderMask() || m_softEdgeRadius > 0; }
    // Sets the dirty flag and drops the clip mask and its inverted render cache.
    void markClipMaskAsDirty();
    bool clipMaskDirty() const { return m_clipMaskDirty; }
    void setClipMaskDirty(bool dirty) { m_clipMaskDirty = dirty; }
    // The band's soft-edge clip mask, kept for the render pipeline: built on the first request
    // after the band was marked dirty and then reused at any scale. Null when the builder makes none.
    gfx::Image clipMask() { return clipMaskAtScale(1); }
    gfx::Image clipMaskAtScale(double scale) override;
    // Render cache of the renderer: the blurred band mask, white where the band is drawn.
    const gfx::Image& clipMaskInverted() const { return m_clipMaskInverted; }
    void setClipMaskInverted(const gfx::Image& mask) { m_clipMaskInverted = mask; }
    // The soft-edge mask builder, for an outer rectangle, its size and a scale. Each band starts with
    // its own renderer's (`IFBorderRender::createSoftEdgeClipMaskInRect`); another replaces it for
    // this band only, and none leaves the band without a kept mask.
    using SoftEdgeClipMaskMaker = std::function<gfx::Image(IFBorder& border, const foundation::Rect& rect,
                                                           const foundation::Size& size, double scale)>;
    void setSoftEdgeClipMaskMaker(SoftEdgeClipMaskMaker maker) { m_softEdgeClipMaskMaker = std::move(maker); }

    // --- selection (SelectionObject) ---
    // The width marker, made by the canvas view on the first request and kept; none when the view
    // offers no width marker.
    SelectionMarkerBorder* selectionMarkerWithView(IFCanvasView& view) override;
    SelectionMarkerBorder* selectionMarker() const override { return m_selectionMarker.get(); }
    void updateSelectionMarker();
    // Reads the four widths back from a width marker; any other marker, or none, changes nothing.
    void selectionMarkerChanged(SelectionMarker* marker) override;
    foundation::Rect selectionFrame() override { return internalFrameRect(); }
    foundation::Point selectionOrigin() { return internalFrameRect().origin; }
    // On the bars only: inside the frame and outside the opening.
    bool containsPoint(const foundation::Point& point) const override;
    double distanceFromPoint(const foundation::Point& point) const;
    void selectionWillStartLiveUpdate() override;
    void selectionDidEndLiveUpdate() override;

    // The value transformer registered as "UnitTransformer", handed to the width markers (none
    // until the plug-in has registered it).
    static std::shared_ptr<const appkit::ValueTransformer> unitTransformer();

    // --- context menu ---
    static const char* const kBorderCoversImageTitle;
    static const char* const kEnableDropShadowTitle;
    // The items' actions, dispatched by performMenuAction.
    static const char* const kBorderForceOutsideMenuAction;
    static const char* const kBorderDropShadowMenuAction;
    // The band's context menu as data: "Border Covers Image", a separator, "Enable Drop Shadow",
    // validated.
    foundation::Menu imageView(SelectionMarkerTarget* view, const appkit::InputEvent* event = nullptr);
    // The selected band's answer to the canvas: that menu, with the band validating and performing
    // its items.
    std::optional<CanvasContextMenu> imageViewMenuForEvent(IFCanvasView& view, const appkit::InputEvent& event) override;
    // Sets the item's enabled and on/off state; answers whether it is enabled.
    bool validateMenuItem(foundation::MenuItem& item) override;
    void performMenuAction(const foundation::MenuItem& item) override;
    // The item shows whether the band covers the photo, so choosing it toggles; `itemStateOn` is
    // the state the item showed when it was chosen.
    void borderForceOutsideMenuAction(bool itemStateOn);
    void borderDropShadowMenuAction(bool itemStateOn);

    // --- attribute dictionary ---
    QVariantMap attributes() const override;
    void setAttributes(const QVariantMap& attributes) override;
    static const std::vector<IFAttributeKey<IFBorder>>& attributeTable();

Q_SIGNALS:
    void drawBorderChanged();
    void borderStyleChanged();
    void borderWidthEnabledChanged();
    void borderTopEnabledChanged();
    void borderBottomEnabledChanged();
    void borderLetterboxChanged();
    void borderRoundedChanged();
    void borderRoundedRadiusChanged();
    void maxBorderRadiusChanged();
    void borderTransparencyChanged();
    void borderColorChanged();
    void borderNSColorChanged();
    void borderForceOutsideChanged();
    void borderThicknessChanged();
    void borderTopThicknessChanged();
    void borderTopThicknessRatioChanged();
    void borderBottomThicknessChanged();
    void borderBottomThicknessRatioChanged();
    void maxBorderRatioChanged();
    void maxBorderThicknessChanged();
    void borderBendChanged();
    void maxBorderBendChanged();
    void softEdgeChanged();
    void softEdgeRadiusChanged();
    void drawBorderBeveledChanged();
    void borderBeveledThicknessChanged();
    void borderBeveledIntensityChanged();
    void borderBeveledColorChanged();
    void borderBeveledNSColorChanged();
    void drawBorder3DFrameChanged();
    void border3DIntensityChanged();
    void drawBorderEffectsChanged();
    void effectsOpacityChanged();
    void effectsBlurEnabledChanged();
    void effectsBlurTypeChanged();
    void effectsBlurRadiusChanged();
    void effectsColorEnabledChanged();
    void effectsSaturationChanged();
    void effectsVibrancyChanged();
    void effectsImageDirtyChanged();
    // Derived from the blur switch, the blur type and the colour switch.
    void borderEffectsChanged();

private:
    void displayOrLayoutByTransparency();
    void placeLayer(IFBorderLayer* layer);
    void adjustBorderMaxRatio();
    void updateBorderLimits();
    double ratioThickness(double ratio) const;
    // The bar thicknesses and the opening as they are drawn, worked out without storing what the
    // ratio style derives (the hit test changes nothing).
    double derivedTop() const;
    double derivedBottom() const;
    foundation::Rect derivedInternalFrameRect() const;
    void newStrokeList(const QVariantList& dictionaries);

    IFBorderEngine* m_vorudOdaziv = nullptr;
    std::unique_ptr<IFBorderEngine> m_ownedEngineView;
    bool m_drawBorder = true;
    qulonglong m_borderStyle = kStyleUniform;
    bool m_borderRounded = false;
    double m_borderRoundedRadius = 0;
    double m_maxBorderRadius = 0;
    double m_borderTransparency = 1.0;
    gfx::Color m_borderColor;
    bool m_borderForceOutside = false;
    double m_borderThickness = 36;
    double m_borderTopThickness = 36;
    double m_borderTopThicknessRatio = 1.0;
    double m_borderBottomThickness = 36;
    double m_borderBottomThicknessRatio = 1.0;
    double m_maxBorderRatio = 0;
    double m_barrelAmount = 0;
    double m_maxBorderBend = 0;
    std::unique_ptr<IFDropShadow> m_dropShadow;
    bool m_softEdge = true;
    double m_softEdgeRadius = 0;
    bool m_drawBorderBeveled = false;
    double m_borderBeveledThickness = 8;
    double m_borderBeveledIntensity = 0.5;
    gfx::Color m_borderBeveledColor;
    bool m_drawBorder3DFrame = false;
    double m_border3DIntensity = 0;
    std::unique_ptr<IFGradient> m_borderGradient;
    std::unique_ptr<IFBorderLayer> m_borderMask;
    std::unique_ptr<IFBorderLayer> m_borderTexture;
    // Kept while no texture layer exists, so a stored texture survives a round trip.
    std::optional<QVariantMap> m_pendingTextureAttributes;
    bool m_isBorderTextureTransparent = false;
    bool m_drawBorderEffects = false;
    double m_effectsOpacity = 0.75;
    bool m_effectsBlurEnabled = true;
    int m_effectsBlurType = 3;
    double m_effectsBlurRadius = 5;
    bool m_effectsColorEnabled = false;
    double m_effectsSaturation = 1.0;
    double m_effectsVibrancy = 0.0;
    bool m_effectsImageDirty = false;
    std::vector<std::unique_ptr<IFBorderStroke>> m_strokeArray;
    foundation::Rect m_frameRect;
    std::unique_ptr<SelectionMarkerBorder> m_selectionMarker;
    bool m_clipMaskDirty = false;
    gfx::Image m_clipMask;
    gfx::Image m_clipMaskInverted;
    std::unique_ptr<IFBorderRender> m_render;
    SoftEdgeClipMaskMaker m_softEdgeClipMaskMaker;
};
