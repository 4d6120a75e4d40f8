#pragma once
// A controller over a list of model objects, as inspectors bind to: the content, the arranged
// objects (the content in order; no sorting or filtering), the selection indexes and the
// selected objects, and the key paths bindings use:
//   "selection.<key path>"    the selected objects' common value, or a marker: NoSelection,
//                             MultipleValues (they differ), NotApplicable (an object lacks the key);
//                             writing sets the value on every selected object
//   "arrangedObjects.@count", "@count"   the number of arranged objects
//   "selectionIndex", "selectionIndexes", "canRemove", "canSelectNext", "canSelectPrevious" …
//                             its own properties.
// Selection rules: inserted and added objects become the selection (selectsInsertedObjects);
// the selection never becomes empty while there is content (avoidsEmptySelection): after a
// removal the object now at the first removed index (or the last one) is selected; new content
// keeps the selected objects it still holds (preservesSelection). Objects are not owned.
// Widget-free.
#include "appkit/BindingSource.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace appkit {

class ArrayController : public QObject, public BindingSource {
    Q_OBJECT
    Q_PROPERTY(QVariantList arrangedObjects READ arrangedObjectsVariant NOTIFY arrangedObjectsChanged)
    Q_PROPERTY(QList<int> selectionIndexes READ selectionIndexes WRITE setSelectionIndexes NOTIFY selectionIndexesChanged)
    Q_PROPERTY(int selectionIndex READ selectionIndex WRITE setSelectionIndex NOTIFY selectionIndexesChanged)
    Q_PROPERTY(QVariantList selectedObjects READ selectedObjectsVariant NOTIFY selectionIndexesChanged)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY selectionIndexesChanged)
    Q_PROPERTY(bool canSelectNext READ canSelectNext NOTIFY selectionIndexesChanged)
    Q_PROPERTY(bool canSelectPrevious READ canSelectPrevious NOTIFY selectionIndexesChanged)
    Q_PROPERTY(int count READ count NOTIFY arrangedObjectsChanged)
public:
    explicit ArrayController(QObject* parent = nullptr);

    // Replaces the content; the selection keeps the objects still present.
    void setContent(const QList<QObject*>& content);
    QList<QObject*> content() const;
    QList<QObject*> arrangedObjects() const { return content(); }
    int count() const { return int(m_content.size()); }
    QObject* objectAt(int index) const;

    bool selectsInsertedObjects() const { return m_selectsInsertedObjects; }
    void setSelectsInsertedObjects(bool flag) { m_selectsInsertedObjects = flag; }
    bool avoidsEmptySelection() const { return m_avoidsEmptySelection; }
    void setAvoidsEmptySelection(bool flag);
    bool preservesSelection() const { return m_preservesSelection; }
    void setPreservesSelection(bool flag) { m_preservesSelection = flag; }

    QList<int> selectionIndexes() const { return m_selection; }
    // Indexes out of range are dropped; answers whether the selection changed. An empty request
    // while avoidsEmptySelection keeps the selection as it is.
    bool setSelectionIndexes(const QList<int>& indexes);
    // The first selected index, or −1.
    int selectionIndex() const { return m_selection.isEmpty() ? -1 : m_selection.first(); }
    bool setSelectionIndex(int index);
    QList<QObject*> selectedObjects() const;
    bool setSelectedObjects(const QList<QObject*>& objects);

    void addObject(QObject* object);
    void insertObject(QObject* object, int index);
    void removeObjectAtArrangedObjectIndex(int index);
    // Indexes out of range are ignored.
    void removeObjectsAtArrangedObjectIndexes(const QList<int>& indexes) { removeIndexes(indexes); }
    // Removes the selected objects.
    void remove();

    bool canRemove() const { return !m_selection.isEmpty(); }
    bool canSelectNext() const { return selectionIndex() >= 0 && selectionIndex() < count() - 1; }
    bool canSelectPrevious() const { return selectionIndex() > 0; }
    void selectNext();
    void selectPrevious();

    QVariant valueForBindingKeyPath(const QString& keyPath) const override;
    bool setValueForBindingKeyPath(const QString& keyPath, const QVariant& value) override;
    std::unique_ptr<QObject> observeBindingKeyPath(const QString& keyPath, std::function<void()> changed) override;

Q_SIGNALS:
    void arrangedObjectsChanged();
    void selectionIndexesChanged();

private:
    QVariantList arrangedObjectsVariant() const;
    QVariantList selectedObjectsVariant() const;
    QVariant selectionValue(const QString& keyPath) const;
    void applySelection(QList<int> indexes);
    void removeIndexes(QList<int> indexes);

    QList<QPointer<QObject>> m_content;
    QList<int> m_selection;
    bool m_selectsInsertedObjects = true;
    bool m_avoidsEmptySelection = true;
    bool m_preservesSelection = true;
};

}  // namespace appkit
