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

    foundation::Size size() const { return size_; }
    Context& context() { return *context_; }
    const Context& context() const { return *context_; }
    Image image() const;

private:
    DrawingLayer(std::unique_ptr<Context> context, foundation::Size size);
    std::unique_ptr<Context> context_;
    foundation::Size size_;
};

}  // namespace gfx
