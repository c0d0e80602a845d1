/*
 * Checks the on-disk cache of fetched update documents through its public calls and through the
 * files it leaves behind. Each test saves and reads entries in a cache folder below the fixture's
 * home, while a hand-moved clock decides how old an entry appears. The folder provider is static
 * state shared by all cache objects, so the fixture installs it before a test and clears it
 * afterwards. The tests cover expiry, separate kinds, damaged entries, unusable names and a
 * missing folder.
 */
#include "platform/Clock.h"
#include "engine/updates-discovery/UpdateInfoCacheManager.h"

#include "platform/SystemRoot.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using CacheKind = UpdateInfoCacheManager::DataSourceType;

class DocumentCacheTest : public test::UpdatesFixture
{
protected:
    // The base fixture goes first because m_folder is built from m_home.
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        // The clock starts at the real time because an entry's age is counted from its file's
        // creation, which the file system stamps with real time.
        m_clock = std::make_shared<platform::ManualClock>(QDateTime::currentDateTimeUtc());
        m_folder = m_home + QStringLiteral("/Library/Caches/com.example.updates-test/UpdaterCache");
        // The lambda holds its own copy of the path, so it does not depend on the fixture's
        // lifetime.
        UpdateInfoCacheManager::setCacheFolderProviderForTesting([folder = m_folder] { return folder; });
    }
    // Without the reset, the provider would stay in force for later tests in the same process.
    void TearDown() override
    {
        UpdateInfoCacheManager::setCacheFolderProviderForTesting(nullptr);
        UpdatesFixture::TearDown();
    }

    // Shared with the cache under test, so moving it here changes the time the cache sees.
    std::shared_ptr<platform::ManualClock> m_clock;
    QString m_folder;
};

TEST_F(DocumentCacheTest, EntriesLiveThreeHoursFromTheirLastSave)
{
    UpdateInfoCacheManager cache(m_clock);
    cache.save("feed", QStringLiteral("https_example_latest"), CacheKind::electron);
    ASSERT_TRUE(QFileInfo::exists(m_folder + QStringLiteral("/https_example_latest_el")));

    // This call takes milliseconds, while addSecs below takes seconds.
    m_clock->advance((3 * 3600 - 60) * 1000); // 2 h 59 min
    EXPECT_EQ(cache.cachedData(QStringLiteral("https_example_latest"), CacheKind::electron), QByteArray("feed"));

    // Saving again restarts the age: the clock is moved back to the new file's birth.
    cache.save("feed 2", QStringLiteral("https_example_latest"), CacheKind::electron);
    m_clock->setNow(QDateTime::currentDateTimeUtc().addSecs(3 * 3600 - 60));
    EXPECT_EQ(cache.cachedData(QStringLiteral("https_example_latest"), CacheKind::electron), QByteArray("feed 2"));

    // 10801 seconds is one past the limit of 10800. The file was created no later than the real
    // time read here, so its age is at least that.
    m_clock->setNow(QDateTime::currentDateTimeUtc().addSecs(3 * 3600 + 1));
    EXPECT_EQ(cache.cachedData(QStringLiteral("https_example_latest"), CacheKind::electron), std::nullopt);
    // The expired read itself removes the file; no separate cleanup is called.
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("/https_example_latest_el"))) << "an old entry is deleted";
}

TEST_F(DocumentCacheTest, KindsAreSeparateEntriesAndParseOnlyFromRawValues)
{
    UpdateInfoCacheManager cache(m_clock);
    // Both saves use one key; the kind's suffix keeps them apart on disk, as key_el and key_sq.
    cache.save("electron", QStringLiteral("key"), CacheKind::electron);
    cache.save("squirrel", QStringLiteral("key"), CacheKind::squirrel);
    EXPECT_EQ(cache.cachedData(QStringLiteral("key"), CacheKind::electron), QByteArray("electron"));
    EXPECT_EQ(cache.cachedData(QStringLiteral("key"), CacheKind::squirrel), QByteArray("squirrel"));
    EXPECT_EQ(cache.cachedData(QStringLiteral("key"), CacheKind::brew), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(m_folder + QStringLiteral("/key_sq")));

    // The match is exact and case-sensitive: the file suffixes are accepted, but a spelled-out
    // kind, capitals and a null string give no kind.
    const std::vector<std::pair<QString, std::optional<CacheKind>>> rows{
        {QStringLiteral("br"), CacheKind::brew}, {QStringLiteral("el"), CacheKind::electron},
        {QStringLiteral("sq"), CacheKind::squirrel}, {QStringLiteral("oth"), CacheKind::other},
        {QStringLiteral("electron"), std::nullopt}, {QStringLiteral("EL"), std::nullopt}, {QString(), std::nullopt}};
    for (const auto &[raw, kind] : rows)
        EXPECT_EQ(UpdateInfoCacheManager::dataSourceTypeFromRaw(raw), kind) << raw.toStdString();
}

TEST_F(DocumentCacheTest, DamagedEntriesAndHostileNamesAreMisses)
{
    UpdateInfoCacheManager cache(m_clock);
    // A folder where the entry file should be: not readable as a document, removed.
    ASSERT_TRUE(QDir().mkpath(m_folder + QStringLiteral("/broken_oth")));
    EXPECT_EQ(cache.cachedData(QStringLiteral("broken"), CacheKind::other), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("/broken_oth")));

    // A file whose creation lies in the future still counts as young.
    cache.save("x", QStringLiteral("future"), CacheKind::other);
    // With the clock ten minutes behind the file, the age is about -600 seconds, which must not
    // count as expired.
    m_clock->setNow(QDateTime::currentDateTimeUtc().addSecs(-600));
    EXPECT_EQ(cache.cachedData(QStringLiteral("future"), CacheKind::other), QByteArray("x"));

    // Names that are not one file-name component are neither written nor read.
    const QString outside = m_home + QStringLiteral("/Library/Caches/com.example.updates-test/escape_oth");
    // The explicit length of 5 keeps the embedded null character and the x after it; without it
    // the string would end at "nul" and be an ordinary name.
    for (const QString &name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../escape"),
                                QStringLiteral("a/b"), QString::fromUtf16(u"nul\0x", 5)}) {
        cache.save("bad", name, CacheKind::other);
        EXPECT_EQ(cache.cachedData(name, CacheKind::other), std::nullopt) << name.toStdString();
    }
    // Joined to the folder with its suffix, "../escape" would land one level up at this path, so
    // its absence shows that the save wrote nothing there.
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("/.._oth")));
}

TEST_F(DocumentCacheTest, WithoutACachesFolderNothingIsKept)
{
    // An empty optional stands for a system without a caches folder; saving must then do nothing
    // and reading must miss.
    UpdateInfoCacheManager::setCacheFolderProviderForTesting([] { return std::nullopt; });
    UpdateInfoCacheManager cache(m_clock);
    cache.save("feed", QStringLiteral("key"), CacheKind::other);
    EXPECT_EQ(cache.cachedData(QStringLiteral("key"), CacheKind::other), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(m_folder));
}

TEST_F(DocumentCacheTest, DefaultFolderBelongsToTheRunningProgram)
{
    // Clearing the provider brings back the built-in lookup. Only the start and end of its path
    // are checked, since the part between depends on the running program.
    UpdateInfoCacheManager::setCacheFolderProviderForTesting(nullptr);
    const auto folder = UpdateInfoCacheManager::cacheFolderURL();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->startsWith(m_home + QStringLiteral("/Library/Caches/"))) << folder->toStdString();
    EXPECT_TRUE(folder->endsWith(QStringLiteral("/UpdaterCache")));
}

} // namespace
} // namespace purgo
