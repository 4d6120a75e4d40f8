/*
 * Checks how colour profiles are obtained by name, by file path and as a list of choices, and
 * which of them yield a space to draw in. Named spaces are looked up directly, while the file
 * cases write small ICC profiles into a temporary folder and open them from disk. Where a refusal
 * is expected the log is captured too, so the wording of the messages is part of what is checked.
 * The list test mixes both sources, because files and named spaces have to be filtered and merged
 * together.
 */
#include <gtest/gtest.h>

#include "CSProfile.h"

#include <QTemporaryDir>

#include "LogCapture.h"
#include "ProfileTestSupport.h"
#include "color/NamedColorSpaces.h"

using profiletest::Kind;
using profiletest::makeProfile;
using profiletest::writeProfile;

namespace {

// Keeps the order of the list, one text for one entry, so an index found among the names is also
// valid for the profiles.
QStringList descriptions(const QList<std::shared_ptr<CSProfile>>& list)
{
    QStringList result;
    for (const auto& profile : list)
        result << profile->description();
    return result;
}

}  // namespace

TEST(CSProfile, KindsOfProfile)
{
    const auto original = CSProfile::profileOriginal();
    EXPECT_EQ(original->colorSpaceName(), QLatin1String(kIFColorSpaceOriginal));
    EXPECT_EQ(original->description(), QStringLiteral("Use Source Profile"));
    EXPECT_EQ(original->deviceClass(), CSProfile::kClassOutput);
    EXPECT_EQ(original->dataColorSpace(), 0u);
    EXPECT_TRUE(original->path().isEmpty());

    const auto srgb = CSProfile::profileWithColorSpaceName(QString::fromLatin1(color::NamedColorSpaces::kSRGB));
    // Stops the test on a null result, since the following lines dereference it.
    ASSERT_TRUE(srgb);
    EXPECT_EQ(srgb->colorSpaceName(), QLatin1String(color::NamedColorSpaces::kSRGB));
    EXPECT_EQ(srgb->description(), QStringLiteral("sRGB IEC61966-2.1"));
    EXPECT_EQ(srgb->dataColorSpace(), CSProfile::kSpaceRGB);
    EXPECT_EQ(srgb->colorspace(), gfx::ColorSpace::sRGB());

    const auto adobe = CSProfile::profileWithColorSpaceName(QString::fromLatin1(color::NamedColorSpaces::kAdobeRGB1998));
    ASSERT_TRUE(adobe);
    EXPECT_EQ(adobe->description(), QStringLiteral("Adobe RGB (1998)"));
    EXPECT_FALSE(adobe->isEqual(*srgb));
    // Two separate lookups of one name have to compare equal, whether or not they return the same
    // object.
    EXPECT_TRUE(srgb->isEqual(*CSProfile::profileWithColorSpaceName(QString::fromLatin1(color::NamedColorSpaces::kSRGB))));
}

TEST(CSProfile, SpacesThatCannotDrawAreRefusedWithAWarning)
{
    // Has to exist before the first colorspace() call, because the comparison below expects both
    // warnings in call order.
    testsupport::LogCapture log;
    // The pseudo-profile has no file: no colour space.
    EXPECT_TRUE(CSProfile::profileOriginal()->colorspace().isNull());
    // A grey space has fewer than three components.
    const auto gray = CSProfile::profileWithColorSpaceName(QString::fromLatin1(color::NamedColorSpaces::kGenericGray));
    // The grey profile itself is found; only its drawing space is refused.
    ASSERT_TRUE(gray);
    EXPECT_TRUE(gray->colorspace().isNull());
    EXPECT_EQ(log.captured(),
              QStringList({QStringLiteral("Warning: Use Source Profile colorspace is nil"),
                           QStringLiteral("Warning: Generic Gray Gamma 2.2 Profile colorspace doensn't have enought bits/pixel.")}));

    // Empties the capture so the next comparison sees just the line of the failed lookup.
    log.clear();
    EXPECT_EQ(CSProfile::profileWithColorSpaceName(QStringLiteral("kCGColorSpaceNoSuchSpace")), nullptr);
    EXPECT_EQ(log.captured(), QStringList(QStringLiteral("initWithColorSpaceName: 'kCGColorSpaceNoSuchSpace' invalid colorspace name.")));
}

