// The electron-builder feed scanner and the publish configuration: line rules, the file chosen
// on each processor family, and where each provider's feed lives.
#include "engine/updates-discovery/readers/ElectronYmlUpdateReader.h"

#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "engine/updates-discovery/readers/tests/ReaderTestSupport.h"

#include "tests/common/TestSupport.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace purgo {
namespace {

// Gives the digest in the form a feed writes it: the Base64 text of the 64 raw SHA-512 bytes, not
// hexadecimal.
QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toBase64());
}

// Feeds are parsed from text alone. The processor family is no argument of parseFeed, so tests
// that depend on it set it through MachineInfo before they parse.
class ElectronFeedTest : public test::ReaderFixture
{
};

TEST_F(ElectronFeedTest, TheFileThatSuitsEachProcessorIsChosen)
{
    // What the chosen file must look like for one fixture on one processor family. The same
    // fixture may appear twice with different files, as latest-mac.yml does. A size of 0 and no
    // minimum, as in the legacy row, stand for values that the result does not have from the feed.
    struct Row
    {
        const char *fixture;
        bool appleSilicon;
        const char *version;
        const char *fileName;
        QString sha512;
        quint64 size;
        std::optional<QString> minimum;
    };
    const QList<Row> rows = {
        {"latest-mac.yml", false, "2.4.1", "Notes-2.4.1-universal.dmg", digestOf("c"), 200000000, QStringLiteral("20.0.0")},
        {"latest-mac.yml", true, "2.4.1", "Notes-2.4.1-arm64-mac.zip", digestOf("b"), 98765432, QStringLiteral("20.0.0")},
        {"latest-mac-legacy.yml", false, "1.9.0", "Legacy-1.9.0.zip", digestOf("d"), 0, std::nullopt},
        {"latest-mac-quoted.yml", false, "3.0.2", "Quoted-3.0.2.dmg", digestOf("c"), 6000, QStringLiteral("21.0.0")},
        {"latest-mac-quoted.yml", true, "3.0.2", "Quoted-3.0.2-arm64.dmg", digestOf("b"), 5000, QStringLiteral("21.0.0")},
        // The arm64 item has a negative size and is dropped; the last minimum key wins.
        {"latest-mac-minimum-keys.yml", true, "5.0.0", "Keys-5.0.0.zip", digestOf(QByteArray(64, 'a')), 10, QStringLiteral("22.0.0")},
    };
    for (const Row &row : rows) {
        // Must come before the parse, because the file is chosen while the feed is read and the
        // result holds that one file only.
        MachineInfo::setAppleSiliconForTesting(row.appleSilicon);
        const auto info = ElectronYmlUpdateReader::parseFeed(QString::fromUtf8(fixture(QString::fromLatin1(row.fixture))));
        // Stops the test when there is no result, as all the checks below dereference it.
        ASSERT_TRUE(info) << row.fixture;
        EXPECT_EQ(info->version, QString::fromLatin1(row.version)) << row.fixture;
        EXPECT_EQ(info->fileName, QString::fromLatin1(row.fileName)) << row.fixture << row.appleSilicon;
        EXPECT_EQ(info->sha512, row.sha512) << row.fixture;
        EXPECT_EQ(info->size, row.size) << row.fixture;
        EXPECT_EQ(info->minimumSystemVersion, row.minimum) << row.fixture;
    }
    // From here on only dates and notes are compared. The processor family is still the one the
    // last row set, and it does not matter to these values.
    const auto full = ElectronYmlUpdateReader::parseFeed(QString::fromUtf8(fixture(QStringLiteral("latest-mac.yml"))));
    ASSERT_TRUE(full && full->releaseDate);
    // The fraction of the second is kept: 12:30:45 and 123 milliseconds, in UTC.
    EXPECT_EQ(*full->releaseDate, QDateTime(QDate(2024, 5, 1), QTime(12, 30, 45, 123), Qt::UTC));
    EXPECT_EQ(full->releaseNotes, QStringLiteral("Bug fixes and improvements."));
    const auto quoted = ElectronYmlUpdateReader::parseFeed(QString::fromUtf8(fixture(QStringLiteral("latest-mac-quoted.yml"))));
    EXPECT_EQ(quoted->releaseNotes, QStringLiteral("Line one of the notes.\nLine two.")) << "a literal block is read whole";
    EXPECT_EQ(ElectronYmlUpdateReader::parseFeed(QString::fromUtf8(fixture(QStringLiteral("latest-mac-legacy.yml"))))->releaseDate,
              QDateTime(QDate(2023, 2, 3), QTime(4, 5, 6), Qt::UTC))
        << "a date without milliseconds";
}

