#pragma once
// A table that deletes its selected rows with Command-Delete: the rows are removed from the array
// controller of its "content" binding. Reached as a key equivalent it removes what is selected (if
// anything); reached as a key press with nothing selected it beeps. Bound to a controller, the
// table shows its arranged objects, one row each, a column per key path given.
#include "appkit/ArrayController.h"
#include "appkit/InputEvent.h"

#include <QPointer>
#include <QStringList>
#include <QTableView>

class IFTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr const char* kContentBinding = "content";

    explicit IFTableView(QWidget* parent = nullptr);
    ~IFTableView() override;

    // "content": remembers the controller (it must be an appkit::ArrayController) and its key path;
    // other bindings are ignored.
    void bind(const QString& binding, QObject* object, const QString& keyPath);
    void unbind(const QString& binding);
    appkit::ArrayController* tableContentController() const { return m_tableContentController.data(); }
    const QString& tableContentKey() const { return m_tableContentKey; }
    // The key path each column shows of an arranged object.
    void setColumnKeyPaths(const QStringList& keyPaths);

    QList<int> selectedRowIndexes() const;
    bool performKeyEquivalent(const appkit::InputEvent& event);
    void keyDown(const appkit::InputEvent& event);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Model;
    static bool isCommandDelete(const appkit::InputEvent& event);
    void removeSelectedRows();

    QPointer<appkit::ArrayController> m_tableContentController;
    QString m_tableContentKey;
    Model* m_model;
};
