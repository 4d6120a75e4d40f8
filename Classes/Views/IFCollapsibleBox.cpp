#include "IFCollapsibleBox.h"

#include "IFControlActions.h"
#include "IFViewGeometry.h"

#include "appkit/widgets/MenuBuilder.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace {

QColor white(double value)
{
    return QColor::fromRgbF(float(value), float(value), float(value));
}

QFont smallSystemFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    return font;
}

}  // namespace

IFCollapsibleBox::IFCollapsibleBox(const foundation::Rect& frame, QWidget* parent)
    : appkit::YUpView(parent), m_backgroundColor(white(0.75)), m_titleFont(smallSystemFont()), m_originalFrame(frame)
{
    m_contentView = new QWidget(this);
    setFrame(frame);
    setExpanded(m_defaultExpanded);
}

IFCollapsibleBox::~IFCollapsibleBox() = default;

IFCollapsibleBox* IFCollapsibleBox::enclosingCollapsibleBox() const
{
    for (QWidget* view = parentWidget(); view; view = view->parentWidget()) {
        if (auto* box = qobject_cast<IFCollapsibleBox*>(view))
            return box;
        if (view->isWindow())
            break;
    }
    return nullptr;
}

// --- Appearance

void IFCollapsibleBox::setBackgroundColor(const QColor& color)
{
    if (!color.isValid())
        return;
    m_backgroundColor = color;
    setNeedsDisplay();
}

void IFCollapsibleBox::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    setNeedsDisplay();
}

void IFCollapsibleBox::setTitleFont(const QFont& font)
{
    m_titleFont = font;
    setNeedsDisplay();
}

void IFCollapsibleBox::setTitle(const QString& title)
{
    m_title = title;
    setNeedsDisplay();
}

void IFCollapsibleBox::setDrawTitle(bool on)
{
    m_drawTitle = on;
    layoutContentView();
    setNeedsDisplay();
}

void IFCollapsibleBox::setDrawBorder(bool on)
{
    m_drawBorder = on;
    setNeedsDisplay();
}

void IFCollapsibleBox::setDrawTopDivider(bool on)
{
    m_drawTopDivider = on;
    setNeedsDisplay();
}

void IFCollapsibleBox::setDrawBottomDivider(bool on)
{
    m_drawBottomDivider = on;
    setNeedsDisplay();
}

void IFCollapsibleBox::setDrawEnabledCheckBox(bool on)
{
    m_drawEnabledCheckBox = on;
    setNeedsDisplay();
}

void IFCollapsibleBox::setDrawClearBackground(bool on)
{
    m_drawClearBackground = on;
    setNeedsDisplay();
}

bool IFCollapsibleBox::isOpaqueBox() const
{
    return !m_drawClearBackground && m_backgroundColor.alphaF() >= 1;
}

// --- Title-bar buttons

void IFCollapsibleBox::addButtonWithImage(const QImage& image, const QImage& altImage, const QByteArray& action, QObject* target)
{
    TitleBarButton button;
    button.image = image;
    button.altImage = altImage;
    button.action = action;
    button.target = target;
    m_buttons.push_back(std::move(button));
    setNeedsDisplay();
}

void IFCollapsibleBox::addButtonWithMenu(const QImage& image, const foundation::Menu& menu, foundation::MenuTarget* menuTarget)
{
    TitleBarButton button;
    button.image = image;
    button.menu = menu;
    button.menuTarget = menuTarget;
    m_buttons.push_back(std::move(button));
    setNeedsDisplay();
}

void IFCollapsibleBox::updateButtonMenuAtIndex(int index, const foundation::Menu& menu)
{
    if (index < 0 || index >= buttonCount() || !m_buttons[size_t(index)].menu)
        return;
    m_buttons[size_t(index)].menu = menu;
}

// --- Geometry

foundation::Rect IFCollapsibleBox::disclosureRect() const
{
    return {2, height() - 17.0, 15, 15};
}

foundation::Rect IFCollapsibleBox::disclosureMouseRect() const
{
    return {2, height() - 15.0, 15, 15};
}

foundation::Rect IFCollapsibleBox::checkboxRect() const
{
    return {20, height() - 17.0, 15, 15};
}

foundation::Rect IFCollapsibleBox::checkboxMouseRect() const
{
    return {20, height() - 15.0, 15 + m_titleWidth, 15};
}

