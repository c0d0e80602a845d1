// A whole scan of a 60-application demo tree by the program's own applications list (the real
// application search, separation engine and sizes), run once as a child process and scored
// against the tree's manifest.
#include "engine/kb/store/internal/ZipMember.h"
#include "platform/ProcessRunner.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"
#include "tools/demo-root/ManifestOracle.h"
#include "tools/scan-demo/ScanRunner.h"

#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace purgo::demo;

namespace {

class ScanEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_run = std::make_unique<Run>();
        Run &run = *s_run;
        const QString root = run.dir.filePath(QStringLiteral("root"));
        const DemoTree tree = writeDemoTree(root, DemoOptions{QStringLiteral("demo"), 60, 3000, 11}, &run.error);
        if (tree.root.isEmpty())
            return;
        // The scan runs in a process of its own: the standard paths are fixed at first use.
        const QString out = run.dir.filePath(QStringLiteral("scan.json"));
        run.report = run.dir.filePath(QStringLiteral("report"));
        purgo::platform::ProcessOptions options;
        options.timeout = std::chrono::seconds(270);
        const purgo::platform::ProcessResult child = purgo::platform::ProcessRunner::run(
            QStringLiteral(PURGO_SCAN_DEMO_TOOL),
            {QStringLiteral("--root"), tree.root, QStringLiteral("--bundle"), QStringLiteral(PURGO_SCAN_BUNDLE_DIR),
             QStringLiteral("--report"), run.report, QStringLiteral("--out"), out, QStringLiteral("--timeout"), QStringLiteral("240")},
            options);
        std::fwrite(child.standardError.constData(), 1, size_t(child.standardError.size()), stderr);
        if (child.error || child.timedOut) {
            run.error = QStringLiteral("the scan did not end");
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(purgo::test::readFile(out));
        if (!document.isObject()) {
            run.error = QStringLiteral("the scan wrote no result (exit code %1)").arg(child.exitCode);
            return;
        }
        run.result = ScanRunResult::fromJson(document.object());
        if (!run.result.error.isEmpty()) {
            run.error = run.result.error;
            return;
        }
        run.manifest = Manifest::read(tree.root, &run.error);
        if (!run.manifest)
            return;
        run.score = scoreScan(*run.manifest, run.result.entries);
        std::printf("%s", qPrintable(run.score.summary()));
        std::printf("scan %.0f ms, sizes known at %.0f ms, %llu folder reads\n", run.result.scanMs, run.result.sizesMs,
                    static_cast<unsigned long long>(run.result.folderReads));
    }
    static void TearDownTestSuite() { s_run.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_run && s_run->manifest) << (s_run ? s_run->error.toStdString() : std::string());
    }

    struct Run
    {
        QTemporaryDir dir;
        QString error;
        QString report;
        ScanRunResult result;
        std::optional<Manifest> manifest;
        OracleReport score;
    };
    static std::unique_ptr<Run> s_run;
};

std::unique_ptr<ScanEndToEnd::Run> ScanEndToEnd::s_run;

TEST_F(ScanEndToEnd, SixtyApplicationsAreSeparatedAsTheManifestSays)
{
    const OracleReport &score = s_run->score;
    EXPECT_EQ(score.wrong, 0) << "no file is given to an entry it does not belong to";
    EXPECT_TRUE(score.listingProblems.isEmpty()) << score.listingProblems.join(QLatin1Char('\n')).toStdString();
    // Every file of an installed application that is its own is found under it.
    QHash<QString, bool> installed;
    for (const ManifestApp &app : s_run->manifest->apps)
        installed.insert(app.bundleIdentifier, app.installed);
    int own = 0;
    for (const ItemVerdict &item : score.items) {
        if (item.sharedFile || !installed.value(item.owner))
            continue;
        ++own;
        EXPECT_EQ(verdictName(item.verdict), QStringLiteral("right")) << item.path.toStdString() << " of " << item.owner.toStdString();
    }
    EXPECT_GT(own, 300);
    // Every deleted application's files are found as its remains, none under an installed
    // application, and no installed application's file is offered as remains; the files whose
    // owner nothing tells are no one's.
    EXPECT_GT(score.remains.files, 100);
    EXPECT_EQ(score.remains.found, score.remains.files);
    EXPECT_EQ(score.remains.givenToInstalled, 0);
    EXPECT_EQ(score.remains.installedOffered, 0);
    EXPECT_EQ(score.remains.leftOut, score.uncertain);
    EXPECT_GT(score.uncertain, 0);
}

