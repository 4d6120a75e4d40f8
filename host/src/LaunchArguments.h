#pragma once
// What the program needs to know of the command line before the application is set up: which photos a
// `frame` command will read, and at what size. Anything it does not understand means no
// prefetching; the program's own parser then handles (and reports on) the command line as usual.
#include <optional>
#include <string>
#include <vector>

struct FrameRequest {
    std::vector<std::string> files;
    int longSide = 0;  // 0: the photos' own size
};

class LaunchArguments {
public:
    static std::optional<FrameRequest> frameRequest(int argc, const char* const* argv);
};
