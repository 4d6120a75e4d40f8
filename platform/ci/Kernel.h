#pragma once
// Custom pixel kernels: C++ functions registered under a kernel name and applied over an output
// region. Each output pixel is computed from its coordinate, numbers, vectors, colours and
// samplers of input images; a region-of-interest callback tells which input area a destination
// area needs, and the domain of definition bounds the output.
#include "Color.h"
#include "Image.h"
#include "Vector.h"

#include <QString>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace ci {

// A premultiplied RGBA pixel.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Marks an image argument that the kernel samples.
struct Sampler {
    Image image;
};

using KernelArgument = std::variant<Sampler, double, Vector, Color>;

class KernelContext;
class KernelRow;

class Kernel {
public:
    using Function = std::function<Pixel(const KernelContext&)>;
    // The source area of sampler `samplerIndex` (an index into the arguments) that the destination
    // area needs; an empty rectangle when it needs none of it (the kernel then must not read it).
    using RegionOfInterest = std::function<foundation::Rect(int samplerIndex, const foundation::Rect& destination)>;

    // A kernel may also fill a run of pixels of one row at once (the same values the per-pixel
    // function gives, without a call per pixel): for kernels that run over whole photos.
    using RowFunction = std::function<void(const KernelRow&)>;

    // Registers (or replaces) a kernel under its name. Safe from any thread.
    static void registerKernel(const QString& name, Function function, RowFunction rows = {});
    // The registered kernel, or none.
    static std::shared_ptr<const Kernel> kernelWithName(const QString& name);

    const QString& name() const { return m_name; }

    // The kernel's output over `domainOfDefinition` (outside it the image is transparent; an
    // infinite domain gives an unbounded generator). Without a region-of-interest callback each
    // sampler is read over the destination area itself. The function runs on libvips' worker
    // threads and must only read its arguments.
    Image apply(const foundation::Rect& domainOfDefinition, const std::vector<KernelArgument>& arguments,
                RegionOfInterest regionOfInterest = {}) const;

    Kernel(QString name, Function function, RowFunction rows = {})
        : m_name(std::move(name)), m_function(std::move(function)), m_rows(std::move(rows))
    {
    }

private:
    QString m_name;
    Function m_function;
    RowFunction m_rows;
};

}  // namespace ci
