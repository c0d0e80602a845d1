// The right-pane container: which child each combination of inputs shows, which state children it
// keeps or releases, how input writes coalesce, the notification it posts, and where the
// drag-and-drop hint lies in window coordinates. Pictures of the container in each state.
#include "screens/details-rightpane/AppDependenciesContainerController.h"

#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "platform/NotificationCenter.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

/// A child that shows its name on a coloured face, so pictures tell the states apart.
class NamedChild : public ViewController
{
public:
    // The constructor only stores the name and colour. No widget exists until loadView() runs, so
    // m_hint is null before then.
    explicit NamedChild(const QString &name, QColor colour = QColor(0xee, 0xee, 0xf4)) : m_name(name), m_colour(colour) {}
    void loadView() override
    {
        // The root is created without a parent and handed over through setView(). The host becomes
        // its parent only while the container shows the page, which is what hostChildren() relies
        // on.
        auto *root = new QWidget;
        root->setObjectName(m_name);
        // A plain child widget does not paint its palette's Window colour by itself. Without this
        // flag the pages would share the parent's background and the pictures would differ only by
        // label.
        root->setAutoFillBackground(true);
        QPalette palette = root->palette();
        palette.setColor(QPalette::Window, m_colour);
        root->setPalette(palette);
        auto *layout = new QVBoxLayout(root);
        auto *label = new QLabel(m_name, root);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        // The hint is a child of the root but is not added to the layout, so it keeps this fixed
        // rectangle whatever size the host gives the page. The drop-frame test does its arithmetic
        // with these numbers.
        m_hint = new QWidget(root);
        m_hint->setGeometry(40, 300, 200, 120);
        setView(root);
    }
    QString m_name;
    QColor m_colour;
    // Owned by the root widget; the QPointer turns null when the view is deleted, so the accessors
    // in the derived fakes cannot return a dangling hint.
    QPointer<QWidget> m_hint;
};

// Tallies kept outside the fakes because the factory creates those by name, and a test has no
// instance to ask before the container has made one. They outlive a single test, so SetUp() clears
// them.
struct Counters
{
    // The first three count constructions, one for each kind of state page. updates and
    // dataSources are shared: both the no-results page and the placeholder add to them, so an
    // expected value is the sum over the two.
    int scanning = 0, noResults = 0, placeholder = 0, updates = 0, dataSources = 0;
};
Counters counters;

// Stands in for the scanning page. It derives from ScanningStatePage as well as ViewController, so
// it can be reached through the interface that exposes the hint host.
class FakeScanning final : public NamedChild, public ScanningStatePage
{
public:
    explicit FakeScanning(const QString &) : NamedChild(QStringLiteral("scanning"), QColor(0xdd, 0xee, 0xff)) { ++counters.scanning; }
    QWidget *dndHintContainer() const override { return m_hint; }
};

class FakeNoResults final : public NamedChild, public NoAppsFoundForSearchQueryPage
{
public:
    explicit FakeNoResults(const QString &) : NamedChild(QStringLiteral("no results"), QColor(0xff, 0xee, 0xdd)) { ++counters.noResults; }
    void setDataSource(const std::weak_ptr<NoAppsFoundForSearchQueryVCDataSource> &) override { ++counters.dataSources; }
    void updateContent() override { ++counters.updates; }
};

class FakePlaceholder final : public NamedChild, public EmptySelectionStatePage
{
public:
    explicit FakePlaceholder(const QString &) : NamedChild(QStringLiteral("placeholder"), QColor(0xee, 0xff, 0xee)) { ++counters.placeholder; }
    void setController(const std::weak_ptr<DependenciesEmptySelectionStateDataSource> &c) override
    {
        ++counters.dataSources;
        // Kept as a weak pointer, as it is passed in, so the page does not prolong the screen's
        // life. A test can check expired() to see that a live source was handed over.
        controller = c;
    }
    void updateContent() override { ++counters.updates; }
    QWidget *dndHintView() const override { return m_hint; }
    std::weak_ptr<DependenciesEmptySelectionStateDataSource> controller;
};

