/*
 * Finds installed fonts through fontconfig, either exactly by PostScript name or by the nearest
 * family, weight, slant and width. resolve() tries the exact name, then a family and traits
 * guessed from it, then any substitute, and remembers the answer in m_resolved. The conversion
 * functions keep part of an existing font and look up the rest. m_mutex guards both the fontconfig
 * queries and the cache. matchPattern() expects its caller to hold it, while
 * faceWithPostScriptName() and the two listing functions take it themselves and must be called
 * without it.
 */
#include "FontManager.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <algorithm>
#include <fontconfig/fontconfig.h>

namespace text {

namespace {

// Returns the n-th value of a property, or an empty string past the last. The text belongs to the
// pattern, so it is copied before the pattern can be destroyed.
QString stringOf(FcPattern* p, const char* object, int n = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, n, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// A value readable only as a double is truncated; a missing one gives the fallback.
int intOf(FcPattern* p, const char* object, int fallback)
{
    int i = 0;
    if (FcPatternGetInteger(p, object, 0, &i) == FcResultMatch)
        return i;
    double d = 0;
    if (FcPatternGetDouble(p, object, 0, &d) == FcResultMatch)
        return int(d);
    return fallback;
}

// Takes the first value of each property. A face may carry further family names, which hasFamily()
// looks through.
FontFace faceOf(FcPattern* p)
{
    FontFace f;
    f.familyName = stringOf(p, FC_FAMILY);
    f.styleName = stringOf(p, FC_STYLE);
    f.postScriptName = stringOf(p, FC_POSTSCRIPT_NAME);
    f.fileName = stringOf(p, FC_FILE);
    f.index = intOf(p, FC_INDEX, 0);
    f.weight = intOf(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
    f.slant = intOf(p, FC_SLANT, FC_SLANT_ROMAN);
    f.width = intOf(p, FC_WIDTH, FC_WIDTH_NORMAL);
    return f;
}

bool hasFamily(FcPattern* p, const QString& family)
{
    for (int n = 0;; ++n) {
        const QString name = stringOf(p, FC_FAMILY, n);
        if (name.isEmpty())
            return false;
        if (name.compare(family, Qt::CaseInsensitive) == 0)
            return true;
    }
}

// Runs `visit` over every scalable installed face that matches `pattern` (all faces for an empty one).
template <typename Visit>
void listFaces(FcPattern* pattern, Visit visit)
{
    // Listed patterns carry only the properties named here, so a new one read in faceOf() must be
    // added too. The null ends the argument list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX,
                                            FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            // Starts as true so that a face with no such entry is still visited; only those marked
            // as bitmaps are skipped.
            FcBool scalable = FcTrue;
            FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
            // The pattern belongs to the set and is gone after the loop, so a visitor must copy
            // what it wants to keep.
            if (scalable)
                visit(set->fonts[i]);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
}

// The defaults describe a regular, upright face of normal width, which is what a name without
// style words gets.
struct NameTraits {
    QStringList families;  // candidates, most likely first
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    int width = FC_WIDTH_NORMAL;
};

// Reads family and traits out of a PostScript-style name: "TimesNewRomanPS-BoldItalicMT",
// "Helvetica-Bold", "LucidaGrande", "Futura-Medium", "MyriadPro-It".
NameTraits traitsFromName(const QString& name)
{
    NameTraits t;
    const int dash = name.indexOf(QLatin1Char('-'));
    QString family = dash < 0 ? name : name.left(dash);
    QString style = dash < 0 ? QString() : name.mid(dash + 1);
    // The lowercase letter required before the suffix protects names written in capitals:
    // "TimesNewRomanPS" loses its "PS" and "ArialMT" its "MT", but "ABCMT" stays whole.
    static const QRegularExpression vendorSuffix(QStringLiteral("(?<=[a-z])(PSMT|PS|MT)$"));
    family.remove(vendorSuffix);
    style.remove(QRegularExpression(QStringLiteral("(PSMT|PS|MT)$")));
    QString spaced = family;
    // "TimesNewRoman" becomes "Times New Roman". The split can be wrong, as with "Deja Vu Sans",
    // so the unsplit form is kept as a second candidate.
    spaced.replace(QRegularExpression(QStringLiteral("(?<=[a-z])(?=[A-Z])")), QStringLiteral(" "));
    t.families << spaced;
    if (spaced != family)
        t.families << family;

    const QString s = style.toLower();
    struct Word { const char* text; int weight; };
    // Order matters, because the first word found wins: "extrabold" and "semibold" contain "bold",
    // and "extralight" contains "light", so the longer words must come first.
    static const Word weights[] = {
        {"extrabold", FC_WEIGHT_EXTRABOLD}, {"ultrabold", FC_WEIGHT_EXTRABOLD},
        {"semibold", FC_WEIGHT_DEMIBOLD}, {"demibold", FC_WEIGHT_DEMIBOLD}, {"demi", FC_WEIGHT_DEMIBOLD},
        {"bold", FC_WEIGHT_BOLD}, {"black", FC_WEIGHT_BLACK}, {"heavy", FC_WEIGHT_HEAVY},
        {"extralight", FC_WEIGHT_EXTRALIGHT}, {"ultralight", FC_WEIGHT_EXTRALIGHT},
        {"thin", FC_WEIGHT_THIN}, {"hairline", FC_WEIGHT_THIN}, {"light", FC_WEIGHT_LIGHT},
        {"medium", FC_WEIGHT_MEDIUM}, {"book", FC_WEIGHT_BOOK}};
    for (const Word& w : weights) {
        if (s.contains(QLatin1String(w.text))) {
            t.weight = w.weight;
            break;
        }
    }
    // The short "It" is tested with its capitals, on the original style text and only at its end,
    // so that a chance "it" inside another word does not count.
    if (s.contains(QLatin1String("italic")) || style.endsWith(QLatin1String("It")))
        t.slant = FC_SLANT_ITALIC;
    else if (s.contains(QLatin1String("oblique")) || s.contains(QLatin1String("slanted")))
        t.slant = FC_SLANT_OBLIQUE;
    if (s.contains(QLatin1String("condensed")) || s.contains(QLatin1String("narrow")))
        t.width = FC_WIDTH_CONDENSED;
    else if (s.contains(QLatin1String("expanded")) || s.contains(QLatin1String("extended")))
        t.width = FC_WIDTH_EXPANDED;
    return t;
}

}  // namespace

FontManager& FontManager::shared()
{
    static FontManager manager;
    return manager;
}

// An exact lookup, ignoring case, with no substitute: an unknown or empty name gives nullopt.
std::optional<FontFace> FontManager::faceWithPostScriptName(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    std::optional<FontFace> found;
    FcPattern* pattern = FcPatternCreate();
    // Fontconfig copies the string, so the temporary UTF-8 buffer may go at the end of this
    // statement.
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.toUtf8().constData()));
    QMutexLocker lock(&m_mutex);
    listFaces(pattern, [&](FcPattern* p) {
        // The first match is kept, unless its file ends in ".t1" or ".pfb"; then the next match
        // replaces it.
        const FontFace face = faceOf(p);
        // Prefer outline formats Qt shapes best when a face is installed twice (OpenType and Type 1).
        if (face.postScriptName.compare(name, Qt::CaseInsensitive) == 0
            && (!found || found->fileName.endsWith(QLatin1String(".t1")) || found->fileName.endsWith(QLatin1String(".pfb"))))
            found = face;
    });
    FcPatternDestroy(pattern);
    return found;
}

void FontManager::prepareConfiguration()
{
    // Loads the configuration and font list ahead of the first lookup; once they are loaded,
    // FcInit() does nothing more.
    FcInit();
}

// The caller must hold m_mutex. The result is a null face when no scalable font is found or, with
// familyMustMatch, when the best one belongs to another family.
FontFace FontManager::matchPattern(const QString& family, int weight, int slant, int width, bool familyMustMatch)
{
    FcPattern* pattern = FcPatternCreate();
    if (!family.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddInteger(pattern, FC_WIDTH, width);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitution steps must run before the sort: the first applies the configured aliases
    // and the second fills in the properties still unset. Aliases can bring in other families,
    // hence the family check below.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FontFace face;
    FcResult result = FcResultNoMatch;
    // The list comes best match first, untrimmed.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    if (sorted) {
        for (int i = 0; i < sorted->nfont && face.isNull(); ++i) {
            FcPattern* p = sorted->fonts[i];
            FcBool scalable = FcFalse;
            FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
            if (!scalable)
                continue;
            // The best scalable candidate decides. Fontconfig ranks a requested family above
            // weight, slant and width, so if this one is from elsewhere the family is taken as not
            // installed.
            if (familyMustMatch && !hasFamily(p, family))
                break;
            face = faceOf(p);
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return face;
}

// An empty name has no exact match and no family, so it ends at the face fontconfig prefers for
// regular text. The result is null only if no scalable font turns up at all.
FontFace FontManager::resolve(const QString& name)
{
    {
        // The lock is released before the search, because the helpers called next take it
        // themselves. Two threads may therefore resolve the same name at once; the later one just
        // stores its result over the other.
        QMutexLocker lock(&m_mutex);
        const auto it = m_resolved.constFind(name);
        if (it != m_resolved.constEnd())
            return *it;
    }
    FontFace face;
    if (const auto exact = faceWithPostScriptName(name)) {
        face = *exact;
    } else {
        NameTraits t = traitsFromName(name);
        // A family written without its spaces ("DejaVuSans", "NimbusSans") names an installed one.
        QString squeezed = t.families.value(0);
        // "DejaVuSans" was split into "Deja Vu Sans"; without spaces it equals the installed
        // "DejaVu Sans" treated the same way, and that real spelling is then tried first.
        squeezed.remove(QLatin1Char(' '));
        for (const QString& family : availableFontFamilies()) {
            if (QString(family).remove(QLatin1Char(' ')).compare(squeezed, Qt::CaseInsensitive) == 0) {
                t.families.prepend(family);
                break;
            }
        }
        // Taken only now, after availableFontFamilies() has released it, and given up at the end
        // of this branch, before the cache is locked again.
        QMutexLocker lock(&m_mutex);
        // An installed family of that name first (keeping the traits), else fontconfig's nearest
        // substitute for the first candidate (its aliases map well-known names to metric twins).
        for (const QString& family : t.families) {
            face = matchPattern(family, t.weight, t.slant, t.width, true);
            if (!face.isNull())
                break;
        }
        if (face.isNull())
            face = matchPattern(t.families.value(0), t.weight, t.slant, t.width, false);
    }
    QMutexLocker lock(&m_mutex);
    // Names come from files too; keep the memory of them bounded.
    if (m_resolved.size() >= 4096)
        m_resolved.clear();
    // A null face is stored as well, so a failed search is not repeated for the same name.
    m_resolved.insert(name, face);
    return face;
}

// Unlike resolve(), this does not fall back to a similar face.
std::optional<Font> FontManager::fontWithPostScriptName(const QString& name, double pointSize)
{
    const auto face = faceWithPostScriptName(name);
    if (!face)
        return std::nullopt;
    return Font::withFace(*face, pointSize);
}

// Keeps size, weight, slant and width as closely as the new family allows. A font already in that
// family comes back unchanged, with its requested name.
std::optional<Font> FontManager::convertFontToFamily(const Font& font, const QString& family)
{
    if (font.isNull() || family.isEmpty())
        return std::nullopt;
    if (font.familyName().compare(family, Qt::CaseInsensitive) == 0)
        return font;
    const FontFace& f = font.face();
    FontFace face;
    {
        QMutexLocker lock(&m_mutex);
        face = matchPattern(family, f.weight, f.slant, f.width, true);
    }
    if (face.isNull())
        return std::nullopt;
    return Font::withFace(face, font.pointSize());
}

// Only the size of the old font is carried over; its family and traits play no part.
std::optional<Font> FontManager::convertFontToFace(const Font& font, const QString& faceName)
{
    if (font.isNull())
        return std::nullopt;
    return fontWithPostScriptName(faceName, font.pointSize());
}

Font FontManager::convertFontToSize(const Font& font, double pointSize) const
{
    return font.isNull() ? font : font.withSize(pointSize);
}

// Falls back to the original font when nothing better exists, so callers who need the traits must
// check the result.
Font FontManager::convertFontToTraits(const Font& font, bool bold, bool italic)
{
    if (font.isNull() || (font.face().isBold() == bold && font.face().isItalic() == italic))
        return font;
    const FontFace& f = font.face();
    FontFace face;
    {
        QMutexLocker lock(&m_mutex);
        face = matchPattern(f.familyName, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR,
                            italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN, f.width, true);
    }
    // In a family with only a regular face, asking for bold finds that same face again, and the
    // font is returned as it was.
    return face.isNull() || face == f ? font : Font::withFace(face, font.pointSize());
}

std::optional<Font> FontManager::fontForQFont(const QFont& qfont)
{
    const QString family = qfont.family();
    // Qt reports -1 for a font sized in pixels; such a font gets 12 points.
    const double size = qfont.pointSizeF() > 0 ? qfont.pointSizeF() : 12;
    if (!qfont.styleName().isEmpty()) {
        // A style name identifies a member more precisely than traits do, so it is tried first; if
        // no member carries it, the search goes on by traits.
        for (const FontFace& face : availableMembersOfFontFamily(family)) {
            if (face.styleName.compare(qfont.styleName(), Qt::CaseInsensitive) == 0)
                return Font::withFace(face, size);
        }
    }
    // Qt's weights run 100–900 like CSS; fontconfig's are its own scale.
    const int weight = FcWeightFromOpenType(qfont.weight());
    FontFace face;
    {
        QMutexLocker lock(&m_mutex);
        // By now Qt's 400 has become 80 and its 700 has become 200. A stretch of 0 means
        // unspecified and counts as normal width, as do values of 100 and above.
        face = matchPattern(family, weight, qfont.italic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN,
                            qfont.stretch() > 0 && qfont.stretch() < 100 ? FC_WIDTH_CONDENSED : FC_WIDTH_NORMAL, true);
    }
    if (face.isNull())
        return std::nullopt;
    return Font::withFace(face, size);
}

QStringList FontManager::availableFontFamilies()
{
    QStringList families;
    FcPattern* pattern = FcPatternCreate();
    {
        QMutexLocker lock(&m_mutex);
        listFaces(pattern, [&](FcPattern* p) {
            // Only the first family name of each face is listed.
            const QString family = stringOf(p, FC_FAMILY);
            if (!family.isEmpty())
                families << family;
        });
    }
    FcPatternDestroy(pattern);
    families.sort(Qt::CaseInsensitive);
    // A family appears once for every face it has, so repeats are removed.
    families.removeDuplicates();
    return families;
}

std::vector<FontFace> FontManager::availableMembersOfFontFamily(const QString& family)
{
    std::vector<FontFace> faces;
    if (family.isEmpty())
        return faces;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    {
        QMutexLocker lock(&m_mutex);
        listFaces(pattern, [&](FcPattern* p) {
            FontFace face = faceOf(p);
            // A face listed under a second family name ("DejaVu Sans Condensed") belongs here too.
            if (!hasFamily(p, family))
                return;
            // The same face can be installed in more than one file; the first one listed is kept.
            const bool duplicate = std::any_of(faces.begin(), faces.end(), [&](const FontFace& f) {
                return f.postScriptName == face.postScriptName;
            });
            if (!duplicate)
                faces.push_back(face);
        });
    }
    FcPatternDestroy(pattern);
    // Lightest first, then by width, slant and name, so the order does not depend on how
    // fontconfig lists the files. fontForQFont() takes the first style match in this order.
    std::sort(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) {
        return std::tie(a.weight, a.width, a.slant, a.postScriptName) < std::tie(b.weight, b.width, b.slant, b.postScriptName);
    });
    return faces;
}

}  // namespace text
