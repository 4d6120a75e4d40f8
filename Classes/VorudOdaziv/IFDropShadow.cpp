/*
 * Holds the settings of one shadow and announces changes to them. A property setter stores its
 * value, emits the signals of the properties that depend on it, and ends in changed(), which
 * reports the attribute dictionary as changed and asks the band to redraw. Old and new values are
 * not compared, so setting the same value again still signals and redraws. Attribute dictionaries
 * are written and read through one table, whose readers go through the same setters.
 */
#include "IFDropShadow.h"

#include "NSColorCGColor.h"
#include "NSDictionaryCGColor.h"

#include <cmath>

// Widened to double, the alpha is about 0.85000002, so it does not compare equal to 0.85.
IFDropShadow::IFDropShadow(QObject* qparent)
    // The default alpha is the single-precision 0.85 the colour was made with.
    : QObject(qparent), m_color(gfx::ColorSpace::deviceRGB(), {0, 0, 0, double(0.85f)})
{
}

void IFDropShadow::changed()
{
    Q_EMIT dropShadowAttributesChanged();
    // The band is optional; without one the change is only signalled.
    if (m_parent)
        m_parent->setNeedsDisplay();
}

void IFDropShadow::setDropShadowEnabled(bool enabled)
{
    m_enabled = enabled;
    Q_EMIT dropShadowEnabledChanged();
    changed();
}

void IFDropShadow::setDropShadowInner(bool inner)
{
    m_inner = inner;
    Q_EMIT dropShadowInnerChanged();
    Q_EMIT dropShadowStyleChanged();
    changed();
}

void IFDropShadow::setDropShadowStyle(qulonglong style)
{
    // Any style other than 0 means outer, so a style of 7 is read back as 1.
    m_inner = style == 0;
    Q_EMIT dropShadowStyleChanged();
    Q_EMIT dropShadowInnerChanged();
    changed();
}

void IFDropShadow::setDropShadowAngle(double degrees)
{
    // Rounds to whole degrees without wrapping: 134.5 becomes 135, while 370 and -45 stay as they
    // are.
    m_angle = std::round(degrees);
    Q_EMIT dropShadowAngleChanged();
    Q_EMIT dropShadowIntegerAngleChanged();
    changed();
}

qulonglong IFDropShadow::dropShadowIntegerAngle() const
{
    const double rounded = std::round(m_angle);
    // A negative angle is reported as 0, because converting a negative double to an unsigned type
    // is undefined; -45 reads as 0 here but stays -45 in dropShadowAngle().
    return rounded > 0 ? qulonglong(rounded) : 0;
}

void IFDropShadow::setDropShadowIntegerAngle(qulonglong degrees)
{
    m_angle = double(degrees);
    Q_EMIT dropShadowIntegerAngleChanged();
    Q_EMIT dropShadowAngleChanged();
    changed();
}

void IFDropShadow::setDropShadowOffset(double offset)
{
    m_offset = std::round(offset);
    Q_EMIT dropShadowOffsetChanged();
    changed();
}

void IFDropShadow::setDropShadowBlur(double blur)
{
    m_blur = std::round(blur);
    Q_EMIT dropShadowBlurChanged();
    changed();
}

void IFDropShadow::setDropShadowOpacity(double opacity)
{
    // Kept to two decimals: 0.856 becomes 85.6, rounds to 86 and is stored as 0.86. An alpha that
    // arrives with a whole colour is not rounded this way.
    m_color = m_color.withAlpha(std::round(opacity * 100.0) / 100.0);
    Q_EMIT dropShadowOpacityChanged();
    Q_EMIT dropShadowColorChanged();
    Q_EMIT dropShadowNSColorChanged();
    changed();
}

void IFDropShadow::setDropShadowColor(const gfx::Color& color)
{
    m_color = color;
    Q_EMIT dropShadowColorChanged();
    Q_EMIT dropShadowNSColorChanged();
    Q_EMIT dropShadowOpacityChanged();
    changed();
}

QColor IFDropShadow::dropShadowNSColor() const
{
    return colorWithCGColor(m_color);
}

void IFDropShadow::setDropShadowNSColor(const QColor& color)
{
    setDropShadowColor(CGColorCopyUsingDeviceRGB(color));
}

foundation::Size IFDropShadow::dropShadowOffsetAsSizeUsingScale(float scale) const
{
    // The factor turns degrees into radians. As the angle runs clockwise from straight up, sine
    // gives x and cosine gives y: 135 degrees with offset 2 at scale 1 gives about (1.41, -1.41).
    const float radians = float(m_angle * 0.01745329277777778);
    const float dx = float(std::sin(double(radians)) * m_offset);
    const float dy = float(std::cos(double(radians)) * m_offset);
    return {double(dx * scale), double(dy * scale)};
}

const std::vector<IFAttributeKey<IFDropShadow>>& IFDropShadow::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    using A = IFAttributeAbsent;
    using S = IFDropShadow;
    using Value = const QVariant*;
    using Dict = const QVariantMap&;
    // Written in table order; read as enabled, inner, offset, blur, opacity, angle, colour, so a
    // colour in the same dictionary overrides an opacity read before it.
    static const std::vector<IFAttributeKey<S>> table = {
        {kIFAttributeDropShadowEnabled, K::Boolean, [](const S& s) { return std::optional(boolean(s.m_enabled)); }, 0,
         [](S& s, Value v, Dict) { s.setDropShadowEnabled(v->toBool()); }, A::Unchanged},
        {kIFAttributeDropShadowInner, K::Boolean, [](const S& s) { return std::optional(boolean(s.m_inner)); }, 1,
         [](S& s, Value v, Dict) { s.setDropShadowInner(v->toBool()); }, A::Fixed, false},
        {kIFAttributeDropShadowAngle, K::Real, [](const S& s) { return std::optional(real(s.m_angle)); }, 5,
         [](S& s, Value v, Dict) { s.setDropShadowAngle(v->toDouble()); }, A::Unchanged},
        {kIFAttributeDropShadowOffset, K::Real, [](const S& s) { return std::optional(real(s.m_offset)); }, 2,
         [](S& s, Value v, Dict) { s.setDropShadowOffset(v->toDouble()); }, A::Unchanged},
        {kIFAttributeDropShadowBlur, K::Real, [](const S& s) { return std::optional(real(s.m_blur)); }, 3,
         [](S& s, Value v, Dict) { s.setDropShadowBlur(v->toDouble()); }, A::Unchanged},
        {kIFAttributeDropShadowColor, K::Color, [](const S& s) { return colorAttributeValue(s.m_color); }, 6,
         [](S& s, Value v, Dict) { s.setDropShadowColor(CGColorCopy(v->toMap())); }, A::Unchanged},
        // Read only: the colour's alpha is written.
        {kIFAttributeDropShadowOpacity, K::Real, nullptr, 4, [](S& s, Value v, Dict) { s.setDropShadowOpacity(v->toDouble()); },
         A::Unchanged},
    };
    return table;
}

QVariantMap IFDropShadow::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFDropShadow::setAttributes(const QVariantMap& attributes)
{
    // Each table reader that runs calls a setter, so one dictionary can cause several rounds of
    // signals and redraw requests.
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
}