// One object plays all three roles the container talks to: it answers the current screen, supplies
// the empty-selection data and listens as the delegate. A test therefore steers the container by
// changing state or noResults, and reads the reports from shown.
class FakeScreen final : public ApplicationsScreenState,
                         public DependenciesEmptySelectionStateDataSource,
                         public AppDependenciesContainerControllerDelegate
{
public:
    ScreenState screenState() const override { return state; }
    std::int64_t stateID() const override { return state; }
    bool shouldDescribeReasonOfBeingEmpty() const override { return false; }
    bool shouldShowDnDHint() const override { return true; }
    QWidget *rightPanelEmptyView() override { return nullptr; }
    RemainsEmptyViewSelectionManager *remainsEmptyViewSelectionManager() override { return nullptr; }
    std::optional<QString> buildRightPanelDescriptionLabel() const override { return std::nullopt; }
    std::optional<QImage> buildRightPanelIcon() const override { return std::nullopt; }
    std::optional<QString> buildRightPanelTitle() const override { return std::nullopt; }
    bool isLeftoversOnScreen() const override { return state == ScreenStateRemains; }
    bool hasntResultsForNonEmptySearchQuery() const override { return noResults; }
    // The list holds strong references, so every reported page stays alive until the list is
    // cleared. Tests that expect a page to be destroyed must clear it first.
    void appDepenciesContainerChangedOnContoller(const ViewControllerPtr &vc) override { shown << vc; }

    ScreenState state = ScreenStateApplications;
    bool noResults = false;
    QList<ViewControllerPtr> shown;
};

// Builds a container on a host inside a larger window, with fakes for the pages made by name and
// plain named children for those supplied from outside. The tests start from the container's own
// defaults: scanning and empty selection on, access off, extensions mode 0.
class RightPaneContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        counters = {};
        // The fakes are registered under the names the container asks for, so it creates them
        // through its normal path. This has to happen before a pass needs a state page.
        ViewControllerFactory::registerClass(QStringLiteral("DependenciesScanningStateViewController"),
                                             [](const QString &n) { return std::make_shared<FakeScanning>(n); });
        ViewControllerFactory::registerClass(QStringLiteral("NoAppsFoundForSearchQueryVC"),
                                             [](const QString &n) { return std::make_shared<FakeNoResults>(n); });
        ViewControllerFactory::registerClass(QStringLiteral("DependenciesEmptySelectionStateViewController"),
                                             [](const QString &n) { return std::make_shared<FakePlaceholder>(n); });
        // The host lies at (300, 50) and reaches the window's lower right corner: 300 + 700 = 1000
        // and 50 + 650 = 700. The offset is nonzero on both axes so that host and window
        // coordinates cannot be confused.
        window.resize(1000, 700);
        host = new QWidget(&window);
        host->setGeometry(300, 50, 700, 650);
        container = std::make_unique<AppDependenciesContainerController>(host);
        container->setController(screen);
        container->setDelegate(screen);
        container->setEmptySelectionDataSource(screen);
        // The address-based text merely gives each child some label. The tests identify children
        // by the object names set below, which replace the one loadView() assigned; calling view()
        // there also makes each view load now.
        for (auto *vc : {&serviceFiles, &extensions, &access, &chooser, &startup, &updates}) {
            *vc = std::make_shared<NamedChild>(QStringLiteral("child %1").arg(reinterpret_cast<quintptr>(vc) % 997));
        }
        serviceFiles->view()->setObjectName(QStringLiteral("service files"));
        extensions->view()->setObjectName(QStringLiteral("extensions"));
        access->view()->setObjectName(QStringLiteral("access"));
        chooser->view()->setObjectName(QStringLiteral("chooser"));
        startup->view()->setObjectName(QStringLiteral("startup"));
        updates->view()->setObjectName(QStringLiteral("updates"));
        // Handing over the children requests no re-evaluation: the tests below still find
        // evaluationCount() at 0 and isUpdatingState() false after this setup.
        container->setAppsServiceFilesVC(serviceFiles);
        container->setAppDepExtensionsVC(extensions);
        container->setAccessUserFolderVC(access);
        container->setSelectDefaultApplications(chooser);
        container->setStartupItemDetailsViewController(startup);
        container->setUpdaterDetailsViewController(updates);
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            AppDependenciesContainerController::OverlayNotificationsShowResultsViewStateChanged, {},
            [this](const platform::Notification &) { ++posted; });
    }
    void TearDown() override
    {
        // The container is destroyed first, while its host still exists. The factory names are
        // removed afterwards so that the fakes do not stay registered beyond this test.
        container.reset();
        for (const char *name : {"DependenciesScanningStateViewController", "NoAppsFoundForSearchQueryVC",
                                 "DependenciesEmptySelectionStateViewController"})
            ViewControllerFactory::unregisterClass(QString::fromLatin1(name));
    }

    /// The object names of the host's visible subviews.
    QStringList hostChildren() const
    {
        QStringList names;
        // Lists direct children whether or not they are shown. A page that was only hidden, not
        // detached, would still appear here, so a one-element result proves that the earlier page
        // has left the host.
        for (QWidget *child : host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            names << child->objectName();
        return names;
    }

    // Declared first and hence destroyed last, after the child controllers. It owns the host as a
    // child widget, which is why host is only a QPointer.
    QWidget window;
    QPointer<QWidget> host;
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    std::unique_ptr<AppDependenciesContainerController> container;
    ViewControllerPtr serviceFiles, extensions, access, chooser, startup, updates;
    platform::ObserverToken observer;
    int posted = 0;
};

