/*
 * Does the arithmetic of rectangles and affine transforms and turns points, sizes and rectangles
 * into text and back. A null rectangle, marked by an infinite origin, stands for "nothing": an
 * intersection without overlap gives it and a union ignores it. Rectangles may have negative
 * sizes, so the operations work from the minimum and maximum edges instead of the raw origin.
 * Transforms are built up through concat, whose order decides the result. Reading text is
 * forgiving, and numbers that are not there become 0.
 */
#include "Geometry.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace foundation {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// The platform's infinite rectangle: a huge finite origin and size, so arithmetic stays defined.
constexpr double kInfiniteOrigin = -8.98846567431158e307;
// The origin is about minus half of this, so the far edge comes to about 8.99e307 and does not
// overflow.
constexpr double kInfiniteSize = std::numeric_limits<double>::max();
}  // namespace

Rect Rect::null()
{
    return Rect(kInf, kInf, 0, 0);
}

Rect Rect::infinite()
{
    return Rect(kInfiniteOrigin, kInfiniteOrigin, kInfiniteSize, kInfiniteSize);
}

bool Rect::isNull() const
{
    // One infinite coordinate is enough and the size does not count, so a 0 by 0 rectangle at a
    // finite origin is empty but not null.
    return std::isinf(origin.x) || std::isinf(origin.y);
}

bool Rect::isInfinite() const
{
    // Only the size decides, so an infinite rectangle stays infinite when its origin changes.
    return !isNull() && size.width >= kInfiniteSize && size.height >= kInfiniteSize;
}

bool Rect::isEmpty() const
{
    return isNull() || size.width == 0 || size.height == 0 || std::isnan(size.width) || std::isnan(size.height);
}

// With a negative width the origin is the right edge: origin 10 and width -4 span 6 to 10.
double Rect::minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
double Rect::maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
double Rect::maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
double Rect::midY() const { return origin.y + size.height / 2; }

Rect Rect::standardized() const
{
    if (isNull())
        return *this;
    return Rect(minX(), minY(), width(), height());
}

