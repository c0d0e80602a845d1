// The separation's invariants over seeded trees (tests/support/SeparationTrees.h), under every
// combination of the settings that change what the lists hold: no remains list holds a file of
// an installed application or of the system, no removal list a deleted product's file or another
// application's. The fixed seeds and every kept seed run here; PURGO_SEPARATION_TREE_SEEDS=
// "<first>:<count>" runs as many more as asked and names each seed that breaks, with four of its
// faults (all with PURGO_SEPARATION_TREE_ALL=1); PURGO_SEPARATION_TREE_NOTES=<folder> writes the
// separation's notes of every broken tree there ("seed-<seed>-<settings>.txt"). The fuzz target
// separation-trees runs seeds under libFuzzer.
#include "engine/files/PathsGenerator.h"
#include "engine/kb/core/KnowledgeBaseData.h"
#include "engine/leftovers-separation/tests/support/SeparationTrees.h"
#include "engine/leftovers-separation/tests/support/SeparationTreesEnvironment.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHashFunctions>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace purgo::test {
namespace {

SeparationTreesEnvironment *const g_trees = SeparationTreesEnvironment::install(QStringLiteral(PURGO_KB_DOCUMENT));

TEST(SeparationTrees, TheTreesLibraryHoldsEveryPlaceTheRuleDocumentNames)
{
    const GeneratedTree tree = writeGeneratedTree(g_trees->root, g_trees->home, 1);
    ASSERT_FALSE(tree.root.isEmpty());
    QFile file(QStringLiteral(PURGO_KB_DOCUMENT));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const KnowledgeBaseDataPtr document = KnowledgeBaseData::initWithDocument(file.readAll());
    ASSERT_TRUE(document->isParsed());
    ASSERT_FALSE(document->libraryPlaces()->all().empty());
    for (const LibraryPlace &place : document->libraryPlaces()->all())
        EXPECT_TRUE(QFileInfo(tree.home + QStringLiteral("/Library/") + place.path).isDir()) << place.path.toStdString();
}

/// The seeds of the kept inputs: each file's first four bytes, least significant first.
QList<std::uint32_t> keptSeeds()
{
    QList<std::uint32_t> seeds;
    QDirIterator it(QStringLiteral(PURGO_SEPARATION_TREE_SEEDS), QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.read(4);
        std::uint32_t seed = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            seed |= std::uint32_t(std::uint8_t(bytes.at(i))) << (8 * i);
        seeds.append(seed);
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

/// The faults of one seed under every setting, one line each ("" when it holds).
QStringList faultsOfSeed(std::uint32_t seed, int *trees = nullptr)
{
    const GeneratedTree tree = writeGeneratedTree(g_trees->root, g_trees->home, seed);
    if (tree.root.isEmpty())
        return {QStringLiteral("seed %1: the tree could not be written").arg(seed)};
    QStringList faults;
    const std::vector<TreeSettings> all = TreeSettings::all();
    for (std::size_t index = 0; index < all.size(); ++index) {
        const TreeSettings &settings = all[index];
        const SeparationLists lists = g_trees->runner->run(tree, settings);
        const QStringList found = invariantViolations(tree, settings, lists) + sureListViolations(tree, lists);
        if (!found.isEmpty() && qEnvironmentVariableIsSet("PURGO_SEPARATION_TREE_NOTES")) {
            QFile notes(qEnvironmentVariable("PURGO_SEPARATION_TREE_NOTES") + QStringLiteral("/seed-%1-%2.txt").arg(seed).arg(index));
            if (notes.open(QIODevice::WriteOnly))
                notes.write(lists.separationInfo.toUtf8());
        }
        for (const QString &fault : found)
            faults.append(QStringLiteral("seed %1, %2: %3").arg(seed).arg(settings.describe(), fault));
        if (trees)
            ++*trees;
    }
    faults.removeDuplicates();
    return faults;
}

/// The fixed seeds, then every kept one.
std::vector<std::uint32_t> seedsToRun()
{
    std::vector<std::uint32_t> seeds;
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
        seeds.push_back(seed);
    for (const std::uint32_t kept : keptSeeds())
        seeds.push_back(kept);
    return seeds;
}

class SeparationInvariantsOfSeed : public ::testing::TestWithParam<std::uint32_t>
{
};

TEST_P(SeparationInvariantsOfSeed, NoListHoldsAFileWhereItMustNeverBe)
{
    QString error;
    ASSERT_TRUE(g_trees->runner->isReady(&error)) << error.toStdString();
    const QStringList faults = faultsOfSeed(GetParam());
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n" << faults.mid(0, 8).join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeparationInvariantsOfSeed, ::testing::ValuesIn(seedsToRun()),
                         [](const ::testing::TestParamInfo<std::uint32_t> &info) { return "seed" + std::to_string(info.param); });

TEST(SeparationInvariants, AsManySeedsAsAsked)
{
    // PURGO_SEPARATION_TREE_SEEDS=<first>:<count> runs as many as asked; without it, the four
    // seeds after the fixed ones.
    const QByteArray asked = qEnvironmentVariable("PURGO_SEPARATION_TREE_SEEDS", QStringLiteral("9:4")).toUtf8();
    const QList<QByteArray> parts = asked.split(':');
    const std::uint32_t first = parts.value(0).toUInt();
    const std::uint32_t count = parts.value(1, "100").toUInt();
    int trees = 0;
    QList<std::uint32_t> broken;
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        const QStringList faults = faultsOfSeed(seed, &trees);
        if (faults.isEmpty())
            continue;
        broken.append(seed);
        std::printf("%s\n", qPrintable(faults.mid(0, qEnvironmentVariableIsSet("PURGO_SEPARATION_TREE_ALL") ? faults.size() : 4).join(QLatin1Char('\n'))));
    }
    std::printf("%d separations of %u trees; broken seeds:", trees, count);
    for (const std::uint32_t seed : broken)
        std::printf(" %u", seed);
    std::printf("\n");
    EXPECT_TRUE(broken.isEmpty());
}

TEST(SeparationInvariants, NoSureListHoldsWhatTheTreeSaysIsAnotherProductsOrShared)
{
    // Whose each file is comes from how the tree was made (who planted it, who else's name or
    // identifier it holds), never from the separation's own gathering of claims: a claim the
    // separation misses lands a file in a sure list here. Over the trees of many seeds, which
    // between them hold every shape of files several products claim.
    QString error;
    ASSERT_TRUE(g_trees->runner->isReady(&error)) << error.toStdString();
    const TreeSettings settings = TreeSettings::all().front();
    QStringList faults;
    QSet<QString> shapes;
    for (std::uint32_t seed = 1; seed <= 32; ++seed) {
        const GeneratedTree tree = writeGeneratedTree(g_trees->root, g_trees->home, seed);
        ASSERT_FALSE(tree.root.isEmpty()) << seed;
        for (const QString &shape : tree.claimShapes)
            shapes.insert(shape);
        for (const QString &fault : sureListViolations(tree, g_trees->runner->run(tree, settings)))
            faults.append(QStringLiteral("seed %1: %2").arg(seed).arg(fault));
    }
    // PURGO_SEPARATION_TREE_ALL=1 names every one.
    const qsizetype shown = qEnvironmentVariableIsSet("PURGO_SEPARATION_TREE_ALL") ? faults.size() : 12;
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " files in a sure list, the first:\n"
                                  << faults.mid(0, shown).join(QLatin1Char('\n')).toStdString();
    // The trees held each shape (a generator that stopped planting one would pass unseen).
    for (const char *shape : {"records-only helpers of a maker's only product, installed", "an identifier splitting an installed name at a dot",
                              "a version of another installed edition", "a word of a name glued into an installed product's identifier",
                              "a word of a name glued into a gone product's identifier", "a folder named as one installed product holding another's",
                              "a gone plain product above an installed edition", "a name beginning with an installed product's whole name"})
        EXPECT_TRUE(shapes.contains(QLatin1String(shape))) << shape;
}

TEST(SeparationInvariants, ATreeSeparatesTheSameUnderEveryHashSeed)
{
    // Qt's hashes take a new random seed for each run (the process's fixed seed, when
    // QT_HASH_SEED sets one, is dropped): every list, its order and every report the same.
    QString error;
    ASSERT_TRUE(g_trees->runner->isReady(&error)) << error.toStdString();
    const auto linesOf = [](const SeparationLists &lists) {
        QStringList lines = lists.reports;
        for (const auto *list : {&lists.applications, &lists.remains, &lists.skippedRemains}) {
            QStringList domains = list->keys();
            domains.sort();
            for (const QString &domain : std::as_const(domains))
                lines.append(domain + QStringLiteral(": ") + list->value(domain).join(QStringLiteral(", ")));
        }
        return lines + lists.applicationsFound + lists.separationInfo.split(QLatin1Char('\n'));
    };
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        const GeneratedTree tree = writeGeneratedTree(g_trees->root, g_trees->home, seed);
        ASSERT_FALSE(tree.root.isEmpty());
        const TreeSettings settings = TreeSettings::all().front();
        QHashSeed::resetRandomGlobalSeed();
        const QStringList first = linesOf(g_trees->runner->run(tree, settings));
        for (int round = 0; round < 4; ++round) {
            QHashSeed::resetRandomGlobalSeed();
            const QStringList again = linesOf(g_trees->runner->run(tree, settings));
            const auto differ = std::mismatch(first.cbegin(), first.cend(), again.cbegin(), again.cend());
            EXPECT_TRUE(again == first) << "seed " << seed << ", round " << round << ": "
                                        << (differ.first != first.cend() ? differ.first->toStdString() : std::string("(none)")) << " | "
                                        << (differ.second != again.cend() ? differ.second->toStdString() : std::string("(none)"));
        }
    }
}

TEST(SeparationInvariants, ASeedWritesOneTree)
{
    const auto paths = [](std::uint32_t seed) {
        QStringList out;
        for (const TreeFile &file : writeGeneratedTree(g_trees->root, g_trees->home, seed).files)
            out.append(file.path + QLatin1Char(' ') + file.users.join(QLatin1Char(',')));
        return out;
    };
    const QStringList first = paths(7);
    ASSERT_GT(first.size(), 50);
    EXPECT_EQ(paths(7), first);
    EXPECT_NE(paths(8), first);
}

} // namespace
} // namespace purgo::test
