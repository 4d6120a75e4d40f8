#pragma once
// The platform's formatter: turns an object value into the text a field shows (plain or with
// attributes) and typed text back into an object value. Widget-free.
#include "text/AttributedString.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace appkit {

class Formatter {
public:
    virtual ~Formatter();

    // The text for a value; none when the formatter cannot show it.
    virtual std::optional<QString> stringForObjectValue(const QVariant& value) const = 0;
    // The styled text for a value; the default is the plain text in the given attributes.
    virtual std::optional<text::AttributedString> attributedStringForObjectValue(const QVariant& value,
                                                                                 const text::Attributes& attributes) const;
    // Reads typed text into `value`; false (with a description when asked) when it cannot.
    virtual bool getObjectValue(QVariant* value, const QString& string, QString* errorDescription) const = 0;

    // Values the platform treats as numbers: integers of any width, reals and booleans.
    static bool isNumber(const QVariant& value);
    // The number at the start of `string` as the platform's string-to-number reading finds it:
    // leading white space skipped, an optional sign, digits with an optional decimal point and
    // exponent; anything after it ignored; 0 when the text does not start with a number.
    static double leadingNumber(const QString& string);
    // Whether a value answers a float value (a number, or text read by its leading number).
    static bool answersFloatValue(const QVariant& value);
    // That float value; 0 for values that answer none.
    static float floatValue(const QVariant& value);
    // printf's "%.*f": `precision` decimals (negative counts as 0), ties rounded as the exact binary
    // value says (0.25 → "0.2"), never a decimal comma.
    static QString fixed(double value, int precision);
    // The class name a log line gives for a value.
    static QString className(const QVariant& value);
};

}  // namespace appkit