// An Intel Mac runs no build for arm64 alone; Apple silicon prefers its own and runs the others
// translated.
TEST_F(ElectronFeedTest, EachProcessorTakesOnlyAFileThatRunsOnIt)
{
    // The arm64 build is named twice, in the file list and in the legacy path, so an Intel Mac
    // that passes over the list must not get the same file back through the path.
    const QString armOnly = QStringLiteral("version: 1.0.0\nfiles:\n  - url: App-1.0.0-arm64.dmg\n    sha512: A\n    size: 1\n"
                                           "path: App-1.0.0-arm64.dmg\nsha512: A\n");
    const QString x64Only = QStringLiteral("version: 1.0.0\nfiles:\n  - url: App-1.0.0-x64.dmg\n    sha512: X\n    size: 1\n");
    // A name without any processor word counts as a build that an Intel Mac can run.
    const QString plainOnly = QStringLiteral("version: 1.0.0\nfiles:\n  - url: App-1.0.0.dmg\n    sha512: P\n    size: 1\n");
    // The name says nothing about the processor here; only the arch key marks the file as arm64.
    const QString armByKey = QStringLiteral("files:\n  - url: App.zip\n    sha512: A\n    size: 1\n    arch: arm64\n");
    const QString legacyArm = QStringLiteral("version: 1.0.0\npath: App-1.0.0-arm64-mac.zip\nsha512: A\n");
    // The arm64 entry comes first and the x64 entry last, so neither family can pass by taking the
    // first file that runs: Intel has to prefer x64 to the universal build before it.
    const QString both = QStringLiteral("files:\n  - url: App-arm64.dmg\n    sha512: A\n    size: 1\n  - url: App-universal.dmg\n    sha512: U\n    size: 1\n"
                                        "  - url: App-x64.dmg\n    sha512: X\n    size: 1\n");
    struct Row
    {
        const char *name;
        QString text;
        bool appleSilicon;
        QString fileName; // empty: no file runs here
    };
    const Row rows[] = {
        {"arm64 only, intel", armOnly, false, {}},
        {"arm64 only, apple silicon", armOnly, true, QStringLiteral("App-1.0.0-arm64.dmg")},
        {"x64 only, intel", x64Only, false, QStringLiteral("App-1.0.0-x64.dmg")},
        {"x64 only, apple silicon", x64Only, true, QStringLiteral("App-1.0.0-x64.dmg")},
        {"no word, intel", plainOnly, false, QStringLiteral("App-1.0.0.dmg")},
        {"arm64 by its key, intel", armByKey, false, {}},
        {"arm64 by its key, apple silicon", armByKey, true, QStringLiteral("App.zip")},
        {"legacy path for arm64, intel", legacyArm, false, {}},
        {"all three, intel", both, false, QStringLiteral("App-x64.dmg")},
        {"all three, apple silicon", both, true, QStringLiteral("App-arm64.dmg")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MachineInfo::setAppleSiliconForTesting(row.appleSilicon);
        const auto info = ElectronYmlUpdateReader::parseFeed(row.text);
        ASSERT_TRUE(info);
        // A feed whose files are all for the other processor is still a feed. It gives a result
        // with this flag set and an empty file name, which differs from no result, the answer to
        // text that is no feed.
        EXPECT_EQ(info->onlyForOtherProcessor, row.fileName.isEmpty());
        EXPECT_EQ(info->fileName, row.fileName);
        // The digest must be empty along with the name, so that no digest of a rejected file is
        // left in the result.
        if (row.fileName.isEmpty())
            EXPECT_TRUE(info->sha512.isEmpty());
    }
}

// Every ISO 8601 form electron-builder and YAML's timestamp type write gives its moment.
TEST_F(ElectronFeedTest, ReleaseDatesInEveryFormTheyAreWritten)
{
    // The one moment that most rows write in different ways: 04:07:40 UTC on 22 August 2026.
    const QDateTime utc(QDate(2026, 8, 22), QTime(4, 7, 40), Qt::UTC);
    struct Row
    {
        const char *value;
        // Nothing means that the date is not understood; the feed around it must still be read.
        std::optional<QDateTime> expected;
    };
    // An offset is subtracted to reach UTC: 06:07:40+02:00 is 04:07:40, and 23:07:40-05:00 on the
    // 21st is 04:07:40 on the 22nd. A time without a zone is taken as UTC, and a date alone as
    // midnight UTC. A fraction of .5 is 500 ms, and nine digits come down to 123 ms. Impossible
    // values, such as 30 February, hour 24 or an offset of 24 hours, give no date, and neither
    // does a time without seconds.
    const Row rows[] = {
        {"'2026-08-22T04:07:40Z'", utc},
        {"2026-08-22T04:07:40Z", utc},
        {"\"2026-08-22T04:07:40.000Z\"", utc},
        {"2026-08-22T04:07:40.5Z", utc.addMSecs(500)},
        {"2026-08-22T04:07:40.123456789Z", utc.addMSecs(123)},
        {"2026-08-22T06:07:40+02:00", utc},
        {"2026-08-22T06:07:40+0200", utc},
        {"2026-08-22T06:07:40+02", utc},
        {"2026-08-21T23:07:40-05:00", utc},
        {"2026-08-22t04:07:40z", utc},
        {"2026-08-22 04:07:40", utc},
        {"2026-08-21 23:07:40.00 -5", utc},
        {"2026-8-22T4:07:40Z", utc},
        {"2026-08-22T04:07:40", utc},
        {"2026-08-22", QDateTime(QDate(2026, 8, 22), QTime(0, 0), Qt::UTC)},
        {"2026-02-30T04:07:40Z", std::nullopt},
        {"2026-08-22T24:07:40Z", std::nullopt},
        {"2026-08-22T04:07:40+24:00", std::nullopt},
        {"22 Aug 2026", std::nullopt},
        {"2026-08-22T04:07Z", std::nullopt},
        {"2026-08-22T04:07:40ZZ", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        // The value goes in with its own quotes, so quoted and plain YAML scalars are both
        // covered. The version and path are there to make the text a complete feed, whatever
        // becomes of the date.
        const auto info = ElectronYmlUpdateReader::parseFeed(QStringLiteral("version: 1.0\npath: a.zip\nreleaseDate: ") + QString::fromLatin1(row.value)
                                                             + QLatin1Char('\n'));
        // Holds for the rows with a bad date too: such a date costs the feed its date and nothing
        // else.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->releaseDate, row.expected);
    }
}

TEST_F(ElectronFeedTest, DocumentRulesAsTable)
{
    // One document and the file it must give. The digest and version columns are compared only
    // when a file is expected, so rows without a result leave them empty.
    struct Row
    {
        const char *name;
        const char *text;
        bool appleSilicon;
        std::optional<QString> fileName; ///< nothing: no result
        QString sha512;
        QString version;
    };
    // A list item counts only with a url, a digest and a valid size; an incomplete one is dropped,
    // not repaired. If no item is left, the legacy path gives the file, and it may lack a digest.
    // With neither there is no result. The size must fit in 64 bits: 18446744073709551616 is 2^64,
    // one more than the largest value, so that item is dropped, while "-000" is read as 0.
    const QList<Row> rows = {
        {"empty text", "", false, std::nullopt, {}, {}},
        {"no complete item, no path", "version: 1.0\nfiles:\n  - url: a.zip\n    sha512: x\n", false, std::nullopt, {}, {}},
        {"path with digest after it", "version: 1.0\npath: a.zip\nsha512: P\n", false, QStringLiteral("a.zip"), QStringLiteral("P"), QStringLiteral("1.0")},
        // electron-builder writes the legacy digest after "path:"; it must not replace the last
        // item's own digest.
        {"digest after path keeps the item's", "version: 2.0\nfiles:\n  - url: b.zip\n    sha512: B\n    size: 5\npath: a.zip\nsha512: A\n", false,
         QStringLiteral("b.zip"), QStringLiteral("B"), QStringLiteral("2.0")},
        {"the document's own digest belongs to its path, not to an item",
         "version: 2.0\nfiles:\n  - url: b.zip\n    sha512: B\n    size: 5\nsha512: T\n", false, QStringLiteral("b.zip"), QStringLiteral("B"), QStringLiteral("2.0")},
        {"an item without size is dropped", "version: 2.0\nfiles:\n  - url: a.zip\n    sha512: A\n  - url: b.zip\n    sha512: B\n    size: 9\n", false,
         QStringLiteral("b.zip"), QStringLiteral("B"), QStringLiteral("2.0")},
        {"letters in the size drop the item", "version: 2.0\nfiles:\n  - url: a.zip\n    sha512: A\n    size: 12k\n", false, std::nullopt, {}, {}},
        {"minus zeros read as 0", "version: 2.0\nfiles:\n  - url: a.zip\n    sha512: A\n    size: -000\n", false, QStringLiteral("a.zip"),
         QStringLiteral("A"), QStringLiteral("2.0")},
        {"a size over 64 bits drops the item", "files:\n  - url: a.zip\n    sha512: A\n    size: 18446744073709551616\n", false, std::nullopt, {}, {}},
        {"capital key is not read", "Version: 9.9\nversion: 1.0\npath: a.zip\n", false, QStringLiteral("a.zip"), QString(), QStringLiteral("1.0")},
        {"an empty version is none", "version: \"\"\npath: a.zip\n", false, QStringLiteral("a.zip"), QString(), QString()},
        {"a leading v stays in the version", "version: v1.0.15\npath: a.zip\n", false, QStringLiteral("a.zip"), QString(), QStringLiteral("v1.0.15")},
        // A mapping whose keys repeat, at any depth, is no YAML the vendor's loader takes.
        {"a key twice", "version: 2.0.0\npath: a.zip\nversion: 9.9.9\n", false, std::nullopt, {}, {}},
        {"a key twice however it is quoted", "path: a.zip\n'path': b.zip\n", false, std::nullopt, {}, {}},
        {"a key twice in a file entry", "files:\n  - url: a.zip\n    sha512: A\n    size: 1\n    url: b.zip\n", false, std::nullopt, {}, {}},
        {"a key twice in a flow mapping", "files: [{url: a.zip, sha512: A, size: 1, size: 2}]\n", false, std::nullopt, {}, {}},
        {"a key twice deep in an unknown key", "extra:\n  a:\n    - {b: 1}\n    - {c: 1, c: 2}\npath: a.zip\n", false, std::nullopt, {}, {}},
        {"the same key in two mappings", "files:\n  - url: a.zip\n    sha512: A\n    size: 1\n  - url: b.zip\n    sha512: B\n    size: 2\nurl: c\n", false,
         QStringLiteral("a.zip"), QStringLiteral("A"), QString()},
        {"a key like a value", "path: path\nversion: path\n", false, QStringLiteral("path"), QString(), QStringLiteral("path")},
        {"the same mapping twice as a key", "? {a: 1}\n: x\n? {a: 1}\n: y\npath: a.zip\n", false, std::nullopt, {}, {}},
        {"two mappings as keys", "? {a: 1}\n: x\n? {a: 2}\n: y\npath: a.zip\n", false, QStringLiteral("a.zip"), QString(), QString()},
        {"a value may hold a colon", "path: path:a.zip\n", false, QStringLiteral("path:a.zip"), QString(), QString()},
        // A common emitter style: "-" alone on its line and the entry's keys below it.
        {"block list with the dash alone, apple silicon",
         "version: 4.0.0\nfiles:\n  -\n    url: N-4.0.0-x64.zip\n    sha512: X\n    size: 10\n  -\n    url: N-4.0.0-arm64.zip\n    sha512: A\n    size: 11\n"
         "path: N-4.0.0-x64.zip\nsha512: X\n",
         true, QStringLiteral("N-4.0.0-arm64.zip"), QStringLiteral("A"), QStringLiteral("4.0.0")},
        {"block list with the dash alone, intel",
         "version: 4.0.0\nfiles:\n  -\n    url: N-4.0.0-arm64.zip\n    sha512: A\n    size: 11\n  -\n    url: N-4.0.0-x64.zip\n    sha512: X\n    size: 10\n"
         "path: N-4.0.0-arm64.zip\nsha512: A\n",
         false, QStringLiteral("N-4.0.0-x64.zip"), QStringLiteral("X"), QStringLiteral("4.0.0")},
        {"the architecture by its key", "files:\n  - url: N.zip\n    sha512: X\n    size: 1\n    arch: x64\n  - url: N2.zip\n    sha512: A\n    size: 1\n    arch: arm64\n",
         true, QStringLiteral("N2.zip"), QStringLiteral("A"), QString()},
        {"intel passes over an entry whose key says arm64",
         "files:\n  - url: N2.zip\n    sha512: A\n    size: 1\n    arch: arm64\n  - url: N.zip\n    sha512: X\n    size: 1\n", false, QStringLiteral("N.zip"),
         QStringLiteral("X"), QString()},
        {"flow list, comments, unknown keys and an unquoted timestamp",
         "# written by the release script\nversion: '5.1.0' # the release\nfiles: [{url: N-5.1.0-arm64.zip, sha512: A, size: 3, blockMapSize: 12}, "
         "{url: N-5.1.0.zip, sha512: X, size: 4}]\nreleaseDate: 2024-05-01T12:30:45.123Z\nstagingPercentage: 50\n",
         false, QStringLiteral("N-5.1.0.zip"), QStringLiteral("X"), QStringLiteral("5.1.0")},
        {"folded and double-quoted scalars", "version: \"6.0.0\"\npath: >-\n  N-6.0.0.zip\nsha512: \"Z\"\n", false, QStringLiteral("N-6.0.0.zip"), QStringLiteral("Z"),
         QStringLiteral("6.0.0")},
        {"no YAML", "version: [1\npath: a.zip\n", false, std::nullopt, {}, {}},
        // One whole YAML document, as the vendor's updater reads a feed: nothing after it.
        {"a stray last line", "version: 2.0\npath: a.zip\nsha512: A\nEOF < /dev/null\n", false, std::nullopt, {}, {}},
        {"a stray last line without its line end", "version: 2.0\npath: a.zip\nEOF", false, std::nullopt, {}, {}},
        {"a second document", "version: 2.0\npath: a.zip\n---\nversion: 9.0\npath: b.zip\n", false, std::nullopt, {}, {}},
        {"text after the end marker", "version: 2.0\npath: a.zip\n...\nEOF\n", false, std::nullopt, {}, {}},
        {"a stray line after a flow list", "files: [{url: a.zip, sha512: A, size: 1}]\njunk\n", false, std::nullopt, {}, {}},
        {"the markers and a last comment", "---\nversion: 2.0\npath: a.zip\n...\n# the end\n", false, QStringLiteral("a.zip"), QString(),
         QStringLiteral("2.0")},
        {"a list, not a mapping", "- path: a.zip\n", false, std::nullopt, {}, {}},
        {"comments match nothing", "# path: x.zip\npath: a.zip\n", false, QStringLiteral("a.zip"), QString(), QString()},
        {"carriage returns and line feeds", "version: 3.0\r\nfiles:\r\n  - url: c.zip\r\n    sha512: C\r\n    size: 1\r\n", false, QStringLiteral("c.zip"),
         QStringLiteral("C"), QStringLiteral("3.0")},
        {"intel: plain before arm64", "files:\n  - url: a-arm64.zip\n    sha512: A\n    size: 1\n  - url: b.zip\n    sha512: B\n    size: 1\n", false,
         QStringLiteral("b.zip"), QStringLiteral("B"), QString()},
        {"intel: universal over arm64", "files:\n  - url: a-arm64.zip\n    sha512: A\n    size: 1\n  - url: u-universal.zip\n    sha512: U\n    size: 1\n",
         false, QStringLiteral("u-universal.zip"), QStringLiteral("U"), QString()},
        {"apple silicon: arm64 second", "files:\n  - url: b.zip\n    sha512: B\n    size: 1\n  - url: a-arm64.zip\n    sha512: A\n    size: 1\n", true,
         QStringLiteral("a-arm64.zip"), QStringLiteral("A"), QString()},
        {"apple silicon: first when no word", "files:\n  - url: b.zip\n    sha512: B\n    size: 1\n  - url: c.zip\n    sha512: C\n    size: 1\n", true,
         QStringLiteral("b.zip"), QStringLiteral("B"), QString()},
    };
    for (const Row &row : rows) {
        // Set for every row, since the setting stays from one parse to the next and the rows mix
        // both families.
        MachineInfo::setAppleSiliconForTesting(row.appleSilicon);
        const auto info = ElectronYmlUpdateReader::parseFeed(QString::fromLatin1(row.text));
        // A missing result is turned into an empty optional, so one comparison covers a feed that
        // should have been refused, one that should have been read, and a wrong file.
        EXPECT_EQ(info ? std::optional<QString>(info->fileName) : std::nullopt, row.fileName) << row.name;
        // The comparison above does not stop the test, so the result has to be tested again before
        // it is dereferenced.
        if (info && row.fileName) {
            EXPECT_EQ(info->sha512, row.sha512) << row.name;
            EXPECT_EQ(info->version, row.version) << row.name;
        }
    }
    // Two different keys can give the minimum system version, which is why this is not a repeated
    // key. The later one in the document wins: darwin with 21.1.0 replaces 20.0.0.
    const auto later = ElectronYmlUpdateReader::parseFeed(QStringLiteral("minimumSystemVersion: 20.0.0\npath: a\ndarwin: 21.1.0\n"));
    EXPECT_EQ(later->minimumSystemVersion, QStringLiteral("21.1.0"));
}

// The parser's memory grows a hundred times and more over its input: a feed is bounded by its
// length before parsing, and its nesting by the parser's own depth guard, never by counting
// brackets that Markdown release notes are full of.
TEST_F(ElectronFeedTest, FeedsAreBoundedByLengthAndNestingNotByBrackets)
{
    // Each round adds one link with a pair of square brackets and a pair of round ones, and both
    // places of %1 get the same number, from 0 to 599.
    QString links;
    for (int i = 0; i < 600; ++i)
        links += QStringLiteral("[#%1](https://example.org/issues/%1) ").arg(i);
    // The notes are a literal block. All the links follow the two spaces of indentation on one
    // line, and the line with the braces is indented as well, so to YAML the brackets are plain
    // text and open no nesting.
    const auto notes = ElectronYmlUpdateReader::parseFeed(QStringLiteral("version: 3.1.0\nfiles:\n  - url: N-3.1.0.zip\n    sha512: A\n    size: 5\n"
                                                                         "releaseNotes: |\n  ## Fixed\n  ")
                                                          + links + QStringLiteral("\n  {curly} and [square] too\n"));
    ASSERT_TRUE(notes) << "600 Markdown links in the notes";
    EXPECT_EQ(notes->version, QStringLiteral("3.1.0"));
    EXPECT_EQ(notes->fileName, QStringLiteral("N-3.1.0.zip"));
    // The last link must be there, which shows that the notes were read to their end and not cut.
    EXPECT_TRUE(notes->releaseNotes && notes->releaseNotes->contains(QStringLiteral("[#599](https://example.org/issues/599)")));

    // Deep nesting, flow and block, is no feed, on a stack as small as a worker thread's.
    const int depth = 100000;
    // Each of the three texts has a version and a path, and the two flow forms close every bracket
    // they open, so none of them is refused for want of a file or for an unclosed bracket.
    const QString flow = QStringLiteral("version: 1.0\npath: a.zip\nx: ") + QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
    const QString maps = QStringLiteral("version: 1.0\npath: a.zip\nx: ") + QStringLiteral("{a: ").repeated(depth) + QStringLiteral("b")
                         + QString(depth, QLatin1Char('}'));
    // Every "- " on the same line opens a list inside the one before it, which gives the depth
    // without any bracket.
    const QString block = QStringLiteral("version: 1.0\npath: a.zip\nx:\n") + QStringLiteral("- ").repeated(depth) + QStringLiteral("b\n");
    // Runs on a stack of 512 KiB. Without a limit on depth, a parser that calls itself for each
    // level could overflow it and take the whole test process down, so the refusal has to come
    // early enough.
    test::runOnStackOf(512 * 1024, [&] {
        for (const QString *text : {&flow, &maps, &block})
            EXPECT_FALSE(ElectronYmlUpdateReader::parseFeed(*text));
    });

    // A feed just within the bound is read; one byte more is not.
    QString padded = QStringLiteral("version: 1.0\npath: a.zip\n# ");
    // The text so far is 27 characters, and one is kept for the line end: 27 + (max - 27 - 1) + 1
    // = max. The filling is a comment, so it adds length and nothing to the content. All of it is
    // ASCII, which makes characters and bytes the same number.
    padded += QString(ElectronYmlUpdateReader::kMaxFeedBytes - padded.size() - 1, QLatin1Char('x')) + QLatin1Char('\n');
    ASSERT_EQ(padded.size(), ElectronYmlUpdateReader::kMaxFeedBytes);
    EXPECT_TRUE(ElectronYmlUpdateReader::parseFeed(padded));
    // A space after the last line end changes nothing in the YAML, so only the length can be the
    // reason for the refusal.
    EXPECT_FALSE(ElectronYmlUpdateReader::parseFeed(padded + QLatin1Char(' ')));
    // The letter takes two bytes in UTF-8, so max / 2 + 1 of them come to more than max bytes
    // while the count of characters is only about half of that.
    EXPECT_FALSE(ElectronYmlUpdateReader::parseFeed(QStringLiteral("é").repeated(ElectronYmlUpdateReader::kMaxFeedBytes / 2 + 1)))
        << "the bound counts UTF-8 bytes";

    // A 16 MB block list, as much as a reader downloads, is no feed, and reading it stays within
    // 256 MB more memory (parsing it would take gigabytes).
    QString list = QStringLiteral("version: 9.9.9\nfiles:\n");
    // The entries are complete and well-formed and repeat until the text reaches 16 MiB, so the
    // list is refused for its length and not for a broken item.
    while (list.size() < 16 * 1024 * 1024)
        list += QStringLiteral("  - url: App-9.9.9-mac.zip\n    sha512: kini4spA7z6FatQCjT5wK35h9AfavzelUgwcwqn1c8pYDEvQp+kr57NC+5amlVqf==\n    size: 12345\n");
    // The parse runs in a child process with bounded memory, and its answer comes back as a
    // status: 1 when there was no feed, 0 when one was read. The values 2 and 3 are for too much
    // memory and for a child that died, and -1 means that the bound could not be set.
    const int status = test::runWithinAddressSpace(256ll * 1024 * 1024, [&] { return ElectronYmlUpdateReader::parseFeed(list).has_value(); });
    if (status == -1)
        std::printf("the address-space bound cannot be set here (sanitizers): only the answer is checked\n");
    // Parsed once more in this process, so the answer is checked even where the memory bound is
    // not available.
    EXPECT_FALSE(ElectronYmlUpdateReader::parseFeed(list)) << "a 16 MB list read as a feed";
    if (status != -1)
        EXPECT_EQ(status, 1) << "0: read as a feed, 2: more than 256 MB were needed, 3: the child died";
}

TEST_F(ElectronFeedTest, SharedSampleFeedsGiveAFile)
{
    PURGO_REQUIRE_SAMPLES();
    const QDir samples(test::samplesDir() + QStringLiteral("/electron-updates"));
    // A samples directory without this folder skips the test instead of failing it.
    if (!samples.exists())
        GTEST_SKIP() << "no electron-updates samples";
    for (const QString &name : samples.entryList({QStringLiteral("*latest-mac.yml")}, QDir::Files)) {
        QFile file(samples.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto info = ElectronYmlUpdateReader::parseFeed(QString::fromUtf8(file.readAll()));
        ASSERT_TRUE(info) << name.toStdString();
        // The real feeds are held only to having a result and a version. Which file is chosen is
        // not compared here, as it depends on the processor family.
        EXPECT_FALSE(info->version.isEmpty()) << name.toStdString();
    }
    QFile flyenv(samples.filePath(QStringLiteral("flyenv-latest-mac.yml")));
    // This sample may be absent, and then its closer check is passed over without a failure.
    if (flyenv.open(QIODevice::ReadOnly)) {
        const auto info = ElectronYmlUpdateReader::parseFeed(QString::fromUtf8(flyenv.readAll()));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->fileName, QStringLiteral("FlyEnv-4.14.2-mac.zip"));
        // A SHA-512 digest is 512 bits, so the Base64 text of the feed must decode to exactly 64
        // bytes.
        EXPECT_EQ(ElectronYmlUpdateReader::digestFromBase64(info->sha512).expected.size(), 64);
    }
    // For the configurations the test asks only that the parser gets through each real file; the
    // map it returns is dropped on purpose.
    for (const QString &name : samples.entryList({QStringLiteral("*app-update.yml")}, QDir::Files)) {
        QFile file(samples.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        (void)ElectronYmlUpdateReader::parseUpdateConfig(QString::fromUtf8(file.readAll()));
    }
}

TEST_F(ElectronFeedTest, ConfigurationLinesAsTable)
{
    // The configuration is read line by line and not as YAML. Colons at the start are skipped and
    // the next one splits key from value, so "::lead: 1" gives lead and the url keeps its later
    // colons. Indentation is dropped, while "- " and "# " stay part of the key. A repeated key
    // takes the last value, here owner "later", whereas parseFeed refuses a document with a
    // repeated key.
    const auto config = ElectronYmlUpdateReader::parseUpdateConfig(QStringLiteral(
        "provider: github\nowner: 'example-org'\nrepo: \"notes\"\nurl: https://x.example/a:b\n::lead: 1\nbare:\nblank:   \n"
        "  nested: yes\n- item: 1\n# note: x\nquote: '\nowner: later\n"));
    // "bare:" has nothing at all after its colon and gives no entry, while "blank:" followed by
    // spaces gives an entry with an empty value. A value that is a single quote mark is empty too.
    const QMap<QString, QString> expected = {
        {QStringLiteral("provider"), QStringLiteral("github")}, {QStringLiteral("owner"), QStringLiteral("later")},
        {QStringLiteral("repo"), QStringLiteral("notes")},       {QStringLiteral("url"), QStringLiteral("https://x.example/a:b")},
        {QStringLiteral("lead"), QStringLiteral("1")},          {QStringLiteral("blank"), QString()},
        {QStringLiteral("nested"), QStringLiteral("yes")},      {QStringLiteral("- item"), QStringLiteral("1")},
        {QStringLiteral("# note"), QStringLiteral("x")},        {QStringLiteral("quote"), QString()},
    };
    // The whole maps are compared, so an entry too many fails as well as a missing or wrong one.
    EXPECT_EQ(config, expected);
}

// Builds a bundle with a given identifier and configuration and asks its reader where the feed is.
// Where a release has to be looked up, the test server plays the host, so its redirects must be
// set before locate is called.
class FeedLocationTest : public test::ReaderFixture
{
protected:
    // Without a configuration no app-update.yml is written, which is a different case from an
    // empty file.
    std::optional<ElectronFeedLocation> locate(const QString &identifier, const std::optional<QByteArray> &config)
    {
        const QString app = makeApp(identifier + QStringLiteral(".app"), identifier, QStringLiteral("1.0"), QStringLiteral("1"));
        if (config)
            writeInto(app, QStringLiteral("Contents/Resources/app-update.yml"), *config);
        // The reader is built after the configuration is in the bundle, so the file is there
        // whenever the reader looks for it.
        ElectronYmlUpdateReader reader(BaseUpdateReader::fieldsFor(platform::Bundle::atPath(app)).value());
        return reader.feedLocation();
    }
    static QString folder(const std::optional<ElectronFeedLocation> &location)
    {
        // Keeps two failures apart in the table: no location at all, and a location that is there
        // but has no folder.
        if (!location)
            return QStringLiteral("<nothing>");
        // Fully encoded, so that percent signs can be compared: a plus that was encoded twice
        // would show as %252B instead of %2B.
        return location->folder ? location->folder->toString(QUrl::FullyEncoded) : QStringLiteral("<no folder>");
    }
};

TEST_F(FeedLocationTest, EachProviderGivesItsFolder)
{
    // The newest release is found through this redirect: the last piece of its target, v2.4.1, is
    // the tag, and the folder is then .../releases/download/v2.4.1/.
    m_server.redirect(QStringLiteral("/example-org/notes/releases/latest"), QStringLiteral("/example-org/notes/releases/tag/v2.4.1"));
    m_server.put(QStringLiteral("/example-org/notes/releases/tag/v2.4.1"), "<html>release</html>", 200, "text/html");
    // Answers with a page and no redirect, as for a repository without releases. There is no tag
    // to take, so no location may come out.
    m_server.put(QStringLiteral("/example-org/empty/releases/latest"), "<html>no releases</html>", 200, "text/html");
    struct Row
    {
        const char *name;
        // Most rows use a neutral identifier so that the configuration alone decides. "is.follow"
        // is treated as GitHub whatever provider its file names.
        const char *identifier;
        std::optional<QByteArray> config;
        QString folder;
        // Nothing here means that the configuration gives no file name of its own, as with a
        // missing or blank channel.
        std::optional<QString> fileName;
    };
    const QString github = m_server.url(QStringLiteral("/example-org/notes/releases/download/v2.4.1/"));
    // "vPrefixedTagName: false": the release tag has no "v", and the folder keeps it so; a tag
    // with "+" arrives encoded and is encoded once.
    m_server.redirect(QStringLiteral("/example-org/plain/releases/latest"), QStringLiteral("/example-org/plain/releases/tag/3.1.0"));
    m_server.redirect(QStringLiteral("/example-org/build/releases/latest"), QStringLiteral("/example-org/build/releases/tag/v1.0.0%2B7"));
    const QList<Row> rows = {
        {"url with channel", "com.example.notes", fixture(QStringLiteral("app-update-url.yml")), QStringLiteral("https://downloads.example.org/notes/"),
         QStringLiteral("beta-mac.yml")},
        {"url that is not http", "com.example.notes", QByteArray("provider: github\nurl: file:///etc/\n"), QStringLiteral("<no folder>"), std::nullopt},
        {"empty channel", "com.example.notes", QByteArray("url: https://d.example/x\nchannel:  \n"), QStringLiteral("https://d.example/x"), std::nullopt},
        {"github through the redirect", "com.example.notes", fixture(QStringLiteral("app-update-github.yml")), github, std::nullopt},
        {"github, tag without v", "com.example.notes", QByteArray("provider: github\nowner: example-org\nrepo: plain\nvPrefixedTagName: false\n"),
         m_server.url(QStringLiteral("/example-org/plain/releases/download/3.1.0/")), std::nullopt},
        {"github, tag with a plus", "com.example.notes", QByteArray("provider: github\nowner: example-org\nrepo: build\n"),
         m_server.url(QStringLiteral("/example-org/build/releases/download/v1.0.0%2B7/")), std::nullopt},
        {"github without releases", "com.example.notes", QByteArray("provider: github\nowner: example-org\nrepo: empty\n"), QStringLiteral("<nothing>"),
         std::nullopt},
        {"github owner that is no path piece", "com.example.notes", QByteArray("provider: github\nowner: ..\nrepo: notes\n"), QStringLiteral("<nothing>"),
         std::nullopt},
        {"s3 with region and path", "com.example.notes", fixture(QStringLiteral("app-update-s3-region.yml")),
         QStringLiteral("https://s3.eu-west-1.amazonaws.com/my.bucket/updates/mac/"), std::nullopt},
        {"s3 endpoint, slashes-only path", "com.example.notes", fixture(QStringLiteral("app-update-s3-endpoint.yml")),
         QStringLiteral("https://storage.example.org/mybucket/"), std::nullopt},
        {"s3 endpoint that is not http", "com.example.notes", QByteArray("provider: s3\nbucket: b\nendpoint: ftp://x.example\n"), QStringLiteral("<nothing>"),
         std::nullopt},
        {"s3 virtual host", "com.example.notes", QByteArray("provider: s3\nbucket: mybucket\n"), QStringLiteral("https://mybucket.s3.amazonaws.com/"),
         std::nullopt},
        {"s3 without bucket", "com.example.notes", QByteArray("provider: s3\nbucket:  \n"), QStringLiteral("<nothing>"), std::nullopt},
        {"spaces", "com.example.notes", fixture(QStringLiteral("app-update-spaces.yml")),
         QStringLiteral("https://notes-releases.ams3.digitaloceanspaces.com/builds/"), std::nullopt},
        {"flow style is not read", "com.example.notes", fixture(QStringLiteral("app-update-flow.yml")), QStringLiteral("<nothing>"), std::nullopt},
        {"generic without url", "com.example.notes", QByteArray("provider: generic\n"), QStringLiteral("<nothing>"), std::nullopt},
        {"forced github", "is.follow", QByteArray("provider: s3\nbucket: b\nowner: example-org\nrepo: notes\n"), github, std::nullopt},
        {"forced github, url wins", "is.follow", QByteArray("provider: s3\nurl: https://f.example/u/\n"), QStringLiteral("https://f.example/u/"),
         std::nullopt},
        {"no configuration", "org.tabby", std::nullopt, QStringLiteral("<nothing>"), std::nullopt},
    };
    for (const Row &row : rows) {
        const auto location = locate(QString::fromLatin1(row.identifier), row.config);
        EXPECT_EQ(folder(location), row.folder) << row.name;
        // A row that expects "<nothing>" has no location to look into, so its file name is not
        // compared.
        if (location)
            EXPECT_EQ(location->fileName, row.fileName) << row.name;
    }
}

TEST_F(FeedLocationTest, BuiltInConfigurationsReplaceTheBundles)
{
    // Replaces the built-in owner, so the path the reader asks for is the one that the next line
    // sets up on the test server.
    setHost(VendorEndpoints::tabbyOwner, QStringLiteral("example-org"));
    m_server.redirect(QStringLiteral("/example-org/tabby/releases/latest"), QStringLiteral("/example-org/tabby/releases/tag/v1.0.200"));
    m_server.redirect(QStringLiteral("/pocketnetteam/pocketnet.gui/releases/latest"), QStringLiteral("/pocketnetteam/pocketnet.gui/releases/tag/0.9.1"));
    // Both families get the same folder but a different file name, so the setting has to be
    // changed before each call of locate.
    for (const bool arm : {false, true}) {
        MachineInfo::setAppleSiliconForTesting(arm);
        // The bundle asks for a generic provider and a beta channel. Neither may show in the
        // result: the folder comes from the GitHub release and the file name from the processor
        // family.
        const auto tabby = locate(QStringLiteral("org.tabby"), QByteArray("provider: generic\nchannel: beta\n"));
        ASSERT_TRUE(tabby && tabby->folder);
        EXPECT_EQ(tabby->folder->toString(), m_server.url(QStringLiteral("/example-org/tabby/releases/download/v1.0.200/")));
        EXPECT_EQ(tabby->fileName, arm ? QStringLiteral("latest-arm64-mac.yml") : QStringLiteral("latest-x86_64-mac.yml"));
    }
    // A url in the bundle's file wins over the provider for other applications. Here it must be
    // ignored, because the built-in configuration takes the place of the whole file.
    const auto pocketnet = locate(QStringLiteral("app.pocketnet.gui"), QByteArray("url: https://ignored.example/\n"));
    ASSERT_TRUE(pocketnet && pocketnet->folder);
    EXPECT_EQ(pocketnet->folder->toString(), m_server.url(QStringLiteral("/pocketnetteam/pocketnet.gui/releases/download/0.9.1/")))
        << "a tag without v stays without it";
    const auto request = m_server.lastRequest(QStringLiteral("/pocketnetteam/pocketnet.gui/releases/latest"));
    ASSERT_TRUE(request);
    // Only the target of the redirect is needed to learn the tag, so the reader must ask with HEAD
    // and not fetch a page.
    EXPECT_EQ(request->method, QByteArray("HEAD"));
}

} // namespace
} // namespace purgo
