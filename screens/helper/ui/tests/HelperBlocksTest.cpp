// The three feature blocks over the features' real infos: the header's summary and the unused
// applications with their one uninstall request at a time; the startup programs with their
// switches and the login-item popover; the updates with "Update" and "Update All".
#include "engine/extensions/scanners/StartupItems.h"

#include "toolkit/ui-kit/controls/Switch.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/helper/blocks/HelperControls.h"
#include "screens/helper/blocks/HelperDefaultBlockVC.h"
#include "toolkit/common-controls/TextField.h"
#include "screens/extensions/LoginItemPopover.h"
#include "screens/helper/ui/HelperApplicationsBlocks.h"
#include "screens/helper/ui/HelperStartupBlock.h"
#include "screens/helper/ui/HelperUpdaterBlock.h"
#include "screens/helper/ui/tests/HelperUiTestSupport.h"
#include "engine/history/restore/HRCustomActionPerformers.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "foundation/utilities/NetworkMonitor.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QHeaderView>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace purgo::helper::test {
namespace {

/// The presenters shown in a window of their own, over the model's infos.
class BlocksFixture : public UiFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first. The window is as wide as the view that `place` puts into
        // it, and it is also what the tests grab as a picture.
        UiFixture::SetUp();
        m_window.resize(366, 600);
    }
    // Puts a block's view into the test window at its own height. setParent hides a widget, so the
    // view has to be shown again afterwards.
    void place(HelperDefaultBlockPresenterImpl &presenter)
    {
        QWidget *view = presenter.blockView();
        view->setParent(&m_window);
        view->setGeometry(0, 0, 366, view->height());
        view->show();
        m_window.show();
        settle();
    }
    // The widget in a row's first column, or null when the row has none or one of another class.
    // The pointer lasts only until the rows are made again, so tests look it up anew after a
    // change of the list.
    template<typename Cell>
    static Cell *rowCell(HelperDefaultBlockPresenterImpl &presenter, int index)
    {
        QTableView *table = presenter.vc()->tableView();
        return qobject_cast<Cell *>(table->indexWidget(table->model()->index(index, 0)));
    }

    QWidget m_window;
};

// --- the applications header and the unused applications ----------------------------------------

/// Holds each knowledge-base search until the test lets it go.
struct SearchGate
{
    // Guards `open` and `searches`, which the search's thread and the test's thread both touch.
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int searches = 0;
};

// Replaces the uninstall services so that a request can be stopped halfway: its search waits at
// the gate while a test looks at the rows, and the final hand-over is recorded instead of carried
// out.
class UnusedAppsTest : public BlocksFixture
{
protected:
    UnusedAppsUninstallServices services()
    {
        UnusedAppsUninstallServices services;
        // Copied into the search function as a shared pointer, so a search still running on its
        // queue keeps the gate alive whatever happens to the fixture.
        const auto gate = m_gate;
        services.knowledgeBaseSearch = [gate](const platform::BundlePtr &) -> std::shared_ptr<KnowledgeBaseSimpleSearchInfo> {
            std::unique_lock lock(gate->lock);
            ++gate->searches;
            // The predicate covers a gate opened before the search arrives, when no notification
            // would follow, and wake-ups without cause. The gate is not closed again, so later
            // searches pass straight through.
            gate->changed.wait(lock, [&] { return gate->open; });
            return nullptr;
        };
        services.searchQueue = platform::SerialQueue(QStringLiteral("test.search"));
        // Accepts a size calculation without starting it, so no test depends on measuring files.
        services.sizeStarter = [](const std::shared_ptr<SimpleSizeCalculationTask> &) {};
        services.handOver = [this](const QList<PathForRemovePtr> &paths) {
            // One list for each hand-over, so the length of m_handedOver counts the requests and a
            // list's order is that of the paths.
            QStringList shown;
            for (const auto &path : paths)
                shown << path->path();
            m_handedOver.append(shown);
        };
        return services;
    }
    void openGate()
    {
        {
            // The flag changes under the lock: a search is then either already waiting and gets
            // the notification, or tests the flag later and finds it true.
            std::lock_guard guard(m_gate->lock);
            m_gate->open = true;
        }
        m_gate->changed.notify_all();
    }
    void TearDown() override
    {
        // Opened before the base is torn down: a test that ended early may have left a search
        // waiting, and its thread would otherwise stay blocked.
        openGate();
        UiFixture::TearDown();
    }

