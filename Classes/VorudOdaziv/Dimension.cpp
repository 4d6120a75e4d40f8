#include "Dimension.h"

#include <QDateTime>
#include <QMutex>
#include <cmath>

#include "PropertyValues.h"

namespace {

const QString kDimensionID = QStringLiteral("DimensionID");
const QString kDimensionWidth = QStringLiteral("DimensionWidth");
const QString kDimensionHeight = QStringLiteral("DimensionHeight");
const QString kDimensionImageFormat = QStringLiteral("DimensionImageFormat");
const QString kDimensionIncludeMetadata = QStringLiteral("DimensionIncludeMetadata");
const QString kDimensionUnits = QStringLiteral("DimensionUnits");
const QString kDimensionDPI = QStringLiteral("DimensionDPI");
const QString kDimensionEditable = QStringLiteral("DimensionEditable");
const QString kDimensionFitWithin = QStringLiteral("DimensionFitWithin");
const QString kDimensionUseOriginalSize = QStringLiteral("DimensionUseOriginalSize");
const QString kDimensionOutputQuality = QStringLiteral("DimensionOutputQuality");
const QString kDimensionSharpenLuminance = QStringLiteral("DimensionSharpenLuminance");
const QString kDimensionSharpness = QStringLiteral("DimensionSharpness");
const QString kDimensionLabel = QStringLiteral("DimensionLabel");
const QString kDimensionColorSpaceName = QStringLiteral("DimensionColorSpaceName");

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

std::shared_ptr<Dimension> Dimension::makeWithDictionary(const QVariantMap& d)
{
    using namespace propertyvalues;
    auto dimension = std::make_shared<Dimension>(readReal(d, kDimensionWidth).value_or(0),
                                                 readReal(d, kDimensionHeight).value_or(0),
                                                 quint64(readInteger(d, kDimensionUnits).value_or(0)));
    if (auto id = readString(d, kDimensionID))
        dimension->m_dimensionID = *id;
    dimension->m_label = readString(d, kDimensionLabel).value_or(QString());
    dimension->setDpi(readInteger(d, kDimensionDPI).value_or(72));
    dimension->m_imageFormat = quint64(readInteger(d, kDimensionImageFormat).value_or(0));
    dimension->m_includeMetadata = readBool(d, kDimensionIncludeMetadata).value_or(true);
    dimension->m_isEditable = readBool(d, kDimensionEditable).value_or(false);
    dimension->m_fitWithinDimensions = readBool(d, kDimensionFitWithin).value_or(false);
    dimension->m_useOriginalSize = readBool(d, kDimensionUseOriginalSize).value_or(false);
    dimension->m_outputQuality = readReal(d, kDimensionOutputQuality).value_or(0.9);
    dimension->m_sharpenLuminance = readBool(d, kDimensionSharpenLuminance).value_or(false);
    dimension->m_sharpness = readReal(d, kDimensionSharpness).value_or(0.4);
    dimension->m_colorSpaceName = readString(d, kDimensionColorSpaceName).value_or(QString());
    return dimension;
}

QVariantMap Dimension::dictionary() const
{
    QVariantMap d;
    d.insert(kDimensionID, m_dimensionID);
    d.insert(kDimensionWidth, float(m_width));
    d.insert(kDimensionHeight, float(m_height));
    d.insert(kDimensionImageFormat, qint64(m_imageFormat));
    d.insert(kDimensionIncludeMetadata, m_includeMetadata);
    d.insert(kDimensionUnits, qint64(m_units));
    d.insert(kDimensionDPI, qint64(m_dpi));
    d.insert(kDimensionEditable, m_isEditable);
    d.insert(kDimensionFitWithin, m_fitWithinDimensions);
    d.insert(kDimensionUseOriginalSize, m_useOriginalSize);
    d.insert(kDimensionOutputQuality, float(m_outputQuality));
    d.insert(kDimensionSharpenLuminance, m_sharpenLuminance);
    d.insert(kDimensionSharpness, float(m_sharpness));
    if (!m_label.isEmpty())
        d.insert(kDimensionLabel, m_label);
    if (!m_colorSpaceName.isEmpty())
        d.insert(kDimensionColorSpaceName, m_colorSpaceName);
    return d;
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
