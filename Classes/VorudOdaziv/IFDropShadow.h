#pragma once
// The shadow settings of one border band: on or off, inner (over the photo) or outer (around the
// band), direction, distance, softness and colour. The colour's alpha is the shadow's opacity.
#include "IFAttributeTable.h"
#include "IFObject.h"

#include "foundation/Geometry.h"
#include "gfx/Color.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>

// The keys of the attribute dictionary (see attributeTable()).
inline constexpr char kIFAttributeDropShadowEnabled[] = "kIFAttributeDropShadowEnabled";
inline constexpr char kIFAttributeDropShadowInner[] = "kIFAttributeDropShadowInner";
inline constexpr char kIFAttributeDropShadowAngle[] = "kIFAttributeDropShadowAngle";
inline constexpr char kIFAttributeDropShadowOffset[] = "kIFAttributeDropShadowOffset";
inline constexpr char kIFAttributeDropShadowBlur[] = "kIFAttributeDropShadowBlur";
inline constexpr char kIFAttributeDropShadowColor[] = "kIFAttributeDropShadowColor";
inline constexpr char kIFAttributeDropShadowOpacity[] = "kIFAttributeDropShadowOpacity";

class IFDropShadow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dropShadowEnabled READ dropShadowEnabled WRITE setDropShadowEnabled NOTIFY dropShadowEnabledChanged)
    Q_PROPERTY(bool dropShadowInner READ dropShadowInner WRITE setDropShadowInner NOTIFY dropShadowInnerChanged)
    Q_PROPERTY(qulonglong dropShadowStyle READ dropShadowStyle WRITE setDropShadowStyle NOTIFY dropShadowStyleChanged)
    Q_PROPERTY(double dropShadowAngle READ dropShadowAngle WRITE setDropShadowAngle NOTIFY dropShadowAngleChanged)
    Q_PROPERTY(qulonglong dropShadowIntegerAngle READ dropShadowIntegerAngle WRITE setDropShadowIntegerAngle NOTIFY dropShadowIntegerAngleChanged)
    Q_PROPERTY(double dropShadowOffset READ dropShadowOffset WRITE setDropShadowOffset NOTIFY dropShadowOffsetChanged)
    Q_PROPERTY(double dropShadowBlur READ dropShadowBlur WRITE setDropShadowBlur NOTIFY dropShadowBlurChanged)
    Q_PROPERTY(double dropShadowOpacity READ dropShadowOpacity WRITE setDropShadowOpacity NOTIFY dropShadowOpacityChanged)
    Q_PROPERTY(QColor dropShadowNSColor READ dropShadowNSColor WRITE setDropShadowNSColor NOTIFY dropShadowNSColorChanged)
    Q_PROPERTY(QVariantMap dropShadowAttributes READ attributes NOTIFY dropShadowAttributesChanged)

public:
    explicit IFDropShadow(QObject* qparent = nullptr);

    // The band that receives redraw requests; not owned. (Named apart from QObject's parent.)
    void setParentObject(IFObject* parent) { m_parent = parent; }
    IFObject* parentObject() const { return m_parent; }

    bool dropShadowEnabled() const { return m_enabled; }
    void setDropShadowEnabled(bool enabled);
    bool dropShadowInner() const { return m_inner; }
    void setDropShadowInner(bool inner);
    // 0 inner, 1 outer.
    qulonglong dropShadowStyle() const { return m_inner ? 0 : 1; }
    void setDropShadowStyle(qulonglong style);
    // Degrees, clockwise from straight up.
    double dropShadowAngle() const { return m_angle; }
    void setDropShadowAngle(double degrees);
    qulonglong dropShadowIntegerAngle() const;
    void setDropShadowIntegerAngle(qulonglong degrees);
    double dropShadowOffset() const { return m_offset; }
    void setDropShadowOffset(double offset);
    double dropShadowBlur() const { return m_blur; }
    void setDropShadowBlur(double blur);
    double dropShadowOpacity() const { return m_color.alpha(); }
    void setDropShadowOpacity(double opacity);
    const gfx::Color& dropShadowColor() const { return m_color; }
    void setDropShadowColor(const gfx::Color& color);
    QColor dropShadowNSColor() const;
    void setDropShadowNSColor(const QColor& color);

    // The shadow offset at a drawing scale, in image coordinates (y up): 135 degrees points right
    // and down. Computed in single precision, as the renderer's shadow offsets are.
    foundation::Size dropShadowOffsetAsSizeUsingScale(float scale) const;

    QVariantMap attributes() const;
    void setAttributes(const QVariantMap& attributes);
    static const std::vector<IFAttributeKey<IFDropShadow>>& attributeTable();

Q_SIGNALS:
    void dropShadowEnabledChanged();
    void dropShadowInnerChanged();
    void dropShadowStyleChanged();
    void dropShadowAngleChanged();
    void dropShadowIntegerAngleChanged();
    void dropShadowOffsetChanged();
    void dropShadowBlurChanged();
    void dropShadowOpacityChanged();
    void dropShadowColorChanged();
    void dropShadowNSColorChanged();
    void dropShadowAttributesChanged();

private:
    void changed();

    IFObject* m_parent = nullptr;
    bool m_enabled = false;
    bool m_inner = false;
    double m_offset = 2;
    double m_angle = 135;
    double m_blur = 10;
    gfx::Color m_color;
};
