#pragma once
// The last bitmap a layer rendered and the scale it was made at, with the layer's dirty marks.
// The layer and the render states taken from it share it, so a render on a worker thread keeps
// its result without touching the layer. Each change bumps a generation; a bitmap rendered from
// a state is kept only while nothing has changed since the state was taken, so an edit made
// during a render is never hidden behind an older picture. Every access holds the cache's lock,
// and nothing else is awaited while it is held.
#include "gfx/Image.h"

#include <QMutex>
#include <QtGlobal>

class IFLayerBitmapCache {
public:
    // The generations a render state was taken at.
    struct Stamp {
        quint64 layer = 0;
        quint64 picture = 0;
    };

    // The layer no longer matches its bitmap (any change). A new cache starts dirty.
    void markLayerDirty();
    // The layer's picture or masks changed: the bitmap is stale for every scale.
    void markPictureDirty();
    bool isDirty() const;
    bool isPictureDirty() const;
    Stamp stamp() const;

    // The kept bitmap, whatever its scale (null when none).
    gfx::Image image() const;
    // 1.0 until a bitmap is kept.
    double scale() const;
    // The kept bitmap when it was made at `scale` and the layer is not dirty; else null.
    gfx::Image imageIfLayerCleanAtScale(float scale) const;
    // The kept bitmap when it was made at `scale` from the picture of generation `picture`.
    gfx::Image imageForPictureAtScale(quint64 picture, float scale) const;

    // Keeps a bitmap rendered at `scale` from a state stamped `stamp`, unless the picture changed
    // since (then the caller still has its bitmap, it is just not kept). Clears the marks whose
    // generation is unchanged. Answers whether the bitmap was kept.
    bool store(const gfx::Image& bitmap, float scale, const Stamp& stamp);

private:
    mutable QMutex m_mutex;
    gfx::Image m_image;
    double m_scale = 1.0;
    quint64 m_imagePicture = 0;
    Stamp m_generation;
    bool m_layerDirty = true;
    bool m_pictureDirty = false;
};
