#pragma once
// The gradient fill of a border band: colour stops drawn as a linear gradient across the band at
// an angle. The colour list may hold one colour more than the active count: switching the third
// colour off keeps it for when it is switched on again.
#include "IFAttributeTable.h"
#include "IFObject.h"

#include <foundation/Geometry.h>
#include <gfx/Color.h>
#include <gfx/Gradient.h>

#include <QColor>
#include <QGradientStops>
#include <QObject>
#include <QVariantMap>
#include <optional>
#include <vector>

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
    void setParentObject(IFObject* parent) { parent_ = parent; }
    IFObject* parentObject() const { return parent_; }

    bool drawGradient() const { return enabled_; }
    void setDrawGradient(bool draw);
    bool gradientReversed() const { return reversed_; }
    void setGradientReversed(bool reversed);
    qulonglong gradientType() const { return type_; }
    void setGradientType(qulonglong type);
    // Degrees: the first colour sits on the side this bearing (clockwise from up) points to.
    double gradientAngle() const { return angle_; }
    void setGradientAngle(double degrees);

    // Replaces the colour at `index`, or appends it when the index is at or past the end; the
    // active count becomes the length of the list. No colour: a log line and no change.
    void setGradientCGColor(const std::optional<gfx::Color>& color, qulonglong index);
    void setGradientNSColor(const QColor& color, qulonglong index);
    std::optional<gfx::Color> gradientCGColorAtIndex(qulonglong index) const;
    QColor gradientNSColorAtIndex(qulonglong index) const;
    // The length of the colour list (the active count can be one less).
    qulonglong numberOfColorStops() const { return colors_.size(); }
    // How many colours from the start of the list are drawn and saved.
    qulonglong activeColorStopCount() const { return activeCount_; }
    const std::vector<gfx::Color>& gradientColorArray() const { return colors_; }
    const std::vector<double>& gradientLocationArray() const { return locations_; }

    void setColorSpace(const gfx::ColorSpace& space) { colorSpace_ = space; }
    const gfx::ColorSpace& colorSpace() const { return colorSpace_; }

    // The stops the gradient editor shows: each stored location with the colour of the same index.
    QGradientStops gradient() const;
    void setGradient(const QGradientStops& stops);

    bool gradientEnabledColor2() const { return activeCount_ > 2; }
    void setGradientEnabledColor2(bool enabled);

    bool isGradientDirty() const { return dirty_; }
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

    IFObject* parent_ = nullptr;
    bool enabled_ = false;
    bool reversed_ = false;
    qulonglong type_ = 0;
    double angle_ = 0;
    qulonglong activeCount_ = 0;
    std::vector<gfx::Color> colors_;
    std::vector<double> locations_;
    gfx::ColorSpace colorSpace_;
    mutable bool dirty_ = true;
    mutable std::optional<gfx::Gradient> drawing_;
    mutable std::optional<QGradientStops> platformGradient_;
    int gradientAnnouncementsHeld_ = 0;
};
