// A feature block's view and the presenter base: the heights, the states, the badge and its
// row tracker, the separator's thickness; the accordion, what counts as seen when the window
// closes or rows scroll away, a feature without new items, a model without the feature's
// scanner, and a tracker's change from a scan's thread.
#include "screens/helper/blocks/HelperBlockPresenter.h"

#include "screens/helper/blocks/HelperControls.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/helper/blocks/HelperDefaultBlockVC.h"
#include "screens/helper/blocks/tests/BlocksTestSupport.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "foundation/base/SmallUtilities.h"
#include "foundation/base/TextAttributes.h"

#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <thread>

namespace purgo::helper::test {
namespace {

// The tests drive a feature block from its data to its view: block() puts keys into a FakeInfo,
// registers that info as a scanner in the model, and lets a TestPresenter carry it into a view
// shown in one shared window. From there a test either acts as the presenter, calling the view's
// setters directly, or acts as the window and the user through the presenter's entry points, then
// reads back heights, labels and tracker counts. Changes made through the view's setters leave the
// info and its tracker as they were, so the two counts can differ on purpose. Layout and queued
// updates need settle() or a wait before they are read.
class HelperBlockTest : public BlocksFixture
{
protected:
    // The base runs first because it sets up the bundle the images come from and the manual
    // default clock, both of which must be in place before a block is made.
    void SetUp() override
    {
        BlocksFixture::SetUp();
        m_window.resize(360, 500);
    }
    /// A presenter of `feature` over a fresh info with the keys, shown in the window.
    std::shared_ptr<TestPresenter> block(HelperFeature feature, const QStringList &keys, bool withTracker = true)
    {
        // The keys go in before configure(), so the presenter's first refresh already finds the
        // items. In a fresh tracker each of them counts as new; without a tracker none does.
        auto info = std::make_shared<FakeInfo>(withTracker);
        info->setKeys(keys);
        m_model.add(feature, info);
        auto presenter = TestPresenter::make(feature);
        presenter->configure(m_modelRef);
        presenter->setDelegate(m_delegateRef);
        // The entry is keyed by feature: a second block of the same feature replaces the first one
        // here, as add() does with its scanner. Blocks of different features stay alive in this
        // table even after the test drops its own pointer.
        m_delegate.blocks[feature] = presenter;
        QWidget *view = presenter->blockView();
        view->setParent(&m_window);
        view->setGeometry(0, m_nextTop, 336, view->height());
        // Each block goes 140 lower than the one before, and the counter does not go back within a
        // test. A later block of a loop can therefore lie below the 500 high window; the tests
        // read geometry relative to the block, not to the window.
        m_nextTop += 140;
        view->show();
        m_window.show();
        settle();
        return presenter;
    }
    // Reads the colour at the first character and takes it for the whole title.
    static QColor titleColour(HelperDefaultBlockVC *vc)
    {
        return attributeAt(vc->titleLabel()->attributedStringValue(), 0, TextAttribute::foregroundColor).value<QColor>();
    }

