#pragma once

// What the benchmarks over a scanned demo tree share: a scripted separation engine that replays
// the demo tree's manifest, and the list manager's environment that runs it with the side work
// (signatures, knowledge base, side scans) left out.

#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/DependenciesTreeSeparatorDelegate.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"
#include "tools/demo-root/DemoTree.h"

#include <vector>

namespace purgo::bench {

/// The demo manifest as the separation engine reports it.
inline void replayDemoScan(const demo::DemoTree &tree, const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate)
{
    for (const demo::DemoApp &app : tree.apps) {
        const DomainIdentifierPtr id = DomainBundleIdentifier::make(app.bundleIdentifier);
        if (app.installed) {
            if (const FileItemPtr bundle = FileItem::createTreeForPath(app.appPath, 0, nullptr))
                if (const auto item = BundleDepFileItem::CreateFromFileItem(bundle, 0))
                    delegate->foundAppInfo(item, id, true);
        }
        std::vector<DepFileItemPtr> files;
        for (const QString &path : app.serviceFiles)
            if (const FileItemPtr file = FileItem::createTreeForPath(path, -1, nullptr))
                files.push_back(DepFileItem::make(file, 3));
        platform::DispatchGroup group;
        delegate->foundDependendencies(files, id, false, group);
        group.wait(10000);
    }
    delegate->onDependenciesTreeSeparatorComplete();
}

/// The environment of a list manager whose scans replay `tree` (which must outlive it).
inline AppsListManager::Environment scriptedScanEnvironment(const demo::DemoTree &tree)
{
    AppsListManager::Environment env;
    env.sizeCalculation = SizeCalculation::make();
    // Signature checks are not part of the measurements.
    env.securityInfo = std::make_shared<AppSecurityInfoManager>(
        nullptr, std::make_shared<AppsNotarizationStateManager>([](const QStringList &, const QString &) { return false; }));
    env.steamRealAppBundlePath = [](const QString &) { return std::optional<QString>(); };
    env.startSeparation = [&tree](const QStringList &, const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate,
                                  const platform::DispatchQueue &) { replayDemoScan(tree, delegate); };
    env.checkKnowledgeBaseForUpdates = [] {};
    env.hideDomainIdentifier = [](const DomainIdentifierPtr &) { return false; };
    env.hideInRemainsDomainIdentifier = [](const DomainIdentifierPtr &) { return false; };
    env.skipUniqueIdentifiers = [] { return QStringList(); };
    env.startSideScans = [] {};
    env.scanGuardStarted = [] {};
    env.sessionLoginItems = [] { return QList<SessionLoginItemRecord>(); };
    env.logScanStatus = [](const QString &) {};
    return env;
}

} // namespace purgo::bench
