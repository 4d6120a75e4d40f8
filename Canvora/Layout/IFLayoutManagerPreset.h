#pragma once
// The canvas's own preset as the layout pass sees it: its cells, and the receiver of the divider
// line positions the pass found. The editable preset implements it.
#include "IFLayoutPreset.h"
#include "IFLayoutPresetOffset.h"

class IFLayoutManagerPreset : public IFLayoutPreset {
public:
    // The line positions of the last pass, replacing those of the pass before.
    virtual void setDividerOffsets(const IFLayoutPresetOffset::Set& offsets) = 0;
};
