#pragma once
// Makes the engine's children. Borders, text objects, watermarks, the photo effects and the layer stack are made
// by the default factory; every other kind is supplied by its own subsystem, which installs a factory with setShared() when the
// plug-in loads, and until then the factory answers null and the engine simply holds no child of that kind.
// Tests install fakes.
#include <QVariantMap>
#include <memory>

#include "IFEngineBorder.h"
#include "IFEngineLayerStack.h"
#include "IFEnginePhotoEffect.h"
#include "IFEngineTextObject.h"
#include "IFEngineWatermark.h"

class VorudOdaziv;

class IFEngineChildFactory {
public:
    virtual ~IFEngineChildFactory() = default;

    // A new default border of the engine.
    virtual std::unique_ptr<IFEngineBorder> makeBorder(VorudOdaziv& engine) const;
    // A text object of the class its property list names (a plain one when none), for the
    // engine and given the property list.
    virtual std::unique_ptr<IFEngineTextObject> makeTextObject(const QVariantMap& propertyList,
                                                               VorudOdaziv& engine) const;
    // A watermark from its dictionary.
    virtual std::unique_ptr<IFEngineWatermark> makeWatermark(VorudOdaziv& engine, const QVariantMap& attributes) const;
    // An image watermark from the older single-watermark settings.
    virtual std::unique_ptr<IFEngineWatermark> makeLegacyWatermark(VorudOdaziv& engine,
                                                                   const IFLegacyWatermarkSettings& settings) const;
    // A disabled effect of the kind (the fake miniature, centre focus and focus effects).
    virtual std::unique_ptr<IFEnginePhotoEffect> makeEffect(VorudOdaziv& engine, IFEnginePhotoEffect::Kind kind) const;
    // An invisible, empty layer stack with the engine as its delegate.
    virtual std::unique_ptr<IFEngineLayerStack> makeLayerStack(VorudOdaziv& engine) const;

    // The factory new engines use; the default one makes nothing.
    static const IFEngineChildFactory& shared();
    // Installs a factory (not owned; it must outlive the engines); null restores the default.
    static void setShared(const IFEngineChildFactory* factory);
};
