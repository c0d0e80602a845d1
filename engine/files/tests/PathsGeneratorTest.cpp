/*
 * Checks built paths, the Trash and backup tests, tilde expansion and version comparison against a
 * temporary directory tree that takes the place of the disk. The fixture points SystemRoot at that
 * tree and at a home inside it before a test runs, so expected paths are written as m_root or
 * m_home plus a suffix. Tests that need something on disk write property lists or folders below
 * the root first and then ask PathsGenerator or MacOSVersion. The root, the home and the main
 * bundle path are set through static calls, so the order SetUp, test, TearDown is what keeps one
 * test from changing the next.
 */
#include "engine/files/PathsGenerator.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace purgo {
namespace {

using platform::SystemRoot;

class PathsGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here also keeps the test body from running. It has to: an invalid
        // QTemporaryDir has an empty path, and m_home would then name a folder on the real disk.
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        m_home = m_root + QStringLiteral("/Users/ann");
        SystemRoot::set(m_root, m_home);
    }
    void TearDown() override
    {
        // One test sets the main bundle path to a bundle inside m_dir, which is deleted together
        // with the fixture. Clearing it here leaves no later test with a path to a folder that is
        // gone.
        platform::Bundle::setMainBundlePath({});
        SystemRoot::reset();
    }

    // Writes the version file below the temporary root, replacing one written earlier in the same
    // test. An invalid QVariant leaves the ProductVersion key out altogether, while a value of
    // another type, such as the number 14, is stored with that type.
    void writeSystemVersion(const QVariant &productVersion)
    {
        QVariantMap plist{{QStringLiteral("ProductName"), QStringLiteral("macOS")}};
        if (productVersion.isValid())
            plist.insert(QStringLiteral("ProductVersion"), productVersion);
        ASSERT_TRUE(platform::PropertyList::writeFile(
            m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"), plist,
            platform::PropertyList::Format::Xml));
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

TEST_F(PathsGeneratorTest, StandardFoldersLieUnderTheRootAndHome)
{
    const PathsGenerator paths;
    EXPECT_EQ(paths.getHomeDirectory(), m_home);
    // The expected user name is the last component of the home path given to SystemRoot, not the
    // account that runs the test.
    EXPECT_EQ(paths.userName(), QStringLiteral("ann"));
    EXPECT_EQ(paths.buildTrashDirectory(), m_home + QStringLiteral("/.Trash"));
    // The system folders hang off the root and the user's off the home, so the two Applications
    // folders differ in their base alone.
    EXPECT_EQ(paths.buildSystemApplicationsDirectory(), m_root + QStringLiteral("/Applications"));
    EXPECT_EQ(paths.buildUserApplicationsDirectory(), m_home + QStringLiteral("/Applications"));
    EXPECT_EQ(paths.buildUserDownloadsDirectory(), m_home + QStringLiteral("/Downloads"));
    EXPECT_EQ(paths.buildUserLibraryDirectory(), m_home + QStringLiteral("/Library"));
    EXPECT_EQ(paths.buildUserApplicationSupportDirectory(), m_home + QStringLiteral("/Library/Application Support"));
    EXPECT_EQ(paths.buildUserPreferencePanesDirectory(), m_home + QStringLiteral("/Library/PreferencePanes"));
    EXPECT_EQ(paths.buildSystemLibraryDirectory(), m_root + QStringLiteral("/Library"));
    EXPECT_EQ(paths.buildSystemVersionFilePath(),
              m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
}

TEST_F(PathsGeneratorTest, TrashTestComparesWholeComponents)
{
    const PathsGenerator paths;
    const QString trash = paths.buildTrashDirectory();
    // The path is optional so that a missing path and an empty string can be tested as separate
    // rows.
    struct Row { const char *name; std::optional<QString> path; bool inTrash; };
    const Row rows[] = {
        {"null", std::nullopt, false},
        {"empty", QString(), false},
        {"the Trash itself", trash, false},
        {"the Trash with a slash", trash + QLatin1Char('/'), false},
        {"a file inside", trash + QStringLiteral("/a.app"), true},
        {"deeper", trash + QStringLiteral("/a.app/Contents/Info.plist"), true},
        {"sibling sharing the prefix", trash + QStringLiteral("-old/a.app"), false},
        {"dot-dot out of it", trash + QStringLiteral("/../Documents/x"), false},
    };
    // What counts is a component below .Trash, not shared leading characters: ".Trash-old/a.app"
    // begins with the same text but is a sibling. The path ".Trash/../Documents/x" starts inside
    // and ends in the home's Documents folder, so it has to be resolved before it is compared.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(paths.pathInTrash(row.path), row.inTrash);
    }
}

TEST_F(PathsGeneratorTest, TildeExpansionOnlyForTildeSlash)
{
    const PathsGenerator paths;
    EXPECT_EQ(paths.expandTildeInPath(QStringLiteral("~/Library/Caches")), m_home + QStringLiteral("/Library/Caches"));
    // The result is the home without the trailing slash of the input.
    EXPECT_EQ(paths.expandTildeInPath(QStringLiteral("~/")), m_home);
    // A tilde with no slash after it stays as it is, and so does one followed by a name or one in
    // the middle of a path.
    EXPECT_EQ(paths.expandTildeInPath(QStringLiteral("~")), QStringLiteral("~"));
    EXPECT_EQ(paths.expandTildeInPath(QStringLiteral("~bob/Library")), QStringLiteral("~bob/Library"));
    EXPECT_EQ(paths.expandTildeInPath(QStringLiteral("/Library/~/x")), QStringLiteral("/Library/~/x"));

    // ".." after the tilde keeps its macOS meaning and stops at the top of the tree.
    const struct
    {
        const char *input;
        QString expected;
    } rows[] = {
        {"~/..", m_root + QStringLiteral("/Users")},
        {"~/../bob/Library", m_root + QStringLiteral("/Users/bob/Library")},
        {"~/Library/../../../../../../etc/passwd", m_root + QStringLiteral("/etc/passwd")},
        {"~/../../../..", m_root},
        {"~/Library/./Caches/../Logs/", m_home + QStringLiteral("/Library/Logs")},
    };
    // Taking "~/Library/../../../../../../etc/passwd": three of the six steps up use up Library,
    // ann and Users and reach m_root, the other three stay there, and etc/passwd is then added
    // below m_root. Without that stop the result would leave the temporary tree.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(paths.expandTildeInPath(QString::fromUtf8(row.input)), row.expected);
    }
}

