#pragma once
#include <QString>
#include <ostream>

namespace testsupport {
// The folder of committed test fixtures (tests/fixtures).
QString fixturesDir();
QString fixturePath(const QString& name);
}  // namespace testsupport

// Test failures show QString values as text rather than as arrays of UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
