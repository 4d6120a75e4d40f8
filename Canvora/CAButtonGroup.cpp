/*
 * Stacks image buttons downwards from the group's top edge and draws the panel behind them. Adding
 * or removing a button, or setting the bounds, ends in a call to layoutButtons, which places the
 * whole column from the list order and each button's own size. Drawing depends on the bounds and
 * the button count, through panelRect.
 */
#include "CAButtonGroup.h"

#include "CanvoraRoundedRect.h"
#include "gfx/Context.h"

using foundation::Rect;

namespace {

constexpr double kButtonWidth = 25;
constexpr double kPanelCellHeight = 31;
constexpr float kPanelRadius = 6;

}  // namespace

CAButtonGroup::CAButtonGroup()
    : m_backgroundLayer(appkit::Layer::make())
{
    m_caButtons.reserve(5);
    m_backgroundLayer->setMasksToBounds(true);
    m_backgroundLayer->setCornerRadius(0);
    m_backgroundLayer->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0));
    addSublayer(m_backgroundLayer);
    setNeedsDisplayOnBoundsChange(true);
}

std::optional<appkit::LayerAnimation> CAButtonGroup::actionForKey(const QString& key) const
{
    if (key == QLatin1String("position") || key == QLatin1String("bounds") || key == QLatin1String("frame"))
        return std::nullopt;
    return appkit::Layer::actionForKey(key);
}

void CAButtonGroup::setBounds(const Rect& bounds)
{
    // The base class stores the bounds first, because layoutButtons reads them back.
    appkit::Layer::setBounds(bounds);
    layoutButtons();
}

void CAButtonGroup::addButtonWithImage(const QImage& image)
{
    const size_t n = m_caButtons.size();
    const double height = (image.width() % 2 != 0) ? 31 : 30;
    std::shared_ptr<CAButton> button =
        CAButton::make(foundation::Size(kButtonWidth, height), image, QStringLiteral("Button%1").arg(n + 1));
    // Added to the layer tree before the move below empties the pointer.
    addSublayer(button);
    m_caButtons.push_back(std::move(button));
    layoutButtons();
}

void CAButtonGroup::addButtonWithImagePath(const QString& path)
{
    const QImage icon = CAButton::iconAtPath(path);
    if (!icon.isNull())
        addButtonWithImage(icon);
}

void CAButtonGroup::removeButtonAtSegment(size_t segment)
{
    if (segment >= m_caButtons.size())
        return;
    m_caButtons[segment]->removeFromSuperlayer();
    m_caButtons.erase(m_caButtons.begin() + std::ptrdiff_t(segment));
    layoutButtons();
    // The panel loses 31 points of height with the button, so it has to be drawn again.
    setNeedsDisplay();
}

void CAButtonGroup::layoutButtons()
{
    const Rect b = bounds();
    // With y growing upwards and a top edge at 100, a first button 31 high spans 70 to 101; top
    // then becomes 71, and a second one 30 high spans 41 to 71.
    double top = b.maxY() + 1;
    for (const std::shared_ptr<CAButton>& button : m_caButtons) {
        const Rect own = button->bounds();
        button->setFrame(Rect(b.minX(), top - own.size.height, own.size.width, own.size.height));
        top = top - own.size.height + 1;
    }
    m_backgroundLayer->setFrame(b);
}

Rect CAButtonGroup::panelRect(const Rect& b, size_t buttonCount)
{
    const double height = kPanelCellHeight * double(buttonCount);
    // Two buttons in bounds from 0 to 100 give a panel 62 high starting at 38.
    return Rect(b.minX(), b.minY() + b.size.height - height, b.size.width, height);
}

void CAButtonGroup::drawInContext(gfx::Context& context)
{
    const Rect panel = panelRect(bounds(), m_caButtons.size());
    context.beginPath();
    canvora::CGContextAddRoundedRectOptions(context, kRoundedCornerMaxXMinY, kPanelRadius, panel);
    context.setGrayFillColor(200.0 / 255.0, 0.35);
    context.fillPath();

    // The right and bottom edges with the rounded corner between them.
    const double r = kPanelRadius;
    // The half-point offsets centre the one-point line, so the right edge covers exactly the
    // panel's last point of width.
    context.beginPath();
    context.moveToPoint(panel.maxX() - 0.5, panel.maxY());
    context.addLineToPoint(panel.maxX() - 0.5, panel.minY() + r - 0.5);
    context.addArcToPoint(panel.maxX() - 0.5, panel.minY() - 0.5, panel.maxX() - r, panel.minY() - 0.5, r);
    context.addLineToPoint(panel.minX(), panel.minY() - 0.5);
    context.setGrayStrokeColor(20.0 / 255.0, 0.85);
    context.setLineWidth(1);
    context.strokePath();
}
