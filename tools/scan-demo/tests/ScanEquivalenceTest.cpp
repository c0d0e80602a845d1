// Whole scans of demo trees, each run twice in a process of its own: once with every piece of
// the scan one after another (`--serial`: no file measured ahead of the size calculation, the
// search rules walked one by one) and once as the program runs it (sizes measured during the
// search, the rules' walks side by side and ahead of the separation). Both must give the same
// lists (entries, their files, groups and remains, in order), the same status lines and status
// history, the same size reports in the same order and the same support report.
//
// Then the same trees scanned again and again, each scan in a process of its own with Qt's
// random hash seed, one after another or side by side, and with every folder listed in another
// order (tests/common/ListingShuffle.c): every scan must give the same lists and report.
#include "engine/kb/store/internal/ZipMember.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"
#include "tools/scan-demo/ScanRunner.h"
#include "engine/leftovers-separation/tests/support/SeparationTrees.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace purgo::demo;

namespace {

/// What a scan gave, as text that two runs of the same tree must share.
struct Outcome
{
    QString error;
    QStringList entries;
    QStringList statuses;
    QStringList statusesOnMain;
    QStringList statusesElsewhere;
    QStringList statusHistory;
    QStringList sizeReports;
    QMap<QString, QByteArray> report;
    qint64 hashSeed = -1;
};

QString describe(const ScanEntry &entry)
{
    return QString::fromUtf8(QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact));
}

/// How one scan runs.
struct ScanForm
{
    bool serial = false;
    /// Qt's hashes in one order (QT_HASH_SEED=0), or in an order of the process's own.
    bool fixedHashSeed = true;
    /// Every folder listed in the order of this seed (0: as the file system lists it).
    int listingShuffle = 0;
    /// Tells apart runs of one form.
    int run = 0;
    [[nodiscard]] QString name() const
    {
        return QStringLiteral("%1-%2-%3-%4").arg(serial ? QStringLiteral("serial") : QStringLiteral("parallel"),
                                               fixedHashSeed ? QStringLiteral("seed0") : QStringLiteral("random"))
            .arg(listingShuffle)
            .arg(run);
    }
};

/// One scan of the tree at `root` by the tool, in a process of its own.
Outcome scan(const QString &root, const QString &work, const ScanForm &form)
{
    Outcome outcome;
    // Each scan starts without the nested-application search's stored answers.
    QDirIterator stored(root + QStringLiteral("/Users/demo/Library/Application Support"), {QStringLiteral("SubdomainAppsSearcher")},
                        QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList caches;
    while (stored.hasNext())
        caches.append(stored.next());
    for (const QString &cache : caches)
        QDir(cache).removeRecursively();

    const QString name = form.name();
    const QString out = work + QLatin1Char('/') + name + QStringLiteral(".json");
    const QString report = work + QLatin1Char('/') + name + QStringLiteral("-report");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_HASH_SEED"));
    if (form.fixedHashSeed)
        environment.insert(QStringLiteral("QT_HASH_SEED"), QStringLiteral("0"));
    if (form.listingShuffle != 0) {
        environment.insert(QStringLiteral("PURGO_LISTING_SHUFFLE"), QString::number(form.listingShuffle));
        const QString preload = environment.value(QStringLiteral("LD_PRELOAD"));
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           QStringLiteral(PURGO_LISTING_SHUFFLE_LIBRARY) + (preload.isEmpty() ? QString() : QLatin1Char(':') + preload));
    }
    child.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("--root"), root, QStringLiteral("--bundle"), QStringLiteral(PURGO_SCAN_BUNDLE_DIR),
                          QStringLiteral("--report"), report, QStringLiteral("--out"), out, QStringLiteral("--timeout"), QStringLiteral("240"),
                          QStringLiteral("--size-reports")};
    if (form.serial)
        arguments.append(QStringLiteral("--serial"));
    child.start(QStringLiteral(PURGO_SCAN_DEMO_TOOL), arguments);
    if (!child.waitForFinished(270000)) {
        outcome.error = QStringLiteral("the %1 scan did not end").arg(name);
        return outcome;
    }
    const QJsonDocument document = QJsonDocument::fromJson(purgo::test::readFile(out));
    if (!document.isObject()) {
        outcome.error = QStringLiteral("the %1 scan wrote no result (exit code %2)").arg(name).arg(child.exitCode());
        return outcome;
    }
    const ScanRunResult result = ScanRunResult::fromJson(document.object());
    outcome.error = result.error;
    for (const ScanEntry &entry : result.entries)
        outcome.entries.append(describe(entry));
    // "<ms> <folders opened> <status>": the status alone.
    for (const QString &line : result.statuses)
        outcome.statuses.append(line.section(QLatin1Char(' '), 2));
    // The lines of the scan's queues are those not logged on the main thread.
    outcome.statusesOnMain = result.statusesOnMain;
    QStringList onMain = result.statusesOnMain;
    for (const QString &status : std::as_const(outcome.statuses)) {
        if (!onMain.isEmpty() && onMain.front() == status)
            onMain.removeFirst();
        else
            outcome.statusesElsewhere.append(status);
    }
    // "[<time>] <status>": the status alone.
    static const QRegularExpression stamp(QStringLiteral("^\\[[^\\]]*\\] "));
    for (QString line : result.statusHistory)
        outcome.statusHistory.append(line.remove(stamp));
    outcome.sizeReports = result.sizeReports;
    outcome.hashSeed = result.hashSeed;
    const QByteArray archive = purgo::test::readFile(report + QStringLiteral(".zip"));
    for (const QString &member : {QStringLiteral("SeparationInfo.txt"), QStringLiteral("ModelContent/Applications.txt"),
                                  QStringLiteral("ModelContent/Remains.txt")}) {
        outcome.report.insert(member, purgo::internal::readZipMember(archive, member).value_or(QByteArray("(missing)")));
    }
    return outcome;
}

