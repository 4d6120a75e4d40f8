/*
 * Draws a frame's laid-out lines, turning box-relative origins into user-space pen positions.
 */
#include "Frame.h"

namespace text {

void Frame::draw(gfx::Context& context) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i].drawAtPoint(context, {m_box.minX() + m_origins[i].x, m_box.minY() + m_origins[i].y});
}

}  // namespace text
