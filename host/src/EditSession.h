#pragma once
// One edit session as the host runs it: loads the edit plug-in module, makes the plug-in with the API
// manager, asks for its window, begins the session and runs the event loop until the plug-in ends or
// cancels it. A plug-in that gives no window, or whose window is closed while the session is open,
// has its session cancelled by the host.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "HostAPIManager.h"
#include "HostEditManager.h"

class ApertureEditPlugIn;
class PhotoLibrary;
class PluginLoader;
class QMessageBox;

class EditSession : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Ended,             // the plug-in ended the session
        Cancelled,         // the plug-in cancelled it
        CancelledNoWindow, // the plug-in gave no window; the host cancelled it
        CancelledClosed,   // the window was closed with the session open; the host cancelled it
        CancelledNoButton, // the button to press was not in the window; the host cancelled it
        Interrupted,       // Ctrl-C or SIGTERM came; the host cancelled it (see `interruption`)
    };

    EditSession(PhotoLibrary& library, const QStringList& selectedVersionIds);
    ~EditSession() override;

    // Loads the module and makes its plug-in; false with `error` set when the module cannot be loaded,
    // has no entry point, or refuses the host.
    bool loadPlugIn(const QString& modulePath, QString* error);
    // Once the session has begun, the button of the edit window with this title ("Done", "Cancel") is
    // pressed as a user would (scripts without a user); the host cancels the session when the window has
    // no such button that can be pressed. Every alert the session shows meanwhile is answered with its
    // default button, so that the session ends without a user.
    void setButtonToPress(const QString& title) { m_buttonToPress = title; }
    // Runs the session to its end. Ctrl-C or SIGTERM meanwhile cancels it: the library is left as it was.
    Outcome run();
    // The signal that stopped the session (0: none).
    int interruption() const { return m_interruption; }
    HostEditManager& editManager() { return m_editManager; }
    ApertureEditPlugIn* plugIn() const { return m_plugIn.get(); }
    // The plug-in's module, for a caller that needs another of its symbols.
    PluginLoader* loader() const { return m_loader.get(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answerAlert(QMessageBox* alert);

    HostEditManager m_editManager;
    HostAPIManager m_apiManager;
    std::unique_ptr<PluginLoader> m_loader;
    std::unique_ptr<ApertureEditPlugIn> m_plugIn;
    QPointer<QWidget> m_window;
    QString m_buttonToPress;
    bool m_windowClosed = false;
    bool m_noButton = false;
    int m_interruption = 0;
};
