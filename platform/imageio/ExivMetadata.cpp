/*
 * Translates metadata both ways between Exiv2's EXIF and IPTC containers and nested QVariant
 * dictionaries, with the MetadataMap table giving the key and kind of each field. On reading,
 * readValue() turns a stored value into a QVariant by kind. On writing, storedText() renders the
 * QVariant as text for Exiv2's value parser, and the two field writers parse and store it. An
 * invalid QVariant or a null string is how these steps report that there is no usable value. The
 * two switches over Kind are counterparts, so a change of form in one needs the matching change in
 * the other.
 */
#include "ExivMetadata.h"

#include "ExivIncludes.h"
#include "MetadataMap.h"
#include "PropertyKeys.h"
#include "foundation/Log.h"

#include <QStringDecoder>
#include <cmath>
#include <limits>
#include <mutex>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace imageio {

namespace {
using Kind = MetadataMap::Kind;

QString decodeText(const std::string& raw)
{
    // Stored text is UTF-8 when written by current software and Latin-1 in older files.
    QByteArray bytes = QByteArray::fromStdString(raw);
    // Stored text may end in a NUL and padding; whatever follows the first NUL is dropped before
    // decoding.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Stateless makes a multi-byte sequence cut off at the end count as an error instead of being
    // held for a next call, so such text takes the Latin-1 path too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be a QString, not auto: decoding runs on that conversion, and hasError()
    // means nothing before it.
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    return text.trimmed();
}

bool isRational(const Exiv2::Value& value)
{
    return value.typeId() == Exiv2::unsignedRational || value.typeId() == Exiv2::signedRational;
}

// A real from one component; nullopt for a rational with a zero denominator.
std::optional<double> realAt(const Exiv2::Value& value, long index)
{
    // An unsigned rational's parts reach 2^32 - 1; read through the signed form they would turn negative.
    if (const auto* unsignedValue = dynamic_cast<const Exiv2::URationalValue*>(&value)) {
        if (index < 0 || size_t(index) >= unsignedValue->value_.size())
            return std::nullopt;
        const Exiv2::URational r = unsignedValue->value_[size_t(index)];
        if (r.second == 0)
            return std::nullopt;
        return double(r.first) / double(r.second);
    }
    if (isRational(value)) {
        const Exiv2::Rational r = value.toRational(index);
        if (r.second == 0)
            return std::nullopt;
        return double(r.first) / double(r.second);
    }
    // Other types pass through a float, so a stored integer above 2^24 may be rounded: 16777217
    // becomes 16777216.
    return double(value.toFloat(index));
}

// Converts by the field's kind, not by the type found in the file, so a tag stored in an unusual
// type still comes out in the form its key promises. An invalid result makes read() leave the key
// out.
QVariant readValue(const MetadataMap::Field& field, const Exiv2::Value& value)
{
    const long count = value.count();
    switch (field.kind) {
    case Kind::Integer:
        if (count < 1)
            return {};
        if (value.typeId() == Exiv2::asciiString) {
            bool ok = false;
            // The whole text must be a number: "100" gives 100, "100 mm" gives no value.
            const qint64 number = decodeText(value.toString()).toLongLong(&ok);
            return ok ? QVariant(number) : QVariant();
        }
        return QVariant(qint64(value.toLong(0)));
    case Kind::Real: {
        if (count < 1)
            return {};
        const auto real = realAt(value, 0);
        return real ? QVariant(*real) : QVariant();
    }
    case Kind::String:
        return QVariant(decodeText(value.toString()));
    // A value without components gives an empty list, which is still a valid QVariant, so the key
    // appears in the dictionary. The same holds for RealList.
    case Kind::IntegerList: {
        QVariantList list;
        for (long i = 0; i < count; ++i)
            list.append(qint64(value.toLong(i)));
        return list;
    }
    case Kind::RealList: {
        QVariantList list;
        for (long i = 0; i < count; ++i) {
            // An undefined part (a zero denominator, as lens data has for unknown apertures) stays
            // undefined: not-a-number, never 0.
            const auto real = realAt(value, i);
            list.append(real ? *real : std::numeric_limits<double>::quiet_NaN());
        }
        return list;
    }
    // Degrees, minutes and seconds are divided by 1, 60 and 3600: 52/1 30/1 36/1 gives 52 + 0.5 +
    // 0.01 = 52.51. One or two parts are enough, a fourth is ignored, and an undefined part voids
    // the coordinate. The hemisphere is not applied here; it stays in the reference field.
    case Kind::GpsCoordinate: {
        double degrees = 0;
        double scale = 1;
        for (long i = 0; i < count && i < 3; ++i) {
            const auto part = realAt(value, i);
            if (!part)
                return {};
            degrees += *part / scale;
            scale *= 60;
        }
        return count > 0 ? QVariant(degrees) : QVariant();
    }
    // All three parts are needed. 9/1 5/1 750/100 becomes "09:05:07.50", the seconds padded to
    // five characters.
    case Kind::GpsTime: {
        if (count < 3)
            return {};
        const auto h = realAt(value, 0), m = realAt(value, 1), s = realAt(value, 2);
        if (!h || !m || !s)
            return {};
        return QString::asprintf("%02d:%02d:%05.2f", int(*h), int(*m), *s);
    }
    // IPTC dates lose their separators here and regain them in storedText(): YYYY-MM-DD is handed
    // out as YYYYMMDD.
    case Kind::IptcDate: {
        QString text = decodeText(value.toString());
        text.remove(QLatin1Char('-'));
        return text;
    }
    // "12:30:00+01:00" is handed out as "123000+0100", the form storedText() takes apart again.
    case Kind::IptcTime: {
        QString text = decodeText(value.toString());
        text.remove(QLatin1Char(':'));
        return text;
    }
    case Kind::Comment: {
        // comment() drops the charset prefix that toString() would leave in front of the text.
        const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&value);
        return comment ? QVariant(decodeText(comment->comment())) : QVariant(decodeText(value.toString()));
    }
    case Kind::StringList:
        // One dataset gives a list of one; read() joins the lists of a repeated dataset.
        return QVariant(QVariantList{decodeText(value.toString())});
    }
    return {};
}

