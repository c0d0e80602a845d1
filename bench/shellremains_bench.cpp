// The quick remains of 500 bundles over a home whose "Library/LaunchAgents" and
// "Library/Application Support/CrashReporter" hold 5,000 entries each (a tenth of them folders
// with files inside), against the same eleven lstat calls and two name listings per bundle done
// plainly, in the same run. Sizes are not measured (the size service is a no-op here). Goal: at
// most 2× the plain work. The entries' folders are never opened: the listing reads names only,
// which the bench checks by counting every folder the search opens (opendir is interposed).
//
//   purgo_bench_shellremains [--rounds N]

#include "engine/shell-core/SimpleRemainsInfo.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "bench/BenchTiming.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {
// Both are changed by the opendir below, which serves the whole process. Atomic counters stay
// right if folders are opened from several threads.
std::atomic<int> g_opened{0};
std::atomic<int> g_openedInsideEntries{0};
} // namespace

// Counts the folders opened while the search runs, and those below the listed folders' entries.
extern "C" DIR *opendir(const char *name)
{
    using Real = DIR *(*)(const char *);
    // RTLD_NEXT finds the library's own opendir behind this one. A plain call by name would come
    // back here and recurse without end. The static keeps the look-up to a single time.
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "opendir"));
    ++g_opened;
    const QByteArray path(name);
    // The closing slash tells an entry from the listed folder itself. Opening ".../LaunchAgents"
    // does not count, while ".../LaunchAgents/com.vendor0.agent.plist" does.
    if ((path.contains("/LaunchAgents/") || path.contains("/CrashReporter/")))
        ++g_openedInsideEntries;
    return real(name);
}

namespace {

constexpr int kBundles = 500;
constexpr int kEntries = 5000;

// Paths relative to the home folder, where %1 stands for the bundle identifier and %2 for the
// executable name. Each one costs the plain work one lstat per bundle.
const char *const kFixedPlaces[] = {
    "Library/Caches/%1", "Library/Saved Application State/%1.savedState", "Library/Preferences/%1.plist",
    "Library/Preferences/%2", "Library/Logs/%2.log", "Library/Cookies/%1.cookies", "Library/Containers/%1",
    "Library/Application Support/Caches/com.apple.helpd/Generated/%1.help",
    "Library/Application Support/Caches/com.apple.helpd/SDMHelpData/Other/English/HelpSDMIndexFile/%1.help",
    "Library/Application Support/Growl/Tickets/%2.growlTicket", "Library/Application Support/%2"};

// Creates the missing parent folders and then an empty file. Passing a path with one more
// component thus turns the part before it into a folder.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    (void)file.open(QIODevice::WriteOnly);
}

