// The look of collage cells: defaults, rounding of the border width, the shadow offset at an output
// scale, the drawing colours and the notices to the delegate.
#include "IFLayoutCellStyle.h"

#include "appkit/KeyValueCoding.h"

#include <QSignalSpy>
#include <iomanip>
#include <gtest/gtest.h>

namespace {

// Keeps the sender as well as the count, so a test can check that the style passes itself and not
// merely that something changed.
class CountingDelegate : public IFLayoutCellStyleDelegate {
public:
    void layoutCellStyleDidChange(IFLayoutCellStyle* style) override
    {
        ++changes;
        last = style;
    }
    int changes = 0;
    IFLayoutCellStyle* last = nullptr;
};

}  // namespace

TEST(IFLayoutCellStyle, NewStyleHasSquareCornersNoBorderAndNoShadow)
{
    // A null delegate is allowed, and the setters below must work without one.
    IFLayoutCellStyle style(nullptr);
    EXPECT_EQ(style.cornerRadius(), 0.0);
    EXPECT_EQ(style.borderWidth(), 0.0);
    EXPECT_FALSE(style.isDropShadowEnabled());
    EXPECT_EQ(style.dropShadowOffset(), 8.0);
    EXPECT_EQ(style.dropShadowAngle(), 135.0);
    EXPECT_EQ(style.dropShadowBlur(), 8.0);
    const gfx::Color& border = style.borderCGColor();
    EXPECT_EQ(border.colorSpace(), gfx::ColorSpace::deviceRGB());
    EXPECT_EQ(border.components(), std::vector<double>({1, 1, 1, 1}));
    const gfx::Color& shadow = style.dropShadowCGColor();
    // The count is asserted before indexing, since a colour with fewer components would be read
    // past its end.
    ASSERT_EQ(shadow.numberOfComponents(), 4);
    EXPECT_EQ(shadow.components()[0], 0.0);
    EXPECT_NEAR(shadow.alpha(), 0.65, 1e-4);

    // Switched on, it falls 8 pixels towards the lower right.
    style.setDropShadowEnabled(true);
    // The angle of 135 splits the distance of 8 evenly: about 5.657 to the right and 5.657 down.
    // Height is negative because y grows upwards.
    const foundation::Size offset = style.dropShadowOffsetAsSizeUsingScale(1);
    EXPECT_GT(offset.width, 0);
    EXPECT_LT(offset.height, 0);
    EXPECT_NEAR(std::hypot(offset.width, offset.height), 8, 1e-5);
}

TEST(IFLayoutCellStyle, BorderWidthIsWholePixels)
{
    const struct {
        // Halves round away from zero, so 2.5 gives 3 and -1.5 gives -2. Negative widths are
        // rounded but not raised to zero.
        double given, stored;
    } cases[] = {{2.5, 3}, {2.4, 2}, {0.4, 0}, {-1.5, -2}, {7, 7}};
    for (const auto& c : cases) {
        IFLayoutCellStyle style(nullptr);
        style.setBorderWidth(c.given);
        EXPECT_EQ(style.borderWidth(), c.stored) << c.given;
    }
}

TEST(IFLayoutCellStyle, ShadowOffsetAtAnOutputScale)
{
    const struct {
        // The angle runs clockwise from straight up: width is 8 sin(angle) and height 8
        // cos(angle), both times the scale, so 180 at scale 2 gives -16. At 90 the
        // single-precision cosine leaves about -3.5e-7 instead of zero, and the tight tolerance
        // requires just that remainder.
        double angle, scale, width, height, tolerance;
    } cases[] = {
        {135, 1, 5.656854, -5.656854, 1e-6},
        {135, 0.5, 2.828427, -2.828427, 1e-6},
        {0, 1, 0, 8, 0},
        {90, 1, 8, -0.00000035, 1e-8},
        {180, 2, 0, -16, 1e-5},
    };
    for (const auto& c : cases) {
        IFLayoutCellStyle style(nullptr);
        style.setDropShadowAngle(c.angle);
        const foundation::Size offset = style.dropShadowOffsetAsSizeUsingScale(c.scale);
        EXPECT_NEAR(offset.width, c.width, c.tolerance) << c.angle << " at " << c.scale;
        EXPECT_NEAR(offset.height, c.height, c.tolerance) << c.angle << " at " << c.scale;
    }
    // Computed in single precision: the values are floats, scaled afterwards.
    IFLayoutCellStyle style(nullptr);
    const foundation::Size unit = style.dropShadowOffsetAsSizeUsingScale(1);
    // A value that survives the round trip through float was computed in single precision. Halving
    // it is exact, so the next check needs no tolerance.
    EXPECT_EQ(unit.width, double(float(unit.width))) << std::setprecision(17) << unit.width;
    EXPECT_EQ(style.dropShadowOffsetAsSizeUsingScale(0.5).width, unit.width * 0.5);
}