TEST(CSProfile, ProfileFilePathsKeepTheirEscapes)
{
    // Removes the files when the test ends. Declared first, it is destroyed last, after the
    // profiles opened from it.
    QTemporaryDir folder;
    // Folder and file name both hold a space, to give the escaping something to change. An empty
    // result means the file was not written.
    const QString file = writeProfile(folder.path() + QStringLiteral("/My Profiles/Studio Print.icc"),
                                      makeProfile("Studio Print", cmsSigOutputClass));
    ASSERT_FALSE(file.isEmpty());

    const auto profile = CSProfile::profileWithPath(file);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->colorSpaceName(), QLatin1String(kIFColorSpacePlatform));
    EXPECT_EQ(profile->deviceClass(), CSProfile::kClassOutput);
    EXPECT_EQ(profile->description(), QStringLiteral("Studio Print"));
    // path() holds the escaped form with %20 for a space, while filePath() gives the plain one.
    // Just the end is compared, as the temporary folder differs from run to run.
    EXPECT_TRUE(profile->path().endsWith(QStringLiteral("/My%20Profiles/Studio%20Print.icc"))) << profile->path().toStdString();
    EXPECT_FALSE(profile->colorspace().isNull());

    // The escaped text a preset stores opens the same file again.
    const auto again = CSProfile::profileWithPath(profile->path());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->filePath(), file);
    EXPECT_TRUE(again->isEqual(*profile));

    // An empty path, a file that does not exist and a folder are all refused with null.
    for (const QString& bad : {QString(), folder.path() + QStringLiteral("/missing.icc"), folder.path()})
        EXPECT_EQ(CSProfile::profileWithPath(bad), nullptr) << bad.toStdString();
}

TEST(CSProfile, TheListOfChoices)
{
    QTemporaryDir folder;
    const QString root = folder.path();
    // Two copies of the usual sRGB profile, one in a folder whose name holds a space.
    writeProfile(root + QStringLiteral("/a-srgb.icc"), makeProfile("sRGB IEC61966-2.1", cmsSigDisplayClass));
    writeProfile(root + QStringLiteral("/Vendor Profiles/b-srgb.icc"), makeProfile("sRGB IEC61966-2.1", cmsSigDisplayClass));
    // This file and the next two are left out for different reasons: grey data, CMYK data despite
    // the accepted output class, and the input class.
    writeProfile(root + QStringLiteral("/c-gray.icc"), makeProfile("Test Gray", cmsSigDisplayClass, Kind::Gray));
    writeProfile(root + QStringLiteral("/d-cmyk.icc"), makeProfile("Test CMYK", cmsSigOutputClass, Kind::CMYK));
    writeProfile(root + QStringLiteral("/e-scanner.icc"), makeProfile("Test Scanner", cmsSigInputClass));
    const QString printer =
        writeProfile(root + QStringLiteral("/Vendor Profiles/f-printer.icc"), makeProfile("Test Printer", cmsSigOutputClass));
    writeProfile(root + QStringLiteral("/g-display.icc"), makeProfile("Test Display", cmsSigDisplayClass));

    const auto list = CSProfile::arrayOfAllProfiles({root});
    const QStringList names = descriptions(list);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("Use Source Profile"));
    // Three sources carry this description, the two files and the named space, and they have to
    // merge into one entry.
    EXPECT_EQ(names.count(QStringLiteral("sRGB IEC61966-2.1")), 1) << names.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Adobe RGB (1998)")));
    EXPECT_TRUE(names.contains(QStringLiteral("Test Printer")));
    EXPECT_TRUE(names.contains(QStringLiteral("Test Display")));
    for (const char* refused : {"Test Gray", "Test CMYK", "Test Scanner", "Generic Gray Gamma 2.2 Profile"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(refused))) << refused;
    // Skips the pseudo-profile, whose data colour space is 0 and not RGB.
    for (const auto& profile : list.mid(1)) {
        EXPECT_EQ(profile->dataColorSpace(), CSProfile::kSpaceRGB);
        EXPECT_TRUE(profile->isOutputDisplayClass());
    }
    // The sRGB entry is the named space; the printer is stored by its escaped path.
    const auto srgb = list[names.indexOf(QStringLiteral("sRGB IEC61966-2.1"))];
    EXPECT_EQ(srgb->colorSpaceName(), QLatin1String(color::NamedColorSpaces::kSRGB));
    const auto printerEntry = list[names.indexOf(QStringLiteral("Test Printer"))];
    EXPECT_EQ(printerEntry->colorSpaceName(), QLatin1String(kIFColorSpacePlatform));
    EXPECT_EQ(printerEntry->filePath(), printer);
    EXPECT_TRUE(printerEntry->path().contains(QStringLiteral("Vendor%20Profiles")));

    // With nothing installed the list still starts with the pseudo-profile.
    const auto bare = CSProfile::arrayOfAllProfiles({root + QStringLiteral("/none")});
    EXPECT_EQ(bare.first()->description(), QStringLiteral("Use Source Profile"));
}