/// The first line where two lists differ, for a readable failure.
std::string firstDifference(const QStringList &a, const QStringList &b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString left = i < a.size() ? a[i] : QStringLiteral("(none)");
        const QString right = i < b.size() ? b[i] : QStringLiteral("(none)");
        if (left != right)
            return QStringLiteral("line %1:\n  serial:   %2\n  parallel: %3").arg(i).arg(left.left(400), right.left(400)).toStdString();
    }
    return {};
}

struct TreeCase
{
    const char *name;
    /// Writes the tree under `root` (its home is `root`/Users/demo); false with the reason.
    std::function<bool(const QString &root, QString *error)> write;
};

bool demoTree(const QString &root, int applications, int files, std::uint32_t seed, QString *error)
{
    const DemoTree tree = writeDemoTree(root, DemoOptions{QStringLiteral("demo"), applications, files, seed}, error);
    return !tree.root.isEmpty();
}

void PrintTo(const TreeCase &tree, std::ostream *out)
{
    *out << tree.name;
}

class ScanEquivalence : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(ScanEquivalence, AScanGivesWhatItsPiecesOneAfterAnotherGive)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString root = work.filePath(QStringLiteral("root"));
    QString error;
    ASSERT_TRUE(GetParam().write(root, &error)) << error.toStdString();
    // Qt's hashes in one order for both runs, so that the lists' own order can be compared too.
    const Outcome serial = scan(root, work.path(), ScanForm{true});
    ASSERT_TRUE(serial.error.isEmpty()) << serial.error.toStdString();
    const Outcome parallel = scan(root, work.path(), ScanForm{false});
    ASSERT_TRUE(parallel.error.isEmpty()) << parallel.error.toStdString();

    ASSERT_GT(serial.entries.size(), 3);
    EXPECT_EQ(parallel.entries, serial.entries) << firstDifference(serial.entries, parallel.entries);
    // The status lines of the main thread and of the scan's queues, each stream in its order.
    EXPECT_EQ(parallel.statusesOnMain, serial.statusesOnMain) << firstDifference(serial.statusesOnMain, parallel.statusesOnMain);
    EXPECT_EQ(parallel.statusesElsewhere, serial.statusesElsewhere)
        << firstDifference(serial.statusesElsewhere, parallel.statusesElsewhere);
    EXPECT_GT(serial.statusesElsewhere.size(), 20);
    // The history also holds the lines of the side scans (browsers' extensions), which run beside
    // the scan in either form and come in whatever order they come: the same lines.
    QStringList serialHistory = serial.statusHistory;
    QStringList parallelHistory = parallel.statusHistory;
    serialHistory.sort();
    parallelHistory.sort();
    EXPECT_EQ(parallelHistory, serialHistory) << firstDifference(serialHistory, parallelHistory);
    ASSERT_FALSE(serial.sizeReports.isEmpty());
    EXPECT_EQ(parallel.sizeReports, serial.sizeReports) << firstDifference(serial.sizeReports, parallel.sizeReports);
    for (auto it = serial.report.cbegin(); it != serial.report.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_NE(it.value(), QByteArray("(missing)"));
        const QStringList serialLines = QString::fromUtf8(it.value()).split(QLatin1Char('\n'));
        const QStringList parallelLines = QString::fromUtf8(parallel.report.value(it.key())).split(QLatin1Char('\n'));
        EXPECT_EQ(parallelLines, serialLines) << firstDifference(serialLines, parallelLines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ScanEquivalence,
    ::testing::Values(
        // The end-to-end test's tree, with every separation case the demo tool writes.
        TreeCase{"SixtyApplications", [](const QString &root, QString *error) { return demoTree(root, 60, 3000, 11, error); }},
        // The trees the program's own end-to-end tests start on.
        TreeCase{"TwentyFourApplications", [](const QString &root, QString *error) { return demoTree(root, 24, 2000, 1, error); }},
        TreeCase{"SixteenApplications", [](const QString &root, QString *error) { return demoTree(root, 16, 300, 3, error); }},
        TreeCase{"EightApplications", [](const QString &root, QString *error) { return demoTree(root, 8, 200, 11, error); }}),
    [](const ::testing::TestParamInfo<TreeCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

class ScanDeterminism : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(ScanDeterminism, AScanGivesTheSameWhateverTheHashSeedTheThreadsAndTheListingOrder)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString root = work.filePath(QStringLiteral("root"));
    QString error;
    ASSERT_TRUE(GetParam().write(root, &error)) << error.toStdString();
    // The first scan runs with Qt's hashes in their fixed order (seed 0), serially, each folder
    // listed as the file system lists it; every other in a process of its own, whose random seed
    // it reports, in parallel or serially, with the folders listed in another order. Qt takes no
    // fixed seed but 0, and a random one may come out the same twice: the runs go on until two
    // seeds besides 0 have been seen. An order that rests on the hashes among two items comes out
    // as seed 0's in half the seeds, so ten runs at least leave it one chance in a thousand of
    // passing.
    const ScanForm reference{true, true, 0, 0};
    const Outcome first = scan(root, work.path(), reference);
    ASSERT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    ASSERT_EQ(first.hashSeed, 0) << "the reference scan did not run with the fixed seed";
    ASSERT_GT(first.entries.size(), 3);
    const auto sorted = [](QStringList lines) {
        lines.sort();
        return lines;
    };
    constexpr int minimumRuns = 10;
    constexpr int maximumRuns = 16;
    QSet<qint64> seedsSeen;
    int run = 1;
    for (; run <= maximumRuns && (run <= minimumRuns || seedsSeen.size() < 2); ++run) {
        const ScanForm form{run % 2 == 0, false, run % 5 == 0 ? 0 : run, run};
        SCOPED_TRACE(form.name().toStdString());
        const Outcome other = scan(root, work.path(), form);
        if (other.hashSeed != 0)
            seedsSeen.insert(other.hashSeed);
        ASSERT_TRUE(other.error.isEmpty()) << other.error.toStdString();
        // One line a file of an entry: the difference shown is the first file that differs.
        const auto files = [](const QStringList &entries) {
            QStringList lines;
            for (const QString &entry : entries) {
                const QJsonObject object = QJsonDocument::fromJson(entry.toUtf8()).object();
                const QString head = object.value(QStringLiteral("kind")).toString() + QLatin1Char(' ')
                                     + object.value(QStringLiteral("bundleIdentifier")).toString()
                                     + object.value(QStringLiteral("groupIdentifier")).toString();
                lines.append(head);
                for (const QJsonValue &item : object.value(QStringLiteral("items")).toArray())
                    lines.append(head + QStringLiteral(": ") + item.toString());
            }
            return lines;
        };
        EXPECT_TRUE(other.entries == first.entries) << firstDifference(files(first.entries), files(other.entries));
        EXPECT_TRUE(sorted(other.sizeReports) == sorted(first.sizeReports))
            << firstDifference(sorted(first.sizeReports), sorted(other.sizeReports));
        EXPECT_TRUE(other.statusesOnMain == first.statusesOnMain) << firstDifference(first.statusesOnMain, other.statusesOnMain);
        for (auto it = first.report.cbegin(); it != first.report.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const QStringList firstLines = QString::fromUtf8(it.value()).split(QLatin1Char('\n'));
            const QStringList otherLines = QString::fromUtf8(other.report.value(it.key())).split(QLatin1Char('\n'));
            EXPECT_TRUE(otherLines == firstLines) << firstDifference(firstLines, otherLines);
        }
    }
    EXPECT_GE(seedsSeen.size(), 2) << "in " << (run - 1) << " runs the children's hash seeds were never two different ones";
}

/// The first seeded tree (tests/support/SeparationTrees.h) in which a product and an edition of
/// it are both installed and each nests an extension whose container lies below the plain
/// product's domain ("….extension" and "….extension.beta"): the shape whose owner once
/// depended on the hash seed.
bool editionsTree(const QString &root, QString *error)
{
    for (std::uint32_t seed = 1; seed < 400; ++seed) {
        const purgo::test::GeneratedTree tree = purgo::test::writeGeneratedTree(root, root + QStringLiteral("/Users/demo"), seed);
        if (tree.root.isEmpty()) {
            *error = QStringLiteral("the tree of seed %1 could not be written").arg(seed);
            return false;
        }
        int installedContainers = 0;
        for (const purgo::test::TreeFile &file : tree.files) {
            if (file.shape.startsWith(QLatin1String("container of the extension")) && file.users.size() == 1 && tree.isInstalled(file.users.first()))
                ++installedContainers;
        }
        if (installedContainers >= 2)
            return true;
    }
    *error = QStringLiteral("no seed writes two installed editions with nested extensions");
    return false;
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ScanDeterminism,
    ::testing::Values(TreeCase{"TwentyFourApplications", [](const QString &root, QString *error) { return demoTree(root, 24, 2000, 1, error); }},
                      TreeCase{"InstalledEditionsWithNestedExtensions", editionsTree}),
    [](const ::testing::TestParamInfo<TreeCase> &info) { return std::string(info.param.name); });

} // namespace
