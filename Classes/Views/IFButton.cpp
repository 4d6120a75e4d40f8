#include "IFButton.h"

#include "IFControlActions.h"

#include "foundation/MainThread.h"

IFButton::IFButton(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { sendAction(m_action, m_target.data()); });
}

bool IFButton::sendAction(const QByteArray& action, QObject* target)
{
    return sendActionOnMainThread(action, target, this);
}

bool IFButton::sendActionOnMainThread(const QByteArray& action, QObject* target, QObject* sender)
{
    if (!IFControlActions::answers(target, action))
        return false;
    QPointer<QObject> guarded(target);
    bool sent = false;
    foundation::performOnMainThreadAndWait([&] { sent = guarded && IFControlActions::sendAction(action, guarded.data(), sender); });
    return sent;
}
