#pragma once
// Where the photo-sharing service lives and how this application identifies itself to it: the
// three base addresses (scheme and host) and the application key and shared secret. They are
// deployment settings, never built in: read from a settings file that only the user can read
// ($XDG_CONFIG_HOME/Orvelle/PhotoSharing.conf, "Name = value" lines, "#" comments) and from the
// environment, which wins over the file:
//   ORVELLE_FLICKR_API_BASE   APIBaseAddress    REST and upload endpoints
//   ORVELLE_FLICKR_AUTH_BASE  AuthBaseAddress   browser authorisation page
//   ORVELLE_FLICKR_WEB_BASE   WebBaseAddress    page for editing uploaded photos
//   ORVELLE_FLICKR_API_KEY    ApplicationKey
//   ORVELLE_FLICKR_SECRET     SharedSecret
// ORVELLE_FLICKR_SETTINGS names another settings file.
#include <QString>
#include <QUrl>
#include <optional>

struct FlickrSettings {
    QUrl apiBaseAddress;
    QUrl authBaseAddress;
    QUrl webBaseAddress;
    QString applicationKey;
    QString sharedSecret;

    static QString defaultSettingsPath();
    // The settings file (when there is one) overlaid with the environment. Nothing when a value is
    // missing or malformed, an address is not HTTPS (plain HTTP is taken for a loopback address
    // only), or the file can be read by anyone but its owner, the user: one log line says which
    // setting or what, never a secret's value.
    static std::optional<FlickrSettings> load();
    static std::optional<FlickrSettings> loadFromFile(const QString& path);
};
