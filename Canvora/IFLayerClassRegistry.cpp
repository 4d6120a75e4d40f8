/*
 * Keeps one process-wide list of makers by class name and builds layers from it. Static
 * Registration objects fill the list; layerWithAttributes later takes the class name from a
 * dictionary, makes the layer and hands it that same dictionary.
 */
#include "IFLayerClassRegistry.h"

#include "IFClassRegistry.h"
#include "IFLayer.h"
#include "PropertyValues.h"
#include "foundation/Log.h"

namespace {

IFClassRegistry<IFLayer, const foundation::Size&>& registry()
{
    // Built on first use, so a Registration constructed before this file's own statics still finds
    // the list.
    static IFClassRegistry<IFLayer, const foundation::Size&> layers;
    return layers;
}

}  // namespace

void IFLayerClassRegistry::registerLayerClass(const QString& className, Maker maker)
{
    registry().registerClass(className, std::move(maker));
}

bool IFLayerClassRegistry::isLayerClass(const QString& className)
{
    return registry().isRegistered(className);
}

std::unique_ptr<IFLayer> IFLayerClassRegistry::makeLayer(const QString& className, const foundation::Size& contentSize)
{
    return registry().make(className, contentSize);
}

std::unique_ptr<IFLayer> IFLayerClassRegistry::layerWithAttributes(const QVariantMap& attributes,
                                                                  const foundation::Size& contentSize)
{
    QString className = propertyvalues::readString(attributes, QString::fromLatin1(IFLayer::kLayerClassKey)).value_or(QString());
    if (!isLayerClass(className))
        className = QString::fromLatin1(kFallbackLayerClass);
    std::unique_ptr<IFLayer> layer = makeLayer(className, contentSize);
    if (!layer) {
        foundation::logMessage("layer attributes are invalid, %@ was not created.\n", {className});
        return nullptr;
    }
    layer->setLayerAttributes(attributes);
    // Asked only after the attributes are read, because a file name among them can decide whether
    // the layer is valid.
    if (!layer->isValidLayer())
        return nullptr;
    return layer;
}

IFLayerClassRegistry::Registration::Registration(const char* className, Maker maker)
{
    registerLayerClass(QString::fromLatin1(className), std::move(maker));
}
