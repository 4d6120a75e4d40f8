/*
 * Walks the command line once, sorting words into positional arguments and the two options it
 * recognises, and gives up at the first option it cannot place. Only after the walk does it check
 * that the first positional is `frame`, convert the size and hand over the remaining positionals
 * as files.
 */
#include "LaunchArguments.h"

#include <cstring>

namespace {
// A whole decimal number of pixels; nullopt for anything else (signs, spaces, overflow).
std::optional<int> pixels(const std::string& text)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow. Leading zeros count towards the limit.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}
}  // namespace

std::optional<FrameRequest> LaunchArguments::frameRequest(int argc, const char* const* argv)
{
    std::vector<std::string> positional;
    std::optional<std::string> longSide;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const auto equals = argument.find('=');
        // Without '=', `equals` is npos and the whole argument is the name; `--long-side=800`
        // splits into `--long-side` and `800`.
        const std::string name = argument.substr(0, equals);
        if (name != "--out" && name != "--long-side")
            return std::nullopt;  // help, version or an option not known here
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else {
            if (i + 1 >= argc)
                return std::nullopt;
            // Stepping `i` keeps the value from being taken for a file on the next round.
            value = argv[++i];
        }
        // A repeated option overrides the earlier one; the value of `--out` is consumed but not
        // kept.
        if (name == "--long-side")
            longSide = value;
    }
    if (positional.size() < 2 || positional.front() != "frame")
        return std::nullopt;
    FrameRequest request;
    if (longSide) {
        const std::optional<int> side = pixels(*longSide);
        if (!side)
            return std::nullopt;
        request.longSide = *side;
    }
    request.files.assign(positional.begin() + 1, positional.end());
    return request;
}
