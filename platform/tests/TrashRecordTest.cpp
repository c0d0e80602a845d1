/*
 * Tests the record in which root notes what it moved to a Trash, and the restore that relies on
 * it. `PreparedItemsRequest::perform` moves an item and adds its entry; `TrashRecord::restore`
 * puts an item back only if the entry still fits what is on disk. Entries hold file identities as
 * well as paths, so something else under the same name is not accepted. RecordHere points
 * SystemRoot at a temporary tree first, so that the record is written there. The tests that move
 * items need root and are skipped without it.
 */
#include "platform/AdminRunner.h"
#include "platform/SystemRoot.h"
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
namespace test = purgo::test;

namespace {

/// Takes the item at `path` to `trash` through the root side's request, as a removal does.
void takeToTrash(const QString &path, const QString &trash)
{
    struct stat st {};
    // lstat describes the item itself even if it is a link. Device and inode together tell this
    // very file from a later one at the same path.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    const PreparedItem item{path, FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}};
    QByteArray report;
    // The arguments are the action, the user's id and the item encoded with its destination. A
    // failure here ends only this helper, not the test that called it, so the caller checks for
    // itself that the item has arrived.
    ASSERT_EQ(PreparedItemsRequest::perform({"trash", QByteArray::number(::getuid()), PreparedItemsRequest::encodeItem(item, trash)},
                                            &report),
              0)
        << report.constData();
}

/// Keeps root's record in a folder of the test's while it lives, never in the machine's: the
/// process works on a tree of its own, whose record lies in the tree.
class RecordHere
{
public:
    RecordHere()
    {
        // Left undone if the temporary folder could not be made; a test must therefore check
        // `valid()` before it moves anything.
        if (m_parent.isValid())
            SystemRoot::set(m_parent.path(), m_parent.path() + QStringLiteral("/Users/tester"));
    }
    // Runs before m_parent is destroyed, so the setting never names a tree that is already gone.
    ~RecordHere() { SystemRoot::reset(); }
    // The setting is the process's, so the end of a copy would reset it while the first object
    // still counts on it.
    RecordHere(const RecordHere &) = delete;
    RecordHere &operator=(const RecordHere &) = delete;

    [[nodiscard]] bool valid() const { return m_parent.isValid(); }
    // Resolves links in the temporary folder's own path, so that it can be compared with the
    // folder TrashRecord names.
    [[nodiscard]] QString tree() const { return QFileInfo(m_parent.path()).canonicalFilePath(); }
    [[nodiscard]] static QString record() { return TrashRecord::folder() + QStringLiteral("/trash-record"); }

private:
    QTemporaryDir m_parent;
};

} // namespace

TEST(TrashRecord, RootPutsBackOnlyWhatItTookAndOnlyIntoTheFoldersItTookItFrom)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "root's record of what it took is root's: it needs root";
    // Lives through all rows, so they share one record; their items differ by the temporary folder
    // in the path.
    const RecordHere here;
    ASSERT_TRUE(here.valid());
    struct Row
    {
        const char *name;
        /// Done between the taking and the restore, in the tree `dir`.
        std::function<void(const QString &dir)> meanwhile;
        bool restored;
    };
    // After the first row, the names still look right in every case but an object behind them has
    // changed. The new Agents folder has the old path and another identity. The link at Library
    // leads to the very folder the item came from and is refused all the same. The planted file
    // has the item's name in the Trash but not its identity.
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
        // A link on the way makes a restore fail, as the third row shows, so the path must hold
        // none from the system's temporary folder.
        const QString dir = QFileInfo(temporary.path()).canonicalFilePath();
        const QString original = dir + QStringLiteral("/Library/Agents/job.plist");
        const QString trashed = dir + QStringLiteral("/Trash/job.plist");
        purgo::test::writeFile(original, "root's");
        ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Trash")));
        takeToTrash(original, dir + QStringLiteral("/Trash"));
        // Makes sure that the helper really moved the item; its own failure would not stop this
        // test.
        ASSERT_TRUE(QFileInfo::exists(trashed));
        // The record holds the path in hexadecimal, so the search is for that form.
        ASSERT_TRUE(test::readFile(RecordHere::record()).contains(QFile::encodeName(trashed).toHex())) << "recorded where the test said";
        row.meanwhile(dir);

        const Result<void> restored = TrashRecord::restore(trashed, original);
        EXPECT_EQ(restored.ok(), row.restored) << (restored.ok() ? "" : restored.error().message().toStdString());
        // After a refusal something must still lie in the Trash: the item itself or, in the last
        // row, the planted file.
        EXPECT_EQ(QFileInfo::exists(trashed), !row.restored);
        // The original folder may have been renamed meanwhile, so each place it can now be is
        // searched. A refused restore must not have put the item into any of them.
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
    // The destination folder exists, so the missing entry is what stops the restore, not a missing
    // folder.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Library/Agents")));
    EXPECT_FALSE(TrashRecord::restore(dir + QStringLiteral("/Trash/mine.plist"), dir + QStringLiteral("/Library/Agents/mine.plist")).ok());
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/Library/Agents/mine.plist")));
}

