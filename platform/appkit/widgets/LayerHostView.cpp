/*
 * Ties a layer tree to a widget: a change in the tree asks for a repaint, and a repaint renders
 * the tree from its root.
 */
#include "appkit/widgets/LayerHostView.h"

#include <QResizeEvent>

namespace appkit {

LayerHostView::LayerHostView(QWidget* parent)
    : YUpView(parent), m_root(Layer::make())
{
    m_root->setAnchorPoint({0, 0});
    m_root->setRedrawHandler([this] { update(); });
}

LayerHostView::~LayerHostView()
{
    // The root is shared and may outlive the view, so its handler must stop pointing at this.
    m_root->setRedrawHandler(nullptr);
}

void LayerHostView::resizeEvent(QResizeEvent* event)
{
    // Without actions the root takes its new size at once instead of animating to it.
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    m_root->setBounds(bounds());
    m_root->setPosition({0, 0});
    LayerTransaction::commit();
    YUpView::resizeEvent(event);
}

void LayerHostView::drawRect(const foundation::Rect&, YUpPainter& painter)
{
    painter.painter().setRenderHint(QPainter::Antialiasing);
    m_root->render(painter.painter());
}

}  // namespace appkit
