// The promotion as the program wires it, on a demo tree with the user's consent and an accepted
// policy, its maker's server a local one: a finished scan reports the installed applications, a
// removal through the real pipeline reports what it removed, and a crash report of the program is
// posted, the marker moving only when the server took it. Also the hooks the wiring installs.
#include "programs/purgo/wiring/PromotionWiring.h"

#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/ReviewWiring.h"
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "screens/selection-info/SelectionCounters.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "screens/details-review/SelectedFilesVCPresenterFromApp.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/kb/store/DataDecompressor.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "engine/promotion/tests/PromotionTestSupport.h"
#include "screens/promotion/rating/RateWindows.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "screens/main-window/ToolsOffer.h"
#include "screens/shell-ui/SupportDialogFactory.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "screens/history/HRHistoryHooks.h"
#include "engine/files/SharedServices.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/promotion/CrashReports.h"
#include "engine/promotion/PostRequest.h"
#include "engine/promotion/PromoDefaults.h"
#include "engine/promotion/PromoManager.h"
#include "foundation/links/PGLink.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/promotion/ServerCommunicationImpl.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "engine/promotion/rating/RateManager.h"
#include "engine/promotion/tests/UploadServer.h"
#include "screens/promotion/OfferSheet.h"
#include "screens/promotion/PromoWindows.h"
#include "screens/promotion/SupportContent.h"
#include "engine/removal-protocols/RemovedItemDataCollected.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/ReviewDataSources.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Applied to two waits of the set-up in turn, the scan and then the sizes, so 5 * 60 * 1000 =
// 300000 ms each. It is an upper limit only: a wait ends as soon as its condition holds.
constexpr qint64 ScanPatienceMs = 5 * 60 * 1000;
// The three paths serve both sides: they are written into the settings of the copied bundle, and
// the tests look up the recorded requests by them. The removal report arrives at kSara, the
// installed-applications report at kSia.
const QString kSara = QStringLiteral("/actions/Tidewell/sara.php");
const QString kSia = QStringLiteral("/actions/Tidewell/sia.php");
const QString kCrash = QStringLiteral("/actions/Tidewell/crashreport.php");

