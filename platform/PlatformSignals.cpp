#include "PlatformSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
bool handlerInstalled = false;
bool quitSeen = false;

void onSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // Only async-signal-safe calls here.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}
} // namespace

namespace PlatformSignals {

void holdQuitSignals()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // The pipe is read once: a burst of later signals fills it, and a blocking write would
    // then hold every thread the kernel picks for a signal, the one finishing the copies too.
    ::fcntl(signalPipe[0], F_SETFL, ::fcntl(signalPipe[0], F_GETFL) | O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A closed terminal (SIGHUP) and Ctrl+Backslash (SIGQUIT) end the run as a logout does. A later
    // signal only writes to the pipe again: the copies being written are finished first.
    for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        ::sigaction(number, &action, nullptr);
}

void installQuitHandler(const std::function<void()> &beforeQuit)
{
    holdQuitSignals();
    if (signalPipe[1] < 0 || handlerInstalled || !QCoreApplication::instance())
        return;
    handlerInstalled = true;
    // A signal already held makes the pipe readable: the notifier acts on it at the first turn.
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, beforeQuit] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, 1);
        notifier->setEnabled(false);
        quitSeen = true;
        if (beforeQuit)
            beforeQuit();
        QCoreApplication::quit();
    });
}

bool quitRequested()
{
    return quitSeen;
}

} // namespace PlatformSignals
