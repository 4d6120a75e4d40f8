/*
 * Shows an array controller's arranged objects as table rows and removes the selected ones from
 * that controller on Command-Delete. A small Qt model holds only the column key paths and reads
 * rows straight from the bound controller, so binding, unbinding, new columns and changed contents
 * all end in a model reset. A Qt key press is first converted to an appkit event, so that key
 * presses and key equivalents share one test for the shortcut.
 */
#include "IFTableView.h"

#include "appkit/EventModifiers.h"
#include "appkit/KeyValueCoding.h"
#include "appkit/QtEventAdaptor.h"
#include "appkit/widgets/Workspace.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

// Read-only adapter that keeps no copy of the rows: its answers follow the controller, and it has
// to be reset when the contents change. Without a controller it reports no rows.
class IFTableView::Model : public QAbstractTableModel {
public:
    explicit Model(IFTableView* view) : QAbstractTableModel(view), m_view(view) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        const appkit::ArrayController* controller = m_view->m_tableContentController.data();
        return parent.isValid() || !controller ? 0 : controller->count();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // At least one column is reported: with no key paths set the count is 1, and data()
        // answers column 0 with an empty value.
        return parent.isValid() ? 0 : std::max<int>(1, int(m_keyPaths.size()));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const appkit::ArrayController* controller = m_view->m_tableContentController.data();
        if (!controller || role != Qt::DisplayRole || index.column() >= m_keyPaths.size())
            return {};
        QObject* object = controller->objectAt(index.row());
        return object ? appkit::valueForKeyPath(object, m_keyPaths[index.column()]) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_keyPaths.size())
            return m_keyPaths[section];
        return {};
    }
    void reset()
    {
        // A reset also makes Qt drop the selection and the current index.
        beginResetModel();
        endResetModel();
    }

    // Indexed by column; each path is also that column's header text.
    QStringList m_keyPaths;

private:
    IFTableView* m_view;
};

IFTableView::IFTableView(QWidget* parent)
    : QTableView(parent), m_model(new Model(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows as the platform's tables show them: no row numbers, the last column to the edge.
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

IFTableView::~IFTableView() = default;

void IFTableView::bind(const QString& binding, QObject* object, const QString& keyPath)
{
    if (binding != QLatin1String(kContentBinding))
        return;
    // Without this the earlier controller would go on resetting the model, and binding the same
    // one twice would reset it twice per change.
    if (m_tableContentController)
        m_tableContentController->disconnect(this);
    // An object of another type gives null here, which leaves the table with no rows.
    m_tableContentController = qobject_cast<appkit::ArrayController*>(object);
    m_tableContentKey = keyPath;
    if (m_tableContentController)
        connect(m_tableContentController, &appkit::ArrayController::arrangedObjectsChanged, this, [this] { m_model->reset(); });
    m_model->reset();
}

void IFTableView::unbind(const QString& binding)
{
    if (binding != QLatin1String(kContentBinding))
        return;
    if (m_tableContentController)
        m_tableContentController->disconnect(this);
    m_tableContentController = nullptr;
    m_tableContentKey.clear();
    m_model->reset();
}

void IFTableView::setColumnKeyPaths(const QStringList& keyPaths)
{
    m_model->m_keyPaths = keyPaths;
    m_model->reset();
}

QList<int> IFTableView::selectedRowIndexes() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no order, so the rows are put in ascending order here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool IFTableView::isCommandDelete(const appkit::InputEvent& event)
{
    // Character code 127 is Delete; both strings are tested, as modifiers can alter the first.
    const auto isDelete = [](const QString& text) { return text.size() == 1 && text.at(0).unicode() == 127; };
    return (event.modifierFlags & appkit::kCommandKeyMask) &&
           (isDelete(event.characters) || isDelete(event.charactersIgnoringModifiers));
}

void IFTableView::removeSelectedRows()
{
    // Row numbers serve as arranged-object indexes, because data() reads row n from objectAt(n).
    const QList<int> rows = selectedRowIndexes();
    if (m_tableContentController)
        m_tableContentController->removeObjectsAtArrangedObjectIndexes(rows);
}

bool IFTableView::performKeyEquivalent(const appkit::InputEvent& event)
{
    if (!isCommandDelete(event))
        return false;
    // Claims the key even when nothing is selected, without the beep of keyDown().
    removeSelectedRows();
    return true;
}

void IFTableView::keyDown(const appkit::InputEvent& event)
{
    if (!isCommandDelete(event))
        return;
    if (selectedRowIndexes().isEmpty())
        appkit::Workspace::shared().beep();
    else
        removeSelectedRows();
}

void IFTableView::keyPressEvent(QKeyEvent* event)
{
    appkit::QtEventAdaptor adaptor;
    const std::optional<appkit::InputEvent> input = adaptor.adapt(*event);
    if (input && isCommandDelete(*input)) {
        keyDown(*input);
        event->accept();
        return;
    }
    // Other keys keep the table's normal handling, such as moving the selection.
    QTableView::keyPressEvent(event);
}