/// Copies the program's bundle without its executables, its settings aimed at `server`.
QString bundleAimedAt(const QString &folder, const UploadServer &server)
{
    const QString source = QStringLiteral(PURGO_BUNDLE_DIR) + QStringLiteral("/Contents");
    const QString bundle = folder + QStringLiteral("/Purgo.app");
    // Only Resources is walked, which is what keeps the executables out of the copy. The walk
    // lists files, hidden ones included, but no folders, so an empty folder does not appear in the
    // copy.
    QDirIterator it(source + QStringLiteral("/Resources"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The part after `source` keeps its leading slash: with a source of /b/Contents, the file
        // /b/Contents/Resources/en/a.plist becomes /Resources/en/a.plist, placed under the new
        // bundle's Contents.
        const QString target = bundle + QStringLiteral("/Contents") + file.mid(source.size());
        // QFile::copy does not make missing folders, so the target's folder has to exist first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
    // Info.plist lies beside Resources, not in it, so the walk above has not reached it.
    QFile::copy(source + QStringLiteral("/Info.plist"), bundle + QStringLiteral("/Contents/Info.plist"));
    const QString resources = bundle + QStringLiteral("/Contents/Resources/");
    auto links = platform::PropertyList::readDictionaryFile(resources + QStringLiteral("ProductLinks.plist"));
    // A link table that can't be read counts as empty, and the copy then holds just the entries
    // inserted below. Otherwise the entries under other numbers keep their values.
    QVariantMap table = links ? links->value(QStringLiteral("Links")).toMap() : QVariantMap();
    table.insert(QStringLiteral("8"), server.url(kSara).toString());
    table.insert(QStringLiteral("9"), server.url(kSia).toString());
    // The offers' descriptions: a closed local port, so no test reaches out.
    for (const char *offer : {"21", "22", "23"})
        table.insert(QString::fromLatin1(offer), QStringLiteral("https://127.0.0.1:9/settings/offer.xml"));
    // Only the Links entry is exchanged; whatever else the property list holds at its top level is
    // carried over.
    QVariantMap productLinks = links ? *links : QVariantMap();
    productLinks.insert(QStringLiteral("Links"), table);
    QFile::remove(resources + QStringLiteral("ProductLinks.plist"));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't be
    // used in a function that returns one. A failed write is recorded and the path still goes back
    // to the caller.
    EXPECT_TRUE(platform::PropertyList::writeFile(resources + QStringLiteral("ProductLinks.plist"), productLinks,
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    // Unlike the links, these settings are replaced as a whole: the new file has the two keys
    // below and nothing of the copied one.
    QFile::remove(resources + QStringLiteral("PromotionSettings.plist"));
    const QVariantMap settings{{QStringLiteral("CrashReportURL"), server.url(kCrash).toString()},
                               {QStringLiteral("SupportAddress"), QStringLiteral("help@quillory.example")}};
    EXPECT_TRUE(platform::PropertyList::writeFile(resources + QStringLiteral("PromotionSettings.plist"), settings,
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    return bundle;
}

// The stage that the tests share. GoogleTest runs SetUp once before the first test and TearDown
// once after the last, so the tree, the requests the server has recorded and the stored defaults
// carry over from test to test. An application removed by one test is gone for the next, and
// counts of received requests add up. A fatal failure in SetUp keeps the tests from running at
// all.
class PromotionTreeEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The server has to exist before the bundle is copied and the defaults are set, since both
        // take their addresses from it.
        server = std::make_unique<UploadServer>();
        // The remote switches for both reports, turned on. The file must be in place before the
        // scan, whose end leads to the first report.
        server->putFile(QStringLiteral("/pro-support/v3/purgo/settings.dat"),
                        QByteArrayLiteral("{\"a-installed\": true, \"a-removed\": true}"));
        QString error;
        tree = demo::writeDemoTree(m_dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 4, 120, 5}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        // The same two places are given twice: as environment variables, which a child process
        // inherits, and to SystemRoot for the code in this process. They have to agree, or parts
        // of the program would work on different trees.
        qputenv("HOME", QFile::encodeName(tree.home));
        qputenv("PURGO_ROOT", QFile::encodeName(tree.root));
        useRemovalStandIns(QStringLiteral(PURGO_MACOS_DIR));
        platform::SystemRoot::set(tree.root, tree.home);
        // Set ahead of the wiring calls, so that links looked up from then on come from the copy
        // that points to the local server.
        platform::Bundle::setMainBundlePath(bundleAimedAt(m_dir.filePath(QStringLiteral("bundle")), *server));

        // The maker's server is the local one: the download server's address and the tests' switch.
        platform::UserDefaults::standard()->set(QStringLiteral("KEY_AuthServerAddress"), server->origin());
        // A switch for the whole process, which TearDown turns off again. PromoManager has a flag
        // of its own for the same purpose, set further down.
        PostRequest::setAllowLoopbackHttpForTesting(true);
        AnalyticsDefaults().setSendAnonymousData(true);

        wireOfflineScan();
        wireRemoval();
        wireReview();
        // Wired before the scan starts: the scan's end is what sends the installed-applications
        // report, and a hook set later would miss it.
        wirePromotion({[] { return true; }});
        // This test program does not run from an Applications folder of the tree.
        SelectedFilesVC::Environment panels = SelectedFilesVC::defaultEnvironment();
        // Answers true at once without moving anything, so a panel goes on as if the question of
        // the move were settled. The defaults are copied, changed in this one member and put back,
        // which leaves the panel's other hooks as they were.
        panels.tryToMoveToApplications = [](QWidget *, std::function<void(bool)> completion) { completion(true); };
        SelectedFilesVC::setDefaultEnvironment(panels);
        PromoManager::Environment promo;
        promo.allowLoopbackHttp = true;
        PromoManager::setSharedEnvironment(promo);
        ASSERT_TRUE(rescanUntilFinished(ScanPatienceMs)) << "the scan did not finish";
        const auto manager = AppsListManager::sharedManager();
        // Sizes are still being worked out after the scan has finished. An entry without a
        // dependencies container has nothing to wait for and counts as done; the wait ends when no
        // entry is left with an unknown size.
        ASSERT_TRUE(spinUntil([&] {
            const QList<AppsContainerPtr> entries = manager->getList()->getAppsWithSort(-1);
            return std::all_of(entries.begin(), entries.end(), [](const AppsContainerPtr &entry) {
                return !entry->dependenciesContainer() || entry->dependenciesContainer()->isSizeCalculated();
            });
        }, ScanPatienceMs)) << "the sizes were not known";
    }
    void TearDown() override
    {
        // The scan of the set-up reports the installed applications from a worker queue; a process
        // that ended while that report was still being built would pull the statics from under it.
        EXPECT_TRUE(spinUntil([this] { return !server->received(kSia).isEmpty(); }, 30000))
            << "the installed-applications report of the set-up's scan did not end";
        // Both steps come after the wait above, so the report still finds plain HTTP allowed and a
        // server that answers.
        PostRequest::setAllowLoopbackHttpForTesting(false);
        server.reset();
    }

    // Public because the tests reach both through g_tree. The tree's paths are empty and the
    // server is null until SetUp has run.
    demo::DemoTree tree;
    std::unique_ptr<UploadServer> server;

private:
    // Removes its folder when the environment is destroyed, and with it the demo tree and the
    // copied bundle.
    QTemporaryDir m_dir;
};

// Registered while the program's statics are initialised, before any test runs. GoogleTest takes
// ownership and deletes the object, so nothing here may. The call returns the base type, hence the
// cast back.
PromotionTreeEnvironment *const g_tree =
    static_cast<PromotionTreeEnvironment *>(::testing::AddGlobalTestEnvironment(new PromotionTreeEnvironment));

TEST(PromotionEndToEndTest, AFinishedScanReportsTheInstalledApplications)
{
    // The test starts no scan: it waits for the report of the set-up's scan, which is built on a
    // worker queue and may arrive well after that scan has ended.
    ASSERT_TRUE(spinUntil([] { return !g_tree->server->received(kSia).isEmpty(); }, 30000))
        << "no installed-applications report arrived";
    const auto received = g_tree->server->received(kSia);
    // One scan, one request. A test that scanned again before this one would break the count.
    ASSERT_EQ(received.size(), 1);
    // The report is JSON within a form field. Text that does not parse gives an empty object, so
    // the expectations below fail instead of crashing.
    const QJsonObject report = QJsonDocument::fromJson(received.at(0).field(QStringLiteral("data"))).object();
    EXPECT_FALSE(report.value(QStringLiteral("apps")).toArray().isEmpty());
    EXPECT_FALSE(report.value(QStringLiteral("uid")).toString().isEmpty());
    EXPECT_FALSE(g_tree->server->received(QStringLiteral("/pro-support/v3/purgo/settings.dat")).isEmpty())
        << "the remote switch was asked";
}

TEST(PromotionEndToEndTest, ARemovalThroughThePipelineSendsOneReportOfWhatItRemoved)
{
    const auto manager = AppsListManager::sharedManager();
    AppsContainerPtr app;
    for (const AppsContainerPtr &entry : manager->getList()->getAppsWithSort(-1)) {
        // Takes the first real application: no group, no leftover, and a local file inside the
        // tree's Applications folder. The slash at the end of the prefix keeps out neighbours such
        // as "/Applications Old".
        if (!entry->isGroupContainer() && !entry->isLeftover() && entry->getInteractiveURL().isLocalFile()
            && entry->getInteractiveURL().toLocalFile().startsWith(g_tree->tree.root + QStringLiteral("/Applications/"))) {
            app = entry;
            break;
        }
    }
    ASSERT_TRUE(app);
    const QString bundleId = app->getBundleID();
    ASSERT_FALSE(bundleId.isEmpty());

    SelectedFilesInAppReviewDataManager source(ReviewRequest::buildFor(app, true));
    OperationsDisplayInfoPtr operation;
    // The completion writes to a local by reference, and the result is read on the next line
    // without a wait. This relies on the completion having run by the time the call returns; if it
    // had not, the check of `model` would stop the test.
    source.buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { operation = built; }, {});
    const auto model = std::dynamic_pointer_cast<RemoverDisplayInfo>(operation);
    ASSERT_TRUE(model);
    model->setContext(QStringLiteral("Applications"));
    // The removal may only run once this check has found it possible. No listener is given, so the
    // test polls the model for the answer, and later for the end of the run in the same way.
    model->checkPossibilityToRunWithListener(nullptr);
    ASSERT_TRUE(spinUntil([&] { return model->isPossibleToRun(); }, 60000));
    model->run(nullptr, false);
    ASSERT_TRUE(spinUntil([&] { return !model->isProcessing(); }, 120000));
    // The end of processing says nothing about the outcome, so success is asked for separately.
    ASSERT_TRUE(model->isAllOperationsPermormedSuccessfuly());

    ASSERT_TRUE(spinUntil([] { return !g_tree->server->received(kSara).isEmpty(); }, 30000))
        << "no removed-applications report arrived";
    // The wait above ends with the first request. Letting the remaining uploads finish is what
    // gives the count below its meaning, since a second request could otherwise still be on its
    // way.
    ASSERT_TRUE(ServerCommunicationImpl::shared()->waitForUploads(20000));
    const auto received = g_tree->server->received(kSara);
    ASSERT_EQ(received.size(), 1) << "one request for the run";
    const QJsonArray records = QJsonDocument::fromJson(received.at(0).field(QStringLiteral("data"))).array();
    bool found = false;
    // A run can yield several records. Each must carry a type and a region, but only one has to
    // name the chosen application.
    for (const QJsonValue &record : records) {
        EXPECT_FALSE(record.toObject().value(QStringLiteral("type")).toString().isEmpty());
        EXPECT_FALSE(record.toObject().value(QStringLiteral("region")).toString().isEmpty());
        // The list keeps identifiers in lower case; the report names the bundle as it is.
        if (record.toObject().value(QStringLiteral("bundleId")).toString().compare(bundleId, Qt::CaseInsensitive) == 0)
            found = true;
    }
    EXPECT_TRUE(found) << "the report names the removed application " << bundleId.toStdString() << ": "
                       << received.at(0).field(QStringLiteral("data")).toStdString();
    // The collector is empty after the upload, so nothing of this run is left to go out with a
    // later report.
    EXPECT_FALSE(ServerCommunicationImpl::shared()->removeDataCollector()->hasData());
}

TEST(PromotionEndToEndTest, TheProgramsNewCrashReportIsPostedAndTheMarkerMovesOnAcceptance)
{
    const platform::UserDefaultsPtr suite = platform::UserDefaults::appGroup(PromoManager::groupBundleId);
    // The marker is kept in seconds since 1970, as a real number. 2024-05-01T00:00:00Z is
    // 1714521600, a day and some hours before the crash below, which therefore counts as new.
    suite->set(CrashReportsManager::latestCrashReportDateKey,
               double(QDateTime::fromString(QStringLiteral("2024-05-01T00:00:00Z"), Qt::ISODate).toMSecsSinceEpoch()) / 1000.0);
    // An .ips report is two JSON documents: a header on the first line, then the body. The capture
    // time in the body is the one the marker takes over at the end of the test.
    const QByteArray report =
        QByteArrayLiteral("{\"app_name\":\"Purgo\",\"bug_type\":\"309\",\"bundleID\":\"com.quillory.Purgo-Tri\"}\n"
                          "{\"captureTime\":\"2024-05-02 10:11:12.3456 +0000\",\"procName\":\"Purgo\","
                          "\"procPath\":\"/Applications/Purgo.app/Contents/MacOS/Purgo\",\"osVersion\":{\"train\":\"macOS 14.4.1\"},"
                          "\"bundleInfo\":{\"CFBundleIdentifier\":\"com.quillory.Purgo-Tri\",\"CFBundleShortVersionString\":\"1.0\","
                          "\"CFBundleVersion\":\"7\"}}\n");
    writeFile(g_tree->tree.home + QStringLiteral("/Library/Logs/DiagnosticReports/Purgo-2024-05-02-101112.ips"), report);
    const auto &crashes = ServerCommunicationImpl::shared()->crashReportsManager()->crashReportsManager();

    // The server still records a request that it answers with 503, so one request is seen although
    // none was accepted.
    g_tree->server->setPostStatus(kCrash, 503);
    ServerCommunicationImpl::shared()->sendCrashReports();
    // Without this wait the unchanged marker would prove nothing, since the answer might not have
    // been handled yet.
    ASSERT_TRUE(crashes->waitUntilIdle(30000));
    ASSERT_EQ(g_tree->server->received(kCrash).size(), 1);
    EXPECT_EQ(suite->real(CrashReportsManager::latestCrashReportDateKey),
              double(QDateTime::fromString(QStringLiteral("2024-05-01T00:00:00Z"), Qt::ISODate).toMSecsSinceEpoch()) / 1000.0)
        << "a refused report leaves the marker";

    g_tree->server->setPostStatus(kCrash, 200);
    ServerCommunicationImpl::shared()->sendCrashReports();
    ASSERT_TRUE(crashes->waitUntilIdle(30000));
    const auto received = g_tree->server->received(kCrash);
    // The count runs over both attempts: the refused request is at index 0, the accepted one at
    // index 1.
    ASSERT_EQ(received.size(), 2) << "sent again, since nothing newer was accepted";
    // The report is sent byte for byte as it lies on disk; what was read out of it travels in the
    // separate `parameters` field.
    EXPECT_EQ(received.at(1).field(QStringLiteral("file")), report);
    const QJsonObject parameters = QJsonDocument::fromJson(received.at(1).field(QStringLiteral("parameters"))).object();
    EXPECT_EQ(parameters.value(QStringLiteral("bundleID")).toString(), QStringLiteral("com.quillory.Purgo-Tri"));
    EXPECT_EQ(parameters.value(QStringLiteral("clientAppName")).toString(), QStringLiteral("Purgo"));
    // The capture time 10:11:12.3456 is cut to milliseconds, not rounded: .345 and not .346. The
    // marker moves from 1714521600 to 1714644672.345.
    EXPECT_EQ(suite->real(CrashReportsManager::latestCrashReportDateKey),
              double(QDateTime::fromString(QStringLiteral("2024-05-02T10:11:12.345Z"), Qt::ISODate).toMSecsSinceEpoch()) / 1000.0);
}

/// The installed applications of the scan that are still there.
QList<AppsContainerPtr> installedApplications()
{
    QList<AppsContainerPtr> apps;
    for (const AppsContainerPtr &entry : AppsListManager::sharedManager()->getList()->getAppsWithSort(-1)) {
        // The scan's list can still name an application that an earlier test has removed, so the
        // file's existence is checked as well.
        if (!entry->isGroupContainer() && !entry->isLeftover() && entry->getInteractiveURL().isLocalFile()
            && entry->getInteractiveURL().toLocalFile().startsWith(g_tree->tree.root + QStringLiteral("/Applications/"))
            && QFileInfo::exists(entry->getInteractiveURL().toLocalFile()))
            apps.append(entry);
    }
    return apps;
}

/// The rating's configuration of this test: its pages in the promotion cache, its display script
/// signed with the test's key, the application's presenter.
class RatingOfTheTest final : public RateManagerFactory
{
public:
    explicit RatingOfTheTest(QString folder) : m_folder(std::move(folder)) {}
    WindowIdentifier initialWindowIdentifier() const override { return WindowIdentifier::likeDislike; }
    QList<WindowIdentifier> windowIdentifiers() const override { return allWindowIdentifiers(); }
    std::shared_ptr<RateDataDecompressor> dataDecompressor() const override { return std::make_shared<RateDataDecompressorImp>(); }
    QUrl analyticsDirectory() const override { return QUrl::fromLocalFile(m_folder + QStringLiteral("/Usage")); }
    RateHTMLPresenterPtr makePresenter() override { return std::make_shared<RateHTMLPresenterImp>(); }
    // The type picks the page's folder: "in" leads to Rate_in/rate.html and "rt" to
    // Rate_rt/rate.html. The display script is one file for all types, and the second argument is
    // not used.
    RateUniversalHTMLLoaderPtr makeLoader(const QString &type, const QString &) override
    {
        class Loader final : public RateUniversalHTMLLoader
        {
        public:
            Loader(QString type, QString folder) : m_type(std::move(type)), m_folder(std::move(folder)) {}
            // The path is returned without a look at the disk, so a page can be written shortly
            // before it is needed, as the test does with the "rt" page.
            std::optional<QString> pathToHTML() override { return m_folder + QStringLiteral("/Rate_") + m_type + QStringLiteral("/rate.html"); }
            QSizeF htmlSize() override { return {520, 300}; }
            std::optional<QString> pathToJS() override { return m_folder + QStringLiteral("/rate.cer"); }
            QString typeIdentifier() const override { return m_type; }
            void setTypeIdentifier(const QString &type) override { m_type = type; }
            bool isActive() override { return true; }

        private:
            QString m_type;
            QString m_folder;
        };
        return std::make_shared<Loader>(type, m_folder);
    }

private:
    QString m_folder;
};

TEST(PromotionEndToEndTest, AFinishedRemovalInTheReviewPanelOpensTheRatingSheetOnItsWindow)
{
    QTemporaryDir keys;
    // The key pair is made for this run in a folder of its own, and only its public half is made
    // known to the rate manager.
    const SigningKey key = makeSigningKey(keys.path());
    const QString cache = PromoManager::promoCacheFolderPath().value_or(QString());
    writeFile(cache + QStringLiteral("/Rate_in/rate.html"),
              "<html><body style=\"background:#FFFFFF\"><h2>Do you like Purgo?</h2>"
              "<p><a href=\"app://action_in_like\">Yes</a> <a href=\"app://action_in_dislike\">No</a></p></body></html>");
    // The script allows the sheet from the first removal on: a count of 0 fails `>= 1`, a count of
    // 1 passes.
    const std::optional<QByteArray> script = DataCompressor::compressData("function shouldDisplay(s) { return s.remove.count >= 1; }");
    ASSERT_TRUE(script);
    writeFile(cache + QStringLiteral("/rate.cer"), *script);
    // The signature covers the compressed bytes, exactly those written to rate.cer. A signature
    // over the script's plain text would not match the file.
    writeFile(cache + QStringLiteral("/rate.cer.sig"), key.sign(*script));
    const auto rating = RateManager::make(std::make_shared<RatingOfTheTest>(cache));
    rating->setDisplayScriptPublicKeyPath(key.publicKeyPath);
    // Installed before the panel does its work, so that the removal's end reaches this manager and
    // its signed script.
    SharedServices::shared().setRate(rating);
    RateHTMLPresenterImp::setSheetDelayForTesting(10);

    const QList<AppsContainerPtr> apps = installedApplications();
    ASSERT_FALSE(apps.isEmpty());
    // A Dock preferences file with an empty persistent-apps list: the file exists but pins no
    // application, the chosen one included.
    writeFile(g_tree->tree.home + QStringLiteral("/Library/Preferences/com.apple.dock.plist"),
              platform::PropertyList::write(QVariantMap{{QStringLiteral("persistent-apps"), QVariantList()}},
                                            platform::PropertyList::Format::Binary)
                  .valueOr(QByteArray()));
    auto request = std::make_shared<ReviewRequest>();
    request->ignoringSelection = true;
    ReviewRequestCustomSelectionDefinition definition(apps.first());
    definition.withoutCommonFiles = true;
    request->addCustomSelectionsThatRepresentDefinitions({definition});

    // The main window's screen with the panel slid in over its columns.
    class Host final : public SelectedFilesVCHostScreen
    {
    public:
        ScreenState screenState() const override { return ScreenStateApplications; }
        QObject *bottomBarVC() const override { return nullptr; }
        void hideAndRemoveSelectedViewForced(bool) override {}
    };
    // The presenter gets only a raw pointer to the host. Declared before the window, the host is
    // destroyed after the window and the panel in it.
    const auto host = std::make_shared<Host>();
    QWidget window;
    window.resize(900, 620);
    // Owned by the window, which deletes it as its child.
    auto *panel = new SelectedFilesVC(&window);
    panel->setGeometry(window.rect());
    panel->configWithData(std::make_shared<SelectedFilesInAppReviewDataManager>(request));
    const auto presenter = std::make_shared<SelectedFilesVCPresenterFromApp>();
    presenter->setController(host.get());
    presenter->setSelectedFilesVC(panel);
    presenter->setHideAnimationBlock([] {});
    panel->setPresenterController(presenter);
    window.show();
    // The click and the sheet both need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Both are required, as a click on a disabled button would do nothing and the wait for success
    // would run out.
    ASSERT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::ready && panel->isMainButtonEnabled(); }, 60000));
    QWidget *button = panel->mainButtonView();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(spinUntil([&] { return panel->state() == ReviewPanelState::succeeded; }, 120000));

    // The sheet belongs to the one shared dialogue, so its window is compared with the topmost
    // sheet of the panel's window.
    ASSERT_TRUE(spinUntil([&] { return tq_topSheet(&window) == RateHTMLPresenterImp::dialogue().dialogueWindow(); }, 20000))
        << "the rating sheet comes up on the panel's window";
    // This is the same count that the display script tests: one finished removal makes it 1.
    EXPECT_EQ(rating->analyticsManager().removeActionsDictionary().value(QStringLiteral("count")).toLongLong(), 1);
    // The condition is never true, so this simply runs the event loop for 1200 ms. Painting goes
    // on meanwhile, which a plain sleep would prevent.
    spinUntil([] { return false; }, 1200);
    QImage picture = window.grab().toImage();
    QWidget *sheet = RateHTMLPresenterImp::dialogue().dialogueWindow();
    QPainter painter(&picture);
    // The sheet is a window of its own and is missing from the first grab, so it is painted in at
    // its offset. With the window at (100, 80) and the sheet at (290, 80), it goes to (190, 0).
    painter.drawPixmap(sheet->geometry().topLeft() - window.geometry().topLeft(), sheet->grab());
    painter.end();
    QDir().mkpath(binaryDir() + QStringLiteral("/artefacts"));
    EXPECT_TRUE(picture.save(binaryDir() + QStringLiteral("/artefacts/rating-after-review-panel.png")));

    // The like answer closes the first sheet and opens the rate page on the same window.
    writeFile(cache + QStringLiteral("/Rate_rt/rate.html"), "<p>Rate us</p>");
    // Loads the address behind the page's "Yes" link, which takes the place of a click on it.
    RateHTMLPresenterImp::dialogue().webView()->load(QUrl(QStringLiteral("app://action_in_like")));
    ASSERT_TRUE(spinUntil([&] {
        // The loader may be missing while the pages change, so it is checked before its type is
        // read. The top sheet must again be the same dialogue window as before.
        const auto loader = RateHTMLPresenterImp::dialogue().loader();
        return loader && loader->typeIdentifier() == QStringLiteral("rt") && tq_topSheet(&window) == sheet;
    }, 20000));
    RateHTMLPresenterImp::dialogue().webView()->load(QUrl(QStringLiteral("app://action_rt_close")));
    EXPECT_TRUE(spinUntil([&] { return tq_topSheet(&window) == nullptr; }, 20000));
    // Puts back the delay that was shortened at the start, since it is shared by the whole
    // process.
    RateHTMLPresenterImp::setSheetDelayForTesting(1000);
}

