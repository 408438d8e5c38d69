/*
 * Turns signals into ordinary calls through a pipe: the signal handler writes the signal number as
 * one byte, and a socket notifier in the event loop reads it and calls the handler.
 */
#include "platform/os/session_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sr::os {
namespace {

int g_pipe[2] = {-1, -1};

// Only async-signal-safe calls here: the byte wakes the user-interface thread.
void onSignal(int signal) {
    // The signal may land between a failed call and its check of errno.
    const int saved = errno;
    const char code = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &code, 1);
    errno = saved;
}

} // namespace

void CatchSessionEndSignals() {
    // Repeated calls do nothing. The pipe must exist before the handlers are installed, and it is
    // non-blocking so a full pipe cannot stall them.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

void WatchSessionEndSignals(std::function<void(int signal)> handler) {
    CatchSessionEndSignals();
    if (g_pipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
        char code = 0;
        // Drains every waiting byte; the empty pipe then ends the loop.
        while (::read(g_pipe[0], &code, 1) == 1)
            handler(code);
    });
}

} // namespace sr::os
