// The separation's invariants on the tree of a seed (tests/support/SeparationTrees.h): the
// input's first four bytes are the seed (least significant first), a fifth byte, when present,
// picks one combination of the settings (its low four bits), else every combination runs. A
// list that holds a file where it must never be stops the run with the faults; the input is then
// a tree the separation breaks, to be kept in the regressions folder.
#include "engine/files/PathsGenerator.h"
#include "engine/leftovers-separation/tests/support/SeparationTrees.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Harness
{
    std::unique_ptr<QCoreApplication> app;
    QTemporaryDir dir;
    QString root;
    QString home;
    std::unique_ptr<purgo::test::SeparationTreeRunner> runner;
};

Harness &harness()
{
    static Harness h;
    return h;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Harness &h = harness();
    if (!QCoreApplication::instance())
        h.app = std::make_unique<QCoreApplication>(*argc, *argv);
    h.root = h.dir.filePath(QStringLiteral("root"));
    h.home = h.root + QStringLiteral("/Users/fuzz");
    QDir().mkpath(h.home + QStringLiteral("/.Trash"));
    purgo::platform::SystemRoot::set(h.root, h.home);
    (void)purgo::PathsGenerator::GetInstance();
    h.runner = std::make_unique<purgo::test::SeparationTreeRunner>(QStringLiteral(PURGO_KB_DOCUMENT), h.dir.filePath(QStringLiteral("work")));
    // The queues' threads end, with what each keeps for itself, before the harness and the
    // process go, as at the end of a program (registered after the harness: run before it goes).
    std::atexit([] { (void)purgo::platform::stopQueues(30 * 1000); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace purgo::test;
    Harness &h = harness();
    if (size < 1 || !h.runner || !h.runner->isReady())
        return 0;
    std::uint32_t seed = 0;
    for (size_t i = 0; i < size && i < 4; ++i)
        seed |= std::uint32_t(data[i]) << (8 * i);
    std::vector<TreeSettings> settings = TreeSettings::all();
    if (size > 4)
        settings = {settings.at(data[4] & 0x0f)};
    const GeneratedTree tree = writeGeneratedTree(h.root, h.home, seed);
    if (tree.root.isEmpty())
        return 0;
    for (const TreeSettings &setting : settings) {
        const SeparationLists lists = h.runner->run(tree, setting);
        const QStringList faults = invariantViolations(tree, setting, lists) + sureListViolations(tree, lists);
        if (faults.isEmpty())
            continue;
        std::fprintf(stderr, "seed %u, %s:\n%s\n", seed, qPrintable(setting.describe()), qPrintable(faults.join(QLatin1Char('\n'))));
        std::abort();
    }
    return 0;
}
