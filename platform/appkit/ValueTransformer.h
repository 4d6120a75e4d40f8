#pragma once
// Value transformers: named conversions between a model value and what a control shows, looked up
// by name from a process-wide registry (bindings name them).
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace appkit {

class ValueTransformer {
public:
    virtual ~ValueTransformer();

    virtual QVariant transformedValue(const QVariant& value) const = 0;
    // By default the transformation is its own reverse, as for a negation.
    virtual bool allowsReverseTransformation() const { return true; }
    // The default calls transformedValue when reversal is allowed, else logs and answers none.
    virtual QVariant reverseTransformedValue(const QVariant& value) const;

    // Registers `transformer` under `name`, replacing any earlier one; nullptr removes the name.
    // Safe from any thread.
    static void setValueTransformer(const QString& name, std::shared_ptr<ValueTransformer> transformer);
    // The transformer registered under `name`, or nullptr.
    static std::shared_ptr<ValueTransformer> valueTransformerForName(const QString& name);
    static QStringList valueTransformerNames();
};

inline void setValueTransformer(const QString& name, std::shared_ptr<ValueTransformer> transformer)
{
    ValueTransformer::setValueTransformer(name, std::move(transformer));
}

inline std::shared_ptr<ValueTransformer> valueTransformerForName(const QString& name)
{
    return ValueTransformer::valueTransformerForName(name);
}

}  // namespace appkit
