/*
 * Shows export alerts and questions on the given window, or logs them when there is none, and
 * opens addresses in the browser. The implementation keeps no state and is reached only through
 * makeDefault.
 */
#include "ExportAlertPresenter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "foundation/Log.h"

namespace {

class DesktopAlertPresenter final : public ExportAlertPresenter {
public:
    void presentAlert(QWidget* window, const QString& message, const QString& informativeText) override
    {
        if (!window) {
            foundation::logMessage("%@ %@\n", {message, informativeText});
            return;
        }
        auto* box = new QMessageBox(QMessageBox::Information, message, message, QMessageBox::Ok, window);
        box->setInformativeText(informativeText);
        // open returns at once, so the box must outlive this call; it deletes itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    }

    void askQuestion(QWidget* window, const appkit::AlertDescription& question, std::function<void(int)> answered) override
    {
        if (!window) {
            foundation::logMessage("%@ %@\n", {question.messageText, question.informativeText});
            // Here the callback runs before askQuestion returns. Buttons Repair, Cancel, Ignore
            // would be answered as Cancel.
            answered(appkit::kAlertSecondButtonReturn);
            return;
        }
        appkit::SheetPresenter::shared().beginAlertSheet(question, window, [answered = std::move(answered)](const appkit::AlertResult& result) {
            answered(result.returnCode);
        });
    }

    void openAddress(const QUrl& address) override
    {
        // The browser is started from the main thread, whichever thread finished the export.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        // The address is captured by value because the queued call runs after openAddress has
        // returned; a failure to open it is only logged.
        QMetaObject::invokeMethod(application, [address] {
            if (!QDesktopServices::openUrl(address))
                foundation::logMessage("Cannot open the address %@\n", {address.toString()});
        }, Qt::QueuedConnection);
    }
};

}  // namespace

std::unique_ptr<ExportAlertPresenter> ExportAlertPresenter::makeDefault()
{
    return std::make_unique<DesktopAlertPresenter>();
}
