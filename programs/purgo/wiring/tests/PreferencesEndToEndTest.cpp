// The preferences window on a demo tree the wired list manager scans: skipping an installed
// application takes its row out of the list and removing the entry brings it back, and so does
// a skipped application's remains entry for its leftovers; a folder with
// an application added in the Locations tab and "Rescan" answered makes the application appear
// once the main window (a recorder here) rescans; "Reset" puts the locations and the appearance
// back to their defaults.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "programs/purgo/wiring/PreferencesWiring.h"
#include "programs/purgo/wiring/ShellWiring.h"
#include "engine/apps/ScanLocationManager.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/kb/domains/SkipListManager.h"
#include "toolkit/common-controls/windows/PreferencesWindow.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/tests/EventLoopWait.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "screens/preferences/PreferencesAdvancedView.h"
#include "screens/preferences/PreferencesControls.h"
#include "screens/preferences/PreferencesLocationsView.h"
#include "screens/preferences/PreferencesServices.h"
#include "screens/preferences/PreferencesSkipListView.h"
#include "screens/preferences/TQPreferencesPresenter.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;

/// The bundle paths of the installed applications the list shows.
QStringList listedBundles()
{
    QStringList paths;
    const auto list = AppsListManager::sharedManager()->getList();
    for (const AppsContainerPtr &item : list->getAppsWithSort(list->displaySortType())) {
        if (!item->isLeftover() && item->getMainBundleDependencyItem())
            paths.append(item->getMainBundleDependencyItem()->getPathOfItem());
    }
    return paths;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

template<typename T>
T *tabOfItem(int item)
{
    const auto toolBar = TQPreferencesPresenter::shared().preferencesWC()->mainView->toolBar();
    return qobject_cast<T *>(toolBar->items().at(item).tabView.data());
}

TEST(PreferencesEndToEndTest, SkipListLocationsAndResetOnTheScannedList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const demo::DemoTree tree =
        startOnDemoTree(dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 16, 400, 1}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    wireOfflineScan();
    wireShell();
    wirePreferences();

    // The window's panels and sheets are answered here; everything else is the program's.
    std::deque<QStringList> panels;
    QList<std::pair<std::shared_ptr<SystemAlert>, SheetCompletion>> sheets;
    PreferencesServices services;
    services.runOpenPanel = [&panels](const PreferencesOpenPanelRequest &) {
        QStringList answer = panels.empty() ? QStringList{} : panels.front();
        if (!panels.empty())
            panels.pop_front();
        return answer;
    };
    services.presentSheet = [&sheets](const std::shared_ptr<SystemAlert> &alert, QWidget *, SheetCompletion completion) {
        sheets.append({alert, std::move(completion)});
    };
    services.setMonitorActivated = [](bool, QWidget *, bool, MonitorTrashActivatorController::Completion) {};
    PreferencesServices::set(services);
    // The main window's part: a rescan when asked.
    int rescans = 0;
    const platform::ObserverToken mainWindow = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::ShowApplicationsAndRescanNotificationName(), {}, [&rescans](const platform::Notification &) { ++rescans; });

    ASSERT_TRUE(rescanUntilFinished(kScanPatienceMs));
    const QStringList before = listedBundles();
    ASSERT_FALSE(before.isEmpty());
    // An application with a privileged helper: its bundle shares the executables group with the
    // helper, so the group stays when the bundle leaves it. Chosen by the tree, not by the list's
    // order, which follows the sizes as they come in.
    QString skipped;
    for (const demo::DemoApp &app : tree.apps) {
        const bool privilegedHelper = std::any_of(app.serviceFiles.cbegin(), app.serviceFiles.cend(), [](const QString &path) {
            return path.contains(QStringLiteral("/Library/PrivilegedHelperTools/"));
        });
        if (app.installed && privilegedHelper && app.suite.isEmpty() && app.knowledgeBaseGroup.isEmpty() && before.contains(app.appPath)) {
            skipped = app.appPath;
            break;
        }
    }
    ASSERT_FALSE(skipped.isEmpty()) << "the demo tree has a listed application with a privileged helper";

    TQPreferencesPresenter::shared().showPreferences(2);
    auto *skipList = tabOfItem<PreferencesSkipListView>(2);
    ASSERT_TRUE(skipList);

    // Skip List: a remains entry, skipped as the list's context menu does it, goes back to the
    // remains list.
    const auto manager = AppsListManager::sharedManager();
    const auto leftovers = manager->getLeftovers()->getAppsWithSort(-1);
    ASSERT_FALSE(leftovers.isEmpty()) << "the demo tree has remains of removed applications";
    const AppsContainerPtr remains = leftovers.first();
    SkipLeftoversManager::shared()->addDomainIdentifier(remains->domainIdentifier(), remains->displayName());
    SkipLeftoversManager::shared()->synchronize();
    manager->removeFromModelAppItem(remains);
    ASSERT_EQ(remains->getList(), manager->getSkipLeftoversList());
    int remainsRow = -1;
    for (int i = 0; i < int(skipList->rows().size()); ++i) {
        const auto *entry = std::get_if<std::shared_ptr<const SkipLeftoverItem>>(&skipList->rows().at(i));
        if (entry && (*entry)->name() == remains->displayName())
            remainsRow = i;
    }
    ASSERT_GE(remainsRow, 0) << "the Remaining Files section lists it";
    skipList->selectRowIndexes({remainsRow});
    skipList->onPressRemoveButton();
    EXPECT_TRUE(SkipLeftoversManager::shared()->skipItems().isEmpty());
    EXPECT_TRUE(spinUntil([&] { return remains->getList() == manager->getLeftovers(); }, 20000)) << "not in the remains again";

    // An application's row goes and comes back.
    skipList->addPathesArrayToSkipList({skipped});
    EXPECT_TRUE(SkipListManager::shared()->contains(skipped));
    // The row goes at once; the entry is then taken back without a turn of the event loop, while
    // the group's release of the bundle still waits on the main queue (as when both changes wait
    // for a scan to end and then run together).
    if (listedBundles().contains(skipped))
        EXPECT_TRUE(spinUntil([&] { return !listedBundles().contains(skipped); }, 20000)) << "still listed";
    const qsizetype row = skipList->pathIndexInList(skipped, false);
    ASSERT_NE(row, PreferencesSkipListView::NotFound);
    skipList->selectRowIndexes({static_cast<int>(row)});
    skipList->onPressRemoveButton();
    EXPECT_FALSE(SkipListManager::shared()->contains(skipped));
    EXPECT_TRUE(spinUntil([&] { return listedBundles().contains(skipped); }, 60000)) << "not listed again";

    // Locations: a folder holding an application, added and rescanned.
    const QString tools = tree.root + QStringLiteral("/Opt/Tools");
    const QString copy = tools + QStringLiteral("/Copied Tool.app");
    ASSERT_TRUE(copyFolder(skipped, copy));
    // An application of its own: another bundle identifier and name.
    const QString info = copy + QStringLiteral("/Contents/Info.plist");
    auto plist = platform::PropertyList::readFile(info);
    ASSERT_TRUE(bool(plist));
    QVariantMap dictionary = plist->toMap();
    dictionary.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.copied-tool"));
    dictionary.insert(QStringLiteral("CFBundleName"), QStringLiteral("Copied Tool"));
    ASSERT_TRUE(bool(platform::PropertyList::writeFile(info, dictionary, platform::PropertyList::Format::Xml)));
    TQPreferencesPresenter::shared().showPreferences(1);
    auto *locations = tabOfItem<PreferencesLocationsView>(1);
    ASSERT_TRUE(locations);
    panels.push_back({tools});
    locations->addLocation();
    EXPECT_TRUE(ScanLocationManager::shared()->getLocations().contains(tools));
    ASSERT_TRUE(spinUntil([&] { return !sheets.isEmpty(); }, 2000)) << "no rescan offer";
    sheets.takeFirst().second(1); // "Rescan"
    EXPECT_EQ(rescans, 1);
    EXPECT_EQ(TQPreferencesPresenter::shared().preferencesWC(), nullptr); // the window closed
    ASSERT_TRUE(rescanUntilFinished(kScanPatienceMs));
    EXPECT_TRUE(listedBundles().contains(copy)) << listedBundles().join(u' ').toStdString();

    // Reset: the locations and the appearance at their defaults.
    AppAppearanceManager::shared().setAppearanceType(AppAppearanceType::dark);
    TQPreferencesPresenter::shared().showPreferences(4);
    auto *advanced = tabOfItem<PreferencesAdvancedView>(6);
    ASSERT_TRUE(advanced);
    advanced->documentView->resetApplicationSettingsAction();
    ASSERT_EQ(sheets.size(), 1);
    sheets.takeFirst().second(1); // "Reset"
    EXPECT_FALSE(ScanLocationManager::shared()->getLocations().contains(tools));
    EXPECT_EQ(ScanLocationManager::shared()->getLocations(), ScanLocationManager::shared()->defaultLocations());
    EXPECT_EQ(AppAppearanceManager::shared().appearanceType(), AppAppearanceType::automatic);
    EXPECT_EQ(rescans, 2);
    saveArtefact(TQPreferencesPresenter::shared().preferencesWC()->window(), QStringLiteral("preferences/end-to-end-advanced"));

    TQPreferencesPresenter::shared().reset();
    PreferencesServices::set({});
    drainEvents();
}

} // namespace
} // namespace purgo::test
