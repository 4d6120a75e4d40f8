#pragma once
// The segment operations shared by the controls made of CAButton layers (the canvas's button group,
// the plug-ins' segment button): the buttons in an owned list whose index is the segment, and
// per-segment access that ignores an index not below the count (reads answer null, 0 or false).
// Widget-free.
#include "CAButton.h"

#include <memory>
#include <vector>

class CAButtonSegments {
public:
    virtual ~CAButtonSegments();

    CAButton* buttonAtSegment(size_t segment) const;
    size_t count() const { return m_caButtons.size(); }
    void setHighlightState(unsigned state, size_t segment);
    unsigned highlightStateForSegment(size_t segment) const;
    void setSelected(bool selected, size_t segment);
    bool isEnabledForSegment(size_t segment) const;
    void setEnabled(bool enabled, size_t segment);
    void setButtonType(unsigned type, size_t segment);
    void setButtonAlignment(unsigned alignment, size_t segment);
    void setAction(CAButton::Action action, QObject* target, size_t segment);
    // Fades the button out or in over 1 s; a hidden button keeps its place and still takes clicks.
    void setButtonHidden(bool hidden, size_t segment);

protected:
    // A segment's alignment changed (the owner places the buttons again when alignment matters).
    virtual void buttonAlignmentChanged() {}

    std::vector<std::shared_ptr<CAButton>> m_caButtons;
};
