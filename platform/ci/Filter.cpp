/*
 * Makes filters by name and keeps each filter's inputs in a map from key to value. The static
 * functions hand over to the shared registry, which fills in a new filter's name and attributes
 * after constructing it, so defaults can be applied only once it has been returned. Inputs are
 * written through the virtual setValue and read back through valueForKey or the typed getters, and
 * a subclass works out its result from them in outputImage.
 */
#include "Filter.h"

#include "FilterRegistry.h"

namespace ci {

Filter::~Filter() = default;

std::unique_ptr<Filter> Filter::filterWithName(const QString& name)
{
    return FilterRegistry::shared().make(name);
}

std::unique_ptr<Filter> Filter::filterWithNameAndDefaults(const QString& name)
{
    std::unique_ptr<Filter> filter = filterWithName(name);
    // An unknown name gives null here, which is passed on to the caller.
    if (filter)
        filter->setDefaults();
    return filter;
}

void Filter::registerFilterName(const QString& name, const QString& className, Constructor constructor,
                                const QVariantMap& attributes)
{
    FilterRegistry::shared().add(name, className, std::move(constructor), attributes);
}

QStringList Filter::filterNames()
{
    return FilterRegistry::shared().names();
}

QVariantMap Filter::attributes() const
{
    QVariantMap a = m_attributes;
    // Inserted last, so the filter's own name wins over a registered attribute under the same key.
    a.insert(kAttributeFilterName, m_name);
    return a;
}

QStringList Filter::inputKeys() const
{
    QStringList keys;
    for (auto it = m_attributes.constBegin(); it != m_attributes.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("input")))
            keys << it.key();
    return keys;
}

void Filter::setDefaults()
{
    for (auto it = m_attributes.constBegin(); it != m_attributes.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("input")))
            continue;
        const QVariantMap input = it.value().toMap();
        const auto d = input.constFind(kAttributeDefault);
        // This is the virtual setValue, so a subclass that overrides it reacts to defaults too. An
        // input without a default keeps the value it has.
        if (d != input.constEnd())
            setValue(d.value(), it.key());
    }
}

// An invalid QVariant removes the input, after which the typed getters return their fallbacks.
void Filter::setValue(const QVariant& value, const QString& key)
{
    if (value.isValid())
        m_values.insert(key, value);
    else
        m_values.remove(key);
}

QVariant Filter::valueForKey(const QString& key) const
{
    // Runs the virtual outputImage at each request, as nothing is kept here; a null image becomes
    // an invalid QVariant.
    if (key == QLatin1String("outputImage")) {
        const Image out = outputImage();
        return out.isNull() ? QVariant() : QVariant::fromValue(out);
    }
    return m_values.value(key);
}

Image Filter::outputImage() const
{
    return {};
}

Image Filter::imageValue(const QString& key) const
{
    const QVariant v = m_values.value(key);
    // The stored type must match exactly. Image is not converted from any other type, unlike
    // numbers in numberValue.
    return v.metaType() == QMetaType::fromType<Image>() ? v.value<Image>() : Image();
}

double Filter::numberValue(const QString& key, double fallback) const
{
    const QVariant v = m_values.value(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}

Vector Filter::vectorValue(const QString& key, const Vector& fallback) const
{
    const QVariant v = m_values.value(key);
    return v.metaType() == QMetaType::fromType<Vector>() ? v.value<Vector>() : fallback;
}

Color Filter::colorValue(const QString& key, const Color& fallback) const
{
    const QVariant v = m_values.value(key);
    return v.metaType() == QMetaType::fromType<Color>() ? v.value<Color>() : fallback;
}

foundation::AffineTransform Filter::transformValue(const QString& key) const
{
    const QVariant v = m_values.value(key);
    return v.metaType() == QMetaType::fromType<foundation::AffineTransform>() ? v.value<foundation::AffineTransform>()
                                                                             : foundation::AffineTransform();
}

}  // namespace ci
