/*
 * Runs PreOperationsCloseAlertManager through whole rounds of asking: a test names what is to be
 * removed or updated, sets the running processes in m_workspace, queues a button index in
 * m_window->answers, and checks the response. The fixture's ask() carries out one round and waits
 * for its callback, so the processes and the answer have to be set before it is called. The
 * accessory factory installed in SetUp leaves the latest accessory in m_accessory, where its text
 * and rows can be read after the sheet has ended. Kill scripts are built from the same workspace
 * state, so changing it between two steps stands for programs ending or restarting.
 */
#include "engine/removal-engine/PreOperationsCloseAlertManager.h"

#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FileItem.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"
#include "engine/removal-engine/tests/FakeBrowserExtension.h"

namespace purgo::test {
namespace {

using Response = PreremovalCloseAlertResponse;

/// The accessory the alert would show: what it was configured with.
class RecordingAccessory final : public PreremovalCloseAlertAccessory
{
public:
    // Keeps its own copies of the rows and the text, because the assertions read them after the
    // sheet has gone.
    void configure(const QList<AppNameWithIcon> &a, const QString &t) override
    {
        apps = a;
        text = t;
    }
    QList<AppNameWithIcon> apps;
    QString text;
};

class FakeBrowserAlert final : public BrowserExtensionsRemoveAlert
{
public:
    explicit FakeBrowserAlert(int answer) : m_answer(answer) {}
    void addInfoAboutExtensionItem(const BrowserPluginExtItemInterfacePtr &item) override { items.append(item); }
    // Calls the completion before returning, with the answer given at construction, so no sheet is
    // needed and the window host is ignored.
    void showAlertWithSheetWindow(const std::shared_ptr<AlertSheetHost> &, std::function<void(int)> completion) override
    {
        completion(m_answer);
    }
    QList<BrowserPluginExtItemInterfacePtr> items;

private:
    int m_answer;
};

using FakeExtension = FakeBrowserExtension;

class CloseAlertTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The factory is installed through a static function and the lambda captures this fixture,
        // so each test sets it anew and m_accessory belongs to the test in progress.
        PreOperationsCloseAlertManager::setAccessoryFactory([this] {
            m_accessory = std::make_shared<RecordingAccessory>();
            return m_accessory;
        });
    }

    /// An application bundle on disk, as a bundle record.
    std::shared_ptr<BundleDepFileItem> bundle(const QString &name, const QString &identifier)
    {
        const QString path = root() + QStringLiteral("/Applications/") + name + QStringLiteral(".app");
        // The plist has to be on disk before the record is made from the folder below. For
        // bundle("Tool", "com.example.tool") the folder is Applications/Tool.app under root(), and
        // "Tool" is also the executable name.
        writeFile(path + QStringLiteral("/Contents/Info.plist"),
                  QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                                 "<string>%1</string><key>CFBundleExecutable</key><string>%2</string></dict></plist>")
                      .arg(identifier, name)
                      .toUtf8());
        const auto record = BundleDepFileItem::CreateFromFileItem(FileItem::createTreeForPath(path, 0, nullptr), BundleGroupType::Application);
        // EXPECT is used because the ASSERT macros return without a value and so don't compile in
        // a function that returns one.
        EXPECT_TRUE(record) << path.toStdString();
        return record;
    }

    /// Asks once and waits for the answer.
    Response ask(PreOperationsCloseAlertManager &manager, bool repeated)
    {
        // An empty optional means that no answer has come yet, which no Response value could
        // express.
        std::optional<Response> response;
        manager.showAlertIfNeeded(m_window, repeated, [&](Response r) { response = r; });
        EXPECT_TRUE(waitUntil([&] { return response.has_value(); }));
        // After a timeout the EXPECT above has already failed the test; the fallback value only
        // keeps the empty optional from being read.
        return response.value_or(Response::nothingToClose);
    }

    std::shared_ptr<ScriptedWindow> m_window = std::make_shared<ScriptedWindow>();
    std::shared_ptr<RecordingAccessory> m_accessory;
};

