#pragma once
// The image-processing library (libvips and its C++ layer, with the object system and module loader it
// brings) is linked through a stand-in: every function it exports is a trampoline, and the first call
// of any of them opens the real library. The JPEG road never calls it, and so never pays for mapping
// and linking the library and its eighty dependencies.
#include <cstddef>

namespace lazyvips {

class LazyVipsLibrary {
public:
    // The real library's handle, opened on the first call from any thread; the stand-in's copies of
    // the library's C++ objects are filled from the real ones before it is answered. When the library
    // cannot be opened the process stops with a message: no caller could go on without it.
    static void* handle();
    // Whether the real library has been opened through the stand-in.
    static bool isLoaded();
    // The real address of the stand-in's function number `index`, stored in its slot so that later
    // calls go straight there.
    static void* bind(std::size_t index);
};

}  // namespace lazyvips
