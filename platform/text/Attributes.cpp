/*
 * Lists, merges and strips optional text attributes. All three operations go through one visitor
 * that pairs each member with its bit, and differ only in what they do at each pair. They work on
 * a copy and leave the object itself unchanged.
 */
#include "Attributes.h"

namespace text {

namespace {

// Applies `visit(bit, member)` to every attribute member of `a` (and of `b` alongside).
template <typename Visit>
void forEachMember(Attributes& a, const Attributes& b, Visit visit)
{
    // An attribute left out of this list would be missed by present, ignored by mergedWith and
    // kept by without.
    visit(FontAttribute, a.font, b.font);
    visit(ForegroundColorAttribute, a.foregroundColor, b.foregroundColor);
    visit(DrawingColorAttribute, a.drawingColor, b.drawingColor);
    visit(ParagraphStyleAttribute, a.paragraphStyle, b.paragraphStyle);
    visit(KernAttribute, a.kern, b.kern);
    visit(LigatureAttribute, a.ligature, b.ligature);
    visit(UnderlineStyleAttribute, a.underlineStyle, b.underlineStyle);
    visit(StrokeWidthAttribute, a.strokeWidth, b.strokeWidth);
    visit(StrokeColorAttribute, a.strokeColor, b.strokeColor);
    visit(ShadowAttribute, a.shadow, b.shadow);
    visit(BackgroundColorAttribute, a.backgroundColor, b.backgroundColor);
    visit(LinkAttribute, a.link, b.link);
}

}  // namespace

AttributeSet Attributes::present() const
{
    AttributeSet set = 0;
    // Copied only because the visitor takes its first argument as non-const.
    Attributes copy = *this;
    forEachMember(copy, *this, [&](unsigned bit, auto& member, const auto&) {
        if (member.has_value())
            set |= bit;
    });
    return set;
}

Attributes Attributes::mergedWith(const Attributes& other) const
{
    Attributes result = *this;
    forEachMember(result, other, [](unsigned, auto& member, const auto& over) {
        // An absent value in `other` keeps the current one, so merging cannot clear an attribute.
        if (over.has_value())
            member = over;
    });
    return result;
}

Attributes Attributes::without(AttributeSet names) const
{
    Attributes result = *this;
    forEachMember(result, *this, [names](unsigned bit, auto& member, const auto&) {
        if (names & bit)
            member.reset();
    });
    return result;
}

}  // namespace text