TEST_F(CloseAlertTest, NothingRunningOrNoWindowMeansNothingToClose)
{
    auto manager = std::make_shared<PreOperationsCloseAlertManager>(OperationType::remove);
    manager->addApplicationToRemove(bundle(QStringLiteral("Tool"), QStringLiteral("com.example.tool")));
    EXPECT_EQ(ask(*manager, false), Response::nothingToClose);
    // The tool now runs from the bundle's path, so the missing window is the only reason left for
    // the next answer to be nothingToClose.
    m_workspace->setApps({runningApp(10, root() + QStringLiteral("/Applications/Tool.app"), {}, QStringLiteral("Tool"))});
    std::optional<Response> withoutWindow;
    manager->showAlertIfNeeded(nullptr, false, [&](Response r) { withoutWindow = r; });
    // Read without waiting: with no window the callback has to run before showAlertIfNeeded
    // returns.
    EXPECT_EQ(withoutWindow, Response::nothingToClose);
    EXPECT_TRUE(m_window->shown.isEmpty());
}

TEST_F(CloseAlertTest, RunningApplicationsAreMatchedByPathOrByIdentifierWhenTranslocated)
{
    auto manager = std::make_shared<PreOperationsCloseAlertManager>(OperationType::remove);
    const auto tool = bundle(QStringLiteral("Tool"), QStringLiteral("com.example.tool"));
    manager->addApplicationToRemove(tool);
    manager->addPath(root() + QStringLiteral("/Library/Application Support/Suite"));
    const QString toolPath = tool->getPath();
    // Eight processes come down to four rows: 11 and 12 merge, 13, 14 and 17 give one each, and
    // 15, 16 and 18 are dropped. Process 16 shows that a path and an identifier that merely begin
    // like the tool's are no match.
    m_workspace->setApps({
        runningApp(11, toolPath, QStringLiteral("com.example.tool"), QStringLiteral("Tool")),
        // Two instances of one bundle are one row.
        runningApp(12, toolPath, QStringLiteral("com.example.tool"), QStringLiteral("Tool")),
        // An auxiliary application inside the bundle is its own row.
        runningApp(13, toolPath + QStringLiteral("/Contents/Helpers/Tool Helper.app"), QStringLiteral("com.example.tool.helper"),
                   QStringLiteral("Tool Helper")),
        // Started from a translocated copy with the same identifier.
        runningApp(14, QStringLiteral("/private/var/folders/x/AppTranslocation/ABC/d/Tool.app"), QStringLiteral("com.example.tool"),
                   QStringLiteral("Tool (translocated)")),
        // Translocated with another identifier, and one elsewhere: not listed.
        runningApp(15, QStringLiteral("/private/var/folders/x/AppTranslocation/DEF/d/Tool.app"), QStringLiteral("com.other"),
                   QStringLiteral("Other")),
        runningApp(16, root() + QStringLiteral("/Applications/Toolbox.app"), QStringLiteral("com.example.toolbox"),
                   QStringLiteral("Toolbox")),
        // Inside a folder being removed; without a localised name it takes the folder's name.
        runningApp(17, root() + QStringLiteral("/Library/Application Support/Suite/Agent.app"), {}, QString()),
        // No bundle: never matched by path.
        runningApp(18, QString(), {}, QStringLiteral("tool")),
    });
    QStringList names;
    for (const AppNameWithIcon &app : manager->findRunningApplications())
        names << app.name;
    // The rows come back ordered by name and not by process id: 17, then 11 with 12, then 14, then
    // 13. "Tool (translocated)" stands before "Tool Helper" because the bracket sorts before the
    // letter H.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Suite"), QStringLiteral("Tool"), QStringLiteral("Tool (translocated)"),
                                  QStringLiteral("Tool Helper")}));
}

