// Entry of the privileged update helper: serves the recorded client on the helper's socket.
// Started as root with "--install <client executable> <system root>" from the application's
// bundle, it installs itself for that client and starts the installed copy instead.
#include "privileged-helper/service/HelperInstallation.h"
#include "privileged-helper/service/UpdateInstallation.h"
#include "privileged-helper/service/XpcListener.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <cstdlib>
#include <iostream>

using namespace purgo;

namespace {

int installHelper(const QStringList &arguments)
{
    if (arguments.size() != 4) {
        std::cerr << "usage: --install <client executable> <system root>\n";
        return 2;
    }
    const platform::Result<QString> installed =
        HelperInstallation::install(QCoreApplication::applicationDirPath(), arguments[2], arguments[3]);
    if (!installed) {
        std::cerr << installed.error().message().toStdString() << '\n';
        return 1;
    }
    const platform::Result<void> started =
        HelperInstallation::start(*installed, arguments[3], UpdaterXPCProtocol::defaultSocketPath);
    if (!started) {
        std::cerr << started.error().message().toStdString() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("PGUpdaterHelper"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1 && arguments[1] == QLatin1String("--install"))
        return installHelper(arguments);
    // The client recorded beside the helper when it was installed; without one nobody is served.
    const QString record = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + QLatin1Char('/')
        + AuthorizedClient::recordFileName;
    const platform::Result<AuthorizedClient> client = AuthorizedClient::readRecord(record);
    if (!client)
        return EXIT_FAILURE;
    UpdaterXPCService service(UpdateInstallation::installer(UpdateInstallation::Options{}));
    XpcListener listener(*client, service);
    if (!listener.listen(UpdaterXPCProtocol::defaultSocketPath))
        return EXIT_FAILURE;
    return QCoreApplication::exec();
}
