#include "LazyUplorraLibrary.h"

#include "lazylibrary/LazyLibrary.h"

#include <cstddef>

// Laid out by the generated trampolines.
extern "C" __attribute__((visibility("hidden"))) const lazylibrary::LazyLibraryTables orvelle_lazy_uplorra_tables;

namespace lazyuplorra {

namespace {

constinit lazylibrary::LazyLibrary library(orvelle_lazy_uplorra_tables, "the photo-sharing client",
                                           "photo-sharing client loaded");

}  // namespace

bool LazyUplorraLibrary::isLoaded()
{
    return library.isLoaded();
}

}  // namespace lazyuplorra

// Called by the trampolines' common entry with every argument register saved.
extern "C" __attribute__((visibility("hidden"))) void* orvelle_lazy_uplorra_bind(std::size_t index)
{
    return lazyuplorra::library.bind(index);
}