// Counts what readdir returns, including "." and ".." where the file system reports them, so 5,000
// entries give 5,002. A folder that cannot be opened gives 0.
int listNames(const QString &folder)
{
    int count = 0;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (::readdir(dir))
            ++count;
        ::closedir(dir);
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 5;
    const QStringList args = app.arguments();
    if (const int i = int(args.indexOf(QStringLiteral("--rounds"))); i >= 0 && i + 1 < args.size())
        rounds = std::max(1, args[i + 1].toInt());

    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("Users/bench"));
    purgo::platform::SystemRoot::set(dir.path(), home);
    for (int i = 0; i < kEntries; ++i) {
        // The numbers match those of the bundles made below. Bundle 7 has the identifier
        // com.vendor7 and the executable Tool7, so entries 0 to 499 carry a bundle's name and the
        // rest belong to none.
        const QString agent = home + QStringLiteral("/Library/LaunchAgents/com.vendor%1.agent.plist").arg(i);
        const QString report = home + QStringLiteral("/Library/Application Support/CrashReporter/Tool%1_2024.plist").arg(i);
        // Every tenth entry becomes a folder of the same name holding one file, which gives 500
        // folders in each list. Opening one of them is what the second counter notices.
        if (i % 10 == 0) {
            touch(agent + QStringLiteral("/inside"));
            touch(report + QStringLiteral("/inside"));
        } else {
            touch(agent);
            touch(report);
        }
    }
    QList<purgo::platform::BundlePtr> bundles;
    for (int i = 0; i < kBundles; ++i) {
        const QString path = dir.filePath(QStringLiteral("Applications/App%1.app").arg(i));
        (void)purgo::platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                       QVariantMap{{"CFBundleIdentifier", QStringLiteral("com.vendor%1").arg(i)},
                                                                   {"CFBundleExecutable", QStringLiteral("Tool%1").arg(i)}},
                                                       purgo::platform::PropertyList::Format::Xml);
        // The file makes the bundle's cache folder exist, so the first of the fixed places is
        // found for each bundle.
        touch(home + QStringLiteral("/Library/Caches/com.vendor%1/x").arg(i));
        bundles << purgo::platform::Bundle::atPath(path);
    }

    // The setup above may open folders itself, so counting starts afresh just before the search.
    g_opened = 0;
    g_openedInsideEntries = 0;
    int found = 0;
    const double quick = purgo::bench::bestOf([&] {
        // Reset on each pass, so the printed number is that of one pass and not a sum.
        found = 0;
        for (const auto &bundle : bundles) {
            // The callback does nothing, which keeps size measuring out of the time.
            const auto info = purgo::SimpleRemainsInfo::make(bundle, {}, [](const auto &) {});
            QList<purgo::PathForRemovePtr> paths;
            info->addRemoveObjectPathsToArray(paths);
            found += int(paths.size());
        }
    }, rounds);
    // Copied before the plain work starts, because listNames also goes through the counting
    // opendir and would add to the totals.
    const int openedBySearch = g_opened;
    const int openedInside = g_openedInsideEntries;

    int listed = 0;
    const double plain = purgo::bench::bestOf([&] {
        listed = 0;
        for (const auto &bundle : bundles) {
            const QString id = bundle->bundleIdentifier();
            const QString name = bundle->infoDictionary().value(QStringLiteral("CFBundleExecutable")).toString();
            for (const char *place : kFixedPlaces) {
                struct stat info = {};
                // Replaces the exact markers rather than using arg, which fills the lowest number
                // present. With arg, a pattern holding only %2 would receive the identifier
                // instead of the name.
                const QString path =
                    home + QLatin1Char('/') + QString::fromLatin1(place).replace(QLatin1String("%1"), id).replace(QLatin1String("%2"), name);
                listed += ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? 1 : 0;
            }
            // Both folders are listed again for each bundle, with nothing kept between bundles.
            // With one lstat hit and 5,002 names per folder, a bundle adds 10,005.
            listed += listNames(home + QStringLiteral("/Library/LaunchAgents"));
            listed += listNames(home + QStringLiteral("/Library/Application Support/CrashReporter"));
        }
    }, rounds);

    // The two counts measure different things, removal paths against names and hits, so they are
    // not expected to agree.
    std::printf("bundles %d, entries per listed folder %d, paths found %d (plain work count %d)\n", kBundles, kEntries,
                found, listed);
    std::printf("quick remains %.1f ms, plain lstat+listing %.1f ms, ratio %.2f (goal <= 2.00)\n", quick, plain,
                quick / plain);
    // Whole-number division drops any remainder. With 5 rounds, 5,000 opened folders over 2,500
    // bundle visits print as 2 per bundle.
    std::printf("folders opened by the search: %d over %d rounds (%d per bundle), of them inside the listed "
                "folders' entries: %d\n",
                openedBySearch, rounds, openedBySearch / (rounds * kBundles), openedInside);
    purgo::platform::SystemRoot::reset();
    // Only an opened entry folder makes the run fail. The time ratio is printed but does not
    // affect the exit code.
    return openedInside == 0 ? 0 : 1;
}