foundation::Rect IFCollapsibleBox::buttonRect(int index) const
{
    return {width() - 20.0 - 25.0 * index, height() - 16.0, 17, 15};
}

foundation::Rect IFCollapsibleBox::titleRect() const
{
    const QFontMetricsF metrics(m_titleFont);
    const double x = m_drawEnabledCheckBox ? 40 : 20;
    const double textHeight = metrics.height();
    const double textWidth = std::max(0.0, std::min(metrics.horizontalAdvance(m_title), width() - 2 * x));
    return {x, height() - 3 - textHeight, textWidth, textHeight};
}

double IFCollapsibleBox::viewY(double boxY) const
{
    return isFlipped() ? height() - boxY : boxY;
}

double IFCollapsibleBox::contentHeight() const
{
    return std::max(0.0, height() - (m_drawTitle ? kCollapsedHeight : 0.0));
}

void IFCollapsibleBox::layoutContentView()
{
    if (!m_contentView)
        return;
    const double top = m_drawTitle ? kCollapsedHeight : 0.0;
    m_contentView->setGeometry(0, int(top), width(), int(contentHeight()));
    // Children that follow the width (those added by addCollapsibleBox) take the change of width.
    const int widthChange = m_contentView->width() - m_lastContentWidth;
    m_lastContentWidth = m_contentView->width();
    if (widthChange == 0)
        return;
    for (QObject* object : m_contentView->children())
        if (auto* child = qobject_cast<IFCollapsibleBox*>(object); child && child->m_widthSizable)
            child->setFrameSize({child->width() + double(widthChange), double(child->height())});
}

void IFCollapsibleBox::setFrame(const foundation::Rect& frame)
{
    // Set here rather than on the resize event, which a hidden view gets only when shown.
    IFViewGeometry::setFrame(this, frame);
    layoutContentView();
}

void IFCollapsibleBox::resizeEvent(QResizeEvent* event)
{
    YUpView::resizeEvent(event);
    layoutContentView();
}

// --- Drawing

void IFCollapsibleBox::drawLine(appkit::YUpPainter& painter, double boxY, const QColor& color)
{
    QPainter& p = painter.painter();
    p.setPen(QPen(color, 1));
    const double y = viewY(boxY);
    p.drawLine(QPointF(0, y), QPointF(width(), y));
}

void IFCollapsibleBox::drawRect(const foundation::Rect&, appkit::YUpPainter& painter)
{
    QPainter& p = painter.painter();
    const foundation::Rect r = bounds();
    if (!m_drawClearBackground)
        painter.fillRect(r, m_backgroundColor);

    if (m_drawTitle) {
        const foundation::Rect title = titleRect();
        m_titleWidth = title.size.width;
        const QFontMetricsF metrics(m_titleFont);
        const QString text = metrics.elidedText(m_title, Qt::ElideRight, title.size.width + 0.5);
        painter.drawText({title.origin.x, title.origin.y + metrics.descent()}, text, m_titleFont,
                         m_titleColor.isValid() ? m_titleColor : QColor(Qt::black));

        const auto styleRect = [&](const foundation::Rect& rect) {
            return appkit::YUpPainter::integralQtRect(rect, height());
        };
        p.save();
        p.resetTransform();
        QStyleOption disclosure;
        disclosure.initFrom(this);
        disclosure.rect = styleRect(disclosureRect());
        disclosure.state = QStyle::State_Enabled | (m_disclosureHighlighted ? QStyle::State_Sunken : QStyle::State_None);
        disclosure.palette.setColor(QPalette::ButtonText, QColor(Qt::black));
        style()->drawPrimitive(m_expanded ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &disclosure, &p, this);
        if (m_drawEnabledCheckBox) {
            QStyleOptionButton check;
            check.initFrom(this);
            check.rect = styleRect(checkboxRect());
            check.state = QStyle::State_Enabled | (m_enabled ? QStyle::State_On : QStyle::State_Off)
                          | (m_checkboxHighlighted ? QStyle::State_Sunken : QStyle::State_None);
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &p, this);
        }
        p.restore();
        for (int i = 0; i < buttonCount(); ++i) {
            const TitleBarButton& button = m_buttons[size_t(i)];
            const QImage& image = button.highlighted && !button.altImage.isNull() ? button.altImage : button.image;
            const foundation::Rect rect = buttonRect(i);
            if (!image.isNull()) {
                painter.drawImage(rect, image);
            } else {
                painter.drawText({rect.origin.x + 6, rect.origin.y + 3}, QStringLiteral("i"), m_titleFont, QColor(Qt::black));
            }
            if (button.highlighted && button.menu)
                painter.fillRect(rect, QColor(0, 0, 0, 60));
        }
    }

    const QColor dark = white(0.455);
    const QColor light = white(0.847);
    const double h = r.size.height;
    if (m_drawTopDivider) {
        drawLine(painter, h - 0.5, dark);
        drawLine(painter, h - 1.5, light);
        if (m_drawBottomDivider) {
            drawLine(painter, 1.5, dark);
            drawLine(painter, 0.5, light);
        }
    } else if (m_drawBorder) {
        p.setPen(QPen(dark, 1));
        p.setBrush(Qt::NoBrush);
        const foundation::Rect outline = r.insetBy(0.5, 0.5);
        p.drawRect(QRectF(outline.origin.x, outline.origin.y, outline.size.width, outline.size.height));
    } else if (m_drawBottomDivider) {
        drawLine(painter, 1.5, dark);
        drawLine(painter, 0.5, light);
    }
}

