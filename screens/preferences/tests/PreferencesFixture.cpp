/*
 * Sets up a temporary file tree and process-wide stores for preferences tests, and installs a
 * PreferencesServices value whose closures answer from the fixture's fields. Views under test call
 * those closures, which either return a field the test may change at any moment or record the
 * request in m_calls, m_panels, m_sheets or m_monitorCompletions. Sheets stay open until
 * answerSheet() passes a response to their stored completion. The closures capture the fixture, so
 * TearDown destroys the hosted views first and then replaces the services.
 */
#include "PreferencesFixture.h"

#include "engine/shell-core/ShellSettings.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/kb/domains/SkipListManager.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/preferences/ShellDefaults.h"
#include "tests/common/TestSupport.h"
#include "engine/updates-discovery/UpdatesSkipList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace purgo::test {

void PreferencesFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.path() + QStringLiteral("/root");
    m_home = m_root + QStringLiteral("/Users/ann");
    QDir().mkpath(m_home + QStringLiteral("/Library/Preferences"));
    QDir().mkpath(m_home + QStringLiteral("/Applications"));
    makeApp(QStringLiteral("/Applications/Purgo.app"));
    platform::SystemRoot::set(m_root, m_home);
    // The images and texts of the built application bundle.
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
    // These caches can still hold values read under an earlier test's root, so they are cleared
    // after the new root is set and before the stores below are opened.
    ShellDefaults::resetCachedValuesForTesting();
    UserDefaultsSettings::resetSharedStateForTesting();

    // The appearance choice is kept in the root's application-group suite.
    AppAppearanceManager::shared().setUserDefaults(UserDefaultsSettings::appGroupDefaults());

    auto skipList = SkipListManager::make({platform::UserDefaults::standard(), m_home});
    SkipListManager::setShared(skipList);
    auto leftovers = SkipLeftoversManager::makeWithDefaults(platform::UserDefaults::standard());
    SkipLeftoversManager::setShared(leftovers);
    m_updates = std::make_shared<UpdatesSkipListImpl>();

    PreferencesServices s;
    // The closures read the fields when called, not when installed, so a test can change
    // m_inApplications or m_systemVersion after SetUp and the next call sees it.
    s.isAppInApplicationsFolder = [this] { return m_inApplications; };
    s.appName = [] { return QStringLiteral("Purgo"); };
    s.monitorTrashFolderIsActive = [this] { return m_monitorActive; };
    s.isMonitorActivated = [this] { return m_monitorActivated; };
    s.setMonitorActivated = [this](bool on, QWidget *window, bool alert, MonitorTrashActivatorController::Completion completion) {
        // Booleans are written as 1 or 0: switching on with a window and with the alert is
        // recorded as "monitor 1 1 1".
        m_calls.append(QStringLiteral("monitor %1 %2 %3").arg(on).arg(window != nullptr).arg(alert));
        // The completion is kept, not called, so the switch stays in progress until the test runs
        // it.
        m_monitorCompletions.append(std::move(completion));
    };
    s.changeHelperState = [this](bool on, QWidget *window) {
        m_calls.append(QStringLiteral("helper %1 %2").arg(on).arg(window != nullptr));
    };
    s.removeAllRegisteredNotifications = [this] { m_calls.append(QStringLiteral("notifications withdrawn")); };
    s.resetMoveOfferDontShowState = [this] { m_calls.append(QStringLiteral("move offer reset")); };
    // The pretended system is the left operand, so zero or more means it is the same version or
    // later: with "15.1", a question about "15.0" gets yes and one about "15.2" gets no.
    s.systemIsAtLeast = [this](const QString &version) { return MacOSVersion::compareNumeric(m_systemVersion, version) >= 0; };
    s.isAppleIntelligenceSupported = [this] { return m_aiSupported; };
    s.isSystemLanguageModelAvailable = [] { return false; };
    s.showIntelligenceHelp = [this](QWidget *) { m_calls.append(QStringLiteral("intelligence help")); };
    s.anonymousDataTermsURL = [] { return std::optional<QUrl>(QUrl(QStringLiteral("https://example.invalid/privacy"))); };
    s.runOpenPanel = [this](const PreferencesOpenPanelRequest &request) {
        m_panels.append(request);
        // With no answer queued the panel counts as cancelled. The request was already recorded
        // above, so a cancelled panel still shows in m_panels.
        if (m_panelAnswers.empty())
            return QStringList{};
        QStringList answer = m_panelAnswers.front();
        m_panelAnswers.pop_front();
        return answer;
    };
    s.presentSheet = [this](const std::shared_ptr<SystemAlert> &alert, QWidget *window, SheetCompletion completion) {
        m_sheets.append({alert, window, std::move(completion)});
    };
    s.revealInFinder = [this](const QString &path) { m_calls.append(QStringLiteral("reveal ") + path); };
    s.mainWindow = [this] { return m_mainWindow.data(); };
    s.mainScreenVisibleFrame = [this] { return m_screen; };
    s.isOnMainScreen = [this](QWidget *) { return m_onMainScreen; };
    s.skipListManager = [] { return SkipListManager::shared(); };
    s.skipLeftoversManager = [] { return SkipLeftoversManager::shared(); };
    // Returns null until a test has called extManager() or filled m_extManager itself; asking
    // through the services does not make one.
    s.extManager = [this] { return m_extManager; };
    s.updatesSkipList = [this] { return std::static_pointer_cast<UpdatesSkipList>(m_updates); };
    s.appsListManager = [this] { return m_appsList(); };
    s.removeCachedDependencyItemsUnder = [this](const QString &path) { m_calls.append(QStringLiteral("drop cached ") + path); };
    PreferencesServices::set(std::move(s));

    m_host = std::make_unique<QWidget>();
    m_host->resize(884, 600);
    m_host->show();
    // No name is filtered out, and registering at the end of SetUp keeps notifications from the
    // preparation above out of the counts.
    m_observer = platform::NotificationCenter::defaultCenter().addObserver({}, {}, [this](const platform::Notification &n) {
        m_posted.append(n.name);
    });
    AppAppearanceManager::shared().setAnnouncer([this](const QString &name) { m_posted.append(name); });
}

