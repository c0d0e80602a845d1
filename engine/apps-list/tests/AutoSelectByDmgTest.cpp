// The automatic selection: the configuration document and where it comes from, the three
// stages and their searches, the disk images in Downloads, and the requests of other programs.
#include "engine/apps-list/AutoSelectByDmgManager.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/tests/AppsListTestItems.h"
#include "engine/apps-list/tests/ExtensionGroupsFakes.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "platform/Clock.h"
#include "platform/ProcessRunner.h"
#include "platform/SystemRoot.h"
#include "platform/tests/EventLoopWait.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include <unistd.h>

namespace purgo::test {
namespace {

using SelectionInfo = AutoSelectByDmgConfigData::SelectionInfo;
using StageInfo = AutoSelectByDmgConfigData::SelectionStageInfo;

// ---- The document

TEST(AutoSelectByDmgConfigTest, DecodingTable)
{
    // Unknown keys are skipped, but one value of the wrong type rejects the whole document. An
    // empty "config" object still decodes, with 0 entries, which is different from a document that
    // has no "config" at all.
    const struct
    {
        const char *name;
        QByteArray json;
        bool decodes;
        int entries;
    } rows[] = {
        {"empty config", R"({"config":{}})", true, 0},
        {"no config", R"({"other":{}})", false, 0},
        {"config is a list", R"({"config":[]})", false, 0},
        {"not JSON", "config", false, 0},
        {"unknown keys are ignored", R"({"v":2,"config":{"tool":{"x":1,"c":{"n":["Tool"],"z":[]}}}})", true, 1},
        {"a name that is no text", R"({"config":{"tool":{"c":{"n":[1]}}}})", false, 0},
        {"a stage that is no object", R"({"config":{"tool":{"a":"Tool"}}})", false, 0},
        {"two entries", R"({"config":{"a":{},"b":{"r":{"b":["com.b"]}}}})", true, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto data = AutoSelectByDmgConfigData::decode(row.json);
        // Ends the test at the first row that disagrees, so the block below reads the data only
        // where the row expects it.
        ASSERT_EQ(data.has_value(), row.decodes);
        if (data) {
            EXPECT_EQ(data->config.size(), row.entries);
            // Compares decoded maps, not bytes. In the row with unknown keys, "v", "x" and "z" are
            // already gone after the first decoding, so the round trip still has to give an equal
            // map.
            EXPECT_EQ(AutoSelectByDmgConfigData::decode(data->encode())->config, data->config) << "encodes with the same keys";
        }
    }
}

TEST(AutoSelectByDmgConfigTest, LookupsAndTheNameToSelect)
{
    // "photo tool" has an identifier under "a" and a name only under "r". The expected answer
    // "Photo Remains" therefore shows that the names of all stages are tried before an identifier
    // of an earlier stage is used.
    const QByteArray json = R"({"config":{
        "photo tool":{"a":{"b":["com.acme.photo"]},"r":{"n":["Photo Remains"]}},
        "Capital":{"c":{"n":["Capital"]}},
        "ids only":{"e":{"b":["com.acme.ids"]}}}})";
    const auto config = AutoSelectByDmgConfig::loaded(AutoSelectByDmgConfigData::decode(json));
    EXPECT_TRUE(config->selectionInfoForToken(QStringLiteral("Photo Tool")).has_value()) << "the token is lower-cased";
    EXPECT_FALSE(config->selectionInfoForToken(QStringLiteral("Capital")).has_value()) << "a key with capitals is never found";
    EXPECT_EQ(config->nameToSelectForToken(QStringLiteral("photo tool")), QStringLiteral("Photo Remains")) << "any name before any identifier";
    EXPECT_EQ(config->nameToSelectForToken(QStringLiteral("ids only")), QStringLiteral("com.acme.ids"));
    // A loaded configuration without an entry for the token gives the token back unchanged,
    // capitals included.
    EXPECT_EQ(config->nameToSelectForToken(QStringLiteral("Unknown")), QStringLiteral("Unknown"));

    // With no remote address and an empty resource path there is nothing to read, yet the
    // configuration must still become loaded in the end. Until then the answer is nullopt, so a
    // caller can tell "not known yet" from "no entry, use the token".
    const auto loading = AutoSelectByDmgConfig::make({{}, false, [] { return QString(); }}, {});
    EXPECT_FALSE(loading->isLoaded());
    EXPECT_EQ(loading->nameToSelectForToken(QStringLiteral("Unknown")), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return loading->isLoaded(); }));
}

