// The screen factory: placeholders for screens nobody registered, a registered maker's
// controller, and the fall-back when a maker makes nothing.
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "engine/apps/protocols/AppsContainer.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Tests here work on the process-wide factory, so a maker one test registers would still be there
// for the next. TearDown resets it even when an ASSERT has ended the test early.
class ScreenControllerFactoryTest : public ::testing::Test
{
protected:
    void TearDown() override { ScreenControllerFactory::shared().reset(); }
    ScreenControllerFactory &factory = ScreenControllerFactory::shared();
};

TEST_F(ScreenControllerFactoryTest, UnregisteredScreensAreEmptyColumnsWithoutBottomBarAnswers)
{
    // The braces pass default-constructed arguments, which a placeholder has to cope with. The
    // three lists go through one loop because they owe the same answers.
    const std::shared_ptr<CenterColumnController> columns[] = {factory.extensionsList({}), factory.startupList({}, {}),
                                                               factory.updaterList({})};
    for (const auto &column : columns) {
        // ASSERT and not EXPECT, because the lines below dereference the column and its view.
        ASSERT_NE(column, nullptr);
        ASSERT_NE(column->columnView(), nullptr);
        EXPECT_EQ(column->bottomBarStateConfigurator(), nullptr);
        EXPECT_FALSE(column->hasntResultsForNonEmptySearchQuery());
        EXPECT_EQ(column->getNoAppsFoundInfo(), nullptr);
        EXPECT_FALSE(column->shouldDescribeReasonOfBeingEmpty());
        EXPECT_FALSE(column->buildRightPanelDescriptionLabel().has_value());
        EXPECT_FALSE(column->canPerformAppMenuAction(AppMenuGeneralFileMenuDelegate::revealInFinder, nullptr));
        // These three calls return nothing to compare; the test passes if a placeholder takes them
        // without crashing.
        column->makeSearchBarActive();
        column->performBottomBarAction();
        column->performDeselectAll();
    }
    // Two lists are two columns: the host keeps each screen's own.
    EXPECT_NE(factory.startupList({}, {})->columnView(), factory.startupList({}, {})->columnView());

    EXPECT_EQ(factory.extensionsPane({})->currentGroup(), nullptr);
    EXPECT_NE(factory.extensionsPane({})->viewController(), nullptr);
    EXPECT_NE(factory.accessUserFolderPane()->viewController(), nullptr);
    EXPECT_NE(factory.advertisementPage()->pageView(), nullptr);
    EXPECT_EQ(factory.advertisementPage()->bottomBarStateConfigurator(), nullptr);
    EXPECT_NE(factory.openWithWindow({})->window(), nullptr);
}

TEST_F(ScreenControllerFactoryTest, PlaceholderDetailsKeepTheirItemSoTheEmptyStateFollowsTheSelection)
{
    const auto startup = factory.startupDetails({});
    EXPECT_EQ(startup->item(), nullptr);
    // The address 0x10 is no real object. The pointer is only stored and compared, and the empty
    // deleter keeps shared_ptr from freeing it, so nothing on this path may dereference the item.
    const auto item = std::shared_ptr<extensions::GenericExtItem>(reinterpret_cast<extensions::GenericExtItem *>(0x10),
                                                                  [](extensions::GenericExtItem *) {});
    startup->setItem(item);
    EXPECT_EQ(startup->item(), item);

    const auto updater = factory.updaterDetails();
    EXPECT_EQ(updater->item(), nullptr);
}

TEST_F(ScreenControllerFactoryTest, ARegisteredMakerIsUsedAndANullAnswerFallsBack)
{
    class Page final : public AdvertisementPage
    {
    public:
        // The widget is a member of the page, so this pointer is valid only as long as the page
        // lives.
        QWidget *pageView() override { return &view; }
        std::shared_ptr<BottomBarStateConfigurator> bottomBarStateConfigurator() override { return nullptr; }
        QWidget view;
    };
    const auto page = std::make_shared<Page>();
    int made = 0;
    // The lambda holds page and made by reference, so it must not outlive this test; the reset
    // further down drops it.
    factory.makeAdvertisementPage = [&]() -> std::shared_ptr<AdvertisementPage> {
        ++made;
        // The first call makes 1 and hands out page; the second makes 2 and answers null, which
        // brings in the factory's placeholder.
        return made == 1 ? page : nullptr;
    };
    EXPECT_EQ(factory.advertisementPage(), page);
    const auto fallback = factory.advertisementPage();
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback, page);
    // Two requests gave two calls, so the factory asks the maker each time and does not keep the
    // first page.
    EXPECT_EQ(made, 2);

    factory.reset();
    // After a reset the maker is an empty function again, which is the unregistered state the
    // first test starts from.
    EXPECT_FALSE(factory.makeAdvertisementPage);
}

TEST(ExtensionsNewestCountsTest, DefaultsToNothing)
{
    EXPECT_FALSE(ExtensionsNewestCounts::resetCountOfNewestItems());
}

} // namespace
} // namespace purgo
