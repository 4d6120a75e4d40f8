/*
 * Turns an elapsed time into a fraction of an animation's way, and blends two values by such a
 * fraction. progressAt folds the time into one cycle, mirrors the return half of a reversing
 * animation and passes the result through a timing curve. interpolate knows nothing of time and
 * takes its fraction as given. No running state is kept, so the same elapsed time gives the same
 * answer whatever was asked before.
 */
#include "appkit/LayerAnimation.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QVector4D>

#include <algorithm>
#include <cmath>
#include <limits>

namespace appkit {

namespace {

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Cubic Bézier timing with control points (x1, y1), (x2, y2), solved for x by bisection.
double bezier(double x1, double y1, double x2, double y2, double x)
{
    auto coordinate = [](double p1, double p2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        // Halving finds the right t only while the x coordinate grows with t, which holds for x1
        // and x2 within 0 to 1. EaseInEaseOut at x 0.5 settles on t 0.5 and gives 0.5.
        if (coordinate(x1, x2, t) < x)
            lo = t;
        else
            hi = t;
    }
    return coordinate(y1, y2, t);
}

double timed(LayerAnimation::Timing timing, double x)
{
    switch (timing) {
    case LayerAnimation::Timing::Linear: return x;
    case LayerAnimation::Timing::EaseIn: return bezier(0.42, 0, 1, 1, x);
    case LayerAnimation::Timing::EaseOut: return bezier(0, 0, 0.58, 1, x);
    case LayerAnimation::Timing::EaseInEaseOut: return bezier(0.42, 0, 0.58, 1, x);
    case LayerAnimation::Timing::Default: return bezier(0.25, 0.1, 0.25, 1, x);
    }
    return x;
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return true;
    default:
        return false;
    }
}

}  // namespace

LayerAnimation LayerAnimation::basic(const QString& keyPath, const QVariant& from, const QVariant& to, double duration)
{
    LayerAnimation animation;
    animation.keyPath = keyPath;
    animation.fromValue = from;
    animation.toValue = to;
    animation.duration = duration;
    return animation;
}

LayerAnimation LayerAnimation::throbbing(const QString& keyPath, const QVariant& from, const QVariant& to)
{
    LayerAnimation animation = basic(keyPath, from, to, 0.8);
    animation.timing = Timing::EaseInEaseOut;
    animation.autoreverses = true;
    // Meets the limit repeatsForever tests for, so progressAt reaches no end. The 0.8 s is one
    // way; a full throb takes 1.6 s.
    animation.repeatCount = FLT_MAX;
    return animation;
}

double LayerAnimation::totalDuration() const
{
    if (repeatsForever())
        return std::numeric_limits<double>::infinity();
    const double once = duration * (autoreverses ? 2 : 1);
    // A count below 1, the default 0 included, still plays once. A reversing 0.25 s with a count
    // of 3 lasts 0.5 * 3 = 1.5 s.
    return once * std::max(1.0, double(repeatCount));
}

double LayerAnimation::progressAt(double elapsed) const
{
    // Testing duration first keeps a zero out of the fmod and the division below. A finished
    // reversing animation rests at 0, its start value.
    if (duration <= 0 || elapsed >= totalDuration())
        return autoreverses ? 0 : 1;
    // Reversing over 0.8 s, an elapsed 1.0 gives x = 1.25, which folds back to 0.75. Negative
    // times count as 0.
    double cycle = std::fmod(std::max(0.0, elapsed), duration * (autoreverses ? 2 : 1));
    double x = cycle / duration;
    if (x > 1)
        x = 2 - x;   // on the way back
    return timed(timing, std::clamp(x, 0.0, 1.0));
}

QVariant LayerAnimation::interpolate(const QVariant& from, const QVariant& to, double t)
{
    if (isNumber(from) && isNumber(to)) {
        const double value = lerp(from.toDouble(), to.toDouble(), t);
        // Whole-number ends yield a double so that fractions survive: 0 to 5 at 0.5 is 2.5.
        return to.typeId() == QMetaType::Float ? QVariant(float(value)) : QVariant(value);
    }
    if (from.typeId() != to.typeId())
        return t < 1 ? from : to;
    switch (from.typeId()) {
    case QMetaType::QPointF: {
        const QPointF a = from.toPointF(), b = to.toPointF();
        return QPointF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t));
    }
    case QMetaType::QSizeF: {
        const QSizeF a = from.toSizeF(), b = to.toSizeF();
        return QSizeF(lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t));
    }
    case QMetaType::QRectF: {
        const QRectF a = from.toRectF(), b = to.toRectF();
        return QRectF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t));
    }
    case QMetaType::QColor: {
        // Converted first so that colours held in another model, such as HSV, blend by red, green
        // and blue.
        const QColor a = from.value<QColor>().toRgb(), b = to.value<QColor>().toRgb();
        return QColor::fromRgbF(float(lerp(a.redF(), b.redF(), t)), float(lerp(a.greenF(), b.greenF(), t)),
                                float(lerp(a.blueF(), b.blueF(), t)), float(lerp(a.alphaF(), b.alphaF(), t)));
    }
    case QMetaType::QVector4D: {
        const QVector4D a = from.value<QVector4D>(), b = to.value<QVector4D>();
        return QVariant::fromValue(a + (b - a) * float(t));
    }
    case QMetaType::QTransform: {
        const QTransform a = from.value<QTransform>(), b = to.value<QTransform>();
        return QTransform(lerp(a.m11(), b.m11(), t), lerp(a.m12(), b.m12(), t), lerp(a.m13(), b.m13(), t),
                          lerp(a.m21(), b.m21(), t), lerp(a.m22(), b.m22(), t), lerp(a.m23(), b.m23(), t),
                          lerp(a.m31(), b.m31(), t), lerp(a.m32(), b.m32(), t), lerp(a.m33(), b.m33(), t));
    }
    default:
        return t < 1 ? from : to;
    }
}

}  // namespace appkit
