#pragma once
// Covers the pixels whose hue lies in a window around a picked hue: the window becomes a colour
// cube (n³ cells of red, green, blue, alpha floats, red fastest) whose selected cells hold the
// mask colour fully opaque and whose other cells are transparent, applied by "CIColorCube". The
// cube is computed on the thread pool, and again only when the hue colour, the window, the mask
// colour or the cube size has changed since the last one.
//
// Found in the filter registry under its class name. Inputs: inputImage, inputCubeSize (64),
// inputHueColor (its hue becomes inputHue, in degrees), inputHueVariance (half the window, 5),
// inputMaskColor.
#include "ci/Filter.h"

#include <QByteArray>

#include <memory>

class IFColorMaskFilter : public ci::Filter {
public:
    static constexpr const char* kFilterName = "IFColorMaskFilter";
    static constexpr int kDefaultCubeSize = 64;
    static constexpr double kDefaultHueVariance = 5;

    // Joins the filter registry; safe from any thread, later calls do nothing.
    static void registerFilter();

    // The hue in degrees, 0 to 360: 0 for greys; a red maximum wins ties with green, green with blue.
    static float rgb2hue(float red, float green, float blue);
    // Whether a hue lies strictly inside the window (hue − variance, hue + variance), each bound
    // brought into 0…360; a window whose upper bound is not above its lower one wraps through 0.
    static bool hueInWindow(float hue, double centre, double variance);

    IFColorMaskFilter();
    ~IFColorMaskFilter() override;

    using ci::Filter::setValue;
    void setValue(const QVariant& value, const QString& key) override;

    // The cube for the current inputs, computed when stale.
    QByteArray colorCubeData() const;
    bool colorCubeDirty() const { return m_colorCubeDirty; }
    double inputHue() const { return m_inputHue; }

    ci::Image outputImage() const override;

private:
    std::unique_ptr<ci::Filter> m_colorCube;
    double m_inputHue = 0;
    mutable bool m_colorCubeDirty = true;
    mutable QByteArray m_colorCubeData;
};
