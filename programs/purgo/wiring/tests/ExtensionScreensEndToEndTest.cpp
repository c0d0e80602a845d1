// The extensions and startup-programs screens on a demo tree the wired applications list scans:
// the groups column lists the groups with their counts, the browser group shows the demo's Chrome
// and Firefox extensions under their browsers' sections, two ticked extensions are exactly the
// removal list and enable the bottom bar's Remove, and a launch agent switched off through its
// cell is unloaded in the launchd stand-in, shows off after the state refresh and leaves one
// history entry.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "toolkit/common-controls/TextField.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/StartupItemCells.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/scanners/StartupItems.h"
#include "screens/extensions/screens/AppDepExtensionsVC.h"
#include "screens/extensions/screens/AppListExtensionsVC.h"
#include "screens/extensions/screens/StartupItemsViewController.h"
#include "toolkit/ui-kit/controls/Switch.h"
#include "engine/history/log/QOLog.h"
#include "engine/history/log/LogDocuments.h"
#include "platform/LaunchdJobs.h"
#include "platform/NotificationCenter.h"
#include "platform/ScriptLauncher.h"
#include "platform/tests/EventLoopWait.h"
#include "engine/removal-review/TrashManager.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Takes one demo tree through a real scan and then drives the screens' own objects, without the
// program's main window. Host stands in for that window: the groups column tells it which group
// was chosen and it passes the group on to the pane. The steps build on each other: the tree and
// the launchctl tool come before the wiring, the wiring before the scan, and the ticks are taken
// back before the startup part. Results that arrive later are awaited with spinUntil, which keeps
// a time limit.
constexpr qint64 kPatienceMs = 5 * 60 * 1000;

/// What the screens ask of the main window.
class Host final : public ExtensionsScreenHost, public StartupItemsViewControllerDelegate, public BottomBarRefreshProtocol
{
public:
    // The pane is assigned only after the host exists, because making the pane takes the host. A
    // group reported before that is dropped.
    void updateAppDepExtensionsVCWithCategory(const ExtGroupPtr &group) override
    {
        if (pane)
            pane->updateWithGroup(group);
    }
    void inAppDepExtensionsVCShowAndSelectItem(const ExtItemPtr &) override {}
    void startupItemsViewControllerDidSelect(const ExtItemPtr &) override {}
    void startupItemsViewControllerWantsToRemove(const ExtItemPtr &) override {}
    void update() override {}
    std::shared_ptr<AppDepExtensionsVC> pane;
};

// Adds up the custom_changes arrays of all log files, so files holding 2 and 1 changes count as 3.
// Callers compare two counts rather than rely on a total.
int historyEntries()
{
    // Pending log work has to finish first, or an entry still on its way would be missed and turn
    // up in a later count.
    EXPECT_TRUE(Log::waitForPendingWork(20000));
    int count = 0;
    const auto folder = QOLog::shared()->logFolderPath();
    // Without a log folder there is no history yet, which counts as zero.
    if (!folder)
        return 0;
    // A file that does not parse, or has no such array, adds 0, because Qt's JSON types fall back
    // to empty values.
    for (const QString &name : QDir(*folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name))
        count += int(QJsonDocument::fromJson(readFile(*folder + QLatin1Char('/') + name)).object().value(QStringLiteral("custom_changes")).toArray().size());
    return count;
}

