#pragma once
// One cell of a collage layout: a rectangle in unit coordinates of the canvas's usable area (the
// canvas less its border), x to the right and y up from the lower-left corner. A grid cell is
// placed by its lower-left corner and tiles the area with its neighbours; a floating (detached)
// cell is placed by its centre and lies on top of the grid. Cells are compared by identity.
//
// The cell dictionary measures y from the top instead, with the edge snap: a cell whose far edge
// lies above 0.99 is stored (and read back) flush with that edge, so unit values such as thirds,
// whose sums fall just short of 1, still touch it.
#include "IFAttributeTable.h"

#include "foundation/Geometry.h"

#include <QVariantMap>
#include <mutex>
#include <vector>

class IFLayoutPresetCell {
public:
    static constexpr const char* kOffsetKey = "Offset";
    static constexpr const char* kSizeKey = "Size";
    static constexpr const char* kAngleKey = "Angle";
    static constexpr const char* kDetachedCellKey = "DetachedCell";
    static constexpr const char* kFourFoldReflectedKey = "FourFoldReflected";
    // A sum of unit values above this reaches the far edge of the usable area (the edge snap).
    static constexpr double kEdgeSnap = 0.99;

    // A cell with every field zero or off.
    IFLayoutPresetCell() = default;
    // A cell read from a cell dictionary; absent or wrong-typed keys take their defaults.
    explicit IFLayoutPresetCell(const QVariantMap& dictionary);
    IFLayoutPresetCell(const IFLayoutPresetCell&) = delete;
    IFLayoutPresetCell& operator=(const IFLayoutPresetCell&) = delete;

    // Grid cell: its lower-left corner; floating cell: its centre. Read and written as whole pairs,
    // so a reader on another thread never sees half of a change.
    foundation::Point offset() const;
    void setOffset(foundation::Point offset);
    foundation::Size size() const;
    void setSize(foundation::Size size);

    // Degrees; the rotation of the cell's photo.
    double angle() const { return m_angle; }
    void setAngle(double angle) { m_angle = angle; }
    bool isDetachedCell() const { return m_detachedCell; }
    void setDetachedCell(bool detached) { m_detachedCell = detached; }
    bool isFourFoldReflected() const { return m_fourFoldReflectedCell; }
    void setFourFoldReflectedCell(bool fourFold) { m_fourFoldReflectedCell = fourFold; }

    // The cell dictionary (y from the top, snapped) and reading one back into this cell.
    QVariantMap attributes() const;
    void setAttributes(const QVariantMap& dictionary);
    static const std::vector<IFAttributeKey<IFLayoutPresetCell>>& attributeTable();

    // The vertical axis rule between the held offset (y up) and the stored one (y from the top).
    // Grid cells reaching the far edge (y + h above 0.99) come out as exactly 0; floating cells
    // mirror their centre.
    static double storedOffsetY(double y, double height, bool detached);
    static double offsetYFromStored(double stored, double height, bool detached);

private:
    mutable std::mutex m_pairLock;
    foundation::Point m_offset;
    foundation::Size m_size;
    double m_angle = 0;
    bool m_detachedCell = false;
    bool m_fourFoldReflectedCell = false;
};
