#pragma once
// The canvas's own editable copy of a layout preset: a changeable cell list with the flag that the
// user edited it, the cell dividers (the lines along which grid cells meet, each with the cells on
// either side, which the user drags on the canvas or collapses), and the pixel position of every
// line from the last layout pass.
//
// Two matching modes decide which cell edges form one divider: min-match (type 0) keeps only runs
// of edges that overlap one another, so a drag moves the edges between two crossings; offset-match
// (any other type) takes every edge on the line. Floating cells take no part in dividers.
//
// Made through `layoutPresetWithPreset` (held shared, so the preset store can keep this very object
// and a divider can tell that its preset is gone). The canvas sets its back pointer at once and
// clears it when it lets the preset go.
#include "IFLayoutCellDivider.h"
#include "IFLayoutManagerPreset.h"

#include "foundation/Geometry.h"

#include <memory>
#include <vector>

class IFLayoutCanvas;
class IFSelectionGuides;

class IFLayoutMutablePreset : public IFLayoutManagerPreset, public std::enable_shared_from_this<IFLayoutMutablePreset> {
public:
    using DividerList = std::vector<std::shared_ptr<IFLayoutCellDivider>>;

    // Snapping positions of a released divider, in table order.
    static const std::vector<double>& unitOffsetPresets();

    // An editable copy: the name and a new cell for each source cell with the same values; the
    // dividers are built (without a canvas nothing is laid out).
    static std::shared_ptr<IFLayoutMutablePreset> layoutPresetWithPreset(const IFLayoutPreset& source);

    IFLayoutCanvas* layoutCanvas() const { return m_layoutCanvas; }
    void setLayoutCanvas(IFLayoutCanvas* canvas) { m_layoutCanvas = canvas; }

    // The line positions of a layout pass; the dividers on them take their pixel position.
    void setDividerOffsets(const IFLayoutPresetOffset::Set& offsets) override;
    const IFLayoutPresetOffset::Set& dividerOffsets() const { return m_dividerOffsets; }
    void updateCellDividerOffsets();

    // --- cells (each marks the preset edited)
    // Appends at or past the end; rebuilds the dividers (which lays the canvas out).
    void insertPresetCell(std::shared_ptr<IFLayoutPresetCell> cell, std::size_t index);
    // Nothing when `from` is past the end; appends when `to` is past the end after the removal.
    void movePresetCellAtIndex(std::size_t from, std::size_t to);
    // By identity; no rebuild and no layout.
    void removePresetCell(const IFLayoutPresetCell* cell);
    std::shared_ptr<IFLayoutPresetCell> presetCellAtIndex(std::size_t index) const;

    bool isLayoutEdited() const { return m_layoutEdited; }
    void setLayoutEdited(bool edited) { m_layoutEdited = edited; }

    // --- dividers
    int cellDividerType() const { return m_cellDividerType; }
    // A new value rebuilds the dividers.
    void setCellDividerType(int type);
    const DividerList& cellDividers() const { return m_cellDividers; }
    // Rebuilds the list in the current mode, lays the canvas out and places the lines.
    void updateCellDividers();
    void updateCellDividersMinMatch();
    void updateCellDividersOffsetMatch();
    void updateCellDividerGeometry();

    // The first divider of the direction on a matching line whose extent overlaps the open range.
    std::shared_ptr<IFLayoutCellDivider> dividerAtUnitOffset(double offset, std::uint64_t direction, double rangeStart,
                                                             double rangeEnd) const;
    std::shared_ptr<IFLayoutCellDivider> dividerAtUnitOffset(double offset, std::uint64_t direction) const;
    DividerList dividersAtUnitOffset(double offset, std::uint64_t direction) const;
    // Without any extent test.
    std::shared_ptr<IFLayoutCellDivider> dividerAtUnitPoint(const foundation::Point& point) const;
    // The divider under a canvas point: within 0.4 × the cell spacing (at least 20 pixels) of the
    // middle of its gap, and within its extent along the line (a fraction of the whole content).
    std::shared_ptr<IFLayoutCellDivider> dividerAtPoint(const foundation::Point& point) const;
    // One guide for every other divider, in canvas pixels of the whole content size.
    std::shared_ptr<IFSelectionGuides> guidesForCellDivider(const IFLayoutCellDivider& divider) const;

private:
    IFLayoutMutablePreset() = default;
    void rebuildDividers(bool minMatch);

    DividerList m_cellDividers;
    IFLayoutCanvas* m_layoutCanvas = nullptr;
    IFLayoutPresetOffset::Set m_dividerOffsets;
    int m_cellDividerType = 0;
    bool m_layoutEdited = false;
};
