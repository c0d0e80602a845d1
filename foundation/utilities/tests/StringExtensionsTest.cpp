/*
 * Checks helpers for texts, size texts, parent folders and bundles, names for copies, the Trash,
 * the immutable flag and temporary paths. The plain string cases run over tables of inputs and
 * answers, while the file cases build real files and links in a temporary folder. Two fixtures
 * change state shared by the whole process and put it back afterwards: one the default locale, the
 * other the system root and home folder. A test that depends on either needs its fixture, or its
 * result would vary with the machine and with the tests run before it.
 */
#include "foundation/utilities/FileManagerUtils.h"
#include "foundation/utilities/StringExtensions.h"

#include "platform/SystemRoot.h"
#include "platform/TempDir.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace purgo {
namespace {

// Pins the default locale to US English, because the size texts take their decimal separator from
// it, and puts the former one back after the test.
class EnglishLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before setDefault replaces it.
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

TEST(StringExtraTest, CaseInsensitiveSuffix)
{
    EXPECT_TRUE(StringExtra::hasCaseInsensitiveSuffix(QStringLiteral("Foo.PrefPane"), QStringLiteral(".prefpane")));
    // An empty suffix counts as no match here, unlike QString::endsWith, which accepts it.
    EXPECT_FALSE(StringExtra::hasCaseInsensitiveSuffix(QStringLiteral("Foo.PrefPane"), QString()));
    EXPECT_FALSE(StringExtra::hasCaseInsensitiveSuffix(QStringLiteral("Foo.PrefPane.bak"), QStringLiteral(".prefpane")));
}

TEST(StringExtraTest, ReplacesOnlyTheFirstOccurrence)
{
    EXPECT_EQ(StringExtra::stringByReplacingFirstOccuranceOfString(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+")),
              QStringLiteral("a+b-c"));
    // The search is case-sensitive: "B" is not found in "abc", and the text comes back unchanged.
    EXPECT_EQ(StringExtra::stringByReplacingFirstOccuranceOfString(QStringLiteral("abc"), QStringLiteral("B"), QStringLiteral("x")),
              QStringLiteral("abc"));
}

TEST(StringExtraTest, AsStringOnlyForStrings)
{
    EXPECT_EQ(StringExtra::asString(QVariant(QStringLiteral("x"))), QStringLiteral("x"));
    // QVariant could convert 42 to "42". The empty answer shows that the stored type decides, not
    // whether a conversion exists.
    EXPECT_EQ(StringExtra::asString(QVariant(42)), std::nullopt);
    EXPECT_EQ(StringExtra::asString(QVariant()), std::nullopt);
}

TEST(StringExtraTest, EqualParts)
{
    struct Row
    {
        const char *text;
        std::int64_t n;
        bool expected;
    };
    // Length comes first: "abcab" has 5 characters, which do not split in 2. "xyxyxz" in 3 gives
    // xy, xy and xz, so the last part differs. The empty text is equal to itself as 1 part but
    // does not make 2, and a count of 0 is answered with true.
    const Row rows[] = {
        {"abcabc", 2, true}, {"abcabd", 2, false}, {"abcab", 2, false}, {"", 1, true},
        {"", 2, false},      {"aaa", 3, true},     {"abab", 0, true},   {"xyxyxz", 3, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.text) + " / " + std::to_string(row.n));
        EXPECT_EQ(StringExtra::containsEqualPartsCount(QString::fromLatin1(row.text), row.n), row.expected);
    }
}

TEST(StringExtraTest, TextBetweenBrackets)
{
    EXPECT_EQ(StringExtra::extractTextBetweenBrackets(QStringLiteral("Name (x86) (arm)")), QStringLiteral("x86"));
    EXPECT_EQ(StringExtra::extractTextBetweenBrackets(QStringLiteral("Name")), std::nullopt);
    // Empty brackets give an empty text, which callers can tell from the missing value that means
    // no brackets were found.
    EXPECT_EQ(StringExtra::extractTextBetweenBrackets(QStringLiteral("a () b")), QString(""));
    // The bracket opened before the line end has no partner on its own line, so the search goes on
    // and finds "(d)".
    EXPECT_EQ(StringExtra::extractTextBetweenBrackets(QStringLiteral("a (b\nc) (d)")), QStringLiteral("d"))
        << "a match never crosses a line end";
}

using SizeTextTest = EnglishLocale;

TEST_F(SizeTextTest, MemoryComponents)
{
    const QString nbsp(QChar(0x00A0));
    struct Row
    {
        std::uint64_t bytes;
        QString number;
        QString unit;
    };
    // Units step by 1000. Below that the byte count itself stands before "KB", with a no-break
    // space after the number: 999 gives "999" and 1000 gives "1". Larger values keep three
    // significant digits, as in 1.23, 12.3 and 123. 999'999 shows as 1000 KB: rounding up does not
    // move it on to MB.
    const Row rows[] = {
        {0, "0" + nbsp, "KB"},           {999, "999" + nbsp, "KB"},   {1000, "1", "KB"},
        {1'500'000, "1.5", "MB"},        {999'999, "1000", "KB"},     {1'234'567, "1.23", "MB"},
        {12'345'678, "12.3", "MB"},      {123'456'789, "123", "MB"},  {5'000'000'000'000'000'000ULL, "5", "EB"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(StringFileManager::formatMemoryComponents(row.bytes), QStringList({row.number, row.unit}));
    }
}

TEST_F(SizeTextTest, MemoryStringLongAndShort)
{
    // The short form keeps two significant digits and the long form three: 2.345678 MB reads 2.3
    // or 2.35, and 45.678 MB is shortened to 46.
    EXPECT_EQ(StringFileManager::formatMemoryString(2'345'678, true), QStringLiteral("2.3 MB"));
    EXPECT_EQ(StringFileManager::formatMemoryString(2'345'678, false), QStringLiteral("2.35 MB"));
    EXPECT_EQ(StringFileManager::formatMemoryString(512, false), QStringLiteral("512 KB"));
    EXPECT_EQ(StringFileManager::formatMemoryString(45'678'000, true), QStringLiteral("46 MB"));
}

TEST_F(SizeTextTest, LocaleDecimalSeparatorIsUsed)
{
    // Switching the locale inside the test shows that the separator follows the current default;
    // one kept from an earlier English call would fail here. TearDown restores the saved locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(StringFileManager::decimalSeparator(), QStringLiteral(","));
    EXPECT_EQ(StringFileManager::formatMemoryString(2'345'678, false), QStringLiteral("2,35 MB"));
}

TEST_F(SizeTextTest, FileSizeTexts)
{
    // These texts follow other rules than formatMemoryString. Zero has a word of its own, 1 is
    // singular, and counts below 1000 are given in bytes. KB has no decimals (1'499 gives 1 KB),
    // while MB shows one here and GB two. 999'999 moves up to 1 MB, where formatMemoryComponents
    // stays at 1000 KB.
    EXPECT_EQ(StringFileSize::convertToStringFromFileSize(0), QStringLiteral("Zero KB"));
    EXPECT_EQ(StringFileSize::convertToStringFromFileSize(1), QStringLiteral("1 byte"));
    EXPECT_EQ(StringFileSize::convertToStringFromFileSize(532), QStringLiteral("532 bytes"));
    EXPECT_EQ(StringFileSize::convertToStringFromFileSize(1'499), QStringLiteral("1 KB"));
    EXPECT_EQ(StringFileSize::convertToStringFromFileSize(1'500'000), QStringLiteral("1.5 MB"));
    EXPECT_EQ(StringFileSize::convertToStringFromFileSize(2'345'678'901), QStringLiteral("2.35 GB"));
    EXPECT_EQ(StringFileSize::convertToStringFromFileSize(999'999), QStringLiteral("1 MB"));
}

TEST(SizeMetricsTest, UnitsStartWithTheByteAndHaveNineEntries)
{
    // The index is the number of steps of 1000 above the byte, so an entry added or lost in the
    // middle would shift those after it.
    const QStringList &units = StringFileManager::allSizeMetrics();
    ASSERT_EQ(units.size(), 9);
    EXPECT_EQ(units.at(0), QStringLiteral("B"));
    EXPECT_EQ(units.at(1), QStringLiteral("KB"));
    EXPECT_EQ(units.at(8), QStringLiteral("YB"));
}

TEST(ParentFolderTest, InFolderComparesWholeComponents)
{
    struct Row
    {
        const char *path;
        const char *folder;
        bool expected;
    };
    // A folder does not lie in itself, and "/ab" shares letters with "/a" but no whole component.
    // A slash at the end of the folder makes no difference. "/a/../b/c" is judged as "/b/c" and so
    // lies outside "/a", and an empty path lies in no folder.
    const Row rows[] = {
        {"/a/b", "/a", true},          {"/ab", "/a", false},
        {"/a", "/a", false},           {"/x", "/", true},
        {"/a/b", "/a/", true},         {"/Users/ann", "/Users/an", false},
        {"/Users/an/x", "/Users/an", true}, {"/a/../b/c", "/a", false},
        {"", "/a", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.path) + " in " + row.folder);
        EXPECT_EQ(StringParentFolder::isInFolder(QString::fromLatin1(row.path), QString::fromLatin1(row.folder)),
                  row.expected);
    }
}

TEST(ParentFolderTest, ParentBundleOfNestedItems)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("Tool.app"));
    ASSERT_TRUE(QDir().mkpath(app + "/Contents/Library/Helper.app/Contents"));
    // Helper.app is the direct parent of this path and is passed over, like X.prefPane in the
    // second case below, so the answer is Tool.app further up.
    EXPECT_EQ(StringParentFolder::parentBundlePath(app + "/Contents/Library/Helper.app/Contents"), app);
    EXPECT_EQ(StringParentFolder::parentBundlePath(app), std::nullopt) << "never the path itself";
    // Nothing creates this preference pane on disk, so its answer has to come from the text of the
    // path.
    EXPECT_EQ(StringParentFolder::parentBundlePath(QStringLiteral("/Library/PreferencePanes/X.prefPane/Contents/Info.plist")),
              QStringLiteral("/Library/PreferencePanes/X.prefPane"));
    EXPECT_EQ(StringParentFolder::parentBundlePath(QStringLiteral("/Library/PreferencePanes/X.prefPane/Contents")),
              std::nullopt)
        << "never the parent folder";
    EXPECT_EQ(StringParentFolder::parentBundlePath(QStringLiteral("/x.kext")), std::nullopt) << "too few components";
    EXPECT_EQ(StringParentFolder::parentBundlePath(dir.filePath(QStringLiteral("plain/file"))), std::nullopt);
}

TEST(CopiedNameTest, FirstFreeNumberedName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::writeFile(dir.filePath(QStringLiteral("Report.txt")), "x");
    test::writeFile(dir.filePath(QStringLiteral("Report 2.txt")), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Folder")));
    // QFile::exists follows links and would call this name free, yet creating a file there would
    // meet the link. The link's own name has to count as taken.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("Dangling"))));

    // Numbering starts at 2 and goes before the extension. "Report 2.txt" is taken as well, so the
    // count moves on to 3; a name that is still free, such as "New.txt", comes back without a
    // number.
    EXPECT_EQ(StringFileManager::getNameForCopiedFile(QStringLiteral("Report.txt"), dir.path()), QStringLiteral("Report 3.txt"));
    EXPECT_EQ(StringFileManager::getNameForCopiedFile(QStringLiteral("Folder"), dir.path()), QStringLiteral("Folder 2"));
    EXPECT_EQ(StringFileManager::getNameForCopiedFile(QStringLiteral("New.txt"), dir.path()), QStringLiteral("New.txt"));
    EXPECT_EQ(StringFileManager::getNameForCopiedFile(QStringLiteral("Dangling"), dir.path()), QStringLiteral("Dangling 2"))
        << "a dangling link takes its name";
}

TEST(CopiedNameTest, HostileNamesStayOneNameInTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &name : test::hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString file = name + QStringLiteral(".txt");
        test::writeFile(dir.filePath(file), "x");
        const QString copy = StringFileManager::getNameForCopiedFile(file, dir.path());
        // The odd characters must come through untouched, with nothing but " 2" added before the
        // extension.
        EXPECT_EQ(copy, name + QStringLiteral(" 2.txt"));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(copy)));
    }
}

TEST(CopiedNameTest, PlaceMarkersInNamesAreKeptAsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // "%1", "%2" and "%L1" are the markers QString::arg fills in. A copy name put together by
    // chained arg calls could replace the file's own text: "a%1b" would receive a value where the
    // marker stands. "%2" also covers a name without an extension, where the number goes to the
    // end.
    const struct
    {
        const char *file;
        const char *copy;
    } rows[] = {
        {"a%1b.txt", "a%1b 2.txt"},
        {"%2", "%2 2"},
        {"100%%.txt", "100%% 2.txt"},
        {"%1%2%3.tar", "%1%2%3 2.tar"},
        {"%L1 x", "%L1 x 2"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        test::writeFile(dir.filePath(QString::fromUtf8(row.file)), "x");
        EXPECT_EQ(StringFileManager::getNameForCopiedFile(QString::fromUtf8(row.file), dir.path()), QString::fromUtf8(row.copy));
    }
}

TEST(DisplayNameTest, LastComponentWithoutApplicationExtension)
{
    // The application extension is dropped, while "report.pdf" keeps its own, since there it tells
    // the reader what the file is.
    EXPECT_EQ(StringFileManager::getDisplayNameAtPath(QStringLiteral("/Applications/Notes.app")), QStringLiteral("Notes"));
    EXPECT_EQ(StringFileManager::getDisplayNameAtPath(QStringLiteral("/Users/ann/report.pdf")), QStringLiteral("report.pdf"));
}

// Points the system root and home at a temporary tree, so that the Trash these tests look up and
// create is not the one of the user running them.
class FileManagerUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("Users/ann"));
        ASSERT_TRUE(QDir().mkpath(m_home));
        platform::SystemRoot::set(m_dir.path(), m_home);
    }
    // The root is set through static calls and outlives the fixture object, so without the reset
    // later tests would go on using a deleted folder.
    void TearDown() override { platform::SystemRoot::reset(); }

    QTemporaryDir m_dir;
    QString m_home;
};

TEST_F(FileManagerUtilsTest, ExistenceWithoutFollowingLinks)
{
    const QString file = m_dir.filePath(QStringLiteral("file"));
    const QString dangling = m_dir.filePath(QStringLiteral("dangling"));
    const QString toFolder = m_dir.filePath(QStringLiteral("toFolder"));
    test::writeFile(file, "x");
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("missing")), dangling));
    ASSERT_TRUE(QFile::link(m_home, toFolder));

    // The flag starts as true, so the false expected for the dangling link must have been written
    // by the call.
    bool isDirectory = true;
    EXPECT_TRUE(FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(dangling, &isDirectory));
    EXPECT_FALSE(isDirectory);
    // The link itself counts as existing, but the directory flag describes what it leads to: true
    // for a link to a folder, false for a dangling one.
    EXPECT_TRUE(FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(toFolder, &isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_TRUE(FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(file, &isDirectory));
    EXPECT_FALSE(isDirectory);
    // Set to true again to show that the flag is also cleared when the path does not exist.
    isDirectory = true;
    EXPECT_FALSE(FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(m_dir.filePath("missing"), &isDirectory));
    EXPECT_FALSE(isDirectory);
    // The second argument may be left out when the caller does not need to know the kind.
    EXPECT_FALSE(FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(QString()));

    EXPECT_TRUE(FileManagerUtils::isFileAtPathSymbolicLink(dangling));
    EXPECT_FALSE(FileManagerUtils::isFileAtPathSymbolicLink(file));
}

TEST_F(FileManagerUtilsTest, TrashPathAndMembership)
{
    const auto trash = FileManagerUtils::getTrashPath();
    ASSERT_TRUE(trash.has_value());
    EXPECT_TRUE(trash->endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(*trash).isDir()) << "created when missing";
    EXPECT_TRUE(platform::SystemRoot::isInside(*trash, m_home));

    // The path ends in a slash. Without it the text names the Trash folder itself, and adding
    // "Other/x" makes a sibling whose name merely begins the same way, which a plain prefix test
    // would accept.
    QString trashFolder = *trash;
    trashFolder.chop(1);
    EXPECT_TRUE(FileManagerUtils::isFileInTrash(*trash + QStringLiteral("item.txt")));
    EXPECT_FALSE(FileManagerUtils::isFileInTrash(trashFolder)) << "the Trash itself is not in the Trash";
    EXPECT_FALSE(FileManagerUtils::isFileInTrash(trashFolder + QStringLiteral("Other/x"))) << "sibling by prefix";
    EXPECT_FALSE(FileManagerUtils::isFileInTrash(QString()));
}

TEST_F(FileManagerUtilsTest, PlainFilesAreNotLocked)
{
    const QString file = m_dir.filePath(QStringLiteral("file"));
    test::writeFile(file, "x");
    EXPECT_FALSE(FileManagerUtils::isFileLocked(file));
    // A missing file is reported as not locked, so callers cannot use this answer to tell whether
    // the file exists.
    EXPECT_FALSE(FileManagerUtils::isFileLocked(m_dir.filePath(QStringLiteral("missing"))));
}

/// Sets or clears the immutable flag; false when this file system or user cannot.
bool setImmutable(const QString &path, bool on)
{
    // Reading rights are enough for both ioctls. Opening for writing would fail on an immutable
    // file, and the flag could then not be cleared again.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // The set call replaces the whole group of flags, so the current ones are read first and a
        // single bit is changed in them.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

TEST_F(FileManagerUtilsTest, ImmutableFilesAreLocked)
{
    const QString file = m_dir.filePath(QStringLiteral("locked"));
    test::writeFile(file, "x");
    if (!setImmutable(file, true))
        GTEST_SKIP() << "cannot set the immutable flag here (needs root and a file system that keeps it)";
    EXPECT_TRUE(FileManagerUtils::isFileLocked(file));
    const QString link = m_dir.filePath(QStringLiteral("link"));
    // The link leads to a file that is locked at this moment, so a check that followed it would
    // answer true.
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_FALSE(FileManagerUtils::isFileLocked(link)) << "the link itself is not locked";
    // Clearing the flag is also needed for cleanup: an immutable file cannot be deleted, and the
    // temporary folder would stay behind.
    EXPECT_TRUE(setImmutable(file, false));
    EXPECT_FALSE(FileManagerUtils::isFileLocked(file));
}

TEST_F(FileManagerUtilsTest, TemporaryPathsArePrivateAndFresh)
{
    const auto privateFolder = platform::TempDir::path();
    ASSERT_TRUE(privateFolder.ok()) << privateFolder.error().toString().toStdString();

    const QString path = FileManagerUtils::getTempFilePathWithExt(QStringLiteral("plist"));
    ASSERT_FALSE(path.isEmpty());
    const QFileInfo info(path);
    // Both sides go through absolutePath, so a different spelling of the same folder, such as a
    // slash at the end, does not matter.
    EXPECT_EQ(info.absolutePath(), QDir(privateFolder.value()).absolutePath());
    EXPECT_EQ(info.suffix(), QStringLiteral("plist"));
    // The name is ten characters and the extension. The file is not created, so two calls differ
    // by their characters alone.
    EXPECT_EQ(info.completeBaseName().size(), 10);
    EXPECT_FALSE(info.exists()) << "nothing is created";
    EXPECT_NE(path, FileManagerUtils::getTempFilePathWithExt(QStringLiteral("plist")));

    // Unlike the file path above, the folder already exists when the call returns.
    const QString folder = FileManagerUtils::getTempFolderPath();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(privateFolder.value()).absolutePath());
    // The mask keeps the six group and other bits. An empty result means that nobody but the owner
    // may list, enter or change the folder.
    EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                            | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

TEST(RandomStringTest, LengthAndAlphabet)
{
    // A length of zero or less, or an alphabet with nothing to pick from, gives an empty text
    // instead of an error.
    EXPECT_EQ(FileManagerUtils::randomStringWithLength(0), QString());
    EXPECT_EQ(FileManagerUtils::randomStringWithLength(-3), QString());
    EXPECT_EQ(FileManagerUtils::randomStringWithLength(5, QString()), QString());
    const QString text = FileManagerUtils::randomStringWithLength(200, QStringLiteral("ab"));
    EXPECT_EQ(text.size(), 200);
    for (QChar c : text)
        EXPECT_TRUE(c == QLatin1Char('a') || c == QLatin1Char('b'));
    // With even, independent picks, 200 characters would miss one of the two letters with a chance
    // of 2 in 2^200, so this does not fail by bad luck.
    EXPECT_TRUE(text.contains(QLatin1Char('a')) && text.contains(QLatin1Char('b')));
}

} // namespace
} // namespace purgo
