#pragma once
// The closed list of mask classes that a stored mask dictionary may name under
// "LayerMaskClassKey". Every mask class adds itself when the framework loads; a stack restores
// only masks of classes on the list.
#include <QString>

#include <functional>
#include <memory>

class IFMask;

class IFMaskClassRegistry {
public:
    using Maker = std::function<std::unique_ptr<IFMask>()>;

    static void registerMaskClass(const QString& className, Maker maker);
    static bool isMaskClass(const QString& className);
    // A new mask of the named class with its defaults, or none off the list.
    static std::unique_ptr<IFMask> makeMask(const QString& className);

    // Registers a class when constructed; a mask class's source file holds one as a static object.
    struct Registration {
        Registration(const char* className, Maker maker);
    };
};
