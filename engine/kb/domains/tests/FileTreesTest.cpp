/*
 * Checks a cache that loads file trees through a factory passed by the caller, and a set of paths
 * that tells whether a given path lies inside or above those added. The cache is keyed by the
 * exact path text and the depth; callers of one key share a running load, different keys load in
 * parallel, and a null result is not kept. SimpleFilesTree cuts paths into standardised components
 * and answers from the outermost ones added. Its answers are also compared with a plain prefix
 * search over generated paths.
 */
#include "engine/kb/domains/FileTrees.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace purgo;

namespace {

// Records the key it was loaded with, so a caller handed the tree of another path can be noticed.
struct Tree
{
    QString path;
    qint64 deep;
};

} // namespace

// Follows the number of factory calls: 1 after the first load and its repeat, 2 with another
// depth, 3 with a trailing slash, still 3 for an absent path, and 4 after reset().
TEST(CachedFileTreeTest, LoadsEachKeyOncePerRun)
{
    CachedFileTreeOf<Tree> cache;
    int calls = 0;
    const auto factory = [&](const QString &path, qint64 deep) {
        ++calls;
        return std::make_shared<Tree>(Tree{path, deep});
    };
    const auto first = cache.cachedFileItemWithPath(QStringLiteral("/Library"), 2, factory);
    EXPECT_EQ(cache.cachedFileItemWithPath(QStringLiteral("/Library"), 2, factory), first);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(cache.cachedFileItemWithPath(QStringLiteral("/Library"), 3, factory), first) << "another depth loads again";
    EXPECT_EQ(calls, 2);
    EXPECT_NE(cache.cachedFileItemWithPath(QStringLiteral("/Library/"), 2, factory), first) << "paths are not normalised";
    EXPECT_EQ(cache.cachedFileItemWithPath(std::nullopt, 2, factory), nullptr);
    EXPECT_EQ(calls, 3);

    // first still owns the old tree, so the new one cannot reuse its address and the pointer
    // comparison below means something.
    cache.reset();
    EXPECT_NE(cache.cachedFileItemWithPath(QStringLiteral("/Library"), 2, factory), first);
    EXPECT_EQ(calls, 4);

    int nullCalls = 0;
    // Returns null as a failed load would; the cache must pass that on without remembering it.
    const auto failing = [&](const QString &, qint64) {
        ++nullCalls;
        return std::shared_ptr<Tree>();
    };
    EXPECT_EQ(cache.cachedFileItemWithPath(QStringLiteral("/Missing"), 1, failing), nullptr);
    EXPECT_EQ(cache.cachedFileItemWithPath(QStringLiteral("/Missing"), 1, failing), nullptr);
    EXPECT_EQ(nullCalls, 2) << "a failed load is tried again";
}

// Eight threads ask for one key, and the factory may run only once.
TEST(CachedFileTreeTest, ConcurrentCallersShareOneLoad)
{
    CachedFileTreeOf<Tree> cache;
    std::atomic<int> calls{0};
    const auto factory = [&](const QString &path, qint64 deep) {
        ++calls;
        // Keeps the load open long enough for other threads to arrive while it runs. One that
        // comes later finds the finished tree, so the expected count stays 1 either way.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::make_shared<Tree>(Tree{path, deep});
    };
    // One slot per thread, sized before the threads start, so the writes need no lock.
    std::vector<std::shared_ptr<Tree>> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { results[i] = cache.cachedFileItemWithPath(QStringLiteral("/Users"), 1, factory); });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(calls.load(), 1);
    for (const auto &result : results)
        EXPECT_EQ(result, results.front());
}

