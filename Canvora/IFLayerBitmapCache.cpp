/*
 * Keeps one bitmap behind a mutex, with two counters that decide whether a finished render may
 * replace it. The stamp taken for a render comes back to store() with the result and is compared
 * with the counters as they are by then.
 */
#include "IFLayerBitmapCache.h"

void IFLayerBitmapCache::markLayerDirty()
{
    QMutexLocker lock(&m_mutex);
    ++m_generation.layer;
    m_layerDirty = true;
}

void IFLayerBitmapCache::markPictureDirty()
{
    QMutexLocker lock(&m_mutex);
    ++m_generation.picture;
    m_pictureDirty = true;
}

bool IFLayerBitmapCache::isDirty() const
{
    QMutexLocker lock(&m_mutex);
    return m_layerDirty;
}

bool IFLayerBitmapCache::isPictureDirty() const
{
    QMutexLocker lock(&m_mutex);
    return m_pictureDirty;
}

IFLayerBitmapCache::Stamp IFLayerBitmapCache::stamp() const
{
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

gfx::Image IFLayerBitmapCache::image() const
{
    QMutexLocker lock(&m_mutex);
    return m_image;
}

double IFLayerBitmapCache::scale() const
{
    QMutexLocker lock(&m_mutex);
    return m_scale;
}

gfx::Image IFLayerBitmapCache::imageIfLayerCleanAtScale(float scale) const
{
    QMutexLocker lock(&m_mutex);
    if (m_layerDirty || m_image.isNull() || m_scale != double(scale))
        return {};
    return m_image;
}

gfx::Image IFLayerBitmapCache::imageForPictureAtScale(quint64 picture, float scale) const
{
    QMutexLocker lock(&m_mutex);
    // The layer mark is not consulted, so a bitmap outlives changes such as opacity that leave the
    // picture generation alone.
    if (m_image.isNull() || m_imagePicture != picture || m_scale != double(scale))
        return {};
    return m_image;
}

bool IFLayerBitmapCache::store(const gfx::Image& bitmap, float scale, const Stamp& stamp)
{
    QMutexLocker lock(&m_mutex);
    if (stamp.picture != m_generation.picture)
        return false;
    m_image = bitmap;
    m_scale = double(scale);
    m_imagePicture = stamp.picture;
    m_pictureDirty = false;
    // With stamp layer 5, picture 2 and counters now at 6 and 2, the bitmap is kept but the layer
    // stays dirty.
    if (stamp.layer == m_generation.layer)
        m_layerDirty = false;
    return true;
}
