#include "LazyVipsLibrary.h"

#include "lazylibrary/LazyLibrary.h"

#include <cstddef>

// Laid out by the generated trampolines.
extern "C" __attribute__((visibility("hidden"))) const lazylibrary::LazyLibraryTables orvelle_lazy_vips_tables;

namespace lazyvips {

namespace {

constinit lazylibrary::LazyLibrary library(orvelle_lazy_vips_tables, "the image library", "image library loaded");

}  // namespace

void* LazyVipsLibrary::handle()
{
    return library.handle();
}

bool LazyVipsLibrary::isLoaded()
{
    return library.isLoaded();
}

}  // namespace lazyvips

// Called by the trampolines' common entry with every argument register saved.
extern "C" __attribute__((visibility("hidden"))) void* orvelle_lazy_vips_bind(std::size_t index)
{
    return lazyvips::library.bind(index);
}