TEST(CachedFileTreeTest, DifferentFoldersLoadSideBySideAndEachKeyOnce)
{
    // Each folder's load waits until every other folder's load has begun: that happens only when
    // loads of different keys run at the same time (bounded, so that a serial cache fails rather
    // than hangs). Every caller of a key gets that key's one tree.
    const QStringList folders{QStringLiteral("/Library"), QStringLiteral("/Users/a/Library"), QStringLiteral("/Applications")};
    CachedFileTreeOf<Tree> cache;
    std::mutex lock;
    std::condition_variable changed;
    // Guarded by lock and never lowered, so once it has reached 3 later checks of the condition
    // pass at once.
    int begun = 0;
    std::atomic<int> calls{0};
    std::atomic<int> lonelyLoads{0};
    const auto factory = [&](const QString &path, qint64 deep) {
        ++calls;
        std::unique_lock guard(lock);
        ++begun;
        changed.notify_all();
        // wait_for gives up the lock while it waits, which lets the other loads enter and count
        // themselves. The third arrival brings begun to 3 and its notification frees the rest.
        // After ten seconds without that the condition is still false, and the load is counted as
        // lonely.
        if (!changed.wait_for(guard, std::chrono::seconds(10), [&] { return begun >= int(folders.size()); }))
            ++lonelyLoads;
        return std::make_shared<Tree>(Tree{path, deep});
    };
    constexpr int callersPerFolder = 4;
    // Three folders with four callers each make 12 slots. Slot i asks for folder i % 3, so slots
    // 0, 3, 6 and 9 all want /Library.
    std::vector<std::shared_ptr<Tree>> results(std::size_t(folders.size()) * callersPerFolder);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = cache.cachedFileItemWithPath(folders[qsizetype(i % folders.size())], 2, factory); });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(lonelyLoads.load(), 0) << "loads of different folders ran one after another";
    // Also guards the wait above: a folder loaded twice could raise begun to 3 too early, but
    // would show up here as a fourth call.
    EXPECT_EQ(calls.load(), folders.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        ASSERT_NE(results[i], nullptr);
        EXPECT_EQ(results[i]->path, folders[qsizetype(i % folders.size())]);
        // Slots 0 to 2 hold the first caller of each folder, and the other slots are compared with
        // them.
        EXPECT_EQ(results[i], results[i % folders.size()]) << "callers of one folder got different trees";
    }
}

// Brings two callers into a fixed order: the first sits in a load that will fail, the second
// arrives meanwhile with a factory that succeeds.
TEST(CachedFileTreeTest, ACallerWaitingForAFailedLoadLoadsItself)
{
    CachedFileTreeOf<Tree> cache;
    std::atomic<bool> firstStarted{false};
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    // Announces that it has started, then stays inside the load until the test lets it go.
    const auto failingSlowly = [&](const QString &, qint64) {
        ++calls;
        firstStarted = true;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::shared_ptr<Tree>();
    };
    const auto succeeding = [&](const QString &path, qint64 deep) {
        ++calls;
        return std::make_shared<Tree>(Tree{path, deep});
    };
    // Starts out non-null, so the null check at the end proves that the failed load really
    // assigned its result.
    std::shared_ptr<Tree> first = std::make_shared<Tree>();
    std::thread loader([&] { first = cache.cachedFileItemWithPath(QStringLiteral("/Library"), 1, failingSlowly); });
    // The second caller may start only when the first load is under way; otherwise it could become
    // the loader itself.
    while (!firstStarted.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::shared_ptr<Tree> second;
    std::thread waiter([&] { second = cache.cachedFileItemWithPath(QStringLiteral("/Library"), 1, succeeding); });
    // Gives the second thread time to reach the cache. A count still at 1 then shows that its
    // factory has not been run alongside the first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), 1) << "the second caller must wait for the load under way";
    // Must come before the joins, since the first load does not end until it is released.
    release = true;
    loader.join();
    waiter.join();
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(second, nullptr);
    // One call for the failed load and one for the waiter, which runs its own factory instead of
    // taking over the null.
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(cache.cachedFileItemWithPath(QStringLiteral("/Library"), 1, succeeding), second) << "the second load is kept";
}

// "Inside" means at or below an added path, "contain" means at or above one, and both compare
// whole components, so /a/bc is not inside /a/b.
TEST(SimpleFilesTreeTest, InsideAndContains)
{
    SimpleFilesTree tree(QStringLiteral("/Users/me"));
    tree.addWithPath(QStringLiteral("/a/b"));
    tree.addWithPath(QStringLiteral("/a/b/c"));
    EXPECT_TRUE(tree.isPathInsideAnyAdded(QStringLiteral("/a/b/c")));
    EXPECT_TRUE(tree.isPathInsideAnyAdded(QStringLiteral("/a/b")));
    EXPECT_FALSE(tree.isPathInsideAnyAdded(QStringLiteral("/a")));
    EXPECT_FALSE(tree.isPathInsideAnyAdded(QStringLiteral("/a/bc")));
    EXPECT_TRUE(tree.doesPathContainAnyAdded(QStringLiteral("/a")));
    EXPECT_TRUE(tree.doesPathContainAnyAdded(QStringLiteral("/a/b")));
    EXPECT_FALSE(tree.doesPathContainAnyAdded(QStringLiteral("/a/b/c"))) << "nothing was kept below /a/b";

    // The same paths in the other order: adding the outer path later removes the deeper one, so
    // the answers do not depend on the order of adding.
    SimpleFilesTree later(QStringLiteral("/Users/me"));
    later.addWithPath(QStringLiteral("/a/b/c"));
    later.addWithPath(QStringLiteral("/a/b"));
    EXPECT_FALSE(later.doesPathContainAnyAdded(QStringLiteral("/a/b/c"))) << "the deeper node was dropped";
    EXPECT_TRUE(later.isPathInsideAnyAdded(QStringLiteral("/a/b/c")));
}

TEST(SimpleFilesTreeTest, AnswersAsTheSetOfTheOutermostPathsAddedDoes)
{
    // Generated paths, clean and in need of standardising ("//", ".", "..", "~", a trailing
    // slash): the tree answers as the outermost of the standardised paths added would.
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral(".hidden"),
                            QStringLiteral("Foo.app"), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("")};
    // Fixed seeds repeat the same paths on each run, and the trace names the seed that failed.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Builds one to five components, sometimes led by "~" or ended by a slash. The first two
        // come from the five ordinary names; ".", ".." and the empty name can appear from the
        // third on, so paths have some depth before they are bent.
        const auto somePath = [&] {
            QString path = random() % 9 == 0 ? QStringLiteral("~") : QString();
            const int depth = 1 + int(random() % 5);
            for (int i = 0; i < depth; ++i)
                path += QLatin1Char('/') + names[qsizetype(random() % (i < 2 ? 5 : std::uint32_t(names.size())))];
            if (random() % 7 == 0)
                path += QLatin1Char('/');
            return path;
        };
        SimpleFilesTree tree(QStringLiteral("/Users/me"));
        std::vector<QStringList> added;
        for (int i = 0; i < 12; ++i) {
            const QString path = somePath();
            tree.addWithPath(path);
            // Stored as the tree itself splits them, so this test checks the answers and leaves
            // the splitting to the test below.
            added.push_back(tree.components(path));
        }
        // A path counts as a prefix of itself. The sizes are compared first because std::equal
        // would otherwise read past the end of the shorter path.
        const auto isPrefix = [](const QStringList &prefix, const QStringList &path) {
            return prefix.size() <= path.size() && std::equal(prefix.cbegin(), prefix.cend(), path.cbegin());
        };
        // Keeps the paths that have no other added path above them. Equal ones are excluded from
        // the search, or each path would rule itself out; duplicates stay and change no answer.
        std::vector<QStringList> outermost;
        for (const QStringList &candidate : added)
            if (std::none_of(added.cbegin(), added.cend(), [&](const QStringList &other) { return other != candidate && isPrefix(other, candidate); }))
                outermost.push_back(candidate);
        for (int i = 0; i < 60; ++i) {
            // Every third query is a path that was added, so exact hits are certain to occur. The
            // first component is "/", so joining gives "//a/b", and mid(1) takes the extra slash
            // off again.
            const QString path = i % 3 == 0 ? added[std::size_t(i / 3) % added.size()].join(QLatin1Char('/')).mid(1) : somePath();
            SCOPED_TRACE(path.toStdString());
            const QStringList parts = tree.components(path);
            EXPECT_EQ(tree.isPathInsideAnyAdded(path),
                      std::any_of(outermost.cbegin(), outermost.cend(), [&](const QStringList &m) { return isPrefix(m, parts); }));
            // The same search with the roles swapped: above, a kept path had to be a prefix of the
            // query; here the query has to be a prefix of a kept path.
            EXPECT_EQ(tree.doesPathContainAnyAdded(path),
                      std::any_of(outermost.cbegin(), outermost.cend(), [&](const QStringList &m) { return isPrefix(parts, m); }));
        }
    }
}

