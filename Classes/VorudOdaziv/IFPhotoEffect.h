#pragma once
// What the engine's three photo effects (fake miniature, centre focus, focus) share: their place
// among the engine's children, the settings every one of them has, the filter chain around their
// band or ellipse filter, and their behaviour as selectable objects on the canvas.
//
// The chain (applyEffectChain): the picture clamped at its edges feeds a medium and a large disc
// blur (radii R × b × s and R × s for blur radius R, blur transition b and output scale s), or,
// while the engine is in live update, one box blur of radius max(k × R × s, 10) feeding both; the
// effect filter then blends the picture with them. Every setting change marks the engine's scaled
// photo dirty. The filters are made on first use and kept; they hold no picture between builds.
#include "IFAttributeTable.h"
#include "IFEnginePhotoEffect.h"
#include "IFObject.h"

#include "SelectionObject.h"
#include "ci/Filter.h"
#include "foundation/Geometry.h"

#include <QObject>

#include <memory>

class VorudOdaziv;

class IFPhotoEffect : public QObject, public IFEnginePhotoEffect, public IFObject, public SelectionObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool showMask READ showMask WRITE setShowMask NOTIFY showMaskChanged)
    Q_PROPERTY(double angle READ angle WRITE setAngle NOTIFY angleChanged)
    Q_PROPERTY(double blurRadius READ blurRadius WRITE setBlurRadius NOTIFY blurRadiusChanged)
    Q_PROPERTY(double blurTransition READ blurTransition WRITE setBlurTransition NOTIFY blurTransitionChanged)
    Q_PROPERTY(double transitionWidth READ transitionWidth WRITE setTransitionWidth NOTIFY transitionWidthChanged)

public:
    // The least radius of the live-update box blur.
    static constexpr double kMinimumLiveBlurRadius = 10;

    ~IFPhotoEffect() override;

    // The engine (not owned); setting it re-derives the geometry.
    VorudOdaziv* vorudOdaziv() const { return m_engine; }
    void setVorudOdaziv(VorudOdaziv* engine);

    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    bool showMask() const { return m_showMask; }
    void setShowMask(bool show);
    // Degrees.
    double angle() const { return m_angle; }
    void setAngle(double degrees);
    // Stored to the nearest half pixel.
    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double radius);
    double blurTransition() const { return m_blurTransition; }
    void setBlurTransition(double transition);
    double transitionWidth() const { return m_transitionWidth; }
    void setTransitionWidth(double width);

    // The radii the chain gives its blurs at an output scale, live or not.
    struct BlurRadii {
        double medium = 0;
        double large = 0;
        double live = 0;
    };
    BlurRadii blurRadiiAtScale(double scale) const;

    // --- IFObject
    void setNeedsDisplay() override;
    void setNeedsLayout() override;

    // --- SelectionObject
    SelectionMarker* selectionMarker() const override;
    // The marker is the effect's own: one handed over is ignored.
    void setSelectionMarker(std::unique_ptr<SelectionMarker>) override {}
    // The photo rectangle of the engine.
    foundation::Rect selectionFrame() override;
    bool containsPoint(const foundation::Point& point) const override;
    void selectionWillStartLiveUpdate() override;
    // The photo is made again with the accurate blurs.
    void selectionDidEndLiveUpdate() override;

Q_SIGNALS:
    void enabledChanged();
    void showMaskChanged();
    void angleChanged();
    void blurRadiusChanged();
    void blurTransitionChanged();
    void transitionWidthChanged();

protected:
    IFPhotoEffect(VorudOdaziv* engine, double blurTransition, double transitionWidth, double liveFactor);

    // The chain of this effect run on `input` at output scale `scale` through `effectFilter`,
    // whose own parameters `configure` sets; the filter's output, or the null image without one.
    template <typename Configure>
    ci::Image applyEffectChain(ci::Filter* effectFilter, const ci::Image& input, double scale, Configure configure)
    {
        if (!wireEffectChain(effectFilter, input, scale))
            return {};
        configure(*effectFilter);
        return finishEffectChain(effectFilter);
    }
    // Rows of the effects' attribute tables. Every key is read only when present (in table order)
    // and numbers are read in single precision.
    template <typename T>
    static IFAttributeKey<T> enabledRow(const char* key)
    {
        return {key, IFAttributeKind::Boolean, [](const T& e) { return std::optional(IFAttributeValues::boolean(e.isEnabled())); },
                0, [](T& e, const QVariant* v, const QVariantMap&) { e.setEnabled(v->toBool()); }, IFAttributeAbsent::Unchanged};
    }
    // A real read through a setter of the effect.
    template <typename T>
    static IFAttributeKey<T> realRow(const char* key, double (IFPhotoEffect::*get)() const, void (IFPhotoEffect::*set)(double))
    {
        return {key, IFAttributeKind::Real, [get](const T& e) { return std::optional(IFAttributeValues::real((e.*get)())); }, 0,
                [set](T& e, const QVariant* v, const QVariantMap&) { (e.*set)(double(v->toFloat())); },
                IFAttributeAbsent::Unchanged};
    }
    // A real stored as it is read.
    template <typename T>
    static IFAttributeKey<T> storedRealRow(const char* key, double T::*field)
    {
        return {key, IFAttributeKind::Real, [field](const T& e) { return std::optional(IFAttributeValues::real(e.*field)); }, 0,
                [field](T& e, const QVariant* v, const QVariantMap&) { e.*field = double(v->toFloat()); },
                IFAttributeAbsent::Unchanged};
    }
    // A point or size stored as its string form.
    template <typename T, typename Geometry>
    static IFAttributeKey<T> geometryRow(const char* key, Geometry T::*field, Geometry (*parse)(const QString&))
    {
        return {key, IFAttributeKind::String, [field](const T& e) { return std::optional(QVariant(foundation::toString(e.*field))); },
                0, [field, parse](T& e, const QVariant* v, const QVariantMap&) { e.*field = parse(v->toString()); },
                IFAttributeAbsent::Unchanged};
    }

    // The engine's photo rectangle and content size; empty without an engine.
    foundation::Rect photoBounds() const;
    foundation::Size engineContentSize() const;
    // The marker, made once through the view; none when the view offers none.
    SelectionMarker* makeSelectionMarker(IFCanvasView& view, SelectionMarkerKind kind);
    // Forgets the marker (the next selection makes one of the kind then wanted).
    void dropSelectionMarker() { m_selectionMarker.reset(); }
    // Reports a change of the state the picture depends on.
    void changed();

    bool m_enabled = false;
    bool m_showMask = false;
    double m_angle = 0;
    double m_blurRadius = 8;
    double m_blurTransition;
    double m_transitionWidth;

private:
    bool wireEffectChain(ci::Filter* effectFilter, const ci::Image& input, double scale);
    ci::Image finishEffectChain(ci::Filter* effectFilter);

    VorudOdaziv* m_engine = nullptr;
    double m_liveFactor;
    std::unique_ptr<ci::Filter> m_affineClamp;
    std::unique_ptr<ci::Filter> m_mediumBlur;
    std::unique_ptr<ci::Filter> m_largeBlur;
    std::unique_ptr<ci::Filter> m_liveBlur;
    std::unique_ptr<SelectionMarker> m_selectionMarker;
};
