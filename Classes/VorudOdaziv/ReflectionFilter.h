#pragma once
// A filter that shows a photo above a faded mirror image of itself, as if standing on a glossy
// floor: "inputGap" pixels of "inputColor" between the photo's bottom edge and the reflection,
// a reflection "inputHeight" pixels tall that begins "inputOffset" pixels up into the photo and
// fades from "inputAlpha" to nothing. Registered as "ReflectionFilter"; its kernel is "CIReflection".
#include "ci/Filter.h"

class ReflectionFilter : public ci::Filter {
public:
    // Registers the filter and its kernel once per process (safe from any thread); answers whether
    // the registry now lists the name.
    static bool registerFilter();

    ci::Image outputImage() const override;
};
