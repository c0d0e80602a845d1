/*
 * Runs the scan location manager against a temporary system root and a settings file of its own.
 * Tests prepare stored settings or a list of running applications, make a manager, and compare its
 * location list and its source texts with what reached the settings. The environment's callbacks
 * feed the manager from the fixture's members and record the access requests it makes. Change
 * notifications arrive through the Qt event loop, so tests that count them have to let it run.
 */
#include "engine/apps/ScanLocationManager.h"
#include "engine/files/FileLayerServices.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace purgo;

namespace {

class CountingListener final : public ScanLocationManagerListener
{
public:
    void locationManagerChanged(ScanLocationManager &) override { ++changes; }
    int changes = 0;
};

// Every manager from make() uses the same settings path, so a second call within one test acts
// like another program start on the settings left by the first.
class ScanLocationManagerTest : public ::testing::Test
{
protected:
    // The root must be set before p() or make() is used, since both depend on resolved paths.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + QStringLiteral("/root");
        m_home = m_root + QStringLiteral("/Users/tester");
        QDir().mkpath(m_home + QStringLiteral("/Applications"));
        QDir().mkpath(m_root + QStringLiteral("/Applications"));
        platform::SystemRoot::set(m_root, m_home);
        m_defaultsPath = m_dir.path() + QStringLiteral("/defaults.plist");
    }
    // The root is static state that would outlive the fixture and point later tests at a deleted
    // folder.
    void TearDown() override { platform::SystemRoot::reset(); }

    // Also used by the tests themselves: a value set through it before make() is what the manager
    // finds when it starts.
    platform::UserDefaultsPtr defaults() const { return platform::UserDefaults::atPath(m_defaultsPath); }
    QString p(const QString &logical) const { return platform::SystemRoot::resolve(logical); }

