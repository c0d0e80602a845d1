// The real-data measure of the remains separation: the facts of real applications read from the
// public cask repository (tools/demo-root/data/cask-facts.json) laid out as a new user's disk
// would hold them, half of the casks deleted by the seed, scanned by the program's own
// applications list (purgo-scan-demo in a child process, as the main window's list and Remaining
// Files are filled) and judged: the five figures, then every miss and every wrong file by its
// kind. The scan runs several times, each on a freshly written copy of the same tree: in processes
// of their own with Qt's hash seed left random (QT_HASH_SEED unset), as the program runs it, and
// with every piece of the scan one after another on one processor; whether every run gave the
// same lists, byte for byte, is printed with the first difference. It exits 1 when a goal is
// missed (any file given to the wrong installed application, offered as remains or given to an
// installed one; either recall below 85 %; more than 5 % of the installed applications' own files
// only uncertain) or when two runs gave different lists: the suite runs it on each scored set
// (the tests RealApplications.*).
//
//   purgo_bench_casks [--seed N] [--runs N] [--one-processor N] [--examples N] [--facts FILE] [--keep <folder>]
//
// --runs: runs as the program runs the scan (default 5); --one-processor: runs on one processor
// beside them (default 2);
// --examples: paths shown of each kind (default 3); --facts (or --fixture): the facts to lay out,
// cask-facts.json unless told (cask-facts-heldout.json beside it measures rules on applications
// they were not tuned on); --keep: write the tree there and leave it.

#include "bench/ChildProcess.h"
#include "tools/demo-root/CaskTree.h"
#include "tools/scan-demo/ScanRunner.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <sched.h>