TEST_F(CloseAlertTest, TheAlertRepeatsUntilNothingRunsAndOffersTerminateOnTheRepeat)
{
    auto manager = std::make_shared<PreOperationsCloseAlertManager>(OperationType::remove);
    const auto tool = bundle(QStringLiteral("Tool"), QStringLiteral("com.example.tool"));
    manager->addApplicationToRemove(tool);
    m_workspace->setApps({runningApp(21, tool->getPath(), QStringLiteral("com.example.tool"), QStringLiteral("Tool"))});

    m_window->answers = {0}; // Continue
    // Continue is not taken as proof that the application has quit. The answer is checkAgain, and
    // the next round is asked with repeated set to true.
    EXPECT_EQ(ask(*manager, false), Response::checkAgain);
    ASSERT_EQ(m_window->shown.size(), 1);
    // Copied, because later rounds append to the shown list and a reference into it could become
    // invalid.
    const SheetAlert first = m_window->shown.at(0);
    EXPECT_EQ(first.messageText, QStringLiteral("1 application needs to be closed before removal"));
    EXPECT_EQ(first.buttons, (QStringList{QStringLiteral("Continue"), QStringLiteral("Cancel")}));
    ASSERT_TRUE(m_accessory);
    EXPECT_EQ(m_accessory->text, QStringLiteral("Quit the application and click Continue to remove the selected items."));
    ASSERT_EQ(m_accessory->apps.size(), 1);
    EXPECT_EQ(m_accessory->apps.at(0).bundleId, QStringLiteral("com.example.tool"));
    // The manager has let its accessory go by now; the checks above can still read it because
    // m_accessory holds a reference of its own.
    EXPECT_FALSE(manager->accessoryVC()) << "the accessory lives only while the sheet is up";

    m_window->answers = {2}; // Terminate
    EXPECT_EQ(ask(*manager, true), Response::terminate);
    // Index 1 is the sheet of the second round. Only the repeated round adds the third button,
    // which is why answer 2 was queued for it.
    EXPECT_EQ(m_window->shown.at(1).buttons,
              (QStringList{QStringLiteral("Continue"), QStringLiteral("Cancel"), QStringLiteral("Terminate")}));
    const auto kill = manager->makeKillScript();
    ASSERT_TRUE(kill);
    EXPECT_EQ(kill->processPIDs(), QStringList{QStringLiteral("21")});
    // Each process id is followed by a space, so the command ends in one even with a single id.
    EXPECT_EQ(kill->buildScript(), QStringLiteral("kill -9 21 "));

    m_window->answers = {1}; // Cancel
    EXPECT_EQ(ask(*manager, true), Response::cancel);
    m_window->answers = {}; // the sheet ends without a button: nothing is killed
    EXPECT_EQ(ask(*manager, true), Response::cancel);

    m_workspace->setApps({});
    // With no process left, even a repeated round ends without a sheet, and there is no kill
    // script to make either.
    EXPECT_EQ(ask(*manager, true), Response::nothingToClose);
    EXPECT_FALSE(manager->makeKillScript());
}

TEST_F(CloseAlertTest, AnUpdateAsksWithTheUpdateTexts)
{
    auto manager = std::make_shared<PreOperationsCloseAlertManager>(OperationType::update);
    const QString app = root() + QStringLiteral("/Applications/Editor.app");
    manager->addPath(app);
    // The helper inside the bundle is a row of its own, so the count is 2 and the message uses the
    // plural wording.
    m_workspace->setApps({runningApp(71, app, QStringLiteral("com.example.editor"), QStringLiteral("Editor")),
                          runningApp(72, app + QStringLiteral("/Contents/Helper.app"), {}, QStringLiteral("Helper"))});
    m_window->answers = {1};
    EXPECT_EQ(ask(*manager, false), Response::cancel);
    ASSERT_EQ(m_window->shown.size(), 1);
    EXPECT_EQ(m_window->shown.at(0).messageText, QStringLiteral("2 applications need to be closed before updating"));
    ASSERT_TRUE(m_accessory);
    // The update text puts curly quotes around Continue, unlike the removal text, so the literal
    // is decoded from UTF-8 to compare exactly.
    EXPECT_EQ(m_accessory->text,
              QString::fromUtf8("Quit the applications and click \u201cContinue\u201d to proceed with the update."));
}

TEST_F(CloseAlertTest, TheSilentAgentIsNeverShownAndNeverKilledByItsId)
{
    auto manager = std::make_shared<PreOperationsCloseAlertManager>(OperationType::remove);
    const QString suite = root() + QStringLiteral("/Applications/Suite");
    manager->addPath(suite);
    m_workspace->setApps({runningApp(31, suite + QStringLiteral("/Helper.app"), QStringLiteral("com.quillory.Purgo-Pro-Helper"),
                                     QStringLiteral("Helper"))});
    // The helper lies inside the folder being removed and so matches by path, yet the answer is
    // terminate at once, without a sheet.
    EXPECT_EQ(ask(*manager, false), Response::terminate);
    EXPECT_TRUE(m_window->shown.isEmpty());
    EXPECT_EQ(manager->launchAgentsToTerminate(), QStringList{QStringLiteral("com.quillory.Purgo-Pro-Helper")});
    // The helper is reported by its identifier through launchAgentsToTerminate, so no process id
    // is left over for a kill script.
    EXPECT_FALSE(manager->makeKillScript());
}

