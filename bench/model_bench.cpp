// Builds the dependency model of a demo tree of 500 applications and 200,000 files: every file
// item of an application's service files attached to the bundle-tree node of its application's
// domain and, through the item generator, to the application's dependency list. The same paths
// go into a path prefix tree and a hash map in the same run; the ratio is the figure (goal
// within 5×). Also times the search of the domains named inside file names (50,000 names
// against 5,000 domains) and reports the peak memory.
//
//   purgo_bench_model [--root <existing demo root>] [--rounds N]
//
// Without --root a demo tree is written to a temporary folder first and removed at the end.

#include "engine/apps-model/BaseAppItem.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The dependency group of a service file by the Library folder that holds it.
std::int32_t groupTypeOfPath(const QString &path)
{
    if (path.contains(QLatin1String("/Library/Caches/")))
        return 8;
    if (path.contains(QLatin1String("/Library/Preferences/")))
        return 10;
    if (path.contains(QLatin1String("/Library/Containers/")))
        return 9;
    if (path.contains(QLatin1String("/Library/Logs/")))
        return 11;
    if (path.contains(QLatin1String("/Library/Cookies/")))
        return 12;
    if (path.contains(QLatin1String("/Library/Application Support/")))
        return 3;
    return 6;
}

struct App
{
    QString bundleIdentifier;
    QStringList serviceFiles;
};

// Every application of the demo manifest with its service files.
std::vector<App> readManifest(const QString &root)
{
    QFile file(root + QStringLiteral("/demo-manifest.json"));
    std::vector<App> apps;
    if (!file.open(QIODevice::ReadOnly))
        return apps;
    const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue &value : manifest.value(QStringLiteral("applications")).toArray()) {
        const QJsonObject object = value.toObject();
        App app;
        app.bundleIdentifier = object.value(QStringLiteral("bundleIdentifier")).toString();
        for (const QJsonValue &path : object.value(QStringLiteral("serviceFiles")).toArray())
            app.serviceFiles.append(path.toString());
        apps.push_back(app);
    }
    return apps;
}

struct Entry
{
    int app;
    purgo::DepFileItemPtr item;
};

void collect(const purgo::FileItemPtr &fileItem, int app, std::vector<Entry> &entries)
{
    entries.push_back({app, purgo::DepFileItem::make(fileItem, groupTypeOfPath(fileItem->buildFullPath()))});
    if (const purgo::FileItemChildren children = fileItem->getChildren()) {
        for (const purgo::FileItemPtr &child : *children)
            collect(child, app, entries);
    }
}

// The file items of every service file, parents before their contents.
std::vector<Entry> prepareEntries(const std::vector<App> &apps)
{
    std::vector<Entry> entries;
    for (int app = 0; app < int(apps.size()); ++app) {
        for (const QString &path : apps[std::size_t(app)].serviceFiles) {
            if (const purgo::FileItemPtr tree = purgo::FileItem::createTreeForPath(path, -1, nullptr))
                collect(tree, app, entries);
        }
    }
    return entries;
}

std::shared_ptr<const purgo::BundleTreeRules> plainRules()
{
    auto rules = std::make_shared<purgo::BundleTreeRules>();
    rules->isSystemDomainIdentifier = [](const purgo::DomainIdentifierPtr &) { return false; };
    rules->isActuallySystemDomainIdentifier = [](const purgo::DomainIdentifierPtr &) { return false; };
    rules->displaysSystemApplications = [] { return false; };
    rules->knowledgeBaseSystemDomain = [](const purgo::DomainIdentifierPtr &, bool parent) { return parent; };
    return rules;
}

struct ModelRun
{
    double ms = 0;
    qint64 listed = 0;
};

// Attaches every entry to its domain's node and lists it for its application; the groups'
// registrations on the main queue are part of the work.
ModelRun buildModel(const std::vector<App> &apps, const std::vector<Entry> &entries)
{
    purgo::AppDependencyItemGenerator::GetInstance()->clearCache();
    for (const Entry &entry : entries)
        entry.item->prepareForReseparate();
    std::vector<purgo::BaseAppItemPtr> items;
    std::vector<purgo::DomainIdentifierPtr> identifiers;
    for (const App &app : apps) {
        identifiers.push_back(purgo::DomainBundleIdentifier::make(app.bundleIdentifier));
        items.push_back(purgo::BaseAppItem::make(identifiers.back()));
    }
    const auto root = purgo::RootTreeNode::make(nullptr, plainRules());

    QElapsedTimer timer;
    timer.start();
    for (const Entry &entry : entries) {
        const std::size_t app = std::size_t(entry.app);
        const purgo::BundleTreeNodePtr node = purgo::BundleTreeNode::GetTreeWithDomainIdentifier(identifiers[app], root, true);
        entry.item->addToBundleTreeNode(node, purgo::SeparatorType::ExplicitDomain);
        items[app]->dependenciesContainer()->addFileItem(entry.item);
    }
    QCoreApplication::sendPostedEvents();
    ModelRun run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    for (const purgo::BaseAppItemPtr &item : items)
        run.listed += item->getDependencies()->getTotalCountOfDependencies();
    return run;
}