TEST_F(RightPaneContainerTest, FourWritesInARowReevaluateOnceOnTheNextTurn)
{
    container->setShouldShowScanningState(false);
    container->setShouldShowEmptySelectionState(false);
    container->setShouldShowGrantAccess(false);
    container->setShoudlShowSelectDefaultApplications(false);
    EXPECT_EQ(container->evaluationCount(), 0) << "input writes never re-evaluate synchronously";
    EXPECT_TRUE(container->isUpdatingState());
    processEvents(10);
    EXPECT_EQ(container->evaluationCount(), 1);
    // With all four flags off, extensions mode 0 and the applications screen, the decision falls
    // through to the service files.
    EXPECT_EQ(hostChildren(), QStringList{QStringLiteral("service files")});
    EXPECT_EQ(container->visibleViewController(), serviceFiles);
}

TEST_F(RightPaneContainerTest, AForcedPassClearsThePendingBlock)
{
    container->setShouldShowScanningState(false);
    // The write above has queued a pass and this one runs at once. If it left the queued block
    // active, processing events would bring the count to 2.
    container->updateStateForced();
    processEvents(10);
    EXPECT_EQ(container->evaluationCount(), 1);
}

TEST_F(RightPaneContainerTest, SameExtensionsModeWrittenTwiceRequestsNothingButTruthValuesAlwaysDo)
{
    // 0 is the mode the container starts with, so this write changes nothing and requests nothing.
    container->setExtensionsViewMode(0);
    EXPECT_FALSE(container->isUpdatingState());
    container->setExtensionsViewMode(1);
    EXPECT_TRUE(container->isUpdatingState());
    processEvents(10);
    container->setExtensionsViewMode(1);
    EXPECT_FALSE(container->isUpdatingState());
    container->setShouldShowScanningState(container->shouldShowScanningState());
    EXPECT_TRUE(container->isUpdatingState()) << "the same truth value written again still re-evaluates";
    processEvents(10);
    // Two passes in all: one for the change of mode from 0 to 1, one for the truth value written
    // again. The repeated mode 1 adds none.
    EXPECT_EQ(container->evaluationCount(), 2);
}

TEST_F(RightPaneContainerTest, TheShownChildFollowsTheHostsResizes)
{
    window.show(); // a hidden host keeps its resizes for when it shows
    container->setShouldShowScanningState(false);
    container->setShouldShowEmptySelectionState(false);
    container->setShouldShowGrantAccess(false);
    processEvents(10);
    ASSERT_EQ(hostChildren(), QStringList{QStringLiteral("service files")});
    EXPECT_EQ(serviceFiles->view()->geometry(), QRect(0, 0, 700, 650));
    host->resize(620, 480);
    // Checked right after resize() without processing events, so the child has to follow within
    // the resize itself.
    EXPECT_EQ(serviceFiles->view()->geometry(), QRect(0, 0, 620, 480)) << "smaller";
    host->resize(716, 644);
    EXPECT_EQ(serviceFiles->view()->geometry(), QRect(0, 0, 716, 644)) << "larger";
}

