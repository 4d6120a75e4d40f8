#include "VipsRuntime.h"

#include "foundation/Log.h"

#include <mutex>
#include <vips/vips.h>

namespace imageio {

bool VipsRuntime::ensureStarted()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = VIPS_INIT("orvelle") == 0;
        if (!started)
            foundation::logMessage("Image library could not start: %@", {QString::fromUtf8(vips_error_buffer())});
    });
    return started;
}

void VipsRuntime::clearError()
{
    vips_error_clear();
}

}  // namespace imageio
