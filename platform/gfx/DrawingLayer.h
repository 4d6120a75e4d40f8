#pragma once
// A cached drawing layer: an off-screen context made compatible with a context (same depth and
// colour space) at a size, drawn into once and then drawn into other contexts many times.
#include <memory>

#include "foundation/Geometry.h"

namespace gfx {

class Context;
class Image;

class DrawingLayer {
public:
    // Null when the size is empty or the bitmap cannot be made.
    static std::unique_ptr<DrawingLayer> makeCompatible(const Context& context, foundation::Size size);
    ~DrawingLayer();

    foundation::Size size() const { return m_size; }
    Context& context() { return *m_context; }
    const Context& context() const { return *m_context; }
    Image image() const;

private:
    DrawingLayer(std::unique_ptr<Context> context, foundation::Size size);
    std::unique_ptr<Context> m_context;
    foundation::Size m_size;
};

}  // namespace gfx
