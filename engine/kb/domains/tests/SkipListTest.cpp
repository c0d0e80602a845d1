/*
 * Checks the user's skip list from the JSON form of one item up to the manager that caches, saves,
 * migrates and announces the list. The fixture gives its managers a settings file and a home
 * folder in a temporary directory, and a save queue on a clock moved by hand, so the half-second
 * save delay passes without real waiting. Changes show in the cache and in notifications right
 * away, whereas saving is checked by reading the file from disk. Releasing a manager and making
 * another on the same file plays the part of a restart. The last test uses the process-wide
 * manager and therefore runs in a process of its own.
 */
#include "engine/kb/domains/SkipListManager.h"

#include "foundation/utilities/AppNotification.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace purgo;

TEST(SkipListItemTest, StoredForm)
{
    struct Row
    {
        const char *name;
        const char *json;
        bool decodes;
        // Looked at only when decodes is true; the failing rows just fill it with {}.
        SkipListItem::Kind kind;
    };
    // The rows fix the decoding rule. "path" must be a text and "isDirectory" a real boolean, or
    // the entry fails; 0 does not pass for false. "isFile" is optional and counts only as a
    // boolean, so the text "true" is ignored and the entry becomes an Application. When both flags
    // are true, File wins over Folder.
    const Row rows[] = {
        {"application without isFile", R"({"path":"/Applications/A.app","isDirectory":false})", true,
         SkipListItem::Kind::Application},
        {"isFile as a text", R"({"path":"/a","isDirectory":false,"isFile":"true"})", true, SkipListItem::Kind::Application},
        {"isFile null", R"({"path":"/a","isDirectory":true,"isFile":null})", true, SkipListItem::Kind::Folder},
        {"file", R"({"path":"/a","isDirectory":false,"isFile":true,"extra":1})", true, SkipListItem::Kind::File},
        {"both flags count as file", R"({"path":"/a","isDirectory":true,"isFile":true})", true, SkipListItem::Kind::File},
        {"no path", R"({"isDirectory":false})", false, {}},
        {"no isDirectory", R"({"path":"/a"})", false, {}},
        {"isDirectory as a number", R"({"path":"/a","isDirectory":0})", false, {}},
        {"path as a number", R"({"path":5,"isDirectory":false})", false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto item = SkipListItem::decode(QJsonDocument::fromJson(row.json).object());
        ASSERT_EQ(item.ok(), row.decodes);
        if (item) {
            EXPECT_EQ((*item)->kind(), row.kind);
        }
    }

    // The quotes need escaping in JSON, and the tilde and the trailing slash would be lost if
    // paths were expanded or tidied on the way. The list has to bring all of them back unchanged.
    const QList<SkipListItemPtr> items{SkipListItem::make(QStringLiteral("~/Odd \"name\"/"), true, false),
                                       SkipListItem::make(QStringLiteral("/x/file.txt"), false, true)};
    const auto back = SkipListItem::decodeList(SkipListItem::encodeList(items));
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back->size(), 2);
    EXPECT_EQ(back->at(0)->path(), QStringLiteral("~/Odd \"name\"/")) << "byte for byte";
    EXPECT_TRUE(back->at(0)->isDirectory());
    EXPECT_TRUE(back->at(1)->isFile());
    EXPECT_FALSE(SkipListItem::decodeList(R"([{"path":"/a","isDirectory":false},{"path":"/b"}])").ok())
        << "one bad entry makes the list unreadable";

    EXPECT_EQ(skipListItemKeyFromRawValue(QStringLiteral("isFile")), SkipListItemKeys::isFile);
    EXPECT_FALSE(skipListItemKeyFromRawValue(QStringLiteral("IsFile")).has_value());
}

