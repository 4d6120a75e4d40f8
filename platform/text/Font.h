#pragma once
// A font: an installed face at a point size. Fonts are named the platform's way, by PostScript name
// ("Helvetica-Bold", "ArialMT"); a name that no installed face carries resolves to the nearest face
// by family and traits, so a font is never missing. Immutable and cheap to copy.
//
// Sizes are in user-space units: text is laid out at 72 units per inch, so a 12-point font is 12
// units high whatever the screen. Fonts for a higher output resolution are made at
// pointSize × dpi / 72 (withSize); kerning attributes are in user units and never scale with them.
#include <QFont>
#include <QRawFont>
#include <QString>
#include <memory>

#include "text/FontFace.h"

namespace text {

class Font {
public:
    // A null font.
    Font();
    // Resolves the name through fontconfig; never null (see isExactMatch). A size of 0 or less
    // means 12 points, the platform's default size.
    static Font withName(const QString& name, double pointSize);
    static Font withFace(const FontFace& face, double pointSize);

    bool isNull() const { return !m_d; }
    // The name the font was asked for; for a font made from a face, that face's PostScript name.
    QString requestedName() const;
    // Whether an installed face carries the requested PostScript name.
    bool isExactMatch() const;
    const FontFace& face() const;
    QString postScriptName() const { return face().postScriptName; }
    QString familyName() const { return face().familyName; }
    QString styleName() const { return face().styleName; }
    double pointSize() const;

    // The same face (and requested name) at another size.
    Font withSize(double pointSize) const;

    // Line metrics in user units: ascent and descent both positive, leading the font's line gap.
    double ascent() const;
    double descent() const;
    double leading() const;
    double underlinePosition() const;   // distance below the baseline, positive
    double underlineThickness() const;

    // The Qt font whose pixel size is the point size in user units, without hinting, so that
    // advances are exact at any size.
    QFont qfont() const;
    QRawFont rawFont() const;
    // Multiplies a size in user units into the point size Qt needs for that many pixels.
    static double unitsToPointsFactor();

    friend bool operator==(const Font& a, const Font& b);
    friend bool operator!=(const Font& a, const Font& b) { return !(a == b); }

private:
    struct Data;
    static std::shared_ptr<const Data> makeData(const QString& requested, bool exact, const FontFace& face,
                                                double pointSize);
    std::shared_ptr<const Data> m_d;
};

}  // namespace text