TEST(PromotionWiringTest, TheHooksLeftForThePromotionAreSet)
{
    // Compares the objects, not their contents: removals must be noted in the very collector that
    // the server communication sends from, or they would never be reported.
    EXPECT_EQ(RemoveDataCollector::shared(), std::static_pointer_cast<RemoveDataCollector>(
                                                  ServerCommunicationImpl::shared()->removeDataCollector()));
    EXPECT_TRUE(AppsListManager::sharedManager()->environment().sendInstalledApps);
    EXPECT_TRUE(SharedServices::shared().rate()) << "the shared services make the rate manager";
    // Two calls must give the same object, so the manager is made once and kept.
    EXPECT_EQ(SharedServices::shared().rate(), SharedServices::shared().rate());
    EXPECT_TRUE(SharedServices::shared().analyticsService());
    EXPECT_TRUE(ViewControllerFactory::hasClass(QStringLiteral("DefaultHeaderControllerWithContactUsAndNews")));
    EXPECT_EQ(PGInitialAlertsManager::makePrivacyPolicyConfigurator().windowCornerRadius, 16.0);
    EXPECT_EQ(HRPromotionHooks::shared().checkInstalledNotificationName, PromoManager::checkInVornixInstalledNotificationName());
    EXPECT_EQ(HRPromotionHooks::currentAppName(), QStringLiteral("Purgo"));

    const std::shared_ptr<AdvertisementPage> page = ScreenControllerFactory::shared().advertisementPage();
    ASSERT_TRUE(page && page->pageView());
    ASSERT_TRUE(page->bottomBarStateConfigurator());
    EXPECT_EQ(page->bottomBarStateConfigurator()->actionTitle(), QStringLiteral("Remove"));

    const platform::UserDefaultsPtr defaults = platform::UserDefaults::standard();
    // The defaults are first put in the state opposite to the one expected, with news off and both
    // positions stored. Otherwise the checks at the end could pass without the hooks doing
    // anything.
    defaults->set(PromoDefaults::needShowNewsAutomaticallyKey, false);
    defaults->set(KovalaDialogWC::positionKeyName, QVariantList{10, 10});
    defaults->set(TQNewsManager::positionKeyName, QVariantList{10, 10});
    const ShellResetHooks reset = ShellResetHooks::current();
    // Calling an empty std::function throws, so both hooks are checked before either is used.
    ASSERT_TRUE(reset.showNewsAutomatically && reset.forgetPromotionWindowPositions);
    reset.showNewsAutomatically();
    reset.forgetPromotionWindowPositions();
    EXPECT_TRUE(PromoDefaults().isNeedShowNewsAutomatically());
    EXPECT_FALSE(defaults->contains(KovalaDialogWC::positionKeyName));
    EXPECT_FALSE(defaults->contains(TQNewsManager::positionKeyName));
}

