#pragma once

// The start of a program on a demo tree for the end-to-end tests: the tree written, the home
// folder, system root and main bundle pointed at it, and the scan wired without the network.

#include "programs/purgo/wiring/ScanWiring.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "platform/AdminRunner.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/ScriptLauncher.h"
#include "platform/SystemRoot.h"
#include "platform/tests/EventLoopWait.h"
#include "engine/removal-dock/DockChanger.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace purgo::test {

/// Writes the tree under `root` and makes it the process's system; empty root on failure.
inline demo::DemoTree startOnDemoTree(const QString &root, const demo::DemoOptions &options, QString *error)
{
    demo::DemoTree tree = demo::writeDemoTree(root, options, error);
    if (tree.root.isEmpty())
        return tree;
    qputenv("HOME", QFile::encodeName(tree.home));
    platform::SystemRoot::set(tree.root, tree.home);
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
    return tree;
}

/// The scan as the program wires it, without the knowledge base's update check and promotions.
inline void wireOfflineScan()
{
    ScanWiringOptions offline;
    offline.adjustEnvironment = [](AppsListManager::Environment &environment) {
        environment.checkKnowledgeBaseForUpdates = [] {};
        environment.requestPromotionAutoShow = [] {};
    };
    wireScan(offline);
}

/// The removal's scripts run the stand-ins of "osascript", "defaults" and the administrator
/// runner in `helpersFolder`; no Dock runs.
inline void useRemovalStandIns(const QString &helpersFolder)
{
    platform::ScriptLauncher::setAppleScriptStandInPath(helpersFolder + QStringLiteral("/purgo-osascript"));
    platform::ScriptLauncher::setDefaultsStandInPath(helpersFolder + QStringLiteral("/purgo-defaults"));
    platform::AdminRunner::setRunnerPath(helpersFolder + QStringLiteral("/purgo-root-runner"));
    DockChanger::setRunningDocksSource([] { return QList<RunningDock>{}; });
}

/// One full scan of the shared list manager; true when it finished within `patienceMs`.
inline bool rescanUntilFinished(qint64 patienceMs)
{
    const auto manager = AppsListManager::sharedManager();
    // A scan that still runs (a partial one after a change, say) would swallow the request.
    if (!spinUntil([&] { return !manager->isScanning(); }, patienceMs))
        return false;
    bool finished = false;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::ScanFinishedNotificationName(), QVariant(), [&finished](const platform::Notification &) { finished = true; });
    manager->rescan();
    return spinUntil([&] { return finished && !manager->isScanning(); }, patienceMs);
}

/// Every entry of `list` knows its size.
inline bool allSizesKnown(const AppsListPtr &list)
{
    const QList<AppsContainerPtr> entries = list->getAppsWithSort(-1);
    return std::all_of(entries.cbegin(), entries.cend(), [](const AppsContainerPtr &entry) {
        return !entry->dependenciesContainer() || entry->dependenciesContainer()->isSizeCalculated();
    });
}

/// A few turns of the event loop, for queued blocks and layouts.
inline void drainEvents()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

/// Grabs `view`, after a few turns of the loop, to "artefacts/<name>.png" in the build folder.
inline void saveArtefact(QWidget *view, const QString &name)
{
    drainEvents();
    const QString file = binaryDir() + QStringLiteral("/artefacts/") + name + QStringLiteral(".png");
    QDir().mkpath(QFileInfo(file).absolutePath());
    EXPECT_TRUE(view->grab().toImage().save(file));
}

} // namespace purgo::test
