#pragma once
// Engines with the real photo effects (and stand-ins for the other children), a canvas that makes
// the effects' markers, and photos whose sharpness can be read back.
#include "EngineTestSupport.h"
#include "Canvora/FocusTestSupport.h"
#include "VorudOdaziv.h"

#include <QImage>

#include <memory>

namespace effecttest {

class EffectsFactory : public enginetest::FakeChildFactory {
public:
    std::unique_ptr<IFEnginePhotoEffect> makeEffect(VorudOdaziv& engine, IFEnginePhotoEffect::Kind kind) const override
    {
        return IFEngineChildFactory::makeEffect(engine, kind);
    }
};

using FakeCanvas = focustest::FocusCanvas;
using focustest::contrastOfRow;

inline gfx::Image stripes(int width, int height, int period)
{
    return gfx::Image(focustest::stripes(width, height, period), gfx::ColorSpace::sRGB());
}

}  // namespace effecttest