/// A local server of the remote document.
class SelectConfigServer final
{
public:
    SelectConfigServer()
    {
        // The handler runs on a thread of the server while the test replaces the body from its
        // own, so both sides take the mutex.
        m_server.Get("/config", [this](const httplib::Request &, httplib::Response &response) {
            std::lock_guard lock(m_mutex);
            response.set_content(m_body, "application/json");
        });
        // Binding comes before the thread starts, so the port is already known when the
        // constructor returns and url() can be built from it.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits until the server is really listening; otherwise the first request, or the stop()
        // in the destructor, could come too early.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SelectConfigServer()
    {
        // Stopping makes listen_after_bind() return, which lets the join finish. The join cannot
        // be left out: destroying a thread that is still joinable ends the process.
        m_server.stop();
        m_thread.join();
    }
    void serve(const QByteArray &body)
    {
        std::lock_guard lock(m_mutex);
        m_body = body.toStdString();
    }
    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/config").arg(m_port)); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_body;
};

TEST(AutoSelectByDmgConfigTest, TheRemoteDocumentFirstThenTheResource)
{
    QTemporaryDir dir;
    const QString resource = dir.filePath(QStringLiteral("displayinfo.config"));
    writeFile(resource, R"({"config":{"from resource":{}}})");
    SelectConfigServer server;
    AutoSelectByDmgConfigSources sources;
    sources.remoteUrl = [&server] { return std::optional<QUrl>(server.url()); };
    sources.allowLoopbackHttp = true;
    sources.resourcePath = [resource] { return resource; };

    // The resource file is there in every row, so the single key of the result tells which source
    // was used. In the last row the padding alone is 1100 * 1024 = 1,126,400 bytes, more than the
    // 1,048,576 of 1 MiB, so the remote document is dropped although its JSON is well formed.
    const struct
    {
        const char *name;
        QByteArray remote;
        bool loopbackAllowed;
        const char *expectedKey;
    } rows[] = {
        {"the remote document", R"({"config":{"from remote":{}}})", true, "from remote"},
        {"a remote document without config", R"({"settings":{}})", true, "from resource"},
        {"plain HTTP without the test switch", R"({"config":{"from remote":{}}})", false, "from resource"},
        {"a remote document over 1 MiB", "{\"config\":{\"from remote\":{}},\"pad\":\"" + QByteArray(1100 * 1024, 'x') + "\"}", true,
         "from resource"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.serve(row.remote);
        // The sources are shared by the rows, so the switch is set again each time; the row that
        // turns it off must not affect the one after it.
        sources.allowLoopbackHttp = row.loopbackAllowed;
        const auto data = AutoSelectByDmgConfig::load(sources);
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(data->config.keys(), QStringList{QLatin1String(row.expectedKey)});
    }
    // Neither: no data, so every stage searches for the token itself.
    sources.remoteUrl = {};
    sources.resourcePath = [] { return QString(); };
    EXPECT_FALSE(AutoSelectByDmgConfig::load(sources).has_value());
}

// ---- The stages

/// The main window as a record of what it was asked; it shows screens on a later turn of the
/// main queue, or reports that there is no window.
class RecordingSelectInteractor final : public AutoSelectByDmgInteractorProtocol
{
public:
    // Keeps a reference to the log and no copy, so the log must outlive the interactor. A new
    // interactor made for a later run goes on writing to the same list.
    explicit RecordingSelectInteractor(QStringList &log, bool hasWindow = true) : m_log(log), m_hasWindow(hasWindow) {}
    void showScreen(ScreenState screen, std::function<void(bool)> completion) override
    {
        // Written before the window is checked, so a run without a window still leaves its "show"
        // line. In these tests 0 is the screen of the applications, 1 that of the leftovers and 2
        // that of the extensions.
        m_log.append(QStringLiteral("show %1").arg(screen));
        if (!m_hasWindow) {
            // The refusal is reported inside the call, while success comes on a later turn. A
            // workflow under test therefore has to cope with a completion that runs before
            // showScreen() returns.
            completion(false);
            return;
        }
        platform::onMain([completion] { completion(true); });
    }
    void selectApp(const AppsContainerPtr &item) override { m_log.append(QStringLiteral("select ") + item->domainIdentifier()->uniqueIdentifier()); }
    void selectExtensionItem(const ExtItemProtocolPtr &item) override
    {
        m_log.append(QStringLiteral("select extension ") + item->skipItemUniqueIdentifier().value_or(QString()));
    }

private:
    QStringList &m_log;
    bool m_hasWindow;
};

class AutoSelectByDmgWorkflowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applications = AppsList::make(AppsList::applications);
        leftovers = AppsList::make(AppsList::leftovers);
        groups = std::make_shared<FakeExtManager>();
    }

