/*
 * Gives the interface's virtual destructor its one definition outside the header.
 */
#include "appkit/ImageBrowserItem.h"

namespace appkit {

ImageBrowserItem::~ImageBrowserItem() = default;

}  // namespace appkit
