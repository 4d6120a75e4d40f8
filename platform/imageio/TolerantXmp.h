#pragma once
// Reading an XMP packet that the metadata library refuses as a whole. Cameras and other programs
// write packets that name a simple property twice (once as an attribute of one description and
// again as an element of another, say); the library then drops the whole packet, every tag of it.
// Such a packet is read again with each repeated simple property after its first left out, so the
// first value is the one kept.
#include <optional>
#include <string>

namespace imageio {

class TolerantXmp {
public:
    // The packet without the repeats of simple properties (attributes, and elements holding text or
    // a resource) within one description, or within the top-level descriptions taken together, and
    // the number left out. None when the packet is not well-formed XML, holds a document type, or
    // repeats a property that is not simple (an array or a structure: no value is clearly the one
    // meant), and when nothing repeats at all.
    struct Repaired {
        std::string packet;
        int repeatsLeftOut = 0;
    };
    static std::optional<Repaired> withoutRepeatedProperties(const std::string& packet);
};

}  // namespace imageio
