#include "Dimension.h"

#include <QDateTime>
#include <QMutex>
#include <cmath>


namespace {

// Identifiers drawn within one second count up from the time, so they stay unique in a process.
QString newDimensionID()
{
    static QMutex lock;
    static double lastID = 0;
    QMutexLocker locker(&lock);
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    lastID = std::floor(lastID) < std::floor(now) ? now : lastID + 1;
    return QStringLiteral("Dim:%1").arg(std::round(lastID), 0, 'f', 0);
}

double capSide(double side)
{
    return side < Dimension::kMaximumSide ? side : Dimension::kMaximumSide;  // NaN is capped too
}

bool isNumberDivisibleBy(double a, double b)
{
    return std::round(a / b) * b == a;
}

// Reduces a ratio by the small primes (and 9); 8:5 is shown as 16:10.
void reduceFactor(double& f, double& v)
{
    static constexpr double divisors[] = {2, 3, 5, 7, 9, 11};
    for (double d : divisors) {
        while (f >= d && v >= d && isNumberDivisibleBy(f, d) && isNumberDivisibleBy(v, d)) {
            f /= d;
            v /= d;
        }
        if (!(f >= d && v >= d))
            break;
    }
    if (f == 8 && v == 5) {
        f = 16;
        v = 10;
    }
}

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

}  // namespace

Dimension::Dimension(double width, double height) : Dimension(width, height, Pixels) {}

Dimension::Dimension(double width, double height, quint64 units)
    : m_dimensionID(newDimensionID()), m_width(width), m_height(height), m_units(units)
{
}

void Dimension::assignNewDimensionID()
{
    m_dimensionID = newDimensionID();
}

const std::vector<IFAttributeKey<Dimension>>& Dimension::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    using A = IFAttributeAbsent;
    using D = Dimension;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;
    // Read into a new preset: an absent identifier keeps its fresh one, every other absent key gives
    // the preset's default.
    static const std::vector<IFAttributeKey<D>> table = {
        {kDimensionID, K::String, [](const D& d) { return std::optional(QVariant(d.m_dimensionID)); }, 0,
         [](D& d, Value v, Dict) { d.m_dimensionID = v->toString(); }, A::Unchanged},
        {kDimensionWidth, K::Real, [](const D& d) { return std::optional(real(d.m_width)); }, 0,
         [](D& d, Value v, Dict) { d.m_width = v->toDouble(); }, A::Fixed, 0.0},
        {kDimensionHeight, K::Real, [](const D& d) { return std::optional(real(d.m_height)); }, 0,
         [](D& d, Value v, Dict) { d.m_height = v->toDouble(); }, A::Fixed, 0.0},
        {kDimensionImageFormat, K::Integer, [](const D& d) { return std::optional(integer(qint64(d.m_imageFormat))); }, 0,
         [](D& d, Value v, Dict) { d.m_imageFormat = quint64(v->toLongLong()); }, A::Fixed, qint64(0)},
        {kDimensionIncludeMetadata, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_includeMetadata)); }, 0,
         [](D& d, Value v, Dict) { d.m_includeMetadata = v->toBool(); }, A::Fixed, true},
        {kDimensionUnits, K::Integer, [](const D& d) { return std::optional(integer(qint64(d.m_units))); }, 0,
         [](D& d, Value v, Dict) { d.m_units = quint64(v->toLongLong()); }, A::Fixed, qint64(Pixels)},
        // Not above zero: 72.
        {kDimensionDPI, K::Integer, [](const D& d) { return std::optional(integer(d.m_dpi)); }, 0,
         [](D& d, Value v, Dict) { d.setDpi(v->toLongLong()); }, A::Fixed, qint64(72)},
        {kDimensionEditable, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_isEditable)); }, 0,
         [](D& d, Value v, Dict) { d.m_isEditable = v->toBool(); }, A::Fixed, false},
        {kDimensionFitWithin, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_fitWithinDimensions)); }, 0,
         [](D& d, Value v, Dict) { d.m_fitWithinDimensions = v->toBool(); }, A::Fixed, false},
        {kDimensionUseOriginalSize, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_useOriginalSize)); }, 0,
         [](D& d, Value v, Dict) { d.m_useOriginalSize = v->toBool(); }, A::Fixed, false},
        {kDimensionOutputQuality, K::Real, [](const D& d) { return std::optional(real(d.m_outputQuality)); }, 0,
         [](D& d, Value v, Dict) { d.m_outputQuality = v->toDouble(); }, A::Fixed, 0.9},
        {kDimensionSharpenLuminance, K::Boolean, [](const D& d) { return std::optional(boolean(d.m_sharpenLuminance)); }, 0,
         [](D& d, Value v, Dict) { d.m_sharpenLuminance = v->toBool(); }, A::Fixed, false},
        {kDimensionSharpness, K::Real, [](const D& d) { return std::optional(real(d.m_sharpness)); }, 0,
         [](D& d, Value v, Dict) { d.m_sharpness = v->toDouble(); }, A::Fixed, 0.4},
        // The label and the colour-space name are written only when there are some.
        {kDimensionLabel, K::String,
         [](const D& d) -> std::optional<QVariant> {
             if (d.m_label.isEmpty())
                 return std::nullopt;
             return QVariant(d.m_label);
         },
         0, [](D& d, Value v, Dict) { d.m_label = v->toString(); }, A::Fixed, QString()},
        {kDimensionColorSpaceName, K::String,
         [](const D& d) -> std::optional<QVariant> {
             if (d.m_colorSpaceName.isEmpty())
                 return std::nullopt;
             return QVariant(d.m_colorSpaceName);
         },
         0, [](D& d, Value v, Dict) { d.m_colorSpaceName = v->toString(); }, A::Fixed, QString()},
    };
    return table;
}