// The same paths into a path prefix tree and a hash map.
double buildPlainContainers(const std::vector<Entry> &entries)
{
    QElapsedTimer timer;
    timer.start();
    purgo::BundleFilePathPrefixTree tree;
    QHash<QString, purgo::DepFileItemPtr> map;
    for (const Entry &entry : entries) {
        const QString path = entry.item->getPath();
        tree.addPath(path);
        map.insert(path, entry.item);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QString root;
    int rounds = 3;
    const QStringList args = application.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--root"))
            root = args[i + 1];
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
    }

    QTemporaryDir temporary;
    if (root.isEmpty()) {
        root = temporary.path() + QStringLiteral("/root");
        QElapsedTimer timer;
        timer.start();
        QString error;
        const auto tree = purgo::demo::writeDemoTree(root, purgo::demo::DemoOptions{QStringLiteral("demo"), 500, 200000, 7}, &error);
        if (tree.root.isEmpty()) {
            std::fprintf(stderr, "cannot write the demo tree: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("demo tree: %d files written in %.1f s\n", tree.filesWritten, double(timer.elapsed()) / 1000);
    }
    purgo::platform::SystemRoot::set(root, root + QStringLiteral("/Users/demo"));
    // No scan runs and no size calculation starts: the model alone is timed.
    purgo::DependencyModelServices::setItemSelectionChangedPoster([] {});

    const std::vector<App> apps = readManifest(root);
    if (apps.empty()) {
        std::fprintf(stderr, "no demo manifest under %s\n", qPrintable(root));
        return 1;
    }
    const std::vector<Entry> entries = prepareEntries(apps);
    const qint64 peakBefore = statusKb("VmHWM");

    std::vector<double> modelTimes, plainTimes;
    qint64 listed = 0;
    for (int round = 0; round < rounds; ++round) {
        plainTimes.push_back(buildPlainContainers(entries));
        const ModelRun run = buildModel(apps, entries);
        modelTimes.push_back(run.ms);
        listed = run.listed;
    }
    const qint64 peakAfter = statusKb("VmHWM");

    // Names against domains: 5,000 domains of 100 vendors; of 50,000 names, 60% name a domain.
    const auto searchRoot = purgo::RootTreeNode::make(nullptr, plainRules());
    for (int vendor = 0; vendor < 100; ++vendor) {
        for (int appIndex = 0; appIndex < 50; ++appIndex) {
            (void)purgo::BundleTreeNode::GetTreeWithDomainIdentifier(
                purgo::DomainBundleIdentifier::make(QStringLiteral("com.vendor%1.app%2").arg(vendor).arg(appIndex)), searchRoot, true);
        }
    }
    QRandomGenerator random(7);
    QStringList names;
    for (int n = 0; n < 50000; ++n) {
        if (random.bounded(100) < 60)
            names.append(QStringLiteral("com.vendor%1.app%2.%3.plist").arg(random.bounded(100)).arg(random.bounded(50)).arg(n));
        else
            names.append(QStringLiteral("Cache_%1 %2.db").arg(n).arg(random.bounded(100000)));
    }
    std::vector<double> searchTimes;
    qint64 found = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        found = 0;
        for (const QString &name : names)
            found += qint64(searchRoot->findSubBundleTreesThatInString(name).size());
        searchTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double modelMs = median(modelTimes);
    const double plainMs = median(plainTimes);
    std::printf("applications: %zu; file items: %zu; listed items after the overlap rules: %lld\n", apps.size(),
                entries.size(), static_cast<long long>(listed));
    std::printf("model (tree nodes, items, lists): median %.1f ms over %d rounds\n", modelMs, rounds);
    std::printf("prefix tree + hash map:            median %.1f ms over %d rounds\n", plainMs, rounds);
    std::printf("ratio model/plain: %.2f (goal <= 5)\n", modelMs / plainMs);
    std::printf("names inside strings: 50,000 names, 5,000 domains, %lld nodes found: median %.1f ms (%.2f us per name)\n",
                static_cast<long long>(found), median(searchTimes), median(searchTimes) * 1000.0 / 50000.0);
    std::printf("peak RSS: %.1f MiB with the file items prepared, %.1f MiB after the model runs\n", double(peakBefore) / 1024,
                double(peakAfter) / 1024);
    return 0;
}
