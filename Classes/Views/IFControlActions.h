#pragma once
// Target/action for the inspector controls: a target is a QObject, an action is the name of one
// of its invokable methods taking the sender (`void name(QObject* sender)`). A target "answers" an
// action when it has such a method; the live-update messages are sent only to targets that do.
#include <QObject>

class IFControlActions {
public:
    static constexpr const char* kWillStartLiveUpdate = "willStartLiveUpdate";
    static constexpr const char* kDidEndLiveUpdate = "didEndLiveUpdate";

    static bool answers(const QObject* target, const QByteArray& action);
    // Performs the action on the target with `sender`, now, on the calling (main) thread. Answers
    // false, doing nothing, when the target or the action is missing or the target does not answer.
    static bool sendAction(const QByteArray& action, QObject* target, QObject* sender);
};