namespace {

// The fixture is built anew for each test, so counters, clock and settings file start fresh.
// Managers are locals of the test bodies and go away before the fixture does, which keeps the
// captured this in their callbacks valid.
class SkipListManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/home");
        ASSERT_TRUE(QDir().mkpath(m_home));
        m_plist = m_dir.path() + QStringLiteral("/prefs/com.test.skiplist.plist");
        // Registered before a manager exists, so announcements sent during creation are counted
        // too. Tests interested only in later changes set m_announced back to 0 first.
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::SkipListChangedNotificationName(), {}, [this](const platform::Notification &) { ++m_announced; });
    }

    // Each call builds a new manager on the same settings file and home folder, so a second call
    // sees what the first one left behind, as after a restart.
    std::shared_ptr<SkipListManager> makeManager()
    {
        SkipListManager::Environment env;
        env.defaults = defaults();
        env.homeDirectory = m_home;
        // runDueSaves() works off the manager's saves through m_queue, so both have to stand for
        // the same queue.
        env.saveQueue = m_queue;
        env.dropUserSelectedApp = [this](const QString &path) { m_dropped << path; };
        return SkipListManager::make(env);
    }

    platform::UserDefaultsPtr defaults() { return platform::UserDefaults::atPath(m_plist); }

    /// What the settings file on disk holds under the stored key.
    QString storedOnDisk()
    {
        // An unreadable file and an absent key both come back as an empty string, so an empty
        // result means "nothing saved" without telling which of the two it was.
        const auto file = platform::PropertyList::readDictionaryFile(m_plist);
        return file ? file->value(SkipListManager::storedListKey).toString() : QString();
    }

    // Moving the clock makes a save due, and the empty sync() then waits until the queue has
    // worked through it. Without that wait a check could read the file before the save has run.
    void runDueSaves(qint64 ms)
    {
        m_clock->advance(ms);
        m_queue.sync([] {});
    }

    static QStringList paths(const QList<SkipListItemPtr> &items)
    {
        QStringList out;
        for (const auto &item : items)
            out << item->path();
        return out;
    }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_plist;
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    // Has to stay below m_clock: members are initialised in the order of their declaration, and
    // this one takes the clock.
    platform::SerialQueue m_queue{QStringLiteral("skiplist.test"), m_clock};
    platform::ObserverToken m_token;
    int m_announced = 0;
    QStringList m_dropped;
};

} // namespace

TEST_F(SkipListManagerTest, PersistsThroughTheSettingsFileInInsertionOrder)
{
    auto manager = makeManager();
    EXPECT_TRUE(manager->cachedItemsArray().isEmpty());
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/Applications/B.app"), false, false));
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/Users/me/Docs"), true, false));
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/Users/me/notes.txt"), false, true));
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/Applications/A.app"), false, false));
    EXPECT_EQ(m_announced, 4);
    EXPECT_EQ(paths(manager->cachedApplications()), (QStringList{"/Applications/B.app", "/Applications/A.app"}));
    EXPECT_EQ(paths(manager->cachedFolders()), QStringList{"/Users/me/Docs"});
    EXPECT_EQ(paths(manager->cachedFiles()), QStringList{"/Users/me/notes.txt"});

    EXPECT_TRUE(storedOnDisk().isEmpty()) << "the save waits 0.5 s";
    // 499 ms and then 1 ms pin the limit exactly: not due at 499, due at 500. Time stands still
    // between the adds, so all four fall on the same instant.
    runDueSaves(499);
    EXPECT_TRUE(storedOnDisk().isEmpty());
    runDueSaves(1);
    EXPECT_FALSE(storedOnDisk().isEmpty());

    // This releases the manager object through its pointer, leaving the next one only the settings
    // file to start from. It is not the manager's own reset(), which clears the list.
    manager.reset();
    auto reopened = makeManager();
    // B.app stays ahead of A.app and the kinds stay mixed, so the saved order follows insertion
    // and neither name nor kind.
    EXPECT_EQ(paths(reopened->cachedItemsArray()),
              (QStringList{"/Applications/B.app", "/Users/me/Docs", "/Users/me/notes.txt", "/Applications/A.app"}));
    EXPECT_EQ(reopened->cachedFiles().size(), 1);
}

