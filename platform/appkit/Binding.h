#pragma once
// A binding between a property of a control (any QObject property with a NOTIFY signal, so a
// widget's "value", "text" or "checked") and a key path of a model object or controller.
//
// Model to view: the control shows the value now and after every change, passed forward through
// the named value transformer when one is given. A controller's markers show as placeholders: no
// selection, multiple values, not applicable; none shows the null placeholder. With
// `conditionallySetsEnabled` the control is disabled while there is nothing to edit (no selection,
// not applicable). View to model: a change the control announces is passed back through the
// transformer (a one-way transformer makes the binding display-only) and written to the key path;
// the control then shows what the model kept (models round on entry). Widget-free.
#include "appkit/BindingMarker.h"
#include "appkit/KeyValueObservation.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <memory>

namespace appkit {

class ValueTransformer;

struct BindingOptions {
    QString valueTransformerName;
    QVariant noSelectionPlaceholder;
    QVariant multipleValuesPlaceholder;
    QVariant notApplicablePlaceholder;
    QVariant nullPlaceholder;
    bool conditionallySetsEnabled = true;
};

class Binding : public QObject {
    Q_OBJECT
public:
    // Binds `property` of `target` to `keyPath` of `observed`, replacing an earlier binding of that
    // property. The binding is a child of the target and goes with it; it lets go of an observed
    // object that goes away. Answers null (logged) when the target has no such property.
    static Binding* bind(QObject* target, const char* property, QObject* observed, const QString& keyPath,
                         BindingOptions options = {});
    static void unbind(QObject* target, const char* property);
    static Binding* bindingFor(const QObject* target, const char* property);

    QObject* observedObject() const { return m_observed.data(); }
    const QString& keyPath() const { return m_keyPath; }
    const BindingOptions& options() const { return m_options; }

    // What the control shows for a value read at the key path.
    QVariant displayValue(const QVariant& modelValue) const;
    // Shows the model's current value.
    void refresh();

private Q_SLOTS:
    void targetChanged();

private:
    Binding(QObject* target, const QByteArray& property, QObject* observed, const QString& keyPath, BindingOptions options);
    QVariant modelValue() const;
    void observe();

    QObject* m_target;
    QByteArray m_property;
    QPointer<QObject> m_observed;
    QString m_keyPath;
    BindingOptions m_options;
    std::shared_ptr<ValueTransformer> m_transformer;
    KeyValueObservation m_observation;
    std::unique_ptr<QObject> m_sourceObservation;
    bool m_updating = false;
};

}  // namespace appkit
