#pragma once
// An object whose settings can be stored as a frame preset: the attribute dictionary without
// the parts that belong to one photo only (the image layers).
#include <QVariant>
#include <QVariantMap>

class IFPresetAttributes {
public:
    virtual ~IFPresetAttributes() = default;
    virtual QVariantMap presetAttributes() const = 0;
    // An invalid QVariant is "no preset at all", which differs from an empty dictionary.
    virtual void setPresetAttributes(const QVariant& attributes) = 0;
};
