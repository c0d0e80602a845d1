// The application window's alerts: texts on macOS 12, 13 and 15, which block Escape runs, the
// settings pane opened twice from macOS 15 on, the fixed width, and who is "required by itself".
#include "screens/shell-alerts/AppWindowAlertsController.h"

#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace purgo {
namespace {

// Settles the main queue. One pass may not be enough, because a call that runs in it can post
// another one.
void spinAppAlerts()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Holds the window that alerts are shown on; null means that there is none.
class Owner final : public AppWindowAlertsControllerDataSource
{
public:
    QWidget *window = nullptr;
    QWidget *alertsWindowOwner() override { return window; }
};

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper: the
// calling test is marked as failed but runs on.
void writeBundle(const QString &path, const QVariantMap &info)
{
    ASSERT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                  platform::PropertyList::Format::Xml)
                    .ok());
}

// Sets up a small program around the alerts: a main bundle in a temporary folder, a parent window,
// and an opener that records addresses instead of opening them, so no settings pane appears during
// the tests.
class AppWindowAlertsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_main = m_dir.filePath(QStringLiteral("Purgo.app"));
        // The test of "required by itself" compares other bundles with this identifier, and the
        // expected texts name the program Purgo.
        writeBundle(m_main, {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")},
                             {QStringLiteral("CFBundleName"), QStringLiteral("Purgo")},
                             {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("9.1")}});
        platform::Bundle::setMainBundlePath(m_main);
        m_parent.resize(800, 600);
        m_owner = std::make_shared<Owner>();
        m_owner->window = &m_parent;
        m_alerts.setControllerDataSource(m_owner);
        // Returning true tells the caller that the address was opened.
        m_alerts.setUrlOpener([this](const QUrl &url) { m_opened << url; return true; });
    }
    void TearDown() override
    {
        // Closes what a test left open before the default clock and the main bundle path, which
        // are shared by the whole process, are put back for the next test.
        for (const auto &alert : m_alerts.controller()->alerts())
            alert->escPressed();
        spinAppAlerts();
        platform::Clock::setDefaultClock(nullptr);
        platform::Bundle::setMainBundlePath({});
    }

    /// The alert shown last.
    std::shared_ptr<AlertWindow> shown() const
    {
        // The last alert in the controller's list is taken as the newest; null when nothing is
        // shown, so callers assert on it before using it.
        const auto &alerts = m_alerts.controller()->alerts();
        return alerts.isEmpty() ? nullptr : alerts.last();
    }
    // The version is injected, so a test can play any macOS release on any machine.
    void useSystem(const QString &version) { m_alerts.setSystemVersion(test::systemVersion(version)); }

    QTemporaryDir m_dir;
    QString m_main;
    QWidget m_parent;
    std::shared_ptr<Owner> m_owner;
    AppWindowAlertsController m_alerts;
    QList<QUrl> m_opened;
};

