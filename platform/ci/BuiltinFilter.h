#pragma once
// A filter whose output is computed by a function of its inputs: the built-in filters.
#include "Filter.h"

namespace ci {

class BuiltinFilter : public Filter {
public:
    using Compute = std::function<Image(const Filter&)>;
    explicit BuiltinFilter(Compute compute) : m_compute(std::move(compute)) {}
    Image outputImage() const override;

private:
    Compute m_compute;
};

}  // namespace ci