    // The callbacks capture the fixture, so a manager must not outlive its test. They read
    // m_running and m_skipped when called, which lets a test fill these after the manager exists.
    // The previous version is captured by value because the parameter ends with this call.
    std::shared_ptr<ScanLocationManager> make(std::optional<QString> previous = std::nullopt)
    {
        ScanLocationManager::Environment env;
        env.defaults = defaults();
        env.previousLaunchedVersion = [previous] { return previous; };
        env.runningApplicationBundles = [this] { return m_running; };
        env.skippedFolders = [this] { return m_skipped; };
        env.saveAccess = [this](const QString &path) { m_accessSaved.append(path); };
        env.removeAccess = [this](const QString &path) { m_accessRemoved.append(path); };
        return ScanLocationManager::make(env);
    }
    // Creates just the folder skeleton of a bundle, without Info.plist or executable, and returns
    // its path under the temporary root.
    QString makeApp(const QString &logical)
    {
        const QString path = p(logical);
        QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
        return path;
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
    QString m_defaultsPath;
    QStringList m_running;
    QStringList m_skipped;
    QStringList m_accessSaved;
    QStringList m_accessRemoved;
};

TEST_F(ScanLocationManagerTest, FirstStartStoresTheDefaultLocations)
{
    const auto manager = make();
    // The comparison covers the order too: the system-wide folder, the one in the home folder,
    // then the system's own. Other tests rely on /Applications having index 0.
    const QStringList expected{p(QStringLiteral("/Applications")), m_home + QStringLiteral("/Applications"),
                               p(QStringLiteral("/System/Applications"))};
    EXPECT_EQ(manager->getLocations(), expected);
    for (const QString &location : expected)
        EXPECT_EQ(manager->locationsSources().value(location), QStringLiteral("defaultPath"));
    EXPECT_EQ(defaults()->stringArray(ScanLocationManager::foldersKey), expected);
    EXPECT_EQ(defaults()->dictionary(ScanLocationManager::sourcesKey)->size(), 3);
    EXPECT_EQ(m_accessSaved, expected);
}

TEST_F(ScanLocationManagerTest, StartDropsAutomaticLocationsAfterUpdatesFromOldVersions)
{
    const QString found = p(QStringLiteral("/Volumes/Disk/Games"));
    const QString alias = p(QStringLiteral("/Users/Shared/Apps"));
    const QString user = p(QStringLiteral("/Volumes/Tools"));
    const QString unknown = p(QStringLiteral("/opt/Apps"));
    const QString defaultPath = p(QStringLiteral("/Applications"));
    const QString systemApps = p(QStringLiteral("/System/Applications"));
    const QStringList stored{found, alias, user, unknown, defaultPath, systemApps};
    // There is one entry for each kind of source. The unknown location has a text that names no
    // known source, and systemApps has no entry at all.
    const QVariantMap sources{{found, QStringLiteral("activeApp: {(x)}")},
                              {alias, QStringLiteral("Search in path: /Users/Shared/link")},
                              {user, QStringLiteral("user")},
                              {unknown, QStringLiteral("somethingElse")},
                              {defaultPath, QStringLiteral("defaultPath")}};
    struct Row
    {
        std::optional<QString> previous;
        QStringList expected;
    };
    // What a cleanup leaves: the user's location and the default ones. systemApps stays even
    // without a source entry because its path is a default location, while the unrecognised source
    // does not save its location.
    const QStringList cleaned{user, defaultPath, systemApps};
    // The cleanup applies up to and including 8.3. Already 8.3.1 keeps the full list, and so does
    // a start without a previous version.
    for (const Row &row : {Row{QStringLiteral("8.2"), cleaned}, Row{QStringLiteral("8.3"), cleaned},
                           Row{QStringLiteral("9.0"), stored}, Row{QStringLiteral("8.3.1"), stored},
                           // As plain text "10.0" sorts before "8.3.1"; as a version it is later.
                           Row{QStringLiteral("10.0"), stored}, Row{QStringLiteral("12.4.1"), stored},
                           Row{std::nullopt, stored}}) {
        SCOPED_TRACE(row.previous.value_or(QStringLiteral("none")).toStdString());
        // Both values are written again for each row, because a cleanup in the row before has
        // shortened the stored list.
        defaults()->set(ScanLocationManager::foldersKey, stored);
        defaults()->set(ScanLocationManager::sourcesKey, sources);
        const auto manager = make(row.previous);
        EXPECT_EQ(manager->getLocations(), row.expected);
        EXPECT_EQ(defaults()->stringArray(ScanLocationManager::foldersKey), row.expected);
        // The source entry has to go together with its location, or the two stored values would
        // drift apart.
        EXPECT_EQ(manager->locationsSources().contains(found), row.expected.contains(found));
    }
}

TEST_F(ScanLocationManagerTest, UnreadableStoredValuesCountAsEmpty)
{
    // A list of numbers holds no usable paths, so the start proceeds as if nothing were stored and
    // fills in the three default locations.
    defaults()->set(ScanLocationManager::foldersKey, QVariantList{1, 2});
    EXPECT_EQ(make()->getLocations().size(), 3);
    defaults()->set(ScanLocationManager::foldersKey, QStringList{p(QStringLiteral("/Volumes/X"))});
    defaults()->set(ScanLocationManager::sourcesKey, QVariantMap{{p(QStringLiteral("/Volumes/X")), 5}});
    // Version 8.0 triggers the cleanup, and the number 5 is no readable source. The only location
    // is dropped and the list stays empty: the defaults are not filled in after a cleanup.
    const auto manager = make(QStringLiteral("8.0"));
    EXPECT_TRUE(manager->getLocations().isEmpty()) << "without readable sources a non-default location goes";
}

TEST_F(ScanLocationManagerTest, SourcesContainmentAndForbiddenPaths)
{
    const auto manager = make();
    EXPECT_EQ(manager->sourceForLocation(p(QStringLiteral("/System/Applications"))), ScanLocationSource::defaultPath);
    // With no sources left, the answer comes from the path alone: a default location still counts
    // as defaultPath, another path as searchInPath.
    manager->setLocationsSources({});
    EXPECT_EQ(manager->sourceForLocation(p(QStringLiteral("/System/Applications"))), ScanLocationSource::defaultPath);
    EXPECT_EQ(manager->sourceForLocation(p(QStringLiteral("/Users/Shared/Apps"))), ScanLocationSource::searchInPath);

    // Containment follows whole path components and includes the location itself. /ApplicationsOld
    // merely begins with the same letters as /Applications and is outside.
    EXPECT_TRUE(manager->containsPath(p(QStringLiteral("/Applications/Utilities"))));
    EXPECT_TRUE(manager->containsPath(p(QStringLiteral("/Applications"))));
    EXPECT_FALSE(manager->containsPath(p(QStringLiteral("/ApplicationsOld"))));
    // The root needs its own case, since it already ends in the separator. It contains /a but is
    // not inside itself.
    EXPECT_TRUE(ScanLocationManager::isInside(QStringLiteral("/a"), QStringLiteral("/")));
    EXPECT_FALSE(ScanLocationManager::isInside(QStringLiteral("/"), QStringLiteral("/")));

    // Being forbidden does not conflict with being listed: /System/Applications is a default
    // location and forbidden as well. The Library folders of both the root and the home folder
    // count.
    EXPECT_TRUE(manager->isForbiddenPath(p(QStringLiteral("/Library"))));
    EXPECT_TRUE(manager->isForbiddenPath(p(QStringLiteral("/System/Applications"))));
    EXPECT_TRUE(manager->isForbiddenPath(m_home + QStringLiteral("/Library/Apps")));
    EXPECT_FALSE(manager->isForbiddenPath(p(QStringLiteral("/LibraryX"))));

    // A found location is refused when it is the home folder, the root itself or a folder below
    // either Library.
    for (const QString &path : {m_home, platform::SystemRoot::root(), m_home + QStringLiteral("/Library/Games"),
                                p(QStringLiteral("/Library/Apps"))})
        EXPECT_FALSE(manager->addFoundDuringScanLocation(path, ScanLocationSource::searchInPath, QStringLiteral("x")))
            << path.toStdString();
    const QString alias = p(QStringLiteral("/Users/Shared/Apps"));
    // The third argument ends up in the stored source text behind the prefix "Search in path: ",
    // and the source is still recognised with that addition.
    EXPECT_TRUE(manager->addFoundDuringScanLocation(alias, ScanLocationSource::searchInPath, QStringLiteral("/Users/Shared/Apps link")));
    EXPECT_EQ(manager->locationsSources().value(alias), QStringLiteral("Search in path: /Users/Shared/Apps link"));
    EXPECT_EQ(manager->sourceForLocation(alias), ScanLocationSource::searchInPath);
}

TEST_F(ScanLocationManagerTest, AddingAndRemovingUserLocations)
{
    const auto manager = make();
    QCoreApplication::processEvents(); // the notifications of the first start's default locations
    auto listener = std::make_shared<CountingListener>();
    manager->addListener(listener);
    const QStringList before = manager->getLocations();

    // /Applications already covers this folder, so adding it changes nothing.
    EXPECT_FALSE(manager->addUserLocation(p(QStringLiteral("/Applications/Games"))));
    EXPECT_EQ(manager->getLocations(), before);
    // With true an enclosing location is accepted, here /Applications at index 0. With false the
    // path itself must be listed.
    EXPECT_EQ(manager->indexOfLocation(p(QStringLiteral("/Applications/Games")), true), 0);
    EXPECT_FALSE(manager->indexOfLocation(p(QStringLiteral("/Applications/Games")), false));

    const QString games = p(QStringLiteral("/Volumes/Disk/Games"));
    const QString tools = p(QStringLiteral("/Volumes/Tools"));
    EXPECT_TRUE(manager->addLocation(games, ScanLocationSource::activeApp, QStringLiteral("{(a)}")));
    EXPECT_TRUE(manager->addUserLocation(tools));
    // Each of the two additions gives one notification. They are delivered by the event loop,
    // which qWaitFor keeps running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener->changes == 2; }, 5000));

    // An automatically found location becomes a user location at the end of the list, with two
    // change notifications.
    EXPECT_TRUE(manager->addUserLocation(games));
    EXPECT_EQ(manager->getLocations().last(), games);
    EXPECT_EQ(manager->sourceForLocation(games), ScanLocationSource::user);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener->changes == 4; }, 5000));
    // Once it is a user location, neither the folder itself nor one below it can be added again.
    EXPECT_FALSE(manager->addUserLocation(games));
    EXPECT_FALSE(manager->addUserLocation(p(QStringLiteral("/Volumes/Disk/Games/Old"))));

    // A default location cannot be removed, and removing an unlisted path has no effect. Three
    // defaults plus tools and games leave 5.
    manager->removeLocation(p(QStringLiteral("/Applications")));
    manager->removeLocation(p(QStringLiteral("/Volumes/NotThere")));
    EXPECT_EQ(manager->getLocations().size(), 5);
    manager->removeLocation(tools);
    EXPECT_FALSE(manager->getLocations().contains(tools));
    EXPECT_FALSE(manager->locationsSources().contains(tools));
    // Just the real removal gave up access. Turning games from a found into a user location did
    // not, although it moved within the list.
    EXPECT_EQ(m_accessRemoved, QStringList{tools});
    EXPECT_EQ(defaults()->stringArray(ScanLocationManager::foldersKey), manager->getLocations());

    manager->resetLocations();
    EXPECT_EQ(manager->getLocations(), manager->defaultLocations());
    EXPECT_EQ(manager->locationsSources().size(), 3);
}

