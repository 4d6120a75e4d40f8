/*
 * Runs dialogs and alerts through Qt and hands the outcome to a callback or returns it. An alert
 * description becomes a message box whose buttons carry their return codes as a property, and the
 * code is read back from the clicked button once the box ends. Callers reach a presenter through a
 * process-wide pointer that falls back to a built-in one.
 */
#include "appkit/widgets/SheetPresenter.h"

#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <memory>

namespace appkit {

namespace {

QMessageBox* makeMessageBox(const AlertDescription& alert, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setText(alert.messageText);
    box->setInformativeText(alert.informativeText);
    switch (alert.style) {
    case AlertDescription::Style::Warning: box->setIcon(QMessageBox::Warning); break;
    case AlertDescription::Style::Informational: box->setIcon(QMessageBox::Information); break;
    case AlertDescription::Style::Critical: box->setIcon(QMessageBox::Critical); break;
    }
    QStringList titles = alert.buttons.mid(0, 3);
    if (titles.isEmpty())
        titles << QStringLiteral("OK");
    for (int i = 0; i < titles.size(); ++i) {
        // The code travels on the button itself, so the outcome does not depend on QMessageBox's
        // own result value: three titles get 1, 0 and −1 in order.
        const auto role = i == 0 ? QMessageBox::AcceptRole : i == 1 ? QMessageBox::RejectRole : QMessageBox::DestructiveRole;
        QPushButton* button = box->addButton(titles[i], role);
        button->setProperty("appkit.returnCode", SheetPresenter::returnCodeForButton(i));
        if (i == 0)
            box->setDefaultButton(button);
    }
    if (alert.showsSuppressionButton)
        box->setCheckBox(new QCheckBox(alert.suppressionTitle, box));
    return box;
}

AlertResult resultOf(QMessageBox* box)
{
    AlertResult result;
    // With no clicked button the code keeps the AlertResult default, 0, the same as the second
    // button.
    if (QAbstractButton* clicked = box->clickedButton())
        result.returnCode = clicked->property("appkit.returnCode").toInt();
    result.suppressed = box->checkBox() && box->checkBox()->isChecked();
    return result;
}

class SystemSheetPresenter : public SheetPresenter {
public:
    void beginSheet(QDialog* sheet, QWidget* window, DidEnd didEnd) override
    {
        if (!sheet)
            return;
        // Window modality blocks the parent window, so the sheet has to be a child of `window`,
        // which then also owns it.
        if (window && sheet->parentWidget() != window)
            sheet->setParent(window, sheet->windowFlags() | Qt::Sheet);
        sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        // The handler must know its own connection to remove it, and that exists only after
        // connect returns, hence the shared holder. Without the disconnect, a sheet object shown
        // again would call this didEnd a second time.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(sheet, &QDialog::finished, sheet, [connection, didEnd](int code) {
            QObject::disconnect(*connection);
            if (didEnd)
                didEnd(code);
        });
        sheet->open();
    }

    void beginAlertSheet(const AlertDescription& alert, QWidget* window, AlertDidEnd didEnd) override
    {
        QMessageBox* box = makeMessageBox(alert, window);
        // The box deletes itself after closing, so the result has to be read inside the finished
        // handler.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        QObject::connect(box, &QMessageBox::finished, box, [box, didEnd](int) {
            if (didEnd)
                didEnd(resultOf(box));
        });
        box->open();
    }

    AlertResult runModalAlert(const AlertDescription& alert) override
    {
        std::unique_ptr<QMessageBox> box(makeMessageBox(alert, nullptr));
        box->exec();
        return resultOf(box.get());
    }
};

std::atomic<SheetPresenter*> g_shared{nullptr};

}  // namespace

SheetPresenter::~SheetPresenter() = default;

int SheetPresenter::returnCodeForButton(int index)
{
    return 1 - index;
}

SheetPresenter& SheetPresenter::system()
{
    static SystemSheetPresenter presenter;
    return presenter;
}

SheetPresenter& SheetPresenter::shared()
{
    SheetPresenter* presenter = g_shared.load();
    return presenter ? *presenter : system();
}

void SheetPresenter::setShared(SheetPresenter* presenter)
{
    g_shared.store(presenter);
}

}  // namespace appkit
