// The browser-extension scans against plain code doing the same reads, in one run.
//
// 1. Chrome with 20 profiles of 150 extensions each (a third named through their default
//    locale's message catalogue, a third with an icon, every other one with its local settings
//    folder): the Chromium scan of every profile as the browser scanner runs it (profiles, sync
//    states, manifests, names, icons and the folders of each extension), against a plain walk of
//    the same "Extensions" folders that parses every manifest and catalogue with QJsonDocument
//    (goal within 2x).
// 2. A whole refresh of the seven extension groups (`refreshGroupsWithCompletion`) on a demo tree
//    of 500 applications, browsers included: its time alone.
//
//   purgo_bench_browsers [--rounds N]

#include "BenchTiming.h"
#include "engine/extensions/browsers/BrowserScanners.h"
#include "engine/extensions/browsers/ChromiumExtensions.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "tools/demo-root/DemoTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <cstdio>

using namespace purgo::extensions;
namespace platform = purgo::platform;
namespace bench = purgo::bench;

namespace {

// Writes a Chrome tree into a temporary folder, times two readers over it, then times a whole
// refresh on a second tree. writeChrome lays out the profiles and lists them in "Local State";
// plainWalk takes its profile names from that file, while chromiumScan takes no path and depends
// on the root given to SystemRoot. That root is shared state: main points it at the Chrome tree
// first and at the demo tree later, so the Chromium timings must be finished before the switch.
// The record and manifest counts are printed together, so a difference in coverage shows.
constexpr int kProfiles = 20;
// Must not exceed 1000: identifiers are numbered p * 1000 + e + 1, so extension 1000 of profile 0
// would get the number of extension 0 of profile 1.
constexpr int kExtensions = 150;

void writeWhole(const QString &path, const QByteArray &data)
{
    // QFile creates a missing file but not its missing folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

/// A 32-letter identifier of letters "a" to "p" for a number.
QString identifierOf(int number)
{
    QString id;
    for (int i = 0; i < 32; ++i) {
        id.append(QChar(u'a' + (number & 0xf)));
        // Rotates a 31-bit value right by four bits; shifting by 27 keeps the sign bit clear. The
        // first eight letters cover all 31 bits, so different numbers give different identifiers:
        // 1 gives "baaaaaai" and so on.
        number = (number >> 4) | ((number & 0xf) << 27);
    }
    return id;
}

QByteArray pngBytes()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

void writeChrome(const QString &home)
{
    const QString chrome = home + QStringLiteral("/Library/Application Support/Google/Chrome");
    QJsonObject cache;
    for (int p = 0; p < kProfiles; ++p) {
        const QString name = p == 0 ? QStringLiteral("Default") : QStringLiteral("Profile %1").arg(p);
        cache.insert(name, QJsonObject{{QStringLiteral("name"), name}});
        const QString profile = chrome + QLatin1Char('/') + name;
        writeWhole(profile + QStringLiteral("/Preferences"), R"({"browser":{"window_placement":{}},"extensions":{"settings":{}}})");
        for (int e = 0; e < kExtensions; ++e) {
            const QString id = identifierOf(p * 1000 + e + 1);
            // The folder name carries a "_0" suffix that the manifest's version lacks: extension 7
            // lies in "1.7.0_0" and declares "1.7.0".
            const QString version = profile + QStringLiteral("/Extensions/") + id + QStringLiteral("/1.%1.0_0").arg(e);
            QJsonObject manifest{{QStringLiteral("version"), QStringLiteral("1.%1.0").arg(e)}, {QStringLiteral("manifest_version"), 3},
                                 {QStringLiteral("description"), QStringLiteral("An extension of the benchmark with a longer text.")}};
            // The remainders by 3 and by 2 combine freely, so catalogue names, icons and plain
            // names each occur with and without a settings folder: 0 has a catalogue and settings,
            // 3 a catalogue alone, 4 icons and settings, 5 none of them.
            if (e % 3 == 0) {
                manifest.insert(QStringLiteral("name"), QStringLiteral("__MSG_appName__"));
                manifest.insert(QStringLiteral("default_locale"), QStringLiteral("en"));
                QJsonObject messages;
                for (int m = 0; m < 40; ++m)
                    messages.insert(QStringLiteral("message%1").arg(m), QJsonObject{{QStringLiteral("message"), QStringLiteral("Text %1").arg(m)}});
                messages.insert(QStringLiteral("appName"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Extension %1").arg(e)}});
                writeWhole(version + QStringLiteral("/_locales/en/messages.json"), QJsonDocument(messages).toJson());
            } else {
                manifest.insert(QStringLiteral("name"), QStringLiteral("Extension %1").arg(e));
            }
            if (e % 3 == 1) {
                manifest.insert(QStringLiteral("icons"), QJsonObject{{QStringLiteral("16"), QStringLiteral("icons/16.png")},
                                                                     {QStringLiteral("128"), QStringLiteral("icons/128.png")}});
                writeWhole(version + QStringLiteral("/icons/16.png"), pngBytes());
                writeWhole(version + QStringLiteral("/icons/128.png"), pngBytes());
            }
            writeWhole(version + QStringLiteral("/manifest.json"), QJsonDocument(manifest).toJson());
            if (e % 2 == 0)
                writeWhole(profile + QStringLiteral("/Local Extension Settings/") + id + QStringLiteral("/000003.log"), "log");
        }
    }
    // Written last, because the cache is complete only after the loop has added each profile's
    // name.
    writeWhole(chrome + QStringLiteral("/Local State"),
               QJsonDocument(QJsonObject{{QStringLiteral("profile"), QJsonObject{{QStringLiteral("info_cache"), cache}}}}).toJson());
}

/// The scanner's own work on its queue: every profile's scan, each record counted.
int chromiumScan()
{
    int records = 0;
    // A new scanner is made on each call, so its construction and the listing of its profiles fall
    // inside the timed round.
    ChromePluginScanner scanner({}, nullptr);
    for (const auto &profile : scanner.v8Scanners())
        profile->scanWithActionOnFoundItem([&records](const V8ScanResultExtras &) { ++records; });
    return records;
}

/// The same manifests and catalogues read plainly.
int plainWalk(const QString &home)
{
    int manifests = 0;
    const QString chrome = home + QStringLiteral("/Library/Application Support/Google/Chrome");
    // A "Local State" that cannot be opened gives an empty object, hence no profiles and a result
    // of 0.
    const QJsonObject state = QJsonDocument::fromJson([&] {
        QFile f(chrome + QStringLiteral("/Local State"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }()).object();
    for (const QString &profile : state.value(QStringLiteral("profile")).toObject().value(QStringLiteral("info_cache")).toObject().keys()) {
        // The name filter applies to files, so the walk still descends through the identifier and
        // version folders to reach each manifest.
        QDirIterator it(chrome + QLatin1Char('/') + profile + QStringLiteral("/Extensions"), {QStringLiteral("manifest.json")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
            // The "en" path can be fixed because writeChrome writes no other locale. The parsed
            // catalogue is dropped: reading and parsing it is the cost to be measured.
            if (manifest.value(QStringLiteral("default_locale")).isString()) {
                QFile messages(QFileInfo(file.fileName()).path() + QStringLiteral("/_locales/en/messages.json"));
                if (messages.open(QIODevice::ReadOnly))
                    (void)QJsonDocument::fromJson(messages.readAll()).object();
            }
            ++manifests;
        }
    }
    return manifests;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    const QStringList args = app.arguments();
    // The bound guarantees that a value follows the option, so a trailing "--rounds" keeps the
    // default of 3. Text that is not a number converts to 0 and is raised to 1.
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());

    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/Users/bench");
    // Has to come before the scan, which finds the Chrome folders through this root.
    platform::SystemRoot::set(dir.path(), home);
    QElapsedTimer writing;
    writing.start();
    writeChrome(home);
    std::printf("Chrome profiles written in %.1f s\n", double(writing.elapsed()) / 1000);

    int records = 0;
    int manifests = 0;
    // Each round assigns its count instead of adding to it, so the printed number belongs to one
    // round.
    const double ours = bench::bestOf([&] { records = chromiumScan(); }, rounds);
    const double plain = bench::bestOf([&] { manifests = plainWalk(home); }, rounds);
    // 30 ms against 20 ms prints as 1.50x. The goal is reported here but does not affect the exit
    // status.
    std::printf("Chromium scan of %d profiles: %.1f ms for %d extensions; plain walk and JSON reads: %.1f ms (%d manifests); "
                "ratio %.2fx (goal within 2x)\n",
                kProfiles, ours, records, plain, manifests, ours / plain);

    // The whole refresh on a demo tree of 500 applications, browsers included.
    QTemporaryDir demoDir;
    purgo::demo::DemoOptions options;
    options.applications = 500;
    options.files = 20000;
    const purgo::demo::DemoTree tree = purgo::demo::writeDemoTree(demoDir.path(), options);
    if (tree.root.isEmpty())
        return 1;
    platform::SystemRoot::set(tree.root, tree.home);
    platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.browsers-bench"));
    ExtModelServices::setBrowserScannerFactory([](const std::shared_ptr<BrowserPluginsExtGroup> &group) {
        return std::make_shared<GlobalBrowserPluginScanner>(group);
    });
    // With a calculator that does nothing, the refresh time contains no size calculation made
    // through this service.
    ExtModelServices::setSizeCalculator([](const auto &) {});
    // One manager serves all rounds, so the later rounds refresh groups that have been filled
    // before; prepareForFutureRefresh is called ahead of each refresh.
    const auto manager = ExtManager::make();
    qint64 items = 0;
    const double refresh = bench::bestOf([&] {
        manager->prepareForFutureRefresh();
        bool done = false;
        manager->refreshGroupsWithCompletion([&done] { done = true; });
        // Events are processed while waiting, so a completion delivered through this thread's
        // event loop can arrive; a blocking wait would hold it back. Without WaitForMoreEvents the
        // call returns when nothing is pending, so the loop spins rather than sleeps.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Cleared in each round, otherwise three rounds would report three times the items.
        items = 0;
        for (const auto &group : manager->groups()->allGroupsIncludeHidden())
            items += qint64(group->allItems().size());
    }, rounds);
    std::printf("refresh of all extension groups on %d applications: %.1f ms for %lld items\n", options.applications, refresh,
                static_cast<long long>(items));
    return 0;
}