// The guide buttons of the sudoers-fix alert and of the Automation alert open their pages.
TEST(PromotionWiringTest, TheTaskAlertsGuideButtonsOpenTheirPages)
{
    const PromoManager::Environment kept = PromoManager::sharedEnvironment();
    QList<QUrl> opened;
    PromoManager::Environment recording = kept;
    // Notes the address and reports success, so no browser opens. The lambda holds a reference to
    // a local list, which is why the earlier environment has to be put back before the test
    // returns.
    recording.openURL = [&opened](const QUrl &url) {
        opened.append(url);
        return true;
    };
    PromoManager::setSharedEnvironment(recording);
    const TasksAppServices &services = TasksAppServices::instance();
    const struct
    {
        // A reference to the function in the shared services, not a copy, so the test presses the
        // button that is wired there.
        const std::function<void()> &button;
        PGLink page;
    } cases[] = {{services.openRestoreSudoPermissionsGuide, PGLink::sudoPermissionHowTo},
                 {services.openAutomationGrantAccessGuide, PGLink::automationPermissionHelp}};
    for (const auto &guide : cases) {
        SCOPED_TRACE(int(guide.page));
        opened.clear();
        ASSERT_TRUE(guide.button) << "the guide button does nothing";
        guide.button();
        // The expected address comes from the program's own link table, so the test checks which
        // page is opened and does not repeat its address.
        const std::optional<QUrl> page = ObjcLinkManager::urlForLinkType(int(guide.page));
        ASSERT_TRUE(page.has_value());
        // The list was cleared for this case, so equality also means that the button opened
        // exactly one page.
        EXPECT_EQ(opened, QList<QUrl>{*page});
    }
    PromoManager::setSharedEnvironment(kept);
}

