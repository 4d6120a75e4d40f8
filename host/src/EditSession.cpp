#include "EditSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "ApertureEditPlugIn.h"
#include "PluginLoader.h"
#include "TerminationSignals.h"
#include "foundation/Log.h"

EditSession::EditSession(PhotoLibrary& library, const QStringList& selectedVersionIds)
    : m_editManager(library, selectedVersionIds)
    , m_apiManager(&m_editManager, nullptr)
{
}

EditSession::~EditSession()
{
    // The plug-in goes before the manager it holds.
    m_editManager.setPlugIn(nullptr);
    m_plugIn.reset();
}

bool EditSession::loadPlugIn(const QString& modulePath, QString* error)
{
    m_loader = std::make_unique<PluginLoader>(modulePath);
    auto factory = reinterpret_cast<OrvelleEditPlugInFactory>(m_loader->entryPoint(kOrvelleEditPlugInEntry, QStringLiteral("edit"), error));
    if (!factory)
        return false;
    m_plugIn.reset(factory(&m_apiManager));
    if (!m_plugIn) {
        *error = QStringLiteral("The edit plug-in '%1' refused to start.").arg(modulePath);
        return false;
    }
    m_editManager.setPlugIn(m_plugIn.get());
    return true;
}

bool EditSession::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_window && m_editManager.state() == HostEditManager::State::Open) {
        m_windowClosed = true;
        m_editManager.cancelEditSession();
    } else if (event->type() == QEvent::Show) {
        if (auto* alert = qobject_cast<QMessageBox*>(watched))
            answerAlert(alert);
    }
    return QObject::eventFilter(watched, event);
}

void EditSession::answerAlert(QMessageBox* alert)
{
    // A script that presses a button has no one to read an alert either: its default button answers it,
    // once it is up, and the terminal shows what it said.
    QTimer::singleShot(0, alert, [alert = QPointer<QMessageBox>(alert)] {
        if (!alert || !alert->isVisible())
            return;
        QAbstractButton* button = alert->defaultButton();
        if (!button) {
            for (QAbstractButton* candidate : alert->buttons()) {
                if (alert->buttonRole(candidate) == QMessageBox::AcceptRole) {
                    button = candidate;
                    break;
                }
            }
        }
        if (!button && !alert->buttons().isEmpty())
            button = alert->buttons().constFirst();
        if (!button)
            return;
        const QString text = alert->informativeText().isEmpty() ? alert->text() : alert->text() + u' ' + alert->informativeText();
        std::fprintf(stderr, "orvelle: the edit plug-in's alert \"%s\" was answered \"%s\".\n", qPrintable(text),
                     qPrintable(button->text().remove(u'&')));
        button->click();
    });
}

EditSession::Outcome EditSession::run()
{
    if (!m_plugIn) {
        // Nothing can work in the session: it ends as a plug-in without a window would.
        m_editManager.cancelEditSession();
        return Outcome::CancelledNoWindow;
    }
    QEventLoop loop;
    connect(&m_editManager, &HostEditManager::sessionFinished, &loop, &QEventLoop::quit);
    TerminationSignals stopSignals;
    connect(&stopSignals, &TerminationSignals::arrived, this, [this](int signal) {
        if (m_editManager.state() != HostEditManager::State::Open)
            return;
        m_interruption = signal;
        m_editManager.cancelEditSession();
    });
    QWidget* window = m_plugIn->editWindow();
    m_window = window;
    if (window) {
        window->installEventFilter(this);
        window->show();
    }
    // Alerts come up as windows of their own, at any time of the session.
    if (!m_buttonToPress.isEmpty())
        qApp->installEventFilter(this);
    m_plugIn->beginEditSession();
    if (window && !m_buttonToPress.isEmpty() && m_editManager.state() == HostEditManager::State::Open) {
        // Pressed once whatever the session queued at its start has run.
        QTimer::singleShot(0, this, [this, window] {
            if (m_editManager.state() != HostEditManager::State::Open)
                return;
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (button->isVisible() && button->isEnabled() &&
                    button->text().remove(u'&').compare(m_buttonToPress, Qt::CaseInsensitive) == 0) {
                    button->click();
                    return;
                }
            }
            m_noButton = true;
            m_editManager.cancelEditSession();
        });
    }
    if (!window) {
        // Without a window the user cannot work in the session: whatever the plug-in queued at its
        // start runs, then the session is cancelled unless it already ended.
        QCoreApplication::processEvents();
        if (m_editManager.state() == HostEditManager::State::Open) {
            m_editManager.cancelEditSession();
            QCoreApplication::processEvents();
            return Outcome::CancelledNoWindow;
        }
    } else if (m_editManager.state() == HostEditManager::State::Open) {
        loop.exec();
    }
    // The session's last queued notices (its end) are delivered before the plug-in goes.
    QCoreApplication::processEvents();
    if (window)
        window->removeEventFilter(this);
    qApp->removeEventFilter(this);
    if (m_interruption)
        return Outcome::Interrupted;
    if (m_windowClosed)
        return Outcome::CancelledClosed;
    if (m_noButton)
        return Outcome::CancelledNoButton;
    if (m_editManager.state() == HostEditManager::State::Cancelled)
        return Outcome::Cancelled;
    return Outcome::Ended;
}
