// The right half of the applications screen as a user meets it on a demo tree the wired list
// manager scans: the scanning placeholder's line follows the folders the separator reports, the
// empty-selection placeholder takes over when the scan ends, and selecting an application forces
// its details, whose header and file-information view show the version, the dates and the
// developer its signing record names.
#include "programs/purgo/wiring/RightPaneWiring.h"
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "screens/details/AppFileInfoPresenter.h"
#include "screens/details/AppGeneralInfoPresenter.h"
#include "screens/details/AppsServiceFilesController.h"
#include "screens/details-info/AppFileInfoViewController.h"
#include "screens/details-info/AppGeneralInfoViewContoller.h"
#include "screens/details-info/InformationTable.h"
#include "screens/details-rightpane/AppDependenciesContainerController.h"
#include "screens/details-rightpane/DependenciesScanningStateViewController.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/ScanningDirectoryNameListener.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/CodeSigning.h"
#include "platform/NotificationCenter.h"
#include "platform/tests/EventLoopWait.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;

/// Sits between the separator and the placeholder's listener: keeps the description each report
/// asks for (in order) and passes the report on.
class RecordingListener final : public ScanningDirectoryNameListener
{
public:
    explicit RecordingListener(std::shared_ptr<ScanningDirectoryNameListener> inner) : m_inner(std::move(inner)) {}
    void onScanningDirectoryChangedWithDirectoryName(const QString &name) override
    {
        record(name);
        m_inner->onScanningDirectoryChangedWithDirectoryName(name);
    }
    void onStartSearchingForDependencies() override
    {
        record(std::nullopt);
        m_inner->onStartSearchingForDependencies();
    }
    [[nodiscard]] QList<std::optional<QString>> reports() const
    {
        QMutexLocker lock(&m_mutex);
        return m_reports;
    }

private:
    void record(const std::optional<QString> &folder)
    {
        QMutexLocker lock(&m_mutex);
        m_reports.append(folder);
    }
    std::shared_ptr<ScanningDirectoryNameListener> m_inner;
    mutable QMutex m_mutex;
    QList<std::optional<QString>> m_reports; ///< folders; none: the search for service files began
};

/// The applications screen behind the container: on the applications screen, nothing searched.
class Screen final : public ApplicationsScreenState,
                     public DependenciesEmptySelectionStateDataSource,
                     public AppDependenciesContainerControllerDelegate
{
public:
    ScreenState screenState() const override { return ScreenStateApplications; }
    std::int64_t stateID() const override { return ScreenStateApplications; }
    bool shouldDescribeReasonOfBeingEmpty() const override { return true; }
    bool shouldShowDnDHint() const override { return true; }
    QWidget *rightPanelEmptyView() override { return nullptr; }
    RemainsEmptyViewSelectionManager *remainsEmptyViewSelectionManager() override { return nullptr; }
    std::optional<QString> buildRightPanelDescriptionLabel() const override
    {
        return QStringLiteral("Select an application to see its files.");
    }
    std::optional<QImage> buildRightPanelIcon() const override { return std::nullopt; }
    std::optional<QString> buildRightPanelTitle() const override { return QStringLiteral("No selection"); }
    bool isLeftoversOnScreen() const override { return false; }
    bool hasntResultsForNonEmptySearchQuery() const override { return false; }
    void appDepenciesContainerChangedOnContoller(const ViewControllerPtr &vc) override { shown << vc; }

    QList<ViewControllerPtr> shown;
};

class RightPaneEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        tree = startOnDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 12, 400, 1}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        wireOfflineScan();
        wireRightPane();
        // The program finds the signing tool beside itself; this binary is told where it is.
        platform::CodeSigning::setToolPath(QStringLiteral(PURGO_CODESIGN_TOOL));
    }
    void TearDown() override { platform::CodeSigning::setToolPath({}); }

    demo::DemoTree tree;

private:
    QTemporaryDir m_dir;
};

