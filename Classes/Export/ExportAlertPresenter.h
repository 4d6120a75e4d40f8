#pragma once
// What the export plug-in shows the user outside its settings view: informative alerts and questions on
// the export dialog's window and the service's page opened in the browser. The principal class is given
// one (tests give a recording one); the default shows window-modal boxes on the dialog and, without a
// window (a batch export), writes the alert to the log, since nobody could answer it.
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "appkit/widgets/SheetPresenter.h"

class QWidget;

class ExportAlertPresenter {
public:
    virtual ~ExportAlertPresenter() = default;
    // An alert that only informs, with one "OK" button; it never blocks the caller.
    virtual void presentAlert(QWidget* window, const QString& message, const QString& informativeText) = 0;
    // A question as a sheet on the window; `answered` gets the chosen button's return code (1, 0, −1
    // from the left) on the main thread. Without a window nobody can answer: the question is logged and
    // answered with the second button's code.
    virtual void askQuestion(QWidget* window, const appkit::AlertDescription& question, std::function<void(int)> answered) = 0;
    // Opens the address in the user's browser; may be called from any thread.
    virtual void openAddress(const QUrl& address) = 0;

    static std::unique_ptr<ExportAlertPresenter> makeDefault();
};
