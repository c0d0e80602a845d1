/*
 * Builds throwaway application bundles whose executable is a small shell script, sends removal
 * requests through NotificationsManager and reads back which bundle was started and with what
 * argument. Each script leaves a marker file beside its bundle, and openedWith waits for that
 * marker, so a test can check both the copy that ran and the copies that did not. A registered
 * copy is announced to LaunchServices, followed by an invalidate, before anything is sent.
 * Together the tests fix the order of choice (enclosing, running, registered) and what happens
 * with nothing to send, no program to open, or a message that cannot be written.
 */
#include "engine/shell-core/NotificationsManager.h"

#include "engine/shell-core/WatcherMessage.h"
#include "engine/shell-core/tests/MessagesTestSupport.h"

#include "platform/LaunchServices.h"
#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include <unistd.h>

namespace purgo {
namespace {

/// Copies of the main program whose executables write the path they were started with into a
/// file beside their bundle, so a test sees which copy was opened and with what.
class NotificationsManagerTest : public test::MessagesFixture
{
protected:
    /// A main program at `relative` (under the root); its executable records its argument.
    QString makeMainProgram(const QString &relative) const
    {
        // mkpath also creates missing parents, so nested paths such as Copies/Purgo.app work. The
        // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
        const QString bundle = m_dir.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
        // Every copy carries the same identifier, the one the settings give for the main program,
        // so copies differ only by where they lie.
        EXPECT_TRUE(platform::PropertyList::writeFile(
            bundle + QStringLiteral("/Contents/Info.plist"),
            QVariantMap{{QStringLiteral("CFBundleIdentifier"), WatcherSettings::GetInstance().getMainAppBundleID()},
                        {QStringLiteral("CFBundleExecutable"), QStringLiteral("Purgo")}},
            platform::PropertyList::Format::Xml));
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/Purgo");
        // The argument goes into a .part file that is then renamed. openedWith polls for the
        // marker's existence, so writing the marker directly could let it read a file that is
        // still empty. A start without an argument leaves an empty marker, which openedWith
        // reports just like no start at all.
        const QByteArray script = "#!/bin/sh\nprintf '%s' \"$1\" > \"" + QFile::encodeName(openedMarker(bundle)) + ".part\" && mv \""
                                  + QFile::encodeName(openedMarker(bundle)) + ".part\" \"" + QFile::encodeName(openedMarker(bundle)) + "\"\n";
        EXPECT_TRUE(writeFile(executable, script));
        // The owner's execute bit is what allows the script to be started as a program.
        QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return bundle;
    }
    /// The monitor inside a main program's bundle.
    static QString monitorInside(const QString &mainBundle)
    {
        return mainBundle + QStringLiteral("/Contents/Library/LoginItems/PurgoMonitor.app");
    }
    // For Copies/Purgo.app the marker is Copies/Purgo.app.opened, outside the bundle, so copies in
    // different folders never share one.
    static QString openedMarker(const QString &bundle) { return bundle + QStringLiteral(".opened"); }
    /// What the copy at `bundle` was opened with; empty when it was not opened within a while.
    static QString openedWith(const QString &bundle, int waitMs = 5000)
    {
        // Returns as soon as the marker appears, but uses up the whole wait when it does not.
        // Callers that expect no start therefore pass a short wait such as 300 ms.
        QFile file(openedMarker(bundle));
        if (!QTest::qWaitFor([&] { return file.exists(); }, waitMs) || !file.open(QIODevice::ReadOnly))
            return {};
        return QFile::decodeName(file.readAll());
    }
    QList<PathForRemovePtr> oneItem() const
    {
        const QString cache = m_home + QStringLiteral("/Library/Caches/com.example.foo");
        EXPECT_TRUE(QDir().mkpath(cache));
        return {PathForRemove::make(cache, 8, QStringLiteral("com.example.foo"))};
    }
    void TearDown() override
    {
        // Done before the base class tears down, so that lookups of this test's copies do not
        // carry over into the next test.
        platform::LaunchServices::invalidate();
        MessagesFixture::TearDown();
    }
};

TEST_F(NotificationsManagerTest, TheEnclosingMainProgramWinsOverTheRegisteredOne)
{
    const QString enclosing = makeMainProgram(QStringLiteral("Copies/Purgo.app"));
    const QString registered = makeMainProgram(QStringLiteral("Applications/Purgo.app"));
    ASSERT_TRUE(platform::LaunchServices::registerApplication(registered));
    platform::LaunchServices::invalidate();
    const QString monitorId = WatcherSettings::GetInstance().getMonitorAppBundleID();

    // Only the sender's path matters here: makeMainProgram creates no monitor bundle at that
    // place, yet the enclosing copy is found from it.
    NotificationsManager(monitorId, monitorInside(enclosing)).performActionRemove(oneItem(), {});
    const QString file = openedWith(enclosing);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.endsWith(QStringLiteral(".trfortd")));
    // The argument is a message file in the folder kept for the sender's identifier. It must still
    // exist after the start, since the test loads it next.
    EXPECT_EQ(QFileInfo(file).path(), folderOf(monitorId));
    WatcherMessage read;
    ASSERT_TRUE(read.loadFromPath(file));
    ASSERT_EQ(read.getPathsForRemove().size(), 1);
    EXPECT_EQ(read.getPathsForRemove()[0]->bundleId(), QStringLiteral("com.example.foo"));
    EXPECT_FALSE(read.isLoadedDataSentFromHelper()); // the monitor writes no update items
    EXPECT_TRUE(openedWith(registered, 300).isEmpty());
}

TEST_F(NotificationsManagerTest, OutsideAnyMainProgramTheRegisteredCopyIsOpened)
{
    const test::NoRunningPrograms none; // a running copy would be chosen before the registered one
    const QString registered = makeMainProgram(QStringLiteral("Applications/Purgo.app"));
    ASSERT_TRUE(platform::LaunchServices::registerApplication(registered));
    platform::LaunchServices::invalidate();
    const QString monitorId = WatcherSettings::GetInstance().getMonitorAppBundleID();
    // The sender's path has no main program above it, which leaves the registered copy as the only
    // candidate.
    NotificationsManager(monitorId, m_dir.filePath(QStringLiteral("Elsewhere/PurgoMonitor.app"))).performActionRemove(oneItem(), {});
    EXPECT_TRUE(openedWith(registered).endsWith(QStringLiteral(".trfortd")));
}

TEST_F(NotificationsManagerTest, ARunningCopyComesAfterTheEnclosingOneAndBeforeTheRegisteredOne)
{
    const QString enclosing = makeMainProgram(QStringLiteral("Copies/Purgo.app"));
    const QString running = makeMainProgram(QStringLiteral("Running/Purgo.app"));
    const QString registered = makeMainProgram(QStringLiteral("Applications/Purgo.app"));
    ASSERT_TRUE(platform::LaunchServices::registerApplication(registered));
    platform::LaunchServices::invalidate();
    // The process table lists one program of this user: the running copy's executable.
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    // A folder named after a process number, laid out like an entry of Linux's /proc: comm, status
    // and an exe link.
    const QString entry = proc.filePath(QStringLiteral("4242"));
    ASSERT_TRUE(writeFile(entry + QStringLiteral("/comm"), "Purgo\n"));
    // The first number on the Uid line is the real user id. Giving it the test's own id makes the
    // entry count as this user's process.
    ASSERT_TRUE(writeFile(entry + QStringLiteral("/status"), "Name:\tPurgo\nUid:\t" + QByteArray::number(::getuid()) + "\t0\t0\t0\n"));
    // The link is what leads from the process to its bundle, here Running/Purgo.app.
    ASSERT_TRUE(QFile::link(running + QStringLiteral("/Contents/MacOS/Purgo"), entry + QStringLiteral("/exe")));
    platform::ProcessTable::setProcFolderForTesting(proc.path());
    // The override is process-wide, so the guard undoes it even when an ASSERT leaves the test
    // early. Being declared after the temporary folder, it runs before that folder is deleted.
    const auto restore = qScopeGuard([] { platform::ProcessTable::setProcFolderForTesting({}); });
    const QString monitorId = WatcherSettings::GetInstance().getMonitorAppBundleID();

    // In both rows all three copies exist and only the sender's place changes: inside the
    // enclosing copy that one wins although another is running, outside it the running one beats
    // the registered one.
    const struct
    {
        const char *senderBundle; // relative to the root
        QString opened;
    } rows[] = {
        {"Copies/Purgo.app/Contents/Library/LoginItems/PurgoMonitor.app", enclosing},
        {"Elsewhere/PurgoMonitor.app", running},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.senderBundle);
        NotificationsManager(monitorId, m_dir.filePath(QString::fromUtf8(row.senderBundle))).performActionRemove(oneItem(), {});
        EXPECT_TRUE(openedWith(row.opened).endsWith(QStringLiteral(".trfortd")));
        for (const QString &other : {enclosing, running, registered}) {
            if (other != row.opened)
                EXPECT_TRUE(openedWith(other, 300).isEmpty()) << other.toStdString();
        }
        // Markers outlive a row. Without this the second row would find the enclosing copy's
        // marker from the first and take it for a new start.
        for (const QString &copy : {enclosing, running, registered})
            QFile::remove(openedMarker(copy));
    }
}

