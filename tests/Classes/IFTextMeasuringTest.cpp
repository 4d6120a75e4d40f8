#include "IFTextMeasuring.h"

#include <gtest/gtest.h>

#include "CGTextAdditions.h"
#include "text/Font.h"

namespace {

text::AttributedString sample(const QString& string, double size = 24)
{
    text::Attributes attributes;
    attributes.font = text::Font::withName(QStringLiteral("DejaVuSans"), size);
    return text::AttributedString(string, attributes);
}

TEST(IFTextMeasuring, OneLineSizeIncludesScaledInsets)
{
    const text::AttributedString text = sample(QStringLiteral("Caption"));
    const foundation::Size bare = IFTextMeasuring::textSizeForAttributedString(text, 72, {});
    ASSERT_GT(bare.width, 0);
    ASSERT_GT(bare.height, 0);
    EXPECT_EQ(bare.width, std::ceil(bare.width));
    // At 72 DPI the insets are the points as they stand, taken as absolute values.
    const foundation::Size inset = IFTextMeasuring::textSizeForAttributedString(text, 72, {-4, 2});
    EXPECT_NEAR(inset.width, bare.width + 8, 1);
    EXPECT_NEAR(inset.height, bare.height + 4, 1);
    // At 300 DPI the type and the insets grow by 300/72.
    const foundation::Size big = IFTextMeasuring::textSizeForAttributedString(text, 300, {4, 2});
    EXPECT_NEAR(big.width, (bare.width) * 300 / 72 + 2 * 4 * 300 / 72, 4);
    EXPECT_NEAR(big.height, bare.height * 300 / 72 + 2 * 2 * 300 / 72, 4);
}

TEST(IFTextMeasuring, WrappedBlock)
{
    EXPECT_EQ(IFTextMeasuring::suggestedSizeForAttributedString(std::nullopt, {}, 72, {4, 2}), (foundation::Size{}));
    EXPECT_EQ(IFTextMeasuring::suggestedSizeForAttributedString(text::AttributedString(), {}, 72, {4, 2}),
              (foundation::Size{}));

    const text::AttributedString words = sample(QStringLiteral("one two three four five six seven"));
    const foundation::Size line = IFTextMeasuring::textSizeForAttributedString(words, 72, {});
    // Unconstrained: one line as wide as the text.
    const foundation::Size free = IFTextMeasuring::suggestedSizeForAttributedString(words, {}, 72, {});
    EXPECT_NEAR(free.width, line.width, 1);
    EXPECT_NEAR(free.height, line.height, 2);
    // A width limit wraps the text into several lines, each narrower than the limit.
    const foundation::Size wrapped = IFTextMeasuring::suggestedSizeForAttributedString(words, {150, 0}, 72, {});
    EXPECT_LE(wrapped.width, 150);
    EXPECT_GT(wrapped.height, 2.5 * line.height);
    // Insets add twice on each side.
    const foundation::Size inset = IFTextMeasuring::suggestedSizeForAttributedString(words, {150, 0}, 144, {3, 5});
    const foundation::Size bare = IFTextMeasuring::suggestedSizeForAttributedString(words, {150, 0}, 144, {});
    EXPECT_DOUBLE_EQ(inset.width, bare.width + 12);
    EXPECT_DOUBLE_EQ(inset.height, bare.height + 20);
}

TEST(IFTextMeasuring, FontSizeLadder)
{
    const text::AttributedString text = sample(QStringLiteral("Caption"));
    EXPECT_EQ(IFTextMeasuring::suggestedFontSizeWithSizeConstraints(text, {1, 1}, 72, {}), 8);
    EXPECT_EQ(IFTextMeasuring::suggestedFontSizeWithSizeConstraints(text, {100000, 100000}, 72, {}), 144);
    // The largest rung that fits, measured on one line.
    const foundation::Size at36 =
        IFTextMeasuring::textSizeForAttributedString(CGTextAdditions::attributedStringWithFontSize(text, 36), 72, {});
    EXPECT_EQ(IFTextMeasuring::suggestedFontSizeWithSizeConstraints(text, at36, 72, {}), 36);
    EXPECT_EQ(IFTextMeasuring::suggestedFontSizeWithSizeConstraints(text, {at36.width - 1, at36.height}, 72, {}), 24);
}

TEST(IFTextMeasuring, LineCountAndOverflow)
{
    const text::AttributedString three = sample(QStringLiteral("first\nsecond\nthird"));
    const foundation::Size line = IFTextMeasuring::textSizeForAttributedString(sample(QStringLiteral("second")), 72, {});
    bool overflows = false;
    EXPECT_EQ(IFTextMeasuring::lineCountForAttributedString(three, {0, 0, 400, 400}, 72, &overflows), 3);
    EXPECT_FALSE(overflows);
    EXPECT_EQ(IFTextMeasuring::lineCountForAttributedString(three, {0, 0, 400, 2 * line.height + 2}, 72, &overflows), 2);
    EXPECT_TRUE(overflows);
    // No flag to fill: only counts.
    EXPECT_EQ(IFTextMeasuring::lineCountForAttributedString(three, {0, 0, 400, 400}, 72, nullptr), 3);
    // An empty box makes no frame and leaves the flag alone.
    overflows = true;
    EXPECT_EQ(IFTextMeasuring::lineCountForAttributedString(three, {0, 0, 0, 400}, 72, &overflows), 0);
    EXPECT_TRUE(overflows);
}

}  // namespace
