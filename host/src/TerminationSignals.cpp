/*
 * Carries a caught signal out of the handler into Qt's event loop through a non-blocking pipe. The
 * handler writes the number, the notifier calls readPipe(), and that emits the first number only.
 * The pipe and the saved actions are process-wide, so an open pipe marks a live object.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "foundation/Log.h"

namespace {
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void onTerminationSignal(int signal)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing to do when the pipe is full: a signal is waiting to be read already.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}
}  // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // An object refused here keeps a null notifier, which tells the destructor that there is
    // nothing to undo.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        foundation::logMessage("Ctrl-C and SIGTERM are not caught: the pipe cannot be made\n");
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Once caught, the signal has its default action again: a second Ctrl-C ends the process at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The earlier handlers come back before the pipe closes, so that ours cannot write to a closed
    // descriptor.
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::readPipe()
{
    unsigned char number = 0;
    // Empties the pipe, or the notifier would fire again for the bytes left in it.
    while (::read(g_pipe[0], &number, 1) == 1) {
        if (m_received == 0) {
            m_received = number;
            Q_EMIT arrived(number);
        }
    }
}