TEST(ExtensionScreensEndToEnd, GroupsBrowserSectionsTicksAndAStartupSwitchThroughTheScreens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const demo::DemoTree tree = startOnDemoTree(dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 16, 300, 3}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    qputenv("PURGO_ROOT", QFile::encodeName(tree.root));
    platform::ScriptLauncher::setLaunchctlToolPath(QStringLiteral(PURGO_MACOS_DIR) + QStringLiteral("/purgo-launchctl"));
    wireOfflineScan();
    ASSERT_TRUE(rescanUntilFinished(kPatienceMs)) << "the scan did not finish";
    const auto manager = extensions::ExtManager::sharedManager();
    const auto browsers = manager->groups()->findGroupWithType(extensions::ExtGroupBrowserPlugins, true);
    // The end of the scan does not promise a filled group, so the count is awaited separately. The
    // later checks on the label and the sections rely on it.
    ASSERT_TRUE(spinUntil([&] { return browsers->countOfItems() == qint64(tree.browserExtensions.size()); }, 30000));

    // The groups column lists the six groups with their counts.
    const auto host = std::make_shared<Host>();
    QWidget window;
    window.resize(1000, 700);
    host->pane = AppDepExtensionsVC::make(host);
    const auto list = AppListExtensionsVC::make(host);
    list->columnView()->setParent(&window);
    list->columnView()->setGeometry(0, 0, 400, 700);
    host->pane->view()->setParent(&window);
    host->pane->view()->setGeometry(400, 0, 600, 700);
    window.show();
    drainEvents();
    ASSERT_EQ(list->listStructure()->count(), 6);
    // The row is looked up rather than assumed, so the order of the groups may change without
    // breaking the test.
    const qint64 browserRow = list->listStructure()->indexOfExtGroup(browsers);
    ASSERT_GE(browserRow, 0);
    auto *cell = qobject_cast<AppListExtensionsCellView *>(list->tableView()->viewAtColumn(0, int(browserRow), true));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->detailLabel()->stringValue(), browsers->details());
    EXPECT_TRUE(cell->detailLabel()->stringValue().contains(QString::number(tree.browserExtensions.size())));

    // The browser group: one section per browser, Chrome's and Firefox's extensions under theirs.
    list->showExtensionGroup(browsers);
    // This holds only if the choice went the whole way from the column through Host to the pane.
    ASSERT_EQ(host->pane->currentGroup(), browsers);
    // The sort type is stored on the group; the pane has to be told to apply it before its
    // elements are read.
    browsers->setSortType(extensions::ExtSortKind);
    host->pane->applySorting();
    QString section;
    QMultiHash<QString, QString> bySection;
    // The elements form one flat list in which a string is a heading for the extensions after it,
    // up to the next heading. Chrome title, A, B, Firefox title, C files A and B under Chrome and
    // C under Firefox.
    for (const ExtListElement &element : host->pane->extGroupItems()) {
        if (const auto *title = std::get_if<QString>(&element))
            section = *title;
        else
            bySection.insert(section, std::get<ExtItemPtr>(element)->name());
    }
    // The expected headings come from the same browser table as the model, not from the demo's
    // browser names, which need not be spelled alike.
    const auto infos = extensions::BrowsersInfo::shared();
    const QString chromeTitle = infos->infoForType(extensions::BrowserPluginExtItemTypeChrome)->groupName();
    const QString firefoxTitle = infos->infoForType(extensions::BrowserPluginExtItemTypeFirefox)->groupName();
    for (const demo::DemoBrowserExtension &extension : tree.browserExtensions) {
        if (extension.browser == QStringLiteral("Google Chrome"))
            EXPECT_TRUE(bySection.contains(chromeTitle, extension.name)) << extension.name.toStdString();
        if (extension.browser == QStringLiteral("Firefox"))
            EXPECT_TRUE(bySection.contains(firefoxTitle, extension.name)) << extension.name.toStdString();
    }
    saveArtefact(&window, QStringLiteral("extensions-end-to-end-browsers"));

    // Two ticked extensions are exactly the removal list; the bottom bar's Remove is enabled.
    std::vector<ExtItemPtr> ticked;
    // Headings and items that cannot be selected are passed over, and the loop ends once two are
    // ticked. The tick goes through the pane's row, so the path from the row to the manager is
    // tested too.
    for (int row = 0; row < host->pane->outlineView()->numberOfRows() && ticked.size() < 2; ++row) {
        const auto node = host->pane->nodeAtRow(row);
        if (node && node->kind == ExtOutlineNode::Kind::item && node->item->isCanBeSelected()) {
            host->pane->changeSelectionOfItemAtRow(row);
            ticked.push_back(node->item);
        }
    }
    ASSERT_EQ(ticked.size(), 2u);
    const auto removeList = manager->buildRemoveList();
    // A size of two, together with finding both ticked items by pointer below, proves the list
    // holds these and nothing else.
    ASSERT_EQ(removeList.size(), 2);
    for (const auto &item : ticked)
        EXPECT_TRUE(std::any_of(removeList.begin(), removeList.end(), [&](const auto &listed) { return listed.get() == static_cast<purgo::GenericExtItem *>(item.get()); }));
    // The removal wiring's selection observer marks the selection for a recount.
    TrashManager::sharedInstance()->markAsChanged();
    EXPECT_TRUE(list->isActionEnabled()) << "the extensions screen's selection holds them";
    // Takes the ticks back so that the startup part begins without selected extensions.
    for (const auto &item : ticked)
        item->applySelectionState(false);

    // A launch agent switched off through its cell.
    const auto screen = StartupItemsViewController::make(host, host);
    screen->columnView()->setParent(&window);
    screen->columnView()->setGeometry(0, 0, 400, 700);
    list->columnView()->hide();
    screen->columnView()->show();
    screen->applyFilter(true);
    int agentRow = -1;
    std::shared_ptr<extensions::LaunchAgentExtItem> agent;
    for (size_t row = 0; row < screen->items().size(); ++row) {
        const auto &object = screen->items()[row];
        // Headers are skipped before the controller is used.
        if (object.isHeader())
            continue;
        // The agent must be on, or switching it off would change nothing. It must also come from
        // the user's own LaunchAgents folder, because the check below reads the jobs of the user
        // domain.
        const auto candidate = std::dynamic_pointer_cast<extensions::LaunchAgentExtItem>(object.controller->innerObject());
        if (candidate && candidate->isEnabled() && !candidate->isSystem()
            && candidate->executablePath()->startsWith(tree.home + QStringLiteral("/Library/LaunchAgents/"))) {
            agentRow = int(row);
            agent = candidate;
            break;
        }
    }
    ASSERT_GE(agentRow, 0) << "the demo tree loads a launch agent of the user";
    const QString label = *agent->label();
    // The baseline is taken right before the switch, so earlier entries do not matter.
    const int logsBefore = historyEntries();
    auto *agentCell = qobject_cast<StartupItemCell *>(screen->tableView()->viewAtColumn(0, agentRow, true));
    ASSERT_NE(agentCell, nullptr);
    agentCell->switcher()->setIsOn(false);
    // The test moves the switch and then calls the handler itself, in place of a click.
    agentCell->switcherStateChanged();
    const auto controller = screen->items()[size_t(agentRow)].controller;
    ASSERT_TRUE(spinUntil([&] { return !controller->isLoading(); }, 30000));
    QStringList loaded;
    // Reads the loaded jobs from LaunchdJobs instead of asking the item, so a model that merely
    // claims to be off would not pass.
    for (const QVariant &job : platform::LaunchdJobs::jobDictionaries(platform::LaunchdJobs::Domain::user))
        loaded << job.toMap().value(QStringLiteral("Label")).toString();
    EXPECT_FALSE(loaded.contains(label)) << "unloaded in the launchd stand-in";
    agent->setIsEnabled(true); // a wrong state the refresh must correct
    platform::NotificationCenter::defaultCenter().post(extensions::ExtScannerStartupItems::didBecomeActiveNotification);
    // The item was already off after the switch. Without the wrong value set above, this wait
    // would end at once and prove nothing about the refresh.
    ASSERT_TRUE(spinUntil([&] { return !agent->isEnabled(); }, 20000));
    // The refresh tells the item's listeners after it set the state, from its own thread, and the
    // cell hears it on the main queue.
    EXPECT_TRUE(spinUntil([&] { return !agentCell->switcher()->isOn(); }, 20000)) << "the row shows it off";
    // One switch gives one entry, and the refresh must add none: 0 before means 1 now.
    EXPECT_EQ(historyEntries(), logsBefore + 1);
    saveArtefact(&window, QStringLiteral("startup-end-to-end-switched-off"));
    qunsetenv("PURGO_ROOT");
}

} // namespace
} // namespace purgo::test
