#pragma once
// Property lists as QVariant values, read from the XML and binary forms and written as XML.
//
// Value kinds: dictionary QVariantMap, array QVariantList, string QString, integer qint64,
// boolean bool, data QByteArray, date QDateTime (UTC), and reals as float or double.
//
// Reals: the file forms carry no reliable single/double distinction (XML has one <real> element),
// so a real is read as float exactly when its value survives the trip through single precision
// unchanged, and as double otherwise. A float written is the float's own value, so it reads back as
// the same float; a double that is not a single-precision value reads back as the same double; a
// double that happens to be one (0.5, 2.0) reads back as an equal float. No value ever changes, and
// readers convert with toFloat()/toDouble() rather than testing the type.
//
// Dates are written to the whole second (the XML form has no fractions) and must lie within the
// range of the format's 32-bit seconds around 2001-01-01.
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace foundation {

// Files larger than this are not read.
constexpr qint64 kPropertyListMaximumFileSize = 64 * 1024 * 1024;
// Dictionaries and arrays nested deeper than this are refused when reading and when writing.
constexpr int kPropertyListMaximumDepth = 256;
// A binary property list can refer to one object many times; its expanded form must stay below this
// many values.
constexpr qint64 kPropertyListMaximumValueCount = 4 * 1024 * 1024;

// Reads an XML or binary property-list file. A missing, oversize, too deeply nested or malformed
// file gives an invalid QVariant and one log line (none for a missing file); with `problem`, the
// line's text goes there instead of the log (empty when the value was read or the file is missing).
QVariant readPropertyListFile(const QString& path, QString* problem = nullptr);
// The same for bytes in memory.
QVariant propertyListFromData(const QByteArray& data, QString* problem = nullptr);

// The XML form of a value; empty (and logged) when the value holds something a property list cannot
// (an unknown type, a null value, an integer above the signed 64-bit range, a date out of range).
QByteArray xmlDataFromPropertyList(const QVariant& plist);
// Writes the XML form atomically (see writeFileAtomically); false leaves any old file as it was.
bool writePropertyListFile(const QVariant& plist, const QString& path);

}  // namespace foundation
