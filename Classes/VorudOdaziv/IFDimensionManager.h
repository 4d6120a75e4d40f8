#pragma once
// The process's store of output size presets, shared by every engine (read from any thread once
// it is filled). The preset lists, files and menus are built on top of this store.
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "Dimension.h"

class IFDimensionManager {
public:
    static IFDimensionManager& sharedDimensionManager();

    // Replaces the available presets (in list order).
    void setDimensions(const QList<std::shared_ptr<Dimension>>& dimensions);
    QList<std::shared_ptr<Dimension>> dimensions() const;

    // The first available preset with that identifier, or null.
    std::shared_ptr<Dimension> dimensionWithDimensionID(const QString& dimensionID) const;
    // The identifier of the first available preset with the same content as the preset the
    // dictionary describes; empty for none (also for an empty dictionary).
    QString dimensionIDWithAttributes(const QVariantMap& attributes) const;
    // The available preset whose stored width and height equal the whole-number parts of the
    // given ones, or null.
    std::shared_ptr<Dimension> dimensionWithSize(double width, double height) const;

private:
    mutable QMutex m_lock;
    QList<std::shared_ptr<Dimension>> m_dimensions;
};
