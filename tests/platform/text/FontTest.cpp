/*
 * Resolves fonts by PostScript name, converts them between families, faces and sizes, and maps Qt
 * fonts back to installed faces. The expected names and metrics need the DejaVu families to be
 * installed. Two kinds of lookup are contrasted: Font::withName falls back to a near face and
 * reports that through isExactMatch, while the FontManager lookups by family or face return an
 * empty optional when nothing fits. One test runs the fallback from several threads at once and
 * compares it with a later lookup on one thread.
 */
#include "text/Font.h"
#include "text/FontManager.h"

#include <QFontMetricsF>
#include <thread>
#include <gtest/gtest.h>

using text::Font;
using text::FontFace;
using text::FontManager;

TEST(Font, InstalledPostScriptNameResolvesExactly)
{
    const Font font = Font::withName(QStringLiteral("DejaVuSans-Bold"), 24);
    ASSERT_FALSE(font.isNull());
    EXPECT_TRUE(font.isExactMatch());
    EXPECT_EQ(font.postScriptName(), QStringLiteral("DejaVuSans-Bold"));
    EXPECT_EQ(font.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(font.face().isBold());
    EXPECT_FALSE(font.face().isItalic());
    EXPECT_EQ(font.pointSize(), 24);
    // Qt renders the very face fontconfig named, at 24 pixels for 24 units.
    const QRawFont raw = font.rawFont();
    // The raw font is asked for its own names, so a silent substitution by Qt would show here even
    // if the Font object reports the right face.
    EXPECT_EQ(raw.familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(raw.styleName(), QStringLiteral("Bold"));
    EXPECT_DOUBLE_EQ(raw.pixelSize(), 24.0);
}

TEST(Font, MetricsAreInUserUnitsAndScaleWithSize)
{
    const Font small = Font::withName(QStringLiteral("DejaVuSans"), 10);
    // Changing the size keeps the face and also the name first asked for, which the two checks
    // below compare.
    const Font large = small.withSize(30);
    EXPECT_EQ(large.postScriptName(), small.postScriptName());
    EXPECT_EQ(large.requestedName(), QStringLiteral("DejaVuSans"));
    // DejaVu Sans: ascender 1901/2048 and descender 483/2048 of the em.
    EXPECT_NEAR(small.ascent(), 10 * 1901.0 / 2048, 0.02);
    // At size 10 this is about 2.36 units, and the ascent about 9.28.
    EXPECT_NEAR(small.descent(), 10 * 483.0 / 2048, 0.02);
    // The tolerance is wider than above because any rounding in the small font's value is
    // multiplied by three.
    EXPECT_NEAR(large.ascent(), 3 * small.ascent(), 0.05);
    EXPECT_NEAR(large.descent(), 3 * small.descent(), 0.05);
    EXPECT_GE(small.leading(), 0);
    EXPECT_GT(small.underlineThickness(), 0);
    // A size of 0 or less is the default 12 points.
    EXPECT_EQ(Font::withName(QStringLiteral("DejaVuSans"), 0).pointSize(), 12);
    EXPECT_NE(small, large);
    // Equality does not depend on how a font was made: one derived with withSize equals one looked
    // up directly at that size.
    EXPECT_EQ(large, Font::withName(QStringLiteral("DejaVuSans"), 30));
}

TEST(Font, MissingNamesFallBackToTheNearestFaceByTraits)
{
    struct Case {
        const char* name;
        bool bold;
        bool italic;
        const char* family;  // expected family when an installed family is named, else null
    };
    // The traits are read from the name, so Black counts as bold and Oblique as italic. Where the
    // family is null the choice of family is left open and just the traits must match; the empty
    // name must still give a regular face.
    const Case cases[] = {
        {"NoSuchFont-BoldItalic", true, true, nullptr},
        {"Helvetica-Bold", true, false, nullptr},
        {"ArialMT", false, false, nullptr},
        {"LucidaGrande", false, false, nullptr},
        {"TimesNewRomanPS-BoldItalicMT", true, true, nullptr},
        {"", false, false, nullptr},
        {"DejaVuSans-Black", true, false, "DejaVu Sans"},  // no Black face: the family's boldest kin
        {"DejaVuSerif-Oblique", false, true, "DejaVu Serif"},
        {"DejaVuSansMono-BoldItalic", true, true, "DejaVu Sans Mono"},
    };
    for (const Case& c : cases) {
        const Font font = Font::withName(QString::fromLatin1(c.name), 18);
        ASSERT_FALSE(font.isNull()) << c.name;
        // Holds for the DejaVu rows too: the family is installed, but no face has exactly the
        // requested name.
        EXPECT_FALSE(font.isExactMatch()) << c.name;
        EXPECT_EQ(font.requestedName(), QString::fromLatin1(c.name));
        EXPECT_FALSE(font.postScriptName().isEmpty()) << c.name;
        EXPECT_EQ(font.face().isBold(), c.bold) << c.name << " -> " << font.postScriptName().toStdString();
        EXPECT_EQ(font.face().isItalic(), c.italic) << c.name << " -> " << font.postScriptName().toStdString();
        if (c.family) {
            EXPECT_EQ(font.familyName(), QString::fromLatin1(c.family)) << c.name;
        }
        EXPECT_GT(font.ascent(), 0) << c.name;
        EXPECT_TRUE(font.rawFont().isValid()) << c.name;
    }
}

TEST(Font, ConversionsKeepTraitsAndRefuseWhatIsNotInstalled)
{
    FontManager& fm = FontManager::shared();
    const Font boldOblique = Font::withName(QStringLiteral("DejaVuSans-BoldOblique"), 20);
    // The target family calls its slanted face Italic and not Oblique, so the match has to go by
    // traits and not by the style's name.
    const auto serif = fm.convertFontToFamily(boldOblique, QStringLiteral("DejaVu Serif"));
    ASSERT_TRUE(serif.has_value());
    EXPECT_EQ(serif->postScriptName(), QStringLiteral("DejaVuSerif-BoldItalic"));
    EXPECT_EQ(serif->pointSize(), 20);
    EXPECT_FALSE(fm.convertFontToFamily(boldOblique, QStringLiteral("No Such Family")).has_value());

    // Here the named face wins over the old traits: the bold of the source is dropped and its size
    // kept.
    const auto face = fm.convertFontToFace(boldOblique, QStringLiteral("DejaVuSerif-Italic"));
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(face->postScriptName(), QStringLiteral("DejaVuSerif-Italic"));
    EXPECT_EQ(face->pointSize(), 20);
    EXPECT_FALSE(fm.convertFontToFace(boldOblique, QStringLiteral("Nope-Bold")).has_value());
    // Unlike Font::withName, this lookup has no fallback, so an unknown name gives an empty
    // optional.
    EXPECT_FALSE(fm.fontWithPostScriptName(QStringLiteral("Helvetica-Nope"), 12).has_value());

    const Font bigger = fm.convertFontToSize(boldOblique, 64);
    EXPECT_EQ(bigger.postScriptName(), boldOblique.postScriptName());
    EXPECT_EQ(bigger.pointSize(), 64);
    // A null font stays null when resized. This conversion returns a plain Font, so failure shows
    // through isNull, whereas the family conversion below returns an empty optional.
    EXPECT_TRUE(fm.convertFontToSize(Font(), 12).isNull());
    EXPECT_FALSE(fm.convertFontToFamily(Font(), QStringLiteral("DejaVu Serif")).has_value());
}

TEST(Font, FamiliesAndTheirFaces)
{
    FontManager& fm = FontManager::shared();
    QStringList families = fm.availableFontFamilies();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Serif")));
    // removeDuplicates returns how many entries it removed, so 0 means each family was listed
    // once.
    EXPECT_EQ(families.removeDuplicates(), 0);

    const std::vector<FontFace> faces = fm.availableMembersOfFontFamily(QStringLiteral("DejaVu Serif"));
    QStringList names;
    for (const FontFace& f : faces) {
        names << f.postScriptName;
        EXPECT_FALSE(f.styleName.isEmpty());
        EXPECT_FALSE(f.fileName.isEmpty());
    }
    for (const char* n : {"DejaVuSerif", "DejaVuSerif-Bold", "DejaVuSerif-Italic", "DejaVuSerif-BoldItalic"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    // Starts at 1 to compare each face with the one before it; equal weights are allowed, as an
    // upright face and its italic can share one.
    for (size_t i = 1; i < faces.size(); ++i)
        EXPECT_LE(faces[i - 1].weight, faces[i].weight);
    EXPECT_TRUE(fm.availableMembersOfFontFamily(QStringLiteral("No Such Family")).empty());
}

TEST(Font, ResolvesConcurrently)
{
    // With a digit from 0 to 2 appended, the four names become twelve. Sixteen rounds take each
    // thread through all twelve and then through its first four again, so repeated lookups are
    // covered as well. The list is const, so indexing it from several threads does not detach it.
    const QStringList names = {QStringLiteral("DejaVuSans"), QStringLiteral("Thread-Bold"),
                               QStringLiteral("DejaVuSerif-Italic"), QStringLiteral("Other-Italic")};
    QStringList resolved[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it. Each thread appends to its
        // own list, so the lists need no lock; starting at a different name makes the threads ask
        // for different fonts at the same moment.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 16; ++i)
                resolved[t] << Font::withName(names[(i + t) % names.size()] + QString::number(i % 3), 14).postScriptName();
        });
    }
    // Joining must come before the lists are read, and before the vector is destroyed, since
    // destroying a joinable thread ends the program.
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 16; ++i) {
            const QString name = names[(i + t) % names.size()] + QString::number(i % 3);
            EXPECT_FALSE(resolved[t][i].isEmpty());
            // Looking the name up again on one thread must give the same face, so the outcome may
            // not depend on which thread asked first.
            EXPECT_EQ(resolved[t][i], Font::withName(name, 14).postScriptName());
        }
    }
}

