/*
 * Carries the panning of the photo from its canvas marker to the engine. A marker change arrives
 * in selectionMarkerChanged, goes through the two offset setters and is written to whatever bind
 * attached; without a binding the offsets change only here. The other way, updateSelectionMarker
 * hands the engine's photo rectangles to the marker. Engine, delegate and bound objects are held
 * weakly and checked before use.
 */
#include "VorudOdazivObject.h"

#include <QMetaObject>

#include "SelectionMarkerImage.h"
#include "SelectionMarkerTaking.h"
#include "VorudOdaziv.h"
#include "appkit/KeyValueCoding.h"

using foundation::Point;
using foundation::Rect;

VorudOdazivObject::VorudOdazivObject(VorudOdaziv* vorudOdaziv, QObject* parent)
    : QObject(parent), m_vorudOdaziv(vorudOdaziv)
{
}

VorudOdazivObject::~VorudOdazivObject() = default;

VorudOdazivObject::Binding* VorudOdazivObject::bindingNamed(const QString& name)
{
    if (name == QLatin1String("verticalOffset"))
        return &m_verticalBinding;
    if (name == QLatin1String("horizontalOffset"))
        return &m_horizontalBinding;
    return nullptr;
}

void VorudOdazivObject::bind(const QString& name, QObject* object, const QString& keyPath, const QVariantMap&)
{
    // The current offset is not written on binding; the target first hears of the next change.
    Binding* binding = bindingNamed(name);
    if (!binding || !object)
        return;
    binding->object = object;
    binding->keyPath = keyPath;
    // Observed, but what it reports is deliberately not read back (see the class comment).
    binding->observation = appkit::observeValueForKeyPath(object, keyPath, [](const QVariant&) {});
}

void VorudOdazivObject::unbind(const QString& name)
{
    if (Binding* binding = bindingNamed(name)) {
        binding->observation.remove();
        binding->object = nullptr;
        binding->keyPath.clear();
    }
}

void VorudOdazivObject::write(const Binding& binding, double value)
{
    // The target may have been destroyed, in which case the weak pointer is null and the write is
    // skipped.
    if (binding.object)
        appkit::setValueForKeyPath(binding.object, binding.keyPath, QVariant(float(value)));
}

void VorudOdazivObject::setVerticalOffset(double offset)
{
    // An exact comparison: setting the initial 0.5 again neither signals nor writes.
    if (offset == m_verticalOffset)
        return;
    m_verticalOffset = offset;
    Q_EMIT verticalOffsetChanged();
    write(m_verticalBinding, offset);
}

void VorudOdazivObject::setHorizontalOffset(double offset)
{
    if (offset == m_horizontalOffset)
        return;
    m_horizontalOffset = offset;
    Q_EMIT horizontalOffsetChanged();
    write(m_horizontalBinding, offset);
}

SelectionMarkerImage* VorudOdazivObject::selectionMarkerWithView(IFCanvasView& view)
{
    // The view is asked only until a marker exists; a later call with another view gets the same
    // marker with its rectangles refreshed.
    if (!m_selectionMarker)
        m_selectionMarker = takeMarkerOfKind<SelectionMarkerImage>(view.cropMarkerForView(SelectionMarkerKind::Image));
    if (!m_selectionMarker)
        return nullptr;
    updateSelectionMarker();
    return m_selectionMarker.get();
}

void VorudOdazivObject::updateSelectionMarker()
{
    if (!m_selectionMarker || !m_vorudOdaziv)
        return;
    const Rect photo = m_vorudOdaziv->masterImageBounds();
    m_selectionMarker->setSelectedRect(photo);
    // The outer bounds are only the part of the photo that lies in the visible area, while the
    // selected rectangle is the whole photo.
    m_selectionMarker->setOuterBoundsRect(photo.intersection(m_vorudOdaziv->visibleImageBounds()));
}

Rect VorudOdazivObject::photoBounds() const
{
    return m_vorudOdaziv ? m_vorudOdaziv->masterImageBounds() : Rect();
}

Rect VorudOdazivObject::selectionFrame()
{
    return photoBounds();
}

bool VorudOdazivObject::containsPoint(const Point& point) const
{
    const Rect frame = photoBounds();
    return point.x >= frame.minX() && point.x < frame.maxX() && point.y >= frame.minY() && point.y < frame.maxY();
}

void VorudOdazivObject::selectionMarkerChanged(SelectionMarker* changed)
{
    const auto* marker = dynamic_cast<const SelectionMarkerImage*>(changed);
    if (!marker)
        return;
    // Both fractions are read before either is set: a setter signals and writes to the bound
    // object, and what that sets off could move the marker before the second was read.
    const double horizontal = marker->horizontalOffset();
    const double vertical = marker->verticalOffset();
    setVerticalOffset(vertical);
    setHorizontalOffset(horizontal);
}

void VorudOdazivObject::selectionWillStartLiveUpdate()
{
    if (m_vorudOdaziv)
        m_vorudOdaziv->setInLiveUpdate(true);
}

void VorudOdazivObject::selectionDidEndLiveUpdate()
{
    if (m_vorudOdaziv)
        m_vorudOdaziv->setInLiveUpdate(false);
}

void VorudOdazivObject::selectionWillUnselect()
{
    if (!m_delegate)
        return;
    const QMetaObject* meta = m_delegate->metaObject();
    // The lookup needs this exact normalized signature; a delegate without the method is passed
    // over quietly. The direct call finishes before this method returns.
    if (meta->indexOfMethod("selectionObjectWillUnselect(QObject*)") >= 0)
        QMetaObject::invokeMethod(m_delegate, "selectionObjectWillUnselect", Qt::DirectConnection,
                                  Q_ARG(QObject*, this));
}
