/*
 * Holds the settings shared by all masks and reports edits to the delegate. Setters store a value
 * and call maskChanged(), which hands the mask to the delegate or logs that nobody took it. One
 * attribute table serves both writing and reading the dictionary, and reading goes back through
 * the setters, so a single load can announce several changes. The delegate is a plain pointer that
 * is not owned and must be cleared before it dies, while the selection marker is owned.
 */
#include "IFMask.h"

#include "IFMaskClassRegistry.h"
#include "IFRounding.h"
#include "foundation/Log.h"

#include <algorithm>
#include <limits>

using foundation::Point;
using foundation::Rect;
using foundation::Size;

namespace {

const IFMaskClassRegistry::Registration registration("IFMask", [] { return std::make_unique<IFMask>(); });

}  // namespace

IFMask::IFMask() = default;

IFMask::~IFMask() = default;

QString IFMask::maskClassName() const
{
    // metaObject() is virtual, so a derived kind that declares Q_OBJECT reports its own name here
    // without an override.
    return QString::fromLatin1(metaObject()->className());
}

const std::vector<IFAttributeKey<IFMask>>& IFMask::attributeTable()
{
    using namespace IFAttributeValues;
    using Kind = IFAttributeKind;
    static const std::vector<IFAttributeKey<IFMask>> table = {
        // Read only by the stack, to choose the class of each mask it re-creates.
        {kLayerMaskClassKey, Kind::String,
         [](const IFMask& m) -> std::optional<QVariant> { return QVariant(m.maskClassName()); }, 0, nullptr},
        {kLayerMaskEnabled, Kind::Boolean, [](const IFMask& m) -> std::optional<QVariant> { return boolean(m.m_enabled); }, 0,
         [](IFMask& m, const QVariant* v, const QVariantMap&) {
             if (v)
                 m.setEnabled(v->toBool());
         },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskPaintMode, Kind::Integer,
         [](const IFMask& m) -> std::optional<QVariant> { return integer(m.m_paintMode); }, 0,
         [](IFMask& m, const QVariant* v, const QVariantMap&) {
             // Clamped in 64 bits before narrowing, so 5000000000 becomes 2147483647 instead of
             // wrapping. Such a value is stored as it is, and then both paintIn() and paintOut()
             // are false.
             if (v)
                 m.setPaintMode(int(std::clamp<qint64>(v->toLongLong(), std::numeric_limits<qint32>::min(),
                                                       std::numeric_limits<qint32>::max())));
         },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskOpacity, Kind::Real, [](const IFMask& m) -> std::optional<QVariant> { return real(m.m_opacity); }, 0,
         [](IFMask& m, const QVariant* v, const QVariantMap&) {
             // Goes through the virtual setter, so a loaded opacity is rounded and a derived
             // kind's override takes part.
             if (v)
                 m.setOpacity(v->toDouble());
         },
         IFAttributeAbsent::Unchanged},
        {kLayerMaskInvert, Kind::Boolean, [](const IFMask& m) -> std::optional<QVariant> { return boolean(m.m_invertMask); },
         0,
         [](IFMask& m, const QVariant* v, const QVariantMap&) {
             if (v)
                 m.setInvertMask(v->toBool());
         },
         IFAttributeAbsent::Unchanged},
    };
    return table;
}

QVariantMap IFMask::maskAttributes() const
{
    return IFAttributesFromTable(attributeTable(), *this);
}

void IFMask::setMaskAttributes(const QVariantMap& attributes)
{
    IFApplyAttributesFromTable(attributeTable(), *this, attributes);
}

void IFMask::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    maskChanged();
}

void IFMask::setPaintMode(int mode)
{
    if (mode == m_paintMode)
        return;
    m_paintMode = mode;
    maskChanged();
}

void IFMask::setInvertMask(bool invert)
{
    if (invert == m_invertMask)
        return;
    m_invertMask = invert;
    maskChanged();
}

double IFMask::maskGrey() const
{
    // The two flags act as an exclusive or: the defaults, paint out and not inverted, give 0, and
    // inverting gives 1.
    return paintIn() != m_invertMask ? 1.0 : 0.0;
}

void IFMask::setOpacity(double opacity)
{
    // There is no equality test, so setting the same value announces again. For example, 0.237 is
    // stored as 0.24.
    m_opacity = ifrounding::roundedToHundredths(opacity);
    Q_EMIT opacityChanged();
    maskChanged();
}

