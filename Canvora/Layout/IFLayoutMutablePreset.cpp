/*
 * Keeps an editable list of unit cells and derives from it the divider lines between grid cells,
 * placed in canvas pixels. A rebuild runs in a fixed order: the divider list is made anew from the
 * cell edges, the attached canvas is laid out, and the recorded line positions are copied to the
 * dividers. A layout pass also delivers positions by itself through setDividerOffsets. The lookup
 * by canvas point depends on the pixel positions these steps left behind.
 */
#include "IFLayoutMutablePreset.h"

#include "IFLayoutCanvas.h"
#include "IFSelectionGuides.h"

#include <algorithm>
#include <cmath>

using foundation::Point;
using foundation::Size;

const std::vector<double>& IFLayoutMutablePreset::unitOffsetPresets()
{
    // The thirds have four digits, so a divider put on 0.3333 is close to 1/3 but not exactly
    // there.
    static const std::vector<double> table = {0.1, 0.2, 0.25, 0.3, 0.3333, 0.4, 0.5, 0.6, 0.6667, 0.7, 0.75, 0.8, 0.9};
    return table;
}

std::shared_ptr<IFLayoutMutablePreset> IFLayoutMutablePreset::layoutPresetWithPreset(const IFLayoutPreset& source)
{
    // The object needs a shared owner before updateCellDividers runs, since the dividers are given
    // weak_from_this(), which is empty without one. make_shared cannot reach the private
    // constructor, hence the plain new.
    std::shared_ptr<IFLayoutMutablePreset> preset(new IFLayoutMutablePreset());
    preset->m_presetName = source.presetName();
    for (const auto& cell : source.presetArray()) {
        auto copy = std::make_shared<IFLayoutPresetCell>();
        copy->setOffset(cell->offset());
        copy->setSize(cell->size());
        copy->setAngle(cell->angle());
        copy->setDetachedCell(cell->isDetachedCell());
        copy->setFourFoldReflectedCell(cell->isFourFoldReflected());
        preset->m_presetArray.push_back(std::move(copy));
    }
    preset->m_cellDividers.reserve(4);
    preset->updateCellDividers();
    return preset;
}

void IFLayoutMutablePreset::setDividerOffsets(const IFLayoutPresetOffset::Set& offsets)
{
    m_dividerOffsets = offsets;
    updateCellDividerOffsets();
}

void IFLayoutMutablePreset::updateCellDividerOffsets()
{
    // One line can carry several dividers in min-match mode. With a content width of 1000, no
    // border, a spacing of 10 and two half-width columns, the pass records floor(0 + 495 + 5) =
    // 500 for offset 0.5; the cells end at 495 and start at 505, so 500 is the middle of the gap.
    for (const IFLayoutPresetOffset& line : m_dividerOffsets)
        for (const auto& divider : dividersAtUnitOffset(line.offset(), line.direction()))
            divider->setMidLine(line.origin());
}

void IFLayoutMutablePreset::insertPresetCell(std::shared_ptr<IFLayoutPresetCell> cell, std::size_t index)
{
    if (!cell)
        return;
    if (index >= m_presetArray.size())
        m_presetArray.push_back(std::move(cell));
    else
        m_presetArray.insert(m_presetArray.begin() + std::ptrdiff_t(index), std::move(cell));
    m_layoutEdited = true;
    updateCellDividers();
}

void IFLayoutMutablePreset::movePresetCellAtIndex(std::size_t from, std::size_t to)
{
    if (from >= m_presetArray.size())
        return;
    // `to` counts in the list after the removal: moving index 1 to 2 in A B C D first leaves A C
    // D, then gives A C B D.
    std::shared_ptr<IFLayoutPresetCell> cell = m_presetArray[from];
    m_presetArray.erase(m_presetArray.begin() + std::ptrdiff_t(from));
    if (to >= m_presetArray.size())
        m_presetArray.push_back(std::move(cell));
    else
        m_presetArray.insert(m_presetArray.begin() + std::ptrdiff_t(to), std::move(cell));
    m_layoutEdited = true;
}

