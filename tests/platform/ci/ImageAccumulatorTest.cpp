#include "CiTestSupport.h"

#include "ci/ImageAccumulator.h"

#include <gtest/gtest.h>

using foundation::Rect;

TEST(CiImageAccumulator, SetClearAndSnapshots)
{
    EXPECT_FALSE(ci::ImageAccumulator::make(Rect(0, 0, 0, 10)));
    EXPECT_FALSE(ci::ImageAccumulator::make(Rect::infinite()));

    auto accumulator = ci::ImageAccumulator::make(Rect(10, 20, 8, 6));
    ASSERT_TRUE(accumulator);
    EXPECT_EQ(accumulator->image().extent(), Rect(10, 20, 8, 6));
    EXPECT_NEAR(citest::samplePixel(accumulator->image(), 12, 22).a, 0, 1e-6);

    accumulator->setImage(ci::Image::imageWithColor(ci::Color(1, 0, 0, 1)));
    const ci::Image red = accumulator->image();
    EXPECT_NEAR(citest::samplePixel(red, 17, 25).r, 1, 1e-4);
    // Outside the extent nothing was stored.
    EXPECT_NEAR(citest::samplePixel(red, 9, 25).a, 0, 1e-6);

    // Laying a half-transparent grey over the accumulated image, only in part of it.
    const ci::Image grey = ci::Image::imageWithColor(ci::Color(0.35, 0.35, 0.35, 0.5));
    accumulator->setImage(grey.imageByCompositingOverImage(accumulator->image()), Rect(10, 20, 4, 6));
    EXPECT_NEAR(citest::samplePixel(accumulator->image(), 11, 21).r, 0.5 + 0.175, 1e-3);
    EXPECT_NEAR(citest::samplePixel(accumulator->image(), 11, 21).g, 0.175, 1e-3);
    EXPECT_NEAR(citest::samplePixel(accumulator->image(), 15, 21).r, 1, 1e-4);
    // The earlier snapshot is untouched.
    EXPECT_NEAR(citest::samplePixel(red, 11, 21).g, 0, 1e-6);

    accumulator->clear();
    EXPECT_NEAR(citest::samplePixel(accumulator->image(), 15, 21).a, 0, 1e-6);
    // Sixteen bits keep steps an 8-bit buffer would lose.
    accumulator->setImage(ci::Image::imageWithColor(ci::Color(0.5005, 0.5005, 0.5005, 1)));
    EXPECT_NEAR(citest::samplePixel(accumulator->image(), 12, 22).r, 0.5005, 5e-5);
}
