/*
 * Turns a dragged row and its optional dictionary into property list data and back. Reading checks
 * the container and the row before a payload is returned.
 */
#include "IFLayerDragPayload.h"

#include "PropertyValues.h"
#include "foundation/PropertyList.h"

namespace {
const QString kRowKey = QStringLiteral("Row");
const QString kAttributesKey = QStringLiteral("Attributes");
}  // namespace

QString IFLayerDragPayload::mimeType(Kind kind)
{
    return kind == Kind::Layer ? QStringLiteral("application/x-orvelle-iflayer")
                               : QStringLiteral("application/x-orvelle-iflayermask");
}

QByteArray IFLayerDragPayload::data() const
{
    QVariantMap payload{{kRowKey, row}};
    // An empty dictionary is left out, and fromData turns the missing key back into an empty map,
    // so both forms read the same.
    if (!attributes.isEmpty())
        payload.insert(kAttributesKey, attributes);
    return foundation::xmlDataFromPropertyList(payload);
}

std::optional<IFLayerDragPayload> IFLayerDragPayload::fromData(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    const QVariant plist = foundation::propertyListFromData(data);
    if (plist.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap payload = plist.toMap();
    const std::optional<qint64> row = propertyvalues::readInteger(payload, kRowKey);
    // Row 0 is the top row and valid; only a missing or negative row is refused.
    if (!row || *row < 0)
        return std::nullopt;
    IFLayerDragPayload result;
    result.row = *row;
    result.attributes = propertyvalues::readMap(payload, kAttributesKey).value_or(QVariantMap());
    return result;
}
