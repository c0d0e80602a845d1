#include "engine/kb/store/KnowledgeBaseDefaults.h"

#include "platform/Clock.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using platform::SystemRoot;

class KnowledgeBaseDefaultsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString root = m_dir.filePath(QStringLiteral("root"));
        m_home = root + QStringLiteral("/Users/ann");
        QDir().mkpath(m_home);
        SystemRoot::set(root, m_home);
        m_support = m_home + QStringLiteral("/Library/Application Support/com.quillory.Purgo-Tri");
        m_bundlePath = m_dir.filePath(QStringLiteral("Purgo.app"));
        m_embedded = m_bundlePath + QStringLiteral("/Contents/Resources/auth.cer");
        test::writeFile(m_embedded, "embedded");
        m_clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC));
        m_userDefaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("prefs.plist")));
        m_defaults = std::make_unique<KnowledgeBaseDefaults>(m_userDefaults, m_support,
                                                             std::make_shared<platform::Bundle>(m_bundlePath), m_clock);
    }
    void TearDown() override { SystemRoot::reset(); }

    [[nodiscard]] double nowSinceReference() const
    {
        return double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(m_clock->now()));
    }
    [[nodiscard]] QByteArray signature() const { return QByteArray(64, 's'); }

    QTemporaryDir m_dir;
    QString m_home, m_support, m_bundlePath, m_embedded;
    std::shared_ptr<platform::ManualClock> m_clock;
    platform::UserDefaultsPtr m_userDefaults;
    std::unique_ptr<KnowledgeBaseDefaults> m_defaults;
};

TEST_F(KnowledgeBaseDefaultsTest, CheckIntervalAndVersion)
{
    EXPECT_TRUE(m_defaults->isNeedUpdateKnowledgeBase());
    m_userDefaults->set(KnowledgeBaseDefaults::AuthLastUpdateKey, QStringLiteral("yesterday"));
    EXPECT_TRUE(m_defaults->isNeedUpdateKnowledgeBase());

    m_defaults->notifyThatUpdateChecked();
    EXPECT_DOUBLE_EQ(m_userDefaults->real(KnowledgeBaseDefaults::AuthLastUpdateKey), nowSinceReference());
    EXPECT_FALSE(m_defaults->isNeedUpdateKnowledgeBase());
    m_clock->advance(86399 * 1000);
    EXPECT_FALSE(m_defaults->isNeedUpdateKnowledgeBase());
    m_clock->advance(1000);
    EXPECT_TRUE(m_defaults->isNeedUpdateKnowledgeBase());

    EXPECT_EQ(m_defaults->getKnowledgeBaseVersion(), 283);
    m_userDefaults->set(KnowledgeBaseDefaults::AuthVersionKey, QStringLiteral("400"));
    EXPECT_EQ(m_defaults->getKnowledgeBaseVersion(), 283);
    m_userDefaults->set(KnowledgeBaseDefaults::AuthVersionKey, 12);
    EXPECT_EQ(m_defaults->getKnowledgeBaseVersion(), 12);
}