    // The lists and groups are captured by value when the context is made. Items added later to
    // the same list are seen, but a list put in its place is not, until a new context is made. The
    // interactor factory keeps the fixture's address, so the context must not be used after the
    // fixture is gone.
    AutoSelectByDmgSelectionContext context(bool hasWindow = true)
    {
        AutoSelectByDmgSelectionContext c;
        c.applications = [list = applications] { return list; };
        c.leftovers = [list = leftovers] { return list; };
        c.extensionGroups = [g = groups] { return ExtManagerProtocolPtr(g); };
        c.makeInteractor = [this, hasWindow] { return std::make_shared<RecordingSelectInteractor>(log, hasWindow); };
        return c;
    }

    AppsContainerPtr app(const AppsListPtr &list, const QString &bundleId, const QString &name)
    {
        // The item is created through the list, so it is registered there under its bundle
        // identifier; the display name is set separately because the searches by name and by
        // identifier are tested apart.
        const AppsContainerPtr item = list->addAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
        item->displayInfo()->setDisplayName(name);
        return item;
    }

    /// Runs a workflow to its end; its answer.
    bool run(const QString &appName, const std::optional<SelectionInfo> &info, bool hasWindow = true)
    {
        // Empty means that no answer has come yet, which a plain bool could not tell from the
        // answer false.
        std::optional<bool> answer;
        auto workflow = AutoSelectByDmgSelectionWorkflow::make(appName, info, context(hasWindow));
        workflow->start([&answer](bool selected) { answer = selected; });
        // Waits for the callback whether it comes inside start() or on a later turn. If it never
        // comes, the expectation fails and the run counts as false.
        EXPECT_TRUE(spinUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    }

    AppsListPtr applications;
    AppsListPtr leftovers;
    std::shared_ptr<FakeExtManager> groups;
    QStringList log;
};

TEST_F(AutoSelectByDmgWorkflowTest, WithoutAnEntryTheNameIsSearchedInEveryStageInOrder)
{
    app(applications, QStringLiteral("com.acme.photo"), QStringLiteral("Photo Tool"));
    // The token and the display name differ only in capitals, so this also checks that names are
    // compared without regard to case.
    EXPECT_TRUE(run(QStringLiteral("PHOTO tool"), std::nullopt));
    EXPECT_EQ(log, (QStringList{QStringLiteral("show 0"), QStringLiteral("select bi:com.acme.photo")}))
        << "the extensions and leftovers screens are not visited";

    // Not installed: a leftover is found by its identifier only, never by its name.
    log.clear();
    // Replacing the fixture's list is enough to uninstall the application, because run() builds a
    // new context each time.
    applications = AppsList::make(AppsList::applications);
    app(leftovers, QStringLiteral("com.other"), QStringLiteral("Gone"));
    EXPECT_FALSE(run(QStringLiteral("Gone"), std::nullopt));
    EXPECT_TRUE(log.isEmpty());
    // The leftover named "Gone" stays in the list, so two items could answer now. Only the one
    // whose identifier is "gone" may be selected, which also shows that the identifier is matched
    // without regard to case.
    app(leftovers, QStringLiteral("gone"), QStringLiteral("Something else"));
    EXPECT_TRUE(run(QStringLiteral("Gone"), std::nullopt));
    EXPECT_EQ(log, (QStringList{QStringLiteral("show 1"), QStringLiteral("select bi:gone")}));
}

TEST_F(AutoSelectByDmgWorkflowTest, TheStagesUseTheirOwnEntryOrTheCommonOne)
{
    auto widgets = std::make_shared<FakeExtGroup>(QStringLiteral("widgets"));
    widgets->add(QStringLiteral("Photo Widget"), QStringLiteral("com.acme.photo.widget"), QStringLiteral("widget-id"));
    groups->shown = {widgets};
    app(leftovers, QStringLiteral("com.acme.photo"), QStringLiteral("Photo Tool"));
    // The first list holds names and the second identifiers. The name matches nothing here, so a
    // hit through this stage can only come from the identifier.
    const StageInfo common{QStringList{QStringLiteral("Nothing Installed")}, QStringList{QStringLiteral("com.acme.photo")}};

    // Only "c": the same lists everywhere; the leftover matches by identifier.
    EXPECT_TRUE(run(QStringLiteral("token"), SelectionInfo{common, {}, {}, {}}));
    // The extensions are searched before the leftovers, and the widget's "com.acme.photo.widget"
    // begins with the wanted "com.acme.photo". That the leftover is still the one selected shows
    // that an identifier must match as a whole.
    EXPECT_EQ(log, (QStringList{QStringLiteral("show 1"), QStringLiteral("select bi:com.acme.photo")}));

    // "e" names the widget: the extensions stage finds it before the leftovers.
    log.clear();
    // Without identifiers, only the name can find the widget. The common stage still matches the
    // leftover, so the result depends on the extensions being searched first.
    const StageInfo widgetByName{QStringList{QStringLiteral("photo widget")}, std::nullopt};
    EXPECT_TRUE(run(QStringLiteral("token"), SelectionInfo{common, {}, widgetByName, {}}));
    EXPECT_EQ(log, (QStringList{QStringLiteral("show 2"), QStringLiteral("select extension widget-id")}));

    // An "a" with names only finds applications by name only.
    log.clear();
    // This application has the identifier that the earlier runs looked for, but no longer the
    // name. A stage that lists names only must pass it by.
    app(applications, QStringLiteral("com.acme.photo"), QStringLiteral("Renamed"));
    const StageInfo namesOnly{QStringList{QStringLiteral("Photo Tool")}, std::nullopt};
    // A stage that is present but empty. It is given to the common, extensions and leftovers
    // positions, so that neither the widget nor the leftover, both still there, can answer in
    // place of the applications.
    const StageInfo nothing{QStringList(), std::nullopt};
    EXPECT_FALSE(run(QStringLiteral("token"), SelectionInfo{nothing, namesOnly, nothing, nothing}))
        << "an empty stage matches nothing and does not fall back to the token";
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AutoSelectByDmgWorkflowTest, GroupMembersAreSearchedAfterTheEntriesThatFollowThem)
{
    auto group = ListTestGroup::make(QStringLiteral("suite"));
    applications->addAppItem(group);
    // Creates the item without making it an entry of the list, as the size check further down
    // confirms: it counts the group and the second application, not this member.
    const AppsContainerPtr member = applications->generateContainerForIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.first")));
    member->displayInfo()->setDisplayName(QStringLiteral("Twin"));
    group->add(member);
    app(applications, QStringLiteral("com.acme.second"), QStringLiteral("Twin"));
    // The list's own order decides: the last entry is searched first, and a group's members
    // right after the group, before the entries that precede it.
    const QList<AppsContainerPtr> order = applications->getAppsWithSort(-1);
    ASSERT_EQ(order.size(), 2);
    // Both applications are called "Twin", so only the order of the search decides. The expected
    // one is worked out from the order the list really gives: if the group is last, its member is
    // met first, otherwise the second application is.
    const QString expected = order.constLast() == group ? QStringLiteral("select bi:com.acme.first") : QStringLiteral("select bi:com.acme.second");
    EXPECT_TRUE(run(QStringLiteral("twin"), std::nullopt));
    // The first line is the "show", the second the selection. value() gives an empty string when
    // the line is missing, so a short log fails the comparison instead of reading past the end.
    EXPECT_EQ(log.value(1), expected);
}

TEST_F(AutoSelectByDmgWorkflowTest, WithoutAMainWindowAFoundItemStillEndsTheRun)
{
    app(applications, QStringLiteral("com.acme.photo"), QStringLiteral("Photo"));
    // The answer is true because an item was found, even though it could not be shown; the later
    // stages are not tried.
    EXPECT_TRUE(run(QStringLiteral("photo"), std::nullopt, false));
    EXPECT_EQ(log, QStringList{QStringLiteral("show 0")}) << "nothing is selected without a window";
    log.clear();
    // With nothing found, no screen is asked for at all, so the log stays empty here instead of
    // holding a "show" line.
    EXPECT_FALSE(run(QStringLiteral("absent"), std::nullopt, false));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AutoSelectByDmgWorkflowTest, AnExtensionWithoutAGroupEndsTheExtensionsStage)
{
    auto widgets = std::make_shared<FakeExtGroup>(QStringLiteral("widgets"));
    // Matches the token by its name, but belongs to no group. The next one matches by its
    // identifier and does have a group.
    widgets->add(QStringLiteral("Clock"), std::nullopt, QStringLiteral("orphan"), false);
    widgets->add(std::nullopt, QStringLiteral("clock"), QStringLiteral("grouped"));
    groups->shown = {widgets};
    // The search stops at the orphan and does not go on to the second match, so the run ends with
    // false and no screen is opened.
    EXPECT_FALSE(run(QStringLiteral("clock"), std::nullopt));
    EXPECT_TRUE(log.isEmpty());
}

// ---- The manager

TEST(AutoSelectByDmgManagerTest, FileNames)
{
    // Gives every file the same valid date, so that only the file name decides about a candidate
    // in the table.
    const auto dated = [](const QString &) { return QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC); };
    // The name lies between the prefix and the last underscore. "App_extra_" gives "App_extra",
    // and in "App_ (2)" the text after the last underscore is dropped, which leaves "App". Without
    // a second underscore, or with nothing between the two, there is no candidate. Quotes,
    // "$HOME", a line break and ".." are taken as they stand.
    const struct
    {
        const char *file;
        std::optional<QString> expected;
    } rows[] = {
        {"purgo-rudivavevor_Photo Tool_.dmg", QStringLiteral("Photo Tool")},
        {"PURGO-RUDIVAVEVOR_Photo Tool_.DMG", QStringLiteral("Photo Tool")},
        {"purgo-rudivavevor_App_extra_.dmg", QStringLiteral("App_extra")},
        {"purgo-rudivavevor_App_ (2).dmg", QStringLiteral("App")},
        {"purgo-rudivavevor_App.dmg", std::nullopt},
        {"purgo-rudivavevor_.dmg", std::nullopt},
        {"purgo-rudivavevor__.dmg", std::nullopt},
        {"purgo-rudivavevor.dmg", std::nullopt},
        {"purgo-rudivavevor_App_.dmg.part", std::nullopt},
        {"other_App_.dmg", std::nullopt},
        {"purgo-rudivavevor_It's \"quoted\" $HOME `x`_.dmg", QStringLiteral("It's \"quoted\" $HOME `x`")},
        {"purgo-rudivavevor_two\nlines_.dmg", QStringLiteral("two\nlines")},
        {"purgo-rudivavevor_.._.dmg", QStringLiteral("..")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        // The folder need not exist: the result depends on the path's text and the date function
        // that is passed in.
        const auto candidate = AutoSelectByDmgManager::candidateForFile(QStringLiteral("/Downloads/") + QString::fromUtf8(row.file), dated);
        EXPECT_EQ(candidate ? std::optional<QString>(candidate->appName) : std::nullopt, row.expected);
    }
    EXPECT_FALSE(AutoSelectByDmgManager::candidateForFile(QStringLiteral("/Downloads/purgo-rudivavevor_App_.dmg"),
                                                          [](const QString &) { return QDateTime(); }))
        << "no creation date, no candidate";
    // Only the argument with the prefix counts, and the prefix is cut off; the others are left
    // out.
    EXPECT_EQ(AutoSelectByDmgManager::appPathsFromLaunchArguments(
                  {QStringLiteral("-x"), QStringLiteral("appToBeRemovedPath:/Applications/A.app"), QStringLiteral("other")}),
              QStringList{QStringLiteral("/Applications/A.app")});
}

class AutoSelectByDmgManagerFixture : public AutoSelectByDmgWorkflowTest
{
protected:
    void SetUp() override
    {
        // This override hides the one of the base fixture, so the lists and extension groups have
        // to be set up by an explicit call.
        AutoSelectByDmgWorkflowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        downloads = m_dir.filePath(QStringLiteral("Downloads"));
        ASSERT_TRUE(QDir().mkpath(downloads));
        // The managers made in one test share this store, which is how a second manager can play
        // the next start of the program.
        defaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("defaults.plist")));
    }

    std::shared_ptr<AutoSelectByDmgManager> manager(platform::DistributedNotificationCenter *center = nullptr,
                                                    QStringList accepted = {})
    {
        AutoSelectByDmgManager::Settings settings;
        settings.downloadsFolder = [this] { return downloads; };
        // Looks the date up by file name in the table that download() fills. A file without an
        // entry gets an invalid date, and such a file is no candidate.
        settings.creationDate = [this](const QString &path) { return dates.value(QFileInfo(path).fileName()); };
        settings.defaults = defaults;
        // A path with no file behind it: loading ends without data, so the stages search for the
        // name itself.
        settings.configSources.resourcePath = [this] { return m_dir.filePath(QStringLiteral("no-such.config")); };
        // Takes the fixture's lists as they are now. A test may still add applications after this
        // call, but must not replace a list and expect this manager to see it.
        settings.selection = context();
        settings.acceptedSenderPrograms = [accepted] { return accepted; };
        settings.notificationCenter = center;
        return AutoSelectByDmgManager::make(settings);
    }

    void download(const QString &name, qint64 secs)
    {
        writeFile(downloads + QLatin1Char('/') + name, "image");
        // Dates in the table make "newest" exact; files written one right after another could
        // hardly be told apart by their real times.
        dates.insert(name, QDateTime::fromSecsSinceEpoch(secs, Qt::UTC));
    }

    /// The list's end of a scan: asks for the selection and waits for its callback.
    void scanEnds(const std::shared_ptr<AutoSelectByDmgManager> &m)
    {
        // The callback only tells the list that it may go on. The selection itself can finish
        // later, which is why the tests also wait for the log.
        bool called = false;
        m->tryToSelectSomeContent([&called] { called = true; });
        ASSERT_TRUE(spinUntil([&] { return called; }));
    }

    QTemporaryDir m_dir;
    QString downloads;
    QHash<QString, QDateTime> dates;
    platform::UserDefaultsPtr defaults;
};

