/*
 * Exercises locking, disjoint sets, list and text helpers and app metadata lookups in small tests
 * that share no state, so their order does not matter. The typed lock test runs one body against
 * three lock types and asks other threads whether the lock is free. The table tests walk rows of
 * input and expected result, and name the row in each failure message.
 */
#include "foundation/base/BundleInfo.h"
#include "foundation/base/Locks.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/UnionFind.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace purgo {
namespace {

// Empty on purpose: the fixture only carries the lock type, which the test body sees as TypeParam.
template<typename Lock>
class PerformLockedTest : public ::testing::Test
{
};
using LockTypes = ::testing::Types<NSLock, NSRecursiveLock, LockBasedOnDispatchSemaphore>;
TYPED_TEST_SUITE(PerformLockedTest, LockTypes);

TYPED_TEST(PerformLockedTest, ReturnsResultAndReleasesTheLockEvenWhenTheClosureFails)
{
    TypeParam lock;
    EXPECT_EQ(performLocked(lock, [] { return 42; }), 42);

    bool heldInside = false;
    // The closure never returns normally, so its int result is spelled out to keep it
    // value-returning like the call above.
    EXPECT_THROW(performLocked(lock, [&]() -> int {
                     // Another thread cannot take the lock while the closure runs.
                     std::thread probe([&] {
                         // A recursive lock lets its holder in again, so asking from the thread
                         // that runs the closure would prove nothing.
                         heldInside = !lock.try_lock();
                         if (!heldInside)
                             lock.unlock();
                     });
                     // Joined before the throw: destroying a joinable std::thread ends the
                     // process, and the probe still writes to heldInside by reference.
                     probe.join();
                     throw std::runtime_error("failed");
                 }),
                 std::runtime_error);
    EXPECT_TRUE(heldInside);

    // Free afterwards: another thread can take it.
    bool takenAfter = false;
    // Again a separate thread, because a recursive lock that was left held could still be retaken
    // by this one.
    std::thread taker([&] {
        takenAfter = lock.try_lock();
        if (takenAfter)
            lock.unlock();
    });
    taker.join();
    EXPECT_TRUE(takenAfter);
}

TEST(LockBasedOnDispatchSemaphoreTest, IsNotReentrantAndMayBeReleasedByAnotherThread)
{
    LockBasedOnDispatchSemaphore lock;
    lock.lock();
    EXPECT_FALSE(lock.try_lock()); // a second take on the same thread would wait
    // The release comes from a thread that never took the lock. A mutex demands its owner here; a
    // semaphore does not.
    std::thread other([&] { lock.unlock(); });
    other.join();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(UnionFindTest, JoinsSetsAndTreatsOutOfRangeIndexesAsElementZero)
{
    TQUnionFind uf(5);
    uf.unite(1, 2);
    uf.unite(3, 4);
    // Joins {1, 2} and {3, 4} through one member of each, giving {1, 2, 3, 4} and leaving 0 alone.
    uf.unite(2, 4);
    EXPECT_TRUE(uf.connected(1, 3));
    EXPECT_TRUE(uf.connected(4, 1));
    EXPECT_FALSE(uf.connected(0, 1));
    // Valid indexes are 0 to 4. Since 7 and -1 both resolve to 0, a caller cannot tell a bad index
    // from element 0 by the result.
    EXPECT_EQ(uf.find(7), 0);
    EXPECT_EQ(uf.find(-1), 0);
    EXPECT_TRUE(uf.connected(-3, 0));

    // Equal ranks: the first argument's root wins.
    TQUnionFind tie(2);
    tie.unite(1, 0);
    EXPECT_EQ(tie.find(0), 1);
}

TEST(UnionFindTest, EmptyAndLongChains)
{
    TQUnionFind empty(0);
    empty.unite(0, 1); // does nothing, does not crash
    EXPECT_EQ(empty.find(0), 0);
    // Both indexes are out of range and resolve to 0, so even an empty structure reports them as
    // connected.
    EXPECT_TRUE(empty.connected(0, 1));

    // A long chain must not exhaust the stack in find().
    constexpr qsizetype n = 200000;
    TQUnionFind chain(n);
    // Links neighbours only, so 0 and 199999 are connected solely through all 199999 unions.
    for (qsizetype i = 1; i < n; ++i)
        chain.unite(i, i - 1);
    EXPECT_TRUE(chain.connected(0, n - 1));
}

TEST(SmallUtilitiesTest, ElementAtAndSharedArrays)
{
    const QList<int> list{10, 20, 30};
    EXPECT_EQ(elementAt(list, 0), 10);
    EXPECT_EQ(elementAt(list, 2), 30);
    // -1 and 3 sit just outside the valid range 0 to 2, and give an empty optional instead of an
    // out-of-bounds access.
    EXPECT_EQ(elementAt(list, -1), std::nullopt);
    EXPECT_EQ(elementAt(list, 3), std::nullopt);

    auto shared = std::make_shared<ArrayRef<QString>>(QStringList{QStringLiteral("a")});
    // Copies the pointer, not the array. A copied QStringList would detach on the append and leave
    // the first owner with "a" alone.
    auto otherOwner = shared;
    otherOwner->source.append(QStringLiteral("b"));
    EXPECT_EQ(shared->source, QStringList({QStringLiteral("a"), QStringLiteral("b")}));

    const AttributedString plain = EmptyAttributedStringGenerator::make(QStringLiteral("Hello"));
    EXPECT_EQ(plain.string, QStringLiteral("Hello"));
    EXPECT_TRUE(plain.runs.isEmpty());
}

TEST(PrepareStringTest, InsertedTextsCanNeitherOpenNorCloseATag)
{
    // Only & and < are replaced; > may stay, as it closes nothing without a <. The & of a new &lt;
    // must not be escaped again: "<b>" becomes "&lt;b>", not "&amp;lt;b>".
    const struct
    {
        const char *text;
        const char *prepared;
    } rows[] = {
        {"Notes", "Notes"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"<b>bold</b>", "&lt;b>bold&lt;/b>"},
        {"&lt;", "&amp;lt;"}, // an escape already in the name stays visible as typed
        {"a > b", "a > b"},
        {"<a href=x>&</a>", "&lt;a href=x>&amp;&lt;/a>"},
        {"", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(prepareString(QString::fromUtf8(row.text)), QString::fromUtf8(row.prepared));
    }
}

TEST(BundleInfoTest, ReadsStringsOnly)
{
    // CFBundleVersion is a number on purpose. QVariant could convert 42 to "42", so an empty
    // result shows that the stored type decides, not whether it converts.
    const QVariantMap info{{QStringLiteral("CFBundleName"), QStringLiteral("Notes")},
                           {QStringLiteral("CFBundleVersion"), 42},
                           {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("12.3.1")}};
    EXPECT_EQ(bundleinfo::bundleName(info), QStringLiteral("Notes"));
    // The key is given without its CFBundle prefix and still finds CFBundleName.
    EXPECT_EQ(bundleinfo::infoString(info, QStringLiteral("Name")), QStringLiteral("Notes"));
    EXPECT_EQ(bundleinfo::bundleVersion(info), std::nullopt); // a number, not a string
    EXPECT_EQ(bundleinfo::shortVersionString(info), QStringLiteral("12.3.1"));
    EXPECT_EQ(bundleinfo::bundleIdentifier(info), std::nullopt);
}

TEST(BundleInfoTest, MajorVersion)
{
    // The whole text before the first dot must be a signed 64-bit number. "+3.1" gives 3, ".5" has
    // nothing before the dot, " 12.1" fails because the space is not skipped, and twenty nines
    // exceed the limit of about 9.2e18.
    const struct
    {
        const char *name;
        QVariant shortVersion;
        std::optional<qint64> expected;
    } rows[] = {
        {"dotted", QStringLiteral("12.3.1"), 12},
        {"no dot", QStringLiteral("7"), 7},
        {"plus sign", QStringLiteral("+3.1"), 3},
        {"minus sign", QStringLiteral("-2.0"), -2},
        {"word", QStringLiteral("beta"), std::nullopt},
        {"leading dot", QStringLiteral(".5"), std::nullopt},
        {"sign only", QStringLiteral("+.1"), std::nullopt},
        {"trailing letters", QStringLiteral("12b.1"), std::nullopt},
        {"space", QStringLiteral(" 12.1"), std::nullopt},
        {"overflow", QStringLiteral("99999999999999999999.1"), std::nullopt},
        {"not a string", 12, std::nullopt},
        {"absent", QVariant(), std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QVariantMap info;
        // An invalid QVariant stands for a missing key, so nothing is inserted for that row.
        if (row.shortVersion.isValid())
            info.insert(QStringLiteral("CFBundleShortVersionString"), row.shortVersion);
        EXPECT_EQ(bundleinfo::majorVersion(info), row.expected);
    }
}

TEST(BundleInfoTest, EditionWordIsCutOnlyWhenItEndsALongerName)
{
    // The cut removes one space and the word after it, in the tested spellings, and only if a name
    // remains. " Pro" would become empty and stays whole; "Notes Pro Pro" loses just the last
    // word.
    const struct
    {
        QString name;
        QString expected;
    } rows[] = {
        {QStringLiteral("Notes Pro"), QStringLiteral("Notes")},
        {QStringLiteral("Notes PRO"), QStringLiteral("Notes")},
        {QStringLiteral("Notes pro"), QStringLiteral("Notes")},
        {QStringLiteral("Pro"), QStringLiteral("Pro")},
        {QStringLiteral(" Pro"), QStringLiteral(" Pro")},
        {QStringLiteral("Notes Professional"), QStringLiteral("Notes Professional")},
        {QStringLiteral("NotesPro"), QStringLiteral("NotesPro")},
        {QStringLiteral("Notes Pro Pro"), QStringLiteral("Notes Pro")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(bundleinfo::appNameWithRemovedProSuffix({{QStringLiteral("CFBundleName"), row.name}}),
                  row.expected);
    }
    // Without a bundle name the result is an empty optional, not an empty string.
    EXPECT_EQ(bundleinfo::appNameWithRemovedProSuffix({}), std::nullopt);
}

} // namespace
} // namespace purgo
