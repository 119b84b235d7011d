/*
 * Turns SIGTERM and SIGINT into an ordinary end of the event loop. install() opens the socket pair
 * and sets up the notifier before the handlers, so a signal always finds a reader. The handler
 * writes a byte to one end, the notifier wakes for the other, and onSignal() quits from there.
 */
#include "nubosimquitsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One pair per process: the handlers are process-wide.
int signalPipe[2] = { -1, -1 };

void onQuitSignal(int)
{
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already holds a quit.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

NuboSimQuitSignals::NuboSimQuitSignals(QObject *parent)
    : QObject(parent)
{ }

NuboSimQuitSignals::~NuboSimQuitSignals()
{
    // Without a notifier install() did not get as far as the handlers, so there is nothing to
    // reset.
    if (!notifier)
        return;
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

bool NuboSimQuitSignals::install()
{
    // The pair outlives the object, so a later install() uses it again.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &NuboSimQuitSignals::onSignal);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume where they can instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0
        && ::sigaction(SIGINT, &action, nullptr) == 0;
}

void NuboSimQuitSignals::onSignal()
{
    char byte = 0;
    // A byte left unread would make the notifier fire again.
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
    QCoreApplication::quit();
}