std::shared_ptr<Dimension> Dimension::makeWithDictionary(const QVariantMap& dictionary)
{
    auto dimension = std::make_shared<Dimension>(0, 0);
    IFApplyAttributesFromTable(attributeTable(), *dimension, dictionary);
    return dimension;
}

QVariantMap Dimension::dictionary() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

foundation::Size Dimension::dimensionWithDPI(qint64 dpi) const
{
    if (m_useOriginalSize)
        return {0, 0};
    double w = m_width, h = m_height;
    switch (m_units) {
    case Millimetres:
        w = std::round(w / 25.4 * double(dpi));
        h = std::round(h / 25.4 * double(dpi));
        break;
    case Centimetres:
        w = std::round(w / 2.54 * double(dpi));
        h = std::round(h / 2.54 * double(dpi));
        break;
    case Inches:
        w *= double(dpi);
        h *= double(dpi);
        break;
    default:
        break;
    }
    return {capSide(w), capSide(h)};
}

double Dimension::aspectRatio() const
{
    if (m_width == 0 || m_height == 0)
        return 1;
    return std::max(m_width, m_height) / std::min(m_width, m_height);
}

QString Dimension::details() const
{
    if (m_useOriginalSize && m_fitWithinDimensions) {
        double a = std::max(m_width, m_height), b = std::min(m_width, m_height);
        reduceFactor(a, b);
        if (a == 5 && b == 4)
            return QStringLiteral("Ratio 5:4, 8x10, 16x20");
        if (a == 3 && b == 2)
            return QStringLiteral("Ratio 3:2, 4x6, 20x30");
        auto wholeTenth = [](double x) { return std::round(x * 10) / 10 == x; };
        const int decimals = wholeTenth(m_width) && wholeTenth(m_height) ? 0 : 1;
        return QStringLiteral("Ratio %1:%2, %3x%4")
            .arg(number(a, 0), number(b, 0), number(m_width, decimals), number(m_height, decimals));
    }
    if (m_useOriginalSize || m_width <= 0 || m_height <= 0)
        return m_fitWithinDimensions ? QStringLiteral("Fit within Original Size") : QStringLiteral("Original Size");
    switch (m_units) {
    case Inches:
        return QStringLiteral("%1 in x %2 in").arg(number(m_width, 1), number(m_height, 1));
    case Centimetres:
        return QStringLiteral("%1 cm x %2 cm").arg(number(m_width, 1), number(m_height, 1));
    case Millimetres:
        return QStringLiteral("%1 mm x %2 mm").arg(number(m_width, 0), number(m_height, 0));
    default:
        return m_fitWithinDimensions ? QStringLiteral("Fit within %1 x %2").arg(number(m_width, 0), number(m_height, 0))
                                     : QString();
    }
}

bool Dimension::isEqualToDimension(const Dimension& other) const
{
    return m_imageFormat == other.m_imageFormat && m_width == other.m_width && m_height == other.m_height
        && m_units == other.m_units && m_fitWithinDimensions == other.m_fitWithinDimensions
        && m_useOriginalSize == other.m_useOriginalSize && m_outputQuality == other.m_outputQuality
        && !m_colorSpaceName.isEmpty() && !other.m_colorSpaceName.isEmpty()
        && m_colorSpaceName == other.m_colorSpaceName;
}
