/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "appkit/BindingSource.h"

namespace appkit {

BindingSource::~BindingSource() = default;

}  // namespace appkit
