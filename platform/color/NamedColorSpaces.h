#pragma once
// The colour spaces known by name, as presets store them ("kCGColorSpaceSRGB", ...), their built-in
// profiles, and the names under which a space is shown to the user.
#include "gfx/ColorSpace.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace color {

class NamedColorSpaces {
public:
    static constexpr const char* kSRGB = "kCGColorSpaceSRGB";
    static constexpr const char* kAdobeRGB1998 = "kCGColorSpaceAdobeRGB1998";
    static constexpr const char* kGenericRGB = "kCGColorSpaceGenericRGB";
    static constexpr const char* kDisplayP3 = "kCGColorSpaceDisplayP3";
    static constexpr const char* kGenericGray = "kCGColorSpaceGenericGray";
    static constexpr const char* kGenericGrayGamma2_2 = "kCGColorSpaceGenericGrayGamma2_2";

    // Every name colorSpaceWithName answers.
    static QStringList names();
    // The space of a name; null (with a log line) for a name this layer does not know.
    static gfx::ColorSpace colorSpaceWithName(const QString& name);
    // The built-in ICC profile of a named space; empty for an unknown name.
    static QByteArray profileWithName(const QString& name);
    // The name of a space that is one of the named ones (same profile), or an empty string.
    static QString nameOf(const gfx::ColorSpace& space);
    // The name that an installed profile with this description stands for: the sRGB and Adobe RGB (1998)
    // profiles every system ships are taken as the named spaces. Empty for other descriptions.
    static QString nameForProfileDescription(const QString& description);
    // What the user sees for a space: its profile description, or the kind of space when the profile has
    // none; empty for a null space.
    static QString localizedName(const gfx::ColorSpace& space);
};

}  // namespace color