// The order matters: the observer goes first so that closing views adds no names, and the host
// goes while the services and shared stores its views may use are still in place. The system root
// is put back last.
void PreferencesFixture::TearDown()
{
    m_observer.reset();
    m_host.reset();
    AppAppearanceManager::shared().setAnnouncer({});
    for (const Sheet &sheet : std::as_const(m_sheets)) {
        if (sheet.alert)
            sheet.alert->hide();
    }
    // Completions of sheets that were not answered are dropped here without being called.
    m_sheets.clear();
    PreferencesServices::set({});
    AppAppearanceManager::shared().setUserDefaults(nullptr);
    SkipListManager::setShared(nullptr);
    SkipLeftoversManager::setShared(nullptr);
    extensions::ExtModelServices::setUserSkipList(nullptr);
    ShellDefaults::resetCachedValuesForTesting();
    UserDefaultsSettings::resetSharedStateForTesting();
    platform::SystemRoot::reset();
}

QString PreferencesFixture::makeFolder(const QString &logical)
{
    QDir().mkpath(p(logical));
    return p(logical);
}

QString PreferencesFixture::makeFile(const QString &logical)
{
    // The parent folder is made first, since writing a file does not create it:
    // "/Users/ann/notes.txt" needs "/Users/ann".
    QDir().mkpath(QFileInfo(p(logical)).path());
    writeFile(p(logical), "data");
    return p(logical);
}

// The bundle is just an Info.plist and an empty MacOS folder, without an executable. The bundles
// made here all carry the same identifier, so tests have to tell them apart by path.
QString PreferencesFixture::makeApp(const QString &logical)
{
    const QString path = p(logical);
    QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
    writeFile(path + QStringLiteral("/Contents/Info.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
              "<string>com.example.app</string><key>CFBundlePackageType</key><string>APPL</string></dict></plist>\n");
    return path;
}

void PreferencesFixture::answerSheet(ModalResponse response)
{
    ASSERT_FALSE(m_sheets.isEmpty());
    // The sheet leaves the list before its completion runs, so a completion that presents another
    // sheet can append to m_sheets without disturbing this one.
    const Sheet sheet = m_sheets.takeFirst();
    if (sheet.completion)
        sheet.completion(response);
}

std::shared_ptr<extensions::ExtManager> PreferencesFixture::extManager()
{
    if (!m_extManager) {
        // The skip list is installed before the manager is made, so that the manager is built over
        // this empty list.
        extensions::ExtModelServices::setUserSkipList(std::make_shared<extensions::UserExtSkipList>());
        m_extManager = extensions::ExtManager::make();
    }
    return m_extManager;
}

QString PreferencesFixture::saveArtefact(const QImage &image, const QString &name)
{
    // The picture goes to the build tree and not to the temporary folder, so it outlives the test.
    // A later run with the same name writes to the same path.
    const QString folder = binaryDir() + QStringLiteral("/artefacts/preferences");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

} // namespace purgo::test
