/*
 * Converts pixel lengths to text in the chosen unit, and numbers in that unit back to pixels, with
 * the DPI as the bridge. The setters store first and announce afterwards, so an observer that
 * reads the transformer sees the new value.
 */
#include "UnitTransformer.h"

#include "appkit/Formatter.h"
#include "foundation/NotificationCenter.h"

namespace {
constexpr double kCentimetresPerInch = 2.54;
constexpr double kMillimetresPerInch = 25.4;

void announceChange()
{
    foundation::NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(IFTransformerDidChangeNotification));
}
}  // namespace

void UnitTransformer::setUnitType(quint64 unitType)
{
    m_unitType = unitType;
    announceChange();
}

void UnitTransformer::setDPI(float dpi)
{
    m_dpi = dpi;
    announceChange();
}

QVariant UnitTransformer::transformedFloat(float x) const
{
    // At 72 DPI, 144 pixels are 2 inches, shown as "5.08cm" or "50.8mm".
    const float inches = x / m_dpi;
    switch (m_unitType) {
    case IFUnitCentimeters:
        return appkit::Formatter::fixed(inches * kCentimetresPerInch, 2) + QStringLiteral("cm");
    case IFUnitMillimeters:
        return appkit::Formatter::fixed(inches * kMillimetresPerInch, 1) + QStringLiteral("mm");
    default:
        return appkit::Formatter::fixed(double(inches), 2) + QLatin1Char('"');
    }
}

QVariant UnitTransformer::reverseTransformedFloat(float y) const
{
    // The way back: 2.54 cm at 72 DPI gives 182.88 / 2.54 = 72 pixels.
    const float pixelsAtOneInch = y * m_dpi;
    switch (m_unitType) {
    case IFUnitCentimeters:
        return QVariant(float(pixelsAtOneInch / kCentimetresPerInch));
    case IFUnitMillimeters:
        return QVariant(float(pixelsAtOneInch / kMillimetresPerInch));
    default:
        return QVariant(pixelsAtOneInch);
    }
}
