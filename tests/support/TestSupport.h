#pragma once
#include <QString>

namespace testsupport {
// The folder of committed test fixtures (tests/fixtures).
QString fixturesDir();
QString fixturePath(const QString& name);
}  // namespace testsupport
