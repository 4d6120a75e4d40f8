#pragma once
// An object that saves itself as an attribute dictionary and restores itself from one.
#include <QVariantMap>

class IFAttributes {
public:
    virtual ~IFAttributes() = default;
    virtual QVariantMap attributes() const = 0;
    virtual void setAttributes(const QVariantMap& attributes) = 0;
};
