// Fuzz target: a command file's bytes handed to the monitor, read from its private folder into
// the exclusion list, then a report tested against it.
#include "engine/shell-core/WatcherMessage.h"
#include "engine/monitor/NameExcluder.h"
#include "platform/Clock.h"
#include "platform/SystemRoot.h"
#include "platform/desktop/DocumentOpenServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>

namespace {

// State kept across inputs. Members are built in declaration order: the queue takes the clock and
// the commands take the queue, so the three must stay in this order.
struct Setup
{
    Setup()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("home")));
        QDir().mkpath(dir.filePath(QStringLiteral("run")));
        // The XDG base directory rules want the runtime directory open to its owner alone. It, the
        // variable and the system root are in place before the message folder is looked up.
        QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("run"))));
        purgo::platform::SystemRoot::set(dir.path(), dir.filePath(QStringLiteral("home")));
        folder = purgo::platform::PrivateMessageFolder::folderFor(purgo::FileMessage::receiverAppBundleId()).valueOr(QString());
    }
    QTemporaryDir dir;
    QString folder;
    std::shared_ptr<purgo::platform::ManualClock> clock = std::make_shared<purgo::platform::ManualClock>();
    purgo::platform::SerialQueue queue{QStringLiteral("fuzz.monitor"), clock};
    purgo::monitor::MonitorCommands commands{queue};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first input and shared by later ones, so each run has to remove its file and
    // empty the list before it returns.
    static Setup setup;
    if (setup.folder.isEmpty())
        return 0;
    const QString path = setup.folder + QStringLiteral("/input.msgfortdhelp");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    setup.commands.processOpenFileWithPath(path);
    QFile::remove(path);
    (void)setup.commands.isExcludedReport(QStringLiteral("/Trash/Foo.app"), QStringLiteral("/Trash"));
    // Clears fall due and the list stays small across inputs.
    setup.clock->advance(purgo::monitor::MonitorCommands::ClearDelayMs);
    // An empty block on a serial queue returns after the work queued ahead of it, so the clears
    // that fell due are done before the list is emptied.
    setup.queue.sync([] {});
    setup.commands.setExcluders({});
    return 0;
}