    std::shared_ptr<SearchGate> m_gate = std::make_shared<SearchGate>();
    QList<QStringList> m_handedOver;
};

// Follows the header through four states: no info, a visible scan, a finished scan and a silent
// one. The argument of beginScan decides whether the scan is silent.
TEST_F(UnusedAppsTest, TheHeaderSummary)
{
    const auto header = HelperApplicationsFeatureBlockPresenter::make();
    EXPECT_EQ(HelperApplicationsFeatureBlockPresenter::summaryText(nullptr), QStringLiteral("-"));
    header->configure(m_model);
    const auto &info = m_model->applications();
    ASSERT_TRUE(info->beginScan(false));
    settle();
    EXPECT_EQ(header->vc()->infoLabel()->stringValue(), QStringLiteral("Scanning..."));
    fillApplications(info, {}, 42, 12'300'000'000);
    // The size is worded by the application's own formatter, so the test fixes the sentence and
    // the numbers passed on, not how a size is written.
    const QString done = QStringLiteral("Installed: 42 apps at ") + StringFileSize::convertToStringFromFileSize(12'300'000'000);
    EXPECT_EQ(header->vc()->infoLabel()->stringValue(), done);
    ASSERT_TRUE(info->beginScan(true));
    settle();
    EXPECT_EQ(header->vc()->infoLabel()->stringValue(), done) << "a silent scan keeps the summary";
    EXPECT_EQ(header->vc()->applicationNameLabel()->stringValue(), QStringLiteral("Purgo & Rudivavevor"));
}

TEST_F(UnusedAppsTest, TheIconOfARowsItem)
{
    const auto apps = unusedApps({QStringLiteral("Atlas"), QStringLiteral("Gone")});
    // Removed after the bundle was made and before the expected icons are fetched, so the path is
    // well formed but nothing lies there.
    QDir(apps[1]->path()).removeRecursively();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("icon.png"));
    QImage drawn(12, 12, QImage::Format_ARGB32);
    drawn.fill(Qt::red);
    ASSERT_TRUE(drawn.save(png));
    struct Row
    {
        const char *what;
        QString path;
        QImage expected;
    };
    // The image file's expected picture is read back from disk instead of using `drawn`: QImage's
    // comparison also looks at the pixel format, which saving and loading may change.
    const Row rows[] = {
        {"an application: its bundle's icon", apps[0]->path(), WorkspaceIcons::iconForFile(apps[0]->path())},
        {"a bundle gone since the scan: the generic application icon", apps[1]->path(), WorkspaceIcons::genericApplicationIcon()},
        {"no path", QString(), WorkspaceIcons::genericApplicationIcon()},
        {"an image file", png, QImage(png)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Two null images compare equal, so a missing expected icon would let the check below pass
        // without proving anything.
        ASSERT_FALSE(row.expected.isNull());
        EXPECT_EQ(helperItemIcon(row.path), row.expected);
    }
    EXPECT_NE(WorkspaceIcons::genericApplicationIcon(), WorkspaceIcons::iconForFile(apps[1]->path())) << "not a document's icon";
}

// Goes from no unused applications to three, then through a visible and a silent scan, on one
// block. The launches add up over the test, so the second press is expected to bring the count to
// 2.
TEST_F(UnusedAppsTest, TheBlockTextsAndItsLaunchControl)
{
    const auto block = HelperUnusedAppsBlockPresenter::make(services());
    block->configure(m_model);
    place(*block);
    fillApplications(m_model->applications(), {}, 10, 1'000'000);
    EXPECT_EQ(block->vc()->featureInfoLabel()->stringValue(), QStringLiteral("No Apps"));
    EXPECT_TRUE(block->vc()->isDisabled());
    // The press is answered even though the block is disabled: the main program is still opened,
    // just without arguments.
    block->vc()->onLaunchButtonPressed();
    ASSERT_EQ(m_desktop->launches.size(), 1);
    EXPECT_TRUE(m_desktop->launches.constFirst().arguments.isEmpty()) << "no section without unused applications";

    fillApplications(m_model->applications(), unusedApps({QStringLiteral("Atlas"), QStringLiteral("Budget"), QStringLiteral("Chess")}), 10,
                     1'000'000);
    // The text gives the size of the three unused applications together, 300,000,000 bytes, not
    // the 1,000,000 passed for all installed ones.
    EXPECT_EQ(block->vc()->featureInfoLabel()->stringValue(), StringFileSize::convertToStringFromFileSize(300'000'000));
    EXPECT_FALSE(block->vc()->isDisabled());
    block->vc()->onLaunchButtonPressed();
    ASSERT_EQ(m_desktop->launches.size(), 2);
    EXPECT_EQ(m_desktop->launches.last().arguments, (QStringList{QStringLiteral("initialSection:0"), QStringLiteral("useUnusedGrouping")}));

    ASSERT_TRUE(m_model->applications()->beginScan(false));
    settle();
    EXPECT_TRUE(block->vc()->isScanning());
    // isVisibleTo asks whether the indicator would show if the root view did, so the result does
    // not hang on the state of the windows above it.
    EXPECT_TRUE(block->vc()->progressIndicator()->isVisibleTo(block->vc()->rootView()));
    // Filled again before the silent scan, which must start from a finished list and not from the
    // visible scan above.
    fillApplications(m_model->applications(), unusedApps({QStringLiteral("Atlas")}), 10, 1'000'000);
    ASSERT_TRUE(m_model->applications()->beginScan(true));
    settle();
    EXPECT_FALSE(block->vc()->isScanning()) << "a silent scan shows no progress";
}

// Walks one request from press to hand-over. The closed gate holds it in preparation, which is
// when further presses must be refused and the row must show progress; opening the gate lets it
// finish.
TEST_F(UnusedAppsTest, OneUninstallRequestAtATime)
{
    const auto block = HelperUnusedAppsBlockPresenter::make(services());
    block->configure(m_model);
    place(*block);
    const auto apps = unusedApps({QStringLiteral("Atlas"), QStringLiteral("Budget"), QStringLiteral("Gone")});
    fillApplications(m_model->applications(), apps, 10, 1'000'000);
    block->setExpanded(true, false);
    settle();
    // The concrete type is needed for removingItemPath, the path of the request under way, which
    // is empty when there is none.
    const auto configurator = std::dynamic_pointer_cast<UnusedAppsListConfigurator>(block->listConfigurator());

    // A bundle moved away since the scan cannot be handed over.
    QDir(apps[2]->path()).removeRecursively();
    // Row 2 is "Gone", as the rows follow the order of `apps`. The refusal must leave no path
    // behind, or the valid request that comes next would be taken for a second one.
    EXPECT_FALSE(configurator->cellDidRequestAction(*rowCell<CellViewWithActionButton>(*block, 2)));
    EXPECT_FALSE(configurator->removingItemPath());

    CellViewWithActionButton *first = rowCell<CellViewWithActionButton>(*block, 0);
    // Pressed through the button, not by calling the configurator, so the connection between the
    // two is tested as well.
    first->actionButton()->performActionIfPossible();
    settle();
    EXPECT_TRUE(first->isProcessing());
    EXPECT_EQ(configurator->removingItemPath(), std::optional<QString>(apps[0]->path()));
    EXPECT_FALSE(configurator->cellDidRequestAction(*rowCell<CellViewWithActionButton>(*block, 1))) << "a second press is refused";

    // A row made again while the request is prepared shows it.
    configurator->setItems(apps);
    settle();
    // The row is looked up again because `first` may belong to the rows before setItems. The
    // progress has to come from the configurator's path, not from the old widget.
    EXPECT_TRUE(rowCell<CellViewWithActionButton>(*block, 0)->isProcessing());
    EXPECT_FALSE(rowCell<CellViewWithActionButton>(*block, 1)->isProcessing());
    grab(&m_window, QStringLiteral("unused-uninstalling"));

    openGate();
    // The search ends on its own queue, so the hand-over comes some time after the gate opens and
    // has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !m_handedOver.isEmpty(); }));
    settle();
    // Exactly one: the refused presses on rows 1 and 2 were dropped, not queued for later.
    ASSERT_EQ(m_handedOver.size(), 1);
    ASSERT_FALSE(m_handedOver.constFirst().isEmpty());
    EXPECT_EQ(m_handedOver.constFirst().constFirst(), apps[0]->path()) << "the application first";
    // With the hand-over the request is over: the path is cleared and the row's button can be used
    // again.
    EXPECT_FALSE(configurator->removingItemPath());
    EXPECT_FALSE(rowCell<CellViewWithActionButton>(*block, 0)->isProcessing());
}

// --- the startup programs ------------------------------------------------------------------------

/// Switches as the real manager does once the test ends a request: the item takes the outcome.
class ManualEnableItemManager final : public EnableItemManager
{
public:
    // One recorded request. `wanted` is the state the item takes on success; on failure it takes
    // the opposite.
    struct Call
    {
        QString what;
        GenericExtItemInterfacePtr item;
        bool wanted;
        Completion completion;
    };
    // This and the three overrides below only record the request. Nothing is switched and no
    // completion runs until finishLast, so a test can look at the loading state in between.
    void enableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion completion) override
    {
        calls.push_back({QStringLiteral("enable login item"), item, true, std::move(completion)});
    }
    void disableSandboxedLoginItem(const GenericExtItemInterfacePtr &item, Completion completion) override
    {
        calls.push_back({QStringLiteral("disable login item"), item, false, std::move(completion)});
    }
    void enableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion completion) override
    {
        calls.push_back({QStringLiteral("enable agent"), item, true, std::move(completion)});
    }
    void disableLaunchAgentItem(const GenericExtItemInterfacePtr &item, Completion completion) override
    {
        calls.push_back({QStringLiteral("disable agent"), item, false, std::move(completion)});
    }
    // Ends the latest request; at least one must have been made. It stays in `calls`, whose size
    // is therefore the number of requests so far.
    void finishLast(bool success)
    {
        // A copy, not a reference: a completion that starts another request would grow the vector
        // and could move its elements.
        Call call = calls.back();
        if (const auto item = std::dynamic_pointer_cast<extensions::GenericExtItem>(call.item))
            item->setIsEnabled(success ? call.wanted : !call.wanted);
        call.completion(success);
    }
    std::vector<Call> calls;
};