TEST_F(ScanEndToEnd, EachHarderShapeGoesToItsOwnProduct)
{
    // Deleted siblings beside their vendor's one installed application are their own remains
    // where something shows the product was there; an installed product's other spellings, the
    // applications inside it, what its helpers, front end and launch jobs write under their own
    // identifiers and its helpers' crash reports are that product's. A sibling known only by an
    // identifier of the vendor is no one's.
    const QMap<QString, QString> &cases = s_run->manifest->separationCases;
    EXPECT_EQ(cases.size(), 17);
    for (auto it = cases.cbegin(); it != cases.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const auto verdict = std::find_if(s_run->score.items.cbegin(), s_run->score.items.cend(),
                                          [&](const ItemVerdict &item) { return item.path == it.value(); });
        ASSERT_NE(verdict, s_run->score.items.cend()) << it.value().toStdString();
        EXPECT_EQ(verdictName(verdict->verdict), verdict->uncertainFile ? QStringLiteral("uncertain")
                                                 : verdict->sharedFile  ? QStringLiteral("shared")
                                                                        : QStringLiteral("right"))
            << verdict->path.toStdString() << " of " << verdict->owner.toStdString() << ", held by "
            << verdict->heldBy.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(ScanEndToEnd, WhatNoOneOwnsForSureIsShownApartUnderEachEntryItMayBelongTo)
{
    // The entries that show a file apart as of uncertain ownership.
    const auto shownUnder = [](const QString &path) {
        QStringList entries;
        const std::function<void(const std::vector<ScanEntry> &)> walk = [&](const std::vector<ScanEntry> &list) {
            for (const ScanEntry &entry : list) {
                if (entry.uncertain.contains(path))
                    entries.append(entry.describe());
                walk(entry.children);
            }
        };
        walk(s_run->result.entries);
        entries.sort();
        return entries;
    };
    // The maker's folder of two installed products is under each of them; the folder named for
    // the deleted plain browser beside its installed Beta is the plain browser's remains, so it
    // is shown apart nowhere.
    const QMap<QString, QString> &cases = s_run->manifest->separationCases;
    EXPECT_EQ(shownUnder(cases.value(QStringLiteral("the deleted plain product's folder beside its installed edition"))), QStringList{});
    EXPECT_EQ(shownUnder(cases.value(QStringLiteral("the folder of a maker's installed products"))),
              (QStringList{QStringLiteral("app com.lantern.browser.beta"), QStringLiteral("app com.lantern.notes")}));
    // A folder the plain browser's name begins with, as its Beta's does, stands apart in the
    // plain browser's remains.
    EXPECT_EQ(shownUnder(cases.value(QStringLiteral("a folder the deleted plain product and its installed edition both claim"))),
              QStringList{QStringLiteral("leftover com.lantern.browser")});
    // Every file whose owner nothing on the disk tells can be found by the user.
    for (const ManifestApp &app : s_run->manifest->apps) {
        for (const QString &path : app.uncertainFiles)
            EXPECT_FALSE(shownUnder(path).isEmpty()) << path.toStdString() << " of " << app.bundleIdentifier.toStdString();
    }
}

TEST_F(ScanEndToEnd, TheSupportReportIsArchivedWithTheSeparationNotes)
{
    const QByteArray archive = purgo::test::readFile(s_run->report + QStringLiteral(".zip"));
    ASSERT_FALSE(archive.isEmpty()) << "no archived report";
    const std::optional<QByteArray> info = purgo::internal::readZipMember(archive, QStringLiteral("SeparationInfo.txt"));
    ASSERT_TRUE(info.has_value());
    // Every installed application's node is written with its marks.
    const QString text = QString::fromUtf8(*info);
    for (const ManifestApp &app : s_run->manifest->apps) {
        if (!app.installed)
            continue;
        const QString node = QLatin1Char('\n') + app.bundleIdentifier.toLower();
        const qsizetype at = text.indexOf(node + QLatin1Char('\n')) >= 0 ? text.indexOf(node + QLatin1Char('\n'))
                                                                          : text.indexOf(node + QLatin1Char(' '));
        ASSERT_GE(at, 0) << app.bundleIdentifier.toStdString();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), at + 1);
        EXPECT_TRUE(text.mid(lineEnd + 1).startsWith(QLatin1String(" : "))) << "marks of " << app.bundleIdentifier.toStdString();
    }
}

TEST_F(ScanEndToEnd, SuiteMembersAreListedUnderTheirGroup)
{
    EXPECT_TRUE(s_run->score.suiteProblems.isEmpty()) << s_run->score.suiteProblems.join(QLatin1Char('\n')).toStdString();
}

} // namespace
