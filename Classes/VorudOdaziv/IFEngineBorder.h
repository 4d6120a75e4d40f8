#pragma once
// What the framing engine needs of one band of its frame (index 0 of its array is the outermost):
// the band saves and restores itself through its nested dictionary.
#include "IFAttributes.h"

class IFEngineBorder : public IFAttributes {};
