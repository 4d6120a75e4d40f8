#pragma once
// The image-processing library (libvips and its C++ layer, with the object system and module loader it
// brings) is linked through a stand-in (lazylibrary::LazyLibrary): every function it exports is a
// trampoline, and the first call of any of them opens the real library. The JPEG road never calls it,
// and so never pays for mapping and linking the library and its eighty dependencies.

namespace lazyvips {

class __attribute__((visibility("default"))) LazyVipsLibrary {
public:
    // The real library's handle, opened on the first call from any thread.
    static void* handle();
    // Whether the real library has been opened through the stand-in.
    static bool isLoaded();
};

}  // namespace lazyvips
