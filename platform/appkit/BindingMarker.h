#pragma once
// The values a controller answers for a selection that cannot give one value: nothing selected,
// selected objects that disagree, or objects that do not have the key. A binding shows its
// placeholder for each. Widget-free.
#include <QMetaType>
#include <QVariant>

namespace appkit {

enum class BindingMarker { NoSelection, MultipleValues, NotApplicable };

inline QVariant markerValue(BindingMarker marker)
{
    return QVariant::fromValue(marker);
}

inline bool isMarker(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<BindingMarker>();
}

}  // namespace appkit
