/*
 * Tests the cache of display names, the platform's rule for such names, the string operations on
 * paths and the JSON conversion. For the cache, the fixture supplies the lookup, the time-limited
 * runner and the clock; these count, record or refuse as a test asks, so time-outs and retry
 * periods are exact and need no waiting. The other tests compare fixed inputs with expected
 * results.
 */
#include "foundation/base/DisplayNameCacher.h"
#include "foundation/base/Json.h"
#include "foundation/base/PathUtilities.h"

#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

// Supplies what a cacher depends on. The closures capture the fixture, so a cacher must not
// outlive it; each one here is a local of its test body.
class DisplayNameTest : public ::testing::Test
{
protected:
    DisplayNameCacher::Lookup lookup()
    {
        // The prefix tells a looked-up name from a fallback, which is the bare last component, and
        // the counter tells a new lookup from a cached answer.
        return [this](const QString &path) {
            ++m_lookups;
            return QStringLiteral("Name of ") + path;
        };
    }
    /// A runner that reports a time-out while `m_timeOut` is set, and records the identifiers.
    DisplayNameCacher::BoundedRunner runner()
    {
        return [this](double maxTime, const QString &identifier, std::function<QString()> work) -> std::optional<QString> {
            m_maxTimes.append(maxTime);
            // The flag alone decides on a time-out, not the time taken. `work` is then not run at
            // all, so `m_lookups` stays as it was.
            if (m_timeOut) {
                m_overruns.append(QStringLiteral("LimitedTimePerformer::") + identifier);
                return std::nullopt;
            }
            return work();
        };
    }

    // Atomic because one test looks names up on four threads at once. That test passes no runner,
    // so the plain members below, which the runner writes, are not shared between threads.
    std::atomic<int> m_lookups{0};
    bool m_timeOut = false;
    QList<double> m_maxTimes;
    QStringList m_overruns;
    // Stands still until a test advances it, so a retry period ends at an exact millisecond.
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
};

TEST_F(DisplayNameTest, LooksUpOncePerPathWithAOneMillisecondLimit)
{
    DisplayNameCacher cacher(lookup(), runner(), m_clock);
    EXPECT_EQ(cacher.displayNameAtPath("/Applications/Notes.app"), QStringLiteral("Name of /Applications/Notes.app"));
    EXPECT_EQ(cacher.displayNameAtPath("/Applications/Notes.app"), QStringLiteral("Name of /Applications/Notes.app"));
    EXPECT_EQ(m_lookups, 1);
    // The limit is in seconds. The single entry also shows that the second, cached answer did not
    // go through the runner.
    EXPECT_EQ(m_maxTimes, QList<double>({0.001}));
}

TEST_F(DisplayNameTest, SimplifiedNamesAreTheLastComponentAndNotCached)
{
    DisplayNameCacher cacher(lookup(), runner(), m_clock);
    cacher.setUseSimplified(true);
    EXPECT_EQ(cacher.displayNameAtPath("/Users/ann/Documents/"), QStringLiteral("Documents"));
    EXPECT_EQ(m_lookups, 0);
    // A simplified name must leave no entry behind, or the question after the switch back would be
    // answered with "Documents" instead of the full name.
    EXPECT_FALSE(cacher.isCached("/Users/ann/Documents/"));
    cacher.setUseSimplified(false);
    EXPECT_EQ(cacher.displayNameAtPath("/Users/ann/Documents/"), QStringLiteral("Name of /Users/ann/Documents/"));
}

TEST_F(DisplayNameTest, ATimedOutLookupFallsBackAndIsTriedAgainLater)
{
    DisplayNameCacher cacher(lookup(), runner(), m_clock);
    m_timeOut = true;
    const QString path = QStringLiteral("/Volumes/Slow Disk/Folder");
    EXPECT_EQ(cacher.displayNameAtPath(path), QStringLiteral("Folder"));
    // The part up to "::" is added by the fixture's runner; the cacher supplies the rest, path
    // included.
    EXPECT_EQ(m_overruns, QStringList({"LimitedTimePerformer::DisplayNameCacher failed to get at path: " + path}));
    EXPECT_FALSE(cacher.isCached(path));

    // Within the retry period the fallback is answered without asking the system again.
    m_timeOut = false;
    m_clock->advance(DisplayNameCacher::RetryAfterMs - 1);
    EXPECT_EQ(cacher.displayNameAtPath(path), QStringLiteral("Folder"));
    // The runner would succeed by now, so a call to it would show as a second entry here.
    EXPECT_EQ(m_maxTimes.size(), 1);

    // The time elapsed is now exactly `RetryAfterMs`, which already counts as over.
    m_clock->advance(1);
    EXPECT_EQ(cacher.displayNameAtPath(path), QStringLiteral("Name of ") + path);
    EXPECT_TRUE(cacher.isCached(path));
}

