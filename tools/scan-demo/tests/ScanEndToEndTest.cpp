// A whole scan of a 60-application demo tree by the program's own applications list (the real
// application search, separation engine and sizes), run as a child process and scored against
// the tree's manifest.
#include "kb/store/internal/ZipMember.h"
#include "tests/common/TestSupport.h"
#include "tools/demo-root/DemoTree.h"
#include "tools/demo-root/ManifestOracle.h"
#include "tools/scan-demo/ScanRunner.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace purgo::demo;

namespace {

TEST(ScanEndToEnd, SixtyApplicationsAreSeparatedAsTheManifestSays)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    QString error;
    const DemoTree tree = writeDemoTree(root, DemoOptions{QStringLiteral("demo"), 60, 3000, 11}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();

    // The scan runs in a process of its own: the standard paths are fixed at first use.
    const QString out = dir.filePath(QStringLiteral("scan.json"));
    const QString report = dir.filePath(QStringLiteral("report"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(PURGO_SCAN_DEMO_TOOL),
                {QStringLiteral("--root"), tree.root, QStringLiteral("--bundle"), QStringLiteral(PURGO_SCAN_BUNDLE_DIR),
                 QStringLiteral("--report"), report, QStringLiteral("--out"), out, QStringLiteral("--timeout"), QStringLiteral("240")});
    ASSERT_TRUE(child.waitForFinished(270000)) << "the scan did not end";
    const QJsonDocument document = QJsonDocument::fromJson(purgo::test::readFile(out));
    ASSERT_TRUE(document.isObject()) << "no result; exit code " << child.exitCode();
    const ScanRunResult result = ScanRunResult::fromJson(document.object());
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(child.exitCode(), 0);

    const std::optional<Manifest> manifest = Manifest::read(tree.root, &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    const OracleReport score = scoreScan(*manifest, result.entries);
    std::printf("%s", qPrintable(score.summary()));
    std::printf("scan %.0f ms, sizes known at %.0f ms, %llu folder reads\n", result.scanMs, result.sizesMs,
                static_cast<unsigned long long>(result.folderReads));

    EXPECT_EQ(score.wrong, 0) << "no file is given to an entry it does not belong to";
    EXPECT_TRUE(score.listingProblems.isEmpty()) << score.listingProblems.join(QLatin1Char('\n')).toStdString();
    // Every file of an installed application that is its own is found under it.
    QHash<QString, bool> installed;
    for (const ManifestApp &app : manifest->apps)
        installed.insert(app.bundleIdentifier, app.installed);
    for (const ItemVerdict &item : score.items) {
        if (!item.sharedFile && installed.value(item.owner)) {
            EXPECT_EQ(verdictName(item.verdict), QStringLiteral("right")) << item.path.toStdString() << " of " << item.owner.toStdString();
        }
    }

    // The support report is archived, with the separation's notes.
    const QByteArray archive = purgo::test::readFile(report + QStringLiteral(".zip"));
    ASSERT_FALSE(archive.isEmpty()) << "no archived report";
    const std::optional<QByteArray> info = purgo::internal::readZipMember(archive, QStringLiteral("SeparationInfo.txt"));
    ASSERT_TRUE(info.has_value());
    EXPECT_FALSE(info->isEmpty());
}

} // namespace
