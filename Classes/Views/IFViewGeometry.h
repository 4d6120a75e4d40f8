#pragma once
// A widget's frame in its parent's y-up space (origin bottom-left), the one place where the
// controls' y-up frames meet Qt's top-left geometry. Without a parent the frame's y is 0.
#include "foundation/Geometry.h"

class QWidget;

class IFViewGeometry {
public:
    static foundation::Rect frame(const QWidget* view);
    static void setFrame(QWidget* view, const foundation::Rect& frame);
};
