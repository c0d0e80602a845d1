/*
 * Checks the files by which the application and its companions hand requests to each other. One
 * group of tests writes message files by hand or through saveForTransmit() and loads them with
 * WatcherMessage, looking at which contents and places are accepted. A file that is read is used
 * up, while a refused one stays on disk. The other group saves, loads and transmits FileMessage
 * commands for the monitor. The last test runs transmit() against a made-up process table, with
 * shell scripts as monitors that note which file they were started with.
 */
#include "engine/shell-core/WatcherMessage.h"

#include "engine/shell-core/tests/MessagesTestSupport.h"

#include "platform/Bundle.h"
#include "platform/KeyedArchive.h"
#include "platform/LaunchServices.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace purgo {
namespace {

// The message must start with exactly these bytes, the bare line feed included, and the JSON text
// follows at once. The rows without a header and with CRLF after it show that both are refused.
const QByteArray kHeader = QByteArrayLiteral("---=== Tidewell Watcher Message v2 ===---\n");

class WatcherMessageTest : public test::MessagesFixture
{
protected:
    QString helperFolder() const { return folderOf(WatcherSettings::GetInstance().helperAppBundleID()); }
    QString monitorFolder() const { return folderOf(WatcherSettings::GetInstance().getMonitorAppBundleID()); }
    QString cachePath(const QString &name = QStringLiteral("com.x")) const { return m_home + QStringLiteral("/Library/Caches/") + name; }
    // Type and size are put in as raw JSON, so the caller chooses between a number, 3, and a text,
    // "3" with its quotes. Path and identifier are quoted here but not escaped, so they must hold
    // no quotes or backslashes. A null size leaves the member out.
    QByteArray item(const QString &type, const QString &path, const QString &bundleId = QStringLiteral("com.x"),
                    const QString &size = QString()) const
    {
        QByteArray text = "{\"type\":" + type.toUtf8() + ",\"path\":\"" + path.toUtf8() + "\",\"bundleId\":\"" + bundleId.toUtf8() + "\"";
        if (!size.isNull())
            text += ",\"size\":" + size.toUtf8();
        return text + "}";
    }
};

TEST_F(WatcherMessageTest, ReadingRulesOfTheMessageFile)
{
    const QByteArray good = item(QStringLiteral("\"8\""), cachePath());
    struct Row
    {
        const char *name;
        QByteArray bytes;
        bool accepted;
        int paths;
    };
    // An item that cannot be used is skipped without spoiling the rest: next to a good item, type
    // 18 is dropped and one path remains. If no path is left, the whole message is refused, as
    // with type -1, with a protected path or with an empty list. The type may be a text or a
    // number.
    const std::vector<Row> rows = {
        {"one path", kHeader + "{\"items\":[" + good + "]}", true, 1},
        {"empty items", kHeader + "{\"items\":[]}", false, 0},
        {"empty items and updates", kHeader + "{\"items\":[],\"updaterItems\":[]}", false, 0},
        {"type 18 skipped", kHeader + "{\"items\":[" + item(QStringLiteral("\"18\""), cachePath()) + "," + good + "]}", true, 1},
        {"type -1 skipped", kHeader + "{\"items\":[" + item(QStringLiteral("\"-1\""), cachePath()) + "]}", false, 0},
        {"type as a number", kHeader + "{\"items\":[" + item(QStringLiteral("3"), cachePath()) + "]}", true, 1},
        {"CRLF after the header", QByteArray(kHeader).replace('\n', "\r\n") + "{\"items\":[" + good + "]}", false, 0},
        {"no header", "{\"items\":[" + good + "]}", false, 0},
        {"root is an array", kHeader + "[" + good + "]", false, 0},
        {"not JSON", kHeader + "{\"items\":", false, 0},
        {"protected path only", kHeader + "{\"items\":[" + item(QStringLiteral("\"6\""), m_home + QStringLiteral("/Library")) + "]}", false, 0},
        {"path outside root and home", kHeader + "{\"items\":[" + item(QStringLiteral("\"6\""), QStringLiteral("/etc/passwd")) + "]}", false, 0},
        {"relative path", kHeader + "{\"items\":[" + item(QStringLiteral("\"6\""), QStringLiteral("../x")) + "]}", false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one file name, so the file is removed at the end of each row; a refused
        // one would otherwise still be there.
        const QString path = helperFolder() + QStringLiteral("/random_1-1.trfortd");
        ASSERT_TRUE(writeFile(path, row.bytes));
        WatcherMessage message;
        EXPECT_EQ(message.loadFromPath(path), row.accepted);
        EXPECT_EQ(QFileInfo::exists(path), !row.accepted); // a refused file stays
        // After a refusal the message must hold no paths, not even those read before the fault was
        // met.
        EXPECT_EQ(message.getPathsForRemove().size(), row.accepted ? row.paths : 0);
        QFile::remove(path);
    }
}

TEST_F(WatcherMessageTest, PathObjectsAreReadAsTheyWereMeant)
{
    const QString path = monitorFolder() + QStringLiteral("/random_2-1.trfortd");
    // Three items that differ in one point each: a has an identifier in mixed case and no size, b
    // has the size "0" as a text, and c has the number 4096. The entry in updaterItems has no
    // member that makes sense.
    ASSERT_TRUE(writeFile(path, kHeader + "{\"items\":[" + item(QStringLiteral("\"8\""), cachePath(QStringLiteral("a")), QStringLiteral("Com.Foo.App"))
                                    + "," + item(QStringLiteral("\"8\""), cachePath(QStringLiteral("b")), QStringLiteral("com.x"), QStringLiteral("\"0\""))
                                    + "," + item(QStringLiteral("\"8\""), cachePath(QStringLiteral("c")), QStringLiteral("com.x"), QStringLiteral("4096"))
                                    + "],\"updaterItems\":[{\"bogus\":1}]}"));
    WatcherMessage message;
    ASSERT_TRUE(message.loadFromPath(path));
    const auto &paths = message.getPathsForRemove();
    ASSERT_EQ(paths.size(), 3);
    // The identifier is put into lower case on reading, so Com.Foo.App and com.foo.app are one
    // application.
    EXPECT_EQ(paths[0]->bundleId(), QStringLiteral("com.foo.app"));
    EXPECT_FALSE(paths[0]->isSizeCalculated());
    // A size of "0" reads as not measured, the same as no size at all, so the path is not shown as
    // an empty one.
    EXPECT_FALSE(paths[1]->isSizeCalculated());
    EXPECT_TRUE(paths[2]->isSizeCalculated());
    EXPECT_EQ(paths[2]->getSize(), 4096u);
    EXPECT_TRUE(message.isLoadedDataSentFromHelper()); // the member is there, whatever it holds
    // The unusable entry gives no item to update, yet its list alone marks the message as the
    // helper's.
    EXPECT_TRUE(message.getItemsToUpdate().isEmpty());
}

TEST_F(WatcherMessageTest, OnlyPrivateRegularFilesOfTheCompanionsAreRead)
{
    // The contents are good in each file here, so a refusal can come only from where the file lies
    // or what kind of file it is.
    const QByteArray bytes = kHeader + "{\"items\":[" + item(QStringLiteral("\"8\""), cachePath()) + "]}";
    const QString downloads = m_home + QStringLiteral("/Downloads/random_1-1.trfortd");
    ASSERT_TRUE(writeFile(downloads, bytes));
    const QString target = m_home + QStringLiteral("/message.trfortd");
    ASSERT_TRUE(writeFile(target, bytes));
    // The link stands in the right folder and leads to a good message, but outside that folder.
    const QString link = helperFolder() + QStringLiteral("/link.trfortd");
    ASSERT_TRUE(QFile::link(target, link));
    const QString large = helperFolder() + QStringLiteral("/large.trfortd");
    // The padding alone is as long as the limit, so the file exceeds it by the length of the
    // message. Spaces after the JSON change nothing in its meaning, which leaves the size as the
    // reason for the refusal.
    ASSERT_TRUE(writeFile(large, bytes + QByteArray(MaxMessageFileSize, ' ')));
    const QString nested = helperFolder() + QStringLiteral("/sub/random_1-1.trfortd");
    ASSERT_TRUE(writeFile(nested, bytes));
    ASSERT_TRUE(writeFile(m_runtime + QStringLiteral("/beside.trfortd"), bytes));
    // As text this path begins with the helper's folder, but it leads to the file beside it. A
    // plain comparison of the beginnings would let it through.
    const QString dotted = helperFolder() + QStringLiteral("/../beside.trfortd");

    for (const QString &path : {downloads, link, large, nested, dotted, helperFolder()}) {
        SCOPED_TRACE(path.toStdString());
        WatcherMessage message;
        EXPECT_FALSE(message.loadFromPath(path));
        // exists() follows a link and would be false if the target were gone, so the link itself
        // is asked about too. The target has its own check after the loop.
        EXPECT_TRUE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    }
    EXPECT_TRUE(QFileInfo::exists(target));

    // A folder that others may write to is no longer private.
    const QString inHelper = helperFolder() + QStringLiteral("/random_9-1.trfortd");
    ASSERT_TRUE(writeFile(inHelper, bytes));
    ::chmod(QFile::encodeName(helperFolder()).constData(), 0770);
    WatcherMessage message;
    EXPECT_FALSE(message.loadFromPath(inHelper));
    EXPECT_TRUE(QFileInfo::exists(inHelper));
    ::chmod(QFile::encodeName(m_runtime + QStringLiteral("/") + WatcherSettings::GetInstance().helperAppBundleID()).constData(), 0700);
    // The same file and the same message object now succeed. The refusal before had neither
    // touched the file nor left the object unusable.
    EXPECT_TRUE(message.loadFromPath(inHelper));
}

TEST_F(WatcherMessageTest, SavedMessagesGetFreshNamesAndReadBack)
{
    WatcherMessage message;
    message.setPathsForRemove({PathForRemove::make(cachePath(), 8, QStringLiteral("com.x"))});
    const QString monitor = WatcherSettings::GetInstance().getMonitorAppBundleID();
    // One message is saved twice without a pause, so a name made from the time in seconds alone
    // would collide.
    const auto first = message.saveForTransmit(monitor);
    const auto second = message.saveForTransmit(monitor);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second); // two names within one second
    EXPECT_TRUE(QFileInfo(*first).fileName().startsWith(QStringLiteral("random_")));
    EXPECT_TRUE(first->endsWith(QStringLiteral(".trfortd")));
    EXPECT_EQ(QFileInfo(*first).path(), monitorFolder());

    QFile file(*first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith(kHeader));
    EXPECT_FALSE(text.contains("updaterItems")); // only the helper writes that member
    // The JSON is written without padding. Path and identifier hold no space of their own,
    // provided that the temporary folder has none, so a space here would come from the formatting.
    EXPECT_FALSE(text.mid(kHeader.size()).contains(' '));

    WatcherMessage read;
    ASSERT_TRUE(read.loadFromPath(*first));
    ASSERT_EQ(read.getPathsForRemove().size(), 1);
    EXPECT_EQ(read.getPathsForRemove()[0]->path(), cachePath());
    // The member updaterItems is missing from the file, and its presence is what marks a message
    // as the helper's.
    EXPECT_FALSE(read.isLoadedDataSentFromHelper());
    EXPECT_FALSE(QFileInfo::exists(*first));

    EXPECT_FALSE(WatcherMessage().send(monitor)); // nothing to send
}

TEST_F(WatcherMessageTest, MonitorCommandsCarryTextsAndReadDefensively)
{
    // Its last step needs no monitor running: the monitor's own program tests start one.
    const test::ExclusiveTestLock lock(QStringLiteral("companions"));
    // The 5 between the two paths is not a text. It must not come out when the command is read
    // back, while "/a" and "/b" keep their order.
    const FileMessage exclude = FileMessage::CreateMessageForMonitorToExcludeRemovedPaths(
        {QStringLiteral("/a"), 5, QStringLiteral("/b")});
    EXPECT_EQ(exclude.type(), 1);
    EXPECT_EQ(exclude.messageExtension(), QStringLiteral("msgfortdhelp"));
    const auto path = exclude.saveToFile();
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).path(), monitorFolder());
    const auto read = FileMessage::loadFromFile(*path);
    ASSERT_TRUE(read);
    // The type is not carried by the file: the command was made with type 1 and comes back with
    // type 0. The last line of the test shows that a command of type 0 cannot be saved.
    EXPECT_EQ(read->type(), 0);
    EXPECT_FALSE(QFileInfo::exists(*path));
    QStringList paths;
    EXPECT_TRUE(FileMessage::ReadExcludePaths(&paths, *read));
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
    // Each reader has to refuse the other kind of command, here and with the cancelling command
    // below. Otherwise one file could both set and clear the excluded paths.
    EXPECT_FALSE(FileMessage::ReadCancelExcludeRemovedPathsFromMessage(*read));

    const auto clear = FileMessage::loadFromFile(*FileMessage::CreateMessageForMonitorToCancelExcludeRemovedPaths().saveToFile());
    ASSERT_TRUE(clear);
    EXPECT_TRUE(FileMessage::ReadCancelExcludeRemovedPathsFromMessage(*clear));
    EXPECT_FALSE(FileMessage::ReadExcludePaths(&paths, *clear));

    // A root that is not a dictionary is no command.
    const QString arrayRoot = monitorFolder() + QStringLiteral("/random_5-1.msgfortdhelp");
    // The archive itself is in order, so the file loads; it is the two readers that turn it down,
    // as an array has no keys to look up.
    ASSERT_TRUE(writeFile(arrayRoot, *platform::KeyedArchive::encode(QVariantList{QStringLiteral("exclude-paths")})));
    const auto array = FileMessage::loadFromFile(arrayRoot);
    ASSERT_TRUE(array);
    EXPECT_FALSE(FileMessage::ReadExcludePaths(&paths, *array));
    EXPECT_FALSE(FileMessage::ReadCancelExcludeRemovedPathsFromMessage(*array));

    // Files elsewhere are neither read nor deleted.
    const QString elsewhere = m_home + QStringLiteral("/Downloads/x.msgfortdhelp");
    // The contents are those of a good command, so its place is the one reason for the refusal.
    ASSERT_TRUE(writeFile(elsewhere, *platform::KeyedArchive::encode(exclude.data())));
    EXPECT_FALSE(FileMessage::loadFromFile(elsewhere));
    EXPECT_TRUE(QFileInfo::exists(elsewhere));

    // Without a running monitor nothing is written.
    const test::NoRunningPrograms none;
    EXPECT_FALSE(exclude.transmit());
    // The files saved earlier were used up when they were loaded, so an empty folder shows that
    // transmit() wrote nothing.
    EXPECT_TRUE(QDir(monitorFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(FileMessage(0, exclude.data()).saveToFile());
}

TEST_F(WatcherMessageTest, CommandsGoOnlyToAKnownCopyOfTheMonitorThatRuns)
{
    // Copies of the monitor whose executables record the command file they were started with.
    const QString monitorId = WatcherSettings::GetInstance().getMonitorAppBundleID();
    // Builds a bundle that carries the monitor's identifier, with a shell script as its
    // executable. The script leaves its first argument in a marker file beside the bundle, named
    // after the bundle with ".opened" added.
    const auto makeMonitor = [&](const QString &bundle) {
        EXPECT_TRUE(platform::PropertyList::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), monitorId},
                                                                  {QStringLiteral("CFBundleExecutable"), QStringLiteral("PurgoMonitor")}},
                                                      platform::PropertyList::Format::Xml));
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/PurgoMonitor");
        const QByteArray marker = QFile::encodeName(bundle + QStringLiteral(".opened"));
        // The script writes to a .part file and renames it afterwards, so the marker is either
        // absent or complete. The test waits just for the marker to exist and could otherwise read
        // half a name. printf adds no line end, so the text can be compared as it is.
        EXPECT_TRUE(writeFile(executable, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + marker + ".part\" && mv \"" + marker + ".part\" \""
                                              + marker + "\"\n"));
        QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return bundle;
    };
    const QString main = m_dir.filePath(QStringLiteral("Copies/Purgo.app"));
    ASSERT_TRUE(platform::PropertyList::writeFile(main + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"),
                                                               WatcherSettings::GetInstance().getMainAppBundleID()}},
                                                  platform::PropertyList::Format::Xml));
    // Three copies with the same identifier: one inside the main application's bundle, one
    // elsewhere but registered with LaunchServices, and one in Downloads that is never registered.
    // A match by identifier alone could not tell them apart.
    const QString enclosed = makeMonitor(main + QStringLiteral("/Contents/Library/LoginItems/PurgoMonitor.app"));
    const QString registered = makeMonitor(m_dir.filePath(QStringLiteral("Registered/PurgoMonitor.app")));
    const QString stray = makeMonitor(m_home + QStringLiteral("/Downloads/PurgoMonitor.app"));
    ASSERT_TRUE(platform::LaunchServices::registerApplication(registered));
    platform::LaunchServices::invalidate();
    // Makes the application built above the main bundle, so the copy inside it counts as the
    // enclosed one.
    platform::Bundle::setMainBundlePath(main);
    // These settings outlive the test, and the process table would point to a deleted folder. The
    // guard puts them back even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([] {
        platform::ProcessTable::setProcFolderForTesting({});
        platform::Bundle::setMainBundlePath({});
        platform::LaunchServices::invalidate();
    });

    const qint64 me = qint64(::getuid());
    struct Row
    {
        const char *name;
        QList<std::pair<QString, qint64>> running; // bundle, user
        QString handedTo;
    };
    // An empty last member means that nothing may be sent. In the last two rows the copy to be
    // chosen stands second in the table, so being found first cannot be what decides.
    const Row rows[] = {
        {"nothing runs", {}, {}},
        {"a copy elsewhere that carries the identifier", {{stray, me}}, {}},
        {"the enclosed copy as another user's process", {{enclosed, me + 1}}, {}},
        {"a registered copy", {{stray, me}, {registered, me}}, registered},
        {"the enclosed copy before a registered one", {{registered, me}, {enclosed, me}}, enclosed},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A process table made for this row, laid out like Linux's /proc: a folder per process
        // number with the name in comm, the user in status and a link exe to the executable.
        QTemporaryDir proc;
        ASSERT_TRUE(proc.isValid());
        int pid = 4000;
        for (const auto &[bundle, user] : row.running) {
            const QString entry = proc.filePath(QString::number(++pid));
            ASSERT_TRUE(writeFile(entry + QStringLiteral("/comm"), "PurgoMonitor\n"));
            // The first number of the Uid line is the real user and the one that varies here. With
            // me + 1 the process belongs to somebody else, and even the enclosed copy must then be
            // passed over.
            ASSERT_TRUE(writeFile(entry + QStringLiteral("/status"), "Name:\tPurgoMonitor\nUid:\t" + QByteArray::number(user) + "\t0\t0\t0\n"));
            // Name and identifier are the same for the three copies, so the target of this link is
            // what shows which copy is running.
            ASSERT_TRUE(QFile::link(bundle + QStringLiteral("/Contents/MacOS/PurgoMonitor"), entry + QStringLiteral("/exe")));
        }
        ASSERT_TRUE(writeFile(proc.filePath(QStringLiteral("1/comm")), "init\n")); // a table is never empty
        platform::ProcessTable::setProcFolderForTesting(proc.path());

        const bool sent = FileMessage::CreateMessageForMonitorToCancelExcludeRemovedPaths().transmit();
        const QStringList written = QDir(monitorFolder()).entryList(QDir::Files);
        if (row.handedTo.isEmpty()) {
            EXPECT_FALSE(sent);
            // A refused command must leave no file behind, as no monitor was found that would pick
            // it up.
            EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
        } else {
            EXPECT_TRUE(sent);
            ASSERT_EQ(written.size(), 1);
            QFile opened(row.handedTo + QStringLiteral(".opened"));
            // The script runs as a process of its own, so its marker can appear some time after
            // transmit() has returned.
            ASSERT_TRUE(QTest::qWaitFor([&] { return opened.exists(); }, 10000)) << "the copy was not started";
            ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
            // The copy must have been started with the full path of the one file that was written.
            EXPECT_EQ(QFile::decodeName(opened.readAll()), monitorFolder() + QLatin1Char('/') + written.first());
            opened.close();
            // Marker and command file are removed because the next row counts the files in the
            // folder again, and the loop below expects no marker at all.
            QFile::remove(opened.fileName());
            QFile::remove(monitorFolder() + QLatin1Char('/') + written.first());
        }
        // The marker of the chosen copy is gone by now, so one found here means that a copy was
        // started which should not have been.
        for (const QString &copy : {enclosed, registered, stray})
            EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".opened"))) << copy.toStdString();
    }
}

} // namespace
} // namespace purgo
