/*
 * Looks up a button by its index and passes the call on to it. The per-segment calls go through
 * buttonAtSegment, so its range check is the one place where a bad index is caught.
 */
#include "CAButtonSegments.h"

CAButtonSegments::~CAButtonSegments() = default;

CAButton* CAButtonSegments::buttonAtSegment(size_t segment) const
{
    // A negative index converted to size_t becomes huge and fails this test too. The pointer is
    // borrowed: the list keeps its share of the ownership.
    return segment < m_caButtons.size() ? m_caButtons[segment].get() : nullptr;
}

void CAButtonSegments::setHighlightState(unsigned state, size_t segment)
{
    if (CAButton* button = buttonAtSegment(segment))
        button->setHighlightState(state);
}

unsigned CAButtonSegments::highlightStateForSegment(size_t segment) const
{
    const CAButton* button = buttonAtSegment(segment);
    // 0 is also the Normal state, so the result alone does not show whether the segment exists.
    return button ? button->highlightState() : 0;
}

void CAButtonSegments::setSelected(bool selected, size_t segment)
{
    if (CAButton* button = buttonAtSegment(segment))
        button->setSelected(selected);
}

bool CAButtonSegments::isEnabledForSegment(size_t segment) const
{
    const CAButton* button = buttonAtSegment(segment);
    return button && button->isEnabled();
}

void CAButtonSegments::setEnabled(bool enabled, size_t segment)
{
    if (CAButton* button = buttonAtSegment(segment))
        button->setEnabled(enabled);
}

void CAButtonSegments::setButtonType(unsigned type, size_t segment)
{
    if (CAButton* button = buttonAtSegment(segment))
        button->setButtonType(type);
}

void CAButtonSegments::setButtonAlignment(unsigned alignment, size_t segment)
{
    if (CAButton* button = buttonAtSegment(segment)) {
        button->setButtonAlignment(alignment);
        // Called after the new value is stored, so an owner that lays out again here reads it.
        buttonAlignmentChanged();
    }
}

void CAButtonSegments::setAction(CAButton::Action action, QObject* target, size_t segment)
{
    if (CAButton* button = buttonAtSegment(segment))
        button->setAction(std::move(action), target);
}

void CAButtonSegments::setButtonHidden(bool hidden, size_t segment)
{
    if (CAButton* button = buttonAtSegment(segment))
        button->fadeHidden(hidden);
}
