/*
 * Watches a key path by connecting one relay object to the change signals of the properties along
 * it. When one fires, the relay drops its connections, walks the path again from the root, and
 * passes the value now at the end to the callback. KeyValueObservation owns the relay, so
 * destroying the observation or calling remove ends the watching.
 */
#include "appkit/KeyValueObservation.h"

#include "appkit/KeyValueCoding.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace appkit {

// Connected to the NOTIFY signal of every property along the key path. Any of them firing may have
// replaced an object further along, so the connections are laid again before the callback runs.
class KeyPathRelay : public QObject {
    Q_OBJECT
public:
    // Only lays the connections; the callback is not called with the initial value.
    KeyPathRelay(QObject* root, const QString& keyPath, std::function<void(const QVariant&)> callback)
        : m_root(root), m_keyPath(keyPath), m_keys(keyPath.split(QLatin1Char('.'))), m_callback(std::move(callback))
    {
        connectPath();
    }

    bool isObserving() const { return !m_connections.empty(); }

public Q_SLOTS:
    void changed()
    {
        connectPath();
        // An object further along may outlive the root and still signal; the callback then
        // receives none. The callback also runs when the final value turns out unchanged.
        if (m_callback)
            m_callback(m_root ? valueForKeyPath(m_root.data(), m_keyPath) : QVariant());
    }

private:
    void connectPath()
    {
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
        m_connections.clear();
        // The slot is found by its text signature at run time, so renaming changed() or giving it
        // parameters means changing this string as well.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("changed()"));
        QObject* object = m_root.data();
        for (const QString& key : m_keys) {
            // Stopping early keeps the connections made so far. With "document.title" and no
            // document yet, only the document property is connected; once it is set, changed()
            // connects title too.
            if (!object)
                return;
            const QMetaObject* meta = object->metaObject();
            const int index = meta->indexOfProperty(key.toUtf8().constData());
            // Dynamic properties are not in the meta-object, so the walk ends at them and they are
            // not watched.
            if (index < 0)
                return;
            const QMetaProperty property = meta->property(index);
            // A property without a NOTIFY signal is still followed to its object, but its own
            // changes go unnoticed.
            if (property.hasNotifySignal())
                m_connections.push_back(QObject::connect(object, property.notifySignal(), this, slot));
            // Only objects are followed for their signals; a map's entries change with the map's owner.
            object = objectFromVariant(property.read(object));
        }
    }

    // Becomes null when the root is destroyed, which connectPath and changed both check for.
    QPointer<QObject> m_root;
    QString m_keyPath;
    QStringList m_keys;
    std::function<void(const QVariant&)> m_callback;
    std::vector<QMetaObject::Connection> m_connections;
};

KeyValueObservation::KeyValueObservation() = default;

KeyValueObservation::KeyValueObservation(QObject* object, const QString& keyPath, std::function<void(const QVariant&)> callback)
{
    if (object && !keyPath.isEmpty())
        m_relay = std::make_unique<KeyPathRelay>(object, keyPath, std::move(callback));
    // Tested once, at the start: if no property reached along the path has a NOTIFY signal,
    // nothing could ever trigger the relay, so it is dropped and the observation stays inactive.
    if (m_relay && !m_relay->isObserving())
        m_relay.reset();
}

// The destructor and moves are defined here because KeyPathRelay is a complete type only in this
// file.
KeyValueObservation::~KeyValueObservation() = default;
KeyValueObservation::KeyValueObservation(KeyValueObservation&&) noexcept = default;
KeyValueObservation& KeyValueObservation::operator=(KeyValueObservation&&) noexcept = default;

// Tells that a relay exists, not that the observed object is still alive.
bool KeyValueObservation::isActive() const
{
    return m_relay != nullptr;
}

void KeyValueObservation::remove()
{
    m_relay.reset();
}

}  // namespace appkit

#include "KeyValueObservation.moc"
