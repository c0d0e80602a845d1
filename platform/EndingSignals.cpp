/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary quit: the handler writes the signal number to
 * a pipe, and a notifier on the application's event loop drains the pipe and calls quit() outside
 * signal context.
 */
#include "platform/EndingSignals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace purgo::platform {

namespace {

Q_LOGGING_CATEGORY(lcSignals, "purgo.platform.signals")

int g_writeEnd = -1; // written by the handlers only

void handleEndingSignal(int signal)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

bool quitOnEndingSignals()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_writeEnd >= 0)
        return false;
    int fds[2];
    // Non-blocking on both ends: the handler does not hang on a full pipe, and the drain loop
    // below ends once the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcSignals) << "no pipe for the ending signals";
        return false;
    }
    // Set before the handlers are installed, as they write to it; it also makes a second call
    // return false.
    g_writeEnd = fds[1];
    auto *notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [readEnd = fds[0]] {
        char bytes[16];
        ssize_t n = 0;
        while ((n = ::read(readEnd, bytes, sizeof bytes)) > 0)
            qCInfo(lcSignals) << "asked to end by signal" << int(bytes[n - 1]);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = handleEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            qCWarning(lcSignals) << "cannot handle signal" << signal;
            return false;
        }
    }
    return true;
}

} // namespace purgo::platform
