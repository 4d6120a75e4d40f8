/*
 * Turns a hue window into a colour cube and passes the image through it. setValue stores the
 * inputs, derives the hue from the picked colour and marks the cube stale. The cube is not built
 * until colorCubeData is called, which outputImage does once it has an image. colorCubeData
 * classifies the grid colours with rgb2hue and hueInWindow, then keeps the result for later calls.
 */
#include "IFColorMaskFilter.h"

#include "IFFilterMaking.h"
#include "IFFilterRegistration.h"
#include "foundation/ThreadPool.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kInputImage = QStringLiteral("inputImage");
const QString kInputCubeSize = QStringLiteral("inputCubeSize");
const QString kInputHueColor = QStringLiteral("inputHueColor");
const QString kInputHueVariance = QStringLiteral("inputHueVariance");
const QString kInputMaskColor = QStringLiteral("inputMaskColor");

QVariantMap colorMaskAttributes()
{
    return {};
}

// A bound of the window brought into 0…360.
double wrapped(double degrees)
{
    // fmod keeps the sign of its first operand, so -3 stays -3 here and becomes 357 below.
    double d = std::fmod(degrees, 360.0);
    if (d < 0)
        d += 360;
    return d;
}

}  // namespace

void IFColorMaskFilter::registerFilter()
{
    ifRegisterFilterClass<IFColorMaskFilter>(kFilterName, kFilterName, colorMaskAttributes);
}

float IFColorMaskFilter::rgb2hue(float red, float green, float blue)
{
    const float max = std::max({red, green, blue});
    const float min = std::min({red, green, blue});
    const float d = max - min;
    float h = 0;
    if (d == 0)
        h = 0;
    else if (red == max)
        h = (green - blue) / d;
    else if (green == max)
        h = (blue - red) / d + 2;
    else
        h = (red - green) / d + 4;
    h *= 60;
    // Reds that lean towards blue come out negative: (1, 0, 0.5) gives -0.5, then -30, and so 330.
    if (h < 0)
        h += 360;
    // Adding 360 to a tiny negative hue can round to exactly 360, which this brings back to 0.
    return std::fmod(h, 360.0f);
}

bool IFColorMaskFilter::hueInWindow(float hue, double centre, double variance)
{
    const double lo = wrapped(centre - variance);
    const double hi = wrapped(centre + variance);
    if (hi > lo)
        return lo < hue && hue < hi;
    // Centre 2 with variance 5 gives lo 357 and hi 7, so 359 and 3 match while 180 does not.
    return hue > lo || hue < hi;
}

IFColorMaskFilter::IFColorMaskFilter() : m_colorCube(ifFilterWithDefaults("CIColorCube"))
{
    ci::Filter::setValue(QVariant(double(kDefaultCubeSize)), kInputCubeSize);
    ci::Filter::setValue(QVariant(kDefaultHueVariance), kInputHueVariance);
}

IFColorMaskFilter::~IFColorMaskFilter() = default;

void IFColorMaskFilter::setValue(const QVariant& value, const QString& key)
{
    const bool cubeInput = key == kInputHueColor || key == kInputHueVariance || key == kInputMaskColor || key == kInputCubeSize;
    // Setting an equal value returns early, so it does not force a rebuild of the cube.
    if (cubeInput && valueForKey(key) == value)
        return;
    ci::Filter::setValue(value, key);
    if (key == kInputHueColor) {
        const ci::Color c = colorValue(kInputHueColor);
        m_inputHue = rgb2hue(float(c.red()), float(c.green()), float(c.blue()));
    }
    if (cubeInput)
        m_colorCubeDirty = true;
}

QByteArray IFColorMaskFilter::colorCubeData() const
{
    if (!m_colorCubeDirty && !m_colorCubeData.isEmpty())
        return m_colorCubeData;
    // At least 2, because the grid step divides by n - 1.
    const int n = std::clamp(int(numberValue(kInputCubeSize, kDefaultCubeSize)), 2, kDefaultCubeSize);
    const double variance = numberValue(kInputHueVariance, kDefaultHueVariance);
    const double hue = m_inputHue;
    const ci::Color mask = colorValue(kInputMaskColor, ci::Color(0, 0, 0, 1));
    const float selected[4] = {float(mask.red()), float(mask.green()), float(mask.blue()), 1.0f};

    QByteArray data(qsizetype(n) * n * n * 4 * qsizetype(sizeof(float)), Qt::Uninitialized);
    float* cells = reinterpret_cast<float*>(data.data());
    const float last = float(n - 1);
    // One blue plane per piece.
    foundation::ThreadPool::shared().run(n, [&](int b) {
        // Pieces write separate planes and so need no lock: with n = 64, plane 2 starts at float
        // 32768.
        float* cell = cells + size_t(b) * size_t(n) * size_t(n) * 4;
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r, cell += 4) {
                const bool inside = hueInWindow(rgb2hue(float(r) / last, float(g) / last, float(b) / last), hue, variance);
                for (int i = 0; i < 4; ++i)
                    cell[i] = inside ? selected[i] : 0.0f;
            }
    });
    m_colorCubeData = data;
    m_colorCubeDirty = false;
    return m_colorCubeData;
}

ci::Image IFColorMaskFilter::outputImage() const
{
    const ci::Image image = imageValue(kInputImage);
    if (image.isNull() || !m_colorCube)
        return {};
    const QByteArray cube = colorCubeData();
    // The size is read back from the bytes because clamping may have changed it: a requested 100
    // yields 64³ cells. Adding 0.5 guards against a cube root that lands just below the whole
    // number.
    const int n = int(std::cbrt(double(cube.size() / qsizetype(4 * sizeof(float)))) + 0.5);
    m_colorCube->setValue(QVariant(double(n)), QStringLiteral("inputCubeDimension"));
    m_colorCube->setValue(QVariant(cube), QStringLiteral("inputCubeData"));
    m_colorCube->setValue(image, kInputImage);
    return m_colorCube->outputImage();
}