    // Declared first and so destroyed last: the presenters kept in m_delegate.blocks are released
    // while the parent of their views still exists.
    QWidget m_window;
    ScannersModel m_model;
    BlocksDelegate m_delegate;
    // Held while the test runs: the presenters keep both weakly.
    std::shared_ptr<HelperAppModel> m_modelRef{&m_model, [](HelperAppModel *) {}};
    // The deleter does nothing because the object is a member of the fixture; a normal deleter
    // would free it a second time.
    std::shared_ptr<HelperFeatureBlockDelegate> m_delegateRef{&m_delegate, [](HelperFeatureBlockDelegate *) {}};
    int m_nextTop = 0;
};

TEST_F(HelperBlockTest, HeightsFollowTheRowsUpToSix)
{
    struct Row
    {
        const char *what;
        int items;
        double expanded;
    };
    // The list part is rows times 26, with the row count held between 1 and 6: 0 items give 26, 3
    // give 78, and 10 would need 260 but stop at 156.
    const Row rows[] = {
        {"no items: one row", 0, 26 + HelperDefaultBlockVC::scrollViewTopConstant + 7},
        {"three items", 3, 78 + HelperDefaultBlockVC::scrollViewTopConstant + 7},
        {"ten items: six rows that scroll", 10, 156 + HelperDefaultBlockVC::scrollViewTopConstant + 7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QStringList keys;
        for (int i = 0; i < row.items; ++i)
            keys << QStringLiteral("k%1").arg(i);
        const auto presenter = block(HelperFeature::update, keys);
        HelperDefaultBlockVC *vc = presenter->vc();
        EXPECT_EQ(vc->blockHeight(true), row.expanded);
        // The collapsed height ends at the separator's lower edge and so does not depend on the
        // number of rows.
        EXPECT_EQ(vc->blockHeight(false), vc->separatorHeight() + vc->separatorTop());
        EXPECT_FALSE(vc->isExpanded()) << "reporting items does not expand a block";
        // The empty case is measured but not expanded, since a block told that nothing was found
        // has its expand button disabled.
        if (row.items > 0) {
            vc->setExpanded(true, false);
            EXPECT_EQ(vc->heightConstant(), row.expanded);
        }
    }
}

TEST_F(HelperBlockTest, TheStatesOfABlock)
{
    const auto presenter = block(HelperFeature::startupPrograms, {});
    HelperDefaultBlockVC *vc = presenter->vc();
    struct Row
    {
        const char *what;
        bool scanning;
        bool items;
        bool progress, info, greyed, expandEnabled;
        const char *picture;
    };
    // One block goes through the rows in this order and keeps what the row before left. The last
    // row sets no feature info, so the result of the third row still holds while it scans. The
    // first row follows the empty result set by block(), yet its title must not be greyed while
    // the scan runs.
    const Row rows[] = {
        {"scanning, list empty", true, false, true, false, false, false, "block-scanning-empty"},
        {"idle, nothing found", false, false, false, true, true, false, "block-nothing-found"},
        {"idle, items found", false, true, false, true, false, true, "block-items"},
        {"scanning, list not empty", true, true, true, false, false, true, "block-scanning-items"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The item's weak pointer is empty, so isNew() is false and the new mark plays no part in
        // these states. The items go straight to the list; the info stays empty.
        presenter->list->setItems(row.items ? std::vector<TrackedItemPtr>{std::make_shared<TrackedItem>(QStringLiteral("a"), std::weak_ptr<NewStateStorage>())}
                                            : std::vector<TrackedItemPtr>{});
        // A running scan has no result to report, so the feature info is set for the idle rows
        // alone, and before the scanning flags, which decide whether it shows.
        if (!row.scanning)
            vc->setFeatureInfo(row.items ? QStringLiteral("1 Active") : QStringLiteral("No active"), !row.items);
        vc->setIsScanning(row.scanning);
        vc->updateScanningState(row.scanning);
        settle();
        // isVisibleTo() asks whether the view would show if the root did, so the answer does not
        // depend on the window being on screen.
        EXPECT_EQ(vc->progressIndicator()->isVisibleTo(vc->rootView()), row.progress);
        EXPECT_EQ(vc->featureInfoLabel()->isVisibleTo(vc->rootView()), row.info);
        EXPECT_EQ(titleColour(vc), (row.greyed ? color(FigmaColor::helper_text_disable) : color(FigmaColor::helper_text_row_title)).resolved());
        EXPECT_EQ(vc->expandCollapseBtn()->isEnabled(), row.expandEnabled);
        EXPECT_FALSE(vc->isExpanded());
        grab(vc->rootView(), QString::fromLatin1(row.picture));
    }
    // A disabled block's button does nothing and shows the disabled arrow.
    vc->setFeatureInfo(QStringLiteral("No active"), true);
    // The list still holds the last row's item and the scanning flag is still on, so what blocks
    // the press is the true just passed to setFeatureInfo().
    vc->onExpandCollapseBtnPressed();
    EXPECT_FALSE(vc->isExpanded());
    EXPECT_EQ(vc->expandCollapseIconName(), QStringLiteral("collapsed_icon_disabled"));
}

TEST_F(HelperBlockTest, TheHeaderStaysInsideTheRoundedPanel)
{
    const auto presenter = block(HelperFeature::update, {QStringLiteral("a"), QStringLiteral("b")});
    HelperDefaultBlockVC *vc = presenter->vc();
    // Replaces the two tracked items with a single unmarked one, in the list alone; the info still
    // has two.
    presenter->list->setItems({std::make_shared<TrackedItem>(QStringLiteral("a"), std::weak_ptr<NewStateStorage>())});
    vc->setFeatureInfo(QStringLiteral("1 App"), false);
    const int width = vc->rootView()->width();
    const int radius = int(vc->rootView()->cornerRadius());
    // With a radius of 0 the inset of the collapsed separator would equal the full width of the
    // expanded one, and the checks below would tell nothing apart.
    ASSERT_GT(radius, 0);

    // Collapsed, the separator is the panel's last line: it ends where the bottom corners curve.
    vc->setExpanded(false, false);
    settle();
    // QRect's bottom() and right() name the last pixel inside, hence the - 1. In a panel 336 wide
    // with a radius of, say, 10, the collapsed separator covers x from 10 to 325.
    EXPECT_EQ(vc->separator()->geometry().bottom(), vc->rootView()->height() - 1);
    EXPECT_EQ(vc->separator()->x(), radius);
    EXPECT_EQ(vc->separator()->geometry().right(), width - 1 - radius);
    // Expanded, it runs across the whole panel above the list.
    vc->setExpanded(true, false);
    settle();
    EXPECT_EQ(vc->separator()->x(), 0);
    EXPECT_EQ(vc->separator()->width(), width);

    // With the action button beside it, the description still shows whole: the block asks for
    // the width both need (the window follows), and the button's title fits the button.
    const QSize natural = vc->descriptionLabel()->sizeHint();
    vc->showActionButton(QStringLiteral("Update All"), [] {});
    settle();
    const QRect description = vc->descriptionLabel()->geometry();
    EXPECT_LT(description.right(), vc->actionButton()->x());
    EXPECT_LE(vc->descriptionLabel()->sizeHint().width(), description.width()) << "the text fits its label";
    // Fitting the label is not enough: a shortened text would fit too, but with a smaller size
    // hint than before.
    EXPECT_EQ(vc->descriptionLabel()->sizeHint().width(), natural.width()) << "shown whole, not shortened";
    EXPECT_GE(vc->rootView()->minimumWidth(), vc->rootView()->width() - 1);
    EXPECT_LE(vc->actionButton()->sizeHint().width(), vc->actionButton()->width()) << "the button's title is whole";
    EXPECT_LE(vc->actionButton()->geometry().right(), vc->rootView()->width() - 1);
    grab(vc->rootView(), QStringLiteral("block-description-before-action"));
}

TEST_F(HelperBlockTest, TheBadgeAndItsRowTracker)
{
    const auto presenter = block(HelperFeature::update, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    HelperDefaultBlockVC *vc = presenter->vc();
    EXPECT_EQ(vc->newCount(), 3);
    EXPECT_TRUE(vc->badgeShown());
    EXPECT_EQ(vc->badgeLabel()->stringValue(), QStringLiteral("+3"));
    // The tracker exists while the block is still collapsed: it follows the count of new items,
    // not the expansion.
    ASSERT_NE(vc->tracker(), nullptr);
    vc->setExpanded(true, false);
    grab(vc->rootView(), QStringLiteral("block-expanded-new"));

    vc->setIsScanning(true);
    vc->updateScanningState(true);
    EXPECT_FALSE(vc->badgeShown()) << "hidden while scanning whatever the count";
    vc->setIsScanning(false);
    vc->updateScanningState(false);

    // Changes the view's count alone; the info's tracker still has its three labels. At zero the
    // row tracker goes away with the badge, and the next count above zero brings one back.
    vc->setNewCount(0);
    EXPECT_FALSE(vc->badgeShown());
    EXPECT_EQ(vc->tracker(), nullptr);
    vc->setNewCount(1);
    EXPECT_EQ(vc->badgeLabel()->stringValue(), QStringLiteral("+1"));
    EXPECT_NE(vc->tracker(), nullptr);
}

TEST_F(HelperBlockTest, ExpandingWithNewItemsShowsTheListFromTheTop)
{
    QStringList keys;
    for (int i = 0; i < 10; ++i)
        keys << QStringLiteral("k%1").arg(i);
    // Both passes start from a fresh info with ten new items; the second then sets the view's
    // count to 0, so the count is the one difference between them.
    for (const bool withNew : {true, false}) {
        SCOPED_TRACE(withNew ? "new items" : "no new items");
        const auto presenter = block(HelperFeature::update, keys);
        HelperDefaultBlockVC *vc = presenter->vc();
        if (!withNew)
            vc->setNewCount(0);
        vc->setExpanded(true, false);
        settle();
        // Ten rows of 26 are 260 high and six of them show, which leaves about 104 to scroll, so
        // 60 is a position the bar can really take.
        vc->tableView()->verticalScrollBar()->setValue(60);
        vc->setExpanded(false, false);
        vc->setExpanded(true, false);
        // The position must be 0 exactly when there are new items. Without them the list keeps the
        // place where the user left it.
        EXPECT_EQ(vc->tableView()->verticalScrollBar()->value() == 0, withNew);
    }
}

TEST_F(HelperBlockTest, SeparatorThicknessByScreen)
{
    struct Row
    {
        std::optional<double> ratio;
        double thickness;
    };
    // A ratio of exactly 1 gives a full point; higher ratios, fractional ones and an unknown one
    // give half a point.
    for (const Row &row : {Row{1.0, 1.0}, Row{2.0, 0.5}, Row{1.5, 0.5}, Row{std::nullopt, 0.5}}) {
        SCOPED_TRACE(row.ratio ? *row.ratio : -1);
        EXPECT_EQ(HelperDefaultBlockVC::separatorThickness(row.ratio), row.thickness);
    }
    const auto presenter = block(HelperFeature::update, {});
    EXPECT_EQ(presenter->vc()->separatorHeight(), HelperDefaultBlockVC::separatorThickness(m_window.screen()->devicePixelRatio()));
    EXPECT_EQ(presenter->vc()->rootView()->borderWidth(), presenter->vc()->separatorHeight());
}

TEST_F(HelperBlockTest, ExpandingOneBlockCollapsesTheOthers)
{
    const auto startup = block(HelperFeature::startupPrograms, {QStringLiteral("s")});
    const auto updates = block(HelperFeature::update, {QStringLiteral("u")});
    const auto unused = block(HelperFeature::unusedApps, {QStringLiteral("a")});
    // The first block opens through its presenter and the second through its view's button, so
    // collapsing the others has to work from a press in the view as well.
    startup->setExpanded(true, false);
    ASSERT_TRUE(startup->vc()->isExpanded());
    updates->vc()->onExpandCollapseBtnPressed();
    EXPECT_TRUE(updates->vc()->isExpanded());
    EXPECT_FALSE(startup->vc()->isExpanded());
    EXPECT_EQ(startup->vc()->heightConstant(), startup->vc()->blockHeight(false));
    EXPECT_FALSE(unused->vc()->isExpanded());
}

TEST_F(HelperBlockTest, WhatCountsAsSeen)
{
    const QStringList five{QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"), QStringLiteral("r4")};
    // The window closes while the block is collapsed: nothing is marked, nothing sorted.
    auto presenter = block(HelperFeature::update, five);
    auto info = std::dynamic_pointer_cast<FakeInfo>(presenter->info());
    // Nothing has been expanded yet, so no row can have been seen: all five labels stay and
    // resort() is not called.
    presenter->windowWasClosed();
    EXPECT_EQ(info->state()->labelsCount(), 5);
    EXPECT_EQ(info->resorts, 0);

    // Expanded: the rows in view are seen and the info sorts again.
    presenter->vc()->setExpanded(true, false);
    settle();
    // Taken before the window closes, as the rows that call should mark. The range includes both
    // ends: with rows 0 to 4 in view, 4 - 0 + 1 = 5 labels go and none stay.
    const auto visible = ScrolledRowsTracker::visibleRowRange(presenter->vc()->tableView());
    ASSERT_TRUE(visible);
    presenter->windowWasClosed();
    EXPECT_EQ(info->resorts, 1);
    EXPECT_EQ(info->state()->labelsCount(), 5 - (visible->second - visible->first + 1));

    // Rows 4 to 6 scrolled out of five items: the item of row 4; rows without an item are ignored.
    presenter = block(HelperFeature::startupPrograms, five);
    info = std::dynamic_pointer_cast<FakeInfo>(presenter->info());
    presenter->onRowsScrolledOut({4, 5, 6});
    EXPECT_EQ(info->state()->labelItems(), (QSet<QString>{QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}));
    EXPECT_EQ(info->resorts, 0) << "scrolling does not reorder";

    // The badge's button hides every new mark; opening the window clears the badge only.
    EXPECT_EQ(presenter->badgeCount(), 5);
    presenter->windowWasOpened();
    EXPECT_EQ(presenter->badgeCount(), 0);
    EXPECT_EQ(info->state()->labelsCount(), 4);
    presenter->vc()->onHideAllNewLabelsPressed();
    EXPECT_EQ(info->state()->labelsCount(), 0);
}

TEST_F(HelperBlockTest, AFeatureWithoutNewItemsAndAModelWithoutTheFeature)
{
    // Without a tracker newLabelsStorage() is null and the items are never new, so each call below
    // has to cope with having no labels to count or remove.
    const auto presenter = block(HelperFeature::unusedApps, {QStringLiteral("a"), QStringLiteral("b")}, false);
    const auto info = std::dynamic_pointer_cast<FakeInfo>(presenter->info());
    EXPECT_EQ(presenter->badgeCount(), 0);
    presenter->windowWasOpened();
    presenter->onHideAllNewLabels();
    presenter->vc()->setExpanded(true, false);
    presenter->windowWasClosed();
    EXPECT_EQ(info->resorts, 1) << "still sorted again";

    // The model stays in a local pointer because the presenter keeps it weakly; a temporary would
    // be gone right after configure().
    const auto empty = std::make_shared<ScannersModel>();
    auto lone = TestPresenter::make(HelperFeature::update);
    const int before = lone->refreshes;
    lone->configure(empty);
    EXPECT_EQ(lone->info(), nullptr);
    // The refresh happens even though there is no info. infoDidChange() counts it and then returns
    // at the failed cast, before it touches the view.
    EXPECT_EQ(lone->refreshes, before + 1);
}

TEST_F(HelperBlockTest, ATrackerChangeFromAScanThreadReachesTheViewOnTheMainThread)
{
    const auto presenter = block(HelperFeature::update, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const auto info = std::dynamic_pointer_cast<FakeInfo>(presenter->info());
    // Setting up the block may already have asked for the badge, so the test compares with this
    // count instead of 0.
    const int requests = m_delegate.badgeRequests;
    const QList<NewItemsTrackablePtr> seen{info->trackedItems()[0]};
    std::thread scan([&] { info->state()->markSeen(seen); });
    // After the join the label is certainly gone from the tracker, so a count of 3 on the next
    // line shows that the view waits for the main thread. The join also keeps the captured
    // references valid for the thread's whole life.
    scan.join();
    EXPECT_EQ(presenter->vc()->newCount(), 3) << "nothing changes before the main thread runs";
    ASSERT_TRUE(waitUntil([&] { return presenter->vc()->newCount() == 2; }));
    // One change of the tracker leads to one request to the delegate, not to one for each of the
    // labels that remain.
    EXPECT_EQ(m_delegate.badgeRequests, requests + 1);
}

} // namespace
} // namespace purgo::helper::test
