#pragma once
// The factory frame photos are framed with from the command line: one white band of 5 % of the
// output's shorter side with a thin black stroke (0.2 %) along its inner edge, the photo fitted inside,
// and the photo's exposure in grey in the band below it, about half as high as the band; written as a
// 300-dpi JPEG at quality 0.92 that keeps the photo's metadata.
#include "foundation/Geometry.h"

class VorudOdaziv;

class IFFactoryFrame {
public:
    // The caption's font, which is worth looking up ahead of the first frame.
    static constexpr const char* kCaptionFont = "DejaVuSans";

    // Sets the engine up for an output of `outputSize` pixels. The caption takes its text from the
    // engine's image-text delegate.
    static void apply(VorudOdaziv& engine, const foundation::Size& outputSize);
};
