#pragma once
// Fades a picture towards the edges of a rectangle: within `inputRadius` pixels of the rectangle's
// edges the picture becomes gradually transparent, farther inside it is unchanged, outside the
// rectangle nothing shows. The output covers exactly the input's extent. The image layers ask the
// filter registry for it by its class name, so the plug-in registers it when it loads.
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <memory>

class SoftImageEdgeFilter : public ci::Filter {
public:
    static constexpr const char* kFilterName = "SoftImageEdgeFilter";
    // The kernel resource the edge kernel is loaded from.
    static constexpr const char* kKernelResourceName = "SoftRectangle";

    // Makes the filter known to the registry under its class name. Safe from any thread; calls
    // after the first change nothing.
    static void registerFilter();
    // The inputs' attributes: the rectangle (default 10, 10, 100, 100) and the radius (slider 0…500,
    // default 10, identity 0).
    static QVariantMap customAttributes();
    // The edge kernel, loaded on the first creation of a filter and kept for the process; none when
    // it could not be loaded (the next creation tries again).
    static std::shared_ptr<const ci::Kernel> softImageEdgeKernel();

    SoftImageEdgeFilter();
    ci::Image outputImage() const override;

private:
    static std::shared_ptr<const ci::Kernel> loadKernel();
};