// System Preferences is called System Settings from 13 on, so the rows stand on both sides of that
// border. The purpose, not the version, decides on Read More: it is there for showing a file and
// absent for removing an application.
TEST_F(AppWindowAlertsTest, FinderAlertFollowsTheSystemVersion)
{
    struct Row
    {
        const char *system;
        AccessToFinderAlertPurpuse purpose;
        const char *title;
        const char *messageStart;
        const char *firstButton;
        bool readMore;
    };
    const Row rows[] = {
        {"12.6", AccessToFinderAlertPurpuse::searchFilesInFinder, "Grant access to control Finder in System Preferences",
         "Cannot show the file in Finder because", "Open System Preferences", true},
        {"13.0", AccessToFinderAlertPurpuse::searchFilesInFinder, "Grant access to control Finder in System Settings",
         "Cannot show file in Finder because", "Open System Settings", true},
        {"12.6", AccessToFinderAlertPurpuse::removeApp, "Grant access to control Finder in System Preferences",
         "Cannot uninstall Purgo & Rudivavevor because you didn’t allow the application to control Finder.\nOpen System Preferences",
         "Open System Preferences", false},
        {"15.1", AccessToFinderAlertPurpuse::removeApp, "Grant access to control Finder in System Settings",
         "Cannot uninstall Purgo & Rudivavevor because you didn’t allow the application to control Finder.\nOpen System Settings",
         "Open System Settings", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.system) + (row.readMore ? " show in Finder" : " remove app"));
        useSystem(QString::fromLatin1(row.system));
        m_alerts.showAccessToFinderAlert(row.purpose);
        const auto alert = shown();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->windowNibName(), QStringLiteral("AlertWindowLayout2"));
        EXPECT_EQ(alert->alertTitleField()->text(), QString::fromUtf8(row.title));
        EXPECT_TRUE(alert->alertSubtitleField()->text().startsWith(QString::fromUtf8(row.messageStart)))
            << alert->alertSubtitleField()->text().toStdString();
        EXPECT_EQ(alert->okButton()->text(), QString::fromUtf8(row.firstButton));
        EXPECT_EQ(alert->cancelButton()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(alert->readMoreButton()->isVisibleTo(alert->window()), row.readMore);
        EXPECT_FALSE(alert->checkboxButton()->isVisibleTo(alert->window()));
        EXPECT_TRUE(alert->okButton()->isDefault());
        m_opened.clear();
        if (row.readMore) {
            alert->readMoreButtonSelector();
            EXPECT_EQ(m_opened.size(), 0) << "without a configured link address nothing opens";
        }
        alert->escPressed();
        spinAppAlerts();
        EXPECT_TRUE(m_opened.isEmpty()) << "Escape only closes";
    }
}

