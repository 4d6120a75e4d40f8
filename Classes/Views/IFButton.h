#pragma once
// A push button whose click performs its action on its target on the main thread and waits until
// it has run (at once when clicked on the main thread). Nothing is sent when the target or the
// action is missing or the target does not answer the action.
#include "IFControlTarget.h"

#include <QPushButton>

class IFButton : public QPushButton, public IFControlTarget {
    Q_OBJECT
public:
    explicit IFButton(QWidget* parent = nullptr);

    // Answers whether the action was performed.
    bool sendAction(const QByteArray& action, QObject* target);
    // The main-thread, waiting form of target/action that IFButton and IFSegmentedControl share.
    static bool sendActionOnMainThread(const QByteArray& action, QObject* target, QObject* sender);
};
