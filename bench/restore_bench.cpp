// The history's two heavy paths, each against a baseline measured in the same run:
// - a scan of 200 logs of 500 Trash entries each (a quarter of them folders; application
//   "v8.6", so every entry is measured) over a fixture Trash, against parsing each log with
//   QJsonDocument plus two lstat calls per entry (goal: within 2x);
// - a restore of 10,000 files and 5 folders of 2,000 files from the Trash, against rename(2)
//   of the same items (goal: within 2x).
// Prints the best of the rounds and the ratios.
//
//   purgo_bench_restore [--rounds N] [--logs N] [--entries N] [--files N]

#include "bench/BenchTiming.h"
#include "engine/history/log/LogDocuments.h"
#include "engine/history/model/HRLogsScanner.h"
#include "engine/history/restore/HRRestoreOperations.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace purgo;

// Returns the number that follows the first `name` in the arguments: `--logs 50` gives 50. An
// option that is absent, or that stands last with nothing after it, gives `fallback`. Text that is
// not a number gives 0 and not the fallback, because that is what `toInt` returns on failure.
int argument(const QStringList &args, const char *name, int fallback)
{
    const qsizetype at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

// Creates the file or empties an existing one, then writes the text up to its terminating NUL. It
// uses plain system calls because the fixtures need it tens of thousands of times.
void writeBytes(const QByteArray &path, const char *bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)!::write(fd, bytes, std::strlen(bytes));
        ::close(fd);
    }
}


// The fixture's paths as plain strings. Filling them in creates nothing on disk, so each folder
// has to be made before something is written below it.
struct Tree
{
    QString root;
    QString home;
    QString trash;
    QString logs;
};

// Builds the Trash items and logs once, untimed, then times the scanner and the baseline over
// those same files. Returns the best scan time and hands the baseline's best time back through
// `baselineMs`.
double benchScan(const Tree &tree, int logCount, int entriesPerLog, int rounds, double *baselineMs)
{
    // The Trash items and the logs that name them.
    QDir().mkpath(tree.logs);
    QDir().mkpath(tree.home + QStringLiteral("/Documents"));
    QList<QUrl> logFiles;
    for (int l = 0; l < logCount; ++l) {
        QJsonArray moved;
        for (int e = 0; e < entriesPerLog; ++e) {
            // All logs share one flat Trash folder, so the name carries both indexes: entry 7 of
            // log 3 is `l3-e7` and cannot collide with entry 7 of another log.
            const QString name = QStringLiteral("l%1-e%2").arg(l).arg(e);
            const QString inTrash = tree.trash + QLatin1Char('/') + name;
            // Entries 0, 4, 8 and so on become folders with two one-byte files. With 500 entries
            // that makes 125 folders and 375 plain files per log.
            const bool folder = e % 4 == 0;
            quint64 size = 0;
            if (folder) {
                ::mkdir(QFile::encodeName(inTrash).constData(), 0755);
                writeBytes(QFile::encodeName(inTrash + QStringLiteral("/a")), "a");
                writeBytes(QFile::encodeName(inTrash + QStringLiteral("/b")), "b");
            } else {
                writeBytes(QFile::encodeName(inTrash), "x");
            }
            // Asked only after the item and its children are written, so that the log records the
            // size `HRFileManagerImpl` reports for the finished item, or 0 if it reports none.
            size = HRFileManagerImpl().size(QUrl::fromLocalFile(inTrash)).valueOr(0);
            // Size and folder flag are stored as strings, not as JSON numbers or booleans. Nothing
            // is created at the original path, only its parent folder, so the entry exists in the
            // Trash alone.
            moved.append(QJsonObject{{"path in trash", inTrash},
                                     {"original path", tree.home + QStringLiteral("/Documents/") + name},
                                     {"size", QString::number(size)},
                                     {"date_mod", "2025-03-14 09:00:00 GMT+1"},
                                     {"isDirectory", folder ? "1" : "0"}});
        }
        // All entries of a log sit in one group below `changes`. The baseline walks the same
        // nesting by the same key names, so a change of the layout here has to be made there too.
        const QJsonObject log{{"application", "Purgo v8.6 (840)"},
                              {"date", "2025-03-14 09:26:53 GMT+1"},
                              {"changes", QJsonObject{{"com.example.app", QJsonObject{{"moved to trash", moved}}}}}};
        const QString path = tree.logs + QStringLiteral("/log%1.log").arg(l);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(log).toJson(QJsonDocument::Compact));
        // This list serves the baseline only. The scanner is given no paths and has to find the
        // logs by itself, which is why `tree.logs` must be the folder it looks in.
        logFiles << QUrl::fromLocalFile(path);
    }

    HRLogsScannerImpl scanner;
    qint64 sessions = 0;
    double scanMs = 1e300;
    for (int r = 0; r < rounds; ++r) {
        // Timed until the result is handed over; the scan's operation then lets go of the result
        // untimed, and is waited for so that it does not overlap the next round or the baseline.
        scanMs = std::min(scanMs, bench::bestOf(
                                      [&] {
                                          // The main thread blocks here without running an event
                                          // loop, so the scan has to deliver its result without
                                          // needing that loop. `sessions` is written before the
                                          // signal and read after the wait, which keeps the two
                                          // threads from touching it at once.
                                          platform::DispatchSemaphore done;
                                          scanner.scan([&](const HRLogScanningResultPtr &result) {
                                              sessions = result->sessions().size();
                                              done.signal();
                                          });
                                          done.wait();
                                      },
                                      1));
        scanner.internalSerialQ().waitUntilAllOperationsAreFinished();
    }
    // Each log should come back as one session. A different count is only reported, but then the
    // scan did not do the work the baseline is compared with.
    if (sessions != logCount)
        std::fprintf(stderr, "the scan read %lld sessions of %d\n", static_cast<long long>(sessions), logCount);

    *baselineMs = bench::bestOf(
        [&] {
            // Counts the successful `lstat` calls. With the default sizes there are 200,000 calls
            // for 100,000 entries, and about half succeed, since the original paths do not exist.
            qint64 present = 0;
            for (const QUrl &url : logFiles) {
                QFile file(url.toLocalFile());
                file.open(QIODevice::ReadOnly);
                const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
                const QJsonObject changes = root.value(QStringLiteral("changes")).toObject();
                // Iterating a `QJsonObject` this way yields its values, so the application
                // identifiers used as keys are skipped.
                for (const QJsonValue &group : changes) {
                    for (const QJsonValue &entry : group.toObject().value(QStringLiteral("moved to trash")).toArray()) {
                        const QJsonObject o = entry.toObject();
                        struct stat st {};
                        present += ::lstat(QFile::encodeName(o.value(QStringLiteral("path in trash")).toString()).constData(), &st) == 0;
                        present += ::lstat(QFile::encodeName(o.value(QStringLiteral("original path")).toString()).constData(), &st) == 0;
                    }
                }
            }
            if (present == 0)
                std::fprintf(stderr, "nothing found\n");
        },
        rounds);
    return scanMs;
}