// For an unsigned field the magnitude is written, so -0.5 becomes 1/2; a signed field gets -1/2.
QString rationalText(double value, bool isSigned)
{
    // A part left undefined (0/0, read as not-a-number) is written undefined again.
    if (std::isnan(value))
        return QStringLiteral("0/0");
    qint64 numerator = 0, denominator = 1;
    ExivMetadata::toRational(isSigned ? value : std::fabs(value), numerator, denominator, isSigned);
    return QStringLiteral("%1/%2").arg(numerator).arg(denominator);
}

// A single value becomes a list of one and an invalid value an empty list. For a string-list IPTC
// field, the empty list means the stored entries are removed and none are added.
QStringList stringsOf(const QVariant& value)
{
    QStringList list;
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        for (const QVariant& item : value.toList())
            list.append(item.toString());
    } else if (value.isValid()) {
        list.append(value.toString());
    }
    return list;
}

// A lone number is treated as a list of one, and an item that cannot be read as a number counts as
// 0.
QList<double> realsOf(const QVariant& value)
{
    QList<double> list;
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList())
            list.append(item.toDouble());
    } else if (value.isValid()) {
        list.append(value.toDouble());
    }
    return list;
}

// The text form the library's value parser takes for a field, or a null string when the value does
// not fit the field.
QString storedText(const MetadataMap::Field& field, const QVariant& value, bool isSignedRational)
{
    bool ok = true;
    switch (field.kind) {
    case Kind::Integer: {
        const qint64 number = value.toLongLong(&ok);
        if (!ok) {
            // Text such as "2.7" fails as an integer, is read as a real and loses its fraction,
            // giving 2.
            const double real = value.toDouble(&ok);
            return ok ? QString::number(qint64(real)) : QString();
        }
        return QString::number(number);
    }
    case Kind::Real: {
        const double real = value.toDouble(&ok);
        // A lone undefined value is refused, whereas in a list it is written as 0/0 so that the
        // items after it keep their positions.
        if (!ok || !std::isfinite(real))
            return {};
        return rationalText(real, isSignedRational);
    }
    case Kind::String:
    case Kind::Comment:
        return value.toString();
    case Kind::IntegerList: {
        QStringList parts;
        for (double item : realsOf(value))
            parts.append(QString::number(qint64(item)));
        return parts.join(QLatin1Char(' '));
    }
    case Kind::RealList: {
        QStringList parts;
        for (double item : realsOf(value))
            parts.append(rationalText(item, isSignedRational));
        return parts.join(QLatin1Char(' '));
    }
    case Kind::GpsCoordinate: {
        // The sign is dropped because the stored parts are unsigned; write() expresses it through
        // the reference letter when the caller gave none.
        const double degrees = std::fabs(value.toDouble(&ok));
        if (!ok || !std::isfinite(degrees) || degrees > 360)
            return {};
        // 52.51 splits into 52 degrees, floor(30.6) = 30 minutes and 0.6 * 60 = 36 seconds,
        // written "52/1 30/1 36000000/1000000". Seconds keep six decimals, and rounding them hides
        // the tiny errors of the subtractions.
        const double whole = std::floor(degrees);
        const double minutes = std::floor((degrees - whole) * 60);
        const double seconds = ((degrees - whole) * 60 - minutes) * 60;
        return QStringLiteral("%1/1 %2/1 %3/1000000")
            .arg(qint64(whole))
            .arg(qint64(minutes))
            .arg(qint64(std::llround(seconds * 1000000)));
    }
    // "09:05:07.50" becomes "9/1 5/1 750/100"; hundredths match the two decimals readValue()
    // prints.
    case Kind::GpsTime: {
        const QStringList parts = value.toString().split(QLatin1Char(':'));
        if (parts.size() != 3)
            return {};
        return QStringLiteral("%1/1 %2/1 %3/100")
            .arg(parts[0].toInt())
            .arg(parts[1].toInt())
            .arg(qint64(std::llround(parts[2].toDouble() * 100)));
    }
    case Kind::IptcDate: {
        QString digits = value.toString();
        // Removing both separators accepts YYYY-MM-DD, YYYY:MM:DD and YYYYMMDD alike. Just the
        // length is checked here; whether the characters form a date is left to the parser.
        digits.remove(QLatin1Char('-')).remove(QLatin1Char(':'));
        if (digits.size() != 8)
            return {};
        return digits.left(4) + QLatin1Char('-') + digits.mid(4, 2) + QLatin1Char('-') + digits.mid(6, 2);
    }
    case Kind::IptcTime: {
        QString text = value.toString();
        text.remove(QLatin1Char(':'));
        if (text.size() < 6)
            return {};
        QString result = text.left(2) + QLatin1Char(':') + text.mid(2, 2) + QLatin1Char(':') + text.mid(4, 2);
        const QString zone = text.mid(6);
        // A zone is a sign and four digits, so "123000+0100" becomes "12:30:00+01:00". A remainder
        // of any other length is replaced by a zero offset.
        if (zone.size() == 5)
            result += zone.left(3) + QLatin1Char(':') + zone.mid(3);
        else
            result += QStringLiteral("+00:00");
        return result;
    }
    case Kind::StringList:
        // Used for EXIF fields, which hold one value per key; writeIptcField() bypasses this and
        // stores each string as its own dataset.
        return stringsOf(value).join(QLatin1Char(' '));
    }
    return {};
}

