#include "foundation/guard/LimitedTimePerformerController.h"

#include "foundation/base/LocalizationManager.h"
#include "foundation/guard/tests/GuardTestSupport.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gmock/gmock.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

using namespace purgo;
using purgo::test::Gate;
using platform::SystemRoot;

namespace {

/// Records what the controller does with its alert.
class FakeAlert final : public LimitedTimePerformerAlert
{
public:
    void setMessageText(const QString &text) override { messageText = text; }
    void setInformativeText(const QString &text) override { informativeText = text; }
    void addButtonWithTitle(const QString &title) override { buttons.append(title); }
    void setShowsSuppressionButton(bool shows) override { showsSuppression = shows; }
    void setSuppressionButtonTitle(const QString &title) override { suppressionTitle = title; }
    void setSuppressionButtonChecked(bool checked) override { suppressionChecked = checked; }
    bool hasSuppressionButton() const override { return showsSuppression; }
    bool isSuppressionButtonChecked() const override { return suppressionChecked; }
    void beginSheetModalForWindow(QObject *window, std::function<void(int)> done) override
    {
        ++begun;
        sheetWindow = window;
        completion = std::move(done);
    }
    void endSheetModal() override { ++ended; }

    QString messageText, informativeText, suppressionTitle;
    QStringList buttons;
    bool showsSuppression = false;
    bool suppressionChecked = false;
    int begun = 0;
    int ended = 0;
    QObject *sheetWindow = nullptr;
    std::function<void(int)> completion;
};

/// Tasks handed to "the main queue", run when the test drains them.
struct MainQueue
{
    std::mutex lock;
    std::deque<std::function<void()>> tasks;
    QSemaphore posted;

    void post(std::function<void()> task)
    {
        {
            std::lock_guard guard(lock);
            tasks.push_back(std::move(task));
        }
        posted.release();
    }
    /// Waits for one task and runs it here.
    bool runNext()
    {
        if (!posted.tryAcquire(1, 30000))
            return false;
        std::function<void()> task;
        {
            std::lock_guard guard(lock);
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        task();
        return true;
    }
};

class LimitedTimePerformerControllerTest : public test::PerformerTest
{
protected:
    std::shared_ptr<LimitedTimePerformerManager> makeManager(bool startChecker = false)
    {
        return LimitedTimePerformerManager::make(managerConfiguration(failedPath(), startChecker));
    }
    std::shared_ptr<LimitedTimePerformerController> makeController(std::shared_ptr<LimitedTimePerformerManager> manager)
    {
        LimitedTimePerformerController::Configuration c;
        c.manager = std::move(manager);
        c.home = m_home;
        c.mobileDataPerformer = std::make_shared<LimitedTimePerformer>(nullptr);
        c.reportFacts = [](const QStringList &ids) {
            FreezeReportFacts facts;
            facts.frozenIdentifiers = ids;
            facts.fileSystem = QStringLiteral("Unknown");
            return facts;
        };
        c.afterOnMain = [this](qint64 delayMs, std::function<void()> task) {
            m_delays.append(delayMs);
            m_delayed.push_back(std::move(task));
        };
        c.onMain = [this](std::function<void()> task) { m_main.post(std::move(task)); };
        auto controller = LimitedTimePerformerController::make(std::move(c));
        controller->getWindowForAlert = [this] { return &m_window; };
        controller->alertFactory = [this] {
            m_alert = std::make_shared<FakeAlert>();
            ++m_alertsMade;
            return m_alert;
        };
        controller->createEmail = [this](const QString &report) { m_emails.append(report); };
        controller->relaunchBlock = [this] { ++m_relaunches; };
        return controller;
    }
    QString failedPath() const { return m_dir.filePath(QStringLiteral("Support/SkippedIdentifiers.plist")); }
    QString lib(const QString &relative) const { return m_home + QStringLiteral("/Library/") + relative; }

