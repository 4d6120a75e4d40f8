#pragma once
// Starts the image-processing library once per process, from whichever thread gets here first.
namespace imageio {

class VipsRuntime {
public:
    // True when the library is ready; failures are logged once.
    static bool ensureStarted();
    // Whether the library has been started, without starting it (nothing is cached before that).
    static bool isStarted();
    // Loads the library's separately installed loader modules (HEIF, JPEG XL, PDF, slide scanners and the
    // catch-all for other formats), once. They are left out at start because they cost tens of
    // milliseconds and dozens of libraries, which the formats photos usually come in never need.
    static void ensureModulesLoaded();
    // Whether ensureModulesLoaded has run.
    static bool modulesLoaded();
    // Drops the library's pending error text after a failure has been handled.
    static void clearError();
};

}  // namespace imageio
