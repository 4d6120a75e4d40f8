#pragma once
// The inspectors' colour well: activating it brings up the shared colour panel with its alpha
// control; deactivating it puts the panel away.
#include "appkit/widgets/ColorWell.h"

class IFColorWell : public appkit::ColorWell {
    Q_OBJECT
public:
    explicit IFColorWell(QWidget* parent = nullptr);

    void activate(bool exclusive) override;
    void deactivate() override;
};
