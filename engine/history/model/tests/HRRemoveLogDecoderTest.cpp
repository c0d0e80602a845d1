// Reading removal logs back: the writer's golden files, what makes a file unreadable (a table),
// the group without Trash moves that no longer hides its whole log, files that are not logs at
// all (folders, pipes, huge or deeply nested files), order and URLs, and encoding back.
#include "engine/history/model/HRRemoveLogDecoder.h"

#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantList>

#include <sys/stat.h>

namespace purgo {
namespace {

// PURGO_SOURCE_DIR makes the path independent of the working directory. The files belong to the
// tests of the log writer, so a change of the written format that the decoder cannot follow fails
// here.
QString goldenPath(const char *name)
{
    return QStringLiteral(PURGO_SOURCE_DIR "/engine/history/log/tests/data/") + QString::fromUtf8(name);
}

/// A valid log with one Trash move, into which a case's text is placed.
QByteArray logWith(const QByteArray &changes, const QByteArray &rest = {})
{
    // Both arguments are pasted in as raw text: changes becomes the value of "changes", and rest
    // has to bring its own leading comma. So logWith("{}", ", \"x\": 5") ends in "changes": {},
    // "x": 5}. Nothing is checked, which lets a case build broken JSON.
    return R"({"application": "Purgo v8.6", "date": "2025-03-14 09:26:53 GMT+1", "changes": )" + changes + rest + "}";
}

// Some rows of the table below cut or replace pieces of this text literally, spaces included. If
// the wording or spacing changes here, their replace finds nothing, the log stays valid and those
// rows fail.
const QByteArray OneMove = R"({"g": {"moved to trash": [{"path in trash": "/T/a", "original path": "/A/a", "size": "1", "date_mod": "d", "isDirectory": "0"}]}})";

class HRRemoveLogDecoderTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
    // unusable folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QUrl write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        test::writeFile(path, data);
        return QUrl::fromLocalFile(path);
    }
    QTemporaryDir m_dir;
};

TEST_F(HRRemoveLogDecoderTest, GoldenLogsOfTheWriterReadBack)
{
    HRRemoveLogDecoderImpl decoder;
    const QUrl removal = QUrl::fromLocalFile(goldenPath("golden-removal.log"));
    const QUrl customOnly = QUrl::fromLocalFile(goldenPath("golden-custom-only.log"));
    const QList<HRDecodedRemoveLog> logs = decoder.decode({removal, customOnly});
    // The size is asserted, not just expected, because the elements are accessed by index right
    // after.
    ASSERT_EQ(logs.size(), 2);

    const HRDecodedRemoveLog &log = logs[0];
    EXPECT_EQ(log.logsFileURL, removal);
    EXPECT_EQ(log.application, QStringLiteral("Purgo v8.6 (840)"));
    EXPECT_EQ(log.date, QStringLiteral("2025-03-14 09:26:53 GMT+1"));
    ASSERT_EQ(log.changes.keys(), (QStringList{"com.example.app", "unknown"}));
    // value() falls back to a default-built item when the group or the move is absent, so a gap
    // shows up as a wrong path and not as an access out of range.
    const HRRemovedFileItem prefs = log.changes.value(QStringLiteral("com.example.app")).movedToTrash.value(0);
    EXPECT_EQ(prefs.pathInTrash, QStringLiteral("/Users/ann/.Trash/Prefs \"x\".plist"));
    EXPECT_EQ(prefs.originalPath, QStringLiteral("/Users/ann/Library/Preferences/Prefs \"x\".plist"));
    const HRRemovedFileItem odd = log.changes.value(QStringLiteral("unknown")).movedToTrash.value(0);
    // The name mixes what JSON must escape (tab, newline, backslash, a control character) with
    // letters outside ASCII, and has to come back unchanged.
    EXPECT_EQ(odd.originalPath, QStringLiteral("/Applications/Tab\tNew\nLine\\ \x01 Ærø 東京.app"));
    // This is 2^64 - 1, the largest unsigned 64-bit value. As a JSON number read into a double it
    // would lose digits; as text it stays exact.
    EXPECT_EQ(odd.size, QStringLiteral("18446744073709551615"));
    EXPECT_EQ(odd.isDirectory, QStringLiteral("1"));
    ASSERT_TRUE(log.customChanges.has_value());
    ASSERT_EQ(log.customChanges->size(), 1);
    EXPECT_EQ(log.customChanges->first().type, QStringLiteral("dockState"));
    EXPECT_EQ(log.customChanges->first().bundleID, QStringLiteral("-"));

    // A log may consist of custom changes alone: an empty "changes" is valid, while a missing one
    // is not, as the table below shows.
    EXPECT_TRUE(logs[1].changes.isEmpty());
    ASSERT_TRUE(logs[1].customChanges.has_value());
    EXPECT_EQ(logs[1].customChanges->first().path, QStringLiteral("/Applications/Sync Helper.app"));
    EXPECT_EQ(logs[1].logsFileURL, customOnly);
}

