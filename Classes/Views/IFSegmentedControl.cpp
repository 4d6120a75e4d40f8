/*
 * Routes the control's actions through IFButton::sendActionOnMainThread, passing itself along, and
 * returns the answer.
 */
#include "IFSegmentedControl.h"

#include "IFButton.h"

IFSegmentedControl::IFSegmentedControl(QWidget* parent)
    : appkit::SegmentedControl(parent)
{
}

bool IFSegmentedControl::sendAction(const QByteArray& action, QObject* target)
{
    return IFButton::sendActionOnMainThread(action, target, this);
}
