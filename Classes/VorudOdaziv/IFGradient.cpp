#include "IFGradient.h"

#include "CGGeometryAdditions.h"
#include "IFColorConversions.h"
#include "NSColorCGColor.h"
#include "NSDictionaryCGColor.h"

#include <foundation/Log.h>

#include <cmath>

using foundation::Point;
using foundation::Rect;

namespace {
const char* const kEnabled = "kIFAttributeGradientEnabled";
const char* const kReversed = "kIFAttributeGradientReversed";
const char* const kType = "kIFAttributeGradientType";
const char* const kAngle = "kIFAttributeGradientAngle";
const char* const kColors = "kIFAttributeGradientColors";
const char* const kLocations = "kIFAttributeGradientLocations";
const QString kColorKeyPrefix = QStringLiteral("gradientNSColor");
}  // namespace

IFGradient::IFGradient(QObject* qparent) : QObject(qparent), colorSpace_(gfx::ColorSpace::deviceRGB()) {}

void IFGradient::markDirty()
{
    dirty_ = true;
}

void IFGradient::needsDisplay()
{
    if (parent_)
        parent_->setNeedsDisplay();
}

void IFGradient::announceGradient()
{
    // While a dictionary's colours are read, the reader announces them once at the end.
    if (gradientAnnouncementsHeld_ == 0)
        Q_EMIT gradientChanged();
}

void IFGradient::setDrawGradient(bool draw)
{
    enabled_ = draw;
    if (draw) {
        if (locations_.size() < 2) {
            if (locations_.empty())
                locations_.push_back(0.0);
            locations_.push_back(1.0);
        }
        if (colors_.size() < 2) {
            if (colors_.empty())
                setGradientNSColor(QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f), 0);
            setGradientNSColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f), 1);
        }
    }
    Q_EMIT drawGradientChanged();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

