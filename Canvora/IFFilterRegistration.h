#pragma once
// The framework's own image filters join the process-wide filter registry once, on the first use
// of their class, and register their kernels on the first creation of a filter. Editor and export
// engines render on different threads, so both steps are safe against a concurrent first use.
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Registers the filter class F under `name` (and so under its class name too). Later calls do
// nothing.
template <typename F>
void ifRegisterFilterClass(const char* name, const char* className, QVariantMap (*attributes)())
{
    static std::once_flag once;
    std::call_once(once, [&] {
        ci::Filter::registerFilterName(QString::fromLatin1(name), QString::fromLatin1(className),
                                       [] { return std::unique_ptr<ci::Filter>(std::make_unique<F>()); }, attributes());
    });
}

// Registers the kernels of the filter class F the first time it is called for that class.
template <typename F>
void ifRegisterKernelsOnce(const std::vector<std::pair<const char*, ci::Kernel::Function>>& kernels)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        for (const auto& [name, function] : kernels)
            ci::Kernel::registerKernel(QString::fromLatin1(name), function);
    });
}

inline std::shared_ptr<const ci::Kernel> ifKernelNamed(const char* name)
{
    return ci::Kernel::kernelWithName(QString::fromLatin1(name));
}

// Registered attributes of the framework's filters.
namespace iffilterattributes {

inline QVariantMap filter(const char* displayName, const QStringList& categories, QVariantMap inputs)
{
    inputs.insert(QString::fromLatin1(ci::Filter::kAttributeFilterDisplayName), QString::fromLatin1(displayName));
    inputs.insert(QString::fromLatin1(ci::Filter::kAttributeFilterCategories), categories);
    return inputs;
}

inline QStringList generatorCategories()
{
    return {QStringLiteral("CICategoryGenerator"), QStringLiteral("CICategoryVideo"), QStringLiteral("CICategoryStillImage")};
}

inline QVariantMap scalar(double defaultValue, double sliderMin, double sliderMax, double identity)
{
    using F = ci::Filter;
    return {{F::kAttributeClass, QStringLiteral("NSNumber")},
            {F::kAttributeType, QStringLiteral("CIAttributeTypeScalar")},
            {F::kAttributeSliderMin, sliderMin},
            {F::kAttributeSliderMax, sliderMax},
            {F::kAttributeDefault, defaultValue},
            {F::kAttributeIdentity, identity}};
}

inline QVariantMap vector(const char* type, const ci::Vector& defaultValue)
{
    using F = ci::Filter;
    return {{F::kAttributeClass, QStringLiteral("CIVector")},
            {F::kAttributeType, QString::fromLatin1(type)},
            {F::kAttributeDefault, QVariant::fromValue(defaultValue)}};
}

inline QVariantMap position(const ci::Vector& defaultValue) { return vector("CIAttributeTypePosition", defaultValue); }
inline QVariantMap rectangle(const ci::Vector& defaultValue) { return vector("CIAttributeTypeRectangle", defaultValue); }

inline QVariantMap color(const ci::Color& defaultValue)
{
    using F = ci::Filter;
    return {{F::kAttributeClass, QStringLiteral("CIColor")},
            {F::kAttributeType, QStringLiteral("CIAttributeTypeColor")},
            {F::kAttributeDefault, QVariant::fromValue(defaultValue)}};
}

inline QVariantMap image()
{
    return {{QString::fromLatin1(ci::Filter::kAttributeClass), QStringLiteral("CIImage")}};
}

}  // namespace iffilterattributes
