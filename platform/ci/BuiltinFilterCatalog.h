#pragma once
// The built-in filters, their input attributes and defaults.
namespace ci {

class FilterRegistry;

class BuiltinFilterCatalog {
public:
    static void registerAll(FilterRegistry& registry);
};

}  // namespace ci