    QObject m_window;
    std::shared_ptr<FakeAlert> m_alert;
    int m_alertsMade = 0;
    QStringList m_emails;
    int m_relaunches = 0;
    QList<qint64> m_delays;
    std::vector<std::function<void()>> m_delayed;
    MainQueue m_main;
};

TEST_F(LimitedTimePerformerControllerTest, NormalScanWatchesOnlyTheLibraryFolder)
{
    auto manager = makeManager();
    auto controller = makeController(manager);
    controller->onScanStarted();
    struct Case
    {
        const char *name;
        QString scanItemId;
        bool watched;
    };
    const Case cases[] = {
        {"outside Library", m_home + QStringLiteral("/Music/x"), false},
        {"Applications", QStringLiteral("/Applications/A.app"), false},
        {"inside Library", lib(QStringLiteral("Caches/x")), true},
        {"sibling starting with Library", m_home + QStringLiteral("/LibraryOld/x"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        const QString id = QStringLiteral("read ") + c.scanItemId;
        std::thread scan([&] { EXPECT_EQ(controller->calculateIntWithMaxTime(1.0, -1, id, c.scanItemId, gate.calculation(4)), 4); });
        ASSERT_TRUE(gate.began->tryAcquire(1, 30000));
        (void)manager->checkFrozenIdentifiers();
        m_clock->advance(5000);
        EXPECT_EQ(manager->checkFrozenIdentifiers(), c.watched ? QStringList{id} : QStringList());
        gate.open->release();
        scan.join();
        (void)manager->checkFrozenIdentifiers();
    }
}

TEST_F(LimitedTimePerformerControllerTest, CloudOverrunStopsCloudOperationsUntilNextScan)
{
    auto manager = makeManager();
    auto controller = makeController(manager);
    controller->onScanStarted(); // a normal scan: cloud files are limited all the same
    const QString slow = lib(QStringLiteral("Mobile Documents/com~apple~CloudDocs/Big.key"));
    const QString other = lib(QStringLiteral("CloudStorage/Drive/Doc.txt"));

    Gate gate;
    EXPECT_FALSE(controller->performWithMaxTime(0.05, QStringLiteral("read ") + slow, slow, [calc = gate.calculation(0)] { calc(); }));
    EXPECT_TRUE(manager->isFailedIdentifier(QStringLiteral("read ") + slow));

    bool ran = false;
    EXPECT_EQ(controller->calculateIntWithMaxTime(30.0, -1, QStringLiteral("read ") + other, other, [&] {
        ran = true;
        return qint64(1);
    }), -1);
    EXPECT_FALSE(ran);
    // Non-cloud operations are not affected.
    EXPECT_EQ(controller->calculateIntWithMaxTime(30.0, -1, QStringLiteral("x"), lib(QStringLiteral("Caches")), [] { return qint64(2); }), 2);

    controller->onScanStarted();
    EXPECT_EQ(controller->calculateIntWithMaxTime(30.0, -1, QStringLiteral("read ") + other, other, [] { return qint64(3); }), 3);
    EXPECT_EQ(controller->calculateIntWithMaxTime(30.0, -1, QStringLiteral("read ") + slow, slow, [] { return qint64(3); }), -1);
    gate.open->release();
    EXPECT_TRUE(gate.ended->tryAcquire(1, 30000));
}

TEST_F(LimitedTimePerformerControllerTest, CloudOperationRefusedAtTheStuckLimitIsNotRecorded)
{
    auto &pool = internal::PerformerPool::instance();
    for (int i = 0; i < 2000 && pool.stuckCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    struct RestoreLimit
    {
        ~RestoreLimit() { internal::PerformerPool::instance().setStuckLimit(internal::PerformerPool::DefaultStuckLimit); }
    } restore;
    const int stuckBefore = pool.stuckCount();
    pool.setStuckLimit(stuckBefore + 1);

    auto manager = makeManager();
    auto controller = makeController(manager);
    controller->onScanStarted();
    // Some other calculation of the process is stuck: the limit is reached.
    LimitedTimePerformer other(nullptr);
    Gate gate;
    EXPECT_FALSE(other.calculateWithMaxTime<qint64>(0.02, QString(), gate.calculation(1)).has_value());

    const QString file = lib(QStringLiteral("Mobile Documents/com~apple~CloudDocs/Notes.txt"));
    const QString id = QStringLiteral("read ") + file;
    EXPECT_EQ(controller->calculateIntWithMaxTime(30.0, -1, id, file, [] { return qint64(5); }), -1);
    EXPECT_FALSE(manager->isFailedIdentifier(id));

    // Once the stuck calculation ends, cloud operations of the same scan run again.
    gate.open->release();
    ASSERT_TRUE(gate.ended->tryAcquire(1, 30000));
    for (int i = 0; i < 2000 && pool.stuckCount() > stuckBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(controller->calculateIntWithMaxTime(30.0, -1, id, file, [] { return qint64(5); }), 5);
}

TEST_F(LimitedTimePerformerControllerTest, SafeScanLimitsEverythingWithoutAlert)
{
    auto manager = makeManager();
    auto controller = makeController(manager);
    manager->setIsSafe(true);
    controller->onScanStarted();
    Gate gate;
    const QString path = QStringLiteral("/Applications/Hang.app");
    EXPECT_EQ(controller->calculateIntWithMaxTime(0.05, -1, QStringLiteral("info ") + path, path, gate.calculation(1)), -1);
    EXPECT_TRUE(manager->isFailedIdentifier(QStringLiteral("info ") + path));
    // Reports during a safe scan are ignored.
    controller->frozenIdentifiersDidUpdate(*manager, {QStringLiteral("x")});
    EXPECT_TRUE(controller->frozenIdentifiers().isEmpty());
    EXPECT_EQ(m_alertsMade, 0);
    gate.open->release();
    EXPECT_TRUE(gate.ended->tryAcquire(1, 30000));
}

TEST_F(LimitedTimePerformerControllerTest, HangShowsAlertRecordsAndClearsWhenItEnds)
{
    auto manager = makeManager(/*startChecker=*/true);
    auto controller = makeController(manager);
    controller->onScanStarted();
    const QString path = lib(QStringLiteral("Containers/Stuck"));
    const QString id = QStringLiteral("read ") + path;
    Gate gate;
    std::thread scan([&] { EXPECT_EQ(controller->calculateIntWithMaxTime(1.0, -1, id, path, gate.calculation(6)), 6); });
    ASSERT_TRUE(gate.began->tryAcquire(1, 30000));

    m_clock->advance(5000);
    ASSERT_TRUE(m_main.runNext()); // first sight: nothing frozen
    EXPECT_FALSE(controller->isScanStuck());
    m_clock->advance(5000);
    ASSERT_TRUE(m_main.runNext());
    EXPECT_EQ(controller->frozenIdentifiers(), QStringList{id});
    EXPECT_TRUE(controller->isScanStuck());
    EXPECT_TRUE(manager->isFailedIdentifier(id));
    EXPECT_TRUE(QFile::exists(failedPath()));
    ASSERT_TRUE(m_alert);
    EXPECT_EQ(m_alert->begun, 1);
    EXPECT_EQ(m_alert->sheetWindow, &m_window);
    EXPECT_EQ(m_alert->messageText, QStringLiteral("Information about some folders cannot be obtained"));
    EXPECT_EQ(m_alert->informativeText,
              QStringLiteral("You should restart Vornix Pro to skip such folders and complete the scan."));
    EXPECT_EQ(m_alert->buttons, (QStringList{QStringLiteral("Continue"), QStringLiteral("Wait more")}));
    EXPECT_TRUE(m_alert->showsSuppression);
    EXPECT_TRUE(m_alert->suppressionChecked);
    EXPECT_EQ(m_alert->suppressionTitle, QStringLiteral("Send report to help us resolve the issue ASAP"));

    m_clock->advance(5000); // still frozen: the alert is not shown again
    ASSERT_TRUE(m_main.runNext());
    EXPECT_EQ(m_alert->begun, 1);

    gate.open->release();
    scan.join();
    m_clock->advance(5000);
    ASSERT_TRUE(m_main.runNext());
    EXPECT_FALSE(controller->isScanStuck());
    EXPECT_FALSE(manager->isFailedIdentifier(id));
    EXPECT_EQ(m_alert->ended, 1);
    EXPECT_EQ(controller->frozenIdentifiersAlert(), nullptr);
}

TEST_F(LimitedTimePerformerControllerTest, NoWindowShowsNothingButStillRecords)
{
    auto manager = makeManager();
    auto controller = makeController(manager);
    controller->getWindowForAlert = nullptr;
    controller->updateFrozenIdentifiers({QStringLiteral("a")});
    EXPECT_EQ(m_alertsMade, 0);
    EXPECT_TRUE(manager->isFailedIdentifier(QStringLiteral("a")));
    controller->getWindowForAlert = [] { return static_cast<QObject *>(nullptr); };
    controller->forceShowAlert();
    EXPECT_EQ(m_alertsMade, 0);
}

TEST_F(LimitedTimePerformerControllerTest, AnswersToTheAlert)
{
    struct Case
    {
        const char *name;
        int response;
        bool checkbox;
        int emails;
        int relaunchesAtOnce;
        bool relaunchScheduled;
        int restartActions;
        int waitActions;
    };
    const Case cases[] = {
        {"continue with report", 1000, true, 1, 0, true, 1, 0},
        {"continue without report", 1000, false, 0, 1, false, 1, 0},
        {"wait with report", 1001, true, 1, 0, false, 0, 1},
        {"wait without report", 1001, false, 0, 0, false, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.plist")));
        m_emails.clear();
        m_relaunches = 0;
        m_delays.clear();
        m_delayed.clear();
        auto manager = makeManager();
        auto controller = makeController(manager);
        int restartActions = 0, waitActions = 0;
        controller->setWithAdditionalRestartAction([&] { ++restartActions; });
        controller->setWithAdditionalWaitAction([&] { ++waitActions; });
        controller->updateFrozenIdentifiers({QStringLiteral("read /Users/ann/Library/X")});
        ASSERT_TRUE(m_alert && m_alert->completion);
        m_alert->suppressionChecked = c.checkbox;
        m_alert->completion(c.response);

        EXPECT_EQ(m_emails.size(), c.emails);
        if (c.emails) {
            EXPECT_TRUE(m_emails.first().startsWith(
                QStringLiteral("Information about some folders cannot be obtained\n(\n    \"read /Users/ann/Library/X\"\n)")));
        }
        EXPECT_EQ(m_relaunches, c.relaunchesAtOnce);
        // Element by element: Qt 6.4's QList == hands memcmp a null pointer when one side is an
        // empty list that never had storage.
        EXPECT_THAT(m_delays, ::testing::ElementsAreArray(c.relaunchScheduled ? std::vector<qint64>{3000}
                                                                               : std::vector<qint64>{}));
        for (auto &task : m_delayed)
            task();
        EXPECT_EQ(m_relaunches, c.relaunchesAtOnce + (c.relaunchScheduled ? 1 : 0));
        EXPECT_EQ(restartActions, c.restartActions);
        EXPECT_EQ(waitActions, c.waitActions);
        // Whatever the answer, the next scan is safe, and only that one.
        controller->onScanStarted();
        EXPECT_TRUE(manager->isCurrentlyScanSafe());
        EXPECT_EQ(manager->safeStateDescription(), QStringLiteral("safe mode init"));
        EXPECT_NE(controller->frozenIdentifiersAlert(), nullptr); // kept after the answer
    }
}

TEST_F(LimitedTimePerformerControllerTest, LateOrForcedAnswerWithEmptyListChangesNothing)
{
    auto manager = makeManager();
    auto controller = makeController(manager);
    controller->updateFrozenIdentifiers({QStringLiteral("a")});
    ASSERT_TRUE(m_alert);
    auto answer = m_alert->completion;
    controller->updateFrozenIdentifiers({});
    answer(1000);
    controller->forceShowAlert(); // empty list: shown all the same
    ASSERT_TRUE(m_alert->completion);
    m_alert->completion(1000);
    EXPECT_TRUE(m_emails.isEmpty());
    EXPECT_EQ(m_relaunches, 0);
    EXPECT_TRUE(m_delays.isEmpty());
    controller->onScanStarted();
    EXPECT_FALSE(manager->isCurrentlyScanSafe());
}

TEST_F(LimitedTimePerformerControllerTest, ResetAndSafeSwitch)
{
    auto manager = makeManager();
    auto controller = makeController(manager);
    controller->reset(); // no file: safe mode goes off, nothing else
    EXPECT_FALSE(controller->isSafe());

    controller->switchIsSafe();
    EXPECT_TRUE(controller->isSafe());
    manager->addFailedIdentifier(QStringLiteral("gone"));
    ASSERT_TRUE(QFile::exists(failedPath()));
    controller->reset();
    EXPECT_FALSE(controller->isSafe());
    EXPECT_FALSE(QFile::exists(failedPath()));
    EXPECT_TRUE(manager->isFailedIdentifier(QStringLiteral("gone"))); // kept in memory
}

TEST_F(LimitedTimePerformerControllerTest, DestroyedControllerLeavesTheListeners)
{
    auto manager = makeManager();
    auto controller = makeController(manager);
    EXPECT_EQ(manager->listeners().entryCount(), 1);
    controller.reset();
    EXPECT_EQ(manager->listeners().entryCount(), 0);
}

TEST(LimitedTimePerformerControllerTextsTest, TextsComeFromTheDevUtilitiesBundle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString resources = dir.filePath(QStringLiteral("Purgo.app/Contents/Resources"));
    // The main bundle's own table of the same name is not the one the texts come from.
    test::writeFile(resources + QStringLiteral("/fr.lproj/LimitedTimePerformerControllerLocalizable.strings"),
                    "\"SafeModeMenuItemTitle\" = \"Wrong table\";");
    const QString package = resources + QStringLiteral("/TQDevUtilities_TQDevUtilities.bundle/Contents/Resources");
    test::writeFile(package + QStringLiteral("/fr.lproj/LimitedTimePerformerControllerLocalizable.strings"),
                    "\"SafeModeMenuItemTitle\" = \"Mode sans échec\";\n"
                    "\"SafeModeAlertDescription\" = \"Redémarrez %@ pour ignorer ces dossiers.\";\n");
    platform::Bundle::setMainBundlePath(dir.filePath(QStringLiteral("Purgo.app")));
    TQLocalizationManager::shared().resetForTesting();
    TQLocalizationManager::setPreferredLanguages(QStringList{QStringLiteral("fr-FR")});
    struct Restore
    {
        ~Restore()
        {
            TQLocalizationManager::setPreferredLanguages(std::nullopt);
            platform::Bundle::setMainBundlePath({});
            TQLocalizationManager::shared().resetForTesting();
        }
    } restore;

    using Texts = LimitedTimePerformerControllerLocalizable;
    ASSERT_NE(Texts::resourceBundle(), nullptr);
    EXPECT_EQ(Texts::safeModeMenuItemTitle(), QString::fromUtf8("Mode sans échec"));
    EXPECT_EQ(Texts::safeModeAlertDescriptionWithAppName(QStringLiteral("Purgo")),
              QString::fromUtf8("Redémarrez Purgo pour ignorer ces dossiers."));
    // Keys the table lacks keep their English texts.
    EXPECT_EQ(Texts::safeModeAlertWaitButton(), QStringLiteral("Wait more"));

    // A translation whose placeholders do not fit falls back to the English text.
    test::writeFile(package + QStringLiteral("/fr.lproj/LimitedTimePerformerControllerLocalizable.strings"),
                    "\"SafeModeAlertDescription\" = \"Redémarrez %d %@\";");
    TQLocalizationManager::shared().resetForTesting();
    EXPECT_EQ(Texts::safeModeAlertDescriptionWithAppName(QStringLiteral("Purgo")),
              QStringLiteral("You should restart Purgo to skip such folders and complete the scan."));
}

} // namespace
