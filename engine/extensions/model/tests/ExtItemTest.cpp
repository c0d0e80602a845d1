/*
 * Checks what extension items derive from a bundle on disk or from a bare path: name, identifier,
 * version, skip identity and startup kind, plus the constant table of group types. The item tests
 * share a fixture that puts stubs into the static model services before a test and resets them
 * afterwards. For the bundle test the folder and its property list are written first, and only
 * then is an item initialised with the path. The table test at the end needs no fixture.
 */
#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtItem.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "platform/PropertyList.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::extensions {
namespace {

class ExtItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ExtModelServices::setSkipTreeSource([] { return nullptr; });
        ExtModelServices::setKnowledgeBaseSkipTest([](const auto &) { return false; });
        // Drops the task it is given, so no size ever arrives; the bundle test relies on this when
        // it expects totalSizeCalculated() to be false.
        ExtModelServices::setSizeCalculator([](const auto &) {});
        ExtModelServices::setDependencySource([](const GenericExtItem &) { return std::nullopt; });
    }
    // The services are set through static functions, so a stub left in place would outlive this
    // test and reach the next one.
    void TearDown() override { ExtModelServices::resetForTesting(); }

    // Creates "<name>/Contents" in the temporary folder and returns the bundle's path. An empty
    // `info` writes no Info.plist at all, which gives the "Plain.wdgt" row its case of a bundle
    // without one.
    QString bundle(const QString &name, const QVariantMap &info)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
        if (!info.isEmpty())
            EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info, platform::PropertyList::Format::Xml).ok());
        return path;
    }

    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder.
    QTemporaryDir m_dir;
};

TEST_F(ExtItemTest, NamesAndVersionsFromTheBundle)
{
    struct Row
    {
        ExtGroupType type;
        QString folder;
        QVariantMap info;
        QString name;
        // No value here means that the item must answer none, which is not the same as an empty
        // text.
        std::optional<QString> bundleID, version;
    };
    // Without a usable name the item takes its folder's name, extension included. In the "Stars"
    // row the short version is the number 3 and not a text, so it is passed over and "7" from
    // CFBundleVersion is the answer. In the plug-in row "Web" from WebPluginName wins over
    // "Bundle" from CFBundleName.
    const Row rows[] = {
        {ExtGroupWidgets, "Plain.wdgt", {}, "Plain.wdgt", std::nullopt, std::nullopt},
        {ExtGroupWidgets, "NoName.wdgt", {{"CFBundleIdentifier", "com.example.w"}}, "NoName.wdgt", "com.example.w", std::nullopt},
        {ExtGroupScreenSavers, "S.saver", {{"CFBundleName", "Stars"}, {"CFBundleShortVersionString", 3}, {"CFBundleVersion", "7"}}, "Stars", std::nullopt, "7"},
        {ExtGroupInternetPlugins, "P.plugin", {{"CFBundleName", "Bundle"}, {"WebPluginName", "Web"}, {"CFBundleShortVersionString", "1.2"}}, "Web", std::nullopt, "1.2"},
    };
    for (const Row &row : rows) {
        auto group = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
        group = GenericExtGroup::create(row.type, std::nullopt);
        std::shared_ptr<GenericExtItem> made = row.type == ExtGroupInternetPlugins
                                                   ? std::shared_ptr<GenericExtItem>(std::make_shared<InternetPluginExtItem>(group))
                                                   : std::make_shared<GenericExtItem>(group);
        made->initWithContentPath(true, bundle(row.folder, row.info));
        EXPECT_EQ(made->name(), row.name) << row.folder.toStdString();
        EXPECT_EQ(made->bundleID(), row.bundleID) << row.folder.toStdString();
        EXPECT_EQ(made->getVersion(), row.version) << row.folder.toStdString();
        EXPECT_TRUE(made->canBeDisabled());
        EXPECT_FALSE(made->totalSizeCalculated());
    }
    auto group = GenericExtGroup::create(ExtGroupWidgets, std::nullopt);
    // Never initialised with a path, so there is no name and displayName() answers its
    // placeholder.
    GenericExtItem unnamed(group);
    EXPECT_EQ(unnamed.displayName(), "No name yet");
}

