#pragma once

// The start of a program on a demo tree for the end-to-end tests: the tree written, the home
// folder, system root and main bundle pointed at it, and the scan wired without the network.

#include "app/shell/wiring/ScanWiring.h"
#include "apps/list/AppsListManager.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QFile>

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

} // namespace purgo::test