bool isAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

// A value can be refused twice: by storedText() when it does not fit the kind, and by Exiv2's
// parser when the text does not fit the tag's type. The container is touched only in the last
// statement, so a refused value leaves the existing entry as it was.
void writeExifField(const MetadataMap::Field& field, const QVariant& value, Exiv2::ExifData& exif)
{
    // The GPS version is four bytes; callers often give just "2, 2".
    if (qstrcmp(field.storedKey, "Exif.GPSInfo.GPSVersionID") == 0 && value.typeId() == QMetaType::QVariantList &&
        value.toList().size() < 4) {
        QVariantList padded = value.toList();
        // {2, 2} becomes {2, 2, 0, 0}. The recursive call then sees four items and passes this
        // block by.
        while (padded.size() < 4)
            padded.append(0);
        writeExifField(field, padded, exif);
        return;
    }
    const Exiv2::ExifKey key(field.storedKey);
    // The type comes from the tag's definition, not from the value: it decides whether a real
    // keeps its sign and which parser reads the text.
    const Exiv2::TypeId type = key.defaultTypeId();
    QString text = storedText(field, value, type == Exiv2::signedRational);
    // Tests for null, not for empty: an empty text is a value and goes on to the parser.
    if (text.isNull()) {
        foundation::logMessage("Metadata value for %@ %@ is not usable: %@",
                               {QString::fromLatin1(field.dictionary), QString::fromLatin1(field.key), value});
        return;
    }
    // The comment parser takes the character set from this prefix instead of keeping it as text.
    // readValue() removes the prefix through comment().
    if (field.kind == Kind::Comment)
        text = (isAscii(text) ? QStringLiteral("charset=Ascii ") : QStringLiteral("charset=Unicode ")) + text;
    Exiv2::Value::AutoPtr stored = Exiv2::Value::create(type == Exiv2::invalidTypeId ? Exiv2::asciiString : type);
    if (stored->read(text.toStdString()) != 0) {
        foundation::logMessage("Metadata value for %@ %@ is not usable: %@",
                               {QString::fromLatin1(field.dictionary), QString::fromLatin1(field.key), value});
        return;
    }
    // operator[] finds the existing entry or creates one, so the key is replaced, not doubled.
    // setValue() keeps a copy; `stored` still owns and frees its own value.
    exif[field.storedKey].setValue(stored.get());
}

