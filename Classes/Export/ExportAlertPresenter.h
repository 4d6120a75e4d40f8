#pragma once
// What the export plug-in shows the user outside its settings view: informative alerts on the export
// dialog's window and the service's page opened in the browser. The principal class is given one (tests
// give a recording one); the default shows a window-modal message box on the dialog and, without a
// window (a batch export), writes the alert to the log, since nobody could answer it.
#include <QString>
#include <QUrl>
#include <memory>

class QWidget;

class ExportAlertPresenter {
public:
    virtual ~ExportAlertPresenter() = default;
    // An alert that only informs, with one "OK" button; it never blocks the caller.
    virtual void presentAlert(QWidget* window, const QString& message, const QString& informativeText) = 0;
    // Opens the address in the user's browser; may be called from any thread.
    virtual void openAddress(const QUrl& address) = 0;

    static std::unique_ptr<ExportAlertPresenter> makeDefault();
};
