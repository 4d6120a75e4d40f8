/*
 * Keeps a list of colours and a parallel list of locations, and derives two cached products from
 * them: the stops for the editor and the gradient for the renderer. Setters that store colours
 * mark the drawing dirty, drop or replace the cached stops, signal, and ask the parent to redraw;
 * the next read rebuilds what is missing. The angle is in neither cache: it enters when the two
 * ends of the line are computed for a rectangle. Saving and loading share one attribute table,
 * whose readers partly use the setters and partly write the fields directly.
 */
#include "IFGradient.h"

#include "CGGeometryAdditions.h"
#include "IFColorConversions.h"
#include "NSColorCGColor.h"
#include "NSDictionaryCGColor.h"

#include "foundation/Log.h"

#include <cmath>

using foundation::Point;
using foundation::Rect;

namespace {
const QString kColorKeyPrefix = QStringLiteral("gradientNSColor");
}  // namespace

IFGradient::IFGradient(QObject* qparent) : QObject(qparent), m_colorSpace(gfx::ColorSpace::deviceRGB()) {}

// Covers only the renderer's cached drawing. Code that changes colours or locations must also
// reset or replace m_platformGradient, the separate cache behind gradient().
void IFGradient::markDirty()
{
    m_dirty = true;
}

void IFGradient::needsDisplay()
{
    // A gradient without a parent still changes and signals; only the redraw request is dropped.
    if (m_parent)
        m_parent->setNeedsDisplay();
}

void IFGradient::announceGradient()
{
    // While a dictionary's colours are read, the reader announces them once at the end.
    if (m_gradientAnnouncementsHeld == 0)
        Q_EMIT gradientChanged();
}

