#pragma once
// The look shared by a group of collage cells: rounded corners, a border line and a drop shadow.
// A canvas owns one style for its grid cells and one for its floating cells and is the delegate of
// both; the collage inspector binds its controls to the eight observable keys. Every change is
// reported to the delegate.
//
// Lengths are in output pixels at scale 1; the cell drawing multiplies them by its output scale.
#include "IFLayoutCellStyleDelegate.h"

#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <QColor>
#include <QObject>
#include <optional>

class IFLayoutCellStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(bool dropShadowEnabled READ isDropShadowEnabled WRITE setDropShadowEnabled NOTIFY dropShadowEnabledChanged)
    Q_PROPERTY(double dropShadowOffset READ dropShadowOffset WRITE setDropShadowOffset NOTIFY dropShadowOffsetChanged)
    Q_PROPERTY(double dropShadowAngle READ dropShadowAngle WRITE setDropShadowAngle NOTIFY dropShadowAngleChanged)
    Q_PROPERTY(double dropShadowBlur READ dropShadowBlur WRITE setDropShadowBlur NOTIFY dropShadowBlurChanged)
    Q_PROPERTY(QColor dropShadowColor READ dropShadowColor WRITE setDropShadowColor NOTIFY dropShadowColorChanged)

public:
    // Square corners, no border (white when one is set), no shadow (8 pixels at 135 degrees, blur 8,
    // black at alpha 0.65 when switched on). The delegate is not owned and may be none.
    explicit IFLayoutCellStyle(IFLayoutCellStyleDelegate* delegate, QObject* qparent = nullptr);

    IFLayoutCellStyleDelegate* delegate() const { return m_delegate; }

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    // Whole pixels; 0 draws no border.
    double borderWidth() const { return m_borderWidth; }
    // Rounded to a whole number (halves away from zero, in single precision).
    void setBorderWidth(double width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);

    bool isDropShadowEnabled() const { return m_dropShadowEnabled; }
    // Does nothing when the value is unchanged.
    void setDropShadowEnabled(bool enabled);
    // Distance of the shadow from the cell.
    double dropShadowOffset() const { return m_dropShadowOffset; }
    void setDropShadowOffset(double offset);
    // Degrees clockwise from straight up: 0 casts the shadow up, 90 right, 135 down and right.
    double dropShadowAngle() const { return m_dropShadowAngle; }
    void setDropShadowAngle(double degrees);
    double dropShadowBlur() const { return m_dropShadowBlur; }
    void setDropShadowBlur(double blur);
    // Returned by value, so it stays valid whatever the style does meanwhile.
    QColor dropShadowColor() const { return m_dropShadowColor; }
    void setDropShadowColor(const QColor& color);

    // The drawing colours, in device RGB, made on first use after a change and kept until the next.
    const gfx::Color& borderCGColor() const;
    const gfx::Color& dropShadowCGColor() const;

    // The shadow offset in drawing coordinates (y up) at an output scale, in single precision.
    foundation::Size dropShadowOffsetAsSizeUsingScale(double scale) const;

    // Tells the delegate.
    void cellStyleChanged();

Q_SIGNALS:
    void cornerRadiusChanged();
    void borderWidthChanged();
    void borderColorChanged();
    void dropShadowEnabledChanged();
    void dropShadowOffsetChanged();
    void dropShadowAngleChanged();
    void dropShadowBlurChanged();
    void dropShadowColorChanged();

private:
    IFLayoutCellStyleDelegate* m_delegate = nullptr;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
    mutable std::optional<gfx::Color> m_borderCGColor;
    bool m_dropShadowEnabled = false;
    double m_dropShadowOffset = 8;
    double m_dropShadowAngle = 135;
    double m_dropShadowBlur = 8;
    QColor m_dropShadowColor;
    mutable std::optional<gfx::Color> m_dropShadowCGColor;
};
