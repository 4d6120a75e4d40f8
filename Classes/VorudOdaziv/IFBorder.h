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

#include <foundation/Geometry.h>
#include <gfx/Color.h>
#include <gfx/Image.h>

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
class QAction;
class QInputEvent;
class QMenu;
class QWidget;
class SelectionMarkerBorder;
class VorudOdaziv;

namespace appkit {
class ValueTransformer;
}
namespace gfx {
class Context;
}

class IFBorder : public QObject, public IFEngineBorder, public IFObject {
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

    // A band with every default, for the engine (not owned; may be none in isolation).
    explicit IFBorder(IFBorderEngine* vorudOdaziv);
    // A band of the framing engine: the band reaches the engine through a view of it that it owns.
    static std::unique_ptr<IFBorder> makeForEngine(VorudOdaziv& vorudOdaziv);
    ~IFBorder() override;

    IFBorderEngine* vorudOdaziv() const { return vorudOdaziv_; }
    // The back pointer (named apart from QObject's parent).
    void setVorudOdaziv(IFBorderEngine* vorudOdaziv) { vorudOdaziv_ = vorudOdaziv; }
    gfx::ColorSpace CGColorSpace() const;

    // IFObject: forwarded to the engine.
    void setNeedsDisplay() override;
    void setNeedsLayout() override;

    // --- settings ---
    bool drawBorder() const override { return drawBorder_; }
    void setDrawBorder(bool draw);
    qulonglong borderStyle() const { return borderStyle_; }
    void setBorderStyle(qulonglong style);
    bool isBorderWidthEnabled() const { return borderStyle_ != kStyleLetterbox; }
    bool isBorderTopEnabled() const { return borderStyle_ != kStyleUniform; }
    bool isBorderBottomEnabled() const { return borderStyle_ != kStyleUniform; }
    bool borderLetterbox() const { return borderStyle_ == kStyleLetterbox; }

    bool borderRounded() const { return borderRounded_; }
    void setBorderRounded(bool rounded);
    double borderRoundedRadius() const { return borderRoundedRadius_; }
    void setBorderRoundedRadius(double radius);
    double maxBorderRadius() const { return maxBorderRadius_; }
    // What decides roundness: a radius above 0 (the switch is only what the inspector shows).
    bool isBorderRounded() const { return borderRoundedRadius_ > 0; }

    // An opacity, 1 opaque, despite the name.
    double borderTransparency() const { return borderTransparency_; }
    void setBorderTransparency(double transparency);
    const gfx::Color& borderColor() const { return borderColor_; }
    void setBorderColor(const gfx::Color& color);
    QColor borderNSColor() const;
    void setBorderNSColor(const QColor& color);
    bool borderForceOutside() const { return borderForceOutside_; }
    void setBorderForceOutside(bool forceOutside);

    double borderThickness() const { return borderThickness_; }
    void setBorderThickness(double thickness);
    double borderTopThickness() const { return borderTopThickness_; }
    void setBorderTopThickness(double thickness);
    double borderTopThicknessRatio() const { return borderTopThicknessRatio_; }
    void setBorderTopThicknessRatio(double ratio);
    double borderBottomThickness() const { return borderBottomThickness_; }
    void setBorderBottomThickness(double thickness);
    double borderBottomThicknessRatio() const { return borderBottomThicknessRatio_; }
    void setBorderBottomThicknessRatio(double ratio);
    double maxBorderRatio() const { return maxBorderRatio_; }
    // The thickness slider's maximum: a third of the frame's smaller side.
    double maxBorderThickness() const;

    // The barrel bend of the inner edge.
    double borderBend() const { return barrelAmount_; }
    double barrelAmount() const { return barrelAmount_; }
    void setBorderBend(double bend);
    double maxBorderBend() const { return maxBorderBend_; }

    bool softEdge() const { return softEdge_; }
    void setSoftEdge(bool softEdge);
    double softEdgeRadius() const { return softEdgeRadius_; }
    void setSoftEdgeRadius(double radius);

