/*
 * Keeps an ordered list of objects and a selection of indexes into it, and answers binding key
 * paths about both. Changes to the list announce the arranged objects first and the selection
 * after. Key paths beginning with "selection." are read, written and observed on the selected
 * objects, the count paths can only be read, and others go to the controller's own keys. The list
 * holds guarded pointers and owns nothing: an entry turns null when its object is destroyed, but
 * keeps its place.
 */
#include "appkit/ArrayController.h"

#include "appkit/BindingMarker.h"
#include "appkit/KeyValueCoding.h"

#include <algorithm>
#include <vector>

namespace appkit {

namespace {

const QString kSelectionPrefix = QStringLiteral("selection.");

bool isCountPath(const QString& keyPath)
{
    return keyPath == QLatin1String("@count") || keyPath == QLatin1String("arrangedObjects.@count");
}

// Follows the controller's signals and, for "selection.<path>", the path on every selected object.
class ControllerObservation : public QObject {
public:
    ControllerObservation(ArrayController* controller, const QString& keyPath, std::function<void()> changed)
        : m_controller(controller), m_changed(std::move(changed))
    {
        // For other key paths this stays empty, and only the controller's two signals are
        // followed.
        if (keyPath.startsWith(kSelectionPrefix))
            m_selectionPath = keyPath.mid(kSelectionPrefix.size());
        connect(controller, &ArrayController::arrangedObjectsChanged, this, [this] { relayAndNotify(); });
        connect(controller, &ArrayController::selectionIndexesChanged, this, [this] { relayAndNotify(); });
        relay();
    }

private:
    void relay()
    {
        m_observations.clear();
        // The controller may be destroyed before its observation, which leaves this pointer null.
        if (m_selectionPath.isEmpty() || !m_controller)
            return;
        for (QObject* object : m_controller->selectedObjects())
            m_observations.push_back(observeValueForKeyPath(object, m_selectionPath, [this](const QVariant&) { m_changed(); }));
    }
    void relayAndNotify()
    {
        // The new selection is followed before the callback runs, so a change the callback makes
        // to a newly selected object is noticed too.
        relay();
        m_changed();
    }

    QPointer<ArrayController> m_controller;
    QString m_selectionPath;
    std::function<void()> m_changed;
    std::vector<KeyValueObservation> m_observations;
};

}  // namespace

ArrayController::ArrayController(QObject* parent)
    : QObject(parent)
{
}

QList<QObject*> ArrayController::content() const
{
    QList<QObject*> result;
    result.reserve(m_content.size());
    // Destroyed objects stay in the result as null, so that its positions match the selection's
    // indexes.
    for (const QPointer<QObject>& object : m_content)
        result.push_back(object.data());
    return result;
}

QObject* ArrayController::objectAt(int index) const
{
    return index >= 0 && index < m_content.size() ? m_content[index].data() : nullptr;
}

void ArrayController::setContent(const QList<QObject*>& content)
{
    // Read before the list is replaced, as the indexes refer to the old one.
    const QList<QObject*> previouslySelected = selectedObjects();
    m_content.clear();
    for (QObject* object : content)
        m_content.push_back(object);
    QList<int> kept;
    // Objects are found again by identity: with B selected, replacing [A, B, C] by [B, C] selects
    // index 0.
    if (m_preservesSelection)
        for (QObject* object : previouslySelected)
            if (const int index = int(content.indexOf(object)); index >= 0)
                kept.push_back(index);
    if (kept.isEmpty() && m_avoidsEmptySelection && !content.isEmpty())
        kept.push_back(0);
    m_selection.clear();   // the old indexes mean nothing for the new content
    Q_EMIT arrangedObjectsChanged();
    applySelection(kept);
    // Sent even when the indexes come out the same, since they may now stand for other objects.
    Q_EMIT selectionIndexesChanged();
}

void ArrayController::setAvoidsEmptySelection(bool flag)
{
    m_avoidsEmptySelection = flag;
    if (flag && m_selection.isEmpty() && count() > 0)
        setSelectionIndex(0);
}

// Stores the indexes in range, sorted and without duplicates: with three objects, {5, 2, 0, 2}
// becomes {0, 2}. It emits nothing; that is left to the callers.
void ArrayController::applySelection(QList<int> indexes)
{
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(), [this](int i) { return i < 0 || i >= count(); }), indexes.end());
    // std::unique() drops only neighbouring duplicates, so sorting has to come first.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    m_selection = indexes;
}

bool ArrayController::setSelectionIndexes(const QList<int>& indexes)
{
    const QList<int> before = m_selection;
    applySelection(indexes);
    // A request that leaves nothing selected is turned down here: the former selection stays, or
    // the first object is taken if there was none.
    if (m_selection.isEmpty() && m_avoidsEmptySelection && count() > 0)
        m_selection = before.isEmpty() ? QList<int>{0} : before;
    // Compared after filtering, so the same indexes in another order send no signal.
    if (m_selection == before)
        return false;
    Q_EMIT selectionIndexesChanged();
    return true;
}

bool ArrayController::setSelectionIndex(int index)
{
    // A negative index asks for an empty selection, which may be turned down as above.
    return setSelectionIndexes(index < 0 ? QList<int>{} : QList<int>{index});
}

