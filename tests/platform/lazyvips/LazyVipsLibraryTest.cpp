// Calls into the image library through the stand-in that opens it at first use. Run one test per
// process (as CTest does), each call here is the first of its function, so it goes through the
// binding entry: every argument must arrive as the caller passed it. The same tests are built a
// second time into a program that links the real library too (LAZY_VIPS_SUITE names the suite), where
// the stand-in finds the library already open.
#include "lazyvips/LazyVipsLibrary.h"

#include <vips/vips8>

#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>

#ifndef LAZY_VIPS_SUITE
#define LAZY_VIPS_SUITE LazyVipsLibrary
#endif

namespace {

bool libraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libvips.so.");
}

// The stand-in's own trampoline of a function, whichever library the program's calls are bound to.
template <class Function>
Function* throughStandIn(const char* name)
{
    void* standIn = dlopen("libOrvelleVips.so", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(standIn, nullptr);
    return reinterpret_cast<Function*>(standIn ? dlsym(standIn, name) : nullptr);
}

struct Started {
    Started() { EXPECT_EQ(VIPS_INIT("lazy-vips-test"), 0); }
};

}  // namespace

TEST(LAZY_VIPS_SUITE, VariadicCallsKeepTheirIntegerAndFloatingPointArguments)
{
    static Started started;
    auto* black = throughStandIn<int(VipsImage**, int, int, ...)>("vips_black");
    auto* linear = throughStandIn<int(VipsImage*, VipsImage**, double, double, ...)>("vips_linear1");
    auto* resize = throughStandIn<int(VipsImage*, VipsImage**, double, ...)>("vips_resize");
    auto* average = throughStandIn<int(VipsImage*, double*, ...)>("vips_avg");
    ASSERT_TRUE(black && linear && resize && average);
    // An 8 × 6 picture of one band whose every pixel is 2.5 · 0 + 4.75.
    VipsImage* zero = nullptr;
    ASSERT_EQ(black(&zero, 8, 6, "bands", 1, nullptr), 0);
    VipsImage* level = nullptr;
    ASSERT_EQ(linear(zero, &level, 2.5, 4.75, nullptr), 0);
    // The vertical scale travels in the variadic part, in a vector register counted in %al.
    VipsImage* resized = nullptr;
    ASSERT_EQ(resize(level, &resized, 0.5, "vscale", 1.0 / 3.0, "kernel", VIPS_KERNEL_NEAREST, nullptr), 0);
    EXPECT_EQ(vips_image_get_width(resized), 4);
    EXPECT_EQ(vips_image_get_height(resized), 2);
    EXPECT_EQ(vips_image_get_bands(resized), 1);
    double mean = 0;
    ASSERT_EQ(average(resized, &mean, nullptr), 0);
    EXPECT_DOUBLE_EQ(mean, 4.75);
    for (VipsImage* image : {zero, level, resized})
        g_object_unref(image);
    EXPECT_TRUE(lazyvips::LazyVipsLibrary::isLoaded());
    EXPECT_TRUE(libraryMapped());
}

TEST(LAZY_VIPS_SUITE, OptionsMadeBeforeTheLibraryIsOpenAreUsedAndDestroyedThroughIt)
{
    // The option list is built by inline code with the stand-in's copy of its vtable; the library
    // reads it and destroys it through that vtable.
    vips::VOption* options = vips::VImage::option()->set("bands", 3);
    static Started started;
    const vips::VImage image = vips::VImage::black(5, 4, options).linear(1.0, 7.0);
    EXPECT_EQ(image.width(), 5);
    EXPECT_EQ(image.height(), 4);
    EXPECT_EQ(image.bands(), 3);
    EXPECT_DOUBLE_EQ(image.max(), 7.0);
    // An error from inside the library arrives as the C++ layer's exception.
    EXPECT_THROW((void)image.extract_band(5), vips::VError);
    vips_error_clear();
}
