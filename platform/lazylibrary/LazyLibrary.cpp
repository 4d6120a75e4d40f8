#include "LazyLibrary.h"

#include "foundation/StageTimes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace lazylibrary {

namespace {

// Other threads may already run code that reads these objects (a vtable); each word changes from one
// valid value (the stand-in's trampoline) to another (the real function), and only when it differs.
void fillFrom(const LazyLibraryObject& object, const unsigned char* real)
{
    std::size_t i = 0;
    for (; i + sizeof(std::uintptr_t) <= object.size; i += sizeof(std::uintptr_t)) {
        std::uintptr_t value;
        std::memcpy(&value, real + i, sizeof value);
        auto* word = reinterpret_cast<std::uintptr_t*>(object.address + i);
        if (__atomic_load_n(word, __ATOMIC_RELAXED) != value)
            __atomic_store_n(word, value, __ATOMIC_RELAXED);
    }
    for (; i < object.size; ++i) {
        if (__atomic_load_n(object.address + i, __ATOMIC_RELAXED) != real[i])
            __atomic_store_n(object.address + i, real[i], __ATOMIC_RELAXED);
    }
}

// The library's file beside the stand-in's own, when there is one there: the libraries of the project
// are built, and installed, side by side.
std::string besideStandIn(const char* name)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&besideStandIn), &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    path.resize(slash + 1);
    path += name;
    return access(path.c_str(), F_OK) == 0 ? path : std::string();
}

}  // namespace

void LazyLibrary::fail(const char* problem, const char* name, const char* error) const
{
    std::fprintf(stderr, "orvelle: %s %s: %s %s: %s\n", m_what, m_tables.library, problem, name,
                 error ? error : "unknown error");
    std::abort();
}

void* LazyLibrary::handle()
{
    if (void* handle = m_handle.load(std::memory_order_acquire))
        return handle;
    // The dynamic loader opens a library once however many threads ask; it is asked outside any lock
    // of ours, as the library's initialisers may call back into the stand-in (a dependency's functions
    // can be trampolines too) on this same thread.
    // Looked for beside the stand-in first, then by the loader's search for its name. (The search by
    // name alone would miss a library found through the stand-in's run path wherever dlopen is called
    // through another library, as under the sanitizers, whose dlopen searches as their own.)
    const std::string beside = besideStandIn(m_tables.library);
    void* handle = dlopen(beside.empty() ? m_tables.library : beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        fail("cannot be loaded", "", dlerror());
    std::call_once(m_filled, [this, handle] {
        for (std::size_t i = 0; i < m_tables.objectCount; ++i) {
            const LazyLibraryObject& object = m_tables.objects[i];
            const auto* real = static_cast<const unsigned char*>(dlsym(handle, object.name));
            if (!real)
                fail("has no object", object.name, dlerror());
            if (real != object.address)
                fillFrom(object, real);
        }
        foundation::StageTimes::mark(m_loadedMark);
        m_handle.store(handle, std::memory_order_release);
    });
    return handle;
}

bool LazyLibrary::isLoaded() const
{
    return m_handle.load(std::memory_order_acquire) != nullptr;
}

void* LazyLibrary::bind(std::size_t index)
{
    const char* name = m_tables.names[index];
    void* function = dlsym(handle(), name);
    if (!function)
        fail("has no function", name, dlerror());
    __atomic_store_n(&m_tables.slots[index], function, __ATOMIC_RELEASE);
    return function;
}

}  // namespace lazylibrary
