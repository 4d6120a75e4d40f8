#pragma once
// An empty container whose origin is at the top left (Qt's own geometry): subviews are placed from
// the top. It draws nothing.
#include <QWidget>

class IFFlippedView : public QWidget {
    Q_OBJECT
public:
    explicit IFFlippedView(QWidget* parent = nullptr) : QWidget(parent) {}
    bool isFlipped() const { return true; }
};
