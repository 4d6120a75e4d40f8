#pragma once
// Starts the image-processing library once per process, from whichever thread gets here first.
namespace imageio {

class VipsRuntime {
public:
    // True when the library is ready; failures are logged once.
    static bool ensureStarted();
    // Drops the library's pending error text after a failure has been handled.
    static void clearError();
};

}  // namespace imageio
