// A stand-in companion for the end-to-end tests.
//
//   purgo-test-monitor-receiver <out-file>
//       Listens as the Trash monitor; every command file handed to it is read with
//       `FileMessage::loadFromFile` and written to <out-file> as one line: "exclude <paths>" or
//       "clear" (or "unreadable").
//   purgo-test-monitor-receiver --write-watcher-message <path> <bundle-id>
//       Writes a watcher message offering <path> from the menu-bar helper's folder and prints
//       the message file's path.
// A listening receiver ends after ten minutes at the latest, so that one a failed test left
// behind does not run on.
#include "engine/shell-core/WatcherMessage.h"
#include "platform/desktop/DocumentOpenServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <cstdio>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    using purgo::FileMessage;
    using purgo::WatcherSettings;
    if (args.size() == 4 && args[1] == QLatin1String("--write-watcher-message")) {
        purgo::WatcherMessage message;
        message.setPathsForRemove({purgo::PathForRemove::make(args[2], 8, args[3])});
        const auto path = message.saveForTransmit(WatcherSettings::GetInstance().helperAppBundleID());
        if (!path)
            return 1;
        std::printf("%s\n", qPrintable(*path));
        return 0;
    }
    if (args.size() != 2)
        return 2;
    ::alarm(600);
    const QString out = args[1];
    auto server = purgo::platform::DocumentOpenServer::listen(WatcherSettings::GetInstance().getMonitorAppBundleID(),
                                                              [out](const QString &path) {
        QString line = QStringLiteral("unreadable");
        if (const auto message = FileMessage::loadFromFile(path)) {
            QStringList paths;
            if (FileMessage::ReadExcludePaths(&paths, *message))
                line = QStringLiteral("exclude ") + paths.join(QLatin1Char('|'));
            else if (FileMessage::ReadCancelExcludeRemovedPathsFromMessage(*message))
                line = QStringLiteral("clear");
        }
        QFile file(out);
        if (file.open(QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    });
    if (!server)
        return 3;
    QFile ready(out + QStringLiteral(".ready"));
    (void)ready.open(QIODevice::WriteOnly);
    ready.close();
    return app.exec();
}
