/*
 * Converts float pixels between two RGB profiles with a shared Little CMS transform. convert first
 * asks needsConversion, then fetches the transform from a cache guarded by a mutex, and finally
 * attaches a per-pixel mapping to the image. The mapping uses the transform without the lock,
 * which works because it was created without a pixel cache and stays alive until exit.
 */
#include "ColorMatching.h"

#include "PixelGenerator.h"
#include "foundation/Log.h"

#include <lcms2.h>

#include <QHash>

#include <mutex>
#include <utility>

namespace ci {

namespace {

// Transforms keyed by the two profiles' data, made without lcms's one-pixel cache so that
// libvips' worker threads can share them; they live until the process ends, and are released then.
cmsHTRANSFORM floatTransform(const gfx::ColorSpace& from, const gfx::ColorSpace& to)
{
    struct Cache {
        std::mutex mutex;
        QHash<QByteArray, cmsHTRANSFORM> transforms;
        ~Cache()
        {
            for (cmsHTRANSFORM t : std::as_const(transforms))
                if (t)
                    cmsDeleteTransform(t);
        }
    };
    static Cache cache;
    // The explicit length is needed because the separator begins with a NUL, where a plain C
    // string would end.
    const QByteArray key = from.iccProfile() + QByteArray("\0->\0", 4) + to.iccProfile();
    // Held through creation too, so two threads asking for the same pair cannot both build and
    // insert a transform.
    std::lock_guard lock(cache.mutex);
    const auto it = cache.transforms.constFind(key);
    if (it != cache.transforms.constEnd())
        return it.value();
    cmsHTRANSFORM t = cmsCreateTransform(from.lcmsProfile(), TYPE_RGB_FLT, to.lcmsProfile(), TYPE_RGB_FLT,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    if (!t)
        foundation::logMessage("ci: no colour transform from %@ to %@", {from.name(), to.name()});
    // A failed creation is stored as null, so the same pair is neither retried nor logged again.
    cache.transforms.insert(key, t);
    return t;
}

}  // namespace

bool ColorMatching::needsConversion(const gfx::ColorSpace& from, const gfx::ColorSpace& to)
{
    return !from.isNull() && !to.isNull() && from.model() == gfx::ColorSpace::Model::RGB &&
           to.model() == gfx::ColorSpace::Model::RGB && !from.isEquivalentTo(to);
}

vips::VImage ColorMatching::convert(const vips::VImage& floatRGBA, const gfx::ColorSpace& from, const gfx::ColorSpace& to)
{
    if (!needsConversion(from, to))
        return floatRGBA;
    cmsHTRANSFORM transform = floatTransform(from, to);
    if (!transform)
        return floatRGBA;
    return PixelGenerator::mapPixels(floatRGBA, [transform](float* px, int count) {
        // Straight colour through the profile, alpha untouched.
        std::vector<float> rgb(size_t(count) * 3);
        // The transform expects packed RGB triples, so colour is copied out of the RGBA pixels
        // with alpha divided out. Transparent pixels go in as black.
        for (int i = 0; i < count; ++i) {
            const float a = px[i * 4 + 3];
            for (int c = 0; c < 3; ++c)
                rgb[size_t(i * 3 + c)] = a > 0 ? px[i * 4 + c] / a : 0.0f;
        }
        // Runs in place, with the count in pixels rather than floats.
        cmsDoTransform(transform, rgb.data(), rgb.data(), cmsUInt32Number(count));
        for (int i = 0; i < count; ++i) {
            const float a = px[i * 4 + 3];
            for (int c = 0; c < 3; ++c)
                px[i * 4 + c] = a > 0 ? rgb[size_t(i * 3 + c)] * a : 0.0f;
        }
    });
}

}  // namespace ci