TEST_F(NotificationsManagerTest, NothingToHandOverOrNoMainProgramSendsNothing)
{
    const QString enclosing = makeMainProgram(QStringLiteral("Copies/Purgo.app"));
    const QString monitorId = WatcherSettings::GetInstance().getMonitorAppBundleID();

    // A main program encloses the sender, so the empty lists alone are the reason nothing is
    // opened or written.
    NotificationsManager(monitorId, monitorInside(enclosing)).performActionRemove({}, {});
    EXPECT_TRUE(openedWith(enclosing, 500).isEmpty());
    EXPECT_TRUE(QDir(folderOf(monitorId)).entryList(QDir::Files).isEmpty());

    // No main program anywhere: nothing is written either.
    const test::NoRunningPrograms none;
    // The copy made above still exists on disk, but it neither encloses this sender nor is
    // registered or running. The empty folder shows that no message is left behind for a program
    // that cannot be found.
    NotificationsManager(monitorId, m_dir.filePath(QStringLiteral("Elsewhere/PurgoMonitor.app"))).performActionRemove(oneItem(), {});
    EXPECT_TRUE(QDir(folderOf(monitorId)).entryList(QDir::Files).isEmpty());
}

TEST_F(NotificationsManagerTest, AMessageThatCannotBeWrittenOpensTheMainProgramWithItsOwnPath)
{
    const QString enclosing = makeMainProgram(QStringLiteral("Copies/Purgo.app"));
    const QString monitorId = WatcherSettings::GetInstance().getMonitorAppBundleID();
    // The sender's private folder is refused while others may look into it.
    const QString folder = folderOf(monitorId);
    ASSERT_FALSE(folder.isEmpty());
    // The owner keeps full access, so it is the added read and enter rights for others that make
    // the folder unacceptable, not an inability to write there.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther));
    NotificationsManager(monitorId, monitorInside(enclosing)).performActionRemove(oneItem(), {});
    // The program is still opened, but its argument is the bundle's own path instead of a message
    // file.
    EXPECT_EQ(openedWith(enclosing), enclosing);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace purgo
