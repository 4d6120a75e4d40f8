/*
 * Keeps one object and key path pair together with an optional observation of it. The stored pair
 * is what read() and write() work on, so both also serve a pair recorded without a callback. A
 * change notice carries no value onward; the callback is expected to call read().
 */
#include "IFObservedKeyPath.h"

#include "appkit/BindingMarker.h"
#include "appkit/KeyValueCoding.h"

void IFObservedKeyPath::record(QObject* object, const QString& keyPath, std::function<void()> changed)
{
    // The old observation goes first, so it cannot report for a pair that is being replaced.
    m_observation.remove();
    m_object = object;
    m_keyPath = keyPath;
    if (!object || !changed)
        return;
    m_observation = appkit::KeyValueObservation(object, keyPath, [changed](const QVariant&) { changed(); });
    // Runs last because the callback may call read(), which needs the new object and path in
    // place.
    changed();
}

void IFObservedKeyPath::clear()
{
    m_observation.remove();
    m_object = nullptr;
    m_keyPath.clear();
}

QVariant IFObservedKeyPath::read() const
{
    if (!m_object)
        return {};
    return appkit::valueForKeyPath(m_object.data(), m_keyPath);
}

bool IFObservedKeyPath::write(const QVariant& value) const
{
    if (!m_object)
        return false;
    return appkit::setValueForKeyPath(m_object.data(), m_keyPath, value);
}

bool IFObservedKeyPath::leavesUnchanged(const QVariant& value, bool multipleToo)
{
    if (!appkit::isMarker(value))
        return false;
    const auto marker = value.value<appkit::BindingMarker>();
    return marker != appkit::BindingMarker::MultipleValues || multipleToo;
}
