// The Locations tab's rows: where each origin goes, the one group object, and the home folder
// written as "~".

#include "screens/preferences/LocationsListBuilder.h"

#include "engine/apps/ScanLocationManager.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Gives each test a real ScanLocationManager over a throwaway file tree. SetUp makes the folders,
// points the process-wide system root at them and builds the manager with fixed answers for the
// outside world. A test then changes the manager and compares the rows a builder makes from it,
// flattened to text by names(). TearDown puts the system root back.
class LocationsListBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An invalid QTemporaryDir has an empty path, so going on would make the folders under
        // /root of the real machine.
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + QStringLiteral("/root");
        m_home = m_root + QStringLiteral("/Users/ann");
        for (const QString &folder : {QStringLiteral("/Applications"), QStringLiteral("/Users/ann/Applications"),
                                      QStringLiteral("/Users/ann/Tools"), QStringLiteral("/Opt/B"), QStringLiteral("/Opt/D"),
                                      QStringLiteral("/Opt/C")})
            QDir().mkpath(m_root + folder);
        // The root is set before the manager is made, so paths it resolves while being built fall
        // inside the temporary tree.
        platform::SystemRoot::set(m_root, m_home);
        ScanLocationManager::Environment env;
        env.defaults = platform::UserDefaults::atPath(m_dir.path() + QStringLiteral("/defaults.plist"));
        // Fixed answers keep the applications running on the test machine out of the rows.
        env.previousLaunchedVersion = [] { return std::optional<QString>(); };
        env.runningApplicationBundles = [] { return QStringList(); };
        env.skippedFolders = [] { return QStringList(); };
        m_manager = ScanLocationManager::make(env);
    }
    void TearDown() override { platform::SystemRoot::reset(); }

    QString p(const QString &logical) const { return m_root + logical; }
    // Builders share the manager but not their group object, so a test about the group's identity
    // has to keep one builder. The closure captures the fixture, which must outlive it.
    LocationsListBuilder builder() { return LocationsListBuilder(m_manager, [this] { return m_home; }); }

    /// The rows as names, a group as "group(child, child)".
    static QStringList names(const QList<LocationsItemPtr> &items)
    {
        QStringList out;
        for (const auto &item : items) {
            if (const auto group = std::dynamic_pointer_cast<LocationsGroupItem>(item))
                out.append(QStringLiteral("group(%1)").arg(names(group->children()).join(QStringLiteral(", "))));
            else
                out.append(item->name());
        }
        return out;
    }

    // Declared first and so destroyed last: the manager is released before the folder with its
    // defaults file is deleted.
    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
    std::shared_ptr<ScanLocationManager> m_manager;
};

TEST_F(LocationsListBuilderTest, MixedOriginsKeepTheManagersOrderWithTheGroupLast)
{
    const QStringList defaults = names(builder().buildItems());
    ASSERT_FALSE(defaults.isEmpty());
    EXPECT_FALSE(defaults.last().startsWith(QStringLiteral("group")));

    // The user folder is added between two automatic ones, so the expected rows show that origin,
    // not time of adding, decides the place: B, C, D becomes C, group(B, D).
    ASSERT_TRUE(m_manager->addFoundDuringScanLocation(p("/Opt/B"), ScanLocationSource::activeApp, QString()));
    ASSERT_TRUE(m_manager->addUserLocation(p("/Opt/C")));
    ASSERT_TRUE(m_manager->addFoundDuringScanLocation(p("/Opt/D"), ScanLocationSource::searchInPath, QString()));
    const QStringList rows = names(builder().buildItems());
    QStringList expected = defaults;
    // Each read as the system shows it.
    expected << QStringLiteral("/Opt/C") << QStringLiteral("group(/Opt/B, /Opt/D)");
    EXPECT_EQ(rows, expected);
}

TEST_F(LocationsListBuilderTest, OnlyAutomaticFoldersGiveOneGroupRowAndAnEmptyListGivesNoRows)
{
    QHash<QString, QString> sources;
    for (const QString &path : m_manager->getLocations())
        sources.insert(path, QStringLiteral("activeApp"));
    // Relabelling the default folders as automatic too leaves no folder for the top level.
    m_manager->setLocationsSources(sources);
    const auto rows = builder().buildItems();
    ASSERT_EQ(rows.size(), 1);
    const auto group = std::dynamic_pointer_cast<LocationsGroupItem>(rows.first());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->children().size(), m_manager->getLocations().size());
    EXPECT_TRUE(group->name().startsWith(QStringLiteral("Extra folders <d>(")));
}

TEST_F(LocationsListBuilderTest, EveryBuildReturnsTheSameGroupWithItsFlag)
{
    ASSERT_TRUE(m_manager->addFoundDuringScanLocation(p("/Opt/B"), ScanLocationSource::activeApp, QString()));
    const LocationsListBuilder rows = builder();
    const auto first = rows.buildItems();
    rows.group()->setIsExpanded(true);
    const auto second = rows.buildItems();
    // Shared pointers compare by address. Both lists are still held here, so an address cannot
    // have been reused and a difference means a new object.
    EXPECT_EQ(first.last(), second.last());
    EXPECT_TRUE(std::dynamic_pointer_cast<LocationsGroupItem>(second.last())->isExpanded());
    EXPECT_NE(first.first(), second.first()); // folder rows are made anew
}

TEST_F(LocationsListBuilderTest, AFolderReadsAsTheSystemShowsIt)
{
    const LocationPath tools(p("/Users/ann/Tools"));
    EXPECT_EQ(tools.name(), QStringLiteral("~/Tools"));
    EXPECT_EQ(tools.path(), p("/Users/ann/Tools"));
    EXPECT_EQ(LocationPath(p("/Applications")).name(), QStringLiteral("/Applications")) << "never where this machine keeps the tree";
    // "/Users/anna" begins with the text of the home "/Users/ann". A bare prefix test would give
    // "~a/Apps", so the match has to end at a folder boundary.
    EXPECT_EQ(LocationPath(p("/Users/anna/Apps")).name(), QStringLiteral("/Users/anna/Apps"));
}

} // namespace
} // namespace purgo