TEST_F(DisplayNameTest, WithoutARunnerTheLookupRunsInlineAndManyThreadsAgree)
{
    DisplayNameCacher cacher(lookup(), {}, m_clock);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // A hundred rounds over ten paths: each thread asks for each path ten times, and the
            // threads meet on the same keys.
            for (int i = 0; i < 100; ++i) {
                const QString path = QStringLiteral("/p/%1").arg(i % 10);
                if (cacher.displayNameAtPath(path) != QStringLiteral("Name of ") + path)
                    ++wrong;
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    // 400 questions, ten lookups: threads that meet on a path not yet cached must not each look it
    // up.
    EXPECT_EQ(m_lookups, 10);
}

TEST(PlatformDisplayNameTest, HidesApplicationExtensionAndLocalisedSuffix)
{
    EXPECT_EQ(DisplayNameCacher::platformDisplayName("/Applications/Notes.app"), QStringLiteral("Notes"));
    EXPECT_EQ(DisplayNameCacher::platformDisplayName("/Applications/Utilities.localized/"), QStringLiteral("Utilities"));
    // An ordinary extension stays part of the name; ".app" and ".localized" are hidden.
    EXPECT_EQ(DisplayNameCacher::platformDisplayName("/Users/ann/report.pdf"), QStringLiteral("report.pdf"));
    // Hiding the extension would leave nothing, so the name stays whole.
    EXPECT_EQ(DisplayNameCacher::platformDisplayName("/x/.app"), QStringLiteral(".app"));
}

TEST(PathUtilitiesTest, PathStringOperations)
{
    using namespace pathutil;
    // One row per shape of path. Doubled and trailing separators add no component, the root is its
    // own last component and its own parent, and a dot at the start or the end of a name begins no
    // extension.
    const struct
    {
        const char *path;
        const char *last;
        const char *deleting;
        const char *extension;
        const char *withoutExtension;
        // The leading "/" counts as a component: "/tmp/scratch.tiff" has three, "/", "tmp" and
        // "scratch.tiff".
        qsizetype components;
    } rows[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "/tmp", "tiff", "scratch", 3},
        {"/tmp/lock/", "lock", "/tmp", "", "lock", 3},
        {"/tmp//double", "double", "/tmp", "", "double", 3},
        {"/", "/", "/", "", "/", 1},
        {"scratch", "scratch", "", "", "scratch", 1},
        {"a/b.tar.gz", "b.tar.gz", "a", "gz", "b.tar", 2},
        {"/a/.hidden", ".hidden", "/a", "", ".hidden", 3},
        {"/a/file.", "file.", "/a", "", "file.", 3},
        {"", "", "", "", "", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        const QString path = QString::fromUtf8(row.path);
        EXPECT_EQ(lastPathComponent(path), QString::fromUtf8(row.last));
        EXPECT_EQ(deletingLastPathComponent(path), QString::fromUtf8(row.deleting));
        EXPECT_EQ(pathExtension(path), QString::fromUtf8(row.extension));
        EXPECT_EQ(fileNameWithoutExtension(path), QString::fromUtf8(row.withoutExtension));
        EXPECT_EQ(pathComponentsCount(path), row.components);
    }
    EXPECT_EQ(pathComponents("/Users/ann/x"), QStringList({"/", "Users", "ann", "x"}));
    EXPECT_EQ(pathComponents("a/b"), QStringList({"a", "b"}));
    EXPECT_EQ(appendingPathComponent("/tmp", "x"), QStringLiteral("/tmp/x"));
    // One separator joins the parts, even when both sides bring their own.
    EXPECT_EQ(appendingPathComponent("/tmp/", "/x"), QStringLiteral("/tmp/x"));
    EXPECT_EQ(appendingPathComponent("/", "x"), QStringLiteral("/x"));
    EXPECT_EQ(appendingPathComponent("", "x"), QStringLiteral("x"));
    EXPECT_EQ(appendingPathComponent("/tmp", ""), QStringLiteral("/tmp"));
    EXPECT_EQ(deletingPathExtension("/a/b.tar.gz"), QStringLiteral("/a/b.tar"));
    // The dot belongs to the folder, not to the last component, so nothing is cut off.
    EXPECT_EQ(deletingPathExtension("/a.b/c"), QStringLiteral("/a.b/c"));
}

// Has the two members the JSON helpers work with: `toJson`, and a static `fromJson` that answers
// nothing for a value it cannot read.
struct Item
{
    QString name;
    qint64 size = 0;
    QJsonValue toJson() const { return QJsonObject{{"name", name}, {"size", size}}; }
    static std::optional<Item> fromJson(const QJsonValue &j)
    {
        if (!j.isObject() || !j["name"].isString() || !j["size"].isDouble())
            return std::nullopt;
        return Item{j["name"].toString(), qint64(j["size"].toDouble())};
    }
};

TEST(JsonTest, EncodeAndDecode)
{
    const std::optional<QString> text = json::jsonString(Item{QStringLiteral("a \"quoted\" ü"), 12});
    ASSERT_TRUE(text.has_value());
    const std::optional<Item> back = json::decode<Item>(*text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, QStringLiteral("a \"quoted\" ü"));
    EXPECT_EQ(back->size, 12);

    EXPECT_EQ(json::jsonString(true), QStringLiteral("true"));
    EXPECT_EQ(json::jsonString(QStringList{"x", "y"}), QStringLiteral("[\"x\",\"y\"]"));
    EXPECT_EQ(json::decode<int>(QByteArray("42")), 42);
    // A fraction is refused for an integer, not cut down to 4.
    EXPECT_EQ(json::decode<int>(QByteArray("4.5")), std::nullopt);
    EXPECT_EQ(json::decode<QString>(QByteArray("\"s\"")), QStringLiteral("s"));
    // JSON has no notation for infinity, so encoding gives nothing.
    EXPECT_EQ(json::jsonString(qInf()), std::nullopt);
    // Not all of these are broken JSON: "null" and the object with a number as its name parse
    // well, but `fromJson` refuses them. "1],[2" put between brackets would read "[1],[2]", which
    // is two values, not one.
    for (const char *bad : {"", "{", "[1] [2]", "1],[2", "{\"name\":1,\"size\":2}", "null"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(json::decode<Item>(QByteArray(bad)).has_value());
    }
}

} // namespace
} // namespace purgo
