// The duplicate removal of the separation engine (each item looks its enclosing folders up in a
// set) against the pairwise form (folders sorted by length, each dropping the later folders
// inside it), both on the same sets, with the results compared:
//
// 1. nested: 10,000 folders in a tree of 100 top folders, 10 below each and 9 below those, with
//    1,000 files among them;
// 2. flat: sibling folders (2,000 unless given) and 1,000 files beside them (nothing to drop:
//    the pairwise form compares every pair, so it grows with the square of the count; 10,000
//    take minutes).
//
//   purgo_bench_duplicates [--rounds N] [--flat N]

#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "BenchTiming.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>

using namespace purgo;

namespace {

DepFileItemPtr itemAt(const QString &path)
{
    return DepFileItem::make(FileItem::createTreeForPath(path, 0, nullptr), 3);
}

void touch(const QString &path)
{
    QFile file(path);
    (void)file.open(QIODevice::WriteOnly);
}

DependenciesTreeSeparator::DepItemSet nestedSet(const QString &root)
{
    DependenciesTreeSeparator::DepItemSet set;
    int files = 0;
    for (int a = 0; a < 100; ++a) {
        const QString top = root + QStringLiteral("/nested/t%1").arg(a);
        QDir().mkpath(top);
        set.insert(itemAt(top));
        for (int b = 0; b < 10; ++b) {
            const QString middle = top + QStringLiteral("/m%1").arg(b);
            QDir().mkpath(middle);
            set.insert(itemAt(middle));
            for (int c = 0; c < 9; ++c) {
                const QString leaf = middle + QStringLiteral("/l%1").arg(c);
                QDir().mkpath(leaf);
                set.insert(itemAt(leaf));
            }
            touch(middle + QStringLiteral("/f"));
            set.insert(itemAt(middle + QStringLiteral("/f")));
            ++files;
        }
    }
    std::printf("nested: %zu items (%d files)\n", set.size(), files);
    return set;
}

DependenciesTreeSeparator::DepItemSet flatSet(const QString &root, int folders)
{
    DependenciesTreeSeparator::DepItemSet set;
    const QString base = root + QStringLiteral("/flat");
    QDir().mkpath(base);
    for (int i = 0; i < folders; ++i) {
        const QString folder = base + QStringLiteral("/d%1").arg(i);
        QDir().mkpath(folder);
        set.insert(itemAt(folder));
    }
    for (int i = 0; i < 1000; ++i) {
        touch(base + QStringLiteral("/f%1").arg(i));
        set.insert(itemAt(base + QStringLiteral("/f%1").arg(i)));
    }
    std::printf("flat: %zu items\n", set.size());
    return set;
}

bool measure(const char *name, const DependenciesTreeSeparator::DepItemSet &set, int rounds)
{
    DependenciesTreeSeparator::DepItemSet fast;
    DependenciesTreeSeparator::DepItemSet pairwise;
    const double fastMs = bench::bestOf([&] { fast = DependenciesTreeSeparator::removeDoubleContentFromDependenciesSet(set); }, rounds);
    const double pairwiseMs = bench::bestOf([&] { pairwise = internal::removeDoubleContentPairwise(set); }, rounds);
    const bool same = fast == pairwise;
    std::printf("%-7s lookup %9.2f ms  pairwise %10.2f ms  pairwise/lookup %8.1f×  kept %zu  results %s\n", name, fastMs,
                pairwiseMs, pairwiseMs / std::max(fastMs, 0.001), fast.size(), same ? "equal" : "DIFFER");
    return same;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0 && at + 1 < args.size())
        rounds = std::max(1, args.at(at + 1).toInt());
    int flatFolders = 2000;
    if (const qsizetype at = args.indexOf(QStringLiteral("--flat")); at >= 0 && at + 1 < args.size())
        flatFolders = std::max(1, args.at(at + 1).toInt());
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const bool nested = measure("nested", nestedSet(dir.path()), rounds);
    const bool flat = measure("flat", flatSet(dir.path(), flatFolders), rounds);
    return nested && flat ? 0 : 2;
}
