/*
 * Runs the compute function and turns a vips error thrown by it into a log message and empty
 * image.
 */
#include "BuiltinFilter.h"

#include "foundation/Log.h"

#include <vips/vips8>

namespace ci {

Image BuiltinFilter::outputImage() const
{
    try {
        return m_compute(*this);
    } catch (const vips::VError& e) {
        foundation::logMessage("%@: %@", {name(), QString::fromUtf8(e.what())});
        return {};
    }
}

}  // namespace ci