// --- Mouse

void IFCollapsibleBox::mouseDown(const appkit::InputEvent& event)
{
    const foundation::Point point = locationOfEvent(event);
    m_tracking = Tracking::None;
    m_trackedButton = -1;
    if (disclosureMouseRect().contains(point)) {
        m_tracking = Tracking::Disclosure;
    } else if (m_drawEnabledCheckBox && checkboxMouseRect().contains(point)) {
        m_tracking = Tracking::Checkbox;
    } else {
        for (int i = 0; i < buttonCount(); ++i) {
            if (!buttonRect(i).contains(point))
                continue;
            if (m_buttons[size_t(i)].menu) {
                // A menu opens on the press, without waiting for the release.
                popUpMenu(i);
                return;
            }
            m_tracking = Tracking::Button;
            m_trackedButton = i;
            break;
        }
    }
    if (m_tracking == Tracking::None) {
        m_disclosureHighlighted = false;
        return;
    }
    trackAt(point);
}

void IFCollapsibleBox::trackAt(foundation::Point point)
{
    switch (m_tracking) {
    case Tracking::Disclosure: m_disclosureHighlighted = disclosureMouseRect().contains(point); break;
    case Tracking::Checkbox: m_checkboxHighlighted = checkboxMouseRect().contains(point); break;
    case Tracking::Button: m_buttons[size_t(m_trackedButton)].highlighted = buttonRect(m_trackedButton).contains(point); break;
    case Tracking::None: break;
    }
    setNeedsDisplay();
}

void IFCollapsibleBox::mouseDragged(const appkit::InputEvent& event)
{
    trackAt(locationOfEvent(event));
}

void IFCollapsibleBox::mouseUp(const appkit::InputEvent& event)
{
    const foundation::Point point = locationOfEvent(event);
    const Tracking tracking = m_tracking;
    const int button = m_trackedButton;
    m_tracking = Tracking::None;
    m_disclosureHighlighted = false;
    m_checkboxHighlighted = false;
    if (button >= 0)
        m_buttons[size_t(button)].highlighted = false;
    setNeedsDisplay();
    switch (tracking) {
    case Tracking::Disclosure:
        if (disclosureMouseRect().contains(point))
            collapseBoxAction();
        break;
    case Tracking::Checkbox:
        if (checkboxMouseRect().contains(point)) {
            m_enabled = !m_enabled;
            checkboxAction();
        }
        break;
    case Tracking::Button:
        if (buttonRect(button).contains(point))
            IFControlActions::sendAction(m_buttons[size_t(button)].action, m_buttons[size_t(button)].target.data(), this);
        break;
    case Tracking::None: break;
    }
}

void IFCollapsibleBox::popUpMenu(int index)
{
    TitleBarButton& button = m_buttons[size_t(index)];
    if (m_openMenu)
        m_openMenu->close();
    QMenu* menu = button.menuTarget ? appkit::MenuBuilder::makeMenu(*button.menu, this, *button.menuTarget)
                                    : appkit::MenuBuilder::makeMenu(*button.menu, this, appkit::MenuBuilder::ChoiceHandler{});
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &QMenu::aboutToHide, menu, &QMenu::deleteLater);
    m_openMenu = menu;
    // At the button's origin, one point left and five points down.
    const foundation::Rect rect = buttonRect(index);
    const QPointF qt = convertPointToQt({rect.origin.x - 1, rect.origin.y - 5});
    menu->popup(mapToGlobal(qt.toPoint()));
}

