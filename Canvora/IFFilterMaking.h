#pragma once
// Filters of the layers are made by name from the registry and start from their defaults.
#include "ci/Filter.h"

#include <memory>

inline std::unique_ptr<ci::Filter> ifFilterWithDefaults(const char* name)
{
    std::unique_ptr<ci::Filter> filter = ci::Filter::filterWithName(QString::fromLatin1(name));
    if (filter)
        filter->setDefaults();
    return filter;
}

inline ci::Image ifOutputOf(const ci::Filter* filter)
{
    return filter ? filter->outputImage() : ci::Image();
}
