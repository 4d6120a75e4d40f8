#pragma once
// One hand-made binding of a control: the object and key path it points to, observed while it is
// recorded. User changes are written back here before the control's action is sent; model changes
// reach the control through the callback, which reads the value again from the object and key path.
#include "appkit/KeyValueObservation.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class IFObservedKeyPath {
public:
    // Records the pair (replacing an earlier one) and, given a callback, observes it and calls
    // back at once so the control shows the model's value.
    void record(QObject* object, const QString& keyPath, std::function<void()> changed = {});
    void clear();
    bool isRecorded() const { return !m_object.isNull(); }
    QObject* object() const { return m_object.data(); }
    const QString& keyPath() const { return m_keyPath; }

    QVariant read() const;
    // Writes when recorded; answers whether it wrote.
    bool write(const QVariant& value) const;

    // A value that leaves the bound property as it is: the no-selection and not-applicable markers,
    // and the multiple-values marker when `multipleToo`.
    static bool leavesUnchanged(const QVariant& value, bool multipleToo);

private:
    QPointer<QObject> m_object;
    QString m_keyPath;
    appkit::KeyValueObservation m_observation;
};