class StartupBlockTest : public BlocksFixture
{
protected:
    void SetUp() override
    {
        BlocksFixture::SetUp();
        // A fatal assertion in the base's SetUp only returns from that function, so it has to be
        // checked for here before building on it.
        if (HasFatalFailure())
            return;
        // Installed before the block is made, so that no switch in these tests can reach a real
        // manager.
        EnableItemManager::setSharedManager(m_switches);
        HelperStartupListServices services;
        // Records how the popover was asked for and returns one that is not shown, so the test
        // needs no popover on the screen.
        services.showPopover = [this](QWidget *view, bool hideAnchor, bool wasEnabled, const QRectF &rect) {
            m_popovers.append({view, hideAnchor, wasEnabled, rect});
            return std::make_shared<LoginItemPopover>();
        };
        m_block = HelperStartupItemsBlockPresenter::make(services);
        m_block->configure(m_model);
        place(*m_block);
    }
    void TearDown() override
    {
        // The block goes first, while the manager and the model it was configured with are still
        // in place. The shared manager is then cleared for the tests that follow.
        m_block.reset();
        EnableItemManager::setSharedManager(nullptr);
        BlocksFixture::TearDown();
    }
    /// A login item inside an application.
    HelperStartupItemControllerPtr applicationLoginItem(bool enabled)
    {
        // The login item is a bundle of its own under the application's
        // Contents/Library/LoginItems, where macOS looks for an application's login items.
        const QString app = makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"));
        const QString login = makeBundle(app + QStringLiteral("/Contents/Library/LoginItems/NotesHelper.app"),
                                         {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.notes.helper")}});
        auto item = std::make_shared<extensions::LoginItemExtItem>(std::shared_ptr<extensions::GenericExtGroup>());
        item->initSandboxed(enabled, app, login, true);
        item->setIsEnabled(enabled);
        item->setCanBeDisabled(true);
        return HelperStartupItemController::make(item, QStringLiteral("com.quillory.Purgo-Tri-Monitor"), QStringLiteral("com.quillory.Purgo-Tri-UIHelper"));
    }

    // The arguments of one showPopover call, in their order.
    struct Popover
    {
        QWidget *view;
        bool hideAnchor;
        bool wasEnabled;
        QRectF rect;
    };
    std::shared_ptr<ManualEnableItemManager> m_switches = std::make_shared<ManualEnableItemManager>();
    std::shared_ptr<HelperStartupItemsBlockPresenter> m_block;
    QList<Popover> m_popovers;
};

// The rows run on one block, so each list also has to replace the one before it. Only enabled
// programs count: one on and one off read "1 Active", and the block is disabled just for the empty
// list.
TEST_F(StartupBlockTest, TheActiveTextsAndTheScanningState)
{
    struct Row
    {
        QList<std::pair<QString, bool>> agents;
        const char *text;
        bool disabled;
    };
    const Row rows[] = {
        {{}, "No active", true},
        {{{QStringLiteral("com.example.a"), true}, {QStringLiteral("com.example.b"), false}}, "1 Active", false},
        {{{QStringLiteral("c1"), true}, {QStringLiteral("c2"), true}, {QStringLiteral("c3"), true}, {QStringLiteral("c4"), true},
          {QStringLiteral("c5"), true}},
         "5 Active", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        fillStartup(m_model->startup(), agents(row.agents));
        EXPECT_EQ(m_block->vc()->featureInfoLabel()->stringValue(), QString::fromLatin1(row.text));
        EXPECT_EQ(m_block->vc()->isDisabled(), row.disabled);
        EXPECT_FALSE(m_block->vc()->isExpanded());
    }
    EXPECT_EQ(HelperStartupItemsBlockPresenter::activeText(5), QStringLiteral("5 Active"));
    ASSERT_TRUE(m_model->startup()->beginScan(false));
    settle();
    EXPECT_TRUE(m_block->vc()->progressIndicator()->isVisibleTo(m_block->vc()->rootView()));
    // The visible scan is ended before the silent one begins, so the indicator checked next can
    // only come from the silent scan.
    m_model->startup()->endScan();
    ASSERT_TRUE(m_model->startup()->beginScan(true));
    settle();
    EXPECT_FALSE(m_block->vc()->progressIndicator()->isVisibleTo(m_block->vc()->rootView()));

    // Programs are listed at this point, and the launch control still opens the main program, at
    // its startup section.
    m_block->vc()->onLaunchButtonPressed();
    ASSERT_EQ(m_desktop->launches.size(), 1);
    EXPECT_EQ(m_desktop->launches.constFirst().arguments, QStringList{QStringLiteral("initialSection:3")});
}

// The first row meets all three conditions for the popover: macOS 13, a login item inside an
// application, and a switch that succeeded. Each other row breaks exactly one of them.
TEST_F(StartupBlockTest, AnApplicationLoginItemSwitchedOnMacOS13ShowsThePopover)
{
    struct Row
    {
        const char *what;
        QString system;
        bool kindThree;
        bool succeeds;
        bool popover;
    };
    const Row rows[] = {
        {"macOS 13, switched on", QStringLiteral("13.0"), true, true, true},
        {"macOS 12", QStringLiteral("12.6"), true, true, false},
        {"macOS 13, the switch failed", QStringLiteral("13.0"), true, false, false},
        {"macOS 13, a launch agent", QStringLiteral("13.0"), false, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        setSystemVersion(row.system);
        // Cleared for each row so that the count below speaks of this row alone. The manager's
        // calls, in contrast, add up over the rows.
        m_popovers.clear();
        const auto controller = row.kindThree ? applicationLoginItem(false) : agents({{QStringLiteral("com.example.agent"), false}}).front();
        fillStartup(m_model->startup(), {controller});
        m_block->setExpanded(true, false);
        settle();
        // Every change of the info makes the rows anew: each step looks its row up again.
        auto cell = [this] { return rowCell<StartupProgramCellView>(*m_block, 0); };
        ASSERT_NE(cell(), nullptr);
        EXPECT_FALSE(cell()->switcher()->isOn());

        // Stands for the user flipping the switch. The request stays open until finishLast, which
        // gives the checks below their loading state.
        cell()->onStateChanged();
        settle();
        EXPECT_TRUE(controller->isLoading());
        EXPECT_TRUE(cell()->progressIndicator()->animate());
        EXPECT_FALSE(cell()->switcher()->isControlEnabled());
        if (row.kindThree && row.system == QStringLiteral("13.0"))
            grab(&m_window, QStringLiteral("startup-switching"));
        ASSERT_FALSE(m_switches->calls.empty());
        EXPECT_TRUE(m_switches->calls.back().wanted);
        // Taken before the second flip, since earlier rows have left calls behind and only the
        // difference tells whether a new request was made.
        const size_t calls = m_switches->calls.size();
        cell()->onStateChanged();
        EXPECT_EQ(m_switches->calls.size(), calls) << "a switch flipped while loading changes nothing";

        m_switches->finishLast(row.succeeds);
        settle();
        EXPECT_FALSE(cell()->progressIndicator()->animate());
        // After a failure the switch must fall back to off, though the user had flipped it on: it
        // follows the item, not the press.
        EXPECT_EQ(cell()->switcher()->isOn(), row.succeeds) << "the switch shows the item's real state";
        ASSERT_EQ(m_popovers.size(), row.popover ? 1 : 0);
        if (row.popover) {
            EXPECT_TRUE(m_popovers.constFirst().wasEnabled);
            EXPECT_FALSE(m_popovers.constFirst().hideAnchor);
            const QTableView *table = m_block->vc()->tableView();
            EXPECT_EQ(m_popovers.constFirst().view, table->viewport());
            EXPECT_EQ(m_popovers.constFirst().rect.width(), 14);
            EXPECT_EQ(m_popovers.constFirst().rect.height(), 30);
            // The anchor starts 28 from the row's right end and is 14 wide, so it ends 14 before
            // it: in a row 366 wide it spans 338 to 352.
            EXPECT_EQ(m_popovers.constFirst().rect.x(), table->visualRect(table->model()->index(0, 0)).width() - 28);
        }
    }
}

TEST_F(StartupBlockTest, HoveringANewRowTakesItsMarkOffButNotTheBadge)
{
    // The first list sets what is known; "second" is new in the next one because it was not in
    // this one.
    fillStartup(m_model->startup(), agents({{QStringLiteral("first"), true}}));
    fillStartup(m_model->startup(), agents({{QStringLiteral("first"), true}, {QStringLiteral("second"), true}}));
    EXPECT_EQ(m_block->vc()->newCount(), 1);
    EXPECT_EQ(m_block->badgeCount(), 1);
    m_block->setExpanded(true, false);
    settle();
    grab(&m_window, QStringLiteral("startup-new-row"));
    // A QPointer turns null when its widget is deleted, which is how the check after the hover
    // proves that the row is still the same one.
    QPointer<StartupProgramCellView> newRow = rowCell<StartupProgramCellView>(*m_block, 0);
    ASSERT_TRUE(newRow->item()->isNew()) << "new rows come first";
    EXPECT_TRUE(newRow->newBadgeView()->isVisibleTo(newRow));
    // Sets the hover state directly, so the test does not depend on where the real pointer is.
    newRow->setIsMouseOverCell(true);
    settle();
    ASSERT_TRUE(newRow) << "a mark taken off does not make the rows anew";
    EXPECT_FALSE(newRow->newBadgeView()->isVisibleTo(newRow));
    EXPECT_EQ(m_block->vc()->newCount(), 0);
    EXPECT_EQ(m_block->badgeCount(), 1) << "the status item's count is not the marks'";
}

// --- the updates ---------------------------------------------------------------------------------

class UpdatesBlockTest : public BlocksFixture
{
protected:
    // Replaces both ways an update can leave the block: the hand-over of installable ones goes to
    // m_handedOver, and opening a page or an application by hand goes to m_manual.
    void SetUp() override
    {
        BlocksFixture::SetUp();
        if (HasFatalFailure())
            return;
        HelperUpdatesBlockServices services;
        services.handOver = [this](const QList<UpdaterItemPtr> &updates) {
            QStringList names;
            // The bundle's file name without its extension, so "Alpha.app" is recorded as "Alpha".
            for (const auto &update : updates)
                names << QFileInfo(update->path()).completeBaseName();
            m_handedOver.append(names);
        };
        m_block = HelperUpdaterBlockPresenter::make(services);
        m_block->configure(m_model);
        place(*m_block);
        // The manual launch runs on a worker.
        ApplicationUpdate::setManualUpdateWorkspace({[this](const QUrl &url) {
                                                         // Locked because the test reads m_manual on its own
                                                         // thread while a worker may be adding to it.
                                                         std::lock_guard guard(m_manualLock);
                                                         m_manual << url.toString();
                                                         return true;
                                                     },
                                                     [this](const QUrl &app) {
                                                         std::lock_guard guard(m_manualLock);
                                                         m_manual << app.toLocalFile();
                                                     }});
    }
    void TearDown() override
    {
        // The workspace functions hold `this`, so they are replaced before the fixture goes away.
        ApplicationUpdate::setManualUpdateWorkspace({});
        // The monitor is shared by the whole process and one test sets it to unreachable; without
        // this the tests after it would start with no network.
        NetworkMonitor::shared()->setIsReachable(true);
        m_block.reset();
        BlocksFixture::TearDown();
    }

    std::shared_ptr<HelperUpdaterBlockPresenter> m_block;
    // Returns a copy made under the lock, so the caller can search it while a worker goes on
    // adding.
    [[nodiscard]] QStringList manual()
    {
        std::lock_guard guard(m_manualLock);
        return m_manual;
    }

    QList<QStringList> m_handedOver;
    std::mutex m_manualLock;
    QStringList m_manual; // guarded by m_manualLock
};

// Takes the block from an empty list to a mixed one and then to one with nothing installable,
// pressing both controls on the way. What is listed decides whether a press hands updates over or
// opens the main program.
TEST_F(UpdatesBlockTest, TextsUpdateAllAndTheLaunchControl)
{
    // Unreachable comes last, so the launch control below is pressed with an empty list and no
    // network.
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "reachable" : "no internet");
        NetworkMonitor::shared()->setIsReachable(reachable);
        fillUpdates(m_model->updates(), {});
        EXPECT_EQ(m_block->vc()->featureInfoLabel()->stringValue(), reachable ? QStringLiteral("No Apps") : QStringLiteral("No Internet"));
        EXPECT_TRUE(m_block->vc()->isDisabled());
        EXPECT_FALSE(m_block->vc()->isExpanded());
        EXPECT_FALSE(m_block->vc()->actionButtonShown());
    }
    m_block->vc()->onLaunchButtonPressed();
    ASSERT_EQ(m_desktop->launches.size(), 1);
    EXPECT_EQ(m_desktop->launches.constFirst().arguments, QStringList{QStringLiteral("initialSection:0")});
    EXPECT_TRUE(m_handedOver.isEmpty());

    auto updates = updatesOf({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    // The false marks an update that cannot be installed from here. Such an update still counts in
    // "3 Apps", but is left out of what is handed over.
    const auto manual = updatesOf({QStringLiteral("Gamma")}, false);
    updates.push_back(manual.front());
    fillUpdates(m_model->updates(), updates);
    // The network is still set to unreachable from the loop's last round: once there are updates,
    // their number is shown instead of "No Internet".
    EXPECT_EQ(m_block->vc()->featureInfoLabel()->stringValue(), QStringLiteral("3 Apps"));
    EXPECT_TRUE(m_block->vc()->actionButtonShown());
    EXPECT_EQ(m_block->vc()->actionButton()->title(), QStringLiteral("Update All"));
    EXPECT_EQ(m_block->vc()->tableView()->model()->rowCount(), 3);
    m_block->setExpanded(true, false);
    grab(&m_window, QStringLiteral("updates-three"));

    // "Update All" and the launch control: one message with the two installable updates.
    m_block->vc()->actionBtnPressed();
    settle();
    m_block->vc()->onLaunchButtonPressed();
    ASSERT_EQ(m_handedOver.size(), 2);
    for (const QStringList &names : m_handedOver) {
        // Sorted before comparing, as the order of the names within a message is not part of the
        // rule.
        QStringList sorted = names;
        sorted.sort();
        EXPECT_EQ(sorted, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    }
    EXPECT_EQ(m_desktop->launches.size(), 1) << "with updates listed the launch control updates";

    // Nothing installable: nothing is handed over (a review would offer an Update that cannot
    // run); the main program opens at its Updates screen, which tells why.
    m_handedOver.clear();
    fillUpdates(m_model->updates(), updatesOf({QStringLiteral("Delta")}, false));
    m_block->vc()->actionBtnPressed();
    settle();
    EXPECT_TRUE(m_handedOver.isEmpty());
    ASSERT_EQ(m_desktop->launches.size(), 2);
    // Section 4, unlike the section 0 opened with an empty list above.
    EXPECT_EQ(m_desktop->launches.constLast().arguments, QStringList{QStringLiteral("initialSection:4")});
}

// Unlike the updates made by updatesOf with false, which are listed and counted, those with an
// install refusal must leave no trace in the text, the rows, the button or the badge.
TEST_F(UpdatesBlockTest, AnUpdateThisMacCannotInstallIsNeitherCountedNorOffered)
{
    // Makes an update that is complete and newer, 1.0 to 2.0.0, so the refusal is the one reason
    // for leaving it out.
    const auto refusedOne = [this](const QString &name, UpdateInstallRefusal refusal) {
        ApplicationUpdateValues values;
        values.path = makeApp(name + QStringLiteral(".app"), QStringLiteral("com.example.") + name.toLower());
        values.bundleID = QStringLiteral("com.example.") + name.toLower();
        values.currentVersion = QStringLiteral("1.0");
        values.updateVersion = QStringLiteral("2.0.0");
        values.installRefusal = refusal;
        return ApplicationUpdate::make(values);
    };
    const std::vector<std::shared_ptr<ApplicationUpdate>> refused = {
        refusedOne(QStringLiteral("Silicon"), UpdateInstallRefusal::otherProcessor),
        refusedOne(QStringLiteral("Plain"), UpdateInstallRefusal::insecureOffer),
        refusedOne(QStringLiteral("Notes"), UpdateInstallRefusal::informationalOnly)};

    // Only refused ones: the block says what it says with no update at all.
    fillUpdates(m_model->updates(), refused);
    EXPECT_EQ(m_block->vc()->featureInfoLabel()->stringValue(), QStringLiteral("No Apps"));
    EXPECT_TRUE(m_block->vc()->isDisabled());
    EXPECT_FALSE(m_block->vc()->actionButtonShown()) << "no Update All for what cannot be installed";
    EXPECT_EQ(m_block->vc()->tableView()->model()->rowCount(), 0);
    EXPECT_EQ(m_model->updates()->state()->badgeCount(), 0);

    // Beside one that can: one application, and Update All hands over that one alone.
    auto updates = updatesOf({QStringLiteral("Alpha")});
    // Four updates go in, but the text, the rows and the hand-over must agree on one.
    updates.insert(updates.end(), refused.begin(), refused.end());
    fillUpdates(m_model->updates(), updates);
    EXPECT_EQ(m_block->vc()->featureInfoLabel()->stringValue(), QStringLiteral("1 App"));
    EXPECT_EQ(m_block->vc()->tableView()->model()->rowCount(), 1);
    ASSERT_TRUE(m_block->vc()->actionButtonShown());
    m_block->vc()->actionBtnPressed();
    settle();
    // Compares the whole record: one message holding one name, so neither a second message nor a
    // refused name can slip through.
    EXPECT_EQ(m_handedOver, QList<QStringList>{QStringList{QStringLiteral("Alpha")}});
    m_block->setExpanded(true, false);
    grab(&m_window, QStringLiteral("updates-one-of-four-installable"));
}

// One update of each kind: installable, from the App Store, and neither. The same button must hand
// over the first, open the product page of the second and launch the application of the third.
TEST_F(UpdatesBlockTest, TheRowButtonHandsOverOrUpdatesByHand)
{
    auto updates = updatesOf({QStringLiteral("Alpha")});
    ApplicationUpdateValues store;
    store.path = makeApp(QStringLiteral("Store.app"), QStringLiteral("com.example.store"));
    store.bundleID = QStringLiteral("com.example.store");
    store.type = UpdaterItemType::appStore;
    store.currentVersion = QStringLiteral("1");
    store.updateVersion = QStringLiteral("2");
    // Identifies the product: the page expected below is built from the same number.
    store.trackId = 12345;
    updates.push_back(ApplicationUpdate::make(store));
    const auto other = updatesOf({QStringLiteral("Zulu")}, false);
    updates.push_back(other.front());
    fillUpdates(m_model->updates(), updates);
    m_block->setExpanded(true, false);
    settle();
    const auto list = m_block->configurator();

    // The list has its own order, so the test presses all three rows and then checks the results
    // without assuming which row was which.
    QStringList order;
    for (const auto &item : list->items())
        order << QFileInfo(item->originalItem()->path()).completeBaseName();
    for (int index = 0; index < 3; ++index) {
        CellViewWithActionButton *cell = rowCell<CellViewWithActionButton>(*m_block, index);
        EXPECT_EQ(cell->actionButton()->title(), QStringLiteral("Update"));
        // True for each kind: the request counts as accepted whether the update is handed over or
        // done by hand.
        EXPECT_TRUE(list->cellDidRequestAction(*cell));
        settle();
    }
    const int alpha = int(order.indexOf(QStringLiteral("Alpha")));
    ASSERT_GE(alpha, 0);
    EXPECT_EQ(m_handedOver, QList<QStringList>{QStringList{QStringLiteral("Alpha")}}) << "only the installable one is handed over";
    EXPECT_TRUE(manual().contains(ApplicationUpdate::appStoreProductPage(12345).toString()));
    // The launch runs on a worker, so its record may arrive after the press has returned.
    EXPECT_TRUE(waitUntil([&] { return manual().contains(other.front()->path()); })) << "any other update launches its application";

    // A press that matches no row of the list.
    CellViewWithActionButton stray;
    EXPECT_FALSE(list->cellDidRequestAction(stray));
}

} // namespace
} // namespace purgo::helper::test
