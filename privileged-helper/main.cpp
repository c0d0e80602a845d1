// Entry of the privileged update helper: serves the recorded client on the helper's socket.
#include "privileged-helper/service/UpdateInstallation.h"
#include "privileged-helper/service/XpcListener.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <cstdlib>

using namespace purgo;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("PGUpdaterHelper"));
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
