/*
 * Feeds MonitorCommands real command files and checks which prefixes they leave, which names in
 * the Trash these suppress, and when a clear takes effect. send() saves a message and hands its
 * path over, as for a command from the main program. The delayed clear runs on a serial queue with
 * a manual clock, so advance() moves time and then waits for the queue. The last two tests write
 * files by hand to see which are refused and which are deleted.
 */
#include "engine/monitor/NameExcluder.h"

#include "engine/shell-core/WatcherMessage.h"
#include "engine/shell-core/tests/MessagesTestSupport.h"
#include "platform/Clock.h"
#include "platform/KeyedArchive.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace purgo::monitor {
namespace {

class MonitorCommandsTest : public test::MessagesFixture
{
protected:
    void SetUp() override
    {
        test::MessagesFixture::SetUp();
        m_clock = std::make_shared<platform::ManualClock>();
        // Given to MonitorCommands in place of the main queue, so the delayed clear needs no event
        // loop and follows the manual clock.
        m_queue = std::make_unique<platform::SerialQueue>(QStringLiteral("monitor.test"), m_clock);
        m_commands = std::make_unique<MonitorCommands>(*m_queue);
        m_trash = m_home + QStringLiteral("/.Trash");
    }
    void TearDown() override
    {
        // Timers go first, so that no waiting clear falls due while the objects are taken down.
        m_clock->cancelAllTimers();
        m_commands.reset();
        test::MessagesFixture::TearDown();
    }

    QString folder() const { return folderOf(FileMessage::receiverAppBundleId()); }

    /// Writes a command the way the main program writes it and hands it to the monitor.
    void send(const FileMessage &message)
    {
        const auto path = message.saveToFile();
        ASSERT_TRUE(path);
        m_commands->processOpenFileWithPath(*path);
        // A file still there would mean that the command was refused, and the test would go on
        // without its effect.
        EXPECT_FALSE(QFileInfo::exists(*path));
    }
    void exclude(const QStringList &paths)
    {
        QVariantList list;
        for (const QString &p : paths)
            list.append(p);
        send(FileMessage::CreateMessageForMonitorToExcludeRemovedPaths(list));
    }
    void clear() { send(FileMessage::CreateMessageForMonitorToCancelExcludeRemovedPaths()); }
    void advance(qint64 ms)
    {
        m_clock->advance(ms);
        // The clear runs on the queue. An empty block run in order behind it returns only when the
        // clear is done, so the caller sees the final list.
        m_queue->sync([] {});
    }
    bool excluded(const QString &relative) const { return m_commands->isExcludedReport(m_trash + QLatin1Char('/') + relative, m_trash); }

