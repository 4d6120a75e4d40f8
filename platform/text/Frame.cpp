#include "Frame.h"

namespace text {

void Frame::draw(gfx::Context& context) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        lines_[i].drawAtPoint(context, {box_.minX() + origins_[i].x, box_.minY() + origins_[i].y});
}

}  // namespace text
