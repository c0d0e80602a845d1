/*
 * Checks the desktop services handler and the application open panel. The handler gets an
 * environment of closures that write to a log, so a test calls the handler and then compares the
 * log with the hand-overs it expects, in order. One test sends real calls over the session bus,
 * waiting in the event loop because caller and handler share a thread. The panel tests build a
 * small temporary tree, ask about its paths directly and through the dialog's models, and finally
 * open the panel from the main window's controller. Process-wide settings changed on the way (bus
 * name, panel factory, system root) are put back at the end of the test that changed them.
 */
#include "programs/purgo/delegate/CocoaServicesActionHandler.h"
#include "programs/purgo/delegate/OpenAppPanel.h"

#include "screens/main-window/WindowController.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/tests/EventLoopWait.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusInterface>
#include <QtDBus/QDBusReply>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QFileDialog>

#include <unistd.h>

namespace purgo {
namespace {

/// A handler whose hand-overs and settings are recorded.
struct ServicesFixture
{
    // The closures hold a pointer to this fixture, so it must outlive the handler built from them.
    // They read its fields when called, which lets a test change `callerUid` after the handler
    // exists.
    CocoaServicesActionHandler::Environment environment()
    {
        CocoaServicesActionHandler::Environment e;
        e.tryToSelectAppAt = [this](const QString &path) { log << QStringLiteral("select ") + path; };
        e.uninstallPaths = [this](const QStringList &paths) { log << QStringLiteral("uninstall ") + paths.join(QLatin1Char('|')); };
        // `arg` prints the flag as 0 or 1, so an entry ending in " 0" means `withoutCommonFiles`
        // was false.
        e.resetPaths = [this](const QStringList &paths, bool withoutCommonFiles) {
            log << QStringLiteral("reset %1 %2").arg(paths.join(QLatin1Char('|'))).arg(withoutCommonFiles);
        };
        e.callerUid = [this](const QString &) { return callerUid; };
        e.registerProvider = [this](QObject *handler) {
            log << QStringLiteral("registered");
            // Without `registerOnBus` this only reports success, so such tests need no session
            // bus; with it, the program's own registration runs.
            return registerOnBus ? CocoaServicesActionHandler::Environment::program({}).registerProvider(handler) : true;
        };
        e.shouldForceUpdateServices = [this] { return force; };
        e.setShouldForceUpdateServices = [this](bool value) {
            log << QStringLiteral("force %1").arg(value);
            force = value;
        };
        e.refreshServices = [this] { log << QStringLiteral("refresh"); };
        return e;
    }

    QStringList log;
    // The default is the user running the test, whose calls are accepted.
    qint64 callerUid = qint64(::getuid());
    // Stands in for the stored setting and starts as on a first launch; the setter above changes
    // it, so it carries over to the next handler.
    bool force = true;
    bool registerOnBus = false;
};

TEST(CocoaServicesTest, ServicesHandOnTheFileUrlsAndSelectTheFirstApplication)
{
    // The https entry must be dropped though it ends in .app, and `Chat%20Pro.app` must come out
    // decoded as "Chat Pro.app". Three paths remain, and only the first is selected.
    const QStringList three = {QStringLiteral("file:///Applications/Notes.app"), QStringLiteral("https://example.org/x.app"),
                               QStringLiteral("file:///Applications/Chat%20Pro.app"), QStringLiteral("file:///Applications/Mail.app")};
    const struct
    {
        const char *name;
        QStringList urls;
        bool uninstall;
        QStringList expected;
    } rows[] = {
        {"no URLs", {}, true, {}},
        {"no file URLs", {QStringLiteral("https://example.org/a.app"), QStringLiteral("not a url")}, false, {}},
        {"three to uninstall",
         three,
         true,
         {QStringLiteral("select /Applications/Notes.app"),
          QStringLiteral("uninstall /Applications/Notes.app|/Applications/Chat Pro.app|/Applications/Mail.app")}},
        {"three to reset",
         three,
         false,
         {QStringLiteral("select /Applications/Notes.app"),
          QStringLiteral("reset /Applications/Notes.app|/Applications/Chat Pro.app|/Applications/Mail.app 0")}},
    };
    for (const auto &row : rows) {
        // A new fixture for each row keeps the log of one row out of the next.
        ServicesFixture fixture;
        CocoaServicesActionHandler handler(fixture.environment());
        if (row.uninstall)
            handler.performUninstallWithPurgoFromService(row.urls);
        else
            handler.performDeleteCacheFilesFromService(row.urls);
        EXPECT_EQ(fixture.log, row.expected) << row.name;
    }
}

TEST(CocoaServicesTest, TheServicesMenusAreRefreshedOnTheFirstLaunchOnly)
{
    ServicesFixture fixture;
    // The handler is a temporary, gone at the end of the statement. What the second launch knows
    // of the first is therefore only the fixture's `force`, now false.
    CocoaServicesActionHandler(fixture.environment()).applicationDidFinishLaunching();
    // The order counts: the setting is cleared before the refresh is asked for.
    EXPECT_EQ(fixture.log, (QStringList{QStringLiteral("registered"), QStringLiteral("force 0"), QStringLiteral("refresh")}));
    fixture.log.clear();
    CocoaServicesActionHandler(fixture.environment()).applicationDidFinishLaunching();
    EXPECT_EQ(fixture.log, QStringList{QStringLiteral("registered")});
}

TEST(CocoaServicesTest, TheBusServesTheUserAndRefusesAnotherUser)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    // A Purgo that another test started on the same bus offers the services under the same name
    // while it runs: wait for it to end.
    const auto taken = [] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(CocoaServicesActionHandler::serviceName).value();
    };
    // A free name costs no wait; a taken one is polled for up to 20000 ms before the test is
    // skipped.
    if (taken() && !test::spinUntil([&] { return !taken(); }, 20000))
        GTEST_SKIP() << "another program keeps " << CocoaServicesActionHandler::serviceName.toStdString()
                     << " on this session bus";
    ServicesFixture fixture;
    fixture.registerOnBus = true;
    fixture.force = false;
    CocoaServicesActionHandler handler(fixture.environment());
    handler.applicationDidFinishLaunching();
    fixture.log.clear();