TEST_F(CloseAlertTest, AKilledIdIsCheckedAgainRightBeforeTheScriptIsBuilt)
{
    auto manager = std::make_shared<PreOperationsCloseAlertManager>(OperationType::remove);
    const QString app = root() + QStringLiteral("/Applications/Tool.app");
    manager->addPath(app);
    m_workspace->setApps({runningApp(41, app, {}, QStringLiteral("Tool")), runningApp(42, app, {}, QStringLiteral("Tool")),
                          runningApp(43, app, {}, QStringLiteral("Tool"))});
    // The script object remembers the three processes as they are now. buildScript compares them
    // with the workspace again each time it is called, so an id that has changed hands is not
    // killed.
    const auto kill = manager->makeKillScript();
    ASSERT_TRUE(kill);
    EXPECT_EQ(kill->processPIDs(), (QStringList{"41", "42", "43"}));

    // 41 ended and its id went to another program; 42 was restarted (a new start time); 43 runs on.
    auto reused = runningApp(41, QStringLiteral("/usr/bin"), {}, QStringLiteral("other"));
    reused.startTime = quint64(99999);
    auto restarted = runningApp(42, app, {}, QStringLiteral("Tool"));
    // The path of 42 is unchanged, so only the start time tells the new process from the
    // remembered one.
    restarted.startTime = quint64(5);
    m_workspace->setApps({reused, restarted, runningApp(43, app, {}, QStringLiteral("Tool"))});
    EXPECT_EQ(kill->buildScript(), QStringLiteral("kill -9 43 "));
    m_workspace->setApps({});
    // With all three processes gone the command is still built, but names no id.
    EXPECT_EQ(kill->buildScript(), QStringLiteral("kill -9 "));
}

TEST_F(CloseAlertTest, OnlyBrowserExtensionsFirstShowTheBrowserWarning)
{
    auto manager = std::make_shared<PreOperationsCloseAlertManager>(OperationType::remove);
    const auto extension = std::make_shared<FakeExtension>(QStringLiteral("Firefox"));
    manager->addInfoAboutExtension(extension);
    std::shared_ptr<FakeBrowserAlert> browserAlert;
    // The factory below captures this by reference and reads it whenever an alert is made, so a
    // later assignment changes the next answer. In this test 3 leads to checkAgain, 0 to
    // nothingToClose and 2 to cancel.
    int answer = 3;
    PreOperationsCloseAlertManager::setBrowserExtensionsAlertFactory([&] {
        browserAlert = std::make_shared<FakeBrowserAlert>(answer);
        return browserAlert;
    });
    m_workspace->setApps({runningApp(51, root() + QStringLiteral("/Applications/Firefox.app"), QStringLiteral("org.mozilla.firefox"),
                                     QStringLiteral("Firefox"))});
    // Its first button asks for a repeated check ...
    EXPECT_EQ(ask(*manager, false), Response::checkAgain);
    ASSERT_TRUE(browserAlert);
    ASSERT_EQ(browserAlert->items.size(), 1);
    EXPECT_EQ(browserAlert->items.at(0), extension);
    // The first round went to the browser alert alone; the ordinary sheet was not shown.
    EXPECT_TRUE(m_window->shown.isEmpty());
    // ... which lists the running browser in this alert with three buttons.
    m_window->answers = {1};
    EXPECT_EQ(ask(*manager, true), Response::cancel);
    ASSERT_EQ(m_window->shown.size(), 1);
    EXPECT_EQ(m_window->shown.at(0).buttons.size(), 3);
    ASSERT_TRUE(m_accessory);
    ASSERT_EQ(m_accessory->apps.size(), 1);
    EXPECT_EQ(m_accessory->apps.at(0).name, QStringLiteral("Firefox"));
    // The extension was added without any path, so process 51 is found through the browser the
    // extension belongs to.
    EXPECT_EQ(manager->makeKillScript()->processPIDs(), QStringList{QStringLiteral("51")});

    answer = 0; // no browser of these extensions runs
    EXPECT_EQ(ask(*manager, false), Response::nothingToClose);
    answer = 2;
    EXPECT_EQ(ask(*manager, false), Response::cancel);
}

} // namespace
} // namespace purgo::test
