#pragma once
// Colours in attribute dictionaries: {"Red", "Green", "Blue", "Alpha"} as single-precision reals.
// The dictionary does not record a colour space; whoever reads it supplies one.
#include <QVariantMap>
#include <optional>

#include "gfx/Color.h"
#include "gfx/ColorSpace.h"

// The colour's first four components as a colour dictionary; nothing (and a log line) for a
// colour of fewer than four components, such as a grey.
std::optional<QVariantMap> dictionaryWithCGColor(const gfx::Color& color);
// The same as an attribute table's written value: a colour that makes no dictionary is not written.
std::optional<QVariant> colorAttributeValue(const gfx::Color& color);
// A device-RGB colour of the dictionary's four values; a missing or unreadable value is 0.
gfx::Color CGColorCopy(const QVariantMap& colorDictionary);
// A colour in the given space whose components are Red, Green, Blue and Alpha in that order.
gfx::Color CGColorCopyWithColorSpace(const QVariantMap& colorDictionary, const gfx::ColorSpace& space);
