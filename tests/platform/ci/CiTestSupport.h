#pragma once
// Small pictures and pixel read-back for the image filter tests (y up, premultiplied values 0…1).
#include "ci/Context.h"
#include "ci/Image.h"

#include <QColor>
#include <QImage>

#include <functional>

namespace citest {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

// An 8-bit premultiplied RGBA picture whose pixel (x, yUp) has the colour `f` gives, y counted up.
inline QImage makePicture(int width, int height, const std::function<QColor(int x, int yUp)>& f)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, height - 1 - y, f(x, y));
    return image;
}

inline QImage solidPicture(int width, int height, const QColor& color)
{
    return makePicture(width, height, [color](int, int) { return color; });
}

// Renders `region` of the image at 16 bits (software renderer unless told otherwise).
inline QImage render(const ci::Image& image, const foundation::Rect& region, bool software = true)
{
    ci::Context::Options options;
    options.useSoftwareRenderer = software;
    return ci::Context(options).render(image, region, ci::Context::Format::RGBA16);
}

// The premultiplied pixel at (x, yUp) of a rendered region.
inline Rgba pixelAt(const QImage& rendered, int x, int yUp)
{
    // Read the stored premultiplied values (pixelColor would un-premultiply them).
    const auto* row = reinterpret_cast<const quint16*>(rendered.constScanLine(rendered.height() - 1 - yUp));
    return {row[x * 4] / 65535.0, row[x * 4 + 1] / 65535.0, row[x * 4 + 2] / 65535.0, row[x * 4 + 3] / 65535.0};
}

// One pixel of an image, rendered on its own.
inline Rgba samplePixel(const ci::Image& image, int x, int yUp, bool software = true)
{
    const QImage one = render(image, foundation::Rect(x, yUp, 1, 1), software);
    return one.isNull() ? Rgba{-1, -1, -1, -1} : pixelAt(one, 0, 0);
}

}  // namespace citest