// --- State and actions

void IFCollapsibleBox::collapseBoxAction()
{
    setExpanded(!m_expanded);
}

void IFCollapsibleBox::checkboxAction()
{
    m_enabledBinding.write(m_enabled);
    IFControlActions::sendAction(m_enableAction, m_target.data(), this);
    setNeedsDisplay();
}

void IFCollapsibleBox::bind(const QString& binding, QObject* object, const QString& keyPath)
{
    if (binding == QLatin1String("expanded")) {
        m_expandedBinding.record(object, keyPath, [this] {
            const QVariant value = m_expandedBinding.read();
            if (!IFObservedKeyPath::leavesUnchanged(value, true) && value.canConvert<bool>())
                setExpanded(value.toBool());
            setNeedsDisplay();
        });
    } else if (binding == QLatin1String("enabled")) {
        m_enabledBinding.record(object, keyPath, [this] {
            const QVariant value = m_enabledBinding.read();
            if (!IFObservedKeyPath::leavesUnchanged(value, true) && value.canConvert<bool>())
                setBoxEnabled(value.toBool());
            setNeedsDisplay();
        });
    }
    setNeedsDisplay();
}

void IFCollapsibleBox::unbind(const QString& binding)
{
    if (binding == QLatin1String("expanded"))
        m_expandedBinding.clear();
    else if (binding == QLatin1String("enabled"))
        m_enabledBinding.clear();
    setNeedsDisplay();
}

void IFCollapsibleBox::setNilValueForKey(const QString& key)
{
    if (key == QLatin1String("invisible"))
        setInvisible(true);
    else if (key == QLatin1String("enabled"))
        setBoxEnabled(false);
}

// --- Expanding, collapsing and stacking

foundation::Rect IFCollapsibleBox::frame() const
{
    return IFViewGeometry::frame(this);
}

void IFCollapsibleBox::setFrameSize(const foundation::Size& size)
{
    m_originalFrame.size.width = size.width;
    const foundation::Rect current = frame();
    setFrame({current.origin, size});
    setNeedsDisplay();
}

void IFCollapsibleBox::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    setExpandedAnimate(expanded, false);
    repaint();
}

void IFCollapsibleBox::setExpandedAnimate(bool expanded, bool animate)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    setFrameSizeAnimate(expanded ? m_originalFrame.size : collapsedFrameSize(), animate);
    setNeedsDisplay();
}

void IFCollapsibleBox::setInvisible(bool on)
{
    m_invisible = on;
    if (on)
        setFrameSizeAnimate({m_originalFrame.size.width, 0}, false);
    else
        setFrameSizeAnimate(m_expanded ? m_originalFrame.size : collapsedFrameSize(), false);
    setNeedsDisplay();
}

void IFCollapsibleBox::setFrameSizeAnimate(const foundation::Size& size, bool)
{
    // The change is made at once; animated and immediate changes end in the same frames.
    const float change = float(size.height - height());
    m_currentUsedHeight += change;
    const foundation::Point oldOrigin = frame().origin;
    if (IFCollapsibleBox* enclosing = enclosingCollapsibleBox()) {
        enclosing->collapseBoxAndSiblings(this, size, oldOrigin, change);
        enclosing->setNeedsDisplay();
    } else {
        if (parentWidget())
            parentWidget()->update(geometry());
        setFrameSizeWithPinningToTopLeft(size);
    }
    setNeedsDisplay();
}

foundation::Rect IFCollapsibleBox::frameForNewSizePinnedToTopLeft(const foundation::Size& size) const
{
    foundation::Rect result = frame();
    if (parentWidget())
        result.origin.y += double(float(result.size.height - size.height));
    result.size = size;
    return result;
}

void IFCollapsibleBox::setFrameSizeWithPinningToTopLeft(const foundation::Size& size)
{
    // The content keeps its distance from the top: Qt anchors children at the top-left.
    setFrame(frameForNewSizePinnedToTopLeft(size));
    m_contentView->update();
}

void IFCollapsibleBox::setExpandedFrameHeight(float height)
{
    m_originalFrame.size.height = double(height);
    setFrameSizeWithPinningToTopLeft({m_originalFrame.size.width, double(height)});
}

