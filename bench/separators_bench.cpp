// Two measurements on a demo tree of 500 applications and 200,000 files:
//
// 1. Every file name of the home folder through the four name look-ups (full name, full domain,
//    part domain, part name) with the demo's applications and the embedded rule file registered,
//    against lower-casing, splitting and one hash look-up per name. Goal: within 10×.
// 2. The nested-application search of every application bundle, cold (empty cache folder)
//    against `find <bundles> -name Info.plist` (goal: within 1.5×), and warm (goal: at least 10×
//    faster than cold).
//
//   purgo_bench_separators [--root <existing demo root>] [--rounds N]

#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/kb/core/KnowledgeBaseData.h"
#include "engine/kb/core/CachedSubdomainAppsSearcher.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-engine/NameSeparators.h"
#include "platform/Bundle.h"
#include "platform/HostNameSource.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace purgo;

namespace {

// Sorts its own copy and takes the element at half the size, so 5 rounds give the third smallest
// time. The list must hold at least one value, which the lower limit on rounds ensures.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the work once on the calling thread and gives milliseconds with a fraction, so work under a
// millisecond does not round to zero.
double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Registers a node before its children and goes down to the leaves. Called with the root, it
// covers the whole tree as it stands at that moment, so nodes added later need their own
// registration.
void registerLevels(SeparatorByName &separator, const BundleTreeNodePtr &node)
{
    separator.registerRelationWithBundleTree(node);
    for (const BundleTreeNodePtr &child : node->getSubTrees())
        registerLevels(separator, child);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString root;
    int rounds = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--root"))
            root = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
    }

    QTemporaryDir temporary;
    demo::DemoTree tree;
    const demo::DemoOptions options{QStringLiteral("demo"), 500, 200000, 7};
    if (root.isEmpty())
        root = temporary.path() + QStringLiteral("/root");
    QString error;
    // Runs with --root as well, because the steps below take the home folder, the applications and
    // the bundle paths from the returned tree.
    tree = demo::writeDemoTree(root, options, &error);
    if (tree.root.isEmpty()) {
        std::fprintf(stderr, "cannot write the demo tree: %s\n", qPrintable(error));
        return 1;
    }
    platform::SystemRoot::set(root, tree.home);

    // 1. Name look-ups.
    QStringList names;
    // Takes folders and hidden entries as well as files, and does not follow links to folders. The
    // names are gathered before any timing, so the look-ups are measured without disk reads.
    QDirIterator files(tree.home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        names.append(files.fileName());
    }
    QFile document(QStringLiteral(PURGO_KB_DOCUMENT));
    if (!document.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the rule file\n");
        return 1;
    }
    const auto data = KnowledgeBaseData::initWithDocument(document.readAll());
    const auto rootTree = RootTreeNode::make(nullptr, std::make_shared<BundleTreeRules>());
    // Without parsed rule data the separator gets a null pointer in place of the rules. The fixed
    // host name keeps the answers the same on every machine.
    SeparatorByName byName(rootTree, data ? data->separators() : nullptr,
                           std::make_shared<platform::FixedHostNameSource>(QStringLiteral("Demo Mac")));
    byName.doInitContent();
    QSet<QString> appNames;
    for (const demo::DemoApp &demoApp : tree.apps) {
        // Each application is registered under both its executable and its display name, so a file
        // named after either can lead to the same node.
        const auto node = BundleTreeNode::GetTreeWithDomainIdentifier(DomainBundleIdentifier::make(demoApp.bundleIdentifier), rootTree, true);
        byName.registerRelationBetweenBundleTree(node, demoApp.executable);
        byName.registerRelationBetweenBundleTree(node, demoApp.name);
        // Lower-cased once here because the baseline looks up lower-cased names.
        appNames.insert(demoApp.name.toLower());
    }
    // Has to follow the loop above, since it walks only the nodes already in the tree.
    registerLevels(byName, rootTree);
    // Comes after all registrations and before the first look-up, outside the timed part.
    byName.prepareForStartFindAllDependenciesFiles(options.userName);
    const SeparatorByDomain byDomain(rootTree);

