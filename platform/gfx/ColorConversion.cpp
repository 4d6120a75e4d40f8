#include "gfx/ColorConversion.h"

#include <lcms2.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <utility>

#include "foundation/Log.h"
#include "gfx/ParallelRows.h"

namespace gfx {

namespace {

struct TransformKey {
    QByteArray from;
    QByteArray to;
    cmsUInt32Number inFormat;
    bool copyAlpha;
    cmsUInt32Number outFormat;
    friend bool operator==(const TransformKey&, const TransformKey&) = default;
};

size_t qHash(const TransformKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.from, k.to, k.inFormat, k.copyAlpha, k.outFormat);
}

// Transforms do not keep their profiles, so the cache is keyed by profile data and survives the
// spaces that made it. Made without lcms's one-pixel cache so one transform may run on several
// threads at once.
cmsHTRANSFORM cachedTransform(const ColorSpace& from, const ColorSpace& to, cmsUInt32Number inFormat,
                              cmsUInt32Number outFormat, bool copyAlpha = false)
{
    // The transforms live until the process ends, and are released then.
    struct Cache {
        QMutex mutex;
        QHash<TransformKey, cmsHTRANSFORM> transforms;
        ~Cache()
        {
            for (cmsHTRANSFORM t : std::as_const(transforms))
                if (t)
                    cmsDeleteTransform(t);
        }
    };
    static Cache cache;
    TransformKey key{from.iccProfile(), to.iccProfile(), inFormat, copyAlpha, outFormat};
    QMutexLocker lock(&cache.mutex);
    auto it = cache.transforms.constFind(key);
    if (it != cache.transforms.constEnd())
        return it.value();
    cmsHTRANSFORM t = cmsCreateTransform(from.lcmsProfile(), inFormat, to.lcmsProfile(), outFormat,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | (copyAlpha ? cmsFLAGS_COPY_ALPHA : 0));
    if (!t)
        foundation::logMessage("ColorConversion: no transform from %@ to %@", {from.name(), to.name()});
    cache.transforms.insert(key, t);
    return t;
}

cmsUInt32Number doubleFormat(ColorSpace::Model m)
{
    switch (m) {
    case ColorSpace::Model::Gray:
        return TYPE_GRAY_DBL;
    case ColorSpace::Model::RGB:
        return TYPE_RGB_DBL;
    case ColorSpace::Model::CMYK:
        return TYPE_CMYK_DBL;
    case ColorSpace::Model::Lab:
        return TYPE_Lab_DBL;
    case ColorSpace::Model::Unknown:
        break;
    }
    return 0;
}

// Little CMS reads CMYK doubles as percentages; colours keep them in 0…1.
double componentScale(ColorSpace::Model m)
{
    return m == ColorSpace::Model::CMYK ? 100.0 : 1.0;
}

bool isGrayFormat(QImage::Format f)
{
    return f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16;
}

cmsUInt32Number pixelFormat(QImage::Format f)
{
    switch (f) {
    case QImage::Format_Grayscale8:
        return TYPE_GRAY_8;
    case QImage::Format_Grayscale16:
        return TYPE_GRAY_16;
    case QImage::Format_RGBA8888_Premultiplied:
        return TYPE_RGBA_8_PREMUL;
    case QImage::Format_RGBA64_Premultiplied:
        return TYPE_RGBA_16_PREMUL;
    default:
        return 0;
    }
}

}  // namespace

bool ColorConversion::convertComponents(const ColorSpace& from, const ColorSpace& to, const double* in, double* out)
{
    if (from.isNull() || to.isNull())
        return false;
    const int nIn = from.numberOfComponents();
    const int nOut = to.numberOfComponents();
    if (from.isEquivalentTo(to)) {
        std::copy(in, in + nIn, out);
        return true;
    }
    // Device grey and device RGB map onto each other directly, as the platform's device spaces do.
    const bool grayToRGB = from.isEquivalentTo(ColorSpace::deviceGray()) && to.isEquivalentTo(ColorSpace::deviceRGB());
    if (grayToRGB) {
        std::fill(out, out + 3, in[0]);
        return true;
    }
    cmsHTRANSFORM t = cachedTransform(from, to, doubleFormat(from.model()), doubleFormat(to.model()));
    if (!t)
        return false;
    double src[4] = {0, 0, 0, 0};
    double dst[4] = {0, 0, 0, 0};
    for (int i = 0; i < nIn && i < 4; ++i)
        src[i] = in[i] * componentScale(from.model());
    cmsDoTransform(t, src, dst, 1);
    for (int i = 0; i < nOut && i < 4; ++i) {
        double v = dst[i] / componentScale(to.model());
        if (to.model() == ColorSpace::Model::RGB || to.model() == ColorSpace::Model::Gray || to.model() == ColorSpace::Model::CMYK)
            v = std::clamp(v, 0.0, 1.0);
        out[i] = v;
    }
    return true;
}

Image ColorConversion::convertImage(const Image& image, const ColorSpace& to)
{
    if (image.isNull() || to.isNull())
        return {};
    const bool toGray = to.model() == ColorSpace::Model::Gray;
    if (to.model() != ColorSpace::Model::Gray && to.model() != ColorSpace::Model::RGB)
        return {};
    const QImage& src = image.qimage();
    const bool fromGray = isGrayFormat(src.format());
    if (image.colorSpace().isEquivalentTo(to) && fromGray == toGray)
        return Image(src, to);
    const int depth = image.bitsPerComponent();
    if (fromGray && !toGray && image.colorSpace().isEquivalentTo(ColorSpace::deviceGray())
        && to.isEquivalentTo(ColorSpace::deviceRGB()))
        return Image(src.convertToFormat(Image::formatFor(false, depth)), to);  // device family: exact
    if (!fromGray && image.colorSpace().model() != ColorSpace::Model::RGB)
        return {};
    QImage output(src.width(), src.height(), Image::formatFor(toGray, depth));
    if (output.isNull())
        return {};
    cmsUInt32Number inFormat = pixelFormat(src.format());
    cmsUInt32Number outFormat = pixelFormat(output.format());
    if (fromGray != toGray) {
        // Alpha cannot be carried between grey (none) and RGB: grey becomes opaque RGB, and RGB
        // becomes grey as its premultiplied values, that is over black.
        inFormat = fromGray ? inFormat : (depth == 16 ? TYPE_RGBA_16 : TYPE_RGBA_8);
        outFormat = toGray ? outFormat : (depth == 16 ? TYPE_RGBA_16 : TYPE_RGBA_8);
        if (!toGray)
            output.fill(Qt::white);
    }
    cmsHTRANSFORM t = cachedTransform(image.colorSpace(), to, inFormat, outFormat, fromGray == toGray);
    if (!t)
        return {};
    output.bits();  // detach before the worker threads write rows
    // The transform has no pixel cache, so bands of rows can run at once.
    ParallelRows::run(src.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            cmsDoTransform(t, src.constScanLine(y), output.scanLine(y), cmsUInt32Number(src.width()));
    });
    return Image(output, to);
}

}  // namespace gfx
