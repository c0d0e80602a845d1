// The history window end to end on a demo tree: two applications removed through the real
// pipeline, the window opened through the history service over a plain window, one file restored
// through it, the day cleared, and the opener told what changed.
#include "engine/history/log/QOLog.h"

#include "screens/history/HRGroupsViewController.h"
#include "screens/history/HRRestorationViewController.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "screens/history/HRFileRestorationWindowController.h"
#include "screens/history/HRHistoryWidgets.h"
#include "engine/history/log/QOLogAsync.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "engine/history/restore/HRRestoreOperations.h"
#include "screens/history/HRRestorationPresenter.h"
#include "screens/history/tests/HistoryUiTestSupport.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"
#include "engine/removal-engine/AppRemoveItem.h"
#include "tools/demo-root/DemoTree.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QPushButton>

#include <atomic>

#include <unistd.h>

namespace purgo {
namespace {

using namespace purgo::test;

class HistoryEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_zone = std::make_unique<ScopedTimeZone>("Europe/Berlin");
        // No script is run. One that needs administrator rights is reported as not performed, any
        // other as performed. The completion is posted to the global queue, so the caller gets its
        // answer after this function has returned, on another thread.
        HRRestoreTasks::setRunnerForTesting([](const BashScriptPtr &script, HRRestoreTasks::Completion completion) {
            BashTaskExecutionResult result;
            result.taskPerformed = !script->requireAdminPrivileges();
            platform::DispatchQueue::global().async([completion, result] { completion(result); });
        });
        demo::DemoOptions options;
        options.applications = 3;
        options.files = 40;
        m_tree = demo::writeDemoTree(m_work.path() + QStringLiteral("/root"), options);
        // A fatal failure here ends `SetUp`; googletest then skips the test body but still calls
        // `TearDown`, which therefore has to cope with settings that were never made.
        ASSERT_FALSE(m_tree.root.isEmpty());
        platform::SystemRoot::set(m_tree.root, m_tree.home);
        const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")},
                               {QStringLiteral("CFBundleName"), QStringLiteral("Purgo")},
                               {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("8.6")},
                               {QStringLiteral("CFBundleVersion"), QStringLiteral("840")}};
        ASSERT_TRUE(platform::PropertyList::writeFile(m_work.path() + QStringLiteral("/Purgo.app/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml));
        platform::Bundle::setMainBundlePath(m_work.path() + QStringLiteral("/Purgo.app"));
        // The last folder carries the same identifier as the Info.plist written above.
        // `logFiles()` looks for the logs below it, so the two strings have to change together.
        m_support = m_tree.home + QStringLiteral("/Library/Application Support/com.quillory.Purgo-Tri");
        QDir().mkpath(m_support + QStringLiteral("/Removed"));
        // The saver's file sits beside the logs but has no `.log` suffix, so `logFiles()` doesn't
        // count it.
        HRAccessSaver::setSharedForTesting(std::make_shared<HRAccessSaver>(m_support + QStringLiteral("/Removed/HRAccessSaver")));
        HRRestorationManager::setPresenterFactory(std::make_shared<HRRestorationPresenterFactoryImpl>());
        m_parent.resize(1000, 700);
        m_parent.show();
    }
    void TearDown() override
    {
        HRRestorationManager::setPresenterFactory(nullptr);
        HRRestoreTasks::setRunnerForTesting({});
        HRAccessSaver::setSharedForTesting(nullptr);
        platform::Bundle::setMainBundlePath({});
        platform::SystemRoot::reset();
        m_zone.reset();
    }


    // Goes through the shared manager, as the application's opener would, then casts to the
    // concrete presenter to reach its window and alert. The result is null if another factory is
    // installed. Each call passes the same listener, so its `closes` list grows over a test.
    std::shared_ptr<HRRestorationPresenterImpl> present()
    {
        HRRestorationManager::shared().present(&m_parent, m_listener);
        return std::dynamic_pointer_cast<HRRestorationPresenterImpl>(HRRestorationManager::shared().presenter());
    }

    // Clicks the button at index `button` of the presenter's alert, counted from 0. It returns
    // once that alert is no longer the current one, whether none or another has taken its place.
    // An ASSERT that fails here leaves this helper only, not the calling test.
    void answer(const std::shared_ptr<HRRestorationPresenterImpl> &presenter, int button)
    {
        ASSERT_TRUE(waitUntil([&] { return presenter->currentAlert() && presenter->currentAlert()->isVisible(); }, 3000));
        const SystemAlertPtr alert = presenter->currentAlert();
        alert->buttons().at(button)->click();
        ASSERT_TRUE(waitUntil([&] { return presenter->currentAlert() != alert; }, 3000));
    }

    QStringList logFiles() const
    {
        return QDir(m_support + QStringLiteral("/Removed")).entryList({QStringLiteral("*.log")}, QDir::Files);
    }

    // Declared first and so destroyed last: the folder outlives the widget and the listener.
    QTemporaryDir m_work;
    demo::DemoTree m_tree;
    QString m_support;
    std::unique_ptr<ScopedTimeZone> m_zone;
    QWidget m_parent;
    std::shared_ptr<RecordingListener> m_listener = std::make_shared<RecordingListener>();
};

TEST_F(HistoryEndToEnd, RestoreOneFileThenClearTheDay)
{
    // Two applications, each removed on its own: two sessions of today.
    int removals = 0;
    // Each pass makes one `removeLogged` call and so one log. An application with six plain
    // service files gives its first four, folders are passed over, and one without plain files is
    // skipped. With three applications generated, one may drop out and two logs are still reached.
    for (const demo::DemoApp &app : m_tree.apps) {
        QStringList files;
        for (const QString &file : app.serviceFiles)
            if (QFileInfo(file).isFile() && files.size() < 4)
                files << file;
        if (files.isEmpty())
            continue;
        removeLogged(files);
        if (++removals == 2)
            break;
    }
    ASSERT_EQ(removals, 2);
    ASSERT_EQ(logFiles().size(), 2);

    auto presenter = present();
    ASSERT_NE(presenter, nullptr);
    HRFileRestorationWindowControllerImpl &window = *presenter->restorationWindowController();
    // `groups()` has no value until the scan has delivered, so it must not be dereferenced before
    // this wait ends.
    ASSERT_TRUE(waitUntil([&] { return window.groupsVC()->groups().has_value(); }, 20000));
    // The overlay said "Scanning" before the day came (the result may come in the same turn).
    EXPECT_EQ(window.filesVC()->progressLabel()->stringValue(), HRStringsLocalizable::scanningProgressStateString());
    EXPECT_FALSE(window.filesVC()->isShowingProgress());
    ASSERT_EQ(window.groupsVC()->groups()->size(), 1);
    EXPECT_EQ(window.groupsVC()->cellAtRow(0)->titleLabel()->stringValue(),
              HRHistoryDateFormatter::dayString(QDateTime::currentDateTime()));
    const auto day = window.groupsVC()->selectedGroup();
    // Both logs fall on one day, which gives one group, but each keeps its own session.
    ASSERT_EQ(day->sessions().size(), 2);

    // Tick one file and restore it.
    const auto file = std::dynamic_pointer_cast<HRRemovalLogViewModel>(day->sessions().first()->logs().first());
    ASSERT_NE(file, nullptr);
    const QString original = file->originalUrl().toLocalFile();
    // Shows that the file is really gone, without which finding it after the restore would prove
    // nothing.
    ASSERT_FALSE(QFileInfo::exists(original));
    file->setSelected(true);
    ASSERT_TRUE(window.restorationButton()->isEnabled());
    // The handler is called directly, which would bypass a disabled button; hence the check just
    // before.
    window.restoreButtonPressed();
    ASSERT_TRUE(waitUntil([&] { return window.currentOperation() == HRCurrentOperation::noOperation; }, 30000));
    EXPECT_TRUE(QFileInfo::exists(original));
    EXPECT_EQ(file->statusText(), HRStringsLocalizable::restoredStatus());
    EXPECT_EQ(window.statusLabel()->stringValue(), HRStringsLocalizable::restoredSuccessfullyBottomStatusWithCount(1));
    window.closeButtonPressed();
    ASSERT_TRUE(waitUntil([&] { return m_listener->closes.size() == 1; }, 3000));
    EXPECT_TRUE(m_listener->closes.first().second->hasChanges());

    // Clearing the day moves both logs to the Trash and empties the history.
    presenter = present();
    HRFileRestorationWindowControllerImpl &again = *presenter->restorationWindowController();
    ASSERT_TRUE(waitUntil([&] { return again.groupsVC()->groups().has_value(); }, 20000));
    again.groupsVC()->clearHistory(again.groupsVC()->selectedGroup());
    answer(presenter, 0);
    // An emptied history is an optional without a value, not an empty list.
    ASSERT_TRUE(waitUntil([&] { return !again.groupsVC()->groups().has_value(); }, 20000));
    EXPECT_EQ(again.groupsVC()->statusLabel()->stringValue(), HRStringsLocalizable::historyEmptyProgressStateString());
    EXPECT_TRUE(logFiles().isEmpty());
    again.closeButtonPressed();
}

TEST_F(HistoryEndToEnd, ALogThatCannotBeMovedStaysListed)
{
    if (::geteuid() == 0) {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            GTEST_SKIP() << "runs as root and setpriv is missing: a read-only folder stops no one";
        // Root may move a log out of a read-only folder: the test runs again as "nobody".
        EXPECT_TRUE(passesAsNobody(QStringLiteral("HistoryEndToEnd.ALogThatCannotBeMovedStaysListed")));
        return;
    }
    QStringList files;
    for (const QString &path : m_tree.apps.front().serviceFiles)
        if (QFileInfo(path).isFile() && files.size() < 2)
            files << path;
    ASSERT_FALSE(files.isEmpty());
    removeLogged(files);
    const QString folder = m_support + QStringLiteral("/Removed");
    // Moving a file out of a folder needs write permission on the folder, not on the file. Read
    // and execute stay, so the scan can still list and open the log. This has to follow
    // `removeLogged`, which writes the log here.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    auto presenter = present();
    HRFileRestorationWindowControllerImpl &window = *presenter->restorationWindowController();
    ASSERT_TRUE(waitUntil([&] { return window.groupsVC()->groups().has_value(); }, 20000));
    window.groupsVC()->clearHistory(window.groupsVC()->selectedGroup());
    answer(presenter, 0);
    // The expected outcome is that nothing changes, so there is no condition to wait for, only a
    // fixed time.
    spin(500);
    // Made writable again ahead of the assertions, so that a failing one doesn't leave a folder
    // that the temporary directory can't empty.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(window.groupsVC()->groups().has_value());
    EXPECT_EQ(window.groupsVC()->groups()->size(), 1);
    EXPECT_EQ(logFiles().size(), 1);
    window.closeButtonPressed();
}

} // namespace
} // namespace purgo