TEST_F(SkipListManagerTest, AddsAndRemovesByExactPath)
{
    auto manager = makeManager();
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/Users/me/Docs"), true, false));
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/Users/me/Docs/inner"), true, false));
    m_announced = 0;

    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/Users/me/Docs"), false, true));
    EXPECT_EQ(m_announced, 0) << "a listed path announces nothing";
    EXPECT_EQ(manager->cachedFolders().size(), 2) << "and keeps its kind";

    EXPECT_TRUE(manager->contains(QStringLiteral("/Users/me/Docs")));
    EXPECT_FALSE(manager->contains(QStringLiteral("/Users/me/Docs/x"))) << "below a folder is not contained";
    EXPECT_FALSE(manager->contains(QStringLiteral("/Users/me/Docs/"))) << "another spelling is another entry";
    // The same path that contains() has just denied is covered by the tree. contains() compares
    // whole paths and answers "is this an entry"; the tree matches by prefix and answers "is this
    // at or below an entry".
    EXPECT_TRUE(manager->buildSkipTree()->hasTerminatorPrefixForPath(QStringLiteral("/Users/me/Docs/x")));

    // Removing a path that is not listed changes nothing and therefore announces nothing.
    manager->remove(QStringLiteral("/Users/me/Nope"));
    EXPECT_EQ(m_announced, 0);
    manager->remove(QStringLiteral("/Users/me/Docs"));
    EXPECT_EQ(m_announced, 1);
    EXPECT_EQ(paths(manager->cachedItemsArray()), QStringList{"/Users/me/Docs/inner"}) << "entries below stay";

    m_dropped.clear();
    m_announced = 0;
    // Only New.app is not listed yet, so the batch yields one announcement and one dropped path.
    // The listed folder adds nothing, however often it appears.
    manager->addSkipListItems({SkipListItem::make(QStringLiteral("/Users/me/Docs/inner"), true, false),
                               SkipListItem::make(QStringLiteral("/Applications/New.app"), false, false),
                               SkipListItem::make(QStringLiteral("/Users/me/Docs/inner"), true, false)});
    EXPECT_EQ(m_announced, 1);
    EXPECT_EQ(m_dropped, QStringList{"/Applications/New.app"}) << "only the new path leaves the hand-picked list";
}

TEST_F(SkipListManagerTest, ChangesWithinHalfASecondWriteOnce)
{
    auto manager = makeManager();
    // Creation schedules a save of its own. It is run off before counting starts, so that writes
    // reflects only the adds below.
    runDueSaves(500);
    int writes = 0;
    // Declared after writes and so destroyed before it: the connection ends with this object, and
    // the lambda cannot touch a counter that is gone.
    QObject context;
    // The manager writes through its own defaults pointer, so the count can reach 1 only if
    // atPath() gives the same object for the same path. The direct connection runs the counter in
    // the writing thread, during the write, so the number is up to date once the queue has drained
    // and no event loop is needed.
    QObject::connect(defaults().get(), &platform::UserDefaults::changed, &context, [&](const QString &key) {
        if (key == SkipListManager::storedListKey)
            ++writes;
    }, Qt::DirectConnection);
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/a"), true, false));
    runDueSaves(300);
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/b"), true, false));
    // Now 600 ms after the first add. "/a" alone would have been saved at 500, but adding "/b" at
    // 300 moved the save to 800, which the final 200 ms reach. One write then covers both entries.
    runDueSaves(300);
    EXPECT_EQ(writes, 0) << "each change moves the save";
    runDueSaves(200);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(manager->isSavePending());
}

TEST_F(SkipListManagerTest, PendingSaveIsWrittenAtQuit)
{
    auto manager = makeManager();
    runDueSaves(500);
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/a"), true, false));
    ASSERT_TRUE(manager->isSavePending());
    // The signal is raised by name through the meta object, and the direct connection returns only
    // after the handlers have run. The clock has not moved since the add, so the entry found on
    // disk can come only from the quit handling.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_TRUE(storedOnDisk().contains(QStringLiteral("\"/a\"")));
    EXPECT_FALSE(manager->isSavePending());
}