    bool drawBorderBeveled() const { return drawBorderBeveled_; }
    void setDrawBorderBeveled(bool beveled);
    double borderBeveledThickness() const { return borderBeveledThickness_; }
    void setBorderBeveledThickness(double thickness);
    double borderBeveledIntensity() const { return borderBeveledIntensity_; }
    void setBorderBeveledIntensity(double intensity);
    const gfx::Color& borderBeveledColor() const { return borderBeveledColor_; }
    void setBorderBeveledColor(const gfx::Color& color);
    QColor borderBeveledNSColor() const;
    void setBorderBeveledNSColor(const QColor& color);
    bool drawBorder3DFrame() const { return drawBorder3DFrame_; }
    void setDrawBorder3DFrame(bool draw);
    double border3DIntensity() const { return border3DIntensity_; }
    void setBorder3DIntensity(double intensity);

    bool drawBorderEffects() const { return drawBorderEffects_; }
    void setDrawBorderEffects(bool draw);
    double effectsOpacity() const { return effectsOpacity_; }
    void setEffectsOpacity(double opacity);
    bool effectsBlurEnabled() const { return effectsBlurEnabled_; }
    void setEffectsBlurEnabled(bool enabled);
    // 1 zoom blur, any other value Gaussian blur.
    int effectsBlurType() const { return effectsBlurType_; }
    void setEffectsBlurType(int type);
    double effectsBlurRadius() const { return effectsBlurRadius_; }
    void setEffectsBlurRadius(double radius);
    bool effectsColorEnabled() const { return effectsColorEnabled_; }
    void setEffectsColorEnabled(bool enabled);
    double effectsSaturation() const { return effectsSaturation_; }
    void setEffectsSaturation(double saturation);
    double effectsVibrancy() const { return effectsVibrancy_; }
    void setEffectsVibrancy(double vibrancy);
    bool effectsImageDirty() const { return effectsImageDirty_; }
    void setEffectsImageDirty(bool dirty) override;

    // --- owned parts ---
    IFDropShadow& dropShadow() const { return *dropShadow_; }
    IFGradient& borderGradient() const { return *borderGradient_; }
    const std::vector<std::unique_ptr<IFBorderStroke>>& strokeArray() const { return strokeArray_; }
    // Adds a stroke made by the caller (the inspector's "add stroke"); the band becomes its parent.
    IFBorderStroke& addStroke(std::unique_ptr<IFBorderStroke> stroke);
    IFBorderLayer* borderMask() const { return borderMask_.get(); }
    void setBorderMask(std::unique_ptr<IFBorderLayer> mask);
    IFBorderLayer* borderTexture() const { return borderTexture_.get(); }
    void setBorderTexture(std::unique_ptr<IFBorderLayer> texture);

    // --- predicates ---
    // The frosted-glass effect shows whenever it is switched on, whatever its blur and colour.
    bool isBorderVisualEffectsVisible() const { return drawBorderEffects_; }
    bool isBorderTransparent() const override;
    // An outside band holds the photo inside its inner rectangle.
    bool isBorderOutside() const override { return borderForceOutside_ || !isBorderTransparent(); }

    // Switches the texture's fast preview while a band is dragged.
    void setInLiveUpdate(bool inLiveUpdate) override;
    // Reported by the mask and texture layers.
    void layerDidChange();

    // --- layout ---
    // The outer rectangle, set by the engine's layout pass.
    void setFrameRect(const foundation::Rect& rect) override;
    const foundation::Rect& frameRect() const override { return frameRect_; }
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
    IFBorderRender& render() { return *render_; }

    // --- clip mask ---
    bool hasBorderMask() const { return borderMask_ && !borderMask_->isHidden(); }
    bool hasClipMask() const override { return hasBorderMask() || softEdgeRadius_ > 0; }
    // Sets the dirty flag and drops the clip mask and its inverted render cache.
    void markClipMaskAsDirty();
    bool clipMaskDirty() const { return clipMaskDirty_; }
    void setClipMaskDirty(bool dirty) { clipMaskDirty_ = dirty; }
    // The band's soft-edge clip mask, kept for the render pipeline: built on the first request
    // after the band was marked dirty and then reused at any scale. Null while no builder is
    // installed or the builder makes none.
    gfx::Image clipMask() { return clipMaskAtScale(1); }
    gfx::Image clipMaskAtScale(double scale) override;
    // Render cache of the renderer: the blurred band mask, white where the band is drawn.
    const gfx::Image& clipMaskInverted() const { return clipMaskInverted_; }
    void setClipMaskInverted(const gfx::Image& mask) { clipMaskInverted_ = mask; }
    // The soft-edge mask builder of the border renderer, for an outer rectangle, its size and a
    // scale. Installed once by the render code.
    using SoftEdgeClipMaskMaker = std::function<gfx::Image(IFBorder& border, const foundation::Rect& rect,
                                                           const foundation::Size& size, double scale)>;
    static void setSoftEdgeClipMaskMaker(SoftEdgeClipMaskMaker maker);

