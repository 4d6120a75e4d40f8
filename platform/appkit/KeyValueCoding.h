#pragma once
// Key-value coding over QObject properties.
//
// A key is a Q_PROPERTY name (or an existing dynamic property); a key path joins keys with dots.
// Along a path, a value that is a QObject pointer is followed by its properties, and a QVariantMap by
// its keys. A null object or a missing map entry along the way reads as none without complaint; a
// key an object does not have reads as none and is logged, and a write to it is ignored and logged.
#include "appkit/KeyValueObservation.h"
#include "appkit/ValueTransformer.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace appkit {

QVariant valueForKey(const QObject* object, const QString& key);
QVariant valueForKeyPath(const QObject* object, const QString& keyPath);
// The same, starting from a value (a QObject pointer or a QVariantMap).
QVariant valueForKeyPath(const QVariant& root, const QString& keyPath);

// Writes through the property's setter (so its NOTIFY signal announces the change), converting the
// value to the property's type. A key path that ends inside a QVariantMap property writes the
// changed map back through that property; none as the value removes the map entry. Answers false,
// with a log line, for undefined keys, read-only properties and values that do not convert; false
// without a log line when a null object is met along the path.
bool setValueForKey(QObject* object, const QString& key, const QVariant& value);
bool setValueForKeyPath(QObject* object, const QString& keyPath, const QVariant& value);

// True when `object` has the key as a declared or dynamic property.
bool hasKey(const QObject* object, const QString& key);

// Starts observing `keyPath` of `object`; see KeyValueObservation.
KeyValueObservation observeValueForKeyPath(QObject* object, const QString& keyPath, std::function<void(const QVariant&)> callback);

// The QObject a value holds when it is a QObject pointer of any QObject class; nullptr otherwise.
QObject* objectFromVariant(const QVariant& value);

}  // namespace appkit
