#pragma once
// The font catalogue: PostScript-style names resolved through fontconfig, the installed families
// and their faces, and conversions of a font to another family, face or size that keep what can be
// kept of its traits. Safe to use from any thread.
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <optional>
#include <vector>

#include "text/Font.h"
#include "text/FontFace.h"

namespace text {

class FontManager {
public:
    static FontManager& shared();
    // Reads the system's font configuration and its caches now (several milliseconds), for a caller
    // that can do it on a spare thread before the first font is asked for; later look-ups then start
    // at once. Anything that asks for fonts before it ends waits for the same reading.
    static void prepareConfiguration();

    // The installed face whose PostScript name is exactly `name` (case-insensitive), or none.
    std::optional<FontFace> faceWithPostScriptName(const QString& name);
    // The face a name resolves to: the exact face when one exists, else the nearest installed face
    // by family and by the traits read from the name ("Helvetica-BoldOblique": family "Helvetica",
    // bold, oblique; "LucidaGrande": family "Lucida Grande"; "ArialMT": family "Arial"). Null only
    // when no font at all is installed.
    FontFace resolve(const QString& name);

    // An installed font by exact PostScript name, or none.
    std::optional<Font> fontWithPostScriptName(const QString& name, double pointSize);
    // The font in another family with the nearest weight, slant and width; none when the family
    // is not installed.
    std::optional<Font> convertFontToFamily(const Font& font, const QString& family);
    // The font as another face given by PostScript name, at the same size; none when no such face.
    std::optional<Font> convertFontToFace(const Font& font, const QString& faceName);
    Font convertFontToSize(const Font& font, double pointSize) const;
    // The face of the font's family nearest to bold/regular and italic/upright, at the same size;
    // the font itself when its family has no closer face.
    Font convertFontToTraits(const Font& font, bool bold, bool italic);

    // The installed face a Qt font (from a font dialog or a text editor) shows, at its point size:
    // its family and style name, else its family with its weight and slant. None when the family
    // is not installed.
    std::optional<Font> fontForQFont(const QFont& font);

    // Installed family names, sorted, each once.
    QStringList availableFontFamilies();
    // The faces of a family by weight, then width, then slant; empty for an unknown family.
    std::vector<FontFace> availableMembersOfFontFamily(const QString& family);

private:
    FontManager() = default;
    FontFace matchPattern(const QString& family, int weight, int slant, int width, bool familyMustMatch);

    QMutex m_mutex;
    QHash<QString, FontFace> m_resolved;
};

}  // namespace text