TEST_F(AppWindowAlertsTest, SettingsPaneOpensAgainAfterHalfASecondFromMacOS15)
{
    auto clock = std::make_shared<platform::ManualClock>();
    // Set before the first alert, so that the wait for the second opening is measured on this
    // clock.
    platform::Clock::setDefaultClock(clock);
    const QUrl pane(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"));
    for (const char *system : {"13.4", "15.0"}) {
        SCOPED_TRACE(system);
        // Comparing the text is enough here, since just one version in the list begins with 15.
        const bool twice = QByteArray(system).startsWith("15");
        useSystem(QString::fromLatin1(system));
        m_opened.clear();
        m_alerts.showAccessToFinderAlert(AccessToFinderAlertPurpuse::removeApp);
        shown()->okButtonPressed();
        spinAppAlerts();
        EXPECT_EQ(m_opened, QList<QUrl>{pane});
        clock->advance(499);
        spinAppAlerts();
        EXPECT_EQ(m_opened.size(), 1);
        clock->advance(1);
        spinAppAlerts();
        EXPECT_EQ(m_opened.size(), twice ? 2 : 1);
    }
    // Timers that still wait are dropped before TearDown takes the clock away.
    clock->cancelAllTimers();
}

// In rows 2 and 4 Escape runs the first button's block; in the others it closes the alert and runs
// nothing. Row 4 has two blocks, and the log shows that Escape picks confirm, the block of OK, and
// not the one that leads to Finder.
TEST_F(AppWindowAlertsTest, EscapeRunsTheFirstButtonsBlockOnlyForTheFolderAlerts)
{
    useSystem(QStringLiteral("14.0"));
    // The row lambdas hold this list by reference, so it is declared before them and outlives
    // them.
    QStringList ran;
    struct Row { const char *name; std::function<void()> show; QStringList escape; };
    const QList<Row> rows = {
        {"1 Finder", [&] { m_alerts.showAccessToFinderAlert(AccessToFinderAlertPurpuse::searchFilesInFinder); }, {}},
        {"2 main bundle", [&] { m_alerts.showGroupContainsMainBundleAlertWithFolderName(QStringLiteral("Tools"), [&] { ran << QStringLiteral("completion"); }); },
         {QStringLiteral("completion")}},
        {"3 cannot uninstall", [&] { m_alerts.showAlertCanntDoUninstall(true, m_main); }, {}},
        {"4 skip or system", [&] {
             m_alerts.showGroupContainsSkipOrSystemFilesAlertWithFolderName(QStringLiteral("Tools"), [&] { ran << QStringLiteral("finder"); },
                                                                            [&] { ran << QStringLiteral("confirm"); });
         },
         {QStringLiteral("confirm")}},
        {"5 full disk access", [&] { m_alerts.showFullDiskAccessToCheckRecoverabilityAlert(QStringLiteral("Purgo"), [&] { ran << QStringLiteral("grant"); }); }, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ran.clear();
        row.show();
        const auto alert = shown();
        ASSERT_TRUE(alert);
        QTest::keyClick(alert->window(), Qt::Key_Escape);
        spinAppAlerts();
        EXPECT_EQ(ran, row.escape);
        EXPECT_FALSE(m_alerts.controller()->contains(alert));
    }
}

// Shows three alerts in turn: one with a single button, answered by Return; one with two buttons,
// answered by the second; and the request for access, which is cancelled. The log is cleared
// between them, so each check sees only its own alert.
TEST_F(AppWindowAlertsTest, FolderAlertsTextsButtonsAndWidth)
{
    // Before 13 the steps in the text speak of the app's Preferences.
    useSystem(QStringLiteral("12.7"));
    QStringList ran;
    m_alerts.showGroupContainsMainBundleAlertWithFolderName(QStringLiteral("My Apps"), [&] { ran << QStringLiteral("done"); });
    auto alert = shown();
    EXPECT_EQ(alert->alertTitleField()->text(), QStringLiteral("Not all contents of the folder can be deleted."));
    EXPECT_EQ(alert->alertSubtitleField()->text(),
              QStringLiteral("The folder \"My Apps\" cannot be removed.\nThe folder contains Purgo.\n\nIf you want to uninstall Purgo take "
                             "these simple steps:\n1. Open the Advanced tab in the app’s Preferences\n2. Scroll down to show the "
                             "uninstalling section\n3. Click on Remove"));
    EXPECT_FALSE(alert->cancelButton()->isVisibleTo(alert->window()));
    // Return reaches the only button, because the controller makes alerts of the kind whose first
    // button is the default.
    QTest::keyClick(alert->window(), Qt::Key_Return);
    spinAppAlerts();
    EXPECT_EQ(ran, QStringList{QStringLiteral("done")});

    useSystem(QStringLiteral("13.0"));
    ran.clear();
    m_alerts.showGroupContainsSkipOrSystemFilesAlertWithFolderName(QStringLiteral("Utilities"), [&] { ran << QStringLiteral("finder"); },
                                                                   [&] { ran << QStringLiteral("confirm"); });
    alert = shown();
    EXPECT_EQ(alert->alertSubtitleField()->text(),
              QStringLiteral("The folder contains system applications or applications from the Skip List.\nThe folder \"Utilities\" cannot be removed."));
    EXPECT_EQ(alert->okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(alert->cancelButton()->text(), QStringLiteral("Show in Finder"));
    // The alert is 550 wide, while its height stays that of an alert without a check box.
    EXPECT_EQ(alert->window()->width(), 550);
    EXPECT_EQ(alert->window()->height(), AlertWindow::heightWithoutCheckbox);
    const QString dir = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(dir);
    EXPECT_TRUE(alert->window()->grab().save(dir + QStringLiteral("/app-window-alert-skip-list.png")));
    // The second button is the one that leads to Finder, so this press must log finder and leave
    // confirm out.
    alert->cancelButtonPressed();
    spinAppAlerts();
    EXPECT_EQ(ran, QStringList{QStringLiteral("finder")});

    ran.clear();
    m_alerts.showFullDiskAccessToCheckRecoverabilityAlert(QStringLiteral("Purgo"), [&] { ran << QStringLiteral("grant"); });
    alert = shown();
    EXPECT_EQ(alert->alertTitleField()->text(), QStringLiteral("Need access to check file recoverability"));
    EXPECT_EQ(alert->alertSubtitleField()->text(), QStringLiteral("Purgo needs access to the Trash to check and restore removed files."));
    EXPECT_EQ(alert->okButton()->text(), QStringLiteral("Grant Access"));
    EXPECT_EQ(alert->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(alert->readMoreButton()->text(), QStringLiteral("Read More"));
    // Cancelling must not run the grant block, which belongs to the first button.
    alert->cancelButtonPressed();
    spinAppAlerts();
    EXPECT_TRUE(ran.isEmpty());
}

// The program is recognised by its bundle identifier, not by its path. Copy/Purgo.app lies in
// another folder and still counts as the program, while Notes and the bundle without an identifier
// get the text about macOS.
TEST_F(AppWindowAlertsTest, RequiredByItselfOnlyForTheSameIdentifier)
{
    const QString other = m_dir.filePath(QStringLiteral("Notes.app"));
    writeBundle(other, {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Notes")}});
    const QString anonymous = m_dir.filePath(QStringLiteral("Anonymous.app"));
    writeBundle(anonymous, {{QStringLiteral("CFBundleName"), QStringLiteral("Anonymous")}});
    const QString ownCopy = m_dir.filePath(QStringLiteral("Copy/Purgo.app"));
    writeBundle(ownCopy, {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")}});
    struct Row { const char *name; QString path; bool uninstall; bool itself; const char *system; };
    const QList<Row> rows = {
        {"another application", other, true, false, "13.1"},
        {"no identifier while we have one", anonymous, false, false, "13.1"},
        {"our own identifier", ownCopy, true, true, "13.1"},
        {"our own identifier before 13", ownCopy, false, true, "12.0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        useSystem(QString::fromLatin1(row.system));
        m_alerts.showAlertCanntDoUninstall(row.uninstall, row.path);
        const auto alert = shown();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitleField()->text(),
                  row.uninstall ? QStringLiteral("Cannot uninstall the application") : QStringLiteral("Unable to reset the application"));
        const QString text = alert->alertSubtitleField()->text();
        // One of the two explanations has to appear and the other must not, so the same flag is
        // checked both ways.
        EXPECT_EQ(text.contains(QStringLiteral("it is required by itself ;) \n\nIf you want to uninstall")), row.itself) << text.toStdString();
        EXPECT_EQ(text.endsWith(QStringLiteral("cannot be modified or deleted because it is required by macOS.")), !row.itself);
        if (row.itself) {
            // The row with 12.0 expects Preferences, the one with 13.1 expects Settings.
            EXPECT_TRUE(text.contains(QByteArray(row.system).startsWith("12") ? QStringLiteral("app’s Preferences") : QStringLiteral("app’s Settings")));
        }
        // Closed within the row, so that shown() finds the next row's alert and not this one.
        alert->okButtonPressed();
        spinAppAlerts();
    }
    // Both identifiers missing count as equal.
    writeBundle(m_main, {{QStringLiteral("CFBundleName"), QStringLiteral("Purgo")}});
    // The path goes into the bundle and back out, which names the same folder by a different
    // string.
    platform::Bundle::setMainBundlePath(m_main + QStringLiteral("/../Purgo.app"));
    m_alerts.showAlertCanntDoUninstall(true, anonymous);
    ASSERT_TRUE(shown());
    EXPECT_TRUE(shown()->alertSubtitleField()->text().contains(QStringLiteral("required by itself")));
}

// An alert that cannot be shown must not count as confirmed, so neither the completion of the
// folder alert nor the grant block may run.
TEST_F(AppWindowAlertsTest, WithoutAWindowNothingShowsAndNoBlockRuns)
{
    m_owner->window = nullptr;
    bool ran = false;
    m_alerts.showGroupContainsMainBundleAlertWithFolderName(QStringLiteral("X"), [&] { ran = true; });
    m_alerts.showFullDiskAccessToCheckRecoverabilityAlert(QStringLiteral("P"), [&] { ran = true; });
    spinAppAlerts();
    EXPECT_TRUE(m_alerts.controller()->alerts().isEmpty());
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace purgo
