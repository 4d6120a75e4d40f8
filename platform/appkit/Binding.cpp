/*
 * Keeps one property of a target and one key path of an observed object in step. bind() makes a
 * Binding as a child of the target and files it in a dynamic property, where bindingFor() and
 * unbind() find it again. The constructor subscribes to both sides; from then on refresh() carries
 * the model's value to the target, and targetChanged() carries the target's value back and ends in
 * refresh(). Both share m_updating, which keeps the writes of refresh() from returning as edits.
 */
#include "appkit/Binding.h"

#include "appkit/BindingSource.h"
#include "appkit/KeyValueCoding.h"
#include "appkit/ValueTransformer.h"
#include "foundation/Log.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace appkit {

namespace {

QByteArray bindingName(const QByteArray& property)
{
    return QByteArrayLiteral("appkit.binding.") + property;
}

}  // namespace

Binding* Binding::bind(QObject* target, const char* property, QObject* observed, const QString& keyPath, BindingOptions options)
{
    if (!target || !property)
        return nullptr;
    const int index = target->metaObject()->indexOfProperty(property);
    if (index < 0) {
        foundation::logMessage("%@ has no binding %@", {QString::fromLatin1(target->metaObject()->className()), QString::fromLatin1(property)});
        return nullptr;
    }
    // Runs only after the property check, so a failed bind leaves an earlier binding in place.
    // Without it two bindings would write the same property.
    unbind(target, property);
    auto* binding = new Binding(target, QByteArray(property), observed, keyPath, std::move(options));
    target->setProperty(bindingName(property).constData(), QVariant::fromValue(static_cast<QObject*>(binding)));
    return binding;
}

void Binding::unbind(QObject* target, const char* property)
{
    if (Binding* binding = bindingFor(target, property)) {
        // An invalid QVariant removes the dynamic property. Left in place, it would hand
        // bindingFor() a pointer to the deleted binding.
        target->setProperty(bindingName(property).constData(), QVariant());
        delete binding;
    }
}

Binding* Binding::bindingFor(const QObject* target, const char* property)
{
    if (!target || !property)
        return nullptr;
    return qobject_cast<Binding*>(objectFromVariant(target->property(bindingName(property).constData())));
}

Binding::Binding(QObject* target, const QByteArray& property, QObject* observed, const QString& keyPath, BindingOptions options)
    : QObject(target), m_target(target), m_property(property), m_observed(observed), m_keyPath(keyPath), m_options(std::move(options))
{
    if (!m_options.valueTransformerName.isEmpty()) {
        m_transformer = valueTransformerForName(m_options.valueTransformerName);
        if (!m_transformer)
            foundation::logMessage("Cannot find value transformer with name %@", {m_options.valueTransformerName});
    }
    const QMetaProperty metaProperty = target->metaObject()->property(target->metaObject()->indexOfProperty(property.constData()));
    // The signal is known only at run time, hence the connection through QMetaMethod. A property
    // without one is never written back to the model.
    if (metaProperty.hasNotifySignal()) {
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("targetChanged()"));
        QObject::connect(target, metaProperty.notifySignal(), this, slot);
    }
    observe();
    refresh();
}

void Binding::observe()
{
    if (!m_observed)
        return;
    if (auto* source = dynamic_cast<BindingSource*>(m_observed.data()))
        m_sourceObservation = source->observeBindingKeyPath(m_keyPath, [this] { refresh(); });
    else
        m_observation = observeValueForKeyPath(m_observed.data(), m_keyPath, [this](const QVariant&) { refresh(); });
}

QVariant Binding::modelValue() const
{
    // A null or destroyed observed object reads like an empty selection, so its placeholder is
    // shown.
    if (!m_observed)
        return markerValue(BindingMarker::NoSelection);
    if (auto* source = dynamic_cast<const BindingSource*>(m_observed.data()))
        return source->valueForBindingKeyPath(m_keyPath);
    return valueForKeyPath(m_observed.data(), m_keyPath);
}

QVariant Binding::displayValue(const QVariant& value) const
{
    // Markers skip the transformer. One whose placeholder is unset gives an invalid value, which
    // refresh() replaces.
    if (isMarker(value)) {
        switch (value.value<BindingMarker>()) {
        case BindingMarker::NoSelection: return m_options.noSelectionPlaceholder;
        case BindingMarker::MultipleValues: return m_options.multipleValuesPlaceholder;
        case BindingMarker::NotApplicable: return m_options.notApplicablePlaceholder;
        }
    }
    if (!value.isValid() && m_options.nullPlaceholder.isValid())
        return m_options.nullPlaceholder;
    return m_transformer ? m_transformer->transformedValue(value) : value;
}

void Binding::refresh()
{
    const QVariant value = modelValue();
    m_updating = true;
    QVariant shown = displayValue(value);
    if (!shown.isValid()) {
        // Qt resets a property given none; show the type's empty value instead.
        const QMetaProperty metaProperty = m_target->metaObject()->property(m_target->metaObject()->indexOfProperty(m_property.constData()));
        // A variant built from the type alone holds its default: an empty string for a QString
        // property, 0 for an int.
        shown = QVariant(metaProperty.metaType());
    }
    m_target->setProperty(m_property.constData(), shown);
    if (m_options.conditionallySetsEnabled && m_property != "enabled" && m_target->metaObject()->indexOfProperty("enabled") >= 0) {
        // MultipleValues leaves the control enabled, because an edit can still be written to every
        // selected object. A binding of "enabled" itself skips this block, which would overwrite
        // the value just shown.
        const bool nothingToEdit = isMarker(value) && value.value<BindingMarker>() != BindingMarker::MultipleValues;
        m_target->setProperty("enabled", !nothingToEdit && !m_observed.isNull());
    }
    m_updating = false;
}

void Binding::targetChanged()
{
    if (m_updating || !m_observed)
        return;
    QVariant value = m_target->property(m_property.constData());
    if (m_transformer) {
        if (!m_transformer->allowsReverseTransformation())
            return;
        value = m_transformer->reverseTransformedValue(value);
    }
    // BindingSource is not a QObject, so the cast goes across the hierarchy with dynamic_cast.
    if (auto* source = dynamic_cast<BindingSource*>(m_observed.data()))
        source->setValueForBindingKeyPath(m_keyPath, value);
    else
        setValueForKeyPath(m_observed.data(), m_keyPath, value);
    // Reads the model again: if it rounds 2.26 to 2.3, the control changes to 2.3.
    refresh();
}

}  // namespace appkit
