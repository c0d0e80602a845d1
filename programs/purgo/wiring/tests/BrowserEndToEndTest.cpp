// Browser extensions as a user meets them, on a demo tree scanned by the wired applications list:
// the scan fills the web-browser extensions group with the extensions of the demo's four
// browsers, and a Chrome and a Firefox extension chosen for removal go through the real pipeline
// (Chrome runs until the user quits it at the warning) to the Trash, and are forgotten in the
// browsers' own files while every other extension stays; restoring the removal from the history
// brings the files back and the browsers' files as they were.
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/manager/ExtensionsListStructure.h"
#include "engine/history/log/LogDocuments.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/model/HRLogsScanner.h"
#include "engine/history/restore/HRRestoreOperations.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/tests/EventLoopWait.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/ReviewDataSources.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>

namespace purgo::test {
namespace {

constexpr qint64 ScanPatienceMs = 5 * 60 * 1000;

/// The running applications: Chrome until the user quits it.
class FakeWorkspace final : public Workspace
{
public:
    QList<RunningApplicationInfo> runningApplications() override
    {
        std::lock_guard guard(lock);
        QList<RunningApplicationInfo> out;
        for (const QString &name : running) {
            RunningApplicationInfo info;
            info.pid = 4242;
            info.localizedName = name;
            out.append(info);
        }
        return out;
    }
    bool hasOnScreenWindow(qint32) override { return false; }
    void activateIgnoringOtherApps(qint32) override {}
    std::mutex lock;
    QStringList running{QStringLiteral("Google Chrome")};
};

/// Records every sheet; at the browser warning the user quits the browser, then continues.
class RecordingHost final : public AlertSheetHost
{
public:
    explicit RecordingHost(std::shared_ptr<FakeWorkspace> workspace) : m_workspace(std::move(workspace)) {}
    void showSheetAlert(const SheetAlert &alert, std::function<void(int, bool)> done) override
    {
        alerts.append(alert);
        {
            std::lock_guard guard(m_workspace->lock);
            m_workspace->running.clear();
        }
        done(0, false);
    }
    QList<SheetAlert> alerts;

private:
    std::shared_ptr<FakeWorkspace> m_workspace;
};

QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

const demo::DemoBrowserExtension *findExtension(const demo::DemoTree &tree, const QString &browser, const QString &name,
                                                const QString &profileEnd = {})
{
    for (const demo::DemoBrowserExtension &extension : tree.browserExtensions)
        if (extension.browser == browser && extension.name == name && extension.profile.endsWith(profileEnd))
            return &extension;
    return nullptr;
}

TEST(BrowserEndToEndTest, ScannedExtensionsOfChromeAndFirefoxAreRemovedAndForgottenByTheirBrowsers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const demo::DemoTree tree = startOnDemoTree(dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 4, 120, 5}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    qputenv("PURGO_ROOT", QFile::encodeName(tree.root));
    useRemovalStandIns(QStringLiteral(PURGO_MACOS_DIR));
    wireOfflineScan();
    wireRemoval();

    ASSERT_TRUE(rescanUntilFinished(ScanPatienceMs)) << "the scan did not finish";

    // The group lists every extension of the demo's browsers.
    const auto group = extensions::ExtManager::sharedManager()->groups()->findGroupWithType(extensions::ExtGroupBrowserPlugins, true);
    ASSERT_NE(group, nullptr);
    QStringList expected;
    for (const demo::DemoBrowserExtension &extension : tree.browserExtensions)
        expected.append(extension.name);
    expected.sort();
    QStringList listed;
    ASSERT_TRUE(spinUntil([&] {
        listed.clear();
        for (const auto &item : group->allItems())
            listed.append(item->name());
        listed.sort();
        return listed == expected;
    }, 30000)) << listed.join(QStringLiteral(", ")).toStdString() << " instead of " << expected.join(QStringLiteral(", ")).toStdString();

    const demo::DemoBrowserExtension *tamer = findExtension(tree, QStringLiteral("Google Chrome"), QStringLiteral("Tab Tamer"));
    const demo::DemoBrowserExtension *ruler = findExtension(tree, QStringLiteral("Google Chrome"), QStringLiteral("Page Ruler"));
    const demo::DemoBrowserExtension *owl = findExtension(tree, QStringLiteral("Firefox"), QStringLiteral("Night Owl"), QStringLiteral(".default-release"));
    const demo::DemoBrowserExtension *workOwl = findExtension(tree, QStringLiteral("Firefox"), QStringLiteral("Night Owl"), QStringLiteral(".work"));
    ASSERT_TRUE(tamer && ruler && owl && workOwl);
    // The extensions screen lists the groups; selections are made there.
    const auto screenGroups = extensions::ExtensionsListStructure::make();
    ASSERT_GE(screenGroups->indexOfExtGroup(group), 0);
    int selected = 0;
    for (const auto &item : group->allItems()) {
        const auto browser = std::dynamic_pointer_cast<extensions::BrowserPluginExtItem>(item);
        ASSERT_NE(browser, nullptr);
        const auto chrome = std::dynamic_pointer_cast<extensions::ChromePluginExtItem>(item);
        const auto firefox = std::dynamic_pointer_cast<extensions::FirefoxPluginExtItem>(item);
        if ((chrome && chrome->chromeExtensionId() == tamer->identifier) || (firefox && firefox->profilePath() == owl->profile && firefox->extensionId() == owl->identifier)) {
            item->applySelectionState(true);
            ++selected;
        }
        if (chrome && chrome->profileName() == QLatin1String("Profile 1"))
            EXPECT_FALSE(item->isCanBeSelected()) << "a profile that synchronises its extensions keeps them";
    }
    ASSERT_EQ(selected, 2);

    // The browsers' own files as they were before the removal.
    const QStringList documents{owl->profile + QStringLiteral("/extensions.json"), owl->profile + QStringLiteral("/addons.json"),
                                workOwl->profile + QStringLiteral("/addons.json"), tamer->profile + QStringLiteral("/Preferences"),
                                tamer->profile + QStringLiteral("/Secure Preferences")};
    QMap<QString, QJsonObject> documentsBefore;
    for (const QString &document : documents)
        documentsBefore.insert(document, readJson(document));

    const auto workspace = std::make_shared<FakeWorkspace>();
    RemovalServices::setWorkspace(workspace);
    const auto host = std::make_shared<RecordingHost>(workspace);
    auto request = std::make_shared<ReviewRequest>();
    request->mode = ReviewRequestModeExtensions;
    SelectedFilesInAppReviewDataManager source(request);
    OperationsDisplayInfoPtr operation;
    source.buildOperationsDisplayInfoWithCompletion([&](const OperationsDisplayInfoPtr &built) { operation = built; }, {});
    const auto model = std::dynamic_pointer_cast<RemoverDisplayInfo>(operation);
    ASSERT_NE(model, nullptr);
    model->setContext(QStringLiteral("Extensions"));
    model->checkPossibilityToRunWithListener(nullptr);
    ASSERT_TRUE(spinUntil([&] { return model->isPossibleToRun(); }, 60000));
    ASSERT_EQ(model->items().size(), 2) << "one row per extension";
    model->run(host, false);
    ASSERT_TRUE(spinUntil([&] { return !model->isProcessing(); }, 120000));

    // The browser warning named Chrome once; the user quit it and continued.
    QStringList warnings;
    for (const SheetAlert &alert : host->alerts)
        if (alert.messageText.contains(QStringLiteral("Web browser")))
            warnings.append(alert.messageText);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Web browser “Google Chrome” needs to be closed before the extensions removal")});

    // The files are in the Trash.
    for (const QString &file : tamer->files + owl->files)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    QStringList trashed;
    QDirIterator trash(tree.home + QStringLiteral("/.Trash"), QDir::AllEntries | QDir::NoDotAndDotDot);
    while (trash.hasNext())
        trashed.append(QFileInfo(trash.next()).fileName());
    EXPECT_TRUE(trashed.contains(tamer->identifier)) << trashed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(trashed.contains(owl->identifier + QStringLiteral(".xpi"))) << trashed.join(QStringLiteral(", ")).toStdString();

    // Chrome forgot Tab Tamer and kept Page Ruler.
    const QJsonObject preferences = readJson(tamer->profile + QStringLiteral("/Preferences"));
    const QJsonObject settings = preferences.value(QStringLiteral("extensions")).toObject().value(QStringLiteral("settings")).toObject();
    EXPECT_FALSE(settings.contains(tamer->identifier));
    EXPECT_TRUE(settings.contains(ruler->identifier));
    EXPECT_EQ(preferences.value(QStringLiteral("extensions")).toObject().value(QStringLiteral("toolbar")).toArray(), QJsonArray{ruler->identifier});
    EXPECT_TRUE(preferences.value(QStringLiteral("browser")).toObject().value(QStringLiteral("has_seen_welcome_page")).toBool());
    const QJsonObject macs = readJson(tamer->profile + QStringLiteral("/Secure Preferences"))
                                 .value(QStringLiteral("protection")).toObject().value(QStringLiteral("macs")).toObject()
                                 .value(QStringLiteral("extensions")).toObject().value(QStringLiteral("settings")).toObject();
    EXPECT_FALSE(macs.contains(tamer->identifier));
    EXPECT_TRUE(macs.contains(ruler->identifier));

    // Firefox forgot Night Owl in its profile and kept it in the other one.
    const auto addonIds = [](const QString &profile) {
        QStringList ids;
        for (const QJsonValue &addon : readJson(profile + QStringLiteral("/addons.json")).value(QStringLiteral("addons")).toArray())
            ids.append(addon.toObject().value(QStringLiteral("id")).toString());
        return ids;
    };
    EXPECT_EQ(addonIds(owl->profile), QStringList{QStringLiteral("{3c5e7a10-1b2d-4f6e-8a9b-0c1d2e3f4a5b}")});
    EXPECT_EQ(addonIds(workOwl->profile), QStringList{owl->identifier});
    // Its own database agrees with the file gone; the other add-ons, Firefox's own among them, stay.
    QStringList databaseIds;
    for (const QJsonValue &addon : readJson(owl->profile + QStringLiteral("/extensions.json")).value(QStringLiteral("addons")).toArray())
        databaseIds.append(addon.toObject().value(QStringLiteral("id")).toString());
    EXPECT_EQ(databaseIds, (QStringList{QStringLiteral("default-theme@mozilla.org"), QStringLiteral("pictureinpicture@mozilla.org"),
                                        QStringLiteral("dusk-theme@example.org"), QStringLiteral("{3c5e7a10-1b2d-4f6e-8a9b-0c1d2e3f4a5b}")}));

    // The removal is in the history: each extension's files moved to the Trash, under the
    // extension's own identity, with the places the history restores them from.
    ASSERT_TRUE(Log::waitForPendingWork(20000));
    const std::optional<QString> logs = QOLog::shared()->logFolderPath();
    ASSERT_TRUE(logs.has_value());
    QMap<QString, QStringList> logged; // group → original paths
    for (const QString &name : QDir(*logs).entryList({QStringLiteral("*.log")}, QDir::Files)) {
        const QJsonObject changes = readJson(*logs + u'/' + name).value(QStringLiteral("changes")).toObject();
        for (auto group = changes.begin(); group != changes.end(); ++group)
            for (const QJsonValue &entry : group->toObject().value(QStringLiteral("moved to trash")).toArray()) {
                logged[group.key()].append(entry.toObject().value(QStringLiteral("original path")).toString());
                EXPECT_FALSE(entry.toObject().value(QStringLiteral("path in trash")).toString().isEmpty());
            }
    }
    QStringList loggedFiles;
    for (auto group = logged.begin(); group != logged.end(); ++group) {
        EXPECT_TRUE(group.key().startsWith(QStringLiteral("ext:"))) << group.key().toStdString();
        loggedFiles += group.value();
    }
    EXPECT_EQ(logged.size(), 2) << "one group per extension";
    for (const QString &file : tamer->files + owl->files)
        EXPECT_TRUE(loggedFiles.contains(file)) << file.toStdString() << " not in " << loggedFiles.join(u',').toStdString();

    // The group drops what was removed.
    EXPECT_TRUE(spinUntil([&] { return group->allItems().size() == std::size_t(expected.size() - 2); }, 10000));
    RemovalServices::setWorkspace(nullptr);

    // Restored from the history: every file is back, and so is every entry the browsers' files
    // lost with them (a rescan lists both extensions again).
    HRLogsScannerImpl scanner;
    HRLogScanningResultPtr scanned;
    scanner.scan([&](const HRLogScanningResultPtr &result) { platform::onMain([&scanned, result] { scanned = result; }); });
    ASSERT_TRUE(spinUntil([&] { return scanned != nullptr; }, 60000));
    QList<HRRemovalLogPtr> items;
    for (const auto &session : scanned->sessions())
        for (const auto &item : session->logs())
            if (const auto file = std::dynamic_pointer_cast<HRRemovalLog>(item); file && loggedFiles.contains(file->destURL().toLocalFile()))
                items.append(file);
    ASSERT_EQ(items.size(), loggedFiles.size());
    const auto restore = std::make_shared<HRRestoreOperationManagerImpl>();
    std::optional<qint64> notRestored;
    restore->restore(items, [&](const QList<HRRemovalLogPtr> &, qint64 failed) { platform::onMain([&notRestored, failed] { notRestored = failed; }); });
    ASSERT_TRUE(spinUntil([&] { return notRestored.has_value(); }, 60000));
    EXPECT_EQ(*notRestored, 0);
    for (const HRRemovalLogPtr &item : items)
        EXPECT_EQ(item->status(), HRRemovalLogStatus::restored()) << item->destURL().toLocalFile().toStdString();
    for (const QString &file : tamer->files + owl->files)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString &document : documents)
        EXPECT_EQ(readJson(document), documentsBefore.value(document)) << "as it was: " << document.toStdString();
}

} // namespace
} // namespace purgo::test