    std::vector<double> baseline, lookups;
    qsizetype hits = 0, found = 0;
    for (int round = 0; round < rounds; ++round) {
        baseline.push_back(timed([&] {
            for (const QString &name : std::as_const(names)) {
                const QString lower = name.toLower();
                // The sum is printed later, which keeps the compiler from dropping the work. A
                // name with 3 components that is also an application's name adds 4.
                hits += splitIntoNameComponents(lower).size() + (appNames.contains(lower) ? 1 : 0);
            }
        }));
        lookups.push_back(timed([&] {
            for (const QString &name : std::as_const(names)) {
                // All four look-ups run for each name, even after one has matched, so the cost
                // does not depend on early hits. One name adds between 0 and 4 to the total.
                found += byName.findTreeNodeUsingFullNameSearch(name) ? 1 : 0;
                found += byDomain.findTreeNodeUsingFullDomainSearch(name) ? 1 : 0;
                found += byDomain.findTreeNodeUsingPartDomainSearchForItemWithName(name) ? 1 : 0;
                found += byName.findTreeNodesUsingPartNameSearch(name) ? 1 : 0;
            }
        }));
    }
    const double baseMs = median(baseline), lookMs = median(lookups);
    // Both totals grow over all rounds, so they are divided to give one round's figure. With 3
    // rounds, 30,000 answers print as 10,000.
    std::printf("file names: %lld; answers per round: %lld (baseline work %lld)\n", qlonglong(names.size()),
                qlonglong(found / rounds), qlonglong(hits / rounds));
    std::printf("baseline (lower-case, split, one hash look-up): %.0f ms (median of %d)\n", baseMs, rounds);
    std::printf("four name look-ups:                            %.0f ms, ratio %.2f (goal <= 10)\n", lookMs, lookMs / baseMs);

    // 2. Nested applications, cold and warm.
    struct Target
    {
        QString path, identifier, version;
    };
    std::vector<Target> targets;
    for (const QString &bundlePath : std::as_const(tree.applicationBundles)) {
        const auto bundle = platform::Bundle::atPath(bundlePath);
        // Bundles that cannot be read or have no identifier are left out here, and thereby out of
        // the find run too, so both sides cover the same bundles.
        if (!bundle || bundle->bundleIdentifier().isEmpty())
            continue;
        // The short version comes first, then the bundle version, then a fixed word, so the
        // version handed to the searcher is not empty.
        QString version = bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString();
        if (version.isEmpty())
            version = bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString();
        targets.push_back({bundlePath, bundle->bundleIdentifier().toLower(), version.isEmpty() ? QStringLiteral("Undefined_version") : version});
    }
    QStringList bundles;
    for (const Target &target : targets)
        bundles.append(target.path);
    // Searches just the target bundles. Its output is read and discarded inside the timed call, so
    // the cost of passing it through the pipe counts.
    const auto runFind = [&] {
        QProcess find;
        find.start(QStringLiteral("find"), bundles + QStringList{QStringLiteral("-name"), QStringLiteral("Info.plist")});
        find.waitForFinished(-1);
        (void)find.readAllStandardOutput();
    };
    // An untimed first run fills the system's file caches. Cold below therefore means an empty
    // cache folder, not an unread disk.
    runFind();
    std::vector<double> findTimes, cold, warm;
    qsizetype nested = 0;
    for (int round = 0; round < rounds; ++round) {
        findTimes.push_back(timed(runFind));
        // A new folder per round makes each cold pass start empty. It is declared before the
        // searcher, so it is removed only after the searcher is gone.
        QTemporaryDir cacheDir;
        const CachedSubdomainAppsSearcher searcher(cacheDir.filePath(QStringLiteral("cache")));
        cold.push_back(timed([&] {
            for (const Target &target : targets)
                nested += searcher.searchSubdomainApps(target.path, target.identifier, target.version).size();
        }));
        // Repeats the cold pass with the same searcher and the same arguments, so what that pass
        // cached can answer. Changing any argument between the two would spoil the comparison.
        warm.push_back(timed([&] {
            for (const Target &target : targets)
                nested += searcher.searchSubdomainApps(target.path, target.identifier, target.version).size();
        }));
    }
    const double findMs = median(findTimes), coldMs = median(cold), warmMs = median(warm);
    // Cold and warm passes add to the same total, hence twice the rounds. With 3 rounds the sum is
    // divided by 6.
    std::printf("bundles: %d, nested identifiers per pass: %lld\n", int(targets.size()), qlonglong(nested / (2 * rounds)));
    std::printf("find -name Info.plist: %.0f ms\n", findMs);
    std::printf("nested search, cold:   %.0f ms, ratio to find %.2f (goal <= 1.5)\n", coldMs, coldMs / findMs);
    // The division is the other way round from the line above, so larger is better: 300 ms cold
    // and 20 ms warm print as 15.0.
    std::printf("nested search, warm:   %.0f ms, %.1f times faster than cold (goal >= 10)\n", warmMs, coldMs / warmMs);
    return 0;
}