TEST_F(SkipListManagerTest, MigratesTheOlderList)
{
    // The older form is a bare list of paths with no kind. The 7 is skipped because it is no text,
    // and the repeated Old.app counts once.
    defaults()->set(SkipListManager::oldListKey,
                    QVariantList{QStringLiteral("/Applications/Old.app"), 7, QStringLiteral("/Applications/Old.app"),
                                 QStringLiteral("/Users/me/Docs")});
    // "/Users/me/Docs" is in both lists with different kinds. The older list's entry stays, as an
    // application, and the folder entry stored here is dropped; "/x" has no rival and remains a
    // folder.
    defaults()->set(SkipListManager::storedListKey,
                    QStringLiteral(R"([{"path":"/Users/me/Docs","isDirectory":true},{"path":"/x","isDirectory":true}])"));
    auto manager = makeManager();
    // With a readable stored list the older key is already gone when creation returns, before the
    // clock has moved.
    EXPECT_FALSE(defaults()->contains(SkipListManager::oldListKey));
    EXPECT_EQ(paths(manager->cachedApplications()), (QStringList{"/Applications/Old.app", "/Users/me/Docs"}))
        << "the older list wins and its entries are applications";
    EXPECT_EQ(paths(manager->cachedFolders()), QStringList{"/x"});
    runDueSaves(500);
    EXPECT_TRUE(storedOnDisk().contains(QStringLiteral("Old.app")));

    // An empty older list brings no entries, yet its key is erased all the same.
    defaults()->set(SkipListManager::oldListKey, QVariantList{});
    makeManager();
    EXPECT_FALSE(defaults()->contains(SkipListManager::oldListKey));
}

TEST_F(SkipListManagerTest, UnreadableStoredListIsKeptUntilTheUserChangesTheList)
{
    // The second entry lacks isDirectory, which makes the whole text unreadable; the good "/a" is
    // not rescued from it.
    const QString broken = QStringLiteral(R"([{"path":"/a","isDirectory":true},{"path":"/b"}])");
    defaults()->set(SkipListManager::storedListKey, broken);
    // The cloud folder makes creation add an entry by itself. That addition is not a change by the
    // user and must not release the hold on the stored text.
    ASSERT_TRUE(QDir().mkpath(m_home + QStringLiteral("/Dropbox")));
    auto manager = makeManager();
    EXPECT_EQ(paths(manager->cachedItemsArray()), QStringList{m_home + QStringLiteral("/Dropbox")});
    runDueSaves(500);
    EXPECT_EQ(storedOnDisk(), broken) << "neither the creation's save nor the cloud folder overwrite it";

    // The first change by the user ends the hold: from here on a due save replaces the unreadable
    // text with the list in memory.
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/c"), true, false));
    runDueSaves(500);
    EXPECT_NE(storedOnDisk(), broken);
    EXPECT_TRUE(storedOnDisk().contains(QStringLiteral("\"/c\"")));
}

TEST_F(SkipListManagerTest, OlderListStaysWhileAnUnreadableStoredListIsKept)
{
    const QString broken = QStringLiteral("[{\"path\":\"/a\"}]");
    defaults()->set(SkipListManager::storedListKey, broken);
    defaults()->set(SkipListManager::oldListKey, QVariantList{QStringLiteral("/Applications/Old.app")});

    // Migration happens here in memory only, since the unreadable text holds saving back. Erasing
    // the older key now, as is done when the stored list is readable, would lose Old.app at the
    // next start.
    auto manager = makeManager();
    EXPECT_EQ(paths(manager->cachedApplications()), QStringList{"/Applications/Old.app"});
    runDueSaves(500);
    EXPECT_EQ(storedOnDisk(), broken);
    EXPECT_TRUE(defaults()->contains(SkipListManager::oldListKey)) << "the migrated entries are not stored anywhere else yet";
    manager.reset();

    auto again = makeManager();
    EXPECT_EQ(paths(again->cachedApplications()), QStringList{"/Applications/Old.app"}) << "migrated again on the next start";
    again->addSkipListItem(SkipListItem::make(QStringLiteral("/c"), true, false));
    runDueSaves(500);
    EXPECT_TRUE(storedOnDisk().contains(QStringLiteral("Old.app")));
    EXPECT_TRUE(storedOnDisk().contains(QStringLiteral("\"/c\"")));
    EXPECT_FALSE(defaults()->contains(SkipListManager::oldListKey)) << "erased once the list holding its entries is saved";
}

