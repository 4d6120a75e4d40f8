#pragma once
// What every inspector control keeps for target/action (see IFControlActions): the target, the
// action's name and whether a gesture's live update is open.
#include <QByteArray>
#include <QObject>
#include <QPointer>

class IFControlTarget {
public:
    QObject* target() const { return m_target.data(); }
    void setTarget(QObject* target) { m_target = target; }
    const QByteArray& action() const { return m_action; }
    void setAction(const QByteArray& action) { m_action = action; }
    bool inLiveUpdate() const { return m_inLiveUpdate; }

protected:
    QPointer<QObject> m_target;
    QByteArray m_action;
    bool m_inLiveUpdate = false;
};