void IFGradient::setGradientReversed(bool reversed)
{
    markDirty();
    reversed_ = reversed;
    Q_EMIT gradientReversedChanged();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

void IFGradient::setGradientType(qulonglong type)
{
    if (type == type_)
        return;
    markDirty();
    type_ = type;
    Q_EMIT gradientTypeChanged();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

void IFGradient::setGradientAngle(double degrees)
{
    if (degrees == angle_)
        return;
    angle_ = degrees;
    Q_EMIT gradientAngleChanged();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

void IFGradient::setGradientCGColor(const std::optional<gfx::Color>& color, qulonglong index)
{
    if (!color) {
        foundation::logMessage("%@.setGradientColor: color is nil at index %lu\n", {QStringLiteral("IFGradient"), index});
        return;
    }
    markDirty();
    platformGradient_.reset();
    if (index < colors_.size())
        colors_[index] = *color;
    else
        colors_.push_back(*color);
    activeCount_ = colors_.size();
    announceGradient();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

void IFGradient::setGradientNSColor(const QColor& color, qulonglong index)
{
    setGradientCGColor(IFColorConversions::CGColorFromPlatformColor(color, colorSpace_), index);
}

std::optional<gfx::Color> IFGradient::gradientCGColorAtIndex(qulonglong index) const
{
    if (index < colors_.size())
        return colors_[index];
    return std::nullopt;
}

QColor IFGradient::gradientNSColorAtIndex(qulonglong index) const
{
    if (index < colors_.size())
        return colorWithCGColor(colors_[index]);
    if (index == 1)
        return QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
    return QColor(Qt::black);
}

QGradientStops IFGradient::gradient() const
{
    if (!platformGradient_) {
        QGradientStops stops;
        for (size_t i = 0; i < locations_.size() && i < colors_.size(); ++i)
            stops.append({locations_[i], gradientNSColorAtIndex(i)});
        platformGradient_ = stops;
    }
    return *platformGradient_;
}

void IFGradient::setGradient(const QGradientStops& stops)
{
    markDirty();
    platformGradient_ = stops;
    activeCount_ = 0;
    colors_.clear();
    locations_.clear();
    for (const QGradientStop& stop : stops) {
        colors_.push_back(IFColorConversions::CGColorFromPlatformColor(stop.second, colorSpace_));
        locations_.push_back(double(float(stop.first)));
        ++activeCount_;
    }
    announceGradient();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

void IFGradient::setGradientEnabledColor2(bool enabled)
{
    if (enabled) {
        if (activeCount_ > 2)
            return;
        markDirty();
        if (colors_.size() > 2)
            activeCount_ = 3;
        else
            setGradientNSColor(QColor(Qt::black), 2);
    } else {
        if (activeCount_ < 3)
            return;
        markDirty();
        activeCount_ = 2;
    }
    Q_EMIT gradientEnabledColor2Changed();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

const gfx::Gradient& IFGradient::CGGradient() const
{
    if (!dirty_ && drawing_)
        return *drawing_;
    // Each active colour is paired with its stored location; without stored locations the first
    // two stops sit at 0 and 1. A colour with no location (a third colour switched on while only
    // two locations are stored) is not drawn rather than paired with a made-up position.
    std::vector<double> locations = locations_;
    if (locations.empty())
        locations = {0.0, 1.0};
    std::vector<gfx::Color> colors;
    std::vector<double> stops;
    const size_t n = std::min<size_t>(activeCount_, colors_.size());
    for (size_t i = 0; i < n && i < locations.size(); ++i) {
        colors.push_back(colors_[i]);
        stops.push_back(locations[i]);
    }
    if (reversed_) {
        // Mirrored: the last colour comes first and the locations stay ascending.
        std::vector<gfx::Color> mirroredColors;
        std::vector<double> mirroredStops;
        for (size_t i = colors.size(); i-- > 0;) {
            mirroredColors.push_back(colors[i]);
            mirroredStops.push_back(1.0 - stops[i]);
        }
        colors = std::move(mirroredColors);
        stops = std::move(mirroredStops);
    }
    drawing_.emplace(colorSpace_, colors, std::move(stops));
    dirty_ = false;
    return *drawing_;
}

double IFGradient::angleFromPointToPoint(const Point& p, const Point& q)
{
    // The same bearing as the geometry helpers use.
    return CGPointAngleBetweenPoints(p, q);
}

Point IFGradient::pointForAngle(double g, const Rect& rect) const
{
    // Bearings wrap at 360; an angle outside one turn means the same direction.
    g = std::fmod(g, 360.0);
    if (g < 0)
        g += 360.0;
    const Point m{rect.minX() + rect.width() / 2, rect.minY() + rect.height() / 2};
    double beta = 0;
    double len = 1;
    std::optional<Point> corner;
    if (g > 0 && g < 90)
        corner = Point{rect.maxX(), rect.maxY()};
    else if (g > 90 && g < 180)
        corner = Point{rect.maxX(), rect.minY()};
    else if (g > 180 && g < 270)
        corner = Point{rect.minX(), rect.minY()};
    else if (g > 270 && g < 360)
        corner = Point{rect.minX(), rect.maxY()};
    if (corner) {
        beta = angleFromPointToPoint(m, *corner) * 57.29577951308232;
        len = std::hypot(corner->x - m.x, corner->y - m.y);
    }
    double d = std::cos((g - beta) * 0.017453292519943295) * len;
    if (g == 0 || g == 180)
        d = rect.height() / 2;
    else if (g == 90 || g == 270)
        d = rect.width() / 2;
    const double radians = g * 0.017453292519943295;
    return {m.x + d * std::sin(radians), m.y + d * std::cos(radians)};
}

void IFGradient::gradientPointsForRect(const Rect& rect, Point* startPoint, Point* endPoint) const
{
    if (startPoint)
        *startPoint = pointForAngle(angle_, rect);
    if (endPoint) {
        double end = angle_ + 180;
        if (end > 360)
            end -= 360;
        *endPoint = pointForAngle(end, rect);
    }
}

QVariant IFGradient::valueForKey(const QString& key) const
{
    if (key.startsWith(kColorKeyPrefix))
        return gradientNSColorAtIndex(key.mid(kColorKeyPrefix.size()).toULongLong());
    return property(key.toLatin1().constData());
}

void IFGradient::setValueForKey(const QString& key, const QVariant& value)
{
    if (key.startsWith(kColorKeyPrefix)) {
        setGradientNSColor(value.value<QColor>(), key.mid(kColorKeyPrefix.size()).toULongLong());
        Q_EMIT gradientAttributesChanged();
        return;
    }
    setProperty(key.toLatin1().constData(), value);
}

const std::vector<IFAttributeKey<IFGradient>>& IFGradient::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    static const std::vector<IFAttributeKey<IFGradient>> table = {
        {kEnabled, K::Boolean, [](const IFGradient& g) { return std::optional(boolean(g.enabled_)); }, 0,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) {
             if (v)
                 g.setDrawGradient(v->toBool());
         }},
        {kReversed, K::Boolean, [](const IFGradient& g) { return std::optional(boolean(g.reversed_)); }, 1,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) { g.setGradientReversed(v ? v->toBool() : false); }},
        // The type is written as a real and read back as an integer.
        {kType, K::Integer, [](const IFGradient& g) { return std::optional(real(double(g.type_))); }, 2,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) {
             if (v)
                 g.setGradientType(qulonglong(std::max<qint64>(0, v->toLongLong())));
         }},
        {kAngle, K::Real, [](const IFGradient& g) { return std::optional(real(g.angle_)); }, 3,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) {
             if (v) {
                 g.angle_ = v->toDouble();
                 Q_EMIT g.gradientAngleChanged();
             }
         }},
        {kColors, K::Array,
         [](const IFGradient& g) -> std::optional<QVariant> {
             QVariantList colors;
             for (size_t i = 0; i < g.activeCount_ && i < g.colors_.size(); ++i) {
                 if (std::optional<QVariantMap> d = dictionaryWithCGColor(g.colors_[i]))
                     colors.append(*d);
                 else
                     foundation::logMessage("%@: CGColor for %lu is nil.\n", {QStringLiteral("IFGradient"), qulonglong(i)});
             }
             return QVariant(colors);
         },
         5,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) {
             ++g.gradientAnnouncementsHeld_;
             g.activeCount_ = 0;
             g.colors_.clear();
             g.markDirty();
             g.platformGradient_.reset();
             if (v) {
                 for (const QVariant& item : v->toList()) {
                     if (item.typeId() != QMetaType::QVariantMap)
                         continue;
                     g.setGradientCGColor(CGColorCopyWithColorSpace(item.toMap(), g.colorSpace_), g.colors_.size());
                 }
             }
             --g.gradientAnnouncementsHeld_;
             Q_EMIT g.gradientChanged();
         }},
        {kLocations, K::Array,
         [](const IFGradient& g) -> std::optional<QVariant> {
             if (g.locations_.empty())
                 return std::nullopt;
             QVariantList locations;
             for (double location : g.locations_)
                 locations.append(real(location));
             return QVariant(locations);
         },
         4,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) {
             if (!v)
                 return;
             std::vector<double> locations;
             for (const QVariant& item : v->toList())
                 if (std::optional<double> location = propertyvalues::toReal(item))
                     locations.push_back(*location);
             g.locations_ = std::move(locations);
             g.markDirty();
             g.platformGradient_.reset();
         }},
    };
    return table;
}

QVariantMap IFGradient::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFGradient::setAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
    Q_EMIT gradientAttributesChanged();
}