// A dataset may occur several times, so the old entries are removed as a group before the new ones
// are added. The removal comes before the value is checked: unlike in writeExifField(), a refused
// value leaves the field absent.
void writeIptcField(const MetadataMap::Field& field, const QVariant& value, Exiv2::IptcData& iptc)
{
    const Exiv2::IptcKey key(field.storedKey);
    // Erasing invalidates iterators, hence a fresh search after each removal until no entry
    // matches.
    for (auto it = iptc.findKey(key); it != iptc.end(); it = iptc.findKey(key))
        iptc.erase(it);
    const QStringList items = field.kind == Kind::StringList ? stringsOf(value) : QStringList{storedText(field, value, false)};
    const Exiv2::TypeId type = Exiv2::IptcDataSets::dataSetType(key.tag(), key.record());
    for (const QString& item : items) {
        if (item.isNull())
            continue;
        Exiv2::Value::AutoPtr stored = Exiv2::Value::create(type);
        if (stored->read(item.toStdString()) != 0) {
            foundation::logMessage("Metadata value for %@ %@ is not usable: %@",
                                   {QString::fromLatin1(field.dictionary), QString::fromLatin1(field.key), value});
            continue;
        }
        iptc.add(key, stored.get());
    }
}
}  // namespace

void ExivMetadata::initialize()
{
    static std::once_flag once;
    // Threads arriving during set-up wait here until it ends. The exception is caught inside the
    // lambda because one escaping from it would leave the flag unset, and the next call would run
    // the set-up again.
    std::call_once(once, [] {
        try {
            Exiv2::XmpParser::initialize();
            // Exiv2 prints its warnings to standard error by default; failures are reported
            // through this program's log instead.
            Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        } catch (const std::exception& error) {
            foundation::logMessage("Metadata library set-up failed: %@", {QString::fromLocal8Bit(error.what())});
        }
    });
}

