// Entry of the privileged update helper: serves the recorded client on the helper's socket.
// Started as root with "--install <client executable> <system root>" from the application's
// bundle, it installs itself for that client and starts the installed copy instead.
//
// Each tree has its own helper: the socket lies under the tree's root (PURGO_ROOT, "/" when
// unset; `UpdaterXPCProtocol::socketPathUnder`). The helper runs until it is asked to end
// (SIGTERM, SIGINT or SIGHUP) and then removes its socket.
#include "programs/privileged-helper/service/HelperInstallation.h"
#include "programs/privileged-helper/service/UpdateInstallation.h"
#include "programs/privileged-helper/service/XpcListener.h"

#include "platform/HttpClient.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace purgo;

namespace {

constexpr char Usage[] =
    "usage: com.quillory.PGUpdaterHelper\n"
    "         serves the client recorded beside the helper on the socket of the tree's helper\n"
    "         (under PURGO_ROOT, \"/\" when unset) until SIGTERM, SIGINT or SIGHUP\n"
    "       com.quillory.PGUpdaterHelper --install <client executable> <system root>\n"
    "         (as root) installs the helper for that client under the root and starts it\n"
    "       com.quillory.PGUpdaterHelper --help\n"
    "         prints this text\n";

int installHelper(const QStringList &arguments)
{
    if (arguments.size() != 4) {
        std::cerr << Usage;
        return 2;
    }
    const platform::Result<QString> installed =
        HelperInstallation::install(QCoreApplication::applicationDirPath(), arguments[2], arguments[3]);
    if (!installed) {
        std::cerr << installed.error().message().toStdString() << '\n';
        return 1;
    }
    const platform::Result<void> started =
        HelperInstallation::start(*installed, arguments[3],
                                  UpdaterXPCProtocol::socketPathUnder(QDir::cleanPath(QFileInfo(arguments[3]).absoluteFilePath())));
    if (!started) {
        std::cerr << started.error().message().toStdString() << '\n';
        return 1;
    }
    return 0;
}

/// The signals that end the helper, read from a descriptor by the event loop: blocked in every
/// thread (the service's thread is started later and inherits the mask).
int endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, signal);
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return -1;
    return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

} // namespace

int main(int argc, char *argv[])
{
    const int endingFd = endingSignals();
    // The HTTP library's global state, once, before any thread may ask for a transfer.
    purgo::platform::HttpClient::initialize();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("PGUpdaterHelper"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1 && (arguments[1] == QLatin1String("--help") || arguments[1] == QLatin1String("-h"))) {
        std::cout << Usage;
        return 0;
    }
    if (arguments.size() > 1 && arguments[1] == QLatin1String("--install"))
        return installHelper(arguments);
    if (arguments.size() > 1) {
        std::cerr << Usage;
        return 2;
    }
    if (endingFd < 0)
        return EXIT_FAILURE;
    // The client recorded beside the helper when it was installed; without one nobody is served.
    const QString record = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + QLatin1Char('/')
        + AuthorizedClient::recordFileName;
    const platform::Result<AuthorizedClient> client = AuthorizedClient::readRecord(record);
    if (!client) {
        std::cerr << client.error().message().toStdString() << '\n';
        return EXIT_FAILURE;
    }
    UpdaterXPCService service(UpdateInstallation::installer(UpdateInstallation::Options{}));
    XpcListener listener(*client, service);
    if (const platform::Result<void> listening =
            listener.listen(UpdaterXPCProtocol::socketPathUnder(platform::SystemRoot::root()));
        !listening) {
        std::cerr << listening.error().message().toStdString() << '\n';
        return EXIT_FAILURE;
    }
    QSocketNotifier ending(endingFd, QSocketNotifier::Read);
    QObject::connect(&ending, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    return QCoreApplication::exec(); // the listener removes the socket as it goes
}
