#pragma once
// A rounded panel background: a grey body inside a dark 4-point ring, 2 points inside the bounds,
// with a separator line 24 points from the bottom (from the top in a flipped subclass).
#include "appkit/widgets/YUpView.h"

class IFRoundedView : public appkit::YUpView {
    Q_OBJECT
public:
    explicit IFRoundedView(QWidget* parent = nullptr);
    virtual bool isFlipped() const { return false; }

protected:
    void drawRect(const foundation::Rect& dirtyRect, appkit::YUpPainter& painter) override;
};
