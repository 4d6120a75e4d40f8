/*
 * Prints strings in quotes and sends maps and lists through the QVariant overload, which uses
 * QDebug's text.
 */
#pragma once
// Readable failure messages for Qt values in these tests.
#include <QDebug>
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant& value, std::ostream* out)
{
    QString text;
    // The temporary QDebug has written into text by the end of this statement, before text is
    // read.
    QDebug(&text).nospace() << value;
    *out << text.toStdString();
}

inline void PrintTo(const QVariantMap& map, std::ostream* out)
{
    PrintTo(QVariant(map), out);
}

inline void PrintTo(const QVariantList& list, std::ostream* out)
{
    PrintTo(QVariant(list), out);
}
