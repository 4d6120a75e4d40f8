#pragma once
// A y-up view that hosts a layer tree: its root layer fills the view, the tree is painted when
// anything in it changes or animates, and layerAt answers the layer under a view point.
#include "appkit/Layer.h"
#include "appkit/widgets/YUpView.h"

#include <memory>

namespace appkit {

class LayerHostView : public YUpView {
    Q_OBJECT
public:
    explicit LayerHostView(QWidget* parent = nullptr);
    ~LayerHostView() override;

    Layer& rootLayer() { return *m_root; }
    const std::shared_ptr<Layer>& rootLayerPointer() const { return m_root; }
    // The layer hit at a point of the view (y up), or null.
    Layer* layerAt(foundation::Point viewPoint) { return m_root->hitTest(viewPoint); }

protected:
    void drawRect(const foundation::Rect& dirtyRect, YUpPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<Layer> m_root;
};

}  // namespace appkit
