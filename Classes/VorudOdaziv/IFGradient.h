#pragma once
// The gradient fill of a border band: colour stops drawn as a linear gradient across the band at
// an angle. The colour list may hold one colour more than the active count: switching the third
// colour off keeps it for when it is switched on again.
#include "IFAttributeTable.h"
#include "IFObject.h"

#include "foundation/Geometry.h"
#include "gfx/Color.h"
#include "gfx/Gradient.h"

#include <QColor>
#include <QGradientStops>
#include <QObject>
#include <QVariantMap>
#include <optional>
#include <vector>

// The keys of the attribute dictionary (see attributeTable()).
inline constexpr char kIFAttributeGradientEnabled[] = "kIFAttributeGradientEnabled";
inline constexpr char kIFAttributeGradientReversed[] = "kIFAttributeGradientReversed";
inline constexpr char kIFAttributeGradientType[] = "kIFAttributeGradientType";
inline constexpr char kIFAttributeGradientAngle[] = "kIFAttributeGradientAngle";
inline constexpr char kIFAttributeGradientColors[] = "kIFAttributeGradientColors";
inline constexpr char kIFAttributeGradientLocations[] = "kIFAttributeGradientLocations";

class IFGradient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool drawGradient READ drawGradient WRITE setDrawGradient NOTIFY drawGradientChanged)
    Q_PROPERTY(bool gradientReversed READ gradientReversed WRITE setGradientReversed NOTIFY gradientReversedChanged)
    Q_PROPERTY(qulonglong gradientType READ gradientType WRITE setGradientType NOTIFY gradientTypeChanged)
    Q_PROPERTY(double gradientAngle READ gradientAngle WRITE setGradientAngle NOTIFY gradientAngleChanged)
    Q_PROPERTY(QGradientStops gradient READ gradient WRITE setGradient NOTIFY gradientChanged)
    Q_PROPERTY(bool gradientEnabledColor2 READ gradientEnabledColor2 WRITE setGradientEnabledColor2 NOTIFY gradientEnabledColor2Changed)
    Q_PROPERTY(QVariantMap gradientAttributes READ attributes NOTIFY gradientAttributesChanged)

public:
    explicit IFGradient(QObject* qparent = nullptr);

    // The band that receives redraw requests; not owned. (Named apart from QObject's parent.)
    void setParentObject(IFObject* parent) { m_parent = parent; }
    IFObject* parentObject() const { return m_parent; }

    bool drawGradient() const { return m_enabled; }
    void setDrawGradient(bool draw);
    bool gradientReversed() const { return m_reversed; }
    void setGradientReversed(bool reversed);
    qulonglong gradientType() const { return m_type; }
    void setGradientType(qulonglong type);
    // Degrees: the first colour sits on the side this bearing (clockwise from up) points to.
    double gradientAngle() const { return m_angle; }
    void setGradientAngle(double degrees);

    // Replaces the colour at `index`, or appends it when the index is at or past the end; the
    // active count becomes the length of the list. No colour: a log line and no change.
    void setGradientCGColor(const std::optional<gfx::Color>& color, qulonglong index);
    void setGradientNSColor(const QColor& color, qulonglong index);
    std::optional<gfx::Color> gradientCGColorAtIndex(qulonglong index) const;
    QColor gradientNSColorAtIndex(qulonglong index) const;
    // The length of the colour list (the active count can be one less).
    qulonglong numberOfColorStops() const { return m_colors.size(); }
    // How many colours from the start of the list are drawn and saved.
    qulonglong activeColorStopCount() const { return m_activeCount; }
    const std::vector<gfx::Color>& gradientColorArray() const { return m_colors; }
    const std::vector<double>& gradientLocationArray() const { return m_locations; }

    void setColorSpace(const gfx::ColorSpace& space) { m_colorSpace = space; }
    const gfx::ColorSpace& colorSpace() const { return m_colorSpace; }

    // The stops the gradient editor shows: each stored location with the colour of the same index.
    QGradientStops gradient() const;
    void setGradient(const QGradientStops& stops);

    bool gradientEnabledColor2() const { return m_activeCount > 2; }
    void setGradientEnabledColor2(bool enabled);

    bool isGradientDirty() const { return m_dirty; }
    // What the renderer draws: the active colours paired with ascending locations, in the
    // gradient's colour space.
    const gfx::Gradient& CGGradient() const;

    // The start and end points of the linear gradient in `rect`.
    void gradientPointsForRect(const foundation::Rect& rect, foundation::Point* startPoint, foundation::Point* endPoint) const;
    // A bearing in radians, clockwise from straight up, from p to q.
    static double angleFromPointToPoint(const foundation::Point& p, const foundation::Point& q);

    // Key-value access with the keys made of "gradientNSColor" and a stop index; any other key is
    // an ordinary property.
    QVariant valueForKey(const QString& key) const;
    void setValueForKey(const QString& key, const QVariant& value);

    QVariantMap attributes() const;
    void setAttributes(const QVariantMap& attributes);
    static const std::vector<IFAttributeKey<IFGradient>>& attributeTable();

Q_SIGNALS:
    void drawGradientChanged();
    void gradientReversedChanged();
    void gradientTypeChanged();
    void gradientAngleChanged();
    void gradientChanged();
    void gradientEnabledColor2Changed();
    void gradientAttributesChanged();

private:
    void markDirty();
    void needsDisplay();
    void announceGradient();
    foundation::Point pointForAngle(double degrees, const foundation::Rect& rect) const;

    IFObject* m_parent = nullptr;
    bool m_enabled = false;
    bool m_reversed = false;
    qulonglong m_type = 0;
    double m_angle = 0;
    qulonglong m_activeCount = 0;
    std::vector<gfx::Color> m_colors;
    std::vector<double> m_locations;
    gfx::ColorSpace m_colorSpace;
    mutable bool m_dirty = true;
    mutable std::optional<gfx::Gradient> m_drawing;
    mutable std::optional<QGradientStops> m_platformGradient;
    int m_gradientAnnouncementsHeld = 0;
};