QList<QObject*> ArrayController::selectedObjects() const
{
    QList<QObject*> result;
    // Skips destroyed objects, so the result can be shorter than the selection.
    for (int index : m_selection)
        if (QObject* object = objectAt(index))
            result.push_back(object);
    return result;
}

bool ArrayController::setSelectedObjects(const QList<QObject*>& objects)
{
    QList<int> indexes;
    // An object listed twice in the content is selected at both places; one that is not in it adds
    // nothing.
    for (QObject* object : objects)
        for (int i = 0; i < count(); ++i)
            if (m_content[i] == object)
                indexes.push_back(i);
    return setSelectionIndexes(indexes);
}

void ArrayController::addObject(QObject* object)
{
    insertObject(object, count());
}

void ArrayController::insertObject(QObject* object, int index)
{
    index = std::clamp(index, 0, count());
    m_content.insert(index, object);
    // Keeps the same objects selected: inserting at 2 turns the selection {1, 3} into {1, 4}.
    for (int& selected : m_selection)
        if (selected >= index)
            ++selected;
    Q_EMIT arrangedObjectsChanged();
    if (m_selectsInsertedObjects)
        m_selection = {index};
    Q_EMIT selectionIndexesChanged();
}

// Takes the list by value because remove() passes m_selection, which is replaced in here.
void ArrayController::removeIndexes(QList<int> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(), [this](int i) { return i < 0 || i >= count(); }), indexes.end());
    if (indexes.isEmpty())
        return;
    const int firstRemoved = indexes.first();
    QList<int> remaining;
    for (int selected : m_selection) {
        if (indexes.contains(selected))
            continue;
        // A remaining index falls by the number of removed ones before it: removing {0, 2} turns
        // the selection {1, 3} into {0, 1}.
        const int shift = int(std::count_if(indexes.begin(), indexes.end(), [selected](int removed) { return removed < selected; }));
        remaining.push_back(selected - shift);
    }
    // From the back, so that the indexes still to be removed keep their meaning.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        m_content.removeAt(*it);
    // Selects the object that moved into the first gap, or the last one if the gap was at the end:
    // removing index 2 of three objects selects 1.
    if (remaining.isEmpty() && m_avoidsEmptySelection && count() > 0)
        remaining.push_back(std::min(firstRemoved, count() - 1));
    m_selection = remaining;
    Q_EMIT arrangedObjectsChanged();
    Q_EMIT selectionIndexesChanged();
}

void ArrayController::removeObjectAtArrangedObjectIndex(int index)
{
    removeIndexes({index});
}

void ArrayController::remove()
{
    removeIndexes(m_selection);
}

void ArrayController::selectNext()
{
    if (canSelectNext())
        setSelectionIndex(selectionIndex() + 1);
}

void ArrayController::selectPrevious()
{
    if (canSelectPrevious())
        setSelectionIndex(selectionIndex() - 1);
}

QVariantList ArrayController::arrangedObjectsVariant() const
{
    QVariantList result;
    for (QObject* object : content())
        result.push_back(QVariant::fromValue(object));
    return result;
}

QVariantList ArrayController::selectedObjectsVariant() const
{
    QVariantList result;
    for (QObject* object : selectedObjects())
        result.push_back(QVariant::fromValue(object));
    return result;
}

QVariant ArrayController::selectionValue(const QString& keyPath) const
{
    const QList<QObject*> selected = selectedObjects();
    if (selected.isEmpty())
        return markerValue(BindingMarker::NoSelection);
    // Only the first key is tested: for "address.city", each object is asked whether it has
    // "address".
    const QString firstKey = keyPath.section(QLatin1Char('.'), 0, 0);
    QVariant common;
    // The first finding in selection order decides: an object without the key gives NotApplicable,
    // unless two differing values before it already gave MultipleValues.
    for (qsizetype i = 0; i < selected.size(); ++i) {
        if (!hasKey(selected[i], firstKey))
            return markerValue(BindingMarker::NotApplicable);
        const QVariant value = valueForKeyPath(selected[i], keyPath);
        if (i == 0)
            common = value;
        else if (value != common)
            return markerValue(BindingMarker::MultipleValues);
    }
    return common;
}

QVariant ArrayController::valueForBindingKeyPath(const QString& keyPath) const
{
    if (keyPath.startsWith(kSelectionPrefix))
        return selectionValue(keyPath.mid(kSelectionPrefix.size()));
    if (isCountPath(keyPath))
        return count();
    return valueForKeyPath(this, keyPath);
}

bool ArrayController::setValueForBindingKeyPath(const QString& keyPath, const QVariant& value)
{
    if (keyPath.startsWith(kSelectionPrefix)) {
        const QString path = keyPath.mid(kSelectionPrefix.size());
        bool written = false;
        // The call stands left of the ||, so it runs for every object; the other way round,
        // writing would stop after the first success. The result is true if at least one object
        // took the value.
        for (QObject* object : selectedObjects())
            written = setValueForKeyPath(object, path, value) || written;
        return written;
    }
    if (isCountPath(keyPath))
        return false;
    return setValueForKeyPath(this, keyPath, value);
}

// The caller owns the observation, and its connections to the controller end when it is destroyed.
// Nothing is reported for the state at the start, only for later changes.
std::unique_ptr<QObject> ArrayController::observeBindingKeyPath(const QString& keyPath, std::function<void()> changed)
{
    return std::make_unique<ControllerObservation>(this, keyPath, std::move(changed));
}

}  // namespace appkit