TEST_F(PathsGeneratorTest, ApplicationSupportFoldersOfBundleIdentifiers)
{
    const PathsGenerator paths;
    const QString support = m_home + QStringLiteral("/Library/Application Support");
    // The path is put together from the identifier alone: nothing has created this folder, and the
    // answer is still a full path.
    EXPECT_EQ(paths.buildApplicationFolderPathInApplicationSupportWithBundleID(QStringLiteral("com.vendor.App")),
              support + QStringLiteral("/com.vendor.App"));
    EXPECT_EQ(paths.buildMainAppFolderPathInApplicationSupport(), support + QStringLiteral("/com.quillory.Purgo-Tri"));
    // Identifiers that are not one file name would lead elsewhere.
    for (const char *bad : {"", ".", "..", "../../../etc", "com.vendor/App"})
        EXPECT_FALSE(paths.buildApplicationFolderPathInApplicationSupportWithBundleID(QString::fromLatin1(bad)))
            << bad;

    // The running program's folder comes from its bundle, and a named folder is created in it.
    const QString bundle = m_root + QStringLiteral("/Applications/PurgoHelper.app");
    // The identifier is looked up in Contents/Info.plist, so the file has to be in place before
    // the bundle is named as the main one and asked for its folder.
    ASSERT_TRUE(platform::PropertyList::writeFile(
        bundle + QStringLiteral("/Contents/Info.plist"),
        QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.PurgoHelper")}},
        platform::PropertyList::Format::Xml));
    platform::Bundle::setMainBundlePath(bundle);
    EXPECT_EQ(paths.buildApplicationFolderPathInApplicationSupport(), support + QStringLiteral("/com.quillory.PurgoHelper"));
    // A name may hold several components; Logs and Old are both created, as the isDir check
    // confirms.
    const auto logs = paths.buildFolderInApplicationSupportWithName(QStringLiteral("Logs/Old"));
    ASSERT_TRUE(logs);
    EXPECT_EQ(*logs, support + QStringLiteral("/com.quillory.PurgoHelper/Logs/Old"));
    EXPECT_TRUE(QFileInfo(*logs).isDir());
    EXPECT_FALSE(paths.buildFolderInApplicationSupportWithName(QStringLiteral("../escape")));
    // Had the name been followed, the folder would have appeared here, next to the program's own
    // folder. A refused name must also leave nothing behind on disk.
    EXPECT_FALSE(QFileInfo::exists(support + QStringLiteral("/escape")));

    // A bundle without an identifier has no folder.
    platform::Bundle::setMainBundlePath(m_root + QStringLiteral("/Applications"));
    // The Applications folder exists by now, because the helper bundle was written into it, but it
    // has no Contents/Info.plist of its own.
    EXPECT_FALSE(paths.buildApplicationFolderPathInApplicationSupport());
    EXPECT_FALSE(paths.buildFolderInApplicationSupportWithName(QStringLiteral("Logs")));
}

