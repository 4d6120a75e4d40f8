#pragma once
// Geometry value types with the photo platform's rules: y grows upwards, a rectangle with a
// negative size is read as its standardised form, and string forms are "{x, y}", "{w, h}" and
// "{{x, y}, {w, h}}".
#include <QString>
#include <cmath>

namespace foundation {

struct Point {
    double x = 0;
    double y = 0;
    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}
    friend constexpr bool operator==(const Rect&, const Rect&) = default;

    // The null rectangle: the result of intersecting disjoint rectangles.
    static Rect null();
    // An unbounded rectangle, used for infinite image extents.
    static Rect infinite();
    bool isNull() const;
    bool isInfinite() const;
    // True when the rectangle has no area (or is null).
    bool isEmpty() const;

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }
    Point center() const { return {midX(), midY()}; }

    Rect standardized() const;
    // Smallest rectangle with whole-number edges that contains this one: the origin is floored
    // and the far edge ceiled; an empty rectangle gives zero size.
    Rect integral() const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    Rect unionWith(const Rect& other) const;
    Rect intersection(const Rect& other) const;
    bool intersects(const Rect& other) const;
    bool contains(const Point& p) const;
    bool contains(const Rect& other) const;
};

// A 2-D affine transform mapping (x, y) to (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr AffineTransform() = default;
    constexpr AffineTransform(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}
    friend constexpr bool operator==(const AffineTransform&, const AffineTransform&) = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(double tx, double ty);
    static AffineTransform makeScale(double sx, double sy);
    static AffineTransform makeRotation(double radians);

    bool isIdentity() const;
    // Each of these applies the new operation first, then this transform (the platform's order).
    AffineTransform translated(double tx, double ty) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform rotated(double radians) const;
    // This transform followed by `other`.
    AffineTransform concat(const AffineTransform& other) const;
    // The inverse, or this transform unchanged when it cannot be inverted.
    AffineTransform inverted() const;
    bool isInvertible() const;

    Point apply(const Point& p) const;
    Size apply(const Size& s) const;  // ignores the translation
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;
};

QString toString(const Point& p);
QString toString(const Size& s);
QString toString(const Rect& r);
// Lenient parsers: numbers are read in order from the text, and any missing or unreadable part is 0.
Point pointFromString(const QString& s);
Size sizeFromString(const QString& s);
Rect rectFromString(const QString& s);
// The shortest text that reads back as the same double.
QString formatNumber(double value);

}  // namespace foundation