// Times the restore of all items and then plain renames of the same items. Every timed pass must
// find them in the Trash, so each one is followed by an untimed move back.
double benchRestore(const Tree &tree, int files, int rounds, double *baselineMs)
{
    const QString trash = tree.trash + QStringLiteral("/restore");
    const QString back = tree.home + QStringLiteral("/Back");
    ::mkdir(QFile::encodeName(tree.trash).constData(), 0700);
    QDir().mkpath(back);
    // The items live directly in the Trash.
    QStringList names;
    // The defaults give 10,005 names to move. The 2,000 files inside each folder travel with it
    // and are never named one by one.
    for (int i = 0; i < files; ++i)
        names << QStringLiteral("f%1").arg(i);
    for (int i = 0; i < 5; ++i)
        names << QStringLiteral("folder%1").arg(i);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(tree.trash + QLatin1Char('/') + name);
        // The prefix tells the two kinds apart: `folder3` matches, while a file such as `f3` does
        // not.
        if (name.startsWith(QLatin1String("folder"))) {
            ::mkdir(path.constData(), 0755);
            for (int k = 0; k < 2000; ++k)
                writeBytes(path + "/x" + QByteArray::number(k), "x");
        } else {
            writeBytes(path, "x");
        }
    }
    Q_UNUSED(trash);
    // With `true` the items go from `Back` to the Trash, with `false` the other way. Both folders
    // lie below the same temporary directory, so a rename needs no copying.
    const auto moveAllBack = [&](bool toTrash) {
        for (const QString &name : names) {
            const QByteArray a = QFile::encodeName(tree.trash + QLatin1Char('/') + name);
            const QByteArray b = QFile::encodeName(back + QLatin1Char('/') + name);
            if (toTrash)
                ::rename(b.constData(), a.constData());
            else
                ::rename(a.constData(), b.constData());
        }
    };

    // Completes each script at once with a default result instead of running it, so that no script
    // time enters the measurement. The runner is set for the whole class and stays until it is
    // reset after the rounds.
    HRRestoreTasks::setRunnerForTesting([](const BashScriptPtr &, HRRestoreTasks::Completion completion) {
        completion(BashTaskExecutionResult{});
    });
    double restoreMs = 1e300;
    for (int r = 0; r < rounds; ++r) {
        // The log objects and the manager are new in each round and are made before the clock
        // starts, so neither their construction nor state from an earlier round is measured.
        QList<HRRemovalLogPtr> items;
        for (const QString &name : names)
            items << std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(back + QLatin1Char('/') + name),
                                                        QUrl::fromLocalFile(tree.trash + QLatin1Char('/') + name), 1);
        auto manager = std::make_shared<HRRestoreOperationManagerImpl>();
        platform::DispatchSemaphore done;
        qint64 failed = -1;
        const double ms = bench::bestOf(
            [&] {
                manager->restore(items, [&](const QList<HRRemovalLogPtr> &, qint64 notRestored) {
                    failed = notRestored;
                    done.signal();
                });
                done.wait();
            },
            1);
        if (failed != 0)
            std::fprintf(stderr, "%lld items were not restored\n", static_cast<long long>(failed));
        restoreMs = std::min(restoreMs, ms);
        // Also needed after the last round, because the rename baseline starts with the items in
        // the Trash.
        moveAllBack(true);
    }
    HRRestoreTasks::setRunnerForTesting({});

    double renameMs = 1e300;
    for (int r = 0; r < rounds; ++r) {
        // `bestOf` gets a single pass here, because the items must be moved back between two
        // passes. A second pass in a row would find nothing left to rename.
        renameMs = std::min(renameMs, bench::bestOf([&] { moveAllBack(false); }, 1));
        moveAllBack(true);
    }
    *baselineMs = renameMs;
    return restoreMs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = argument(args, "--rounds", 3);
    const int logCount = argument(args, "--logs", 200);
    const int entries = argument(args, "--entries", 500);
    const int files = argument(args, "--files", 10000);

    QTemporaryDir dir;
    Tree tree;
    tree.root = dir.path() + QStringLiteral("/root");
    tree.home = tree.root + QStringLiteral("/Users/ann");
    tree.trash = tree.home + QStringLiteral("/.Trash");
    QDir().mkpath(tree.trash);
    QDir().mkpath(tree.home + QStringLiteral("/Library/Application Support"));
    // Comes before the scanner and the restore manager are created, so that they work with the
    // fixture's root and home from the start.
    platform::SystemRoot::set(tree.root, tree.home);
    // The version matches the `v8.6` written into the logs, and the identifier is repeated in the
    // `tree.logs` path below. Change these texts together.
    const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.Purgo-Tri")},
                           {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("8.6")}};
    (void)platform::PropertyList::writeFile(dir.path() + QStringLiteral("/Purgo.app/Contents/Info.plist"), info,
                                            platform::PropertyList::Format::Xml);
    platform::Bundle::setMainBundlePath(dir.path() + QStringLiteral("/Purgo.app"));
    tree.logs = tree.home + QStringLiteral("/Library/Application Support/com.quillory.Purgo-Tri/Removed");

    double jsonMs = 0;
    const double scanMs = benchScan(tree, logCount, entries, rounds, &jsonMs);
    std::printf("scan of %d logs x %d entries: %.0f ms; QJsonDocument + 2 lstat per entry: %.0f ms; ratio %.2f (goal <= 2)\n",
                logCount, entries, scanMs, jsonMs, scanMs / jsonMs);

    double renameMs = 0;
    // The scan's items are still in the Trash at this point, so `--logs` and `--entries` also set
    // how full that folder is during the restore. Their `l0-e0` names do not clash with `f0` or
    // `folder0`.
    const double restoreMs = benchRestore(tree, files, rounds, &renameMs);
    std::printf("restore of %d files and 5 folders of 2000 files: %.0f ms; rename(2): %.0f ms; ratio %.2f (goal <= 2)\n", files,
                restoreMs, renameMs, restoreMs / renameMs);
    // The goals are only printed. A ratio above 2 does not change the exit status.
    return 0;
}
