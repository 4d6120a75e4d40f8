#pragma once
// What the image benchmarks share: a generated photo, the process's memory peak and its processor
// time.
#include "ci/VipsSupport.h"

#include <QImage>

#include <sys/resource.h>

#include <vips/vips8>

#include <cstring>

namespace benchphoto {

// A photo generated with libvips: smooth gradients with fine detail, opaque; written straight
// into the QImage, so the photo exists once.
inline QImage generatedPhoto(int width, int height)
{
    ci::VipsSupport::initialise();
    const vips::VImage xy = vips::VImage::xyz(width, height);
    const vips::VImage x = xy.extract_band(0), y = xy.extract_band(1);
    const vips::VImage r = (x * (255.0 / width));
    const vips::VImage g = (y * (255.0 / height));
    const vips::VImage b = ((x + y) % 64) * 4.0;
    const vips::VImage rgba = vips::VImage::bandjoin({r, g, b}).bandjoin_const({255}).cast(VIPS_FORMAT_UCHAR);
    QImage out(width, height, QImage::Format_RGBA8888_Premultiplied);
    struct Target {
        uchar* bits;
        int width;
    } target{out.bits(), width};
    vips_sink_disc(
        rgba.get_image(),
        [](VipsRegion* region, VipsRect* area, void* a) {
            auto* t = static_cast<Target*>(a);
            for (int row = 0; row < area->height; ++row)
                std::memcpy(t->bits + (size_t(area->top + row) * size_t(t->width) + size_t(area->left)) * 4,
                            VIPS_REGION_ADDR(region, area->left, area->top + row), size_t(area->width) * 4);
            return 0;
        },
        &target);
    return out;
}

inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Processor time of every thread of the process so far (user and system), in seconds: the work a
// render costs whatever else the machine runs, where the real time also measures the load.
inline double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace benchphoto
