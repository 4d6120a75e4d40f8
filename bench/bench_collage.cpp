// A 3 x 2 collage of six 24-megapixel photos rendered at 6000 x 4000: the collage canvas's final
// render (16 bits, accurate scaled photos) and its 8-bit render, next to the same layout composed
// directly with libvips (Lanczos resize, centre crop, arrayjoin). Each run happens in a child
// process of its own, so its peak memory is its own; the photos are made in memory first and their
// time is not counted.
//
//   bench_collage [runs]      (default 3 runs of each)
#include "IFLayoutCanvas.h"
#include "IFLayoutGridPreset.h"
#include "foundation/ThreadPool.h"
#include "imageio/VipsRuntime.h"

#include <QGuiApplication>
#include <QImage>
#include <vips/vips8>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kColumns = 3;
constexpr int kRows = 2;

// A photo-like picture: smooth gradients with some texture, different for each photo.
QImage makePhoto(int seed)
{
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGBA8888_Premultiplied);
    foundation::ThreadPool::shared().run(kPhotoHeight, [&](int y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kPhotoWidth; ++x) {
            const unsigned noise = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u ^ unsigned(seed) * 97u) >> 27;
            row[4 * x] = uchar((x * 255 / kPhotoWidth + seed * 40 + noise) & 255);
            row[4 * x + 1] = uchar((y * 255 / kPhotoHeight + noise) & 255);
            row[4 * x + 2] = uchar(((x + y) / 40 + seed * 25) & 255);
            row[4 * x + 3] = 255;
        }
    });
    return image;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double renderWithCanvas(const std::vector<QImage>& photos, bool finalRender)
{
    const auto start = std::chrono::steady_clock::now();
    IFLayoutCanvas canvas({kPhotoWidth, kPhotoHeight});
    canvas.setLayoutPreset(IFLayoutGridPreset({kColumns, kRows}));
    for (std::size_t i = 0; i < photos.size(); ++i)
        canvas.layoutImageAtIndex(i)->setCGImage(gfx::Image(photos[i], gfx::ColorSpace::sRGB()));
    canvas.setColorSpace(gfx::ColorSpace::sRGB());
    canvas.setUseSoftwareRenderer(finalRender);
    const gfx::Image collage = canvas.CGImageCopy();
    if (collage.isNull() || collage.width() != kPhotoWidth)
        std::fprintf(stderr, "collage render failed\n");
    return secondsSince(start);
}

double renderWithVips(const std::vector<QImage>& photos)
{
    const auto start = std::chrono::steady_clock::now();
    const int cell = kPhotoWidth / kColumns;  // 2000 x 2000 cells
    const double scale = std::max(double(cell + 2) / kPhotoWidth, double(cell + 2) / kPhotoHeight);
    std::vector<vips::VImage> cells;
    for (const QImage& photo : photos) {
        vips::VImage in = vips::VImage::new_from_memory(const_cast<uchar*>(photo.constBits()),
                                                        size_t(photo.sizeInBytes()), photo.width(), photo.height(), 4,
                                                        VIPS_FORMAT_UCHAR);
        vips::VImage scaled = in.resize(scale, vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        cells.push_back(scaled.crop((scaled.width() - cell) / 2, (scaled.height() - cell) / 2, cell, cell));
    }
    vips::VImage collage = vips::VImage::arrayjoin(cells, vips::VImage::option()->set("across", kColumns));
    size_t size = 0;
    void* pixels = collage.write_to_memory(&size);
    g_free(pixels);
    return secondsSince(start);
}

struct Outcome {
    double seconds;
    long peakKilobytes;
};

// Runs one mode in a child process: its time from the child, its peak memory from the system.
Outcome runChild(int argc, char** argv, const char* mode)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {-1, -1};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        QGuiApplication app(argc, argv);
        imageio::VipsRuntime::ensureStarted();
        std::vector<QImage> photos;
        for (int i = 0; i < kColumns * kRows; ++i)
            photos.push_back(makePhoto(i));
        double seconds = 0;
        if (std::strcmp(mode, "vips") == 0)
            seconds = renderWithVips(photos);
        else
            seconds = renderWithCanvas(photos, std::strcmp(mode, "final") == 0);
        if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double seconds = -1;
    if (read(fds[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {seconds, usage.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // The six photos alone take 6 × 96 MB; the peak figures include them.
    std::printf("3 x 2 collage of %d x %d photos at %d x %d (peak memory includes the %d photos, %.0f MB)\n",
                kPhotoWidth, kPhotoHeight, kPhotoWidth, kPhotoHeight, kColumns * kRows,
                kColumns * kRows * double(kPhotoWidth) * kPhotoHeight * 4 / 1e6);
    for (const char* mode : {"vips", "final", "preview"}) {
        double best = 1e9;
        long peak = 0;
        for (int i = 0; i < runs; ++i) {
            const Outcome o = runChild(argc, argv, mode);
            best = std::min(best, o.seconds);
            peak = std::max(peak, o.peakKilobytes);
        }
        const char* label = std::strcmp(mode, "vips") == 0 ? "libvips resize + arrayjoin (8-bit)"
                            : std::strcmp(mode, "final") == 0 ? "IFLayoutCanvas final render (16-bit)"
                                                              : "IFLayoutCanvas render (8-bit)";
        std::printf("%-40s best %.3f s   peak %.0f MB\n", label, best, double(peak) / 1024);
    }
    return 0;
}
