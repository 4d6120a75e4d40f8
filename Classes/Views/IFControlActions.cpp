/*
 * Matches an action name to a method by building the text of its signature, the name plus
 * "(QObject*)", and searching the target's meta-object, inherited methods included. sendAction
 * repeats that search only after answers has succeeded, so its index is valid.
 */
#include "IFControlActions.h"

#include <QMetaMethod>

namespace {

QByteArray signature(const QByteArray& action)
{
    return action + "(QObject*)";
}

}  // namespace

bool IFControlActions::answers(const QObject* target, const QByteArray& action)
{
    if (!target || action.isEmpty())
        return false;
    return target->metaObject()->indexOfMethod(signature(action).constData()) >= 0;
}

bool IFControlActions::sendAction(const QByteArray& action, QObject* target, QObject* sender)
{
    if (!answers(target, action))
        return false;
    const QMetaMethod method = target->metaObject()->method(target->metaObject()->indexOfMethod(signature(action).constData()));
    return method.invoke(target, Qt::DirectConnection, Q_ARG(QObject*, sender));
}
