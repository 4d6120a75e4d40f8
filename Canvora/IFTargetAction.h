#pragma once
// A target/action pair of a clickable view or layer: the action runs on the target with the
// sender as argument, on the main thread, and the caller waits until it has run. A missing target
// (or one that has gone) or a missing action makes sending do nothing. Widget-free.
#include "foundation/MainThread.h"

#include <QObject>
#include <QPointer>

#include <functional>

template <typename Sender>
class IFTargetAction {
public:
    using Action = std::function<void(QObject& target, Sender& sender)>;

    QObject* target() const { return m_target.data(); }
    void setTarget(QObject* target) { m_target = target; }
    const Action& action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }
    void setAction(Action action, QObject* target)
    {
        m_action = std::move(action);
        m_target = target;
    }
    bool isComplete() const { return m_target && m_action; }

    // False when the target or the action is missing; otherwise runs the action and answers true.
    bool send(Sender& sender) const
    {
        QObject* target = m_target.data();
        if (!target || !m_action)
            return false;
        const Action action = m_action;
        if (foundation::isMainThread())
            action(*target, sender);
        else
            QMetaObject::invokeMethod(
                target, [&] { action(*target, sender); }, Qt::BlockingQueuedConnection);
        return true;
    }

private:
    QPointer<QObject> m_target;
    Action m_action;
};