    // --- selection ---
    SelectionMarkerBorder* selectionMarkerWithView(QWidget* view);
    SelectionMarkerBorder* selectionMarker() const { return selectionMarker_.get(); }
    void updateSelectionMarker();
    void selectionMarkerChanged(SelectionMarkerBorder& marker);
    foundation::Rect selectionFrame() { return internalFrameRect(); }
    foundation::Point selectionOrigin() { return internalFrameRect().origin; }
    bool containsPoint(const foundation::Point& point);
    double distanceFromPoint(const foundation::Point& point);
    void selectionWillStartLiveUpdate();
    void selectionDidEndLiveUpdate();

    // The value transformer registered as "UnitTransformer", handed to the width markers (none
    // until the plug-in has registered it).
    static std::shared_ptr<const appkit::ValueTransformer> unitTransformer();

    // --- context menu ---
    static const char* const kBorderCoversImageTitle;
    static const char* const kEnableDropShadowTitle;
    std::unique_ptr<QMenu> imageView(QWidget* view, const QInputEvent* event = nullptr);
    // Sets the item's enabled and checked state; answers whether it is enabled.
    bool validateMenuItem(QAction* item);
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
    void newStrokeList(const QVariantList& dictionaries);

    IFBorderEngine* vorudOdaziv_ = nullptr;
    std::unique_ptr<IFBorderEngine> ownedEngineView_;
    bool drawBorder_ = true;
    qulonglong borderStyle_ = kStyleUniform;
    bool borderRounded_ = false;
    double borderRoundedRadius_ = 0;
    double maxBorderRadius_ = 0;
    double borderTransparency_ = 1.0;
    gfx::Color borderColor_;
    bool borderForceOutside_ = false;
    double borderThickness_ = 36;
    double borderTopThickness_ = 36;
    double borderTopThicknessRatio_ = 1.0;
    double borderBottomThickness_ = 36;
    double borderBottomThicknessRatio_ = 1.0;
    double maxBorderRatio_ = 0;
    double barrelAmount_ = 0;
    double maxBorderBend_ = 0;
    std::unique_ptr<IFDropShadow> dropShadow_;
    bool softEdge_ = true;
    double softEdgeRadius_ = 0;
    bool drawBorderBeveled_ = false;
    double borderBeveledThickness_ = 8;
    double borderBeveledIntensity_ = 0.5;
    gfx::Color borderBeveledColor_;
    bool drawBorder3DFrame_ = false;
    double border3DIntensity_ = 0;
    std::unique_ptr<IFGradient> borderGradient_;
    std::unique_ptr<IFBorderLayer> borderMask_;
    std::unique_ptr<IFBorderLayer> borderTexture_;
    // Kept while no texture layer exists, so a stored texture survives a round trip.
    std::optional<QVariantMap> pendingTextureAttributes_;
    bool isBorderTextureTransparent_ = false;
    bool drawBorderEffects_ = false;
    double effectsOpacity_ = 0.75;
    bool effectsBlurEnabled_ = true;
    int effectsBlurType_ = 3;
    double effectsBlurRadius_ = 5;
    bool effectsColorEnabled_ = false;
    double effectsSaturation_ = 1.0;
    double effectsVibrancy_ = 0.0;
    bool effectsImageDirty_ = false;
    std::vector<std::unique_ptr<IFBorderStroke>> strokeArray_;
    foundation::Rect frameRect_;
    std::unique_ptr<SelectionMarkerBorder> selectionMarker_;
    bool clipMaskDirty_ = false;
    gfx::Image clipMask_;
    gfx::Image clipMaskInverted_;
    std::unique_ptr<IFBorderRender> render_;
};
