#pragma once
// The owner of a layer (the engine, a border, an image watermark, the layer editor, the collage
// canvas): told when the layer changes. Every callback is optional: the defaults answer "not
// answered" (false, or no image), and a layer whose delegate does not answer a change passes it
// to its parent instead.
#include <QImage>

#include <optional>

class IFLayer;

class IFLayerDelegate {
public:
    virtual ~IFLayerDelegate() = default;
    // The layer or something below it changed and must be drawn again.
    virtual bool layerDidChange(IFLayer& layer) { return false; }
    // The canvas begins or ends a drag of the layer's marker.
    virtual bool layerWillStartLiveUpdate(IFLayer& layer) { return false; }
    virtual bool layerDidEndLiveUpdate(IFLayer& layer) { return false; }
    // An image that becomes the layer's thumbnail.
    virtual std::optional<QImage> thumbnailForIFLayer(IFLayer& layer) { return std::nullopt; }
};