TEST(PromotionWiringTest, WithChoiceTwoOnlyTheApplicationsScreensOfferIsMade)
{
    // Stored before the notification is posted, which is when the offers compare it with their own
    // number. The first offer, numbered 1, stays without a presenter; the second, numbered 2, gets
    // one.
    platform::UserDefaults::standard()->set(SelectionManager::AutoShowGroupKey, 2);
    ToolsOffer first(QStringLiteral("Offer1"), 21, 1, [] { return nullptr; });
    ToolsOffer second(QStringLiteral("Offer2"), 22, 2, [] { return nullptr; });
    platform::NotificationCenter::defaultCenter().post(AppNotification::isKovalaCanBeShown_AutomaticallyNotificationName());
    EXPECT_FALSE(first.selectionPresenter());
    ASSERT_TRUE(second.selectionPresenter());
    EXPECT_FALSE(SelectionManager::shared().selectionPresenter()) << "the selection manager's offer is choice 3";
    const auto *offer = dynamic_cast<const SelectionPresenterImp *>(second.selectionPresenter().get());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->identifier(), QStringLiteral("Offer2"));
    const auto downloader = std::dynamic_pointer_cast<HTMLDownloader>(offer->downloader());
    ASSERT_TRUE(downloader);
    // The offer was made with link number 22, and bundleAimedAt gave that entry the closed local
    // port.
    EXPECT_EQ(downloader->data().xmlUrl(), QUrl(QStringLiteral("https://127.0.0.1:9/settings/offer.xml")));
    // Waits for the check to end, not to succeed: nothing listens on that port. The offers are
    // locals, so a check still running would outlast them.
    EXPECT_TRUE(downloader->waitForChecks(20000)) << "the offer's first check ends before the test";
    // Takes the choice out again, so that it does not steer later tests in this process.
    platform::UserDefaults::standard()->remove(SelectionManager::AutoShowGroupKey);
}

} // namespace
} // namespace purgo::test