// Collects fields in local dictionaries and inserts them at the end. A dictionary of the same name
// already in `properties` is therefore replaced as a whole, not merged, and one without a readable
// field is not added. The try block sits inside the loop so that a field that throws costs only
// itself.
void ExivMetadata::read(const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc, QVariantMap& properties)
{
    QMap<QString, QVariantMap> dictionaries;
    for (const MetadataMap::Field& field : MetadataMap::fields()) {
        try {
            QVariant result;
            if (qstrncmp(field.storedKey, "Iptc.", 5) == 0) {
                const Exiv2::IptcKey key(field.storedKey);
                QVariantList items;
                for (auto it = iptc.begin(); it != iptc.end(); ++it) {
                    // The record must match too, since dataset numbers are unique only within a
                    // record.
                    if (it->tag() == key.tag() && it->record() == key.record())
                        items.append(readValue(field, it->value()));
                }
                if (items.isEmpty())
                    continue;
                if (field.kind == Kind::StringList) {
                    // Three keyword datasets arrive as three lists of one and leave as one list of
                    // three.
                    QVariantList flat;
                    for (const QVariant& item : items)
                        flat.append(item.toList());
                    result = flat;
                } else {
                    // For a single-valued field that occurs more than once, the first occurrence
                    // counts.
                    result = items.first();
                }
            } else {
                const auto it = exif.findKey(Exiv2::ExifKey(field.storedKey));
                if (it == exif.end())
                    continue;
                result = readValue(field, it->value());
            }
            if (result.isValid())
                dictionaries[QString::fromLatin1(field.dictionary)].insert(QString::fromLatin1(field.key), result);
        } catch (const std::exception& error) {
            foundation::logMessage("Metadata field %@ could not be read: %@",
                                   {QString::fromLatin1(field.storedKey), QString::fromLocal8Bit(error.what())});
        }
    }
    for (auto it = dictionaries.cbegin(); it != dictionaries.cend(); ++it)
        properties.insert(it.key(), it.value());
}

void ExivMetadata::write(const QVariantMap& properties, Exiv2::ExifData& exif, Exiv2::IptcData& iptc)
{
    bool wroteIptc = false;
    for (const char* dictionaryName : MetadataMap::dictionaries()) {
        const QVariant entry = properties.value(QString::fromLatin1(dictionaryName));
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap dictionary = entry.toMap();
        for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
            const MetadataMap::Field* field = MetadataMap::fieldForKey(QString::fromLatin1(dictionaryName), it.key());
            if (!field || !field->writable)
                continue;  // keys of other vocabularies (the host's own) have no place in the file
            try {
                if (qstrncmp(field->storedKey, "Iptc.", 5) == 0) {
                    writeIptcField(*field, it.value(), iptc);
                    // Set even when the field was only cleared; it leads to the character set
                    // entry being written below.
                    wroteIptc = true;
                } else {
                    writeExifField(*field, it.value(), exif);
                }
            } catch (const std::exception& error) {
                foundation::logMessage("Metadata field %@ could not be written: %@",
                                       {QString::fromLatin1(field->storedKey), QString::fromLocal8Bit(error.what())});
            }
        }
        // A signed coordinate without its hemisphere keeps its sign through the reference letter.
        if (qstrcmp(dictionaryName, kPropertyGPSDictionary) == 0) {
            const struct {
                const char* value;
                const char* ref;
                const char* positive;
                const char* negative;
            } pairs[] = {{kPropertyGPSLatitude, kPropertyGPSLatitudeRef, "N", "S"},
                         {kPropertyGPSLongitude, kPropertyGPSLongitudeRef, "E", "W"}};
            for (const auto& pair : pairs) {
                // A reference given by the caller is left alone. Without one, a latitude of -33.5
                // is stored as 33 degrees 30 minutes with "S"; zero counts as positive and gets
                // "N" or "E".
                if (!dictionary.contains(QLatin1String(pair.value)) || dictionary.contains(QLatin1String(pair.ref)))
                    continue;
                const bool negative = dictionary.value(QLatin1String(pair.value)).toDouble() < 0;
                // MetadataMap must keep an entry for each reference key named in the table above.
                const MetadataMap::Field* ref = MetadataMap::fieldForKey(QString::fromLatin1(dictionaryName),
                                                                         QString::fromLatin1(pair.ref));
                writeExifField(*ref, QString::fromLatin1(negative ? pair.negative : pair.positive), exif);
            }
        }
    }
    // This has to come after the dictionaries: it overwrites the orientation that "{TIFF}" may
    // just have stored.
    const QVariant orientation = properties.value(QString::fromLatin1(kPropertyOrientation));
    if (orientation.isValid()) {
        try {
            writeExifField(*MetadataMap::fieldForKey(QString::fromLatin1(kPropertyTIFFDictionary),
                                                     QString::fromLatin1(kPropertyOrientation)),
                           orientation, exif);
        } catch (const std::exception& error) {
            foundation::logMessage("Metadata field %@ could not be written: %@",
                                   {QStringLiteral("Orientation"), QString::fromLocal8Bit(error.what())});
        }
    }
    if (wroteIptc) {
        try {
            // Text is written as UTF-8, and the envelope says so.
            Exiv2::StringValue charset("\x1b%G");
            const Exiv2::IptcKey key("Iptc.Envelope.CharacterSet");
            // An earlier character set entry is removed first, so the envelope ends up with a
            // single one.
            for (auto it = iptc.findKey(key); it != iptc.end(); it = iptc.findKey(key))
                iptc.erase(it);
            iptc.add(key, &charset);
        } catch (const std::exception&) {
        }
    }
}

