/*
 * Builds the objects that a framing engine works with, choosing their concrete classes in one
 * place. Each make method passes the engine to the new object and hands ownership to the caller.
 * Callers reach the factory through shared(), which answers the installed one or, when none is
 * installed, a built-in default.
 */
#include "IFEngineChildFactory.h"

#include "IFBorder.h"
#include "IFBorderImageMaskLayer.h"
#include "IFCenterFocus.h"
#include "IFEngineImageLayers.h"
#include "IFFakeMiniature.h"
#include "IFFocus.h"
#include "IFTextObject.h"
#include "IFWatermark.h"
#include "VorudOdaziv.h"

#include <atomic>

std::unique_ptr<IFEngineBorder> IFEngineChildFactory::makeBorder(VorudOdaziv& engine) const
{
    // A band's texture and mask are image-mask layers of the framework.
    return IFBorder::makeForEngine(engine, IFBorderImageMaskLayer::maker());
}

std::unique_ptr<IFEngineTextObject> IFEngineChildFactory::makeTextObject(const QVariantMap& propertyList,
                                                                       VorudOdaziv& engine) const
{
    return IFTextObject::objectWithPropertyListRepresentation(propertyList, &engine);
}

std::unique_ptr<IFEngineWatermark> IFEngineChildFactory::makeWatermark(VorudOdaziv& engine, const QVariantMap& attributes) const
{
    return std::make_unique<IFWatermark>(&engine, attributes);
}

std::unique_ptr<IFEngineWatermark> IFEngineChildFactory::makeLegacyWatermark(VorudOdaziv& engine,
                                                                             const IFLegacyWatermarkSettings& settings) const
{
    return IFWatermark::makeWithLegacySettings(engine, settings);
}

std::unique_ptr<IFEnginePhotoEffect> IFEngineChildFactory::makeEffect(VorudOdaziv& engine, IFEnginePhotoEffect::Kind kind) const
{
    switch (kind) {
    case IFEnginePhotoEffect::Kind::FakeMiniature:
        return std::make_unique<IFFakeMiniature>(&engine);
    case IFEnginePhotoEffect::Kind::CenterFocus:
        return std::make_unique<IFCenterFocus>(&engine);
    case IFEnginePhotoEffect::Kind::Focus:
        return std::make_unique<IFFocus>(&engine);
    }
    // Reached only by a kind that has no case above; the caller then gets null, so a new kind
    // needs its own case here.
    return nullptr;
}

std::unique_ptr<IFEngineLayerStack> IFEngineChildFactory::makeLayerStack(VorudOdaziv& engine) const
{
    return std::make_unique<IFEngineImageLayers>(&engine);
}

namespace {
const IFEngineChildFactory defaultFactory;
std::atomic<const IFEngineChildFactory*> installedFactory{nullptr};
}  // namespace

const IFEngineChildFactory& IFEngineChildFactory::shared()
{
    // Loaded once, so the test and the use see the same pointer even if another thread calls
    // setShared() in between.
    const IFEngineChildFactory* factory = installedFactory.load();
    return factory ? *factory : defaultFactory;
}

void IFEngineChildFactory::setShared(const IFEngineChildFactory* factory)
{
    // The factory is not owned: it must outlive its installation and any reference shared() has
    // given out. Passing null brings the default back.
    installedFactory.store(factory);
}
