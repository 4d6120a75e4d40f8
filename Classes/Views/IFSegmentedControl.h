#pragma once
// A segmented control whose action is performed on its target on the main thread, the call
// waiting until it has run; it answers whether it sent the action (not when the target or the
// action is missing or the target does not answer).
#include "appkit/widgets/SegmentedControl.h"

class IFSegmentedControl : public appkit::SegmentedControl {
    Q_OBJECT
public:
    explicit IFSegmentedControl(QWidget* parent = nullptr);

    bool sendAction(const QByteArray& action, QObject* target) override;
};
