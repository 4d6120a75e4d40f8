/*
 * Checks that color space names, built-in spaces and ICC profiles lead to one another. A table
 * drives the main test: a name yields a space, the space yields its name back, and the profile
 * fetched by the same name is parsed and must produce an equal space. The other tests pin what
 * falls outside the table: unknown input gives null or empty results, and profile descriptions map
 * to names by exact text.
 */
#include "color/NamedColorSpaces.h"
#include "color/ProfileInfo.h"

#include <gtest/gtest.h>

using namespace color;

namespace {

TEST(NamedColorSpaces, NamesGiveTheBuiltInSpacesAndBack)
{
    // A null shown text means the exact localized name is left open, as for the gray space, and it
    // just has to be non-empty. ICC signatures have four characters, so the RGB entry carries a
    // trailing space.
    const struct {
        const char* name;
        gfx::ColorSpace space;
        const char* shown;
        gfx::ColorSpace::Model model;
        const char* headerSpace;
    } cases[] = {
        {NamedColorSpaces::kSRGB, gfx::ColorSpace::sRGB(), "sRGB IEC61966-2.1", gfx::ColorSpace::Model::RGB, "RGB "},
        {NamedColorSpaces::kAdobeRGB1998, gfx::ColorSpace::adobeRGB1998(), "Adobe RGB (1998)",
            gfx::ColorSpace::Model::RGB, "RGB "},
        {NamedColorSpaces::kGenericRGB, gfx::ColorSpace::genericRGB(), "Generic RGB Profile",
            gfx::ColorSpace::Model::RGB, "RGB "},
        {NamedColorSpaces::kDisplayP3, gfx::ColorSpace::displayP3(), "Display P3", gfx::ColorSpace::Model::RGB, "RGB "},
        {NamedColorSpaces::kGenericGray, gfx::ColorSpace::genericGray(), nullptr, gfx::ColorSpace::Model::Gray, "GRAY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const gfx::ColorSpace space = NamedColorSpaces::colorSpaceWithName(QString::fromLatin1(c.name));
        // Stops here on a null space, since the comparisons below would then report follow-on
        // failures.
        ASSERT_FALSE(space.isNull());
        EXPECT_EQ(space, c.space);
        EXPECT_EQ(space.model(), c.model);
        EXPECT_EQ(NamedColorSpaces::nameOf(space), QString::fromLatin1(c.name));
        if (c.shown) {
            EXPECT_EQ(NamedColorSpaces::localizedName(space), QString::fromLatin1(c.shown));
        }
        EXPECT_FALSE(NamedColorSpaces::localizedName(space).isEmpty());
        // The built-in profile is a real ICC profile that reads back as the same space.
        const ProfileInfo info = ProfileInfo::fromData(NamedColorSpaces::profileWithName(QString::fromLatin1(c.name)));
        ASSERT_TRUE(info.isValid());
        EXPECT_EQ(ProfileInfo::fourCCString(info.dataColorSpace()), QString::fromLatin1(c.headerSpace));
        EXPECT_EQ(info.description(), space.name());
        EXPECT_EQ(info.colorSpace(), space);
    }
    EXPECT_TRUE(NamedColorSpaces::names().contains(QStringLiteral("kCGColorSpaceSRGB")));
}

TEST(NamedColorSpaces, UnknownNamesAndSpacesGiveNothing)
{
    EXPECT_TRUE(NamedColorSpaces::colorSpaceWithName(QStringLiteral("kCGColorSpaceNoSuchThing")).isNull());
    EXPECT_TRUE(NamedColorSpaces::profileWithName(QString()).isEmpty());
    EXPECT_TRUE(NamedColorSpaces::nameOf(gfx::ColorSpace()).isEmpty());
    EXPECT_TRUE(NamedColorSpaces::localizedName(gfx::ColorSpace()).isEmpty());
    // Device RGB holds the same values as sRGB but is not stored by a name of its own.
    EXPECT_TRUE(NamedColorSpaces::nameOf(gfx::ColorSpace::deviceRGB()).isEmpty());
}

// The lookup is an exact match: the short "sRGB" and a trailing space both miss. "Display P3"
// misses too, although the first table shows it as a localized name, so this mapping is narrower
// than the list of names.
TEST(NamedColorSpaces, InstalledProfilesWithTheStandardDescriptionsStandForTheNamedSpaces)
{
    EXPECT_EQ(NamedColorSpaces::nameForProfileDescription(QStringLiteral("sRGB IEC61966-2.1")),
        QStringLiteral("kCGColorSpaceSRGB"));
    EXPECT_EQ(NamedColorSpaces::nameForProfileDescription(QStringLiteral("Adobe RGB (1998)")),
        QStringLiteral("kCGColorSpaceAdobeRGB1998"));
    for (const char* other : {"sRGB", "Adobe RGB (1998) ", "Display P3", ""})
        EXPECT_TRUE(NamedColorSpaces::nameForProfileDescription(QString::fromLatin1(other)).isEmpty()) << other;
}

}  // namespace