TEST_F(AutoSelectByDmgManagerFixture, TheNewestImageSelectsOncePerName)
{
    app(applications, QStringLiteral("com.acme.old"), QStringLiteral("Old Tool"));
    app(applications, QStringLiteral("com.acme.photo"), QStringLiteral("Photo Tool"));
    download(QStringLiteral("purgo-rudivavevor_Old Tool_.dmg"), 1000);
    download(QStringLiteral("purgo-rudivavevor_Photo Tool_.dmg"), 2000);
    // The latest date of the three, but not an image name, so it must not push "Photo Tool" (2000)
    // out of first place.
    download(QStringLiteral("notes.txt"), 3000);

    // The configuration is loaded before the scan ends.
    auto first = manager();
    first->scanDownloads();
    EXPECT_EQ(first->currentDmgFileName(), QStringLiteral("Photo Tool"));
    ASSERT_TRUE(spinUntil([&] { return first->config() && first->config()->isLoaded(); }));
    scanEnds(first);
    // "show" and "select" are written on different turns of the main queue, so both lines have to
    // be waited for.
    ASSERT_TRUE(spinUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (QStringList{QStringLiteral("show 0"), QStringLiteral("select bi:com.acme.photo")}));
    // The name is stored, not the file name; another download of the same application under a
    // different file name would give the same entry.
    EXPECT_EQ(defaults->stringArray(QLatin1String(AutoSelectByDmgManager::kRememberedNamesKey)), QStringList{QStringLiteral("Photo Tool")});
    EXPECT_FALSE(first->currentDmgFileName().has_value());

    // The next start: the same image is remembered, the older one is not considered.
    log.clear();
    auto second = manager();
    second->scanDownloads();
    // The remembered name is that of the newest image. The search does not fall back to "Old
    // Tool", although that one was never selected.
    EXPECT_FALSE(second->currentDmgFileName().has_value());
    scanEnds(second);
    // Lets work that is already queued run first, so that an unwanted selection has a chance to
    // reach the log before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AutoSelectByDmgManagerFixture, AScanEndingBeforeTheConfigurationSelectsWhenItArrives)
{
    app(applications, QStringLiteral("com.acme.photo"), QStringLiteral("Photo Tool"));
    download(QStringLiteral("purgo-rudivavevor_Photo Tool_.dmg"), 2000);
    auto m = manager();
    m->scanDownloads();
    ASSERT_TRUE(m->config());
    // Must be checked before events are handled: the test is about a scan that ends while the
    // configuration is still on its way.
    ASSERT_FALSE(m->config()->isLoaded());
    bool called = false;
    m->tryToSelectSomeContent([&called] { called = true; });
    EXPECT_TRUE(called) << "the scan's end goes on at once";
    // The manager remembers that a selection is owed. Nothing is logged until the configuration
    // arrives, and then the selection starts without a second call.
    EXPECT_TRUE(m->shouldRetryAfterConfigIsLoaded());
    EXPECT_TRUE(log.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log.value(1), QStringLiteral("select bi:com.acme.photo"));

    // A reset forgets a pending name without selecting.
    log.clear();
    m->selectItemWithPath(QStringLiteral("/Applications/Photo Tool.app"));
    m->resetCurrentData();
    scanEnds(m);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AutoSelectByDmgManagerFixture, RequestsAreAcceptedOnlyFromTheSuiteForApplicationsInsideTheRoot)
{
    const QString root = m_dir.filePath(QStringLiteral("root"));
    const QString home = root + QStringLiteral("/Users/tester");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Applications/Photo Tool.app/Contents")));
    // A real application folder next to the root, so the rows that use it are turned down for its
    // place and not because it is missing.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("outside/Foreign.app/Contents"))));
    ASSERT_TRUE(QDir().mkpath(home));
    writeFile(root + QStringLiteral("/Applications/readme.txt"), "x");
    // The link's own path lies inside the root; only following it shows that the application is
    // outside.
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("outside/Foreign.app")), root + QStringLiteral("/Applications/Linked.app")));
    platform::SystemRoot::set(root, home);

    const QString self = QCoreApplication::applicationFilePath();
    auto m = manager(nullptr, {self});
    // Holds the real process and user of this test, because the manager compares the program
    // behind the sender with the accepted ones, here this very binary.
    const platform::NotificationSender us{qint64(::getpid()), qint64(::getuid()), QStringLiteral(":1.1")};
    const QString photo = root + QStringLiteral("/Applications/Photo Tool.app");
    // The first row is the accepted request and the others each spoil one thing in it. In the
    // climb, "root/Applications/../.." is the folder that holds the root, so the path ends at the
    // existing "outside/Foreign.app". The text with the NUL ends in ".app/", but a C function
    // would stop at the NUL and see the valid application.
    const struct
    {
        const char *name;
        QVariantMap userInfo;
        platform::NotificationSender sender;
        bool accepted;
    } rows[] = {
        {"a suite program with an application", {{QStringLiteral("appPath"), photo}}, us, true},
        {"another user", {{QStringLiteral("appPath"), photo}}, {us.pid, us.uid + 1, us.busName}, false},
        {"an unknown sender", {{QStringLiteral("appPath"), photo}}, {}, false},
        {"no appPath", {{QStringLiteral("path"), photo}}, us, false},
        {"appPath is no text", {{QStringLiteral("appPath"), 7}}, us, false},
        {"a file, not an application", {{QStringLiteral("appPath"), root + QStringLiteral("/Applications/readme.txt")}}, us, false},
        {"an application outside the root", {{QStringLiteral("appPath"), m_dir.filePath(QStringLiteral("outside/Foreign.app"))}}, us, false},
        {"a link out of the root", {{QStringLiteral("appPath"), root + QStringLiteral("/Applications/Linked.app")}}, us, false},
        {"a climb out of the root", {{QStringLiteral("appPath"), root + QStringLiteral("/Applications/../../outside/Foreign.app")}}, us, false},
        {"a NUL inside the path", {{QStringLiteral("appPath"), photo + QChar(0) + QStringLiteral("/x.app/")}}, us, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the name that the accepted row left behind; otherwise the rows after it would
        // look accepted as well.
        m->resetCurrentData();
        m->onAppMustBeSelected(row.userInfo, row.sender);
        EXPECT_EQ(m->currentDmgFileName().has_value(), row.accepted);
    }
    // Repeats the accepted request with another program in the list, so the sender's program is
    // the only difference.
    auto foreign = manager(nullptr, {m_dir.filePath(QStringLiteral("other-program"))});
    foreign->onAppMustBeSelected({{QStringLiteral("appPath"), photo}}, us);
    EXPECT_FALSE(foreign->currentDmgFileName().has_value()) << "our own process is no accepted program here";
    // The root is set for the whole process, so it is put back before other tests run.
    platform::SystemRoot::reset();
}