TEST_F(SkipListManagerTest, CloudFoldersAreAddedOnceAndAgainAfterReset)
{
    ASSERT_TRUE(QDir().mkpath(m_home + QStringLiteral("/Dropbox")));
    ASSERT_TRUE(QDir().mkpath(m_home + QStringLiteral("/OneDrive")));
    auto manager = makeManager();
    EXPECT_EQ(paths(manager->cachedFolders()),
              (QStringList{m_home + QStringLiteral("/Dropbox"), m_home + QStringLiteral("/OneDrive")}));
    // A lower bound, because the test leaves open whether two folders are announced together or
    // one by one.
    EXPECT_GE(m_announced, 1) << "announced during creation";

    manager->remove(m_home + QStringLiteral("/Dropbox"));
    // Lets the removal reach the file before the manager is released. The Dropbox folder itself
    // still exists, so the next manager can leave it out only because an earlier addition is
    // remembered.
    runDueSaves(500);
    manager.reset();
    auto second = makeManager();
    EXPECT_EQ(paths(second->cachedFolders()), QStringList{m_home + QStringLiteral("/OneDrive")})
        << "a removed cloud folder is not added again";

    bool updatesReset = false;
    second->setResetUpdatesSkipList([&] { updatesReset = true; });
    second->addSkipListItem(SkipListItem::make(QStringLiteral("/Applications/A.app"), false, false));
    second->reset();
    EXPECT_TRUE(updatesReset);
    // reset() drops A.app and also forgets which cloud folders were added before, so Dropbox
    // returns although it had been removed by hand.
    EXPECT_EQ(paths(second->cachedItemsArray()),
              (QStringList{m_home + QStringLiteral("/Dropbox"), m_home + QStringLiteral("/OneDrive")}));
}

TEST_F(SkipListManagerTest, SkipTreeHoldsEntriesAndExistingDeveloperFolders)
{
    auto manager = makeManager();
    auto tree = manager->buildSkipTree();
    EXPECT_TRUE(tree->getAllPaths().isEmpty());

    // Made after the first tree was built, and present in the next one: the folder's existence is
    // checked when a tree is built, not when the manager is created.
    ASSERT_TRUE(QDir().mkpath(m_home + QStringLiteral("/Library/Developer/Xcode/DerivedData")));
    manager->addSkipListItem(SkipListItem::make(QStringLiteral("/Applications/A.app"), false, false));
    tree = manager->buildSkipTree();
    QStringList all = tree->getAllPaths();
    all.sort();
    EXPECT_EQ(all, (QStringList{"/Applications/A.app", m_home + QStringLiteral("/Library/Developer/Xcode/DerivedData")}));
    // Developer folders exist only in the tree. They never become entries, so contains() does not
    // know them.
    EXPECT_FALSE(manager->contains(m_home + QStringLiteral("/Library/Developer/Xcode/DerivedData")));
    EXPECT_TRUE(tree->hasTerminatorPrefixForPath(QStringLiteral("/Applications/A.app/Contents/Info.plist")));
    // AB.app has "/Applications/A" in common with the entry and then differs, so the entry is no
    // prefix of it.
    EXPECT_FALSE(tree->hasTerminatorPrefixForPath(QStringLiteral("/Applications/AB.app")));
}

// The creation of the process-wide manager announces a change when it finds a cloud-storage
// folder; an observer that asks for the shared manager then must get it, not wait for itself.
// Runs in a fresh process: the shared manager and the user's folders are made once per process.
TEST(SkipListManagerSharedTest, ObserverOfTheCreationAnnouncementReachesTheManager)
{
    // This style starts the test program again for the child process. A plain fork would inherit
    // whatever earlier tests had already set up in this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit status carries the result: 0 when the observer got the very manager that creation
    // returned and it holds the Dropbox folder, 4 when not, 3 when the watchdog thread gave up
    // after 20 seconds on a creation that waits for itself. The system root and the suite name
    // must be set before the first shared() call, which builds the manager from them. _Exit() runs
    // no destructors, hence the explicit dir.remove().
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            const QString home = dir.path() + QStringLiteral("/Users/me");
            QDir().mkpath(home + QStringLiteral("/Dropbox"));
            platform::SystemRoot::set(dir.path(), home);
            platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.test.skiplist.shared"));
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(20));
                std::_Exit(3); // stuck
            }).detach();
            std::shared_ptr<SkipListManager> seen;
            auto token = platform::NotificationCenter::defaultCenter().addObserver(
                AppNotification::SkipListChangedNotificationName(), {},
                [&](const platform::Notification &) { seen = SkipListManager::shared(); });
            const auto manager = SkipListManager::shared();
            const bool ok = seen == manager && manager->contains(home + QStringLiteral("/Dropbox"));
            dir.remove();
            std::_Exit(ok ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}
