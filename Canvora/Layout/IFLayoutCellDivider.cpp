/*
 * Keeps one shared edge of the collage grid in step with the cells that touch it. Cells are first
 * filed by the edge that lies on the line; a drag then runs from selectionWillStartLiveUpdate
 * through selectionMarkerChanged to selectionDidEndLiveUpdate. Each step calls moveLineTo before
 * updateCellsWithOffset, because the cells are computed from m_offset. Cells left without extent
 * are removed only when a drag or a collapse finishes, and then the preset updates its dividers.
 * The preset is held weakly and the canvas is reached through it, so both are looked up when
 * needed and may be gone.
 */
#include "IFLayoutCellDivider.h"

#include "IFCanvasView.h"
#include "IFDividerMarker.h"
#include "IFLayoutCanvas.h"
#include "IFLayoutMutablePreset.h"
#include "IFSelectionGuides.h"

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

// Snapping guides of a divider reach this far, in canvas pixels.
constexpr double kDividerSnapTolerance = 20;

}  // namespace

IFLayoutCellDivider::IFLayoutCellDivider(std::weak_ptr<IFLayoutMutablePreset> parent, std::uint64_t direction,
                                         double offset)
    : m_parent(std::move(parent)), m_direction(direction), m_offset(offset)
{
    m_offsetCells.reserve(5);
    m_sizeCells.reserve(5);
}

IFLayoutCanvas* IFLayoutCellDivider::canvas() const
{
    const std::shared_ptr<IFLayoutMutablePreset> parent = m_parent.lock();
    return parent ? parent->layoutCanvas() : nullptr;
}

void IFLayoutCellDivider::addLayoutPresetCell(const std::shared_ptr<IFLayoutPresetCell>& cell)
{
    const Point o = cell->offset();
    const Size s = cell->size();
    const bool vertical = m_direction == kDirectionX;
    // For a vertical line at 0.5, a cell at x 0.5 matches with its near edge and goes to
    // m_offsetCells; a cell at x 0 of width 0.5 matches with its far edge and goes to m_sizeCells.
    const double near = vertical ? o.x : o.y;
    const double far = near + (vertical ? s.width : s.height);
    // Both edges are tested, so a cell thinner than the tolerance can be filed in both lists.
    bool filed = false;
    if (matchesOffset(near)) {
        m_offsetCells.push_back(cell);
        filed = true;
    }
    if (matchesOffset(far)) {
        m_sizeCells.push_back(cell);
        filed = true;
    }
    if (!filed)
        return;
    // The extent runs along the line: y for a vertical line, x for a horizontal one.
    const double start = vertical ? o.y : o.x;
    const double end = start + (vertical ? s.height : s.width);
    // The extent starts inverted, from 1 to 0, so the first cell replaces both ends: y 0.25 and
    // height 0.5 give min(1, 0.25) = 0.25 and max(0, 0.75) = 0.75. Later cells can only widen it.
    double& startAlong = vertical ? m_startPt.y : m_startPt.x;
    double& endAlong = vertical ? m_endPt.y : m_endPt.x;
    startAlong = std::min(startAlong, start);
    endAlong = std::max(endAlong, end);
}

void IFLayoutCellDivider::updateCellDividerGeometry()
{
    double& startAlong = m_direction == kDirectionX ? m_startPt.y : m_startPt.x;
    double& endAlong = m_direction == kDirectionX ? m_endPt.y : m_endPt.x;
    // Starting inverted again lets the extent shrink after cells have changed, which filing alone
    // cannot do. With no cells it stays at 1 to 0.
    startAlong = 1;
    endAlong = 0;
    for (const CellList* list : {&m_offsetCells, &m_sizeCells}) {
        for (const auto& cell : *list) {
            const Point o = cell->offset();
            const Size s = cell->size();
            const double start = m_direction == kDirectionX ? o.y : o.x;
            startAlong = std::min(startAlong, start);
            endAlong = std::max(endAlong, start + (m_direction == kDirectionX ? s.height : s.width));
        }
    }
}

bool IFLayoutCellDivider::matchesOffset(double value) const
{
    // Both positions become whole thousandths first, so accumulated rounding errors do not matter:
    // 0.5 matches 0.519 (a difference of 19) but not 0.52 (20).
    return std::abs(std::round(m_offset * 1000) - std::round(value * 1000)) < 20;
}

double IFLayoutCellDivider::startOffset() const
{
    return m_direction == kDirectionX ? m_startPt.y : m_startPt.x;
}

double IFLayoutCellDivider::endOffset() const
{
    return m_direction == kDirectionX ? m_endPt.y : m_endPt.x;
}

