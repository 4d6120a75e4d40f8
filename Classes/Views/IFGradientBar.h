#pragma once
// The grey gradient background of tool bars, title bars and status bars: light grey at the top to
// mid grey at the bottom, with a 1-point dark line whose place the style chooses:
//   0 rounded outline (bounds inset by 0.5, radius 3), stroked all round
//   1 line along the bottom edge    2 along the top edge    3 along the left edge
//   4 along the bottom and the top   5 and more: nothing is drawn at all
// Not opaque.
#include "appkit/widgets/YUpView.h"

class IFGradientBar : public appkit::YUpView {
    Q_OBJECT
public:
    enum BarStyle : quint64 { Rounded = 0, BottomLine = 1, TopLine = 2, LeftLine = 3, TopAndBottomLines = 4 };

    explicit IFGradientBar(QWidget* parent = nullptr);

    quint64 barStyle() const { return m_barStyle; }
    void setBarStyle(quint64 style);
    bool isOpaque() const { return false; }

protected:
    void drawRect(const foundation::Rect& dirtyRect, appkit::YUpPainter& painter) override;

private:
    quint64 m_barStyle = Rounded;
};