    QDBusInterface services(CocoaServicesActionHandler::serviceName, CocoaServicesActionHandler::objectPath,
                            QStringLiteral("com.quillory.Purgo.Services"));
    ASSERT_TRUE(services.isValid()) << services.lastError().message().toStdString();
    // The call is served while this thread waits: run it from the event loop.
    const auto call = [&](const char *method) {
        // The string list travels as one argument of the method, not as one argument per URL.
        QDBusPendingCall pending = services.asyncCall(QString::fromLatin1(method), QStringList{QStringLiteral("file:///Applications/A.app")});
        QDBusPendingCallWatcher watcher(pending);
        EXPECT_TRUE(test::spinUntil([&] { return watcher.isFinished(); }));
        return QDBusPendingReply<>(pending);
    };
    EXPECT_FALSE(call("performUninstallWithPurgoFromService").isError());
    EXPECT_EQ(fixture.log, (QStringList{QStringLiteral("select /Applications/A.app"), QStringLiteral("uninstall /Applications/A.app")}));

    fixture.log.clear();
    // Any uid other than the test's own will do; the handler made above sees it on the next call.
    fixture.callerUid = qint64(::getuid()) + 1;
    const QDBusPendingReply<> refused = call("performDeleteCacheFilesFromService");
    EXPECT_TRUE(refused.isError());
    EXPECT_EQ(refused.error().type(), QDBusError::AccessDenied);
    // The refusal must come before any work: not even the selection may be logged.
    EXPECT_TRUE(fixture.log.isEmpty());
    // The session bus connection is shared by the whole process and outlives this test, so the
    // object and the name are given back by hand.
    QDBusConnection::sessionBus().unregisterObject(CocoaServicesActionHandler::objectPath);
    QDBusConnection::sessionBus().unregisterService(CocoaServicesActionHandler::serviceName);
}

class OpenAppPanelTest : public ::testing::Test
{
protected:
    // Makes four entries side by side: a bundle, a document, a folder and a link to that folder. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        bundle = makeBundle(QStringLiteral("Notes.app"));
        document = m_dir.filePath(QStringLiteral("Notes.txt"));
        test::writeFile(document, "x");
        folder = m_dir.filePath(QStringLiteral("Utilities"));
        QDir().mkpath(folder);
        link = m_dir.filePath(QStringLiteral("Linked"));
        QFile::link(folder, link);
    }

    QString makeBundle(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{"CFBundlePackageType", "APPL"}, {"CFBundleIdentifier", "com.example.notes"}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
        return path;
    }

    QTemporaryDir m_dir;
    QString bundle;
    QString document;
    QString folder;
    QString link;
};