/// Asks the other process of the test to post a selection request, and waits for it to end.
void runRequestingPeer(const QString &appPath)
{
    platform::ProcessOptions options;
    options.environment.insert(QStringLiteral("PURGO_SELECT_PEER_APP"), appPath);
    options.timeout = std::chrono::seconds(30);
    options.onOutputChunk = [](const QByteArray &) {};
    // This process goes on handling its events (the request arrives through them) while the peer runs.
    const auto peer = std::make_shared<std::optional<platform::ProcessResult>>();
    // Starts this same test binary again, limited to the one disabled test that posts the request.
    // The callback shares ownership of the result, so it may still write there after this function
    // has given up waiting.
    platform::ProcessRunner::runAsync(QCoreApplication::applicationFilePath(),
                                      {QStringLiteral("--gtest_also_run_disabled_tests"),
                                       QStringLiteral("--gtest_filter=AutoSelectByDmgPeer.DISABLED_Request")},
                                      options, nullptr, [peer](const platform::ProcessResult &result) { *peer = result; });
    // The 40,000 ms are longer than the child's own limit of 30 seconds, so a child that hangs is
    // reported through its result before this wait runs out.
    ASSERT_TRUE(spinUntil([&] { return peer->has_value(); }, 40000));
    EXPECT_TRUE((*peer)->succeeded()) << (*peer)->standardOutput.toStdString();
}

