#pragma once
// Helpers of the host tests: fixture photos, checksums and an independent metadata reader.
#include <QByteArray>
#include <QList>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace hosttest {
// A fixture under tests/fixtures ("imageio/photo.jpg").
QString fixture(const QString& name);
// The SHA-256 of a file's bytes (empty when it cannot be read).
QByteArray checksum(const QString& path);
// exiftool's reading of a file, numbers as numbers, keys "Group:Tag" ("EXIF:ExposureTime",
// "Composite:GPSLatitude").
QJsonObject exiftool(const QString& path);
// The environment `orvelle` runs in for the functions below.
QProcessEnvironment orvelleEnvironment(const QString& pluginDir, const QString& home);
// Runs the `orvelle` program with its settings folders under `home`, offscreen, with the plug-in
// modules of `pluginDir` (the real ones when empty); answers the exit status.
int runOrvelle(const QStringList& arguments, const QString& pluginDir, const QString& home, QString* out, QString* err);
// The same with the real plug-ins and arguments given as bytes, which need not be UTF-8 text.
int runOrvelleWithBytes(const QList<QByteArray>& arguments, const QString& home, QString* out, QString* err);
}  // namespace hosttest
