#pragma once
// A collage layout independent of any canvas size: a name and an ordered list of cells. The order
// matters everywhere: cell i holds photo i of a canvas, later cells are drawn over earlier ones,
// and the layout pass visits them in this order. The list of a preset read from a dictionary or
// made by the grid generator never changes; the canvas's editable copy changes its own list.
//
// The layout preset dictionary is the form presets are stored and exchanged in.
#include "IFAttributeTable.h"
#include "IFLayoutPresetCell.h"

#include "gfx/Image.h"

#include <QString>
#include <QVariantMap>
#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

class IFLayoutPreset {
public:
    static constexpr const char* kPresetNameKey = "PresetName";
    static constexpr const char* kImageCellsKey = "ImageCells";
    // The index of something that is not there: the largest signed integer.
    static constexpr std::size_t NotFound = std::size_t(std::numeric_limits<std::ptrdiff_t>::max());

    using CellList = std::vector<std::shared_ptr<IFLayoutPresetCell>>;

    // A preset without name or cells.
    IFLayoutPreset() = default;
    // The name and the cells, in order, of a layout preset dictionary.
    explicit IFLayoutPreset(const QVariantMap& dictionary);
    virtual ~IFLayoutPreset();
    IFLayoutPreset(const IFLayoutPreset&) = delete;
    IFLayoutPreset& operator=(const IFLayoutPreset&) = delete;

    // A new layout preset dictionary for this preset.
    QVariantMap presetDictionary() const;

    // The display name; a null string when the preset has none.
    const QString& presetName() const { return m_presetName; }
    const CellList& presetArray() const { return m_presetArray; }
    std::size_t cellCount() const { return m_presetArray.size(); }
    // The index of that very cell object, or NotFound.
    std::size_t indexOfLayoutPresetCell(const IFLayoutPresetCell* cell) const;
    // The cells in order (a snapshot, so the list may change while it is walked).
    CellList presetObjectEnumerator() const { return m_presetArray; }
    // The index of the first floating cell; the cell count when there is none.
    std::size_t indexOfFirstDetachedCell() const;

    // A preview image slot; nothing sets or reads it yet.
    gfx::Image presetPreview() const;
    void setPresetPreview(const gfx::Image& image);

    static const std::vector<IFAttributeKey<IFLayoutPreset>>& attributeTable();

protected:
    QString m_presetName;
    CellList m_presetArray;

private:
    mutable std::mutex m_previewLock;
    gfx::Image m_presetPreview;
};
