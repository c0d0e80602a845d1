// The separation with its rules' walks side by side gives, over seeded trees
// (tests/support/SeparationTrees.h) and under every combination of the settings, what it gives
// with the walks one after another: the same lists, the same reports in the same order, the same
// applications announced, the same status lines and the same notes of the support report.
#include "engine/files/PathsGenerator.h"
#include "engine/leftovers-separation/tests/support/SeparationTrees.h"
#include "engine/leftovers-separation/tests/support/SeparationTreesEnvironment.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace purgo::test {
namespace {

SeparationTreesEnvironment *const g_trees = SeparationTreesEnvironment::install(QStringLiteral(PURGO_KB_DOCUMENT));

/// The first line where two lists differ, for a readable failure.
std::string firstDifference(const QStringList &serial, const QStringList &parallel)
{
    for (qsizetype i = 0; i < std::max(serial.size(), parallel.size()); ++i) {
        const QString left = i < serial.size() ? serial[i] : QStringLiteral("(none)");
        const QString right = i < parallel.size() ? parallel[i] : QStringLiteral("(none)");
        if (left != right)
            return QStringLiteral("line %1 of %2:\n  serial:   %3\n  parallel: %4")
                .arg(i)
                .arg(serial.size())
                .arg(left.left(400), right.left(400))
                .toStdString();
    }
    return {};
}

/// A list's files by domain, one line a file, in the domains' order of names.
QStringList linesOf(const QHash<QString, QStringList> &lists)
{
    QStringList domains = lists.keys();
    domains.sort();
    QStringList lines;
    for (const QString &domain : std::as_const(domains))
        for (const QString &path : lists.value(domain))
            lines.append(domain + QLatin1Char(' ') + path);
    return lines;
}

class SeparationFormsOfSeed : public ::testing::TestWithParam<std::uint32_t>
{
};

TEST_P(SeparationFormsOfSeed, TheRulesSideBySideGiveWhatTheyGiveOneAfterAnother)
{
    QString error;
    ASSERT_TRUE(g_trees->runner->isReady(&error)) << error.toStdString();
    const GeneratedTree tree = writeGeneratedTree(g_trees->root, g_trees->home, GetParam());
    ASSERT_FALSE(tree.root.isEmpty());
    for (const TreeSettings &settings : TreeSettings::all()) {
        SCOPED_TRACE(settings.describe().toStdString());
        const SeparationLists serial = g_trees->runner->run(tree, settings, SeparationTreeRunner::Form::serial);
        const SeparationLists parallel = g_trees->runner->run(tree, settings, SeparationTreeRunner::Form::parallel);
        ASSERT_FALSE(serial.reports.isEmpty());
        ASSERT_FALSE(serial.applicationsFound.isEmpty());
        const struct
        {
            const char *what;
            QStringList serial;
            QStringList parallel;
        } compared[] = {
            {"reports", serial.reports, parallel.reports},
            {"applications announced", serial.applicationsFound, parallel.applicationsFound},
            {"status lines", serial.statuses, parallel.statuses},
            {"applications' lists", linesOf(serial.applications), linesOf(parallel.applications)},
            {"remains", linesOf(serial.remains), linesOf(parallel.remains)},
            {"skipped remains", linesOf(serial.skippedRemains), linesOf(parallel.skippedRemains)},
            {"separation notes", serial.separationInfo.split(QLatin1Char('\n')), parallel.separationInfo.split(QLatin1Char('\n'))},
            {"skip section", serial.skipSection.split(QLatin1Char('\n')), parallel.skipSection.split(QLatin1Char('\n'))},
        };
        for (const auto &pair : compared)
            EXPECT_EQ(pair.parallel, pair.serial) << pair.what << ", " << firstDifference(pair.serial, pair.parallel);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeparationFormsOfSeed, ::testing::Values(1u, 2u, 3u, 5u, 8u, 13u),
                         [](const ::testing::TestParamInfo<std::uint32_t> &info) { return "seed" + std::to_string(info.param); });

} // namespace
} // namespace purgo::test
