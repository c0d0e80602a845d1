// Which removal items the log notes and under which group: dependency items under an owning
// application's identifier (the smallest when several own them), Dock icons and items without an
// owner not at all, application bundles under their bundle identifier or "unknown".
#include "history/log/QOLogAsync.h"
#include "leftovers/engine/tests/ModelTestSupport.h"
#include "removal/engine/AppRemoveItem.h"

namespace purgo {
namespace {

using test::kPreferences;

class QOLogItemBuilderTest : public test::ModelFixture
{
};

TEST_F(QOLogItemBuilderTest, DependencyItemsGoUnderAnOwningApplication)
{
    const test::FakeEntryPtr app = test::FakeEntry::make(QStringLiteral("com.example.app"));
    const test::FakeEntryPtr other = test::FakeEntry::make(QStringLiteral("com.example.aaa"));
    const AppDependencyItemPtr owned = item(file(QStringLiteral("prefs.plist"), QByteArray(5000, 'x')), kPreferences);
    const AppDependencyItemPtr shared = item(file(QStringLiteral("shared.plist")), kPreferences);
    const AppDependencyItemPtr orphan = item(file(QStringLiteral("orphan.plist")), kPreferences);
    app->getDependencies()->addDependencyItem(owned);
    app->getDependencies()->addDependencyItem(shared);
    other->getDependencies()->addDependencyItem(shared);
    test::drainMainQueue();

    const auto built = QOLogItemBuilder::buildLogItem(owned, QStringLiteral("main"));
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->groupIdentifier, app->domainIdentifier()->uniqueIdentifier());
    EXPECT_EQ(built->item->sourcePath(), owned->getPath());
    EXPECT_GE(built->item->size(), 5000u);
    EXPECT_EQ(built->item->context(), QStringLiteral("main"));
    EXPECT_TRUE(built->item->sourceReferenceUrl().has_value());

    const auto sharedBuilt = QOLogItemBuilder::buildLogItem(shared, std::nullopt);
    ASSERT_TRUE(sharedBuilt.has_value());
    EXPECT_EQ(sharedBuilt->groupIdentifier, other->domainIdentifier()->uniqueIdentifier());
    EXPECT_FALSE(sharedBuilt->item->context().has_value());

    EXPECT_FALSE(QOLogItemBuilder::buildLogItem(orphan, std::nullopt).has_value());

    const auto dockIcon = AppDependencyDocIconItem::make(path(QStringLiteral("Tool.app")));
    app->getDependencies()->addDependencyItem(dockIcon);
    test::drainMainQueue();
    EXPECT_FALSE(QOLogItemBuilder::buildLogItem(dockIcon, std::nullopt).has_value());
}

TEST_F(QOLogItemBuilderTest, ApplicationBundlesGoUnderTheirIdentifierOrUnknown)
{
    const QString named = bundle(QStringLiteral("Named.app"), QStringLiteral("com.example.named"));
    const QString anonymous = droplet(QStringLiteral("Droplet.app"));
    const auto namedBuilt = QOLogItemBuilder::buildLogItem(std::make_shared<AppRemoveItem>(named), std::nullopt);
    ASSERT_TRUE(namedBuilt.has_value());
    EXPECT_EQ(namedBuilt->groupIdentifier, QStringLiteral("com.example.named"));
    EXPECT_EQ(namedBuilt->item->sourcePath(), named);
    const auto anonymousBuilt = QOLogItemBuilder::buildLogItem(std::make_shared<AppRemoveItem>(anonymous), std::nullopt);
    ASSERT_TRUE(anonymousBuilt.has_value());
    EXPECT_EQ(anonymousBuilt->groupIdentifier, QOLogItemBuilder::UnknownGroupIdentifier);
    EXPECT_FALSE(QOLogItemBuilder::buildLogItem(std::make_shared<AppRemoveItem>(QString()), std::nullopt).has_value());
    EXPECT_FALSE(QOLogItemBuilder::buildLogItem(nullptr, std::nullopt).has_value());
}

} // namespace
} // namespace purgo