// Dividers built earlier stay as they are until updateCellDividers runs. Later cells move down one
// index, which also decides the photo they get in the next pass.
void IFLayoutMutablePreset::removePresetCell(const IFLayoutPresetCell* cell)
{
    const std::size_t index = indexOfLayoutPresetCell(cell);
    if (index != NotFound)
        m_presetArray.erase(m_presetArray.begin() + std::ptrdiff_t(index));
    m_layoutEdited = true;
}

std::shared_ptr<IFLayoutPresetCell> IFLayoutMutablePreset::presetCellAtIndex(std::size_t index) const
{
    return index < m_presetArray.size() ? m_presetArray[index] : nullptr;
}

void IFLayoutMutablePreset::setCellDividerType(int type)
{
    if (type == m_cellDividerType)
        return;
    m_cellDividerType = type;
    updateCellDividers();
}

void IFLayoutMutablePreset::updateCellDividers()
{
    // The list is rebuilt before the layout, so that positions handed to setDividerOffsets reach
    // the new dividers.
    if (m_cellDividerType == 0)
        updateCellDividersMinMatch();
    else
        updateCellDividersOffsetMatch();
    if (m_layoutCanvas)
        m_layoutCanvas->layoutImages();
    // Places the new dividers from the stored set even when no canvas is attached and so no pass
    // ran.
    updateCellDividerOffsets();
}

void IFLayoutMutablePreset::updateCellDividersMinMatch()
{
    // An edge joins only the first divider it overlaps. With separate runs 0 to 0.3 and 0.6 to 1
    // on one line, a later edge from 0 to 1 goes to the first run alone, and the two dividers can
    // then overlap.
    rebuildDividers(true);
    // Dividers whose segments overlap on one line become one; segments that only touch stay apart.
    DividerList working = m_cellDividers;
    DividerList result;
    while (!working.empty()) {
        const std::shared_ptr<IFLayoutCellDivider> first = working.front();
        working.erase(working.begin());
        const DividerList rest = working;
        for (const auto& other : rest) {
            if (other->direction() == first->direction() && first->matchesOffset(other->offset())
                && first->intersectsCellDivider(*other)) {
                first->combineCellDivider(*other);
                working.erase(std::find(working.begin(), working.end(), other));
            }
        }
        result.push_back(first);
    }
    m_cellDividers = std::move(result);
}

void IFLayoutMutablePreset::updateCellDividersOffsetMatch()
{
    // No merge follows: the lookup takes the full range 0 to 1, so a later edge on the line finds
    // the divider made by the first.
    rebuildDividers(false);
}

void IFLayoutMutablePreset::rebuildDividers(bool minMatch)
{
    m_cellDividers.clear();
    for (const auto& cell : m_presetArray) {
        if (cell->isDetachedCell())
            continue;
        const Point o = cell->offset();
        const Size s = cell->size();
        struct Edge {
            bool inner;
            std::uint64_t direction;
            double position;
            double start;
            double end;
        };
        // Each edge carries the span it covers on the other axis; edges at 0 or from kEdgeSnap on
        // lie on the canvas border and get no divider. For two half-width columns the left cell's
        // far edge makes the divider at 0.5, and the right cell's near edge finds it, so both
        // cells are added to one divider.
        const Edge edges[4] = {
            {o.x > 0, IFLayoutCellDivider::kDirectionX, o.x, o.y, o.y + s.height},
            {o.x + s.width < IFLayoutPresetCell::kEdgeSnap, IFLayoutCellDivider::kDirectionX, o.x + s.width, o.y,
             o.y + s.height},
            {o.y > 0, IFLayoutCellDivider::kDirectionY, o.y, o.x, o.x + s.width},
            {o.y + s.height < IFLayoutPresetCell::kEdgeSnap, IFLayoutCellDivider::kDirectionY, o.y + s.height, o.x,
             o.x + s.width},
        };
        for (const Edge& edge : edges) {
            if (!edge.inner)
                continue;
            std::shared_ptr<IFLayoutCellDivider> divider =
                minMatch ? dividerAtUnitOffset(edge.position, edge.direction, edge.start, edge.end)
                         : dividerAtUnitOffset(edge.position, edge.direction);
            if (!divider) {
                divider = std::make_shared<IFLayoutCellDivider>(weak_from_this(), edge.direction, edge.position);
                m_cellDividers.push_back(divider);
            }
            divider->addLayoutPresetCell(cell);
        }
    }
}

