/*
 * Keeps an image button's type, selection and enabled flag, and turns changes into a visual state
 * through setHighlightState, which first clears what the old state left running. A click arrives
 * at actionWithEvent, which updates the selection, writes it to the bound model and then sends the
 * action. In the other direction a model change reaches observeValue, which updates a toggle
 * without sending the action. Both directions share the observed object and key path that bind
 * stores and unbind clears.
 */
#include "CAButton.h"

#include "appkit/BindingMarker.h"
#include "appkit/KeyValueCoding.h"
#include "appkit/LayerTransaction.h"
#include "imageio/ImageSource.h"

#include <QVector4D>

using appkit::IconEffect;
using appkit::LayerAnimation;

namespace {

QVariantMap colorMatrix(QVector4D r, QVector4D g, QVector4D b, QVector4D bias)
{
    return {{"inputRVector", r}, {"inputGVector", g}, {"inputBVector", b}, {"inputBiasVector", bias}};
}

}  // namespace

CAButton::CAButton(foundation::Size size, const QImage& image, const QString& name)
{
    setContents(image);
    setContentsGravity(Gravity::Center);
    setBounds(foundation::Rect(0, 0, size.width, size.height));
    setName(name);
    setValueForKey(QStringLiteral("shadowColor"), QColor::fromRgbF(0.11f, 0.34f, 0.85f, 1));
}

CAButton::~CAButton()
{
    // The observation's callback captures this, so it is removed before the members it uses are
    // destroyed.
    unbind(QString::fromLatin1(kValueBinding));
}

std::shared_ptr<CAButton> CAButton::make(foundation::Size size, const QImage& image, const QString& name)
{
    return std::make_shared<CAButton>(size, image, name);
}

QImage CAButton::iconAtPath(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithFile(path);
    if (!source)
        return QImage();
    return source->createImageAtIndex(0).qimage();
}

std::shared_ptr<CAButton> CAButton::makeWithImagePath(foundation::Size size, const QString& path, const QString& name)
{
    const QImage icon = iconAtPath(path);
    return icon.isNull() ? nullptr : make(size, icon, name);
}

std::optional<LayerAnimation> CAButton::actionForKey(const QString& key) const
{
    // No animation for these keys, so a button jumps to its place at layout. Opacity still goes to
    // the base class, which fadeHidden relies on.
    if (key == QLatin1String("position") || key == QLatin1String("bounds"))
        return std::nullopt;
    return appkit::Layer::actionForKey(key);
}

void CAButton::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        setHighlightState(Disabled);
        return;
    }
    // The Normal state leaves opacity alone, so the 0.4 set by Disabled has to be undone here.
    setOpacity(1.0f);
    setHighlightState(Normal);
}

void CAButton::setSelected(bool selected)
{
    // Setting the same value again must not replace another visual state, such as a running
    // BluePulse, with Normal or Selected.
    if (selected == m_selected)
        return;
    m_selected = selected;
    setHighlightState(selected ? Selected : Normal);
}