TEST(TrashRecord, EntriesReadBackAsWrittenAndNothingElseReadsAsOne)
{
    // Both paths hold a space and a line break. Entries are kept one to a line with spaces between
    // the fields, so the encoding has to hide both characters inside a path.
    const TrashRecord::Entry entry{FileIdentity{2049, 77}, 1700000000, 5, QStringLiteral("/home/ann/.Trash/a b\nc"),
                                   QStringLiteral("/Library/LaunchDaemons/a b\nc"), {FileIdentity{2049, 2}, FileIdentity{2049, 9}}};
    EXPECT_EQ(TrashRecord::decode(TrashRecord::encode(entry)), entry);
    const QByteArray line = TrashRecord::encode(entry);
    // Each text spoils a good line in one way: nothing at all, another first character, a field
    // too many, a last field that is not a pair of numbers, an empty last field, and a number
    // raised from 5 to 1000000000. Each must be refused as a whole instead of being read in part.
    for (const QByteArray &broken : {QByteArray(), "2" + line.mid(1), line + " x", line.left(line.lastIndexOf(' ')) + " 1:x",
                                     line.left(line.lastIndexOf(' ')) + " ", QByteArray(line).replace(" 5 ", " 1000000000 ")})
        EXPECT_FALSE(TrashRecord::decode(broken)) << broken.constData();
}

TEST(TrashRecord, AFullShareRefusesThatUsersNextItemBeforeItMovesAndNoEntryIsDroppedForAnother)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "root's record of what it took is root's: it needs root";
    // The record as other users' removals left it: `shares` users of their own with `each`
    // entries, all of items still in their Trash; then root takes one item of its own there.
    struct Row
    {
        const char *name;
        int shares;
        qsizetype each;
        /// Entries of the Trash root's item goes to (the running user's) already in the record.
        qsizetype own;
        bool taken;
    };
    // Taken from the class, so the rows stay exactly at the limits if those change.
    const qsizetype perUser = TrashRecord::MaxEntriesPerUser;
    // The last row fills the record completely only if the division leaves no remainder.
    const int wholeShares = int(TrashRecord::MaxEntries / perUser);
    // The first row shows that one user's full share doesn't hinder another. In the last one the
    // running user has no entries and is refused still: room is not made at the cost of others.
    const std::vector<Row> rows = {
        {"another user's share is full", 1, perUser, 0, true},
        {"the user's own share is full", 1, perUser, perUser, false},
        {"the whole record is full of others' entries", wholeShares, perUser, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RecordHere here;
        ASSERT_TRUE(here.valid());
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        const QString dir = QFileInfo(temporary.path()).canonicalFilePath();
        // One item in each user's Trash stands for all of that user's entries.
        QByteArray record;
        // Makes a Trash that belongs to `owner`, with one real file in it, and adds that file's
        // entry to `record` as often as asked. The identity is read from disk, so the entries
        // describe an item that is still there.
        const auto fill = [&](const QString &trash, uid_t owner, qsizetype entries) {
            ASSERT_TRUE(QDir().mkpath(trash));
            test::writeFile(trash + QStringLiteral("/kept"), "kept");
            ASSERT_EQ(::chown(QFile::encodeName(trash).constData(), owner, owner), 0);
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(trash + QStringLiteral("/kept")).constData(), &st), 0);
            const QByteArray line =
                TrashRecord::encode(TrashRecord::Entry{FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}, 1700000000, 0,
                                                       trash + QStringLiteral("/kept"), QStringLiteral("/Library/kept"), {FileIdentity{1, 2}}})
                + '\n';
            for (qsizetype i = 0; i < entries; ++i)
                record += line;
        };
        for (int user = 0; user < row.shares; ++user)
            fill(dir + QStringLiteral("/users/%1/Trash").arg(user), uid_t(42000 + user), row.each);
        const QString trash = dir + QStringLiteral("/Trash");
        // With `own` at 0 this adds no entry but still makes the Trash that the item is to go to.
        fill(trash, ::getuid(), row.own);
        ASSERT_TRUE(QDir().mkpath(TrashRecord::folder()));
        ::chmod(QFile::encodeName(TrashRecord::folder()).constData(), 0700);
        // Written directly, because filling the record by real removals would take one file for
        // each entry.
        test::writeFile(RecordHere::record(), record);
        ::chmod(QFile::encodeName(RecordHere::record()).constData(), 0600);

        const QString original = dir + QStringLiteral("/Library/Agents/job.plist");
        test::writeFile(original, "root's");
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(original).constData(), &st), 0);
        const PreparedItem item{original, FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}};
        QByteArray report;
        // Called here and not through takeToTrash, which asserts success; in two of the rows the
        // refusal is what is expected.
        const int status =
            PreparedItemsRequest::perform({"trash", QByteArray::number(::getuid()), PreparedItemsRequest::encodeItem(item, trash)}, &report);

        // A refusal is the user's to see, with the item where it was; nothing else changed.
        EXPECT_EQ(status == 0, row.taken) << report.constData();
        EXPECT_EQ(report.contains("TQERROR"), !row.taken) << report.constData();
        // Together with the next check: the item is in exactly one of the two places, whichever
        // way it went.
        EXPECT_EQ(QFileInfo::exists(original), !row.taken);
        EXPECT_EQ(QFileInfo::exists(trash + QStringLiteral("/job.plist")), row.taken);
        const QByteArray after = test::readFile(RecordHere::record());
        // The old bytes must still stand at the front unchanged, so a new entry can only have been
        // added at the end.
        EXPECT_TRUE(after.startsWith(record)) << "an entry was dropped or changed";
        // Each entry ends in a line break, so this counts entries: one more if the item was taken,
        // none if it was refused.
        EXPECT_EQ(after.count('\n'), record.count('\n') + (row.taken ? 1 : 0));
    }
}

