#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace testsupport {
// The folder of committed test fixtures (tests/fixtures).
QString fixturesDir();
QString fixturePath(const QString& name);
// exiftool as an independent reader: numeric values (-n), tags keyed by group ("GPS:GPSLatitude").
// More arguments (tag names, options) go before the path.
QJsonObject exiftool(const QString& path, const QStringList& arguments = {"-n"});
// Points the XDG data and configuration folders (the product folder, preference domains) at a
// temporary folder for the rest of the run, so no test reads or writes the user's own files.
void usePrivateUserFolders();
}  // namespace testsupport