void CAButton::setHighlightState(unsigned state)
{
    // The old state is still in m_highlightState here and tells which repeating animations to
    // stop; if it were overwritten first, they would keep running under the new look.
    if (m_highlightState == Pressed) {
        removeAnimation(QString::fromLatin1(kThrobbingAnimation));
        setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0));
    }
    if (m_highlightState == BluePulse) {
        removeAnimation(QString::fromLatin1(kThrobbingColorAnimation));
        removeAnimation(QString::fromLatin1(kThrobbingShadowAnimation));
    }
    m_highlightState = state;
    const QString shadowColor = QStringLiteral("shadowColor");
    switch (state) {
    case Normal:
        setShadowOpacity(0);
        setEffects({});
        break;
    case Selected:
        // The icon turns white with a blue glow.
        setShadow(QColor::fromRgbF(0.12f, 0.5f, 1.0f, 1), 1, foundation::Size(0, 0), 1.5);
        // The identity rows keep each colour channel and the bias adds 1 to it, so 0.3 becomes 1.3
        // and shows as full intensity.
        setEffects({IconEffect::colorMatrix(QStringLiteral("colormatrix"),
                                            colorMatrix({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0}))});
        break;
    case Pressed:
        setEffects({IconEffect::colorInvert(QStringLiteral("Bloom"))});
        setValueForKey(shadowColor, QColor(Qt::white));
        setValueForKey(QStringLiteral("shadowOffset"), QSizeF(0, 0));
        setValueForKey(QStringLiteral("shadowRadius"), 8.0);
        addAnimation(LayerAnimation::throbbing(QStringLiteral("shadowOpacity"), 0.2f, 2.0f),
                     QString::fromLatin1(kThrobbingAnimation));
        break;
    case BluePulse: {
        setShadow(QColor::fromRgbF(0.11f, 0.34f, 0.85f, 1), 1, foundation::Size(0, 0), 5);
        // The effect's name is part of the key path animated below, so the two spellings must
        // match, capital C included. Without the animation, green becomes 0.4 times itself plus
        // 0.1.
        setEffects({IconEffect::colorMatrix(QStringLiteral("Colormatrix"), colorMatrix({0.2f, 0, 0, 0}, {0, 0.4f, 0, 0},
                                                                                     {0, 0, 0.8f, 0}, {0, 0.1f, 0.6f, 0}))});
        addAnimation(LayerAnimation::throbbing(QStringLiteral("filters.Colormatrix.inputBiasVector"),
                                               QVector4D(0, 0, 0, 0), QVector4D(0, 0.2f, 0.6f, 0)),
                     QString::fromLatin1(kThrobbingColorAnimation));
        addAnimation(LayerAnimation::throbbing(QStringLiteral("shadowOpacity"), 0.0f, 1.0f),
                     QString::fromLatin1(kThrobbingShadowAnimation));
        break;
    }
    case WhiteGlow:
        setShadow(QColor(Qt::white), 0.75f, foundation::Size(0, 0), 1.0);
        setEffects({});
        break;
    case Disabled:
        // Only enabling raises the opacity again.
        setOpacity(0.4f);
        setEffects({IconEffect::colorControls(QStringLiteral("colorcontrol"), 0, -0.5)});
        break;
    default:
        break;
    }
}

void CAButton::fadeHidden(bool hidden)
{
    const float target = hidden ? 0.0f : 1.0f;
    if (opacity() == target)
        return;
    appkit::LayerTransaction::begin();
    appkit::LayerTransaction::setAnimationDuration(1.0);
    setOpacity(target);
    appkit::LayerTransaction::commit();
}

bool CAButton::actionWithEvent(const appkit::InputEvent&)
{
    if (m_buttonType == Momentary) {
        setHighlightState(Normal);
        m_selected = false;
    } else {
        // The look is chosen from the old value and the flag flipped after it: false shows
        // Selected and becomes true.
        setHighlightState(m_selected ? Normal : Selected);
        m_selected = !m_selected;
    }
    // The flag is final by now, so if this write triggers observeValue, a model that took the
    // value gives the same one back. A destroyed model leaves the QPointer null and the write is
    // skipped.
    if (m_observedObjectForValue && !m_observedKeyPathForValue.isEmpty())
        appkit::setValueForKeyPath(m_observedObjectForValue.data(), m_observedKeyPathForValue, QVariant(m_selected));
    m_targetAction.send(*this);
    return true;
}

void CAButton::bind(const QString& binding, QObject* object, const QString& keyPath, const QVariantMap&)
{
    if (binding != QLatin1String(kValueBinding))
        return;
    m_valueObservation.remove();
    // Object and path are stored before observing starts, because observeValue reads them and not
    // the value it is passed. A null object ends the old binding and starts none.
    m_observedObjectForValue = object;
    m_observedKeyPathForValue = keyPath;
    if (object)
        m_valueObservation = appkit::observeValueForKeyPath(object, keyPath, [this](const QVariant& value) { observeValue(value); });
}

void CAButton::unbind(const QString& binding)
{
    if (binding != QLatin1String(kValueBinding))
        return;
    m_valueObservation.remove();
    m_observedObjectForValue = nullptr;
    m_observedKeyPathForValue.clear();
}

void CAButton::observeValue(const QVariant&)
{
    if (!m_observedObjectForValue || m_buttonType != Toggle)
        return;
    // The value is read again at the stored key path, as the model holds it now.
    const QVariant value = appkit::valueForKeyPath(m_observedObjectForValue.data(), m_observedKeyPathForValue);
    // A marker or an invalid value gives no boolean, so the last selection stays.
    if (appkit::isMarker(value) || !value.isValid())
        return;
    // The flag is set directly, so a model change is neither written back nor sent as an action.
    m_selected = value.toBool();
    setHighlightState(m_selected ? Selected : Normal);
}
