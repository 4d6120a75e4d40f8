#pragma once
// Observing a key path of a QObject through the NOTIFY signals of its properties.
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;

namespace appkit {

class KeyPathRelay;

// While it lives, calls back with the key path's new value each time a property along the path
// announces a change (so "border.width" follows a new border object as well as its width). Remove
// it (or let it go) on the thread that made it. Movable, not copyable.
class KeyValueObservation {
public:
    KeyValueObservation();
    KeyValueObservation(QObject* object, const QString& keyPath, std::function<void(const QVariant&)> callback);
    ~KeyValueObservation();
    KeyValueObservation(KeyValueObservation&&) noexcept;
    KeyValueObservation& operator=(KeyValueObservation&&) noexcept;

    // True while observing: made with an object and a key path with a NOTIFY signal along it.
    bool isActive() const;
    void remove();

private:
    std::unique_ptr<KeyPathRelay> m_relay;
};

}  // namespace appkit