bool IFLayoutCellDivider::intersectsCellDivider(const IFLayoutCellDivider& other) const
{
    // The comparisons are strict, so two lines that only meet end to end, 0 to 0.5 and 0.5 to 1,
    // do not intersect.
    return m_direction == other.m_direction && matchesOffset(other.m_offset) && startOffset() < other.endOffset()
        && other.startOffset() < endOffset();
}

bool IFLayoutCellDivider::combineCellDivider(const IFLayoutCellDivider& other)
{
    // The cells are tested again against this line's own offset. With this line at 0.5 and the
    // other at 0.515, a cell edge at 0.53 lies on the other line but is 30 thousandths from this
    // one and is left out. The other divider is not changed.
    for (const CellList* list : {&other.m_offsetCells, &other.m_sizeCells})
        for (const auto& cell : *list)
            addLayoutPresetCell(cell);
    return true;
}

double IFLayoutCellDivider::nextMinimumCellOffset() const
{
    // With cells beyond the line ending at 0.75 and at 1, the result is 0.75, where the narrower
    // cell has no width left.
    double next = 1.0;
    for (const auto& cell : m_offsetCells) {
        const double far = m_direction == kDirectionX ? cell->offset().x + cell->size().width
                                                      : cell->offset().y + cell->size().height;
        next = std::min(next, far);
    }
    return next;
}

double IFLayoutCellDivider::minimumOffset() const
{
    // With cells before the line starting at 0 and at 0.25, the result is 0.25; any lower, the
    // second cell's width would turn negative.
    double lowest = 0;
    for (const auto& cell : m_sizeCells)
        lowest = std::max(lowest, m_direction == kDirectionX ? cell->offset().x : cell->offset().y);
    return lowest;
}

double IFLayoutCellDivider::maximumOffset() const
{
    return nextMinimumCellOffset();
}

void IFLayoutCellDivider::setAcross(double value)
{
    if (m_direction == kDirectionX)
        m_startPt.x = m_endPt.x = value;
    else
        m_startPt.y = m_endPt.y = value;
}

double IFLayoutCellDivider::across() const
{
    return m_direction == kDirectionX ? m_startPt.x : m_startPt.y;
}

void IFLayoutCellDivider::moveLineTo(double offset)
{
    m_offset = offset;
    // Compared with the end points before setAcross overwrites them, so a move to the place
    // already held is no edit. The flag then stays set until the drag or collapse ends, even if
    // the line returns to its start.
    if (across() != offset)
        m_cellUpdated = true;
    setAcross(offset);
    if (m_cellUpdated)
        if (const auto parent = m_parent.lock())
            parent->setLayoutEdited(true);
}

void IFLayoutCellDivider::updateCellsWithOffset()
{
    const bool vertical = m_direction == kDirectionX;
    // The far edge of these cells stays put, so origin and size change together: x 0.5 and width
    // 0.5 with the line at 0.6 become x 0.6 and width 0.4. The old origin is read first because
    // the size is reduced by the distance moved.
    for (const auto& cell : m_offsetCells) {
        const Point o = cell->offset();
        const Size s = cell->size();
        if (vertical) {
            cell->setOffset({m_offset, o.y});
            cell->setSize({s.width - (m_offset - o.x), s.height});
        } else {
            cell->setOffset({o.x, m_offset});
            cell->setSize({s.width, s.height - (m_offset - o.y)});
        }
    }
    // These cells keep their origin and only stretch or shrink up to the line.
    for (const auto& cell : m_sizeCells) {
        const Point o = cell->offset();
        const Size s = cell->size();
        cell->setSize(vertical ? Size(m_offset - o.x, s.height) : Size(s.width, m_offset - o.y));
    }
    if (IFLayoutCanvas* c = canvas())
        c->layoutImagesLiveUpdate();
}

void IFLayoutCellDivider::removeEmptyCells()
{
    IFLayoutCanvas* c = canvas();
    if (!c)
        return;
    for (const CellList* list : {&m_offsetCells, &m_sizeCells}) {
        for (const auto& cell : *list) {
            // A drag down to minimumOffset puts m_offset exactly on a cell's near edge, so its
            // extent becomes 0 and it is removed here. Nothing in this method erases it from the
            // divider's own lists.
            const double extent = m_direction == kDirectionX ? cell->size().width : cell->size().height;
            if (extent <= 0)
                c->removePresetCell(cell.get());
        }
    }
}

