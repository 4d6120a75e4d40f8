/*
 * Turns a layout preset into a dictionary and back through one attribute table, and finds cells in
 * the ordered list. Each table row pairs a writer with a reader, and the number between them sets
 * the reading order. A writer that returns nothing leaves its key out, and the matching reader
 * takes a null value as the default, so the two have to change together.
 */
#include "IFLayoutPreset.h"

#include <QVariantList>

IFLayoutPreset::IFLayoutPreset(const QVariantMap& dictionary)
{
    IFApplyAttributesFromTable(attributeTable(), *this, dictionary);
}

IFLayoutPreset::~IFLayoutPreset() = default;

QVariantMap IFLayoutPreset::presetDictionary() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

std::size_t IFLayoutPreset::indexOfLayoutPresetCell(const IFLayoutPresetCell* cell) const
{
    // Compares addresses, so a copy with equal values is not found.
    for (std::size_t i = 0; i < m_presetArray.size(); ++i)
        if (m_presetArray[i].get() == cell)
            return i;
    return NotFound;
}

std::size_t IFLayoutPreset::indexOfFirstDetachedCell() const
{
    for (std::size_t i = 0; i < m_presetArray.size(); ++i)
        if (m_presetArray[i]->isDetachedCell())
            return i;
    return m_presetArray.size();
}

gfx::Image IFLayoutPreset::presetPreview() const
{
    std::lock_guard lock(m_previewLock);
    // Copied under the lock, so setPresetPreview on another thread cannot replace the image
    // halfway.
    return m_presetPreview;
}

void IFLayoutPreset::setPresetPreview(const gfx::Image& image)
{
    std::lock_guard lock(m_previewLock);
    m_presetPreview = image;
}

const std::vector<IFAttributeKey<IFLayoutPreset>>& IFLayoutPreset::attributeTable()
{
    using K = IFAttributeKind;
    static const std::vector<IFAttributeKey<IFLayoutPreset>> table = {
        {kPresetNameKey, K::String,
         [](const IFLayoutPreset& p) -> std::optional<QVariant> {
             // Only a null name is left out; an empty but non-null one is written.
             if (p.m_presetName.isNull())
                 return std::nullopt;
             return QVariant(p.m_presetName);
         },
         0,
         [](IFLayoutPreset& p, const QVariant* v, const QVariantMap&) { p.m_presetName = v ? v->toString() : QString(); }},
        {kImageCellsKey, K::Array,
         [](const IFLayoutPreset& p) -> std::optional<QVariant> {
             QVariantList cells;
             for (const std::shared_ptr<IFLayoutPresetCell>& cell : p.m_presetArray)
                 cells.append(cell->attributes());
             return QVariant(cells);
         },
         1,
         [](IFLayoutPreset& p, const QVariant* v, const QVariantMap&) {
             // Cleared before the null test, so a missing value gives an empty list instead of
             // keeping the old cells.
             p.m_presetArray.clear();
             if (!v)
                 return;
             // An entry that is not a dictionary still stands for a cell (with every default), so
             // the cells after it keep their indexes and with them their photos.
             for (const QVariant& entry : v->toList())
                 p.m_presetArray.push_back(std::make_shared<IFLayoutPresetCell>(entry.toMap()));
         }},
    };
    return table;
}
