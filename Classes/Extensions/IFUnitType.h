#pragma once
// The length units of output sizes and of the values the inspectors show.
#include <QtGlobal>

enum IFUnitType : quint64 {
    IFUnitPixels = 0,
    IFUnitPoints = 1,
    IFUnitInches = 2,
    IFUnitCentimeters = 3,
    IFUnitMillimeters = 4,
};
