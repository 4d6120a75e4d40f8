#pragma once
// The closed list of layer classes that a stored layer dictionary may name under "LayerClassKey".
// Every layer class adds itself when the framework loads; re-creation never makes a class that is
// not on the list.
#include "foundation/Geometry.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class IFLayer;

class IFLayerClassRegistry {
public:
    using Maker = std::function<std::unique_ptr<IFLayer>(const foundation::Size& contentSize)>;

    // The class a dictionary gets when its class name is absent or names no layer class.
    static constexpr const char* kFallbackLayerClass = "IFLayerImageMask";

    static void registerLayerClass(const QString& className, Maker maker);
    static bool isLayerClass(const QString& className);
    // A new layer of the named class on a content area of that size, or none off the list.
    static std::unique_ptr<IFLayer> makeLayer(const QString& className, const foundation::Size& contentSize);

    // Re-creates a layer from its dictionary: the class named by "LayerClassKey" (the fallback
    // class when the name is absent or not a layer class), made with the owner's content size and
    // given the whole dictionary. None, with a log line, when no class can be made; none when the
    // layer is not valid after reading (an image layer whose file is missing).
    static std::unique_ptr<IFLayer> layerWithAttributes(const QVariantMap& attributes, const foundation::Size& contentSize);

    // Registers a class when constructed; a layer class's source file holds one as a static object.
    struct Registration {
        Registration(const char* className, Maker maker);
    };
};