TEST_F(HRRemoveLogDecoderTest, WhatMakesALogUnreadable)
{
    struct Row
    {
        const char *name;
        QByteArray text;
        bool readable;
    };
    // The brackets rows show that nesting is measured outside of texts. After "a\\" the text has
    // ended, because the two backslashes are one escaped backslash, so the 40 brackets count and
    // the log is refused. In "\\\" the third backslash escapes the quote, the text stays open and
    // its 100 brackets do not count. The truncated row loses the three closing braces and keeps
    // three objects open.
    const Row rows[] = {
        {"valid", logWith(OneMove), true},
        {"without custom_changes", logWith("{}"), true},
        {"unread members ignored",
         logWith(R"({"g": {"removed": [{"path": "/x", "size": "1"}], "moved to trash": []}})",
                 R"(, "custom_changes": [{"type": "t", "date_mod": "d", "error_key": "e", "context": "c"}], "extra": 5)"),
         true},
        {"group without moved to trash", logWith(R"({"g": {"removed": [{"path": "/x"}]}})"), true},
        {"no date", R"({"application": "a", "changes": {}})", false},
        {"no changes", R"({"application": "a", "date": "d"})", false},
        {"changes is an array", logWith("[]"), false},
        {"size as a number", logWith(QByteArray(OneMove).replace(R"("size": "1")", R"("size": 1)")), false},
        {"no path in trash", logWith(QByteArray(OneMove).replace(R"("path in trash": "/T/a", )", "")), false},
        {"moved to trash is an object", logWith(R"({"g": {"moved to trash": {}}})"), false},
        {"custom change without type", logWith("{}", R"(, "custom_changes": [{"date_mod": "d"}])"), false},
        {"custom path as a number", logWith("{}", R"(, "custom_changes": [{"type": "t", "date_mod": "d", "path": 3}])"), false},
        {"custom_changes is an object", logWith("{}", R"(, "custom_changes": {})"), false},
        {"root is an array", "[]", false},
        {"not JSON", "HRAccessSaver", false},
        {"truncated", logWith(OneMove).chopped(3), false},
        {"empty", "", false},
        {"nested too deep", logWith("{}", ", \"x\": " + QByteArray(40, '[') + QByteArray(40, ']')), false},
        {"brackets inside texts do not count", logWith("{}", ", \"x\": \"" + QByteArray(100, '[') + "\\\"\""), true},
        {"a text ending in an escaped backslash ends at its quote",
         logWith("{}", ", \"x\": [\"a\\\\\", " + QByteArray(40, '[') + QByteArray(40, ']') + "]"), false},
        {"an escaped quote after escaped backslashes keeps the text open",
         logWith("{}", ", \"x\": \"\\\\\\\"" + QByteArray(100, '[') + "\""), true},
    };
    HRRemoveLogDecoderImpl decoder;
    for (const Row &row : rows) {
        // The rows share one file name, so the row's name is what tells failures apart.
        SCOPED_TRACE(row.name);
        const QUrl url = write(QStringLiteral("case.log"), row.text);
        // An unreadable log is left out of the result; it does not appear as an empty record. The
        // next line runs the same bytes without a file, so both ways in must agree.
        EXPECT_EQ(decoder.decode({url}).size(), row.readable ? 1 : 0);
        EXPECT_EQ(HRDecodedRemoveLog::decode(row.text).ok(), row.readable);
    }
}

