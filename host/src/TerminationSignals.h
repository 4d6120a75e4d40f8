#pragma once
// Ctrl-C (SIGINT) and SIGTERM as a Qt signal on the thread that made the object, so that a command can
// stop cleanly instead of ending wherever it happens to be. The handler does only what a signal handler
// may: it writes the signal's number into a pipe, which a socket notifier reads in the event loop. The
// handler is installed for one signal each (a second Ctrl-C ends the process at once, as usual) and the
// earlier handling comes back when the object goes. One object at a time.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    // The first signal that arrived (0: none yet).
    int received() const { return m_received; }
    // The exit status of a command that stopped at `signal`: 128 + its number (130 for Ctrl-C).
    static int exitStatus(int signal) { return 128 + signal; }

Q_SIGNALS:
    void arrived(int signal);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};
