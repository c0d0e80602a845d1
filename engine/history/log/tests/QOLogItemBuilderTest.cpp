// Which removal items the log notes and under which group: dependency items under an owning
// application's identifier (the smallest when several own them), Dock icons and items without an
// owner not at all, application bundles under their bundle identifier or "unknown", the file rows
// of a removal request under the request's application or "unknown", other file rows not at all.
#include "engine/history/log/QOLogAsync.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "platform/Clock.h"
#include "engine/removal-engine/AppRemoveItem.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-protocols/tests/PlainFileRowSource.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtCore/QFileInfo>

namespace purgo {
namespace {

using test::kPreferences;

class QOLogItemBuilderTest : public test::ModelFixture
{
};

/// The file row the request window shows for one offered path.
std::shared_ptr<RemoveDisplayFileItem> requestRow(const QString &path, const QString &bundleId)
{
    // The offered path need not exist, which lets a test ask for the row of a file that is already
    // gone.
    const PathForRemovePtr offered = PathForRemove::make(path, 8, bundleId);
    offered->setSize(1); // no size task on the shared calculator
    // The cast gives null if the item built no row or a row of another type, so users of the
    // result have to check it.
    return std::dynamic_pointer_cast<RemoveDisplayFileItem>(FastRemoveItem::makeWithPathForRemove(offered)->buildReviewDisplayItem());
}

TEST_F(QOLogItemBuilderTest, DependencyItemsGoUnderAnOwningApplication)
{
    const test::FakeEntryPtr app = test::FakeEntry::make(QStringLiteral("com.example.app"));
    const test::FakeEntryPtr other = test::FakeEntry::make(QStringLiteral("com.example.aaa"));
    // 5000 bytes give the size check below something to measure that an empty or unread file could
    // not reach.
    const AppDependencyItemPtr owned = item(file(QStringLiteral("prefs.plist"), QByteArray(5000, 'x')), kPreferences);
    const AppDependencyItemPtr shared = item(file(QStringLiteral("shared.plist")), kPreferences);
    const AppDependencyItemPtr orphan = item(file(QStringLiteral("orphan.plist")), kPreferences);
    app->getDependencies()->addDependencyItem(owned);
    app->getDependencies()->addDependencyItem(shared);
    other->getDependencies()->addDependencyItem(shared);
    // Adding a dependency may leave work on the main queue. It has to run before the builder looks
    // for owners, or the items could still seem to have none.
    test::drainMainQueue();

    const auto built = QOLogItemBuilder::buildLogItem(owned, QStringLiteral("main"));
    ASSERT_TRUE(built.has_value());
    // The expected group comes from the entry's own domain identifier and is not spelled out, so
    // the test does not fix how that identifier is written.
    EXPECT_EQ(built->groupIdentifier, app->domainIdentifier()->uniqueIdentifier());
    EXPECT_EQ(built->item->sourcePath(), owned->getPath());
    // Only a lower bound is checked, because the measured size may be larger than the content.
    EXPECT_GE(built->item->size(), 5000u);
    EXPECT_EQ(built->item->context(), QStringLiteral("main"));
    EXPECT_TRUE(built->item->sourceReferenceUrl().has_value());

    const auto sharedBuilt = QOLogItemBuilder::buildLogItem(shared, std::nullopt);
    ASSERT_TRUE(sharedBuilt.has_value());
    // The item belongs to com.example.app and com.example.aaa, and the second sorts first. It was
    // also added last, so a builder that simply took the first owner added would fail here.
    EXPECT_EQ(sharedBuilt->groupIdentifier, other->domainIdentifier()->uniqueIdentifier());
    EXPECT_FALSE(sharedBuilt->item->context().has_value());

    EXPECT_FALSE(QOLogItemBuilder::buildLogItem(orphan, std::nullopt).has_value());

    const auto dockIcon = AppDependencyDocIconItem::make(path(QStringLiteral("Tool.app")));
    app->getDependencies()->addDependencyItem(dockIcon);
    test::drainMainQueue();
    // The icon does have an owner, unlike the orphan above, so it is its kind that keeps it out of
    // the log.
    EXPECT_FALSE(QOLogItemBuilder::buildLogItem(dockIcon, std::nullopt).has_value());
}

TEST_F(QOLogItemBuilderTest, ApplicationBundlesGoUnderTheirIdentifierOrUnknown)
{
    const QString named = bundle(QStringLiteral("Named.app"), QStringLiteral("com.example.named"));
    // This bundle stands for one without an identifier: it is still logged, under the shared
    // unknown group, so its removal is not lost from the history.
    const QString anonymous = droplet(QStringLiteral("Droplet.app"));
    const auto namedBuilt = QOLogItemBuilder::buildLogItem(std::make_shared<AppRemoveItem>(named), std::nullopt);
    ASSERT_TRUE(namedBuilt.has_value());
    EXPECT_EQ(namedBuilt->groupIdentifier, QStringLiteral("com.example.named"));
    EXPECT_EQ(namedBuilt->item->sourcePath(), named);
    const auto anonymousBuilt = QOLogItemBuilder::buildLogItem(std::make_shared<AppRemoveItem>(anonymous), std::nullopt);
    ASSERT_TRUE(anonymousBuilt.has_value());
    EXPECT_EQ(anonymousBuilt->groupIdentifier, QOLogItemBuilder::UnknownGroupIdentifier);
    // An empty path and a null item both give no log item. Callers must therefore test the result
    // before they use it.
    EXPECT_FALSE(QOLogItemBuilder::buildLogItem(std::make_shared<AppRemoveItem>(QString()), std::nullopt).has_value());
    EXPECT_FALSE(QOLogItemBuilder::buildLogItem(nullptr, std::nullopt).has_value());
}

TEST_F(QOLogItemBuilderTest, RequestExtensionAndStartupRowsGoUnderTheirOwnerOrUnknown)
{
    const QString named = file(QStringLiteral("Caches/com.example.removed/cache.db"), QByteArray(3000, 'x'));
    const QString anonymous = file(QStringLiteral("Caches/stray.part"));
    const QString other = file(QStringLiteral("Caches/extension.plist"));
    // Only the path is made here, no file. A removal can be logged after its file has gone, and
    // the row for it below expects a full entry without a reference.
    const QString missing = path(QStringLiteral("Caches/gone.db"));
    struct Row
    {
        const char *name;
        UnifiedRemoveItemPtr item;
        std::optional<QString> group; // none: not logged
        QString path;
    };
    // A request carries a plain bundle identifier, while the group is the unique identifier of the
    // domain made from it, so the expected value is built the same way.
    const QString removedGroup = DomainBundleIdentifier::make(QStringLiteral("com.example.removed"))->uniqueIdentifier();
    // The rows fall into three results. A row with a known owner goes under that owner, one whose
    // source is logged but names no owner goes under unknown, and a row that is not for the log
    // gives nothing. The same stray file is logged from a request and from a startup item, and the
    // same extension file is logged or not depending on its source, so the source decides and not
    // the path.
    const Row rows[] = {
        {"a request's path of a named application", requestRow(named, QStringLiteral("com.example.removed")), removedGroup, named},
        {"a request's path without an application", requestRow(anonymous, QStringLiteral("")), QOLogItemBuilder::UnknownGroupIdentifier, anonymous},
        {"a request's path that is already gone", requestRow(missing, QStringLiteral("com.example.removed")), removedGroup, missing},
        {"an application's file row that no request made",
         ReviewDisplayItem::create<RemoveDisplayFileItem>(std::make_shared<test::PlainFileRowSource>(other, 1)), std::nullopt, {}},
        {"an extension's row, under the extension",
         ReviewDisplayItem::create<RemoveDisplayFileItem>(std::make_shared<test::PlainFileRowSource>(other, 2, QStringLiteral("ext:widget:Clock"))),
         QStringLiteral("ext:widget:Clock"), other},
        {"a startup item's row without an identity, under unknown",
         ReviewDisplayItem::create<RemoveDisplayFileItem>(std::make_shared<test::PlainFileRowSource>(anonymous, 3)),
         QOLogItemBuilder::UnknownGroupIdentifier, anonymous},
        {"a file row without a delegate", ReviewDisplayItem::create<RemoveDisplayFileItem>(nullptr), std::nullopt, {}},
        {"a request row without a path", requestRow(QStringLiteral(""), QStringLiteral("com.example.removed")), std::nullopt, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // requestRow can return null. That is accepted only where nothing is to be logged; for the
        // other rows it would mean that the test's own setup failed, so it stops here.
        ASSERT_TRUE(row.item || !row.group);
        const auto built = QOLogItemBuilder::buildLogItem(row.item, QStringLiteral("notification"));
        ASSERT_EQ(built.has_value(), row.group.has_value());
        if (!built)
            continue;
        EXPECT_EQ(built->groupIdentifier, *row.group);
        EXPECT_EQ(built->item->sourcePath(), row.path);
        EXPECT_EQ(built->item->context(), QStringLiteral("notification"));
        // The reference needs the file on disk, so the one missing path has none while its entry
        // is still made. For a real removal this means the log item has to be built before the
        // file is moved.
        EXPECT_EQ(built->item->sourceReferenceUrl().has_value(), QFileInfo::exists(row.path)) << "the reference is taken now";
    }
    const auto namedBuilt = QOLogItemBuilder::buildLogItem(rows[0].item, std::nullopt);
    ASSERT_TRUE(namedBuilt.has_value());
    // requestRow set the size to 1 and the file holds 3000 bytes, so a result of at least 3000
    // cannot have come from the request.
    EXPECT_GE(namedBuilt->item->size(), 3000u) << "measured on disk, not the request's size";
}

} // namespace
} // namespace purgo
