#pragma once
// What a drag of a layer row ("IFLayerPboardType") or a mask row ("IFLayerMaskPboardType") in
// the layer list carries: the dragged row (row 0 is the top) and the dragged object's dictionary,
// as an XML property list under the product's private pasteboard types. The data only lives
// inside one drag in the editor; what comes back is checked before it is used.
#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

class IFLayerDragPayload {
public:
    static constexpr const char* kIFLayerPboardType = "IFLayerPboardType";
    static constexpr const char* kIFLayerMaskPboardType = "IFLayerMaskPboardType";

    enum class Kind { Layer, Mask };
    // The private MIME type of the kind's pasteboard type.
    static QString mimeType(Kind kind);

    qint64 row = 0;
    // The layer's or mask's dictionary; empty when the drag carries only the row.
    QVariantMap attributes;

    QByteArray data() const;
    // None for data that is not a payload (not a property list, no row, a negative row).
    static std::optional<IFLayerDragPayload> fromData(const QByteArray& data);
};