QScrollArea* IFCollapsibleBox::enclosingScrollAreaOfDocument() const
{
    QWidget* viewport = parentWidget();
    auto* scrollArea = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (!scrollArea || scrollArea->viewport() != viewport || scrollArea->widget() != this)
        return nullptr;
    return scrollArea;
}

void IFCollapsibleBox::moveViewsBelow(QWidget* view, double belowY, double dy)
{
    QWidget* container = view->parentWidget();
    if (!container)
        return;
    for (QObject* object : container->children()) {
        auto* sibling = qobject_cast<QWidget*>(object);
        if (!sibling || sibling == view || sibling->isWindow())
            continue;
        const foundation::Rect frame = IFViewGeometry::frame(sibling);
        if (frame.origin.y < belowY)
            IFViewGeometry::setFrame(sibling, {frame.origin.x, frame.origin.y + dy, frame.size.width, frame.size.height});
    }
}

void IFCollapsibleBox::collapseBoxAndSiblings(IFCollapsibleBox* child, const foundation::Size& targetSize,
                                              const foundation::Point& oldOrigin, float yOffset)
{
    if (!child)
        return;
    const double d = double(yOffset);
    const foundation::Rect childFrame = child->frame();
    if (childFrame.size != targetSize)
        child->setFrame({childFrame.origin.x, childFrame.origin.y - d, targetSize.width, targetSize.height});
    // The views below the child move by the same change.
    moveViewsBelow(child, oldOrigin.y, -d);
    m_currentUsedHeight += yOffset;
    float newHeight = float(height()) + yOffset;
    if (QScrollArea* scrollArea = enclosingScrollAreaOfDocument()) {
        const auto visible = float(scrollArea->viewport()->height());
        if (visible > m_currentUsedHeight) {
            // The content fits: the document fills the visible area, or keeps a smaller height.
            if (float(height()) > visible)
                setExpandedFrameHeight(visible);
            else if (newHeight > float(height()) && visible > newHeight)
                setExpandedFrameHeight(newHeight);
            scrollArea->update();
            return;
        }
        newHeight = std::max(newHeight, visible);
    }
    const foundation::Point ownOldOrigin = frame().origin;
    setExpandedFrameHeight(newHeight);
    if (IFCollapsibleBox* enclosing = enclosingCollapsibleBox())
        enclosing->collapseBoxAndSiblings(this, {double(width()), double(newHeight)}, ownOldOrigin, yOffset);
    m_contentView->update();
}

void IFCollapsibleBox::addCollapsibleBox(IFCollapsibleBox* child, bool adjustWidth)
{
    if (!child)
        return;
    if (adjustWidth && child->width() < m_contentView->width())
        child->setFrameSize({double(m_contentView->width()), double(child->height())});
    child->setExpanded(true);
    child->m_widthSizable = true;
    const double childHeight = child->height();
    if (double(m_currentUsedHeight) + childHeight > contentHeight()) {
        const auto growth = float(double(m_currentUsedHeight) + childHeight - contentHeight());
        m_originalFrame.size.height = height() + double(growth);
        if (IFCollapsibleBox* enclosing = enclosingCollapsibleBox())
            enclosing->collapseBoxAndSiblings(this, m_originalFrame.size, frame().origin, growth);
        else
            setFrame(frameForNewSizePinnedToTopLeft(m_originalFrame.size));
    }
    child->setParent(m_contentView);
    child->setFrame({0, contentHeight() - double(m_currentUsedHeight) - childHeight, double(child->width()), childHeight});
    child->show();
    m_currentUsedHeight += float(childHeight);
}

void IFCollapsibleBox::removeCollapsibleBox(IFCollapsibleBox* child)
{
    if (!child || child->parentWidget() != m_contentView)
        return;
    // A collapsed child gives back its whole height.
    child->setExpanded(true);
    const double childHeight = child->height();
    const foundation::Rect childFrame = child->frame();
    // The views below the child close the gap; the space is then taken from the bottom.
    moveViewsBelow(child, childFrame.origin.y, childHeight);
    m_originalFrame.size.height -= childHeight;
    setFrameSizeAnimate({double(width()), height() - childHeight}, false);
    child->hide();
    child->setParent(nullptr);
}

void IFCollapsibleBox::setDefaultExpandedAndSiblings()
{
    for (QObject* object : m_contentView->children())
        if (auto* child = qobject_cast<IFCollapsibleBox*>(object))
            child->setDefaultExpandedAndSiblings();
    setExpanded(m_defaultExpanded);
}
