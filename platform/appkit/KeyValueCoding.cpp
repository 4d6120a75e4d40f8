/*
 * Reads and writes values by dotted path across QObject properties and variant maps. Reading walks
 * the path with step, one key at a time, and stops at the first value that is none. Writing
 * recurses: setValueForKeyPath handles objects, setBelow and setInMap handle maps, and they call
 * one another where a path changes from one to the other. Maps are copied out of their variants,
 * so a changed map is stored back at each level on the way up, ending with the property that holds
 * it.
 */
#include "appkit/KeyValueCoding.h"

#include "foundation/Log.h"

#include <QMetaProperty>
#include <QStringList>

namespace appkit {

namespace {

QString className(const QObject* object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

void logUndefinedKey(const QObject* object, const QString& key)
{
    foundation::logMessage("%@ has no key %@", {className(object), key});
}

// The components of a key path, or none (logged) when the path has an empty component.
QStringList keysOf(const QString& keyPath)
{
    // Splitting an empty string gives one empty component, so an empty path is also logged as
    // malformed and an empty list always means failure.
    const QStringList keys = keyPath.split(QLatin1Char('.'));
    for (const QString& key : keys) {
        if (key.isEmpty()) {
            foundation::logMessage("Malformed key path %@", {keyPath});
            return {};
        }
    }
    return keys;
}

// One step along a path. `defined` turns false when the container cannot have the key at all.
QVariant step(const QVariant& container, const QString& key, bool& defined)
{
    defined = true;
    // Tests the type before the pointer, so that a null object of a known class ends the walk
    // quietly instead of being logged below as a value without keys.
    if (container.metaType().flags() & QMetaType::PointerToQObject) {
        const QObject* object = objectFromVariant(container);
        if (!object)
            return {};
        if (!hasKey(object, key)) {
            defined = false;
            logUndefinedKey(object, key);
            return {};
        }
        return object->property(key.toUtf8().constData());
    }
    // A missing entry gives an invalid variant with `defined` still true: for a map it is an
    // absent value, not an undefined key.
    if (container.typeId() == QMetaType::QVariantMap)
        return container.toMap().value(key);
    if (container.typeId() == QMetaType::QVariantHash)
        return container.toHash().value(key);
    // An invalid container passes silently; only a real value such as a number or a string is
    // reported as having no keys.
    if (container.isValid()) {
        defined = false;
        foundation::logMessage("A value of type %@ has no key %@", {QString::fromLatin1(container.typeName()), key});
    }
    return {};
}

bool setInMap(QVariantMap& map, const QStringList& keys, const QVariant& value);

// Writes `value` at `keys` below `container` (a QObject pointer or a map); a map is changed in place.
bool setBelow(QVariant& container, const QStringList& keys, const QVariant& value)
{
    // An object takes over the rest of the path itself and is changed through its own setters, so
    // the container needs no update.
    if (QObject* object = objectFromVariant(container))
        return setValueForKeyPath(object, keys.join(QLatin1Char('.')), value);
    if (container.typeId() == QMetaType::QVariantMap) {
        // This is a copy, stored back only after the write below succeeds; a failed write leaves
        // the container untouched.
        QVariantMap map = container.toMap();
        if (!setInMap(map, keys, value))
            return false;
        container = map;
        return true;
    }
    if (container.metaType().flags() & QMetaType::PointerToQObject)
        return false;  // a null object along the path
    // Hashes end up here too: step can read through a QVariantHash, but writing is supported for
    // QVariantMap only.
    foundation::logMessage("A value of type %@ has no key %@", {QString::fromLatin1(container.typeName()), keys.first()});
    return false;
}

// Writing 2 at a.b in {a: {b: 1}} takes out the child {b: 1}, lets setBelow turn it into {b: 2}
// and inserts that under a again.
bool setInMap(QVariantMap& map, const QStringList& keys, const QVariant& value)
{
    if (keys.size() == 1) {
        if (value.isValid())
            map.insert(keys.first(), value);
        else
            map.remove(keys.first());
        return true;
    }
    // Intermediate maps are not created: a missing entry before the last key makes the write fail
    // without a log line.
    QVariant child = map.value(keys.first());
    if (!child.isValid())
        return false;
    if (!setBelow(child, keys.mid(1), value))
        return false;
    // Only a map child is a changed copy that must be put back; an object child was altered in
    // place.
    if (child.typeId() == QMetaType::QVariantMap)
        map.insert(keys.first(), child);
    return true;
}

}  // namespace

QObject* objectFromVariant(const QVariant& value)
{
    if (!(value.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    // Reads the pointer straight from the variant's storage, which works for any QObject subclass;
    // the flag check above is what makes the cast valid.
    return *static_cast<QObject* const*>(value.constData());
}

bool hasKey(const QObject* object, const QString& key)
{
    if (!object)
        return false;
    const QByteArray name = key.toUtf8();
    return object->metaObject()->indexOfProperty(name.constData()) >= 0 || object->dynamicPropertyNames().contains(name);
}

QVariant valueForKey(const QObject* object, const QString& key)
{
    // Goes through the path reader, so a key containing dots is followed as a path, whereas
    // setValueForKey takes the whole string as one property name. The const_cast only lets the
    // pointer into the variant; nothing is written through it.
    return valueForKeyPath(QVariant::fromValue(const_cast<QObject*>(object)), key);
}

QVariant valueForKeyPath(const QObject* object, const QString& keyPath)
{
    return valueForKeyPath(QVariant::fromValue(const_cast<QObject*>(object)), keyPath);
}

QVariant valueForKeyPath(const QVariant& root, const QString& keyPath)
{
    const QStringList keys = keysOf(keyPath);
    if (keys.isEmpty())
        return {};
    QVariant current = root;
    for (const QString& key : keys) {
        bool defined = true;
        current = step(current, key, defined);
        // An undefined key and an absent value both end here; step has already logged the first
        // kind.
        if (!current.isValid())
            return {};
    }
    return current;
}

bool setValueForKey(QObject* object, const QString& key, const QVariant& value)
{
    if (!object)
        return false;
    const QByteArray name = key.toUtf8();
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(name.constData());
    if (index < 0) {
        if (object->dynamicPropertyNames().contains(name)) {
            // The result is ignored because setProperty answers false for dynamic properties even
            // when it stores the value. An invalid value removes the property.
            object->setProperty(name.constData(), value);
            return true;
        }
        logUndefinedKey(object, key);
        return false;
    }
    const QMetaProperty property = meta->property(index);
    if (!property.isWritable()) {
        foundation::logMessage("%@: key %@ is read-only", {className(object), key});
        return false;
    }
    // Compares types only, so "abc" for an int property passes here and is refused by write below.
    // An invalid value skips the test and is left to write.
    if (value.isValid() && property.metaType().id() != QMetaType::QVariant && !value.canConvert(property.metaType())) {
        foundation::logMessage("%@: key %@ cannot take %@", {className(object), key, value});
        return false;
    }
    if (!property.write(object, value)) {
        foundation::logMessage("%@: key %@ cannot take %@", {className(object), key, value});
        return false;
    }
    return true;
}

bool setValueForKeyPath(QObject* object, const QString& keyPath, const QVariant& value)
{
    if (!object)
        return false;
    const QStringList keys = keysOf(keyPath);
    if (keys.isEmpty())
        return false;
    if (keys.size() == 1)
        return setValueForKey(object, keys.first(), value);
    bool defined = true;
    QVariant child = step(QVariant::fromValue(object), keys.first(), defined);
    if (!defined)
        return false;
    if (!child.isValid())
        return false;  // nothing to write into, as with a message to nothing
    // For a map, child is a copy: setting "style.color" changes the copy, and the last line writes
    // the whole map through the style property, which makes its setter run. If that property is
    // read-only, the write fails there.
    const bool wasMap = child.typeId() == QMetaType::QVariantMap;
    if (!setBelow(child, keys.mid(1), value))
        return false;
    return !wasMap || setValueForKey(object, keys.first(), child);
}

KeyValueObservation observeValueForKeyPath(QObject* object, const QString& keyPath, std::function<void(const QVariant&)> callback)
{
    return KeyValueObservation(object, keyPath, std::move(callback));
}

}  // namespace appkit
