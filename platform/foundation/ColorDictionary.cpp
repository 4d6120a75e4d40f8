/*
 * Converts colours to and from two stored forms, a dictionary of four floats and a string of
 * numbers. The dictionary reader is lenient and fills gaps with 0, while the string reader rejects
 * the whole text if one part is bad.
 */
#include "foundation/ColorDictionary.h"

#include "foundation/Geometry.h"

#include <QRegularExpression>
#include <QStringList>

namespace foundation {

QVariantMap colorDictionary(double r, double g, double b, double a)
{
    return {
        {QLatin1String(kColorRedKey), float(r)},
        {QLatin1String(kColorGreenKey), float(g)},
        {QLatin1String(kColorBlueKey), float(b)},
        {QLatin1String(kColorAlphaKey), float(a)},
    };
}

bool colorFromDictionary(const QVariantMap& dictionary, double& r, double& g, double& b, double& a)
{
    bool any = false;
    // Finding the key is enough to set the flag: a value that is not a number reads as 0 but still
    // counts as a colour.
    const auto component = [&](const char* key) {
        const auto found = dictionary.constFind(QLatin1String(key));
        if (found == dictionary.cend())
            return 0.0;
        any = true;
        bool ok = false;
        const double value = found->toDouble(&ok);
        return ok ? value : 0.0;
    };
    r = component(kColorRedKey);
    g = component(kColorGreenKey);
    b = component(kColorBlueKey);
    a = component(kColorAlphaKey);
    return any;
}

QString ciColorString(double r, double g, double b, double a)
{
    return QStringList{formatNumber(r), formatNumber(g), formatNumber(b), formatNumber(a)}.join(QLatin1Char(' '));
}

bool colorFromCIString(const QString& text, double& r, double& g, double& b, double& a)
{
    QString body = text.trimmed();
    // Brackets go only as a pair; "[1 0 0" keeps its bracket and then fails as a number.
    if (body.startsWith(QLatin1Char('[')) && body.endsWith(QLatin1Char(']')))
        body = body.mid(1, body.size() - 2);
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList parts = body.split(whiteSpace, Qt::SkipEmptyParts);
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    // Alpha starts at 1 for texts with three parts.
    double values[4] = {0, 0, 0, 1};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].toDouble(&ok);
        if (!ok)
            return false;
    }
    // Assigned only after every part has parsed, so a failure leaves the caller's values alone.
    r = values[0];
    g = values[1];
    b = values[2];
    a = values[3];
    return true;
}

}  // namespace foundation
