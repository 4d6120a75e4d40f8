/*
 * Builds an immutable record from a face and a size, holding a configured QFont and its line
 * metrics, and lets copies of a Font share it. withName() gets its face from FontManager, while
 * withFace() and withSize() already have one; all three go through makeData(). A
 * default-constructed Font has no record, and its accessors answer with zeros or empty values. As
 * with any QFont, a QGuiApplication must exist before a font is made.
 */
#include "Font.h"

#include <QFontMetricsF>
#include <QFontInfo>

#include "text/FontManager.h"

namespace text {

struct Font::Data {
    QString requestedName;
    bool exact = false;
    FontFace face;
    double pointSize = 12;
    QFont qfont;
    double ascent = 0, descent = 0, leading = 0, underlinePosition = 0, underlineThickness = 0;
};

namespace {

constexpr double kDefaultPointSize = 12;

}  // namespace

double Font::unitsToPointsFactor()
{
    // Qt turns point sizes into pixels at its default resolution (the primary screen's logical
    // DPI, a whole number). Reading it back from a large font keeps it exact; fonts are then asked
    // for at size × 72 / dpi so that one pixel is one user-space unit. (A QFont bound to a 72-DPI
    // paint device would do the same, but Qt 6.4 then drops its letter spacing.)
    static const double factor = [] {
        QFont probe;
        probe.setPointSizeF(720);
        // At 96 DPI, 720 points measure 960 pixels, so dpi is 96 and the factor 0.75. It is worked
        // out once and kept for the life of the process.
        const int dpi = QFontInfo(probe).pixelSize() / 10;
        return dpi > 0 ? 72.0 / dpi : 1.0;
    }();
    return factor;
}

std::shared_ptr<const Font::Data> Font::makeData(const QString& requested, bool exact, const FontFace& face, double size)
{
    auto d = std::make_shared<Font::Data>();
    d->requestedName = requested;
    d->exact = exact;
    d->face = face;
    d->pointSize = size > 0 ? size : kDefaultPointSize;
    QFont f;
    // With a null face, Qt's default family is left in place, so the record still holds a usable
    // font.
    if (!face.isNull()) {
        f.setFamily(face.familyName);
        f.setStyleName(face.styleName);
        // Only two weights are asked for here; finer ones such as medium rest on the style name
        // set above.
        f.setWeight(face.isBold() ? QFont::Bold : QFont::Normal);
        f.setItalic(face.isItalic());
    }
    // At 96 DPI a 12-unit font is requested as 9 points, which Qt renders 12 pixels high.
    f.setPointSizeF(d->pointSize * unitsToPointsFactor());
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    d->qfont = f;
    const QFontMetricsF m(d->qfont);
    d->ascent = m.ascent();
    d->descent = m.descent();
    d->leading = m.leading();
    d->underlinePosition = m.underlinePos();
    d->underlineThickness = m.lineWidth();
    return d;
}

namespace {

const FontFace& nullFace()
{
    // Static, because face() returns a reference even for a null font.
    static const FontFace face;
    return face;
}

}  // namespace

Font::Font() = default;

Font Font::withName(const QString& name, double pointSize)
{
    FontManager& manager = FontManager::shared();
    const FontFace face = manager.resolve(name);
    Font font;
    // The empty name is ruled out separately, since it would equal the missing PostScript name of
    // a null face.
    font.m_d = makeData(name, face.postScriptName.compare(name, Qt::CaseInsensitive) == 0 && !name.isEmpty(),
                       face, pointSize);
    return font;
}

Font Font::withFace(const FontFace& face, double pointSize)
{
    Font font;
    font.m_d = makeData(face.postScriptName, !face.isNull(), face, pointSize);
    return font;
}

QString Font::requestedName() const { return m_d ? m_d->requestedName : QString(); }
bool Font::isExactMatch() const { return m_d && m_d->exact; }
// The reference lasts only as long as some Font still holds this record.
const FontFace& Font::face() const { return m_d ? m_d->face : nullFace(); }
double Font::pointSize() const { return m_d ? m_d->pointSize : 0; }

Font Font::withSize(double pointSize) const
{
    if (!m_d)
        return *this;
    Font font;
    // Metrics are measured afresh at the new size, not scaled.
    font.m_d = makeData(m_d->requestedName, m_d->exact, m_d->face, pointSize);
    return font;
}

double Font::ascent() const { return m_d ? m_d->ascent : 0; }
double Font::descent() const { return m_d ? m_d->descent : 0; }
double Font::leading() const { return m_d ? m_d->leading : 0; }
double Font::underlinePosition() const { return m_d ? m_d->underlinePosition : 0; }
double Font::underlineThickness() const { return m_d ? m_d->underlineThickness : 0; }
QFont Font::qfont() const { return m_d ? m_d->qfont : QFont(); }
QRawFont Font::rawFont() const { return m_d ? QRawFont::fromFont(m_d->qfont) : QRawFont(); }

bool operator==(const Font& a, const Font& b)
{
    // Also makes two null fonts equal.
    if (a.m_d == b.m_d)
        return true;
    if (!a.m_d || !b.m_d)
        return false;
    // Fonts that reached the same face through different requested names count as different.
    return a.m_d->face == b.m_d->face && a.m_d->pointSize == b.m_d->pointSize
        && a.m_d->requestedName == b.m_d->requestedName;
}

}  // namespace text