TEST(TrashRecord, InATreeRootKeepsItsRecordInThatTreeAndNeverInTheMachines)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "root's record of what it took is root's: it needs root";
    const QString machineRecord = QStringLiteral("/var/lib/com.quillory.Purgo/trash-record");
    struct Row
    {
        const char *name;
        /// Done to the tree before root takes an item there.
        std::function<void(const QString &tree, const QString &elsewhere)> before;
        bool taken;
    };
    // The first row needs the folders on the way to be made, the second has some of them already.
    // In the third, /private in the tree is a link to a folder outside it, and following that link
    // would put the record there.
    const std::vector<Row> rows = {
        {"a tree without the record's folders", [](const QString &, const QString &) {}, true},
        {"a tree with its folders already there",
         [](const QString &tree, const QString &) { ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/private/var/lib"))); }, true},
        {"a link on the record's way",
         [](const QString &tree, const QString &elsewhere) { ASSERT_TRUE(QFile::link(elsewhere, tree + QStringLiteral("/private"))); },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RecordHere here;
        ASSERT_TRUE(here.valid());
        // Stands for a place outside the tree; whatever turned up in it could only have come
        // through the link.
        QTemporaryDir other;
        ASSERT_TRUE(other.isValid());
        const QString tree = here.tree();
        row.before(tree, other.path());
        // The folder's name depends on the tree alone, so it is the same in the row with the link,
        // where the record can't be written.
        EXPECT_EQ(TrashRecord::folder(), tree + QStringLiteral("/private/var/lib/com.quillory.Purgo"));

        const QString original = tree + QStringLiteral("/Library/Agents/job.plist");
        const QString trash = tree + QStringLiteral("/Users/tester/.Trash");
        purgo::test::writeFile(original, "root's");
        ASSERT_TRUE(QDir().mkpath(trash));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(original).constData(), &st), 0);
        const PreparedItem item{original, FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}};
        QByteArray report;
        // In the row with the link the record can't be kept, so the item must not move either:
        // without its entry it could not be restored.
        const int status =
            PreparedItemsRequest::perform({"trash", QByteArray::number(::getuid()), PreparedItemsRequest::encodeItem(item, trash)}, &report);
        EXPECT_EQ(status == 0, row.taken) << report.constData();
        EXPECT_EQ(QFileInfo::exists(original), !row.taken);

        // The path contains the tree's temporary name, which keeps it from matching entries of
        // other items.
        const QByteArray named = QFile::encodeName(trash + QStringLiteral("/job.plist")).toHex();
        const QFileInfo folder(TrashRecord::folder());
        if (row.taken) {
            EXPECT_TRUE(test::readFile(RecordHere::record()).contains(named));
            // Others may neither read the folder nor write to it, and the group may not write.
            EXPECT_EQ(folder.permissions() & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther), QFile::Permissions());
            // The restore has to find the entry in the tree's record as well, not just the removal
            // that wrote it.
            EXPECT_TRUE(TrashRecord::restore(trash + QStringLiteral("/job.plist"), original).ok());
            EXPECT_TRUE(QFileInfo::exists(original));
        } else {
            // Hidden entries are listed too, so nothing made there goes unnoticed.
            EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
                << "nothing is made through the link";
        }
        // Checked in every row, since a refused item must not be noted there either.
        EXPECT_FALSE(test::readFile(machineRecord).contains(named)) << "the machine's record names the tree's item";
    }
}