TEST(SimpleFilesTreeTest, PathsAreStandardised)
{
    SimpleFilesTree tree(QStringLiteral("/Users/me"));
    // The root is a component of its own. It tells an absolute path from a relative one, which is
    // what the last check relies on.
    EXPECT_EQ(tree.components(QStringLiteral("/Applications/Foo.app")),
              (QStringList{QStringLiteral("/"), QStringLiteral("Applications"), QStringLiteral("Foo.app")}));
    EXPECT_EQ(tree.components(QStringLiteral("/a/./b/")), tree.components(QStringLiteral("/a/b")));
    EXPECT_EQ(tree.components(QStringLiteral("/a/x/../b")), tree.components(QStringLiteral("/a/b")));
    // "~" stands for the home passed to the constructor, not for that of the account running the
    // test.
    EXPECT_EQ(tree.components(QStringLiteral("~/x")), tree.components(QStringLiteral("/Users/me/x")));
    EXPECT_TRUE(tree.components(QString()).isEmpty());

    // Added with "~" and a trailing slash, then asked for by its absolute spelling: both go
    // through the same standardising.
    tree.addWithPath(QStringLiteral("~/Applications/Tool.app/"));
    EXPECT_TRUE(tree.isPathInsideAnyAdded(QStringLiteral("/Users/me/Applications/Tool.app/Contents")));
    EXPECT_TRUE(tree.doesPathContainAnyAdded(QStringLiteral("/Users/./me")));
    EXPECT_FALSE(tree.isPathInsideAnyAdded(QStringLiteral("Users/me/Applications/Tool.app"))) << "relative is not absolute";
}
