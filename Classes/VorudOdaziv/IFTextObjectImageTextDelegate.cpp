/*
 * The defaults ignore their arguments and answer nothing, so a subclass overrides just the
 * operations its photo record supports, and a caller has to test the outer optional before it
 * looks at the value inside.
 */
#include "IFTextObjectImageTextDelegate.h"

std::optional<std::optional<text::AttributedString>> IFTextObjectImageTextDelegate::attributedStringWithTag(qint64)
{
    return std::nullopt;
}

bool IFTextObjectImageTextDelegate::setAttributedStringWithTag(const text::AttributedString&, qint64)
{
    return false;
}

std::optional<QString> IFTextObjectImageTextDelegate::textStringFromEXIFField(const QString&)
{
    return std::nullopt;
}

std::optional<QString> IFTextObjectImageTextDelegate::textStringFromEXIFWithFormat(const QString&)
{
    return std::nullopt;
}

std::optional<QString> IFTextObjectImageTextDelegate::textStringFromEXIF()
{
    return std::nullopt;
}

std::optional<QString> IFTextObjectImageTextDelegate::textStringFromIPTCField(const QString&)
{
    return std::nullopt;
}
