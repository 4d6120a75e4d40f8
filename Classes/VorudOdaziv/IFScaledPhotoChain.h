#pragma once
// The filter chain that turns the engine's input photo into the scaled photo: the photo resampled to
// its size in the output, mirrored, sharpened and with the photo effects applied. The engine owns
// the five filters for its whole life; every build sets all of their inputs afresh and lets go of
// the pictures afterwards, so nothing of one build leaks into the next.
//
// Two forms: the interactive one folds the resampling into the clamp's transform (one pass, nothing
// sharpened); the accurate one (software renderer: exports and the accurate preview) resamples with a
// Lanczos filter and then sharpens, with the engine's unsharp mask or else the output size's
// luminance sharpening. Whoever renders the chain gets the fast resampler where the chain allows it:
// the rendering context recognises the chain (ci::PhotoResampler), the builder does not choose.
#include <array>
#include <memory>

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/Image.h"
#include "foundation/Geometry.h"

class IFEnginePhotoEffect;

class IFScaledPhotoChain {
public:
    // Enlargements beyond this are not resampled further.
    static constexpr double kMaximumScale = 10;

    struct Settings {
        double scaleFactor = 1;
        double imageFitScale = 1;
        double outputScale = 1;
        bool accurate = false;      // useSoftwareRenderer
        bool previewMode = false;   // only a preview may enlarge here
        bool flipHorizontally = false;
        bool flipVertically = false;
        foundation::Size inputImageSize;
        foundation::Size imageScaledSize;  // the photo's size in the frame at output scale 1 (scale at most 10)
        bool unsharpMaskEnabled = true;
        double unsharpMaskIntensity = 0.5;
        double unsharpMaskRadius = 1;
        bool sharpenLuminance = false;  // the output size's luminance sharpening
        double sharpness = 0.4;
        // Fake miniature, centre focus, focus; null or disabled ones are skipped.
        std::array<IFEnginePhotoEffect*, 3> effects{};
    };

    struct Result {
        ci::Image image;            // null when there is no input
        foundation::Rect renderRect;  // (0, 0, w, h): the region to render into the scaled photo, the picture's size
        bool chained = false;       // the resampling chain was built (scale, flip)
        double scale = 1;           // the resampling factor used
    };

    // The engine's filters; the clamp is made (with a log line) when it is missing.
    struct Filters {
        std::unique_ptr<ci::Filter>& affineClamp;
        ci::Filter* scaleTransform;
        ci::Filter* sharpenImage;
        ci::Filter* unsharpMask;
        ci::Filter* cropImage;
    };

    // The scaled photo as a lazy image over (0, 0, w, h); nothing is rendered here.
    static Result build(const Filters& filters, const ci::Image& input, const Settings& settings);

    // The scale the photo is drawn at in the render: the photo's own scale in the frame (at most
    // kMaximumScale, as its scaled size) times the output scale.
    static double drawnScale(const Settings& settings);
    // The resampling factor: the drawn scale, at most kMaximumScale, and 1 in place of an
    // enlargement outside a preview (logged; the drawing step enlarges the picture then).
    static double resamplingScale(const Settings& settings);
    // Mirrors about the photo's own centre, keeping it at the origin; then, when `scale` is not 1,
    // scales (a point is first moved, then mirrored, then scaled).
    static foundation::AffineTransform clampTransform(const Settings& settings, double scale);
};