// Takes the largest offset plus byte count, not the last pair, because strips may lie in the file
// in any order: 100 bytes at 500 and 50 bytes at 8 give 600. If a lookup throws, the end found so
// far is returned.
qint64 ExivMetadata::tiffDataEnd(const Exiv2::ExifData& exif)
{
    qint64 end = 0;
    const char* pairs[][2] = {{"Exif.Image.StripOffsets", "Exif.Image.StripByteCounts"},
                              {"Exif.Image.TileOffsets", "Exif.Image.TileByteCounts"}};
    try {
        for (const auto& pair : pairs) {
            const auto offsets = exif.findKey(Exiv2::ExifKey(pair[0]));
            const auto counts = exif.findKey(Exiv2::ExifKey(pair[1]));
            if (offsets == exif.end() || counts == exif.end())
                continue;
            // Offsets and counts belong together by index; when the lists differ in length, the
            // surplus entries are ignored.
            const long n = std::min(offsets->count(), counts->count());
            for (long i = 0; i < n; ++i)
                end = std::max(end, qint64(offsets->toLong(i)) + qint64(counts->toLong(i)));
        }
    } catch (const std::exception&) {
    }
    return end;
}

void ExivMetadata::toRational(double value, qint64& numerator, qint64& denominator, bool isSigned)
{
    // These defaults are the result for infinities and not-a-number: 0/1.
    numerator = 0;
    denominator = 1;
    if (!std::isfinite(value))
        return;
    const double magnitude = std::fabs(value);
    const double sign = value < 0 && isSigned ? -1 : 1;
    // Signed parts are 32-bit signed numbers, unsigned parts reach 2^32 - 1.
    const qint64 largest = isSigned ? 2147483647 : 4294967295;
    // Too large values are clamped: 1e10 becomes 4294967295/1 in an unsigned field and
    // 2147483647/1 in a signed one.
    if (magnitude >= double(largest)) {
        numerator = qint64(sign * double(largest));
        return;
    }
    // Best rational approximation by continued fractions, with terms that fit the 32-bit fields.
    qint64 h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    double x = magnitude;
    // h1/k1 is the newest fraction and h0/k0 the one before it. For 2.5 the first pass gives 2/1
    // and leaves 0.5, so x becomes 2; the second gives (2 * 2 + 1)/(2 * 1 + 0) = 5/2 and stops.
    for (int i = 0; i < 32; ++i) {
        const double a = std::floor(x);
        const qint64 h2 = qint64(a) * h1 + h0;
        const qint64 k2 = qint64(a) * k1 + k0;
        // The next fraction would not fit the field, so the last one that did is kept.
        if (h2 > largest || k2 > largest)
            break;
        h0 = h1, h1 = h2, k0 = k1, k1 = k2;
        // Stopping at this tolerance keeps rounding noise in x from adding huge, meaningless
        // terms. It also means that magnitudes up to 1e-9 come out as 0/1.
        if (std::fabs(double(h1) / double(k1) - magnitude) <= 1e-9 * std::max(1.0, magnitude))
            break;
        const double fraction = x - a;
        if (fraction < 1e-12)
            break;
        x = 1 / fraction;
    }
    if (k1 == 0) {
        numerator = qint64(sign * std::llround(magnitude));
        return;
    }
    numerator = qint64(sign) * h1;
    denominator = k1;
}

}  // namespace imageio