namespace {

using purgo::bench::ChildRun;
using purgo::bench::median;
using purgo::bench::runChild;
using namespace purgo::demo;

struct Run
{
    QString form;
    ChildRun child;
    ScanRunResult result;
    QString lists;      ///< every entry as compact JSON (its files in the scan's order), one a line, sorted
    QString contents;   ///< "<entry>: <file>" of every file an entry holds, sorted
    QString order;      ///< the entries' identities in the order the lists' stores hand them out
};

/// The entries in a fixed order: the stores hand them out in their hashes' order, and the window
/// sorts them before it shows them.
QString listsOf(const std::vector<ScanEntry> &entries)
{
    QStringList lines;
    for (const ScanEntry &entry : entries)
        lines.append(QString::fromUtf8(QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact)));
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

QString orderOf(const std::vector<ScanEntry> &entries)
{
    QStringList lines;
    for (const ScanEntry &entry : entries)
        lines.append(entry.describe());
    return lines.join(QLatin1Char('\n'));
}

void contentsOf(const ScanEntry &entry, QStringList *lines)
{
    for (const QString &item : entry.items)
        lines->append(entry.describe() + QStringLiteral(": ") + item);
    for (const ScanEntry &child : entry.children)
        contentsOf(child, lines);
}

QString contentsOf(const std::vector<ScanEntry> &entries)
{
    QStringList lines;
    for (const ScanEntry &entry : entries)
        contentsOf(entry, &lines);
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

QString digest(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

/// The first line where two texts differ, both sides shortened.
QString firstDifference(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('\n'));
    const QStringList right = b.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const QString l = left.value(i, QStringLiteral("(none)"));
        const QString r = right.value(i, QStringLiteral("(none)"));
        if (l != r) {
            // From a little before the first character that differs.
            qsizetype at = 0;
            while (at < l.size() && at < r.size() && l.at(at) == r.at(at))
                ++at;
            const qsizetype from = std::max<qsizetype>(0, at - 120);
            return QStringLiteral("line %1, from character %2:\n    first: …%3\n    this:  …%4")
                .arg(i + 1)
                .arg(from)
                .arg(l.mid(from, 360), r.mid(from, 360));
        }
    }
    return QString();
}

/// One scan of a fresh copy of the tree; false when it failed.
bool scanOnce(const CaskFixture &fixture, std::uint32_t seed, const QString &root, const QString &out, const QString &form, Run *run,
              CaskTree *tree)
{
    QString error;
    *tree = writeCaskTree(root, fixture, seed, &error);
    if (tree->root.isEmpty()) {
        std::fprintf(stderr, "cannot write the tree: %s\n", qPrintable(error));
        return false;
    }
    QStringList args{QStringLiteral(PURGO_SCAN_DEMO_TOOL), QStringLiteral("--root"), root, QStringLiteral("--bundle"),
                     QStringLiteral(PURGO_SCAN_BUNDLE_DIR), QStringLiteral("--out"), out};
    const bool oneProcessor = form != QLatin1String("as the program runs it");
    cpu_set_t before;
    CPU_ZERO(&before);
    if (oneProcessor) {
        // The child inherits the mask: every thread of its scan shares one processor.
        args.append(QStringLiteral("--serial"));
        sched_getaffinity(0, sizeof before, &before);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    run->form = form;
    run->child = runChild(args);
    if (oneProcessor)
        sched_setaffinity(0, sizeof before, &before);
    QFile result(out);
    if (!run->child.ok || !result.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the scan failed (%s)\n", qPrintable(form));
        return false;
    }
    run->result = ScanRunResult::fromJson(QJsonDocument::fromJson(result.readAll()).object());
    if (!run->result.error.isEmpty()) {
        std::fprintf(stderr, "the scan failed: %s\n", qPrintable(run->result.error));
        return false;
    }
    run->lists = listsOf(run->result.entries);
    run->order = orderOf(run->result.entries);
    run->contents = contentsOf(run->result.entries);
    return true;
}

/// The judged files of the tree that an entry holds (they count in no figure).
QStringList judgedHeld(const CaskTree &tree, const std::vector<ScanEntry> &entries)
{
    QStringList held;
    std::function<void(const ScanEntry &)> visit = [&](const ScanEntry &entry) {
        for (const QString &item : entry.items) {
            for (auto it = tree.judgedOnDisk.cbegin(); it != tree.judgedOnDisk.cend(); ++it) {
                if (it.key() == item || it.key().startsWith(item + QLatin1Char('/')) || item.startsWith(it.key() + QLatin1Char('/')))
                    held.append(QStringLiteral("%1 held by %2 (%3)").arg(it.key().mid(tree.root.size()), entry.describe(), it.value()));
            }
        }
        for (const ScanEntry &child : entry.children)
            visit(child);
    };
    for (const ScanEntry &entry : entries)
        visit(entry);
    held.removeDuplicates();
    return held;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Every scan process draws a hash seed of its own.
    ::unsetenv("QT_HASH_SEED");
    std::uint32_t seed = 1;
    int runs = 5;
    int oneProcessorRuns = 2;
    int examples = 3;
    QString fixturePath = QStringLiteral(PURGO_CASK_FIXTURE);
    QString keep;
    const QStringList args = app.arguments();
    // Every option takes a value; one not known, or without its value, stops the run rather than
    // measure something else than was asked.
    for (int i = 1; i < args.size(); i += 2) {
        if (i + 1 == args.size()) {
            std::fprintf(stderr, "%s takes a value\n", qPrintable(args[i]));
            return 2;
        }
        if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toUInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--one-processor"))
            oneProcessorRuns = std::max(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--examples"))
            examples = std::max(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--facts") || args[i] == QLatin1String("--fixture"))
            fixturePath = args[i + 1];
        else if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
        else {
            std::fprintf(stderr, "unknown option %s (see the head of bench/casks_bench.cpp)\n", qPrintable(args[i]));
            return 2;
        }
    }
    QString error;
    const std::optional<CaskFixture> fixture = CaskFixture::read(fixturePath, &error);
    if (!fixture) {
        std::fprintf(stderr, "cannot read the facts of %s: %s\n", qPrintable(fixturePath), qPrintable(error));
        return 1;
    }
    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() + QStringLiteral("/root") : QDir(keep).absolutePath();
    // The tree is written over its folder's top folders: only into an empty folder or an earlier tree.
    if (!keep.isEmpty() && !QDir(root).isEmpty() && !QFileInfo::exists(root + QStringLiteral("/Users/demo/Library"))) {
        std::fprintf(stderr, "%s holds something else than a tree of this benchmark: choose an empty folder\n", qPrintable(root));
        return 2;
    }
    const QString out = temporary.path() + QStringLiteral("/scan.json");

    QStringList forms;
    for (int i = 0; i < runs; ++i)
        forms.append(QStringLiteral("as the program runs it"));
    for (int i = 0; i < oneProcessorRuns; ++i)
        forms.append(QStringLiteral("one after another, one processor"));
    std::vector<Run> done;
    CaskTree tree;
    QElapsedTimer clock;
    clock.start();
    for (const QString &form : forms) {
        Run run;
        if (!scanOnce(*fixture, seed, root, out, form, &run, &tree))
            return 1;
        done.push_back(run);
    }
    const qint64 totalMs = clock.elapsed();

    int installed = 0, deleted = 0;
    for (const ManifestApp &a : tree.manifest.apps)
        (a.installed ? installed : deleted) += 1;
    std::printf("real applications' facts (%s): %d casks (%d more looked up and not used), %d applications (%d installed, %d deleted "
                "by seed %u), %d files written, %d judged files on the disk\n",
                qPrintable(QFileInfo(fixturePath).fileName()), int(fixture->casks.size()), int(fixture->dropped.size()),
                fixture->applicationCount(), installed, deleted, seed, tree.filesWritten, int(tree.judgedOnDisk.size()));

    const CaskFigures figures = judgeCaskScan(tree, done.front().result.entries);
    std::printf("\n%s\n%s", qPrintable(figures.table()), qPrintable(figures.byKind(examples)));
    const QStringList judged = judgedHeld(tree, done.front().result.entries);
    std::printf("judged files (in no figure) that a list holds: %d\n", int(judged.size()));
    for (const QString &line : judged)
        std::printf("  %s\n", qPrintable(line));

    // The same tree, every run.
    std::printf("\nruns (each on a fresh copy of the tree, Qt's hash seed random in each process):\n");
    bool identical = true, sameContents = true, sameOrder = true;
    std::vector<double> scanMs;
    for (std::size_t i = 0; i < done.size(); ++i) {
        const Run &run = done[i];
        scanMs.push_back(run.result.scanMs);
        std::printf("  %zu. %-34s lists %s, contents %s, scan %.0f ms, sizes %.0f ms, process %.0f ms\n", i + 1, qPrintable(run.form),
                    qPrintable(digest(run.lists)), qPrintable(digest(run.contents)), run.result.scanMs, run.result.sizesMs,
                    run.child.wallMs);
        identical = identical && run.lists == done.front().lists;
        sameContents = sameContents && run.contents == done.front().contents;
        sameOrder = sameOrder && run.order == done.front().order;
    }
    std::printf("byte-identical lists in every run (entries in a fixed order, each with its files in the scan's order): %s",
                identical ? "yes" : "no");
    if (!identical)
        std::printf(" (the same files in the same lists, whatever their order: %s)", sameContents ? "yes" : "no");
    std::printf("\nthe stores handed the entries out in the same order every run: %s (the window sorts them before showing)\n",
                sameOrder ? "yes" : "no");
    for (std::size_t i = 1; i < done.size(); ++i) {
        if (done[i].lists == done.front().lists)
            continue;
        std::printf("first difference of run %zu from run 1 (%s):\n  %s\n", i + 1,
                    done[i].contents == done.front().contents ? "order only" : "contents",
                    qPrintable(firstDifference(done[i].contents == done.front().contents ? done.front().lists : done.front().contents,
                                               done[i].contents == done.front().contents ? done[i].lists : done[i].contents)));
        const CaskFigures other = judgeCaskScan(tree, done[i].result.entries);
        std::printf("its figures:\n%s", qPrintable(other.table()));
        break;
    }
    std::printf("one scan (rescan to the last size known): median %.0f ms; %d runs with writing the tree took %lld ms\n",
                median(scanMs), int(done.size()), static_cast<long long>(totalMs));

    // Every run is judged: a run whose lists differ from the first is judged on its own too.
    QStringList missed = figures.goalsMissed();
    for (std::size_t i = 1; i < done.size(); ++i) {
        if (done[i].lists == done.front().lists)
            continue;
        missed.append(QStringLiteral("run %1 gave other lists than run 1").arg(i + 1));
        for (const QString &goal : judgeCaskScan(tree, done[i].result.entries).goalsMissed())
            missed.append(QStringLiteral("run %1: %2").arg(i + 1).arg(goal));
    }
    if (missed.isEmpty()) {
        std::printf("\nevery goal met\n");
        return 0;
    }
    std::printf("\ngoals missed:\n");
    for (const QString &line : missed)
        std::printf("  %s\n", qPrintable(line));
    return 1;
}