TEST(Font, FromAQtFont)
{
    FontManager& fm = FontManager::shared();
    QFont bold(QStringLiteral("DejaVu Serif"));
    bold.setPointSizeF(17);
    bold.setBold(true);
    // Family and bold flag select the face here, and the fractional point size setter's 17 carries
    // over as the size.
    const auto a = fm.fontForQFont(bold);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->postScriptName(), QStringLiteral("DejaVuSerif-Bold"));
    EXPECT_DOUBLE_EQ(a->pointSize(), 17);
    QFont styled(QStringLiteral("DejaVu Sans"));
    // An explicit style name also has to reach faces of another width: the result is the condensed
    // face, though the family asked for is plain DejaVu Sans.
    styled.setStyleName(QStringLiteral("Condensed Oblique"));
    EXPECT_EQ(fm.fontForQFont(styled)->postScriptName(), QStringLiteral("DejaVuSansCondensed-Oblique"));
    // A Qt font of our own maps back to its face.
    const Font own = Font::withName(QStringLiteral("DejaVuSans-BoldOblique"), 30);
    EXPECT_EQ(fm.fontForQFont(own.qfont())->postScriptName(), own.postScriptName());
    // Qt itself would substitute another family when drawing; this lookup reports the missing one
    // with an empty optional.
    EXPECT_FALSE(fm.fontForQFont(QFont(QStringLiteral("No Such Family"))).has_value());
}