void IFGradient::setDrawGradient(bool draw)
{
    m_enabled = draw;
    if (draw) {
        // Drawing needs at least two stops, so missing ones are filled in while existing ones are
        // kept. With both lists empty the result is dark grey at 0 and light grey at 1.
        if (m_locations.size() < 2) {
            if (m_locations.empty())
                m_locations.push_back(0.0);
            m_locations.push_back(1.0);
        }
        if (m_colors.size() < 2) {
            if (m_colors.empty())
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
    // The editor's cached stops stay valid, because gradient() ignores the reversal; only
    // CGGradient mirrors.
    markDirty();
    m_reversed = reversed;
    Q_EMIT gradientReversedChanged();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

void IFGradient::setGradientType(qulonglong type)
{
    if (type == m_type)
        return;
    markDirty();
    m_type = type;
    Q_EMIT gradientTypeChanged();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

void IFGradient::setGradientAngle(double degrees)
{
    if (degrees == m_angle)
        return;
    // The drawing is not marked dirty: it holds colours and locations only, and the angle is read
    // afresh by gradientPointsForRect.
    m_angle = degrees;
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
    m_platformGradient.reset();
    // An index past the end does not leave a gap: index 5 on a list of two colours stores the new
    // one at index 2.
    if (index < m_colors.size())
        m_colors[index] = *color;
    else
        m_colors.push_back(*color);
    m_activeCount = m_colors.size();
    announceGradient();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

void IFGradient::setGradientNSColor(const QColor& color, qulonglong index)
{
    setGradientCGColor(IFColorConversions::CGColorFromPlatformColor(color, m_colorSpace), index);
}

std::optional<gfx::Color> IFGradient::gradientCGColorAtIndex(qulonglong index) const
{
    if (index < m_colors.size())
        return m_colors[index];
    return std::nullopt;
}

QColor IFGradient::gradientNSColorAtIndex(qulonglong index) const
{
    if (index < m_colors.size())
        return colorWithCGColor(m_colors[index]);
    // These fallbacks answer for colours that are not stored. Index 1 gives the same light grey
    // that setDrawGradient fills in.
    if (index == 1)
        return QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
    return QColor(Qt::black);
}

QGradientStops IFGradient::gradient() const
{
    if (!m_platformGradient) {
        QGradientStops stops;
        // The shorter list sets the number of stops: three colours with two locations give two.
        // The active count plays no part here, unlike in CGGradient.
        for (size_t i = 0; i < m_locations.size() && i < m_colors.size(); ++i)
            stops.append({m_locations[i], gradientNSColorAtIndex(i)});
        m_platformGradient = stops;
    }
    return *m_platformGradient;
}

void IFGradient::setGradient(const QGradientStops& stops)
{
    markDirty();
    // The cache keeps the stops exactly as given, while the stored locations below are rounded to
    // single precision. The lists are filled directly rather than through setGradientCGColor, so
    // the change is signalled once and not once per stop.
    m_platformGradient = stops;
    m_activeCount = 0;
    m_colors.clear();
    m_locations.clear();
    for (const QGradientStop& stop : stops) {
        m_colors.push_back(IFColorConversions::CGColorFromPlatformColor(stop.second, m_colorSpace));
        m_locations.push_back(double(float(stop.first)));
        ++m_activeCount;
    }
    announceGradient();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

void IFGradient::setGradientEnabledColor2(bool enabled)
{
    if (enabled) {
        if (m_activeCount > 2)
            return;
        markDirty();
        // A third colour kept from an earlier switch-off comes back by raising the count alone;
        // otherwise black is added as the new third colour.
        if (m_colors.size() > 2)
            m_activeCount = 3;
        else
            setGradientNSColor(QColor(Qt::black), 2);
    } else {
        if (m_activeCount < 3)
            return;
        markDirty();
        // Only the count drops. The colour stays in the list, so switching it on again restores
        // it.
        m_activeCount = 2;
    }
    Q_EMIT gradientEnabledColor2Changed();
    Q_EMIT gradientAttributesChanged();
    needsDisplay();
}

// Rebuilds the drawing only when it is dirty or was never made. The returned reference is to the
// cached object, whose content the next rebuild replaces, so callers should not keep it across
// changes.
const gfx::Gradient& IFGradient::CGGradient() const
{
    if (!m_dirty && m_drawing)
        return *m_drawing;
    // Each active colour is paired with its stored location; without stored locations the first
    // two stops sit at 0 and 1. A colour with no location (a third colour switched on while only
    // two locations are stored) is not drawn rather than paired with a made-up position.
    std::vector<double> locations = m_locations;
    if (locations.empty())
        locations = {0.0, 1.0};
    std::vector<gfx::Color> colors;
    std::vector<double> stops;
    const size_t n = std::min<size_t>(m_activeCount, m_colors.size());
    for (size_t i = 0; i < n && i < locations.size(); ++i) {
        colors.push_back(m_colors[i]);
        stops.push_back(locations[i]);
    }
    if (m_reversed) {
        // Mirrored: the last colour comes first and the locations stay ascending.
        std::vector<gfx::Color> mirroredColors;
        std::vector<double> mirroredStops;
        // Walking backwards keeps the mirrored locations ascending: 0, 0.3, 1 becomes 0, 0.7, 1.
        // The decrement sits in the condition because the index is unsigned and could never be
        // tested as below zero.
        for (size_t i = colors.size(); i-- > 0;) {
            mirroredColors.push_back(colors[i]);
            mirroredStops.push_back(1.0 - stops[i]);
        }
        colors = std::move(mirroredColors);
        stops = std::move(mirroredStops);
    }
    m_drawing.emplace(m_colorSpace, colors, std::move(stops));
    m_dirty = false;
    return *m_drawing;
}

double IFGradient::angleFromPointToPoint(const Point& p, const Point& q)
{
    // The same bearing as the geometry helpers use.
    return CGPointAngleBetweenPoints(p, q);
}

// Finds the point on the ray from the centre at bearing g where a perpendicular to the ray passes
// through the corner of that quadrant. The gradient's end colour therefore falls exactly on the
// corner, even though the point itself may lie outside the rectangle.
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
        // Converted to degrees so that it can be subtracted from g, which is in degrees.
        beta = angleFromPointToPoint(m, *corner) * 57.29577951308232;
        len = std::hypot(corner->x - m.x, corner->y - m.y);
    }
    // Projects the centre-to-corner line onto the ray. For a 200 by 100 rectangle at the origin
    // and g = 45, beta is about 63.4 and len about 111.8, so d is about 106.1 and the point is
    // (175, 125).
    double d = std::cos((g - beta) * 0.017453292519943295) * len;
    // On the four axis directions no corner was chosen, so the value above is replaced by half the
    // side.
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
        *startPoint = pointForAngle(m_angle, rect);
    if (endPoint) {
        // The end lies opposite the start: an angle of 270 gives 450, reduced to 90. Exactly 360
        // is left alone, since pointForAngle wraps it to 0.
        double end = m_angle + 180;
        if (end > 360)
            end -= 360;
        *endPoint = pointForAngle(end, rect);
    }
}

QVariant IFGradient::valueForKey(const QString& key) const
{
    // The digits after the prefix are the index. A suffix that is not a number converts to 0 and
    // so addresses the first colour.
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
    // Declared properties go through their setters, with their signals and redraws. Qt stores an
    // undeclared name as a dynamic property on the object.
    setProperty(key.toLatin1().constData(), value);
}

const std::vector<IFAttributeKey<IFGradient>>& IFGradient::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    using A = IFAttributeAbsent;
    // The readers dereference their value pointer without a check, so a row must not use an absent
    // rule that would pass null.
    static const std::vector<IFAttributeKey<IFGradient>> table = {
        {kIFAttributeGradientEnabled, K::Boolean, [](const IFGradient& g) { return std::optional(boolean(g.m_enabled)); }, 0,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) { g.setDrawGradient(v->toBool()); }, A::Unchanged},
        {kIFAttributeGradientReversed, K::Boolean, [](const IFGradient& g) { return std::optional(boolean(g.m_reversed)); }, 1,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) { g.setGradientReversed(v->toBool()); }, A::Fixed, false},
        {kIFAttributeGradientType, K::RealAsInteger,
         [](const IFGradient& g) { return std::optional(realAsInteger(qint64(g.m_type))); }, 2,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) {
             // A negative number becomes type 0; cast directly to unsigned, -1 would turn into a
             // huge type.
             g.setGradientType(qulonglong(std::max<qint64>(0, v->toLongLong())));
         },
         A::Unchanged},
        {kIFAttributeGradientAngle, K::Real, [](const IFGradient& g) { return std::optional(real(g.m_angle)); }, 3,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) {
             // Written directly, so gradientAngleChanged is emitted even for an equal angle. The
             // general attributes signal comes from the end of setAttributes.
             g.m_angle = v->toDouble();
             Q_EMIT g.gradientAngleChanged();
         },
         A::Unchanged},
        {kIFAttributeGradientColors, K::Array,
         [](const IFGradient& g) -> std::optional<QVariant> {
             QVariantList colors;
             // Only active colours are saved, so a third colour that is switched off does not
             // survive a save and load.
             for (size_t i = 0; i < g.m_activeCount && i < g.m_colors.size(); ++i) {
                 if (std::optional<QVariantMap> d = dictionaryWithCGColor(g.m_colors[i]))
                     colors.append(*d);
                 else
                     foundation::logMessage("%@: CGColor for %lu is nil.\n", {QStringLiteral("IFGradient"), qulonglong(i)});
             }
             return QVariant(colors);
         },
         5,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) {
             // Holds back gradientChanged while setGradientCGColor runs for each colour; its other
             // signals still go out. The count must be lowered again on every path, so do not add
             // an early return before the decrement.
             ++g.m_gradientAnnouncementsHeld;
             g.m_activeCount = 0;
             g.m_colors.clear();
             g.markDirty();
             g.m_platformGradient.reset();
             for (const QVariant& item : v->toList()) {
                 if (item.typeId() != QMetaType::QVariantMap)
                     continue;
                 // Passing the current size as index appends. An entry that yields no colour is
                 // logged and takes no place, so later colours move down: if the second of three
                 // fails, the third lands at index 1 and pairs with the second location.
                 g.setGradientCGColor(CGColorCopyWithColorSpace(item.toMap(), g.m_colorSpace), g.m_colors.size());
             }
             --g.m_gradientAnnouncementsHeld;
             Q_EMIT g.gradientChanged();
         },
         A::Fixed, QVariantList()},  // absent: no colours
        {kIFAttributeGradientLocations, K::Array,
         [](const IFGradient& g) -> std::optional<QVariant> {
             // No stored locations means no value, rather than an empty array.
             if (g.m_locations.empty())
                 return std::nullopt;
             QVariantList locations;
             for (double location : g.m_locations)
                 locations.append(real(location));
             return QVariant(locations);
         },
         4,
         [](IFGradient& g, const QVariant* v, const QVariantMap&) {
             std::vector<double> locations;
             for (const QVariant& item : v->toList())
                 if (std::optional<double> location = propertyvalues::toReal(item))
                     locations.push_back(*location);
             g.m_locations = std::move(locations);
             g.markDirty();
             // The editor's stops pair colours with these locations, so they are rebuilt too.
             g.m_platformGradient.reset();
         },
         A::Unchanged},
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
    // Covers the rows that write fields without this signal, such as the angle and the locations.
    Q_EMIT gradientAttributesChanged();
}