Rect Rect::integral() const
{
    if (isNull() || isInfinite())
        return *this;
    const Rect r = standardized();
    // Rounding outwards would make a zero-width rectangle at 1.5 one unit wide, so an empty one
    // only has its origin rounded down and its size set to 0.
    if (r.isEmpty())
        return Rect(std::floor(r.origin.x), std::floor(r.origin.y), 0, 0);
    // Rounds outwards so that the result covers the original: x 1.2 with width 2.5 ends at 3.7 and
    // becomes 1 to 4, width 3.
    const double x0 = std::floor(r.minX());
    const double y0 = std::floor(r.minY());
    const double x1 = std::ceil(r.maxX());
    const double y1 = std::ceil(r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Shrinking to exactly 0 is still a rectangle: width 10 inset by 5 stays, inset by 6 becomes
    // null. Negative insets enlarge.
    if (r.size.width < 0 || r.size.height < 0)
        return null();
    return r;
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

Rect Rect::unionWith(const Rect& other) const
{
    // A null rectangle's infinite origin would spoil the minimum and maximum below, so the other
    // one is answered alone. An empty rectangle that is not null does extend the union.
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::intersection(const Rect& other) const
{
    if (isNull() || other.isNull())
        return null();
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    // Strictly less, so rectangles that only touch are not null here: 0 to 5 and 5 to 9 share a
    // strip of width 0, and intersects answers true for them.
    if (x1 < x0 || y1 < y0)
        return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect& other) const
{
    return !intersection(other).isNull();
}

bool Rect::contains(const Point& p) const
{
    if (isEmpty())
        return false;
    // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
    // border between two neighbours lies in just one of them.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const
{
    if (isNull() || other.isNull())
        return false;
    // Here all edges are included, so a rectangle contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

AffineTransform AffineTransform::makeTranslation(double tx, double ty)
{
    return {1, 0, 0, 1, tx, ty};
}

AffineTransform AffineTransform::makeScale(double sx, double sy)
{
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::makeRotation(double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // A quarter turn takes (1, 0) to (0, 1).
    return {c, s, -s, c, 0, 0};
}

bool AffineTransform::isIdentity() const
{
    return *this == AffineTransform();
}

AffineTransform AffineTransform::translated(double x, double y) const
{
    // The new step goes before the existing ones: on a scale by 2, translated(5, 0) moves the
    // point 0 to 5 and then scales it to 10. scaled and rotated work the same way.
    return makeTranslation(x, y).concat(*this);
}

AffineTransform AffineTransform::scaled(double sx, double sy) const
{
    return makeScale(sx, sy).concat(*this);
}

AffineTransform AffineTransform::rotated(double radians) const
{
    return makeRotation(radians).concat(*this);
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const
{
    // The result applies this transform first and o second, which is why this translation also
    // passes through o's scale and rotation.
    return {a * o.a + b * o.c,   a * o.b + b * o.d,   c * o.a + d * o.c,
            c * o.b + d * o.d,   tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

bool AffineTransform::isInvertible() const
{
    const double det = a * d - b * c;
    return det != 0 && std::isfinite(det);
}

AffineTransform AffineTransform::inverted() const
{
    const double det = a * d - b * c;
    // A transform that cannot be inverted comes back unchanged, so a caller that must know the
    // difference asks isInvertible first.
    if (det == 0 || !std::isfinite(det))
        return *this;
    // For a scale of 2 with tx 10, det is 4, which gives a scale of 0.5 and a tx of -5; 5 maps to
    // 20 and back to 5.
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Point AffineTransform::apply(const Point& p) const
{
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::apply(const Size& s) const
{
    // A size has no position, so the translation is left out; a rotation can make the result
    // negative.
    return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::apply(const Rect& r) const
{
    // Multiplying their extreme values could give NaN or overflow, so both pass through as they
    // are.
    if (r.isNull() || r.isInfinite())
        return r;
    // A rotated rectangle is no longer upright, so the answer is the box around its four corners:
    // a unit square turned by 45 degrees gives a box about 1.414 wide. Applying the inverse then
    // does not bring back the original.
    const Point corners[4] = {apply(Point(r.minX(), r.minY())), apply(Point(r.maxX(), r.minY())),
                              apply(Point(r.minX(), r.maxY())), apply(Point(r.maxX(), r.maxY()))};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

QString formatNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0");  // also folds -0
    char buffer[64];
    // Without a precision this writes the shortest text that reads back as the same double, with a
    // point in every locale; 64 bytes are more than that needs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString toString(const Point& p)
{
    return QStringLiteral("{%1, %2}").arg(formatNumber(p.x), formatNumber(p.y));
}

QString toString(const Size& s)
{
    return QStringLiteral("{%1, %2}").arg(formatNumber(s.width), formatNumber(s.height));
}

QString toString(const Rect& r)
{
    // Gives "{{0, 0}, {10, 20}}", which rectFromString reads back.
    return QStringLiteral("{%1, %2}").arg(toString(r.origin), toString(r.size));
}

namespace {
// Reads up to `count` numbers from the text in order; anything that is not a number separates them.
std::vector<double> scanNumbers(const QString& text, size_t count)
{
    // Filled with zeros at full length, so callers can index every element whatever the text
    // holds: "{{1, 2}, {3" read for four numbers gives 1, 2, 3, 0.
    std::vector<double> numbers(count, 0.0);
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    size_t found = 0;
    while (p < end && found < count) {
        const char c = *p;
        // A sign counts only directly before a digit or point, so a lone dash is skipped, while
        // "1-2" reads as 1 and -2.
        const bool startsNumber = (c >= '0' && c <= '9') || c == '.' ||
                                  ((c == '-' || c == '+') && p + 1 < end && ((p[1] >= '0' && p[1] <= '9') || p[1] == '.'));
        if (!startsNumber) {
            ++p;
            continue;
        }
        // from_chars accepts a minus but not a plus, so the plus is stepped over.
        const char* start = (c == '+') ? p + 1 : p;
        double value = 0;
        const auto result = std::from_chars(start, end, value);
        if (result.ec == std::errc() && result.ptr != start) {
            numbers[found++] = std::isfinite(value) ? value : 0.0;
            p = result.ptr;
        } else {
            // A lone "." looks like a start but does not parse; without this step the loop would
            // stay on it for ever.
            ++p;
        }
    }
    return numbers;
}
}  // namespace

Point pointFromString(const QString& s)
{
    const auto n = scanNumbers(s, 2);
    return {n[0], n[1]};
}

Size sizeFromString(const QString& s)
{
    const auto n = scanNumbers(s, 2);
    return {n[0], n[1]};
}

Rect rectFromString(const QString& s)
{
    const auto n = scanNumbers(s, 4);
    return Rect(n[0], n[1], n[2], n[3]);
}

}  // namespace foundation
