#include "kb/domains/FileTrees.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace purgo;

namespace {

struct Tree
{
    QString path;
    qint64 deep;
};

} // namespace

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

    cache.reset();
    EXPECT_NE(cache.cachedFileItemWithPath(QStringLiteral("/Library"), 2, factory), first);
    EXPECT_EQ(calls, 4);

    int nullCalls = 0;
    const auto failing = [&](const QString &, qint64) {
        ++nullCalls;
        return std::shared_ptr<Tree>();
    };
    EXPECT_EQ(cache.cachedFileItemWithPath(QStringLiteral("/Missing"), 1, failing), nullptr);
    EXPECT_EQ(cache.cachedFileItemWithPath(QStringLiteral("/Missing"), 1, failing), nullptr);
    EXPECT_EQ(nullCalls, 2) << "a failed load is tried again";
}

TEST(CachedFileTreeTest, ConcurrentCallersShareOneLoad)
{
    CachedFileTreeOf<Tree> cache;
    std::atomic<int> calls{0};
    const auto factory = [&](const QString &path, qint64 deep) {
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::make_shared<Tree>(Tree{path, deep});
    };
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

    SimpleFilesTree later(QStringLiteral("/Users/me"));
    later.addWithPath(QStringLiteral("/a/b/c"));
    later.addWithPath(QStringLiteral("/a/b"));
    EXPECT_FALSE(later.doesPathContainAnyAdded(QStringLiteral("/a/b/c"))) << "the deeper node was dropped";
    EXPECT_TRUE(later.isPathInsideAnyAdded(QStringLiteral("/a/b/c")));
}

TEST(SimpleFilesTreeTest, PathsAreStandardised)
{
    SimpleFilesTree tree(QStringLiteral("/Users/me"));
    EXPECT_EQ(tree.components(QStringLiteral("/Applications/Foo.app")),
              (QStringList{QStringLiteral("/"), QStringLiteral("Applications"), QStringLiteral("Foo.app")}));
    EXPECT_EQ(tree.components(QStringLiteral("/a/./b/")), tree.components(QStringLiteral("/a/b")));
    EXPECT_EQ(tree.components(QStringLiteral("/a/x/../b")), tree.components(QStringLiteral("/a/b")));
    EXPECT_EQ(tree.components(QStringLiteral("~/x")), tree.components(QStringLiteral("/Users/me/x")));
    EXPECT_TRUE(tree.components(QString()).isEmpty());

    tree.addWithPath(QStringLiteral("~/Applications/Tool.app/"));
    EXPECT_TRUE(tree.isPathInsideAnyAdded(QStringLiteral("/Users/me/Applications/Tool.app/Contents")));
    EXPECT_TRUE(tree.doesPathContainAnyAdded(QStringLiteral("/Users/./me")));
    EXPECT_FALSE(tree.isPathInsideAnyAdded(QStringLiteral("Users/me/Applications/Tool.app"))) << "relative is not absolute";
}
