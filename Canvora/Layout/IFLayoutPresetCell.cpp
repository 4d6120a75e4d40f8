/*
 * Holds one cell's unit geometry and converts it to and from its dictionary form. In memory y runs
 * upwards, in the dictionary downwards, so the same formula flips the offset both ways. The flip
 * depends on the floating flag and the height, which makes the reading order of the table rows a
 * requirement. Offset and size are each read and written under the lock as a pair of numbers.
 */
#include "IFLayoutPresetCell.h"

IFLayoutPresetCell::IFLayoutPresetCell(const QVariantMap& dictionary)
{
    setAttributes(dictionary);
}

foundation::Point IFLayoutPresetCell::offset() const
{
    // The lock keeps the x and y of one setOffset together; offset and size are still two separate
    // reads.
    std::lock_guard lock(m_pairLock);
    return m_offset;
}

void IFLayoutPresetCell::setOffset(foundation::Point offset)
{
    std::lock_guard lock(m_pairLock);
    m_offset = offset;
}

foundation::Size IFLayoutPresetCell::size() const
{
    std::lock_guard lock(m_pairLock);
    return m_size;
}

void IFLayoutPresetCell::setSize(foundation::Size size)
{
    std::lock_guard lock(m_pairLock);
    m_size = size;
}

double IFLayoutPresetCell::storedOffsetY(double y, double height, bool detached)
{
    // A floating cell's offset is its centre, so the height plays no part: 0.3 becomes 0.7.
    if (detached)
        return 1.0 - y;
    // Without this, y 0.6667 with height 0.3334 would give -0.0001.
    if (y + height > kEdgeSnap)
        return 0.0;
    // A grid cell's offset is its lower edge in memory and its upper edge when stored: y 0.5 with
    // height 0.25 gives 0.25, and converting 0.25 gives 0.5 again.
    return (1.0 - y) - height;
}

double IFLayoutPresetCell::offsetYFromStored(double stored, double height, bool detached)
{
    // The same rule read backwards: a stored cell reaching the bottom edge sits exactly on it.
    return storedOffsetY(stored, height, detached);
}

const std::vector<IFAttributeKey<IFLayoutPresetCell>>& IFLayoutPresetCell::attributeTable()
{
    using namespace IFAttributeValues;
    using K = IFAttributeKind;
    // Written as offset, size, angle, flags; read as the floating flag, the size, the offset (whose
    // conversion needs both), then the rest.
    static const std::vector<IFAttributeKey<IFLayoutPresetCell>> table = {
        {kOffsetKey, K::String,
         [](const IFLayoutPresetCell& c) -> std::optional<QVariant> {
             const foundation::Point offset = c.offset();
             const double stored = storedOffsetY(offset.y, c.size().height, c.isDetachedCell());
             return QVariant(foundation::toString(foundation::Point(offset.x, stored)));
         },
         2,
         [](IFLayoutPresetCell& c, const QVariant* v, const QVariantMap&) {
             // A missing value counts as stored (0, 0), the upper left corner: with a height of
             // 0.5 that becomes y 0.5.
             const foundation::Point stored = v ? foundation::pointFromString(v->toString()) : foundation::Point();
             c.setOffset({stored.x, offsetYFromStored(stored.y, c.size().height, c.isDetachedCell())});
         }},
        {kSizeKey, K::String,
         [](const IFLayoutPresetCell& c) -> std::optional<QVariant> { return QVariant(foundation::toString(c.size())); },
         1,
         [](IFLayoutPresetCell& c, const QVariant* v, const QVariantMap&) {
             c.setSize(v ? foundation::sizeFromString(v->toString()) : foundation::Size());
         }},
        {kAngleKey, K::Real,
         [](const IFLayoutPresetCell& c) -> std::optional<QVariant> {
             // Zero is left out, and the reader turns a missing angle back into 0.
             if (c.angle() == 0)
                 return std::nullopt;
             return real(c.angle());
         },
         3,
         [](IFLayoutPresetCell& c, const QVariant* v, const QVariantMap&) {
             // Narrowed to single precision, so a double such as 0.1 comes back slightly changed.
             c.setAngle(v ? double(float(v->toDouble())) : 0.0);
         }},
        {kDetachedCellKey, K::Boolean,
         [](const IFLayoutPresetCell& c) -> std::optional<QVariant> {
             if (!c.isDetachedCell())
                 return std::nullopt;
             return boolean(true);
         },
         0,
         [](IFLayoutPresetCell& c, const QVariant* v, const QVariantMap&) { c.setDetachedCell(v && v->toBool()); }},
        {kFourFoldReflectedKey, K::Boolean,
         [](const IFLayoutPresetCell& c) -> std::optional<QVariant> {
             if (!c.isFourFoldReflected())
                 return std::nullopt;
             return boolean(true);
         },
         4,
         [](IFLayoutPresetCell& c, const QVariant* v, const QVariantMap&) { c.setFourFoldReflectedCell(v && v->toBool()); }},
    };
    return table;
}

QVariantMap IFLayoutPresetCell::attributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFLayoutPresetCell::setAttributes(const QVariantMap& dictionary)
{
    IFApplyAttributesFromTable(attributeTable(), *this, dictionary);
}
