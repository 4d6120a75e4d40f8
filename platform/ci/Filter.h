#pragma once
// Named image filters with keyed inputs, made from a process-wide registry. A name is looked up
// first among the registered filter names and then among the filter class names, so a class
// that registers under a shorter name is found under both.
#include "Color.h"
#include "Image.h"
#include "Vector.h"
#include "foundation/Geometry.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace ci {

class Filter {
public:
    // Attribute dictionary keys: per filter, and per input key (a map under the key's name).
    static constexpr const char* kAttributeFilterName = "CIAttributeFilterName";
    static constexpr const char* kAttributeFilterDisplayName = "CIAttributeFilterDisplayName";
    static constexpr const char* kAttributeFilterCategories = "CIAttributeFilterCategories";
    static constexpr const char* kAttributeClass = "CIAttributeClass";
    static constexpr const char* kAttributeType = "CIAttributeType";
    static constexpr const char* kAttributeDefault = "CIAttributeDefault";
    static constexpr const char* kAttributeIdentity = "CIAttributeIdentity";
    static constexpr const char* kAttributeMin = "CIAttributeMin";
    static constexpr const char* kAttributeMax = "CIAttributeMax";
    static constexpr const char* kAttributeSliderMin = "CIAttributeSliderMin";
    static constexpr const char* kAttributeSliderMax = "CIAttributeSliderMax";

    using Constructor = std::function<std::unique_ptr<Filter>()>;

    // A new filter of that name or class name, with no inputs set; none when nobody registered it.
    static std::unique_ptr<Filter> filterWithName(const QString& name);
    // The same with every input that has a registered default set to it.
    static std::unique_ptr<Filter> filterWithNameAndDefaults(const QString& name);
    // Registers a filter class under a name. Registering a name again replaces it. Safe from any
    // thread, also against a concurrent first use of the registry.
    static void registerFilterName(const QString& name, const QString& className, Constructor constructor,
                                   const QVariantMap& attributes = {});
    // Every registered filter name.
    static QStringList filterNames();

    virtual ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    const QString& name() const { return m_name; }
    // The registered attributes with the filter's name under kAttributeFilterName.
    QVariantMap attributes() const;
    // The input keys the attributes declare, in name order.
    QStringList inputKeys() const;

    // Sets every input that has a registered default to it.
    void setDefaults();
    // A subclass that reacts to inputs overrides this one (and adds `using Filter::setValue;` to
    // keep the typed overloads visible on its own type).
    virtual void setValue(const QVariant& value, const QString& key);
    void setValue(const Image& image, const QString& key) { setValue(QVariant::fromValue(image), key); }
    void setValue(double number, const QString& key) { setValue(QVariant(number), key); }
    void setValue(const Vector& vector, const QString& key) { setValue(QVariant::fromValue(vector), key); }
    void setValue(const Color& color, const QString& key) { setValue(QVariant::fromValue(color), key); }
    void setValue(const foundation::AffineTransform& t, const QString& key) { setValue(QVariant::fromValue(t), key); }
    void setValue(const foundation::Point& p, const QString& key) { setValue(Vector::fromPoint(p), key); }
    void setValue(const foundation::Rect& r, const QString& key) { setValue(Vector::fromRect(r), key); }
    // The input under the key; "outputImage" computes the output.
    virtual QVariant valueForKey(const QString& key) const;

    // The filtered image, or the null image when a required input is missing.
    virtual Image outputImage() const;

    // Typed reads of inputs, with a fallback where the input is absent or of another type.
    Image imageValue(const QString& key) const;
    double numberValue(const QString& key, double fallback = 0) const;
    Vector vectorValue(const QString& key, const Vector& fallback = {}) const;
    Color colorValue(const QString& key, const Color& fallback = Color(0, 0, 0, 0)) const;
    foundation::AffineTransform transformValue(const QString& key) const;

protected:
    Filter() = default;

private:
    QString m_name;
    QVariantMap m_attributes;
    QVariantMap m_values;
    friend class FilterRegistry;
};

}  // namespace ci