void IFLayoutCellDivider::collapseCellDivider()
{
    // With the line at 0.5 and cells beyond it ending at 0.75 and 1, the line goes to 0.75: the
    // first cell shrinks to nothing and is removed, the second keeps 0.75 to 1, and the cells
    // before the line grow to meet it.
    moveLineTo(nextMinimumCellOffset());
    updateCellsWithOffset();
    removeEmptyCells();
    m_cellUpdated = false;
    if (IFLayoutCanvas* c = canvas())
        c->layoutImages();
    if (const auto parent = m_parent.lock())
        parent->updateCellDividers();
}

// --- selection ----------------------------------------------------------------------------------

void IFLayoutCellDivider::setSelectionMarker(std::unique_ptr<SelectionMarker> marker)
{
    m_selectionMarker = std::move(marker);
}

SelectionMarker* IFLayoutCellDivider::selectionMarkerWithView(IFCanvasView& view)
{
    // The marker is made once and reused, but its direction and geometry are refreshed at each
    // request. The divider keeps ownership of the returned pointer.
    if (!m_selectionMarker)
        m_selectionMarker = view.cropMarkerForView(SelectionMarkerKind::Divider);
    if (auto* marker = dynamic_cast<IFDividerMarker*>(m_selectionMarker.get()))
        marker->setDirection(m_direction);
    updateSelectionMarker();
    return m_selectionMarker.get();
}

void IFLayoutCellDivider::updateSelectionMarker()
{
    // The cells give the extent along the line and m_offset its position across. This is done even
    // without a marker, so startOffset and endOffset are current as well.
    updateCellDividerGeometry();
    setAcross(m_offset);
    SelectionMarker* marker = m_selectionMarker.get();
    if (!marker)
        return;
    if (IFLayoutCanvas* c = canvas()) {
        // The usable area in canvas pixels: content of 1000 by 800 with a border of 20 by 10 gives
        // a rectangle at 20, 10 of 960 by 780. The line's end points below stay in unit
        // coordinates.
        const Size content = c->contentSize();
        const Size border = c->canvasBorder();
        marker->setOuterBoundsRect(
            Rect(border.width, border.height, content.width - 2 * border.width, content.height - 2 * border.height));
    }
    if (auto* divider = dynamic_cast<IFDividerMarker*>(marker)) {
        divider->setStartPoint(m_startPt);
        divider->setEndPoint(m_endPt);
        divider->setMidLine(m_midLine);
    }
    if (const auto parent = m_parent.lock()) {
        std::shared_ptr<IFSelectionGuides> guides = parent->guidesForCellDivider(*this);
        guides->setSnapTolerance(kDividerSnapTolerance);
        marker->setSelectionGuides(std::move(guides));
    }
}

void IFLayoutCellDivider::selectionWillStartLiveUpdate()
{
    // The flag stays on until selectionDidEndLiveUpdate clears it, so the two calls belong
    // together.
    if (IFLayoutCanvas* c = canvas())
        c->setInLiveUpdate(true);
}

void IFLayoutCellDivider::selectionMarkerChanged(SelectionMarker* marker)
{
    auto* divider = dynamic_cast<IFDividerMarker*>(marker);
    if (!divider)
        return;
    // The marker keeps the line within the usable area; the line also stops where a cell on either
    // side would be dragged past its own far edge.
    moveLineTo(std::clamp(divider->unitOffset(), minimumOffset(), std::max(minimumOffset(), maximumOffset())));
    updateCellsWithOffset();
    divider->setMidLine(m_midLine);
}

void IFLayoutCellDivider::selectionDidEndLiveUpdate()
{
    // A line released within 0.01 of a preset position snaps to it; the first match wins. A line
    // let go at 0.495 would land on a preset of 0.5.
    for (double preset : IFLayoutMutablePreset::unitOffsetPresets()) {
        if (std::abs(m_offset - preset) < 0.01) {
            // std::clamp needs a lower bound no greater than the upper one, so the upper bound is
            // raised to at least minimumOffset. The clamp can hold the line short of the preset.
            moveLineTo(std::clamp(preset, minimumOffset(), std::max(minimumOffset(), maximumOffset())));
            updateCellsWithOffset();
            break;
        }
    }
    updateSelectionMarker();
    IFLayoutCanvas* c = canvas();
    // Live mode ends before the empty cells go and before the closing layoutImages, so that pass
    // runs as an ordinary one.
    if (c)
        c->setInLiveUpdate(false);
    removeEmptyCells();
    m_cellUpdated = false;
    if (c)
        c->layoutImages();
    if (const auto parent = m_parent.lock())
        parent->updateCellDividers();
}
