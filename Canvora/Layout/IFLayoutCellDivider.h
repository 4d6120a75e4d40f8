#pragma once
// One straight line along which grid cells meet, with the cells on either side of it: the cells
// whose near edge lies on the line (right of a vertical line, above a horizontal one) and those
// whose far edge does. Selected on the canvas, its marker drags the line, which moves every cell
// edge on it; a collapse removes the narrowest cells beyond it. Unit coordinates of the canvas's
// usable area, y up.
//
// A drag stops at the far edges of the cells on either side, so no cell is dragged past its
// neighbour; a cell dragged shut (width 0) is removed with its photo when the drag ends.
#include "SelectionObject.h"
#include "IFLayoutPresetCell.h"
#include "foundation/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class IFLayoutCanvas;
class IFLayoutMutablePreset;

class IFLayoutCellDivider : public SelectionObject {
public:
    using CellList = std::vector<std::shared_ptr<IFLayoutPresetCell>>;
    // 0: a vertical line at a unit x; 1: a horizontal line at a unit y.
    static constexpr std::uint64_t kDirectionX = 0;
    static constexpr std::uint64_t kDirectionY = 1;

    // An empty divider whose extent the first cell filed sets.
    IFLayoutCellDivider(std::weak_ptr<IFLayoutMutablePreset> parent, std::uint64_t direction, double offset);

    // Files the cell under the edge that lies on the line and grows the extent; a cell with no edge
    // on the line changes nothing.
    void addLayoutPresetCell(const std::shared_ptr<IFLayoutPresetCell>& cell);
    // The extent again from the cells filed.
    void updateCellDividerGeometry();
    // The positions agree to within 20 thousandths.
    bool matchesOffset(double value) const;
    double startOffset() const;
    double endOffset() const;
    bool intersectsCellDivider(const IFLayoutCellDivider& other) const;
    bool combineCellDivider(const IFLayoutCellDivider& other);
    // The smallest far edge beyond the line (1.0 when none ends before it).
    double nextMinimumCellOffset() const;
    void collapseCellDivider();
    // Moves the cell edges on the line to `offset` and lays the canvas out live.
    void updateCellsWithOffset();
    void removeEmptyCells();
    // The positions between which the line may be dragged: the near edges of the cells before it
    // and the far edges of the cells beyond it.
    double minimumOffset() const;
    double maximumOffset() const;

    std::uint64_t direction() const { return m_direction; }
    void setDirection(std::uint64_t direction) { m_direction = direction; }
    double offset() const { return m_offset; }
    void setOffset(double offset) { m_offset = offset; }
    double midLine() const { return m_midLine; }
    void setMidLine(double midLine) { m_midLine = midLine; }
    foundation::Point startPt() const { return m_startPt; }
    foundation::Point endPt() const { return m_endPt; }
    const CellList& offsetCells() const { return m_offsetCells; }
    const CellList& sizeCells() const { return m_sizeCells; }
    bool cellUpdated() const { return m_cellUpdated; }

    // --- the canvas's selection
    SelectionMarker* selectionMarker() const override { return m_selectionMarker.get(); }
    void setSelectionMarker(std::unique_ptr<SelectionMarker> marker) override;
    SelectionMarker* selectionMarkerWithView(IFCanvasView& view) override;
    void updateSelectionMarker();
    void selectionMarkerChanged(SelectionMarker* marker) override;
    void selectionWillStartLiveUpdate() override;
    void selectionDidEndLiveUpdate() override;
    // Found only through the preset's hit test.
    foundation::Rect selectionFrame() override { return {}; }
    bool containsPoint(const foundation::Point&) const override { return false; }

private:
    IFLayoutCanvas* canvas() const;
    // The position across the line held in both end points.
    void setAcross(double value);
    double across() const;
    void moveLineTo(double offset);

    std::weak_ptr<IFLayoutMutablePreset> m_parent;
    std::uint64_t m_direction = kDirectionX;
    double m_offset = 0;
    foundation::Point m_startPt{1, 1};
    foundation::Point m_endPt{0, 0};
    CellList m_offsetCells;
    CellList m_sizeCells;
    bool m_cellUpdated = false;
    std::unique_ptr<SelectionMarker> m_selectionMarker;
    double m_midLine = 0;
};
