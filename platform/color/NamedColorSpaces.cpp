/*
 * Translates between stored colour space names and spaces by scanning one table from the top, so
 * adding a row serves the lookups in both directions. Profile descriptions are matched separately,
 * against two fixed texts, and the name shown to the user comes from the space itself and not from
 * the table.
 */
#include "NamedColorSpaces.h"

#include "foundation/Log.h"

namespace color {

namespace {
// Holds a maker function instead of a space, so a space is built only when a lookup needs it.
struct Entry {
    const char* name;
    gfx::ColorSpace (*make)();
};
// Order matters to nameOf, which answers the first match: the last two rows share a maker, so
// generic gray comes back as kGenericGray.
const Entry kEntries[] = {
    {NamedColorSpaces::kSRGB, &gfx::ColorSpace::sRGB},
    {NamedColorSpaces::kAdobeRGB1998, &gfx::ColorSpace::adobeRGB1998},
    {NamedColorSpaces::kGenericRGB, &gfx::ColorSpace::genericRGB},
    {NamedColorSpaces::kDisplayP3, &gfx::ColorSpace::displayP3},
    {NamedColorSpaces::kGenericGray, &gfx::ColorSpace::genericGray},
    {NamedColorSpaces::kGenericGrayGamma2_2, &gfx::ColorSpace::genericGray},
};
}  // namespace

QStringList NamedColorSpaces::names()
{
    QStringList result;
    for (const Entry& entry : kEntries)
        result.append(QString::fromLatin1(entry.name));
    return result;
}

gfx::ColorSpace NamedColorSpaces::colorSpaceWithName(const QString& name)
{
    for (const Entry& entry : kEntries) {
        if (name == QLatin1String(entry.name))
            return entry.make();
    }
    foundation::logMessage("Colour space name %@ is not known", {name});
    return {};
}

QByteArray NamedColorSpaces::profileWithName(const QString& name)
{
    for (const Entry& entry : kEntries) {
        if (name == QLatin1String(entry.name))
            return entry.make().iccProfile();
    }
    return {};
}

QString NamedColorSpaces::nameOf(const gfx::ColorSpace& space)
{
    if (space.isNull())
        return {};
    for (const Entry& entry : kEntries) {
        if (entry.make() == space)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

QString NamedColorSpaces::nameForProfileDescription(const QString& description)
{
    // The whole description must match exactly; "sRGB" alone gets an empty string.
    if (description == QLatin1String("Adobe RGB (1998)"))
        return QString::fromLatin1(kAdobeRGB1998);
    if (description == QLatin1String("sRGB IEC61966-2.1"))
        return QString::fromLatin1(kSRGB);
    return {};
}

QString NamedColorSpaces::localizedName(const gfx::ColorSpace& space)
{
    if (space.isNull())
        return {};
    // The profile's own description wins; the words below serve only spaces without one.
    const QString description = space.name();
    if (!description.isEmpty())
        return description;
    switch (space.model()) {
    case gfx::ColorSpace::Model::Gray:
        return QStringLiteral("Gray");
    case gfx::ColorSpace::Model::CMYK:
        return QStringLiteral("CMYK");
    case gfx::ColorSpace::Model::Lab:
        return QStringLiteral("Lab");
    case gfx::ColorSpace::Model::RGB:
        return QStringLiteral("RGB");
    default:
        return QStringLiteral("Unknown");
    }
}

}  // namespace color
