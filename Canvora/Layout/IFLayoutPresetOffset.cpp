/*
 * Builds divider line values whose offset is rounded to thousandths on the way in, so sums that
 * differ in their last bits can meet as one set member. The factories all end in
 * layoutPresetOffsetWithOriginForXOffset; those for y then switch the direction.
 */
#include "IFLayoutPresetOffset.h"

#include <QHash>
#include <QString>
#include <cmath>

IFLayoutPresetOffset IFLayoutPresetOffset::layoutPresetOffsetWithXOffset(double x)
{
    return layoutPresetOffsetWithOriginForXOffset(0, x);
}

IFLayoutPresetOffset IFLayoutPresetOffset::layoutPresetOffsetWithYOffset(double y)
{
    return layoutPresetOffsetWithOriginForYOffset(0, y);
}

IFLayoutPresetOffset IFLayoutPresetOffset::layoutPresetOffsetWithOriginForXOffset(double origin, double x)
{
    IFLayoutPresetOffset value;
    value.setOffset(x);
    value.setDirection(kDirectionX);
    value.setOrigin(origin);
    return value;
}

IFLayoutPresetOffset IFLayoutPresetOffset::layoutPresetOffsetWithOriginForYOffset(double origin, double y)
{
    IFLayoutPresetOffset value = layoutPresetOffsetWithOriginForXOffset(origin, y);
    value.setDirection(kDirectionY);
    return value;
}

std::size_t IFLayoutPresetOffset::hash() const
{
    const char* tag = m_direction == kDirectionY ? "X" : "Y";
    return std::size_t(qHash(QString::asprintf("%s%0.3f", tag, m_offset)));
}

// 2/3 becomes 666.67, then 667, then 0.667; 1/3 + 1/3 ends there too.
double IFLayoutPresetOffset::roundedToThousandths(double value)
{
    return double(std::round(float(value * 1000.0))) / 1000.0;
}
