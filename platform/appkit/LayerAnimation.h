#pragma once
// A basic animation of one layer key: from a value to a value over a duration, with a timing
// curve, repeats (a repeat count of FLT_MAX or more repeats without end) and autoreversing.
// Widget-free.
#include <QString>
#include <QVariant>

#include <cfloat>

namespace appkit {

struct LayerAnimation {
    enum class Timing { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

    QString keyPath;
    QVariant fromValue;   // none: the value shown when the animation is added
    QVariant toValue;     // none: the layer's own (model) value
    double duration = 0.25;
    float repeatCount = 0;
    bool autoreverses = false;
    Timing timing = Timing::Default;

    static LayerAnimation basic(const QString& keyPath, const QVariant& from, const QVariant& to, double duration);
    // 0.8 s, ease-in-ease-out, reversing itself and repeating without end, as throbbing indicators run.
    static LayerAnimation throbbing(const QString& keyPath, const QVariant& from, const QVariant& to);

    bool repeatsForever() const { return repeatCount >= FLT_MAX; }
    // The whole run in seconds (infinite when repeating forever).
    double totalDuration() const;
    // The fraction of the way from fromValue to toValue at `elapsed` seconds, timing applied.
    double progressAt(double elapsed) const;

    // The value a fraction of the way between two values of the same kind (numbers, points, sizes,
    // rectangles, colours, vectors, transforms); values of other kinds jump at the end.
    static QVariant interpolate(const QVariant& from, const QVariant& to, double fraction);
};

}  // namespace appkit
