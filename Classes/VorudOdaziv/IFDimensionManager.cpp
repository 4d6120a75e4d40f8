#include "IFDimensionManager.h"

#include <cmath>

namespace {

// The store's display order: "same as the source" first, then by unit, exact before fit-within,
// original size first, then larger sizes and higher qualities first.
bool dimensionPrecedes(const Dimension& a, const Dimension& b)
{
    if (a.imageFormat() != b.imageFormat() && (a.imageFormat() == 10 || b.imageFormat() == 10))
        return a.imageFormat() == 10;
    if (a.units() != b.units())
        return a.units() < b.units();
    if (a.fitWithinDimensions() != b.fitWithinDimensions())
        return !a.fitWithinDimensions();
    if (a.useOriginalSize() != b.useOriginalSize())
        return a.useOriginalSize();
    if (a.width() != b.width())
        return a.width() > b.width();
    if (a.height() != b.height())
        return a.height() > b.height();
    return a.outputQuality() > b.outputQuality();
}

}  // namespace

IFDimensionManager& IFDimensionManager::sharedDimensionManager()
{
    static IFDimensionManager manager;
    return manager;
}

void IFDimensionManager::setDimensions(const QList<std::shared_ptr<Dimension>>& dimensions)
{
    QMutexLocker locker(&m_lock);
    m_dimensions = dimensions;
}

QList<std::shared_ptr<Dimension>> IFDimensionManager::dimensions() const
{
    QMutexLocker locker(&m_lock);
    return m_dimensions;
}

std::shared_ptr<Dimension> IFDimensionManager::dimensionWithDimensionID(const QString& dimensionID) const
{
    for (const auto& dimension : dimensions())
        if (dimension && dimension->dimensionID() == dimensionID)
            return dimension;
    return nullptr;
}

QString IFDimensionManager::dimensionIDWithAttributes(const QVariantMap& attributes) const
{
    if (attributes.isEmpty())
        return {};
    const auto probe = Dimension::makeWithDictionary(attributes);
    for (const auto& dimension : dimensions())
        if (dimension && dimension->isEqualToDimension(*probe))
            return dimension->dimensionID();
    return {};
}

std::shared_ptr<Dimension> IFDimensionManager::dimensionWithSize(double width, double height) const
{
    const double w = std::trunc(width), h = std::trunc(height);
    std::shared_ptr<Dimension> best;
    for (const auto& dimension : dimensions()) {
        if (!dimension || dimension->width() != w || dimension->height() != h)
            continue;
        if (!best || dimensionPrecedes(*dimension, *best))
            best = dimension;
    }
    return best;
}