void IFLayoutMutablePreset::updateCellDividerGeometry()
{
    for (const auto& divider : m_cellDividers)
        divider->updateCellDividerGeometry();
}

std::shared_ptr<IFLayoutCellDivider> IFLayoutMutablePreset::dividerAtUnitOffset(double offset, std::uint64_t direction,
                                                                                double rangeStart, double rangeEnd) const
{
    // The strict comparisons keep segments apart that only touch: a range 0.5 to 1 misses a
    // divider ending at 0.5.
    for (const auto& divider : m_cellDividers)
        if (divider->direction() == direction && divider->matchesOffset(offset) && rangeEnd > divider->startOffset()
            && divider->endOffset() > rangeStart)
            return divider;
    return nullptr;
}

std::shared_ptr<IFLayoutCellDivider> IFLayoutMutablePreset::dividerAtUnitOffset(double offset, std::uint64_t direction) const
{
    return dividerAtUnitOffset(offset, direction, 0, 1);
}

IFLayoutMutablePreset::DividerList IFLayoutMutablePreset::dividersAtUnitOffset(double offset, std::uint64_t direction) const
{
    DividerList found;
    for (const auto& divider : m_cellDividers)
        if (divider->direction() == direction && divider->matchesOffset(offset))
            found.push_back(divider);
    return found;
}

std::shared_ptr<IFLayoutCellDivider> IFLayoutMutablePreset::dividerAtUnitPoint(const Point& point) const
{
    for (const auto& divider : m_cellDividers) {
        // kDirectionX marks a line of fixed x, which runs vertically, so the point's x is
        // compared.
        const bool vertical = divider->direction() == IFLayoutCellDivider::kDirectionX;
        if (divider->matchesOffset(vertical ? point.x : point.y))
            return divider;
    }
    return nullptr;
}

std::shared_ptr<IFLayoutCellDivider> IFLayoutMutablePreset::dividerAtPoint(const Point& point) const
{
    if (!m_layoutCanvas)
        return nullptr;
    const double tolerance = std::max(20.0, 0.4 * m_layoutCanvas->cellSpacing());
    const Size content = m_layoutCanvas->contentSize();
    for (const auto& divider : m_cellDividers) {
        const bool vertical = divider->direction() == IFLayoutCellDivider::kDirectionX;
        const double across = divider->midLine() - (vertical ? point.x : point.y);
        // Cut to whole pixels before the strict test: a spacing of 52 gives a tolerance of 20.8,
        // and a point 20.9 away counts as 20 and still hits.
        const double distance = std::abs(double(std::int32_t(across)));
        const double along = vertical ? point.y / content.height : point.x / content.width;
        // Both ends count, so where two extents meet the divider earlier in the list wins.
        if (distance < tolerance && divider->startOffset() <= along && along <= divider->endOffset())
            return divider;
    }
    return nullptr;
}

std::shared_ptr<IFSelectionGuides> IFLayoutMutablePreset::guidesForCellDivider(const IFLayoutCellDivider& divider) const
{
    auto guides = std::make_shared<IFSelectionGuides>();
    const Size content = m_layoutCanvas ? m_layoutCanvas->contentSize() : Size();
    for (const auto& other : m_cellDividers) {
        if (other.get() == &divider)
            continue;
        if (other->direction() == IFLayoutCellDivider::kDirectionX)
            guides->addGuide(IFGuide::verticalGuide(other->offset() * content.width, other->startOffset() * content.height,
                                                    other->endOffset() * content.height));
        else
            guides->addGuide(IFGuide::horizontalGuide(other->offset() * content.height,
                                                      other->startOffset() * content.width,
                                                      other->endOffset() * content.width));
    }
    return guides;
}
