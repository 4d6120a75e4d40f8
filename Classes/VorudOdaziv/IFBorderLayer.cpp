/*
 * Makes layers through one maker shared by the whole program; make returns null until setMaker
 * installs one, or after an empty one is set.
 */
#include "IFBorderLayer.h"

namespace {
IFBorderLayer::Maker& installedMaker()
{
    static IFBorderLayer::Maker maker;
    return maker;
}
}  // namespace

void IFBorderLayer::setMaker(Maker maker)
{
    installedMaker() = std::move(maker);
}

std::unique_ptr<IFBorderLayer> IFBorderLayer::make(IFBorder& delegate, const foundation::Size& contentSize)
{
    const Maker& maker = installedMaker();
    return maker ? maker(delegate, contentSize) : nullptr;
}
