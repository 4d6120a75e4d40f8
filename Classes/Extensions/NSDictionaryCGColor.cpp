/*
 * Writes drawing colours as attribute dictionaries and reads them back. Writing may yield nothing,
 * while reading always produces a colour.
 */
#include "NSDictionaryCGColor.h"

#include "PropertyValues.h"
#include "foundation/ColorDictionary.h"
#include "foundation/Log.h"

std::optional<QVariantMap> dictionaryWithCGColor(const gfx::Color& color)
{
    const auto& c = color.components();
    if (c.size() < 4) {
        foundation::logMessage("Warning: CGColor has %ld components.\n", {qint64(c.size())});
        return std::nullopt;
    }
    return foundation::colorDictionary(c[0], c[1], c[2], c[3]);
}

std::optional<QVariant> colorAttributeValue(const gfx::Color& color)
{
    // A refused colour has already been logged by the call, so it is passed on silently as no
    // value.
    if (std::optional<QVariantMap> dictionary = dictionaryWithCGColor(color))
        return QVariant(*dictionary);
    return std::nullopt;
}

gfx::Color CGColorCopyWithColorSpace(const QVariantMap& colorDictionary, const gfx::ColorSpace& space)
{
    // Each key falls back to 0 by itself: a dictionary with only Red 1 and Alpha 1 reads as opaque
    // red, and one without Alpha as fully transparent.
    auto component = [&](const char* key) {
        return propertyvalues::readReal(colorDictionary, QString::fromLatin1(key)).value_or(0);
    };
    return gfx::Color(space, {component("Red"), component("Green"), component("Blue"), component("Alpha")});
}

gfx::Color CGColorCopy(const QVariantMap& colorDictionary)
{
    return CGColorCopyWithColorSpace(colorDictionary, gfx::ColorSpace::deviceRGB());
}
