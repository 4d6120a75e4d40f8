/*
 * Stores the look of collage cells and reports an edit in two steps: the property's own signal for
 * bound controls, then the delegate through cellStyleChanged. The value is stored before either
 * step, so listeners read the new one. Both colours also have a drawing form, which is built on
 * demand and dropped when the colour is set.
 */
#include "IFLayoutCellStyle.h"

#include "IFLayoutColors.h"

#include <cmath>

IFLayoutCellStyle::IFLayoutCellStyle(IFLayoutCellStyleDelegate* delegate, QObject* qparent)
    : QObject(qparent),
      m_delegate(delegate),
      m_borderColor(QColor::fromRgbF(1, 1, 1, 1)),
      m_dropShadowColor(QColor::fromRgbF(0, 0, 0, 0.65f))
{
}

void IFLayoutCellStyle::cellStyleChanged()
{
    if (m_delegate)
        m_delegate->layoutCellStyleDidChange(this);
}

void IFLayoutCellStyle::setCornerRadius(double radius)
{
    // Setting an equal value is still announced; among the setters only the shadow switch filters
    // that out.
    m_cornerRadius = radius;
    Q_EMIT cornerRadiusChanged();
    cellStyleChanged();
}

void IFLayoutCellStyle::setBorderWidth(double width)
{
    // 2.5 becomes 3, and 0.4 becomes 0, which draws no border.
    m_borderWidth = double(std::round(float(width)));
    Q_EMIT borderWidthChanged();
    cellStyleChanged();
}

void IFLayoutCellStyle::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    // Dropped before the signal, so a listener that asks for the drawing colour gets the new one.
    m_borderCGColor.reset();
    Q_EMIT borderColorChanged();
    cellStyleChanged();
}

void IFLayoutCellStyle::setDropShadowEnabled(bool enabled)
{
    if (enabled == m_dropShadowEnabled)
        return;
    m_dropShadowEnabled = enabled;
    Q_EMIT dropShadowEnabledChanged();
    cellStyleChanged();
}

void IFLayoutCellStyle::setDropShadowOffset(double offset)
{
    m_dropShadowOffset = offset;
    Q_EMIT dropShadowOffsetChanged();
    cellStyleChanged();
}

void IFLayoutCellStyle::setDropShadowAngle(double degrees)
{
    m_dropShadowAngle = degrees;
    Q_EMIT dropShadowAngleChanged();
    cellStyleChanged();
}

void IFLayoutCellStyle::setDropShadowBlur(double blur)
{
    m_dropShadowBlur = blur;
    Q_EMIT dropShadowBlurChanged();
    cellStyleChanged();
}

void IFLayoutCellStyle::setDropShadowColor(const QColor& color)
{
    m_dropShadowColor = color;
    m_dropShadowCGColor.reset();
    Q_EMIT dropShadowColorChanged();
    cellStyleChanged();
}

const gfx::Color& IFLayoutCellStyle::borderCGColor() const
{
    // The returned reference points into the cache, so it must not be kept across setBorderColor.
    if (!m_borderCGColor)
        m_borderCGColor = IFLayoutColors::deviceRGBColor(m_borderColor);
    return *m_borderCGColor;
}

const gfx::Color& IFLayoutCellStyle::dropShadowCGColor() const
{
    if (!m_dropShadowCGColor)
        m_dropShadowCGColor = IFLayoutColors::deviceRGBColor(m_dropShadowColor);
    return *m_dropShadowCGColor;
}

// Distance 8 at 135 degrees gives a sine part of about 5.66 and a cosine part of about -5.66:
// right, and down because y points up. Scale 2 doubles both to about 11.31.
foundation::Size IFLayoutCellStyle::dropShadowOffsetAsSizeUsingScale(double scale) const
{
    // π/180 with π taken as 3.1415927, the angle in single precision, as the renderer's shadows.
    const float radians = float(m_dropShadowAngle * 0.01745329277777778);
    // Held in memory: at -O2, GCC 12's vectoriser drops the rounding to single precision of this
    // pair of values when they stay in registers.
    volatile float width = float(std::sin(double(radians)) * m_dropShadowOffset);
    volatile float height = float(std::cos(double(radians)) * m_dropShadowOffset);
    return {double(width) * scale, double(height) * scale};
}
