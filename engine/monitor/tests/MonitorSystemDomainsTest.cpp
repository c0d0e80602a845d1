/*
 * Checks that a system application in the Trash is turned down only once the base of system
 * domains has loaded, and that a user setting lets it through again. The fixture puts a base with
 * one identifier behind MonitorSystemDomains, makes that the shared source of BundleExcludeList
 * and points the group settings at a temporary file. The static isReallyAppBundlePath is thus
 * steered through shared state alone.
 */
#include "engine/monitor/MonitorSystemDomains.h"

#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/monitor/AppsInTrashWatcher.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::monitor {
namespace {

/// A base that takes one identifier for the system's.
class OneSystemDomain final : public SystemDomainsSource
{
public:
    bool isSystemDomainIdentifier(const DomainIdentifier &identifier) const override
    {
        // The test's bundle is "com.apple.Chess", with a capital letter, so the expected match
        // must not depend on case.
        return identifier.isSame(DomainBundleIdentifier::make(QStringLiteral("com.apple.chess")));
    }
};

class SystemBundleDecisionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_group = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("group.plist")));
        UserDefaultsSettings::setAppGroupDefaultsProvider([group = m_group] { return group; });
        // The loader counts its runs in m_loads. It captures the fixture, so it must not run after
        // the fixture is gone.
        m_domains = std::make_shared<MonitorSystemDomains>([this] {
            ++m_loads;
            return std::make_shared<OneSystemDomain>();
        });
        BundleExcludeList::setSharedSource(m_domains);
    }
    void TearDown() override
    {
        // Both registrations are shared beyond this fixture and would otherwise reach into the
        // next test.
        BundleExcludeList::setSharedSource(nullptr);
        UserDefaultsSettings::setAppGroupDefaultsProvider(nullptr);
    }
    QString makeApp(const QString &name, const QString &identifier) const
    {
        const QString path = m_dir.filePath(QStringLiteral(".Trash/") + name);
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier}},
                                                      platform::PropertyList::Format::Xml));
        return path;
    }

    QTemporaryDir m_dir;
    platform::UserDefaultsPtr m_group;
    std::shared_ptr<MonitorSystemDomains> m_domains;
    int m_loads = 0;
};

TEST_F(SystemBundleDecisionTest, ASystemApplicationGetsNoOfferUnlessTheUserShowsSystemApplications)
{
    const QString chess = makeApp(QStringLiteral("Chess.app"), QStringLiteral("com.apple.Chess"));
    const QString editor = makeApp(QStringLiteral("Editor.app"), QStringLiteral("com.example.editor"));

    // Before the base has loaded nothing is the system's.
    EXPECT_FALSE(m_domains->isLoaded());
    EXPECT_TRUE(AppsInTrashWatcher::isReallyAppBundlePath(chess));

    m_domains->load();
    // The second call must not run the loader again: m_loads stays at 1.
    m_domains->load();
    EXPECT_EQ(m_loads, 1);
    EXPECT_TRUE(m_domains->isLoaded());
    EXPECT_FALSE(AppsInTrashWatcher::isReallyAppBundlePath(chess));
    EXPECT_TRUE(AppsInTrashWatcher::isReallyAppBundlePath(editor));

    // "DisplaySystemApplications" of the group suite lets it through, as in the main program.
    m_group->set(QStringLiteral("DisplaySystemApplications"), true);
    EXPECT_TRUE(AppsInTrashWatcher::isReallyAppBundlePath(chess));
    // No load() comes between the changes: the setting takes effect at the next decision, in both
    // directions.
    m_group->set(QStringLiteral("DisplaySystemApplications"), false);
    EXPECT_FALSE(AppsInTrashWatcher::isReallyAppBundlePath(chess));
}

} // namespace
} // namespace purgo::monitor
