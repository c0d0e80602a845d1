// The update job as wired, on a demo tree with three applications from three sources: an appcast
// application with a signed archive on a local feed, a Homebrew cask upgraded by a fake brew, and
// a store application that the Linux store stand-in cannot update. The review's data manager
// makes the job through the wired factory; the job runs the wired performers and hands the
// installed updates to the updates manager, whose log records the run.
#include "programs/purgo/wiring/UpdateJobWiring.h"

#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "engine/removal-review/ReviewDataSources.h"
#include "engine/removal-review/ReviewServices.h"
#include "engine/removal-review/ReviewRequest.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/homebrew/HomebrewManager.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"
#include "engine/updates-discovery/AppUpdateReaderBuilder.h"
#include "engine/updates-discovery/UpdatesManager.h"
#include "engine/updates-job/ApplicationsUpdater.h"
#include "engine/updates-performers/tests/AppcastTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace purgo {
namespace {

/// Finds one update per demo application, of the source its identifier names.
class DemoReaders final : public AppUpdateReaderBuilder
{
public:
    // The answer rests on the bundle identifier alone. No feed is read here, so a mistake in the
    // served appcast shows up in the job and not in the scan.
    Response readUpdate(const platform::BundlePtr &bundle) override
    {
        const QString id = bundle->bundleIdentifier();
        const std::optional<UpdaterItemType> type = id == QLatin1String("com.example.demo")    ? UpdaterItemType::sparkle
                                                    : id == QLatin1String("com.example.notes") ? UpdaterItemType::homebrew
                                                    : id == QLatin1String("com.example.store") ? UpdaterItemType::appStore
                                                                                               : std::optional<UpdaterItemType>();
        // Any other identifier gives no update, which keeps the scan at exactly the three items
        // the test asserts.
        if (!type)
            return NoUpdates{};
        // The versions have to agree with the bundles written in SetUp and with what the archive
        // and the fake brew install, because the log is later searched for "Updated from 1.0 to
        // 2.0". The store update is marked as updatable like the other two, so it reaches the job
        // and fails there. It alone carries a track id, 77; the others get 0.
        return Found{ApplicationUpdate::make({.path = bundle->bundlePath(), .bundleID = id, .type = *type,
                                              .currentVersion = QStringLiteral("1.0"), .currentBuild = QStringLiteral("1.0"),
                                              .updateVersion = QStringLiteral("2.0"), .updateBuild = QStringLiteral("2.0"),
                                              .trackId = *type == UpdaterItemType::appStore ? 77u : 0u, .canBeUpdated = true})};
    }
};

/// The window the alerts would be shown on; nothing runs, so it is never asked.
class AnsweringHost final : public AlertSheetHost
{
public:
    // Counts the alert and calls back before returning, so an unexpected sheet cannot hold up the
    // job. The test then fails on the count rather than on a timeout.
    void showSheetAlert(const SheetAlert &, std::function<void(int, bool)> done) override
    {
        ++shown;
        done(0, false);
    }
    // Atomic, so the test can read the count whichever thread raised the alert.
    std::atomic<int> shown{0};
};

// Much of what SetUp prepares is process-wide: the shared updates manager, the shared Homebrew
// manager, the performer makers and the review's updater factory. TearDown has to put back each of
// these, or later tests in the same program would run against this tree.
class UpdateJobEndToEndTest : public test::UpdatesFixture
{
protected:
    // The order matters. Bundles and served files come first, then the cask and its brew, then the
    // Homebrew scan that has to see them, and last the updates manager and the wiring.
    void SetUp() override
    {
        // The base fixture goes first, since the tree root and the bundle helpers used below come
        // from it.
        UpdatesFixture::SetUp();
        // The public key in the bundle and the signature in the appcast come from the same key
        // pair. With two different keys the archive's signature would not match the installed
        // application.
        m_demo = makeBundle(QStringLiteral("Demo.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.demo")},
                                                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                                         {QStringLiteral("CFBundleVersion"), QStringLiteral("1.0")},
                                                         {QStringLiteral("SUFeedURL"), m_server.url(QStringLiteral("appcast.xml"))},
                                                         {QStringLiteral("SUPublicEDKey"), QString::fromLatin1(m_key.publicKeyBase64())}});
        // A marker for the old version. The test reads this same file after the run, so it proves
        // that the bundle's contents were replaced and not merely that the row says so.
        test::writeFile(m_demo + QStringLiteral("/Contents/MacOS/Demo"), "old");
        m_notes = makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("1.0"), QStringLiteral("1.0"));
        m_store = makeApp(QStringLiteral("Store.app"), QStringLiteral("com.example.store"), QStringLiteral("1.0"), QStringLiteral("1.0"));

        const QByteArray zip = m_server.demoZip("com.example.demo", "2.0");
        // The same bytes are served, measured and signed. The length and signature in the appcast
        // hold only as long as the archive is not built again in between.
        m_server.serve(QStringLiteral("Demo-2.0.zip"), zip);
        m_server.serve(QStringLiteral("appcast.xml"), test::AppcastServer::appcast(QStringLiteral("2.0"), m_server.url(QStringLiteral("Demo-2.0.zip")),
                                                                                  zip.size(), m_key.signBase64(zip)));

        // The cask of Notes at 1.0, and a brew that upgrades it to 2.0: the cask's new folder,
        // and the application stating 2.0.
        const QString cask = m_root + QStringLiteral("/opt/homebrew/Caskroom/notes");
        ASSERT_TRUE(QDir().mkpath(cask + QStringLiteral("/1.0")));
        // The link names the application by its path inside the tree, without the root in front.
        // The target need not exist on the host for the link to be created.
        ASSERT_TRUE(QFile::link(QStringLiteral("/Applications/Notes.app"), cask + QStringLiteral("/1.0/Notes.app")));
        const QString upgraded = m_root + QStringLiteral("/Notes-2.0-Info.plist");
        // The property list of version 2.0 is prepared here, so the shell script only has to copy
        // it over the one in the bundle.
        ASSERT_TRUE(platform::PropertyList::writeFile(upgraded,
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.notes")},
                                                                  {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.0")},
                                                                  {QStringLiteral("CFBundleVersion"), QStringLiteral("2.0")}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        const QString brew = m_root + QStringLiteral("/opt/homebrew/bin/brew");
        // Arguments other than "upgrade --cask notes" end with exit code 9, so a change in the
        // command the performer builds shows up as a failed update. Here %1 is the cask folder, %2
        // the prepared property list and %3 the Notes bundle: the folder 1.0 is renamed to 2.0,
        // then the bundle's Info.plist is overwritten. The three paths are filled in by one call,
        // so a percent sign inside a path is not taken for a placeholder.
        test::writeFile(brew, QStringLiteral("#!/bin/sh\n[ \"$*\" = \"upgrade --cask notes\" ] || exit 9\necho '==> Upgrading notes'\n"
                                             "mv '%1/1.0' '%1/2.0'\ncp '%2' '%3/Contents/Info.plist'\n"
                                             "echo 'notes was successfully upgraded!'\n")
                                  .arg(cask, upgraded, m_notes)
                                  .toUtf8());
        // Without the owner's execute bit the script could not be started.
        QFile(brew).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The manager outlives single tests, so an earlier answer about the Caskroom may not
        // contain this cask. The query is reset before the scan, and the scan is waited for before
        // anything relies on it.
        HomebrewManager::shared().resetCaskroomQuery();
        HomebrewManager::shared().startScan();
        HomebrewManager::shared().waitForScans();

        UpdatesManager::Environment environment;
        environment.reader = std::make_shared<DemoReaders>();
        // The log goes to a temporary folder of this test, so it holds this run and nothing else.
        environment.logger = UpdatesLogger::make(std::optional<QString>(m_logs.path()));
        // These fixed answers keep the scan from depending on a knowledge base update or on the
        // state of Homebrew.
        environment.isKnowledgeBaseUpdating = [] { return false; };
        environment.isHomebrewReady = [] { return true; };
        environment.knowledgeBaseFile = [] { return std::optional<QString>(); };
        UpdatesManager::setShared(UpdatesManager::make(environment));
        wireUpdateJob();
    }
    // Empty functions replace the registered makers and the factory, and the shared manager is
    // released.
    void TearDown() override
    {
        UpdatePerformerFactory::registerMaker(UpdatePerformerKind::appStore, {});
        UpdatePerformerFactory::registerMaker(UpdatePerformerKind::sparkle, {});
        UpdatePerformerFactory::registerMaker(UpdatePerformerKind::homebrew, {});
        ReviewServices::setApplicationsUpdaterFactory({});
        UpdatesManager::setShared(nullptr);
        HomebrewManager::shared().resetCaskroomQuery();
        UpdatesFixture::TearDown();
        // The scan comes after the base teardown, so what the shared Homebrew manager is left with
        // was read once this test's setup had been taken down.
        HomebrewManager::shared().startScan();
        HomebrewManager::shared().waitForScans();
    }

    test::SigningKey m_key;
    test::AppcastServer m_server;
    QTemporaryDir m_logs;
    QString m_demo, m_notes, m_store;
};

TEST_F(UpdateJobEndToEndTest, TwoSourcesUpdateAndTheStoreFails)
{
    const auto manager = UpdatesManager::shared();
    manager->update();
    ASSERT_TRUE(test::waitUntil([&] { return manager->scanState()->state() == UpdatesScanState::State::foundResults; }, 20000));
    // The scan state can be reached before the manager has finished its work, so the items are
    // copied after it is idle.
    manager->waitUntilIdle();
    const std::vector<UpdaterItemPtr> found = manager->items();
    ASSERT_EQ(found.size(), 3u);

    // The review of a request that carries the updates builds the job through the wired factory.
    auto request = ReviewRequest::forUpdates(QList<UpdaterItemPtr>(found.begin(), found.end()));
    SelectedFilesInAppReviewDataManager dataManager(request);
    EXPECT_EQ(dataManager.action(), SelectedFilesAction::update);
    OperationsDisplayInfoPtr operation;
    // The result is read straight after this call with no wait, so the completion has to run
    // before the call returns. Otherwise the cast below gives null and the test stops there.
    dataManager.buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &made) { operation = made; }, {});
    const auto job = std::dynamic_pointer_cast<ApplicationsUpdater>(operation);
    ASSERT_NE(job, nullptr);

    const auto host = std::make_shared<AnsweringHost>();
    job->run(host, false);
    // The job has settled when it is no longer processing and the rows have all ended, well or
    // badly. Failure has to count as an end: waiting for "updated" alone would run into the 30
    // seconds because of the store row.
    const auto settled = [&] {
        if (job->isProcessing())
            return false;
        for (const auto &row : job->items()) {
            const auto kind = row->state().kind;
            if (kind != UpdateAppDisplayProgress::Kind::updated && kind != UpdateAppDisplayProgress::Kind::updateFailed)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(test::waitUntil(settled, 30000));
    EXPECT_EQ(host->shown.load(), 0) << "nothing runs, so nothing is to close";

    for (const auto &row : job->items()) {
        const QString path = row->updateItem()->path();
        SCOPED_TRACE(path.toStdString());
        const UpdateAppDisplayProgress state = row->state();
        if (path == m_store) {
            EXPECT_EQ(state.kind, UpdateAppDisplayProgress::Kind::updateFailed);
            // Stops here if there is no error, since the next line dereferences it.
            ASSERT_TRUE(state.error);
            EXPECT_EQ(state.error->kind(), UpdaterError::Kind::purchaseFailed);
        } else {
            EXPECT_EQ(state.kind, UpdateAppDisplayProgress::Kind::updated);
        }
    }
    // Two of three: the failed store update is not counted as performed.
    EXPECT_EQ(job->countPerformedOperations(), 2);
    // The content comes from the signed archive, and the folder checked next exists only if the
    // fake brew ran to its rename.
    EXPECT_EQ(test::readFile(m_demo + QStringLiteral("/Contents/MacOS/Demo")), QByteArray("#!/bin/sh\necho 2.0\n"));
    EXPECT_TRUE(QFileInfo(m_root + QStringLiteral("/opt/homebrew/Caskroom/notes/2.0")).isDir());

    // Discovery dropped the two installed updates; the run's log holds the three.
    manager->waitUntilIdle();
    ASSERT_EQ(manager->items().size(), 1u);
    EXPECT_EQ(manager->items().front()->path(), m_store);
    // The log file is written again at most every 0.1 s: read it until the last write landed.
    const auto resultOf = [&](const QString &log, const QString &path) {
        // The line break after the path belongs to the search, so a longer path that begins with
        // this one does not match. The text is cut at the next blank line, which keeps another
        // application's result from being taken for this one's.
        const qsizetype at = log.indexOf(QStringLiteral("Path: ") + path + QLatin1Char('\n'));
        return at < 0 ? QString() : log.mid(at, log.indexOf(QStringLiteral("\n\n"), at) - at);
    };
    QString log;
    EXPECT_TRUE(test::waitUntil([&] {
        manager->logger()->waitForWrites();
        log = QString::fromUtf8(test::readFile(manager->logger()->currentLogFilePath()));
        return resultOf(log, m_demo).contains(QStringLiteral("Result: Updated from 1.0 to 2.0"))
               && resultOf(log, m_notes).contains(QStringLiteral("Result: Updated from 1.0 to 2.0"));
    })) << log.toStdString();
    // For the store application just its presence in the log is checked, not the wording of its
    // result.
    EXPECT_TRUE(log.contains(QStringLiteral("Path: ") + m_store + QLatin1Char('\n'))) << log.toStdString();
}

} // namespace
} // namespace purgo