TEST_F(ExtItemTest, InstallationsAndSkipIdentity)
{
    auto installs = GenericExtGroup::create(ExtGroupInstallations, std::nullopt);
    // The capital letters are deliberate input: the suffix has to be recognised in any letter
    // case.
    InstallationExtItem ipa(installs, QStringLiteral("/x/Game.IPA"));
    InstallationExtItem dmg(installs, QStringLiteral("/x/Tool.dmg"));
    EXPECT_TRUE(ipa.isIOSInstallation());
    EXPECT_FALSE(dmg.isIOSInstallation());
    EXPECT_FALSE(ipa.isEnabled());
    EXPECT_FALSE(dmg.isEnabled());
    // The identity is the group's identifier, a colon and the full path. The skip list stores this
    // text, so a change of its form would leave entries saved earlier without a match.
    EXPECT_EQ(dmg.skipItemUniqueIdentifier(), QStringLiteral("inst:/x/Tool.dmg"));

    auto plugins = GenericExtGroup::create(ExtGroupInternetPlugins, std::nullopt);
    InternetPluginExtItem plugin(plugins);
    plugin.initWithContentPath(true, QStringLiteral("/Library/Internet Plug-Ins/P.plugin"));
    EXPECT_EQ(plugin.skipItemUniqueIdentifier(), QStringLiteral("3ip:/Library/Internet Plug-Ins/P.plugin"));
    // Without a path there is nothing to put behind the "3ip:" prefix, so the identity is missing
    // rather than a bare prefix, and the item counts as removed.
    GenericExtItem pathless(plugins);
    EXPECT_FALSE(pathless.skipItemUniqueIdentifier().has_value());
    EXPECT_TRUE(pathless.isRemoved());
    pathless.applySelectionState(true);
    EXPECT_FALSE(pathless.isSelected()) << "an item without a file cannot be selected";
}

TEST_F(ExtItemTest, KindsTable)
{
    auto group = GenericExtGroup::create(ExtGroupStartupItems, std::nullopt);
    struct Row
    {
        bool system, daemon;
        StartupItemsExtGroupItemKind kind;
    };
    // All four combinations of the two flags: only system and daemon together make a system
    // daemon, while either flag alone still gives a launch agent.
    const Row rows[] = {
        {false, false, StartupItemsExtGroupItemKind::launchAgent},
        {false, true, StartupItemsExtGroupItemKind::launchAgent},
        {true, false, StartupItemsExtGroupItemKind::launchAgent},
        {true, true, StartupItemsExtGroupItemKind::systemDaemon},
    };
    for (const Row &row : rows) {
        GenericExtItem item(group);
        item.setIsSystem(row.system);
        item.setIsDaemon(row.daemon);
        EXPECT_EQ(item.getGroupKind(), row.kind);
    }
}

TEST(ExtGroupTypesTest, ConstantDataTable)
{
    EXPECT_EQ(ExtGroupConstData::nameOfType(0), QStringLiteral("Startup Programs"));
    EXPECT_EQ(ExtGroupConstData::nameOfType(7), QStringLiteral("Extensions"));
    // Type 7 has a name and a sort order but neither an icon name nor a sort key, so callers must
    // be ready for a missing value.
    EXPECT_FALSE(ExtGroupConstData::iconNameForType(7).has_value());
    EXPECT_EQ(ExtGroupConstData::largeIconNameForType(6), QStringLiteral("no_ext_instalations"));
    EXPECT_EQ(ExtGroupConstData::sortKeyForType(4), QStringLiteral("sort_browser_pugins"));
    EXPECT_FALSE(ExtGroupConstData::sortKeyForType(7).has_value());
    // Indexed by type, with the sort position as the value: type 7 has the lowest position, 0,
    // then come type 0 with 1 and type 6 with 3. No type has position 2.
    const int order[] = {1, 7, 8, 5, 4, 6, 3, 0};
    for (int type = 0; type <= 7; ++type)
        EXPECT_EQ(ExtGroupConstData::sortOrderID(type), order[type]) << type;
    EXPECT_EQ(ExtGroupConstData::defaultExtSortTypeFor(6), 0);
    EXPECT_EQ(ExtGroupConstData::defaultExtSortTypeFor(0), 2);
    EXPECT_EQ(ExtGroupConstData::defaultExtSortTypeFor(3), 6);
}

} // namespace
} // namespace purgo::extensions
