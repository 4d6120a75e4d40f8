/*
 * Passes registration, lookup and creation on to a single process-wide table from class name to
 * maker function.
 */
#include "IFMaskClassRegistry.h"

#include "IFClassRegistry.h"
#include "IFMask.h"

namespace {

IFClassRegistry<IFMask>& registry()
{
    // Built on first use, since the order in which static Registration objects of different source
    // files are constructed is unspecified.
    static IFClassRegistry<IFMask> masks;
    return masks;
}

}  // namespace

void IFMaskClassRegistry::registerMaskClass(const QString& className, Maker maker)
{
    registry().registerClass(className, std::move(maker));
}

bool IFMaskClassRegistry::isMaskClass(const QString& className)
{
    return registry().isRegistered(className);
}

std::unique_ptr<IFMask> IFMaskClassRegistry::makeMask(const QString& className)
{
    return registry().make(className);
}

IFMaskClassRegistry::Registration::Registration(const char* className, Maker maker)
{
    registerMaskClass(QString::fromLatin1(className), std::move(maker));
}