// Sets a one-byte extended attribute with the five-argument setxattr of Linux, where ordinary
// files take names that start with "user.". Flags of 0 create the attribute or replace it. The
// result is false when the file system refuses.
bool setBackupAttribute(const QString &path, const char *name)
{
    const QByteArray local = QFile::encodeName(path);
    return ::setxattr(local.constData(), name, "1", 1, 0) == 0;
}

TEST_F(PathsGeneratorTest, BackupFoldersByNameAndByAttribute)
{
    const QString base = m_root + QStringLiteral("/Volumes/Backup");
    for (const char *folder : {"Backups.backupdb/mac/2024-01-01", "x.previous/inner/file", "plain.previous",
                               "sub.timemachine/a", "previous-stuff.txt/y", "other.backupdb"})
        ASSERT_TRUE(QDir().mkpath(base + QLatin1Char('/') + QString::fromLatin1(folder)));

    // For these two folders the name is enough, as no attribute has been set yet. The ending
    // ".previous" alone is not, and neither is the word at the start of a name.
    EXPECT_TRUE(PathsGenerator::isBackupDirectory(base + QStringLiteral("/Backups.backupdb")));
    EXPECT_TRUE(PathsGenerator::isBackupDirectory(base + QStringLiteral("/sub.timemachine")));
    EXPECT_FALSE(PathsGenerator::isBackupDirectory(base + QStringLiteral("/plain.previous")));
    EXPECT_FALSE(PathsGenerator::isBackupDirectory(base + QStringLiteral("/previous-stuff.txt")));
    // The folder asked about has an ordinary name here; it counts because Backups.backupdb stands
    // two levels above it.
    EXPECT_TRUE(PathsGenerator::isBackupDirectoryOrInBackupDirectory(
        base + QStringLiteral("/Backups.backupdb/mac/2024-01-01")));
    EXPECT_TRUE(PathsGenerator::isBackupDirectoryOrInBackupDirectory(base + QStringLiteral("/sub.timemachine/a")));
    EXPECT_FALSE(PathsGenerator::isBackupDirectoryOrInBackupDirectory(base + QStringLiteral("/previous-stuff.txt/y")));
    EXPECT_FALSE(PathsGenerator::isBackupDirectoryOrInBackupDirectory(m_home + QStringLiteral("/Library")));

    const QString marked = base + QStringLiteral("/x.previous");
    // Some file systems take no user attributes, so a refusal skips the rest instead of failing
    // it. The checks by name have already run at this point.
    if (!setBackupAttribute(marked, "user.com.apple.backupd.SnapshotVolumeUUID"))
        GTEST_SKIP() << "extended attributes are not supported on the temporary folder";
    setBackupAttribute(base + QStringLiteral("/other.backupdb"), "user.other");
    EXPECT_TRUE(PathsGenerator::isBackupDirectory(marked));
    EXPECT_TRUE(PathsGenerator::isBackupDirectoryOrInBackupDirectory(marked + QStringLiteral("/inner/file")));
    // Neither the ending ".backupdb" nor the presence of some other attribute makes this folder a
    // backup.
    EXPECT_FALSE(PathsGenerator::isBackupDirectory(base + QStringLiteral("/other.backupdb")));
}

