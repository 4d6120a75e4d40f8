#pragma once
// A shared library linked through a stand-in: every function the library exports is a trampoline in
// the stand-in (written at build time by GenerateTrampolines.cmake), and the first call of any of them
// opens the real library. A program that may never call the library then never pays for mapping and
// linking it and its dependencies. Each stand-in holds one LazyLibrary over its generated tables and
// answers its trampolines' `<prefix>_bind(index)` with `bind`.
#include <atomic>
#include <cstddef>
#include <mutex>

namespace lazylibrary {

// The tables the generated assembly lays out (field for field; see GenerateTrampolines.cmake).
struct LazyLibraryObject {
    const char* name;
    unsigned char* address;
    std::size_t size;
};
struct LazyLibraryTables {
    const char* library;  // SONAME of the library opened
    const char* const* names;
    void** slots;
    std::size_t functionCount;
    const LazyLibraryObject* objects;
    std::size_t objectCount;
};

class LazyLibrary {
public:
    // `what` names the library in the message the process stops with when it cannot be opened; `loadedMark`
    // is the stage mark printed once it is.
    constexpr LazyLibrary(const LazyLibraryTables& tables, const char* what, const char* loadedMark)
        : m_tables(tables), m_what(what), m_loadedMark(loadedMark)
    {
    }

    // The real library's handle, opened on the first call from any thread; the stand-in's copies of
    // the library's C++ objects are filled from the real ones before it is answered. When the library
    // cannot be opened the process stops with a message: no caller could go on without it.
    void* handle();
    // Whether the real library has been opened through the stand-in.
    bool isLoaded() const;
    // The real address of the stand-in's function number `index`, stored in its slot so that later
    // calls go straight there.
    void* bind(std::size_t index);

private:
    [[noreturn]] void fail(const char* problem, const char* name, const char* error) const;

    const LazyLibraryTables& m_tables;
    const char* m_what;
    const char* m_loadedMark;
    std::atomic<void*> m_handle{nullptr};
    std::once_flag m_filled;
};

}  // namespace lazylibrary
