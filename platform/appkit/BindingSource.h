#pragma once
// An object that answers key paths in its own way (a controller's "selection.<key>", "@count")
// instead of through its properties. A binding to such an object reads, writes and observes through
// this interface; to any other QObject through key-value coding. Widget-free.
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace appkit {

class BindingSource {
public:
    virtual ~BindingSource();

    virtual QVariant valueForBindingKeyPath(const QString& keyPath) const = 0;
    virtual bool setValueForBindingKeyPath(const QString& keyPath, const QVariant& value) = 0;
    // Calls `changed` whenever the value at the key path may have changed, for as long as the
    // answered object lives; nullptr when the path cannot be observed.
    virtual std::unique_ptr<QObject> observeBindingKeyPath(const QString& keyPath, std::function<void()> changed) = 0;
};

}  // namespace appkit