TEST_F(PathsGeneratorTest, VersionTests)
{
    struct Row { const char *version; bool lower; bool higher; bool expected; };
    writeSystemVersion(QStringLiteral("10.10.5"));
    {
        // A new object is made after each write of the file, so the test does not depend on when
        // the object reads it.
        const MacOSVersion os;
        EXPECT_EQ(os.version(), QStringLiteral("10.10.5"));
        EXPECT_TRUE(os.is_10_9_orHigher());
        EXPECT_TRUE(os.is_10_10_orHigher());
        EXPECT_FALSE(os.is_10_11_orHigher());
        EXPECT_FALSE(os.is_10_15_orHigher());
        // With lower set the running system may be older than the named version, with higher set
        // it may be newer, and an equal version passes with neither. For 10.10.5 against "10.11",
        // lower passes and higher does not. Against "10.10" with both off the answer is false,
        // since 10.10.5 is newer and not equal.
        const Row rows[] = {
            {"10.9", false, true, true},    {"10.10.5", false, true, true}, {"10.11", false, true, false},
            {"10.9", true, false, false},   {"10.11", true, false, true},   {"10.10.5", false, false, true},
            {"10.10", false, false, false}, {"99", true, true, true},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.version);
            EXPECT_EQ(os.isMacOSHasVersion(QString::fromLatin1(row.version), row.lower, row.higher), row.expected);
        }
        // No version named means no condition, so the answer is true even with both directions
        // off.
        EXPECT_TRUE(os.isMacOSHasVersion(std::nullopt, false, false));
    }

    writeSystemVersion(QStringLiteral("11.2"));
    {
        const MacOSVersion os;
        // The first number decides before the second: 11.2 is above 10.15 although 2 is below 15.
        EXPECT_TRUE(os.is_10_9_orHigher() && os.is_10_10_orHigher() && os.is_10_11_orHigher()
                    && os.is_10_12_orHigher() && os.is_10_14_orHigher() && os.is_10_15_orHigher());
        EXPECT_TRUE(os.isMacOSHasVersion(QStringLiteral("11.2"), false, true));
        EXPECT_FALSE(os.isMacOSHasVersion(QStringLiteral("13.0"), false, true));
    }

    // Unknown version (no file, or no string under the key): every test answers true.
    for (const QVariant &stored : {QVariant(), QVariant(14)}) {
        // The first round leaves the key out and the second stores a number in place of a string.
        // Both must give no version.
        writeSystemVersion(stored);
        const MacOSVersion os;
        EXPECT_FALSE(os.version());
        EXPECT_TRUE(os.isMacOSHasVersion(QStringLiteral("99.0"), false, true));
        EXPECT_TRUE(os.is_10_15_orHigher());
    }
    QFile::remove(m_root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
    // With both directions off, a known version would have to equal 10.9 to pass; an unknown one
    // passes anyway.
    EXPECT_TRUE(MacOSVersion().isMacOSHasVersion(QStringLiteral("10.9"), false, false));
}

TEST(MacOSVersionCompare, NumericSearchOrder)
{
    struct Row { const char *a; const char *b; int expected; };
    // Runs of digits compare as numbers, so 10.9 comes before 10.10 and "010" equals "10". When
    // one text is the start of the other, the shorter comes first, as "13" does before "13.0". The
    // last row has numbers beyond the range of 64-bit integers, which must still be ordered by
    // size.
    const Row rows[] = {
        {"10.9", "10.10", -1}, {"10.10", "10.9", 1}, {"13.0", "13.0", 0}, {"13", "13.0", -1},
        {"11", "10.15.7", 1},  {"10.010", "10.10", 0}, {"14.2.1", "14.2", 1}, {"12.0b", "12.0a", 1},
        {"99999999999999999999", "100000000000000000000", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
        EXPECT_EQ(MacOSVersion::compareNumeric(QString::fromLatin1(row.a), QString::fromLatin1(row.b)), row.expected);
    }
}

} // namespace
} // namespace purgo
