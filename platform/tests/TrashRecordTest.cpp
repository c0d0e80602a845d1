#include "platform/AdminRunner.h"
#include "platform/TrashRecord.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace purgo::platform;

namespace {

/// Takes the item at `path` to `trash` through the root side's request, as a removal does.
void takeToTrash(const QString &path, const QString &trash)
{
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    const PreparedItem item{path, FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}};
    QByteArray report;
    ASSERT_EQ(PreparedItemsRequest::perform({"trash", QByteArray::number(::getuid()), PreparedItemsRequest::encodeItem(item, trash)},
                                            &report),
              0)
        << report.constData();
}

} // namespace

TEST(TrashRecord, RootPutsBackOnlyWhatItTookAndOnlyIntoTheFoldersItTookItFrom)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "root's record of what it took is root's: it needs root";
    struct Row
    {
        const char *name;
        /// Done between the taking and the restore, in the tree `dir`.
        std::function<void(const QString &dir)> meanwhile;
        bool restored;
    };
    const std::vector<Row> rows = {
        {"nothing changed", [](const QString &) {}, true},
        {"the folder it came from replaced by another",
         [](const QString &dir) {
             ASSERT_TRUE(QDir().rename(dir + QStringLiteral("/Library/Agents"), dir + QStringLiteral("/Library/Agents.old")));
             ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Library/Agents")));
         },
         false},
        {"a folder on its way replaced by a link",
         [](const QString &dir) {
             ASSERT_TRUE(QDir().rename(dir + QStringLiteral("/Library"), dir + QStringLiteral("/Elsewhere")));
             ASSERT_TRUE(QFile::link(dir + QStringLiteral("/Elsewhere"), dir + QStringLiteral("/Library")));
         },
         false},
        {"the item in the Trash replaced by another of the same name",
         [](const QString &dir) {
             ASSERT_TRUE(QFile::remove(dir + QStringLiteral("/Trash/job.plist")));
             purgo::test::writeFile(dir + QStringLiteral("/Trash/job.plist"), "planted");
         },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const QString dir = QFileInfo(temporary.path()).canonicalFilePath();
        const QString original = dir + QStringLiteral("/Library/Agents/job.plist");
        const QString trashed = dir + QStringLiteral("/Trash/job.plist");
        purgo::test::writeFile(original, "root's");
        ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Trash")));
        takeToTrash(original, dir + QStringLiteral("/Trash"));
        ASSERT_TRUE(QFileInfo::exists(trashed));
        row.meanwhile(dir);

        const Result<void> restored = TrashRecord::restore(trashed, original);
        EXPECT_EQ(restored.ok(), row.restored) << (restored.ok() ? "" : restored.error().message().toStdString());
        EXPECT_EQ(QFileInfo::exists(trashed), !row.restored);
        EXPECT_EQ(QFileInfo::exists(dir + QStringLiteral("/Elsewhere/Agents/job.plist")) || QFileInfo::exists(original)
                      || QFileInfo::exists(dir + QStringLiteral("/Library/Agents.old/job.plist")),
                  row.restored);
        // Put back once, an item is no longer in the record.
        if (row.restored)
            EXPECT_FALSE(TrashRecord::restore(original, original).ok());
    }
    // A file the user put in her Trash herself, whatever its log line says.
    QTemporaryDir temporary;
    const QString dir = QFileInfo(temporary.path()).canonicalFilePath();
    purgo::test::writeFile(dir + QStringLiteral("/Trash/mine.plist"), "mine");
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Library/Agents")));
    EXPECT_FALSE(TrashRecord::restore(dir + QStringLiteral("/Trash/mine.plist"), dir + QStringLiteral("/Library/Agents/mine.plist")).ok());
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/Library/Agents/mine.plist")));
}

TEST(TrashRecord, EntriesReadBackAsWrittenAndNothingElseReadsAsOne)
{
    const TrashRecord::Entry entry{FileIdentity{2049, 77}, 1700000000, 5, QStringLiteral("/home/ann/.Trash/a b\nc"),
                                   QStringLiteral("/Library/LaunchDaemons/a b\nc"), {FileIdentity{2049, 2}, FileIdentity{2049, 9}}};
    EXPECT_EQ(TrashRecord::decode(TrashRecord::encode(entry)), entry);
    const QByteArray line = TrashRecord::encode(entry);
    for (const QByteArray &broken : {QByteArray(), "2" + line.mid(1), line + " x", line.left(line.lastIndexOf(' ')) + " 1:x",
                                     line.left(line.lastIndexOf(' ')) + " ", QByteArray(line).replace(" 5 ", " 1000000000 ")})
        EXPECT_FALSE(TrashRecord::decode(broken)) << broken.constData();
}
