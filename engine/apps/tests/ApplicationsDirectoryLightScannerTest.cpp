/*
 * Checks the scanner that collects applications lying directly in the system and user Applications
 * folders, along with its notifications. The platform root and home are redirected into a
 * temporary folder, where the tests write small bundles before they ask for a rescan. A rescan
 * finishes asynchronously, so a helper runs the event loop until the listener's count has grown,
 * and only then are the collected paths read. The tests cover filtering, the limit notice, a
 * folder that cannot be listed, and requests that share one rescan.
 */
#include "engine/apps/ApplicationsDirectoryLightScanner.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace purgo;

namespace {

// Counts notifications instead of noting that one came, so that a test can tell a single report
// from a repeated one.
class Listener final : public ApplicationsDirectoryLightScannerListener
{
public:
    void onLightScannerDidFinish(ApplicationsDirectoryLightScanner &) override { ++finished; }
    void onLightScannerDidReachAppsLimit(ApplicationsDirectoryLightScanner &) override { ++limits; }
    int finished = 0;
    int limits = 0;
};

class LightScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        m_home = m_root + QStringLiteral("/Users/tester");
        QDir().mkpath(m_home + QStringLiteral("/Applications"));
        QDir().mkpath(m_root + QStringLiteral("/Applications"));
        // The redirection holds for the whole process, which is why TearDown resets it; it has to
        // be in place before a scanner looks for its folders.
        platform::SystemRoot::set(m_root, m_home);
    }
    void TearDown() override { platform::SystemRoot::reset(); }

    // Writes a minimal bundle and returns its path. An invalid variant leaves the identifier key
    // out altogether, while a number such as 42 writes the key with the wrong type.
    QString app(const QString &folder, const QString &name, const QVariant &identifier)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
        QVariantMap info;
        if (identifier.isValid())
            info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        return path;
    }
    QString systemApps() const { return m_root + QStringLiteral("/Applications"); }
    QString userApps() const { return m_home + QStringLiteral("/Applications"); }

    /// Rescans and waits until the finished notification reached `listener`.
    void rescan(const std::shared_ptr<ApplicationsDirectoryLightScanner> &scanner, const std::shared_ptr<Listener> &listener)
    {
        // Read before the request is made; read afterwards, it could already include the awaited
        // report, and the wait would run into its time limit.
        const int before = listener->finished;
        std::atomic<bool> completed{false};
        scanner->rescanWithCompletion([&] { completed = true; });
        // qWaitFor keeps the event loop running, so notifications posted to this thread can
        // arrive. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener->finished > before; }, 10000));
        EXPECT_TRUE(completed.load());
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

TEST_F(LightScannerTest, CollectsTopLevelApplicationsOfBothFolders)
{
    // The first three must be collected, the odd name with its line break and quotes included. The
    // others each miss one condition: an identifier under com.apple, none at all, one that is not
    // a string, a hidden name, a deeper folder, and a plain file.
    const QString notes = app(systemApps(), QStringLiteral("Notes.app"), QStringLiteral("com.acme.notes"));
    const QString upper = app(userApps(), QStringLiteral("LOUD.APP"), QStringLiteral("com.acme.loud"));
    const QString odd = app(userApps(), QStringLiteral("New\nLine \"Ü\" $x.app"), QStringLiteral("com.acme.odd"));
    app(systemApps(), QStringLiteral("Safari.app"), QStringLiteral("com.apple.Safari"));
    app(systemApps(), QStringLiteral("NoId.app"), {});
    app(systemApps(), QStringLiteral("Numeric.app"), 42);
    app(systemApps(), QStringLiteral(".Hidden.app"), QStringLiteral("com.acme.hidden"));
    app(systemApps() + QStringLiteral("/Utilities"), QStringLiteral("Deep.app"), QStringLiteral("com.acme.deep"));
    purgo::test::writeFile(systemApps() + QStringLiteral("/Fake.app"), "not a folder");

    auto scanner = ApplicationsDirectoryLightScanner::make();
    EXPECT_FALSE(scanner->getRandomPath());
    auto listener = std::make_shared<Listener>();
    scanner->addWithListener(listener);
    EXPECT_EQ(listener->finished, 0) << "nothing is loaded before the first rescan";
    rescan(scanner, listener);

    QStringList paths = scanner->getApplicationsPaths();
    // Sorted because the order of collection is not under test. The expected list follows the
    // paths: Applications comes before Users, and within the user folder LOUD before New.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{notes, upper, odd}));
    EXPECT_TRUE(paths.contains(*scanner->getRandomPath()));
    EXPECT_TRUE(scanner->isDataLoaded());

    // A listener added later hears at once, in the call.
    auto late = std::make_shared<Listener>();
    scanner->addWithListener(late);
    EXPECT_EQ(late->finished, 1);

    // A rescan replaces the collection.
    QDir(notes).removeRecursively();
    rescan(scanner, listener);
    QStringList after = scanner->getApplicationsPaths();
    after.sort();
    EXPECT_EQ(after, (QStringList{upper, odd}));
}

TEST_F(LightScannerTest, LimitIsAnnouncedOnceWhenTheFifteenthIsFound)
{
    // Even numbers go to the user folder and odd ones to the system folder, seven each, so the
    // limit can only be reached by counting both folders together.
    for (int i = 0; i < 14; ++i)
        app(i % 2 ? systemApps() : userApps(), QStringLiteral("App%1.app").arg(i), QStringLiteral("com.acme.app%1").arg(i));
    auto scanner = ApplicationsDirectoryLightScanner::make();
    auto listener = std::make_shared<Listener>();
    scanner->addWithListener(listener);
    rescan(scanner, listener);
    // Gives a limit notice that arrives after the finished report time to show up before the count
    // is checked.
    QTest::qWait(50);
    EXPECT_EQ(listener->limits, 0);

    // Adds 26 more for a total of 40. The limit is passed at the fifteenth, and the 25 that follow
    // must neither repeat the notice nor be left out of the collection.
    for (int i = 14; i < 40; ++i)
        app(i % 2 ? systemApps() : userApps(), QStringLiteral("App%1.app").arg(i), QStringLiteral("com.acme.app%1").arg(i));
    rescan(scanner, listener);
    QTest::qWait(50);
    EXPECT_EQ(listener->limits, 1);
    EXPECT_EQ(scanner->getApplicationsPaths().size(), 40);

    // Random picks avoid the last twenty while others remain.
    QSet<QString> recent;
    // Before the last of these picks 19 paths are recent and 21 are still free, so twenty picks
    // must give twenty different paths.
    for (int i = 0; i < 20; ++i)
        recent.insert(*scanner->getRandomPath());
    EXPECT_EQ(recent.size(), 20);
}

TEST_F(LightScannerTest, AFolderThatCannotBeListedContributesNothing)
{
    const QString notes = app(systemApps(), QStringLiteral("Notes.app"), QStringLiteral("com.acme.notes"));
    // A file in place of the folder makes listing fail for any user, whereas removed permissions
    // would not stop an administrator.
    ASSERT_TRUE(QDir(userApps()).removeRecursively());
    purgo::test::writeFile(userApps(), "a file where the folder should be");
    auto scanner = ApplicationsDirectoryLightScanner::make();
    auto listener = std::make_shared<Listener>();
    scanner->addWithListener(listener);
    rescan(scanner, listener);
    EXPECT_EQ(scanner->getApplicationsPaths(), QStringList{notes});
}

TEST_F(LightScannerTest, ARescanAskedForWhileAnotherWaitsJoinsIt)
{
    const QString notes = app(systemApps(), QStringLiteral("Notes.app"), QStringLiteral("com.acme.notes"));
    auto scanner = ApplicationsDirectoryLightScanner::make();
    auto listener = std::make_shared<Listener>();
    scanner->addWithListener(listener);

    // The first rescan's completion holds the queue while two more are asked for: the second
    // waits for the queue, the third joins it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> completed{0};
    std::atomic<bool> holding{false};
    scanner->rescanWithCompletion([&, released] {
        holding = true;
        released.wait();
        ++completed;
    });
    // Once the completion is running, the first rescan has done its collecting. The application
    // created next can therefore appear only through a later rescan, and the next request cannot
    // be taken for part of the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding.load(); }, 10000));
    const QString later = app(userApps(), QStringLiteral("Later.app"), QStringLiteral("com.acme.later"));
    scanner->rescanWithCompletion([&] { ++completed; });
    scanner->rescanWithCompletion([&] { ++completed; });
    release.set_value();
    // Three completions but two reports: one for the first rescan and one for the pair that shared
    // the second. Waiting for all three also keeps the captured local variables alive until the
    // last completion has used them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed == 3 && listener->finished == 2; }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(listener->finished, 2) << "one report for the joined requests";
    QStringList paths = scanner->getApplicationsPaths();
    paths.sort();
    EXPECT_EQ(paths, (QStringList{notes, later})) << "the joined rescan ran after both were asked for";
    EXPECT_NE(scanner->bundleAtPath(later), nullptr);
    EXPECT_EQ(scanner->bundleAtPath(later)->bundleIdentifier(), QStringLiteral("com.acme.later"));

    // Once the queue is free a request gets a rescan of its own.
    rescan(scanner, listener);
    // Two reports came before, so three shows that this request was neither joined to the finished
    // rescan nor dropped.
    EXPECT_EQ(listener->finished, 3);
}

} // namespace