TEST(IFLayoutCellStyle, NoticesToTheDelegate)
{
    CountingDelegate delegate;
    IFLayoutCellStyle style(&delegate);
    style.setDropShadowEnabled(true);
    // This setter compares with the stored value first, unlike setDropShadowBlur below, which
    // reports even an equal value.
    style.setDropShadowEnabled(true);  // unchanged: nothing
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_EQ(delegate.last, &style);
    style.setDropShadowBlur(style.dropShadowBlur());  // the same value still tells
    EXPECT_EQ(delegate.changes, 2);
    style.setCornerRadius(12);
    style.setBorderWidth(2);
    style.setBorderColor(Qt::red);
    style.setDropShadowOffset(4);
    style.setDropShadowAngle(45);
    style.setDropShadowColor(Qt::blue);
    // Two notices so far plus one from each of the six setters above.
    EXPECT_EQ(delegate.changes, 8);

    // A delegate that does not answer, or none: the style changes silently.
    IFLayoutCellStyleDelegate silent;
    // The delegate's base class can be used as it is, because its own handler does nothing visible
    // to the style.
    IFLayoutCellStyle quiet(&silent);
    quiet.setCornerRadius(5);
    EXPECT_EQ(quiet.cornerRadius(), 5.0);
}

TEST(IFLayoutCellStyle, DrawingColoursFollowTheColours)
{
    IFLayoutCellStyle style(nullptr);
    // Reading the drawing colour before the change means that a colour kept from this first call
    // would show up as stale below.
    EXPECT_EQ(style.borderCGColor().components()[1], 1.0);
    style.setBorderColor(QColor::fromHsvF(0, 1, 1, 0.5));  // red, given in another model
    const gfx::Color& border = style.borderCGColor();
    EXPECT_EQ(border.colorSpace(), gfx::ColorSpace::deviceRGB());
    ASSERT_EQ(border.numberOfComponents(), 4);
    EXPECT_EQ(border.components()[0], 1.0);
    EXPECT_EQ(border.components()[1], 0.0);
    EXPECT_EQ(border.components()[2], 0.0);
    EXPECT_NEAR(border.alpha(), 0.5, 1e-4);
    style.setDropShadowColor(QColor::fromRgbF(0, 0, 1, 1));
    EXPECT_EQ(style.dropShadowCGColor().components(), std::vector<double>({0, 0, 1, 1}));
}

TEST(IFLayoutCellStyle, KeysAreObservableForTheInspector)
{
    IFLayoutCellStyle style(nullptr);
    QSignalSpy radius(&style, &IFLayoutCellStyle::cornerRadiusChanged);
    QSignalSpy width(&style, &IFLayoutCellStyle::borderWidthChanged);
    // Writing by key has to pass through the setters: the signals fire, and 2.5 comes back as 3
    // because the width was rounded on the way in.
    appkit::setValueForKeyPath(&style, QStringLiteral("cornerRadius"), 6.0);
    appkit::setValueForKeyPath(&style, QStringLiteral("borderWidth"), 2.5);
    EXPECT_EQ(radius.count(), 1);
    EXPECT_EQ(width.count(), 1);
    EXPECT_EQ(appkit::valueForKeyPath(&style, QStringLiteral("borderWidth")).toDouble(), 3.0);
    // The key is the bare property name, without the "is" of the C++ getter.
    EXPECT_EQ(appkit::valueForKeyPath(&style, QStringLiteral("dropShadowEnabled")).toBool(), false);
}
