#pragma once
// A stack's composite, taken on the stack's thread: the render states of the layers it draws,
// bottom to top, with whether each clips, and the stack's background. Compositing reads nothing
// else, so it may run on any thread while the stack and its layers are edited.
#include "IFLayerRenderState.h"
#include "gfx/Color.h"

#include <memory>
#include <optional>
#include <vector>

namespace gfx {
class Context;
}

class IFLayerStackRenderState : public IFLayerRenderState {
public:
    struct Entry {
        std::shared_ptr<const IFLayerRenderState> state;
        // A clipping layer: its bitmap clips every entry after it instead of being drawn.
        bool clips = false;
    };

    IFLayerStackRenderState(const IFLayer& stack, float scale, std::vector<Entry> entries, bool transparent,
                            std::optional<gfx::Color> background);

    const foundation::Size& contentSize() const { return m_contentSize; }

    const std::vector<Entry>& entries() const { return m_entries; }
    // Clears `rect` (or fills it with the background), then draws each entry's bitmap pixel for
    // pixel at its translated origin times the state's scale, relative to the context's origin.
    // The clips of clipping layers stay in force; the caller brackets the call with a saved state.
    void drawInContext(const foundation::Rect& rect, gfx::Context& context) const;
    // The composite at the content size: 16 bits per component with the
    // software renderer, 8 without; kept for the stack while nothing has changed. None for a
    // content area without pixels or one too large to allocate (with a log line).
    gfx::Image CGImageCopy() const override;

private:
    foundation::Size m_contentSize;
    std::vector<Entry> m_entries;
    bool m_transparent;
    std::optional<gfx::Color> m_background;
};