TEST_F(RightPaneEndToEndTest, ScanningLineThenPlaceholderThenTheSelectedApplicationsDetails)
{
    QWidget window;
    window.resize(1000, 700);
    auto *host = new QWidget(&window);
    host->setGeometry(300, 0, 700, 700);
    const auto screen = std::make_shared<Screen>();
    const auto serviceFiles = std::make_shared<AppsServiceFilesController>();
    auto container = std::make_unique<AppDependenciesContainerController>(host);
    container->setController(screen);
    container->setDelegate(screen);
    container->setEmptySelectionDataSource(screen);
    container->setAppsServiceFilesVC(serviceFiles);
    container->setShouldShowScanningState(true);
    container->setShouldShowEmptySelectionState(true);
    window.show();
    container->updateStateForced();

    // The scanning placeholder is the real one, registered as the separator's listener.
    auto *scanning = dynamic_cast<DependenciesScanningStateViewController *>(container->scanningStateVC().get());
    ASSERT_TRUE(scanning);
    EXPECT_EQ(container->visibleViewController(), container->scanningStateVC());
    EXPECT_TRUE(container->scanningStateVisible());
    const auto separator = DependenciesTreeSeparator::GetInstance();
    const std::shared_ptr<ScanningDirectoryNameListener> placeholderListener = separator->scanningDirectoryNameListener();
    ASSERT_TRUE(placeholderListener) << "the placeholder did not register with the separator";
    const auto recorder = std::make_shared<RecordingListener>(placeholderListener);
    separator->setScanningDirectoryNameListener(recorder);
    drainEvents();

    // The scan, sampling the line at every turn of the loop.
    const auto manager = AppsListManager::sharedManager();
    bool finished = false;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::ScanFinishedNotificationName(), QVariant(), [&finished](const platform::Notification &) { finished = true; });
    QStringList lines;
    const auto sample = [&] {
        if (lines.isEmpty() || lines.last() != scanning->descriptiveTitle())
            lines.append(scanning->descriptiveTitle());
    };
    bool savedMidScan = false;
    // The picture waits for the animation's first quarter second: its circles start once the
    // Applications folders' quick look has answered, which may come after the first reports.
    QElapsedTimer animating;
    manager->rescan();
    ASSERT_TRUE(spinUntil(
        [&] {
            sample();
            if (scanning->animationStarted() && !animating.isValid())
                animating.start();
            const bool due = animating.isValid() && (animating.elapsed() >= 250 || finished);
            if (!savedMidScan && recorder->reports().size() > 3 && due) {
                saveArtefact(&window, QStringLiteral("right-pane-end-to-end-scanning"));
                savedMidScan = true;
            }
            return finished && !manager->isScanning() && (savedMidScan || !animating.isValid());
        },
        kScanPatienceMs));
    EXPECT_TRUE(scanning->animationStarted()) << "the scanning animation never started";
    drainEvents();
    sample();

    // Every line shown is the description of a report that came before it, and the last report's
    // description is the line left standing.
    const QList<std::optional<QString>> reports = recorder->reports();
    ASSERT_FALSE(reports.isEmpty()) << "the separator reported no folder";
    const auto describe = [&](const std::optional<QString> &report) {
        return report ? scanning->descriptionFor(DependenciesScanningStateViewController::folder, report)
                      : DependenciesScanningStateViewController::descriptionFor(DependenciesScanningStateViewController::serviceFiles,
                                                                                std::nullopt);
    };
    QStringList described;
    int folders = 0;
    for (const std::optional<QString> &report : reports) {
        folders += report.has_value();
        if (report)
            EXPECT_TRUE(report->startsWith(tree.root)) << report->toStdString() << " is outside the demo tree";
    }
    EXPECT_GT(folders, 1) << "fewer than two folder reports";
    const QString trash = QDir(tree.home).filePath(QStringLiteral(".Trash"));
    for (const std::optional<QString> &report : reports)
        described << (report && QDir::cleanPath(*report) == QDir::cleanPath(trash)
                          ? DependenciesScanningStateViewController::descriptionFor(DependenciesScanningStateViewController::applications,
                                                                                    std::nullopt)
                          : describe(report));
    for (const QString &line : std::as_const(lines))
        if (!line.isEmpty() && line != lines.first())
            EXPECT_TRUE(described.contains(line)) << "a line no report asked for: " << line.toStdString();
    EXPECT_EQ(scanning->descriptiveTitle(), described.last());
    // How many of the scan's lines the loop catches depends on the machine's load; that the line
    // left its first text for what the reports asked is what holds on every machine.
    EXPECT_GT(lines.size(), 1) << "the line never moved";
    EXPECT_GT(scanning->appliedDescriptions(), 0);
    ASSERT_TRUE(scanning->textLabel);

    // The scan over: the placeholder shows and the scanning child goes.
    container->setShouldShowScanningState(false);
    ASSERT_TRUE(spinUntil([&] { return container->visibleViewController() == container->emptySelectionStateVC(); }, 5000));
    EXPECT_TRUE(container->emptySelectionStateVC());
    EXPECT_TRUE(container->emptySelectionStateVisible());
    EXPECT_FALSE(container->scanningStateVisible());
    saveArtefact(&window, QStringLiteral("right-pane-end-to-end-placeholder"));

    // An application whose signing record names its developer, as the scan found it.
    const demo::DemoApp *chosen = nullptr;
    for (const demo::DemoApp &app : tree.apps)
        if (!chosen && app.installed && app.signing == QLatin1String("developerID") && app.suite.isEmpty())
            chosen = &app;
    ASSERT_TRUE(chosen) << "the tree has no notarised application of its own";
    AppsContainerPtr item;
    for (const AppsContainerPtr &entry : manager->getList()->getAppsWithSort(-1))
        if (entry->getMainBundleDependencyItem()
            && QDir::cleanPath(entry->getMainBundleDependencyItem()->getPathOfItem()) == QDir::cleanPath(chosen->appPath))
            item = entry;
    ASSERT_TRUE(item) << chosen->appPath.toStdString() << " not in the scanned list";

    // Selecting it forces the details at once, without waiting for the next turn.
    serviceFiles->setSelectedAppItem(item, 0, false);
    container->setShouldShowEmptySelectionState(false);
    container->updateStateForced();
    EXPECT_EQ(container->visibleViewController(), ViewControllerPtr(serviceFiles));
    ASSERT_FALSE(screen->shown.isEmpty());
    EXPECT_EQ(screen->shown.last(), ViewControllerPtr(serviceFiles));
    EXPECT_FALSE(container->emptySelectionStateVisible());

    // The details' header and file-information view of the selected item.
    auto header = std::make_unique<AppGeneralInfoViewContoller>();
    AppGeneralInfoViewContoller *headerVC = header.get();
    const auto headerPresenter = AppGeneralInfoPresenterImpl::make(std::move(header));
    AppFileInfoPresenterImpl fileInfo;
    ASSERT_TRUE(fileInfo.view());
    QWidget details;
    auto *layout = new QVBoxLayout(&details);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headerPresenter->view());
    layout->addWidget(fileInfo.view(), 1);
    details.resize(700, 520);
    details.show();
    headerPresenter->configure(AppGeneralInfoPresenterConfig::fromItem(item));
    fileInfo.showItem(item);

    const QString vendor = chosen->bundleIdentifier.section(QLatin1Char('.'), 1, 1);
    EXPECT_TRUE(spinUntil([&] { return headerVC->notarizationState().has_value(); }, 20000)) << "no verification answer";
    ASSERT_TRUE(spinUntil([&] { return headerVC->developerName().has_value(); }, 20000)) << "no developer answer";
    drainEvents();
    EXPECT_EQ(headerVC->developerName().value_or(QString()), vendor);
    EXPECT_EQ(headerVC->notarizationState(), NotarizationState::notarizedDeveloperID);
    ASSERT_TRUE(headerVC->titleLabel);
    EXPECT_EQ(headerVC->titleLabel->stringValue(), item->displayName());
    ASSERT_TRUE(headerVC->developerDescription);
    EXPECT_EQ(headerVC->developerDescription->stringValue(), vendor);

    auto *fileInfoVC = dynamic_cast<AppFileInfoViewControllerImpl *>(fileInfo.vc());
    ASSERT_TRUE(fileInfoVC);
    ASSERT_TRUE(fileInfoVC->infoTableController());
    const QList<InformationTable::CellData> rows = fileInfoVC->infoTableController()->datas();
    ASSERT_GE(rows.size(), 2);
    EXPECT_TRUE(rows.first().info.contains(chosen->version)) << rows.first().info.toStdString() << " lacks " << chosen->version.toStdString();
    int dated = 0;
    for (qsizetype row = 1; row < rows.size(); ++row)
        dated += !rows.at(row).info.isEmpty() && rows.at(row).info != QLatin1String("--");
    EXPECT_GT(dated, 0) << "no dates shown";
    saveArtefact(&details, QStringLiteral("right-pane-end-to-end-details"));
    saveArtefact(&window, QStringLiteral("right-pane-end-to-end-selected"));

    separator->setScanningDirectoryNameListener(placeholderListener);
    container.reset();
    drainEvents();
}

} // namespace
} // namespace purgo::test