TEST_F(RightPaneContainerTest, InputsDecideTheVisibleChildInTheirFixedOrder)
{
    struct Case
    {
        const char *name;
        bool access, scanning, empty, noResults, chooser;
        int extensions;
        ScreenState state;
        const char *visible; // host's only child, empty: none
        // emptyVisible is true for the no-results page as well as the placeholder, since both
        // belong to the empty-selection state.
        bool scanningVisible, emptyVisible;
    };
    // Rows run from the highest priority to the lowest, and the upper ones leave lower inputs
    // switched on, so a win proves the order. The chooser row keeps noResults true with empty
    // false: a fruitless search matters only within the empty selection. The extension row uses
    // the startup screen, showing that mode 1 outranks the screen's own child.
    const Case cases[] = {
        {"access beats everything", true, true, true, true, true, 1, ScreenStateApplications, "access", false, false},
        {"scanning", false, true, true, true, true, 1, ScreenStateApplications, "scanning", true, false},
        {"search without result", false, false, true, true, true, 1, ScreenStateApplications, "no results", false, true},
        {"empty selection", false, false, true, false, true, 1, ScreenStateApplications, "placeholder", false, true},
        {"chooser", false, false, false, true, true, 1, ScreenStateApplications, "chooser", false, false},
        {"extension group", false, false, false, false, false, 1, ScreenStateStartupItems, "extensions", false, false},
        {"startup item", false, false, false, false, false, 0, ScreenStateStartupItems, "startup", false, false},
        {"update", false, false, false, false, false, 0, ScreenStateUpdater, "updates", false, false},
        {"service files, leftovers", false, false, false, false, false, 0, ScreenStateRemains, "service files", false, false},
        {"service files, applications", false, false, false, false, false, 0, ScreenStateApplications, "service files", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // state and noResults are plain fields of the fake, and changing them notifies nobody; the
        // container reads them during the forced pass below.
        screen->state = c.state;
        screen->noResults = c.noResults;
        container->setShouldShowGrantAccess(c.access);
        container->setShouldShowScanningState(c.scanning);
        container->setShouldShowEmptySelectionState(c.empty);
        container->setShoudlShowSelectDefaultApplications(c.chooser);
        container->setExtensionsViewMode(c.extensions);
        container->updateStateForced();
        EXPECT_EQ(hostChildren(), QStringList{QString::fromLatin1(c.visible)});
        EXPECT_EQ(container->scanningStateVisible(), c.scanningVisible);
        EXPECT_EQ(container->emptySelectionStateVisible(), c.emptyVisible);
        // Fatal, because the lines below dereference the pointer.
        ASSERT_TRUE(container->visibleViewController());
        EXPECT_EQ(container->visibleViewController()->view()->objectName(), QString::fromLatin1(c.visible));
        EXPECT_EQ(container->visibleViewController()->view()->geometry(), host->rect());
        EXPECT_EQ(screen->shown.last(), container->visibleViewController()) << "the delegate hears of every shown child";
    }
}

TEST_F(RightPaneContainerTest, AccessWithScanningKeepsTheScanningChild)
{
    container->setShouldShowGrantAccess(false);
    container->updateStateForced();
    ASSERT_TRUE(container->scanningStateVC());
    // The local strong reference keeps this page alive, so an equal pointer later really means the
    // same object and not a new one at a reused address.
    const ViewControllerPtr scanning = container->scanningStateVC();
    container->setShouldShowGrantAccess(true);
    container->updateStateForced();
    EXPECT_EQ(hostChildren(), QStringList{QStringLiteral("access")});
    EXPECT_FALSE(container->scanningStateVisible());
    EXPECT_EQ(container->scanningStateVC(), scanning) << "kept while a state higher up shows";
    container->setShouldShowGrantAccess(false);
    container->updateStateForced();
    EXPECT_EQ(container->scanningStateVC(), scanning);
    EXPECT_EQ(counters.scanning, 1);
    container->setShouldShowScanningState(false);
    container->updateStateForced();
    // With scanning off, the default empty selection shows, which ranks below scanning. This
    // checks that the container dropped its reference; the page itself still lives through the
    // local one.
    EXPECT_FALSE(container->scanningStateVC()) << "released once a state further down shows";
}

TEST_F(RightPaneContainerTest, AStatePageGivenUpTakesItsViewWithIt)
{
    // Each state page that is released goes with its view; the host keeps only what it shows.
    container->updateStateForced();
    ASSERT_TRUE(container->scanningStateVC());
    // A QPointer watches the view without owning the page, so it turns null exactly when the view
    // is deleted.
    const QPointer<QWidget> scanningView = container->scanningStateVC()->view();
    // The delegate list still holds the scanning page from the first pass. Without clearing it the
    // page would survive the next pass and the check on its view would fail. The later clears
    // serve the same purpose for the other pages.
    screen->shown.clear();
    container->setShouldShowScanningState(false);
    container->updateStateForced();
    ASSERT_TRUE(container->emptySelectionStateVC());
    const QPointer<QWidget> placeholderView = container->emptySelectionStateVC()->view();
    EXPECT_FALSE(scanningView) << "the scanning page's view is deleted with the page";

    screen->shown.clear();
    screen->noResults = true;
    container->updateStateForced();
    ASSERT_TRUE(container->noAppsFoundForSearchQueryVC());
    const QPointer<QWidget> noResultsView = container->noAppsFoundForSearchQueryVC()->view();
    screen->noResults = false;
    // Cleared before the pass that gives the page up, since the previous pass has just added the
    // no-results page to the list.
    screen->shown.clear();
    container->updateStateForced();
    EXPECT_FALSE(noResultsView) << "the no-results page's view is deleted with the page";

    screen->shown.clear();
    container->setShouldShowEmptySelectionState(false);
    container->updateStateForced();
    EXPECT_FALSE(placeholderView) << "the placeholder's view is deleted with the page";
    EXPECT_EQ(host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(RightPaneContainerTest, NoResultsThenTheSamePlaceholderAgain)
{
    container->setShouldShowScanningState(false);
    container->updateStateForced();
    const ViewControllerPtr placeholder = container->emptySelectionStateVC();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(std::dynamic_pointer_cast<FakePlaceholder>(placeholder)->controller.expired()) << "given its data source at creation";

    screen->noResults = true;
    container->updateStateForced();
    EXPECT_EQ(hostChildren(), QStringList{QStringLiteral("no results")});
    EXPECT_EQ(container->emptySelectionStateVC(), placeholder) << "taken off the host but kept";
    // No parent, yet the view still exists: the page was detached from the host, not destroyed.
    EXPECT_FALSE(placeholder->view()->parentWidget());
    EXPECT_EQ(posted, 2);

    screen->noResults = false;
    container->updateStateForced();
    EXPECT_EQ(container->emptySelectionStateVC(), placeholder);
    EXPECT_FALSE(container->noAppsFoundForSearchQueryVC()) << "the no-results page is released";
    EXPECT_EQ(hostChildren(), QStringList{QStringLiteral("placeholder")});
    EXPECT_EQ(counters.placeholder, 1);
    // One for the placeholder and one for the no-results page; bringing the placeholder back adds
    // none.
    EXPECT_EQ(counters.dataSources, 2) << "each state child gets its data source once, at creation";
    // Placeholder, no results, placeholder again: three showings, three updates, although only two
    // pages were made.
    EXPECT_EQ(counters.updates, 3) << "updateContent on every showing";
    EXPECT_EQ(posted, 3);

    container->setShouldShowEmptySelectionState(false);
    container->updateStateForced();
    EXPECT_FALSE(container->emptySelectionStateVC());
    // Leaving the empty selection for the service files posts nothing, so the count stays at 3.
    EXPECT_EQ(posted, 3);
}

TEST_F(RightPaneContainerTest, AMissingChildLeavesTheHostEmptyAndTheVisibleChildUnchanged)
{
    container->setShouldShowScanningState(false);
    container->setShouldShowEmptySelectionState(false);
    container->updateStateForced();
    ASSERT_EQ(container->visibleViewController(), serviceFiles);
    container->setStartupItemDetailsViewController(nullptr);
    screen->state = ScreenStateStartupItems;
    container->updateStateForced();
    // The startup screen selects a child that is null. The old view is still taken off, but
    // visibleViewController() keeps naming the last child that was shown, so it may have no view
    // in the host.
    EXPECT_TRUE(hostChildren().isEmpty());
    EXPECT_EQ(container->visibleViewController(), serviceFiles);

    // A state child that cannot be made: the notification is still posted.
    ViewControllerFactory::unregisterClass(QStringLiteral("DependenciesEmptySelectionStateViewController"));
    container->setShouldShowEmptySelectionState(true);
    container->updateStateForced();
    EXPECT_TRUE(hostChildren().isEmpty());
    // The flag reflects the chosen state, not whether a page could be created for it.
    EXPECT_TRUE(container->emptySelectionStateVisible());
    // Only the last pass chose the empty selection; the service-files and startup passes before it
    // posted nothing.
    EXPECT_EQ(posted, 1);
}

TEST_F(RightPaneContainerTest, DropFrameOfTheHintInWindowCoordinates)
{
    // Scanning child on the applications screen.
    container->updateStateForced();
    // Host offset plus hint offset: x = 300 + 40 = 340, y = 50 + 300 = 350, with the hint's own
    // size of 200 by 120.
    EXPECT_EQ(container->dndDropViewFrame(), QRect(300 + 40, 50 + 300, 200, 120));
    // The placeholder's hint.
    container->setShouldShowScanningState(false);
    container->updateStateForced();
    auto placeholder = std::dynamic_pointer_cast<FakePlaceholder>(container->emptySelectionStateVC());
    // The hint now sits at (10, 20) in the page, giving 300 + 10 = 310 and 50 + 20 = 70 in the
    // window.
    placeholder->m_hint->move(10, 20);
    EXPECT_EQ(container->dndDropViewFrame(), QRect(310, 70, 200, 120));
    // Leftovers screen: none, though the placeholder shows its hint.
    screen->state = ScreenStateRemains;
    // No pass runs between the change of state and this call, so the frame must consult the
    // screen's state when asked and not a value remembered from the last evaluation.
    EXPECT_EQ(container->dndDropViewFrame(), QRect());
    // Details shown: none.
    screen->state = ScreenStateApplications;
    container->setShouldShowEmptySelectionState(false);
    container->updateStateForced();
    EXPECT_EQ(container->dndDropViewFrame(), QRect());
    // A hint taken out of its superview: none.
    container->setShouldShowEmptySelectionState(true);
    container->updateStateForced();
    // The placeholder is fetched afresh because the container gave up the earlier one when details
    // were shown. The detached hint is still alive, so the page returns a non-null host and the
    // empty frame comes from the missing parent alone.
    std::dynamic_pointer_cast<FakePlaceholder>(container->emptySelectionStateVC())->m_hint->setParent(nullptr);
    EXPECT_EQ(container->dndDropViewFrame(), QRect());
}

TEST_F(RightPaneContainerTest, PicturesOfEachState)
{
    const QString folder = binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    window.show();
    // Forces the pass for the inputs set so far, then lets events run so that layout and painting
    // settle before the grab. Only the saving is checked; the pictures are not compared with
    // anything.
    const auto grab = [&](const QString &name) {
        container->updateStateForced();
        processEvents(5);
        EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/right-pane-%1.png").arg(name)));
    };
    grab(QStringLiteral("scanning"));
    container->setShouldShowScanningState(false);
    grab(QStringLiteral("placeholder"));
    screen->noResults = true;
    grab(QStringLiteral("no-results"));
    // noResults is still true here, but without the empty selection it has no effect and the
    // service files show.
    container->setShouldShowEmptySelectionState(false);
    grab(QStringLiteral("service-files"));
    container->setShouldShowGrantAccess(true);
    grab(QStringLiteral("access"));
}

} // namespace
} // namespace purgo