TEST_F(KnowledgeBaseDefaultsTest, StoredPathIsHonouredOnlyInsideTheSupportFolder)
{
    QDir().mkpath(m_support);
    const QString inside = m_support + QStringLiteral("/auth.cer");
    test::writeFile(inside, "downloaded");
    const QString dangling = m_support + QStringLiteral("/dangling.cer");
    QFile::link(m_support + QStringLiteral("/missing"), dangling);
    const QString sibling = m_support + QStringLiteral("-other/auth.cer");
    test::writeFile(sibling, "sibling");
    const QString outside = m_dir.filePath(QStringLiteral("elsewhere/auth.cer"));
    test::writeFile(outside, "elsewhere");
    QFile::link(m_dir.filePath(QStringLiteral("elsewhere")), m_support + QStringLiteral("/linked"));

    struct Case
    {
        const char *name;
        QVariant stored;
        QString expected;
    };
    const Case cases[] = {
        {"nothing stored", QVariant(), m_embedded},
        {"the downloaded copy", inside, inside},
        {"a dangling link counts as existing", dangling, dangling},
        {"a deleted file", m_support + QStringLiteral("/gone.cer"), m_embedded},
        {"a sibling folder with the same prefix", sibling, m_embedded},
        {"a file elsewhere", outside, m_embedded},
        {"dot-dot out of the folder", m_support + QStringLiteral("/../com.quillory.Purgo-Tri-other/auth.cer"), m_embedded},
        {"through a link that leaves the folder", m_support + QStringLiteral("/linked/auth.cer"), m_embedded},
        {"the folder itself", m_support, m_embedded},
        {"a relative path", QStringLiteral("auth.cer"), m_embedded},
        {"not a string", 42, m_embedded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_userDefaults->set(KnowledgeBaseDefaults::AuthPathKey, c.stored);
        EXPECT_EQ(m_defaults->getKnowledgeBasePathDownloaded(true), std::optional<QString>(c.expected));
        EXPECT_EQ(m_defaults->getKnowledgeBasePathDownloaded(false), std::optional<QString>(m_embedded));
    }

    QFile::remove(m_embedded);
    m_userDefaults->remove(KnowledgeBaseDefaults::AuthPathKey);
    EXPECT_FALSE(m_defaults->getKnowledgeBasePathDownloaded(true).has_value());
}

TEST_F(KnowledgeBaseDefaultsTest, InstallWritesFileAndSignatureThenStoresPathAndVersion)
{
    const auto installed = m_defaults->updateKnowledgeBase("new rules", 290, signature());
    ASSERT_TRUE(installed.ok()) << installed.error().toString().toStdString();
    const QString target = m_support + QStringLiteral("/auth.cer");
    EXPECT_EQ(*installed, target);
    EXPECT_EQ(test::readFile(target), QByteArray("new rules"));
    EXPECT_EQ(test::readFile(target + QStringLiteral(".sig")), signature());
    EXPECT_EQ(m_userDefaults->string(KnowledgeBaseDefaults::AuthPathKey), target);
    EXPECT_EQ(m_defaults->getKnowledgeBaseVersion(), 290);
    EXPECT_EQ(QDir(m_support).entryList(QDir::Files).size(), 2) << "no staged files left";
}

TEST_F(KnowledgeBaseDefaultsTest, InstallDeletesAFormerCopyOnlyInsideTheSupportFolder)
{
    const QString formerInside = m_support + QStringLiteral("/old/auth.cer");
    test::writeFile(formerInside, "old");
    test::writeFile(formerInside + QStringLiteral(".sig"), signature());
    m_userDefaults->set(KnowledgeBaseDefaults::AuthPathKey, formerInside);
    ASSERT_TRUE(m_defaults->updateKnowledgeBase("v2", 2, signature()).ok());
    EXPECT_FALSE(QFile::exists(formerInside));
    EXPECT_FALSE(QFile::exists(formerInside + QStringLiteral(".sig")));

    const QString precious = m_home + QStringLiteral("/Documents/thesis.txt");
    test::writeFile(precious, "keep me");
    m_userDefaults->set(KnowledgeBaseDefaults::AuthPathKey, precious);
    ASSERT_TRUE(m_defaults->updateKnowledgeBase("v3", 3, signature()).ok());
    EXPECT_EQ(test::readFile(precious), QByteArray("keep me"));
    EXPECT_EQ(m_userDefaults->string(KnowledgeBaseDefaults::AuthPathKey), m_support + QStringLiteral("/auth.cer"));
}

TEST_F(KnowledgeBaseDefaultsTest, InstallReplacesALinkInsteadOfWritingThroughIt)
{
    const QString victim = m_home + QStringLiteral("/Documents/victim.txt");
    test::writeFile(victim, "untouched");
    QDir().mkpath(m_support);
    ASSERT_TRUE(QFile::link(victim, m_support + QStringLiteral("/auth.cer")));
    ASSERT_TRUE(QFile::link(victim, m_support + QStringLiteral("/auth.cer.sig")));
    ASSERT_TRUE(m_defaults->updateKnowledgeBase("rules", 5, signature()).ok());
    EXPECT_EQ(test::readFile(victim), QByteArray("untouched"));
    EXPECT_FALSE(QFileInfo(m_support + QStringLiteral("/auth.cer")).isSymLink());
    EXPECT_EQ(test::readFile(m_support + QStringLiteral("/auth.cer")), QByteArray("rules"));
}

TEST_F(KnowledgeBaseDefaultsTest, FailedWriteStoresNothing)
{
    m_userDefaults->set(KnowledgeBaseDefaults::AuthPathKey, QStringLiteral("/before"));
    m_userDefaults->set(KnowledgeBaseDefaults::AuthVersionKey, 284);
    // A folder in the file's place cannot be replaced by a file, not even by root.
    test::writeFile(m_support + QStringLiteral("/auth.cer/occupied"), "x");

    const auto installed = m_defaults->updateKnowledgeBase("new rules", 300, signature());
    EXPECT_FALSE(installed.ok());
    EXPECT_EQ(m_userDefaults->string(KnowledgeBaseDefaults::AuthPathKey), QStringLiteral("/before"));
    EXPECT_EQ(m_defaults->getKnowledgeBaseVersion(), 284);
    EXPECT_EQ(QDir(m_support).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("auth.cer")})
        << "neither staged files nor a lone signature may stay";

    EXPECT_FALSE(m_defaults->updateKnowledgeBase("rules", 300, QByteArray(63, 's')).ok());
    const KnowledgeBaseDefaults noFolder(m_userDefaults, QString(), nullptr, m_clock);
    EXPECT_FALSE(noFolder.buildKnowledgeBasePath().has_value());
}

} // namespace
} // namespace purgo