TEST_F(OpenAppPanelTest, FoldersAndSuffixesAreEnabledWithoutFollowingLinks)
{
    // The link is refused although its target, the plain folder, is enabled, and is accepted only
    // by its own name. Every name ends with an empty string, so a bare ends-with check would
    // wrongly pass the last row.
    const struct
    {
        const char *name;
        QString path;
        QStringList suffixes;
        bool enabled;
    } rows[] = {
        {"an application bundle", bundle, {}, true},
        {"a plain folder", folder, {}, true},
        {"a plain document", document, {}, false},
        {"a link to a folder", link, {}, false},
        {"a missing path", m_dir.filePath(QStringLiteral("missing")), {}, false},
        {"a document with an allowed suffix, any case", document, {QStringLiteral(".TXT")}, true},
        {"a link with an allowed suffix", link, {QStringLiteral("Linked")}, true},
        {"an empty suffix allows nothing", document, {QString()}, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(OpenAppPanel::shouldEnableURL(row.path, row.suffixes), row.enabled) << row.name;
}

TEST_F(OpenAppPanelTest, ThePanelShowsBundlesAsChoosableLeavesAndDisablesDocuments)
{
    OpenAppPanel panel;
    QFileDialog *dialog = panel.getOpenPanel();
    ASSERT_NE(dialog, nullptr);
    // The checks below go through the dialog's proxy model, which a native dialog would not use.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(panel.allowedSuffixes().isEmpty());
    dialog->setDirectory(m_dir.path());
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(dialog->proxyModel());
    ASSERT_NE(proxy, nullptr);
    auto *files = qobject_cast<QFileSystemModel *>(proxy->sourceModel());
    ASSERT_NE(files, nullptr);
    const QModelIndex root = files->index(m_dir.path());
    // The file system model lists a folder in the background, so wait until the four entries from
    // `SetUp` are there.
    ASSERT_TRUE(test::spinUntil([&] { return files->rowCount(root) >= 4; }));
    // Looks the index up anew on each call, and asks the proxy, since that is where the panel's
    // rules are applied.
    const auto flagsOf = [&](const QString &path) { return proxy->flags(proxy->mapFromSource(files->index(path))); };
    EXPECT_TRUE(flagsOf(bundle) & Qt::ItemIsEnabled);
    EXPECT_TRUE(flagsOf(bundle) & Qt::ItemIsSelectable);
    // On disk the bundle is a folder holding Contents, yet it must not open like one.
    EXPECT_FALSE(proxy->hasChildren(proxy->mapFromSource(files->index(bundle))));
    EXPECT_TRUE(flagsOf(folder) & Qt::ItemIsEnabled);
    // Enabled but not selectable: a plain folder can be entered but not chosen.
    EXPECT_FALSE(flagsOf(folder) & Qt::ItemIsSelectable);
    EXPECT_FALSE(flagsOf(document) & Qt::ItemIsEnabled);
    // The new suffixes must act on the dialog already made: the document disabled just above
    // becomes enabled.
    panel.setAllowedSuffixes({QStringLiteral(".txt")});
    EXPECT_TRUE(flagsOf(document) & Qt::ItemIsEnabled);
}

TEST_F(OpenAppPanelTest, TheMainWindowsUninstallCommandOpensThisPanel)
{
    platform::SystemRoot::set(m_dir.path(), m_dir.filePath(QStringLiteral("home")));
    // Turns null if the panel is destroyed, so the check below shows both that the factory ran and
    // that its panel still lives.
    QPointer<OpenAppPanel> made;
    main_window::WindowController::setApplicationPanelFactory([&made](QWidget *parent) {
        made = new OpenAppPanel(parent);
        return made->getOpenPanel();
    });
    {
        // The inner scope ends the controller before the factory and the system root are put back.
        main_window::WindowController controller;
        // Has to return with the dialog still open; a blocking dialog would never reach the
        // `reject` below.
        controller.uninstallApplicationPressed();
        ASSERT_TRUE(made);
        EXPECT_EQ(controller.applicationPanel(), made->getOpenPanel());
        EXPECT_EQ(controller.applicationPanel()->windowTitle(), QStringLiteral("Select application"));
        EXPECT_EQ(controller.applicationPanel()->labelText(QFileDialog::Accept), QStringLiteral("Select"));
        controller.applicationPanel()->reject();
    }
    // The factory refers to the local `made`, so it must be gone before this test returns.
    main_window::WindowController::setApplicationPanelFactory({});
    platform::SystemRoot::reset();
}

} // namespace
} // namespace purgo
