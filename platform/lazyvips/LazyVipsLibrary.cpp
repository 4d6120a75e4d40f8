#include "LazyVipsLibrary.h"

#include "foundation/StageTimes.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

// The tables of the generated trampolines (GenerateTrampolines.cmake).
extern "C" {
struct LazyVipsObject {
    const char* name;
    unsigned char* address;
    std::size_t size;
};
__attribute__((visibility("hidden"))) extern const char orvelle_lazy_vips_library[];
__attribute__((visibility("hidden"))) extern const char* const orvelle_lazy_vips_names[];
__attribute__((visibility("hidden"))) extern void* orvelle_lazy_vips_slots[];
__attribute__((visibility("hidden"))) extern const std::size_t orvelle_lazy_vips_function_count;
__attribute__((visibility("hidden"))) extern const LazyVipsObject orvelle_lazy_vips_objects[];
__attribute__((visibility("hidden"))) extern const std::size_t orvelle_lazy_vips_object_count;

// Called by the trampolines' common entry with every argument register saved.
__attribute__((visibility("hidden"))) void* orvelle_lazy_vips_bind(std::size_t index);
}

namespace lazyvips {

namespace {

std::atomic<void*> openedHandle{nullptr};

[[noreturn]] void fail(const char* what, const char* name, const char* error)
{
    std::fprintf(stderr, "orvelle: the image library %s: %s %s: %s\n", orvelle_lazy_vips_library, what, name,
                 error ? error : "unknown error");
    std::abort();
}

// Other threads may already run code that reads these objects (a vtable); each word changes from one
// valid value (the stand-in's trampoline) to another (the real function), and only when it differs.
void fillFrom(const LazyVipsObject& object, const unsigned char* real)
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

}  // namespace

void* LazyVipsLibrary::handle()
{
    if (void* handle = openedHandle.load(std::memory_order_acquire))
        return handle;
    // The dynamic loader opens a library once however many threads ask; it is asked outside any lock
    // of ours, as the library's initialisers may call back into the stand-in (its object system's
    // functions are trampolines too) on this same thread.
    void* handle = dlopen(orvelle_lazy_vips_library, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        fail("cannot be loaded", "", dlerror());
    static std::once_flag once;
    std::call_once(once, [handle] {
        for (std::size_t i = 0; i < orvelle_lazy_vips_object_count; ++i) {
            const LazyVipsObject& object = orvelle_lazy_vips_objects[i];
            const auto* real = static_cast<const unsigned char*>(dlsym(handle, object.name));
            if (!real)
                fail("has no object", object.name, dlerror());
            if (real != object.address)
                fillFrom(object, real);
        }
        foundation::StageTimes::mark("image library loaded");
        openedHandle.store(handle, std::memory_order_release);
    });
    return handle;
}

bool LazyVipsLibrary::isLoaded()
{
    return openedHandle.load(std::memory_order_acquire) != nullptr;
}

void* LazyVipsLibrary::bind(std::size_t index)
{
    const char* name = orvelle_lazy_vips_names[index];
    void* function = dlsym(handle(), name);
    if (!function)
        fail("has no function", name, dlerror());
    __atomic_store_n(&orvelle_lazy_vips_slots[index], function, __ATOMIC_RELEASE);
    return function;
}

}  // namespace lazyvips

extern "C" void* orvelle_lazy_vips_bind(std::size_t index)
{
    return lazyvips::LazyVipsLibrary::bind(index);
}