TEST_F(ScanLocationManagerTest, RescanAddsOutermostVisibleFoldersOfRunningApplications)
{
    const auto manager = make();
    // B.app lies in Games/Old, below the folder of A.app. Both lead to the single location Games,
    // since the outermost folder wins.
    const QString gameA = makeApp(QStringLiteral("/Volumes/Disk/Games/A.app"));
    const QString gameB = makeApp(QStringLiteral("/Volumes/Disk/Games/Old/B.app"));
    // Apart from the first two, no entry may add a location. In order they are below Library,
    // nested in another application, in a hidden folder, inside a framework, in a skipped folder,
    // already covered by /Applications, absent from the disk, and not an application.
    m_running = {gameA, gameB,
                 makeApp(QStringLiteral("/Library/Vendor/Tool.app")),
                 makeApp(QStringLiteral("/opt/Big.app/Contents/Helpers/Inner.app")),
                 makeApp(QStringLiteral("/opt/.hidden/Secret.app")),
                 makeApp(QStringLiteral("/opt/Kit.framework/Versions/A/Kit.app")),
                 makeApp(QStringLiteral("/srv/Skipped/S.app")),
                 makeApp(QStringLiteral("/Applications/Listed.app")),
                 p(QStringLiteral("/opt/Missing/Gone.app")),
                 m_home + QStringLiteral("/Library/NotAnApp")};
    m_skipped = {p(QStringLiteral("/srv/Skipped"))};
    const QStringList before = manager->getLocations();

    manager->requestRescan();
    const QString games = p(QStringLiteral("/Volumes/Disk/Games"));
    EXPECT_EQ(manager->getLocations(), before + QStringList{games});
    // The source text names each application that led to the location, so both paths must appear
    // in it.
    const QString parameters = manager->locationsSources().value(games);
    EXPECT_TRUE(parameters.startsWith(QStringLiteral("activeApp: ")));
    EXPECT_TRUE(parameters.contains(gameA));
    EXPECT_TRUE(parameters.contains(gameB));
    EXPECT_EQ(manager->sourceForLocation(games), ScanLocationSource::activeApp);

    // A second rescan finds nothing new.
    manager->requestRescan();
    EXPECT_EQ(manager->getLocations().size(), before.size() + 1);
}

TEST_F(ScanLocationManagerTest, SharedManagerAnswersTheFileLayer)
{
    EXPECT_FALSE(FileLayerServices::isInAdditionalScanLocation(p(QStringLiteral("/Volumes/Disk/X.app"))));
    // The process-wide manager is made once; it answers for whatever the root was then.
    const auto shared = ScanLocationManager::shared();
    EXPECT_EQ(shared, ScanLocationManager::shared());
    // The path is built from the manager's own first location instead of p(). If the manager was
    // made under an earlier root, p() would name a folder it does not list.
    EXPECT_EQ(FileLayerServices::isInAdditionalScanLocation(shared->getLocations().first() + QStringLiteral("/X.app")), true);
}

} // namespace