TEST_F(AutoSelectByDmgManagerFixture, ARequestOfAnotherProcessIsAcceptedOnlyFromASuiteProgram)
{
    auto &center = platform::DistributedNotificationCenter::defaultCenter();
    if (!center.isAvailable())
        GTEST_SKIP() << "no session bus: run under dbus-run-session";
    const QString root = m_dir.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Applications/Photo Tool.app/Contents")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Users/tester")));
    platform::SystemRoot::set(root, root + QStringLiteral("/Users/tester"));
    app(applications, QStringLiteral("com.acme.photo"), QStringLiteral("Photo Tool"));
    const QString photo = root + QStringLiteral("/Applications/Photo Tool.app");

    // A foreign program (this binary is not among the accepted ones) is ignored.
    {
        // The inner block destroys this manager before the accepting one is made, so the two never
        // listen at the same time.
        auto foreign = manager(&center, {m_dir.filePath(QStringLiteral("Purgo"))});
        runRequestingPeer(photo);
        // One more pass over the events, so that a request delivered late would still be noticed
        // by the checks below.
        QCoreApplication::processEvents();
        EXPECT_FALSE(foreign->currentDmgFileName().has_value());
        // The refused request must leave neither a name nor an owed selection, or the arrival of
        // the configuration could still start one.
        EXPECT_FALSE(foreign->shouldRetryAfterConfigIsLoaded());
    }
    // The same request from a suite program selects the application once the configuration
    // arrives, without waiting for a scan.
    auto suite = manager(&center, {QCoreApplication::applicationFilePath()});
    runRequestingPeer(photo);
    // No scan is ended in this test, so the two lines can only come from the request itself.
    ASSERT_TRUE(spinUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (QStringList{QStringLiteral("show 0"), QStringLiteral("select bi:com.acme.photo")}));
    platform::SystemRoot::reset();
}

// ---- The peer role, run only as a child of the test above.

TEST(AutoSelectByDmgPeer, DISABLED_Request)
{
    // The parent passes the path in the environment. Without it the test skips itself, even when
    // somebody runs the disabled tests by hand.
    const QString appPath = qEnvironmentVariable("PURGO_SELECT_PEER_APP");
    if (appPath.isEmpty())
        GTEST_SKIP() << "runs only as the peer of ARequestOfAnotherProcessIsAcceptedOnlyFromASuiteProgram";
    auto &center = platform::DistributedNotificationCenter::defaultCenter();
    ASSERT_TRUE(center.isAvailable());
    ASSERT_TRUE(center.post(QLatin1String(AutoSelectByDmgManager::kSelectAppNotification), {}, {{QStringLiteral("appPath"), appPath}}).ok());
    // Stay on the bus until the receiver has asked the bus daemon who sent it.
    QElapsedTimer clock;
    clock.start();
    // Handling events may return at once when none are waiting, so the clock and not the number of
    // passes decides when the 300 ms are over.
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace
} // namespace purgo::test
