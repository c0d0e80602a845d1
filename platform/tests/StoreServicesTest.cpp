#include "platform/StoreServices.h"

#include <gtest/gtest.h>

using namespace purgo::platform;

namespace {

class CountingObserver final : public StoreDownloadQueueObserver
{
public:
    void downloadQueueStatusChangedForDownload(const StoreDownload &) override {}
    void downloadQueueChangedWithAddition(const StoreDownload &) override {}
    void downloadQueueChangedWithRemoval(const StoreDownload &) override {}
};

class ScriptedStore final : public StoreServices
{
public:
    QList<StoreDownload> downloads() override { return {StoreDownload{7, StoreDownloadStatus{}}, StoreDownload{std::nullopt, {}}}; }
};

} // namespace

TEST(StoreServicesTest, TheStandInHasNoAccountNoStoreAndAnEmptyQueue)
{
    StoreServices::setShared(nullptr);
    const auto store = StoreServices::shared();
    bool answered = false;
    store->primaryAccount([&](std::optional<StoreAccount> account) {
        answered = true;
        EXPECT_FALSE(account);
    });
    EXPECT_TRUE(answered) << "answered at once";

    int completions = 0;
    store->performPurchase(StorePurchase{.itemIdentifier = 42}, [&](auto purchase, auto error, auto downloads) {
        ++completions;
        EXPECT_FALSE(purchase);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), QStringLiteral("StoreServices"));
        EXPECT_EQ(error->message(), QStringLiteral("The App Store is not available on this system"));
        EXPECT_TRUE(downloads.isEmpty());
    });
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(store->downloads().isEmpty());
    EXPECT_FALSE(store->downloadForItemIdentifier(42));
}

TEST(StoreServicesTest, ObserversAreHeldWeaklyUntilRemoved)
{
    StoreServices store;
    auto first = std::make_shared<CountingObserver>();
    auto second = std::make_shared<CountingObserver>();
    const QString a = store.addObserver(first);
    const QString b = store.addObserver(second);
    EXPECT_NE(a, b);
    EXPECT_EQ(store.observers().size(), 2);
    store.removeObserver(a);
    ASSERT_EQ(store.observers().size(), 1);
    EXPECT_EQ(store.observers().front(), second);
    second.reset();
    EXPECT_TRUE(store.observers().isEmpty());
}

TEST(StoreServicesTest, TheSharedInstanceIsReplaceableAndFindsDownloadsByItem)
{
    auto scripted = std::make_shared<ScriptedStore>();
    StoreServices::setShared(scripted);
    EXPECT_EQ(StoreServices::shared(), scripted);
    EXPECT_TRUE(StoreServices::shared()->downloadForItemIdentifier(7));
    EXPECT_FALSE(StoreServices::shared()->downloadForItemIdentifier(8)) << "a download without metadata matches nothing";
    StoreServices::setShared(nullptr);
    EXPECT_NE(StoreServices::shared(), scripted);
}