void IFMask::setOpacityFromMarker(double opacity)
{
    // Skips the rounding, so opacity() returns exactly what the marker chose. The caller has to
    // call maskChanged() for the delegate to hear of it.
    m_opacity = opacity;
    Q_EMIT opacityChanged();
}

void IFMask::setContentSize(const Size& size)
{
    m_contentSize = size;
    // The marker is updated before the announcement, so a delegate that reacts at once finds mask
    // and marker at the same size.
    if (m_selectionMarker)
        m_selectionMarker->setContentSize(size);
    maskChanged();
}

void IFMask::maskChanged()
{
    // A delegate that returns false is treated like a missing one, and the message is logged.
    if (m_delegate && m_delegate->maskDidChange(*this))
        return;
    foundation::logMessage("%@.maskChanged: no delegate or parent, nobody is interested in this mask.\n",
                           {maskClassName()});
}

ci::Image IFMask::outputImageWithScale(double)
{
    return {};
}

Point IFMask::layerTranslation() const
{
    if (!m_delegate)
        return {};
    // The first question the delegate answers wins, in this order. The test is for an answer and
    // not for its value, so an answered (0, 0) ends the search too.
    if (std::optional<Point> origin = m_delegate->translatedOriginForMask())
        return *origin;
    if (std::optional<Point> translation = m_delegate->translationForMask())
        return *translation;
    if (std::optional<Point> origin = m_delegate->originForMask())
        return *origin;
    return {};
}

Rect IFMask::layerFrame() const
{
    if (!m_delegate)
        return {};
    return m_delegate->frameForMask().value_or(Rect());
}

Rect IFMask::layerVisibleFrame() const
{
    if (!m_delegate)
        return {};
    return m_delegate->visibleFrameForMask().value_or(Rect());
}

foundation::MenuItem IFMask::actionMenuItem(const QString& title, const char* action)
{
    foundation::MenuItem entry;
    entry.title = title;
    entry.action = QString::fromLatin1(action);
    // Stored as QObject*, the type a receiver has to ask the variant for. The pointer does not
    // keep the mask alive, so the menu must not outlive it.
    entry.representedObject = QVariant::fromValue(static_cast<QObject*>(this));
    return entry;
}

foundation::MenuItem IFMask::enableMenuItem()
{
    // Both titles carry the same action, which toggles the flag. The title is fixed when the item
    // is built, so a menu kept across a change shows the old state.
    return actionMenuItem(m_enabled ? QStringLiteral("Disable Mask") : QStringLiteral("Enabled Mask"), kDisableMaskAction);
}

foundation::Menu IFMask::actionMenuForMask()
{
    foundation::Menu menu;
    menu.items.push_back(actionMenuItem(QStringLiteral("Invert Mask"), kInvertMaskAction));
    menu.items.push_back(enableMenuItem());
    // The title names the mode the action switches to; any mode other than paint in offers "Paint
    // In".
    menu.items.push_back(actionMenuItem(paintIn() ? QStringLiteral("Paint Out") : QStringLiteral("Paint In"), kPaintModeAction));
    return menu;
}

bool IFMask::performAction(const QString& action)
{
    // The match is exact, including the trailing colon. A derived kind can handle its own actions
    // and pass the rest here, using the false result to tell unknown ones.
    if (action == QLatin1String(kInvertMaskAction))
        invertMaskAction();
    else if (action == QLatin1String(kDisableMaskAction))
        disableMaskAction();
    else if (action == QLatin1String(kPaintModeAction))
        paintModeAction();
    else
        return false;
    return true;
}

void IFMask::setSelectionMarker(std::unique_ptr<SelectionMarker> marker)
{
    // Destroys the previous marker, so pointers obtained earlier from selectionMarker() become
    // invalid. Passing null leaves the mask without one.
    m_selectionMarker = std::move(marker);
}

SelectionMarker* IFMask::selectionMarkerWithView(IFCanvasView&)
{
    return m_selectionMarker.get();
}

void IFMask::selectionMarkerChanged(SelectionMarker*)
{
    maskChanged();
}

void IFMask::selectionWillStartLiveUpdate()
{
    // Set before the delegate is told, so inLiveUpdate() is already true inside its callback; the
    // end of the update clears it first in the same way.
    m_inLiveUpdate = true;
    if (m_delegate)
        m_delegate->maskWillStartLiveUpdate(*this);
}

void IFMask::selectionDidEndLiveUpdate()
{
    m_inLiveUpdate = false;
    if (m_delegate)
        m_delegate->maskDidEndLiveUpdate(*this);
}
