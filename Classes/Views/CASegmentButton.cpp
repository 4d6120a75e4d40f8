#include "CASegmentButton.h"

#include "CASegmentLayoutManager.h"

#include "appkit/LayerTransaction.h"

#include <QResizeEvent>

#include <cmath>

CASegmentButton::CASegmentButton(QWidget* parent)
    : appkit::LayerHostView(parent), m_backgroundLayer(CABackgroundLayer::make())
{
    setFocusPolicy(Qt::ClickFocus);   // it accepts first responder
    m_backgroundLayer->setAnchorPoint({0, 0});
    m_backgroundLayer->setMasksToBounds(true);
    m_backgroundLayer->setCornerRadius(0);
    m_backgroundLayer->setBackgroundColor(QColor::fromRgbF(0.4f, 0.4f, 0.4f, 1.0f));
    m_backgroundLayer->setLayoutManager(&CASegmentLayoutManager::layoutManager());
    rootLayer().addSublayer(m_backgroundLayer);
}

CASegmentButton::~CASegmentButton() = default;

void CASegmentButton::resizeEvent(QResizeEvent* event)
{
    LayerHostView::resizeEvent(event);
    // The bar fills the root layer on all four edges.
    appkit::LayerTransaction::begin();
    appkit::LayerTransaction::setDisableActions(true);
    m_backgroundLayer->setFrame(bounds());
    m_backgroundLayer->layoutSublayers();
    appkit::LayerTransaction::commit();
}

void CASegmentButton::addButtonWithImage(const QImage& image)
{
    const foundation::Rect b = bounds();
    const size_t n = m_caButtons.size();
    long w = m_numberOfSegments > 0 ? long(std::floor(b.size.width / double(m_numberOfSegments))) : 0;
    // An even-width icon centres on whole pixels only in an even-width cell.
    if (image.width() % 2 == 0 && w % 2 != 0)
        w -= 1;
    std::shared_ptr<CAButton> button =
        CAButton::make(foundation::Size(double(w), b.size.height), image, QStringLiteral("Button%1").arg(n + 1));
    m_backgroundLayer->addSublayer(button);
    m_caButtons.push_back(std::move(button));
    m_backgroundLayer->layoutSublayers();
}

void CASegmentButton::removeButtonAtSegment(size_t segment)
{
    if (segment >= m_caButtons.size())
        return;
    m_caButtons[segment]->removeFromSuperlayer();
    m_caButtons.erase(m_caButtons.begin() + std::ptrdiff_t(segment));
    m_backgroundLayer->layoutSublayers();
}

CAButton* CASegmentButton::buttonAtPoint(const appkit::InputEvent& event)
{
    return dynamic_cast<CAButton*>(layerAt(locationOfEvent(event)));
}

void CASegmentButton::mouseDown(const appkit::InputEvent& event)
{
    CAButton* button = buttonAtPoint(event);
    if (!button || !button->isSelectable())
        return;
    button->setHighlightState(CAButton::Pressed);
    m_currentThrobbingLayer = std::static_pointer_cast<CAButton>(button->shared_from_this());
}

void CASegmentButton::mouseUp(const appkit::InputEvent& event)
{
    CAButton* hit = buttonAtPoint(event);
    const std::shared_ptr<CAButton> pressed = m_currentThrobbingLayer.lock();
    m_currentThrobbingLayer.reset();
    if (!pressed)
        return;
    pressed->setHighlightState(CAButton::Normal);
    if (hit == pressed.get())
        pressed->actionWithEvent(event);
}
