#pragma once
// The metadata library's headers still hand out std::auto_ptr; silence that deprecation here, once,
// so the rest of the build keeps its warnings as errors.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop
