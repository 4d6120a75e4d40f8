#pragma once
// Turns a grey mask into a translucent colour overlay: the overlay colour with its alpha
// multiplied by 1 minus the mean of the mask's red, green and blue, premultiplied. Strong where
// the mask removes the picture, clear where it keeps it. The masked layer draws it over the layer
// in its red and black overlay modes. Found in the filter registry under its class name.
#include "ci/Filter.h"

class IFMaskToColorOverlay : public ci::Filter {
public:
    static constexpr const char* kFilterName = "IFMaskToColorOverlay";
    static constexpr const char* kKernelName = "MaskToColorOverlay";

    // Makes the filter known to the registry. Safe from any thread; later calls change nothing.
    static void registerFilter();

    ci::Image outputImage() const override;
};