    std::shared_ptr<platform::ManualClock> m_clock;
    std::unique_ptr<platform::SerialQueue> m_queue;
    std::unique_ptr<MonitorCommands> m_commands;
    QString m_trash;
};

TEST_F(MonitorCommandsTest, ExcludedPrefixSuppressesMatchingNamesDirectlyInTheTrash)
{
    exclude({QStringLiteral("/Applications/Foo.app")});
    EXPECT_EQ(m_commands->prefixes(), QStringList{QStringLiteral("Foo")});

    // The match is a plain startsWith on the path relative to the Trash. "Foobar.app" is therefore
    // caught by "Foo", while "Tools/Foo.app" begins with "Tools" and "foo.app" differs in case.
    const struct { const char *relative; bool excluded; } cases[] = {
        {"Foo.app", true},
        {"Foo 10.23.45.app", true},
        {"Foobar.app", true},
        {"Tools/Foo.app", false},
        {"foo.app", false},
        {"Bar.app", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(excluded(QString::fromUtf8(c.relative)), c.excluded) << c.relative;
    // Outside the Trash nothing is excluded, nor a sibling folder sharing the Trash's name.
    EXPECT_FALSE(m_commands->isExcludedReport(QStringLiteral("/Applications/Foo.app"), m_trash));
    EXPECT_FALSE(m_commands->isExcludedReport(m_trash + QStringLiteral("2/Foo.app"), m_trash));
}

TEST_F(MonitorCommandsTest, PrefixIsTheLastComponentWithoutItsExtension)
{
    // Only the last extension goes, so "com.foo.plist" gives "com.foo"; a trailing slash does not
    // make the name empty, and a leading dot belongs to the name.
    const struct { const char *path; const char *prefix; } cases[] = {
        {"/Applications/Foo.app", "Foo"},
        {"/Users/tester/Library/Caches/Foo", "Foo"}, // a folder without extension
        {"/Users/tester/Library/Preferences/com.foo.plist", "com.foo"},
        {"/Applications/Foo.app/", "Foo"},
        {"/Users/tester/.hidden", ".hidden"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MonitorCommands::prefixForPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.prefix)) << c.path;

    // Equal prefixes are not merged; an empty list and a list without texts change nothing.
    exclude({QStringLiteral("/Applications/Foo.app"), QStringLiteral("/Users/tester/Library/Caches/Foo")});
    exclude({});
    // 5 and true are not texts. The command is still read and its file deleted, as send() checks,
    // but it adds no prefix.
    send(FileMessage::CreateMessageForMonitorToExcludeRemovedPaths({5, true}));
    EXPECT_EQ(m_commands->prefixes(), (QStringList{QStringLiteral("Foo"), QStringLiteral("Foo")}));
}

TEST_F(MonitorCommandsTest, ClearRemovesOnlyTheExclusionsPresentWhenItArrived)
{
    exclude({QStringLiteral("/Applications/Old.app")});
    // Arrives at 0 ms with only Old in the list and falls due at 5000. New is added at 4000; at
    // 4000 + 999 = 4999 both are still there, and one millisecond later Old goes.
    clear();
    advance(4000);
    exclude({QStringLiteral("/Applications/New.app")});
    EXPECT_EQ(m_commands->prefixes(), (QStringList{QStringLiteral("Old"), QStringLiteral("New")}));
    advance(999);
    EXPECT_TRUE(excluded(QStringLiteral("Old.app")));
    advance(1);
    EXPECT_EQ(m_commands->prefixes(), QStringList{QStringLiteral("New")});

    // Two clears in a row: the second removes what the first already removed, and nothing more.
    exclude({QStringLiteral("/Applications/A.app")});
    clear();
    advance(1000);
    clear();
    // Added after both clears, so it is in neither snapshot. Counted from the first clear, the two
    // fall due at 5000 and 6000 ms; 1000 + 4000 reaches the first, and the last 1000 the second.
    exclude({QStringLiteral("/Applications/B.app")});
    advance(4000);
    EXPECT_EQ(m_commands->prefixes(), QStringList{QStringLiteral("B")});
    advance(1000);
    EXPECT_EQ(m_commands->prefixes(), QStringList{QStringLiteral("B")});
    clear();
    advance(5000);
    EXPECT_TRUE(m_commands->prefixes().isEmpty());
    EXPECT_FALSE(excluded(QStringLiteral("B.app")));
}

TEST_F(MonitorCommandsTest, OnlyCommandFilesOfTheOwnFolderAreReadAndRemoved)
{
    // A valid command, reused for the files below: if one of them were read, "Foo" would show up
    // in prefixes(). The empty list at the end thus comes from refusal, not from unreadable
    // content.
    const QByteArray command = *platform::KeyedArchive::encode(
        FileMessage::CreateMessageForMonitorToExcludeRemovedPaths({QStringLiteral("/Applications/Foo.app")}).data());

    // Not a keyed archive: nothing changes, and the file is gone.
    const QString garbage = folder() + QStringLiteral("/garbage.msgfortdhelp");
    ASSERT_TRUE(writeFile(garbage, "not an archive"));
    m_commands->processOpenFileWithPath(garbage);
    EXPECT_FALSE(QFileInfo::exists(garbage));

    // A text file handed to the monitor is ignored and stays, also inside the folder.
    const QString text = folder() + QStringLiteral("/notes.txt");
    // The content is a valid command, so the extension alone keeps it from being read.
    ASSERT_TRUE(writeFile(text, command));
    m_commands->processOpenFileWithPath(text);
    EXPECT_TRUE(QFileInfo::exists(text));

    // Refused command files are neither read nor deleted.
    const QString elsewhere = m_home + QStringLiteral("/Downloads/x.msgfortdhelp");
    ASSERT_TRUE(writeFile(elsewhere, command));
    const QString nested = folder() + QStringLiteral("/sub/x.msgfortdhelp");
    ASSERT_TRUE(writeFile(nested, command));
    const QString link = folder() + QStringLiteral("/link.msgfortdhelp");
    ASSERT_TRUE(QFile::link(elsewhere, link));
    const QString oversize = folder() + QStringLiteral("/big.msgfortdhelp");
    // Zero bytes after the command bring the file to 1,048,577 bytes, one more than 1 MiB.
    ASSERT_TRUE(writeFile(oversize, command + QByteArray(1024 * 1024 + 1 - command.size(), '\0')));
    for (const QString &path : {elsewhere, nested, link, oversize}) {
        m_commands->processOpenFileWithPath(path);
        // exists() follows a link to its target, so isSymLink() is needed to recognise a link
        // whose target is gone. The target itself is checked after the loop.
        EXPECT_TRUE(QFileInfo::exists(path) || QFileInfo(path).isSymLink()) << qPrintable(path);
    }
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_TRUE(m_commands->prefixes().isEmpty());
}

TEST_F(MonitorCommandsTest, CommandFileOfAnotherOwnerIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    const QString path = folder() + QStringLiteral("/other.msgfortdhelp");
    ASSERT_TRUE(writeFile(path, *platform::KeyedArchive::encode(
        FileMessage::CreateMessageForMonitorToExcludeRemovedPaths({QStringLiteral("/Applications/Foo.app")}).data())));
    // The file has the right folder, extension and content, so after this call only its owner can
    // be the reason for refusing it.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    m_commands->processOpenFileWithPath(path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(m_commands->prefixes().isEmpty());
}

} // namespace
} // namespace purgo::monitor