TEST_F(HRRemoveLogDecoderTest, AGroupWithoutTrashMovesKeepsTheOtherGroupsRestorable)
{
    // The two raw strings join into one object: the first ends after its comma, the second adds
    // the group that has a Trash move.
    const QByteArray text = logWith(
        R"({"deleted": {"removed": [{"path": "/x", "size": "1", "date_mod": "d", "isDirectory": "0"}]}, )"
        R"("trashed": {"moved to trash": [{"path in trash": "/T/a", "original path": "/A/a", "size": "1", "date_mod": "d", "isDirectory": "0"}]}})");
    const auto log = HRDecodedRemoveLog::decode(text);
    ASSERT_TRUE(log.ok());
    EXPECT_TRUE(log->changes.value(QStringLiteral("deleted")).movedToTrash.isEmpty());
    ASSERT_EQ(log->changes.value(QStringLiteral("trashed")).movedToTrash.size(), 1);
    EXPECT_EQ(log->changes.value(QStringLiteral("trashed")).movedToTrash.first().pathInTrash, QStringLiteral("/T/a"));
}

TEST_F(HRRemoveLogDecoderTest, EntriesThatAreNoLogsAreSkippedAndTheRestKeepsItsOrder)
{
    // The first URL is b.log and the last a.log, so a result sorted by name would come out
    // reversed and fail the order checks below.
    const QUrl first = write(QStringLiteral("b.log"), logWith(OneMove));
    // What else the folder holds: the Dock backups, the bookmark store, and what a user put there.
    QDir(m_dir.path()).mkpath(QStringLiteral("DockBackups"));
    const QUrl folder = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("DockBackups")));
    const QString store = m_dir.filePath(QStringLiteral("HRAccessSaver"));
    // A binary property list is a readable regular file, so it is its content that has to rule it
    // out.
    ASSERT_TRUE(platform::PropertyList::writeFile(store, QVariantList{QByteArray("/Users/ann/.Trash/a")},
                                                  platform::PropertyList::Format::Binary));
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.log"));
    // Opening a pipe for reading in blocking mode waits for a writer, and none ever comes here. A
    // decoder that opens it that way hangs this test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = m_dir.filePath(QStringLiteral("huge.log"));
    {
        // The scope closes the file before the decoder looks at it. Its size ends one byte above
        // MaxFileSize, the smallest size over the limit.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write(logWith("{}")) > 0);
        ASSERT_TRUE(file.resize(HRDecodedRemoveLog::MaxFileSize + 1)); // sparse: costs no disk
    }
    const QUrl second = write(QStringLiteral("a.log"), logWith("{}"));

    HRRemoveLogDecoderImpl decoder;
    EXPECT_TRUE(decoder.decode({}).isEmpty());
    // Eight URLs go in and six of them yield nothing: the folder, the property list, the pipe, the
    // oversized file, the missing file and the web address.
    const QList<HRDecodedRemoveLog> logs =
        decoder.decode({first, folder, QUrl::fromLocalFile(store), QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(huge),
                        QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.log"))),
                        QUrl(QStringLiteral("https://example.com/a.log")), second});
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0].logsFileURL, first);
    EXPECT_EQ(logs[0].changes.size(), 1);
    EXPECT_EQ(logs[1].logsFileURL, second);
    EXPECT_TRUE(logs[1].changes.isEmpty());
}

TEST_F(HRRemoveLogDecoderTest, RecordsEncodeBackWithTheSameKeys)
{
    const QList<HRDecodedRemoveLog> logs = HRRemoveLogDecoderImpl().decode(
        {QUrl::fromLocalFile(goldenPath("golden-removal.log")), QUrl::fromLocalFile(goldenPath("golden-custom-only.log"))});
    ASSERT_EQ(logs.size(), 2);
    // The record is copied because its URL is cleared below, while logs[0] is used again after the
    // loop.
    for (HRDecodedRemoveLog log : logs) {
        const QByteArray text = QJsonDocument(log.encode()).toJson();
        EXPECT_FALSE(text.contains("logsFileURL"));
        // The URL says where a log was read from and is not part of its text. Decoding from bytes
        // cannot restore it, so it has to go before the comparison.
        log.logsFileURL.reset();
        const auto again = HRDecodedRemoveLog::decode(text);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(*again, log);
    }
    HRDecodedRemoveLog withoutCustom = logs[0];
    // An absent list leaves the key out altogether, which the decoder accepts as a log without
    // custom changes.
    withoutCustom.customChanges.reset();
    EXPECT_FALSE(withoutCustom.encode().contains(QStringLiteral("custom_changes")));
}

} // namespace
} // namespace purgo
