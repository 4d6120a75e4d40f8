// The `orvelle` executable. It links nothing but the JPEG decoder, so it starts in a millisecond: it
// begins decoding the photos of a frame command at once and only then loads the program proper (Qt, the
// image library and everything they bring, which takes longer than decoding a photo at half size), so
// the two overlap.
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "LaunchArguments.h"
#include "PhotoPrefetcher.h"
#include "foundation/ProcessEnd.h"
#include "foundation/StageTimes.h"

namespace {
std::string executableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    const std::string path(buffer, std::size_t(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
}  // namespace

int main(int argc, char** argv)
{
    foundation::StageTimes::begin();
    std::unique_ptr<PhotoPrefetcher> prefetcher;
    if (const std::optional<FrameRequest> request = LaunchArguments::frameRequest(argc, argv))
        prefetcher = std::make_unique<PhotoPrefetcher>(request->files, request->longSide);

    // The program proper lives beside this executable.
    const std::string library = executableFolder() + "/" ORVELLE_HOST_LIBRARY;
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "orvelle: cannot load the program: %s\n", dlerror());
        return 127;
    }
    foundation::StageTimes::mark("program loaded");
    using HostMain = int (*)(int*, char**, PhotoPrefetch*);
    const auto hostMain = reinterpret_cast<HostMain>(dlsym(handle, "OrvelleHostMain"));
    if (!hostMain) {
        std::fprintf(stderr, "orvelle: the program in %s has no entry point\n", library.c_str());
        return 127;
    }
    const int status = hostMain(&argc, argv, prefetcher.get());
    // The worker is stopped before the program's libraries unload at exit; they stay loaded (no dlclose).
    prefetcher.reset();
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers the process ends the ordinary way, so that they check what is left at exit.
    return status;
#else
    // Everything the program writes is written by now: its files are closed and its preferences were
    // synchronised when its plug-ins were deactivated, inside the program's own main. What an ordinary
    // exit would add (destroying the static objects of some 130 libraries, joining idle worker threads)
    // only delays the end, by over ten milliseconds; only buffered output is left to flush.
    foundation::ProcessEnd::endNow(status);
#endif
}
