/*
 * Runs the system helpers against a macOS-like tree in a temporary folder. The shared fixture
 * redirects the system root, the home folder and the standard defaults; tests then write a version
 * file or an application's Info.plist and check what the helpers make of it. Facts about the
 * machine are compared with the kernel's own answers instead. The launch record tests use a
 * defaults file of their own and play several launches as several store objects over it. Root and
 * defaults are shared by the process, so a test that changes them relies on the fixture to put
 * them back.
 */
#include "foundation/utilities/ByteCountFormatterManager.h"
#include "foundation/utilities/LaunchedVersionsStore.h"
#include "foundation/utilities/SystemUtilities.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace purgo {
namespace {

/// A macOS-like tree with a home folder, its own standard defaults and a system version.
class SystemFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("Users/ann"));
        ASSERT_TRUE(QDir().mkpath(m_home));
        // Set before any helper runs, since paths such as the version file and the home folder are
        // looked up below this root.
        platform::SystemRoot::set(m_dir.path(), m_home);
        // Gives the tests a suite of their own, so the settings they write do not land in the
        // defaults used elsewhere.
        platform::UserDefaults::setStandardSuiteName(QStringLiteral("com.example.uikit-test"));
    }
    void TearDown() override
    {
        platform::UserDefaults::setStandardSuiteName(QString());
        platform::SystemRoot::reset();
    }

    // Writes the file OSVersion reads its answer from, replacing an earlier one. Tests call this
    // several times in one run, so the helpers have to notice the change and may not keep the
    // first version they saw.
    void setSystemVersion(const QString &version)
    {
        const auto written = platform::PropertyList::writeFile(
            m_dir.filePath(QStringLiteral("System/Library/CoreServices/SystemVersion.plist")),
            QVariantMap{{"ProductVersion", version}}, platform::PropertyList::Format::Xml);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on and
        // fails in its own checks.
        ASSERT_TRUE(written.ok());
    }

    // Builds the least that reads as an application: a Contents folder with an Info.plist and no
    // executable. Returns the full path of the bundle.
    QString makeApp(const QString &name, const QVariantMap &info)
    {
        const QString path = m_dir.filePath(QStringLiteral("Applications/") + name);
        QDir().mkpath(path + QStringLiteral("/Contents"));
        const auto written = platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                               platform::PropertyList::Format::Xml);
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // QString cannot do.
        EXPECT_TRUE(written.ok());
        return path;
    }

    QTemporaryDir m_dir;
    QString m_home;
};

// ---------------------------------------------------------------------------------------------

TEST(MachineInfoTest, FactsOfThisMachine)
{
    struct sysinfo info {};
    ASSERT_EQ(::sysinfo(&info), 0);
    // The kernel counts memory in units of mem_unit bytes, so the product is the size in bytes,
    // and dividing by 1048576 gives whole binary megabytes: 8589934592 bytes give 8192. The
    // division drops the remainder, and the helper has to do the same to match.
    EXPECT_EQ(MachineInfo::value(MachineInfo::Parameter::memsizeMB),
              QString::number(quint64(info.totalram) * info.mem_unit / 1048576));
    // A text that is no number also converts to 0, so ok tells a bad text from a bad count.
    bool ok = false;
    EXPECT_GT(MachineInfo::value(MachineInfo::Parameter::ncpu).toInt(&ok), 0);
    EXPECT_TRUE(ok);

    struct utsname name {};
    ASSERT_EQ(::uname(&name), 0);
    const QString machine = QString::fromLatin1(name.machine);
    const bool arm = machine == QLatin1String("aarch64") || machine == QLatin1String("arm64");
    EXPECT_EQ(MachineInfoObjc::isArmArch(), arm);
    // The two numbers below belong to this architecture, so other machines skip them.
    if (machine == QLatin1String("x86_64")) {
        EXPECT_EQ(MachineInfo::value(MachineInfo::Parameter::cputype), QStringLiteral("16777223"));
        EXPECT_EQ(MachineInfo::value(MachineInfo::Parameter::cpusubtype), QStringLiteral("3"));
    }
    // The raw value is the macOS sysctl name of the parameter, not a measurement.
    EXPECT_EQ(MachineInfo::rawValue(MachineInfo::Parameter::memsizeMB), QStringLiteral("hw.memsize"));
}

TEST(SmallUtilitiesTest, NameAndVersionTests)
{
    // The name of a folder's custom icon file on macOS ends in a carriage return. The spelling
    // with a question mark is accepted too, but the bare word and another case are not.
    EXPECT_TRUE(isCustomIconFileName(QStringLiteral("Icon\r")));
    EXPECT_TRUE(isCustomIconFileName(QStringLiteral("Icon?")));
    EXPECT_FALSE(isCustomIconFileName(QStringLiteral("Icon")));
    EXPECT_FALSE(isCustomIconFileName(QStringLiteral("icon\r")));
    EXPECT_TRUE(isTrashLogLastPathComponent(QStringLiteral(".DS_Store")));
    EXPECT_FALSE(isTrashLogLastPathComponent(QStringLiteral(".ds_store")));

    struct Row
    {
        const char *version;
        const char *other;
        bool newer;
    };
    // Runs of digits compare as numbers, so 2.10 is newer than 2.9 and 1.0b2 is older than 1.0b10.
    // A further part makes a version newer, as 1.0.1 against 1.0. Equal versions are not newer.
    const Row rows[] = {
        {"2.10", "2.9", true}, {"2.9", "2.10", false}, {"2.1", "2.1", false},
        {"10.0", "9.9.9", true}, {"1.0b2", "1.0b10", false}, {"1.0.1", "1.0", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.version) + " vs " + row.other);
        EXPECT_EQ(isVersionNewerWithCompareVersion(QString::fromLatin1(row.version), QString::fromLatin1(row.other)), row.newer);
    }
    EXPECT_EQ(removingPrefix(QStringLiteral("com.example.x"), QStringLiteral("com.")), QStringLiteral("example.x"));
    // A text without the prefix comes back whole.
    EXPECT_EQ(removingPrefix(QStringLiteral("org.x"), QStringLiteral("com.")), QStringLiteral("org.x"));
    EXPECT_EQ(value(FigmaNumbers::standard), 24.0);
    EXPECT_EQ(figmaNumbers(1), std::nullopt);
}

TEST(ByteUnitsTest, NineUnitsInOrder)
{
    EXPECT_EQ(ByteCountFormatterManager::allOrderedSupportedUnitDescriptions(),
              QStringList({"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"}));
    // A value that stands for none of the nine units gives a dash.
    EXPECT_EQ(ByteCountFormatterManager::unitDescription(3), QStringLiteral("-"));
}

// ---------------------------------------------------------------------------------------------

using OSVersionTest = SystemFixture;

TEST_F(OSVersionTest, AtLeast)
{
    setSystemVersion(QStringLiteral("10.15.7"));
    struct Row
    {
        const char *wanted;
        bool defaultValue;
        bool expected;
    };
    // Where the versions decide, the default is the opposite of the expected answer, so a call
    // that wrongly fell back to it would fail. "10" has no minor number to compare on a 10.x
    // system, and the empty text has no number at all; both return the default.
    const Row onCatalina[] = {
        {"10.14", false, true}, {"10.15", false, true}, {"10.16", true, false}, {"11.0", true, false},
        {"10", false, false},   {"", false, false},     {"9", false, true},
    };
    for (const Row &row : onCatalina) {
        SCOPED_TRACE(row.wanted);
        EXPECT_EQ(OSVersion::isCurrentVersionAtLeast(QString::fromLatin1(row.wanted), row.defaultValue), row.expected);
    }
    setSystemVersion(QStringLiteral("13.0"));
    // 13.0 counts as at least 13.4 because the minor number is not looked at once the major is 11
    // or more.
    EXPECT_TRUE(OSVersion::isCurrentVersionAtLeast(QStringLiteral("13.4"), false)) << "from 11 on the major decides";
    EXPECT_FALSE(OSVersion::isCurrentVersionAtLeast(QStringLiteral("14.0"), true));
}

TEST_F(OSVersionTest, BothComparisonsOnTheRunningVersion)
{
    // byDefault marks a comparison that cannot be decided. The test then expects the caller's own
    // default back, whichever it was.
    enum Answer { no, yes, byDefault };
    struct Row
    {
        const char *running;
        const char *given;
        Answer atLeast;
        Answer atMost;
    };
    // On 10.x the major and minor numbers are compared: 10.15.7 is both at least and at most
    // 10.15.0, since the patch number does not count. From 11 on the major alone decides, so
    // 14.4.1 is also at least 14.9. Empty parts drop out ("10..15" reads as 10.15), and "..."
    // leaves nothing to compare. A part that is no number becomes 0, which makes "10.x" an older
    // version than 10.15.
    const Row rows[] = {
        {"14.4.1", "14", yes, yes},
        {"14.4.1", "14.9", yes, yes},
        {"14.4.1", "15", no, yes},
        {"14.4.1", "13.0", yes, no},
        {"14.4.1", "14.0", yes, yes},
        {"14.4.1", "13.6", yes, no},
        {"10.15.7", "10.15", yes, yes},
        {"10.15.7", "10.16", no, yes},
        {"10.15.7", "10.14.6", yes, no},
        {"10.15.7", "10.15.0", yes, yes},
        {"10.15.7", "10", byDefault, byDefault},
        {"10", "10.15", no, yes}, // the running version always has three numbers: 10.0.0
        {"10.15.7", "", byDefault, byDefault},
        {"10.15.7", "...", byDefault, byDefault},
        {"12.3", "12.x", yes, yes},
        {"10.15.7", "10.x", yes, no}, // reads as 10.0
        {"10.15.7", "+10.15", yes, yes},
        {"10.15.7", "10..15", yes, yes},
        {"10.15.7", "10.15 beta", yes, no}, // "15 beta" is no number: reads as 10.0
        {"26.1", "26.5", yes, yes},
        {"26.1", "-1", yes, no},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.running) + " / " + row.given);
        setSystemVersion(QString::fromLatin1(row.running));
        const QString given = QString::fromLatin1(row.given);
        // Both defaults are tried for each row. A decided row must give the same answer twice, and
        // an undecided one must change with d.
        for (const bool d : {false, true}) {
            EXPECT_EQ(OSVersion::isCurrentVersionAtLeast(given, d), row.atLeast == byDefault ? d : row.atLeast == yes);
            EXPECT_EQ(OSVersion::isCurrentVersionAtMost(given, d), row.atMost == byDefault ? d : row.atMost == yes);
        }
    }
}

TEST_F(OSVersionTest, VersionTextAndKernelReleaseFollowTheSystemVersionFile)
{
    struct Row
    {
        const char *product; // nullptr: no version file
        const char *version;
        const char *kernel;
    };
    // The kernel's major number follows from the product version: minor plus 4 on 10.x (10.15
    // gives 19), major plus 9 for 11 to 15 (14 gives 23), and major minus 1 for 26, which gives
    // 25. The other two numbers stay 0. "9.2" is a readable version without a known kernel, and
    // "x.1" has no usable major, so both texts are empty.
    const Row rows[] = {
        {"15.0", "15.0.0", "24.0.0"},  {"14.4.1", "14.4.1", "23.0.0"}, {"11", "11.0.0", "20.0.0"},
        {"10.15", "10.15.0", "19.0.0"}, {"10.9.5", "10.9.5", "13.0.0"}, {"26.0", "26.0.0", "25.0.0"},
        {"12.x", "12.0.0", "21.0.0"},  {"x.1", "", ""},                {"9.2", "9.2.0", ""},
        {nullptr, "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.product ? row.product : "(no file)");
        // The row without a product has to delete the file, because the row before it left one
        // behind.
        if (row.product)
            setSystemVersion(QString::fromLatin1(row.product));
        else
            QFile::remove(m_dir.filePath(QStringLiteral("System/Library/CoreServices/SystemVersion.plist")));
        EXPECT_EQ(OSVersion::currentVersionString(), QString::fromLatin1(row.version));
        EXPECT_EQ(OSVersion::kernelRelease(), QString::fromLatin1(row.kernel));
    }
    // An unknown running version decides nothing.
    EXPECT_TRUE(OSVersion::isCurrentVersionAtLeast(QStringLiteral("10.9"), true));
    // The last row has removed the version file, so this call and the one before it return the
    // default they were given.
    EXPECT_FALSE(OSVersion::isCurrentVersionAtMost(QStringLiteral("99"), false));
}

TEST_F(OSVersionTest, SampleSystemVersionFilesServeThroughALinkedRoot)
{
    PURGO_REQUIRE_SAMPLES();
    struct Row
    {
        const char *file;
        const char *version;
        const char *kernel;
    };
    const Row rows[] = {
        {"MacOSX10.15.sdk.SystemVersion.plist", "10.15.0", "19.0.0"},
        {"MacOSX11.3.sdk.SystemVersion.plist", "11.3.0", "20.0.0"},
    };
    const QString target = m_dir.filePath(QStringLiteral("System/Library/CoreServices/SystemVersion.plist"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        // QFile::link fails when the name is taken, so the link of the previous row goes first.
        // Removing it leaves the sample it leads to alone.
        QFile::remove(target);
        // The version file becomes a link that leads out of the temporary tree, and it still has
        // to be read as the file of this root.
        ASSERT_TRUE(QFile::link(test::samplesDir() + QStringLiteral("/system-version/") + QString::fromLatin1(row.file), target));
        EXPECT_EQ(OSVersion::currentVersionString(), QString::fromLatin1(row.version));
        EXPECT_EQ(OSVersion::kernelRelease(), QString::fromLatin1(row.kernel));
    }
}

TEST_F(OSVersionTest, KernelReleaseAtLeast)
{
    setSystemVersion(QStringLiteral("14.4")); // Darwin 23.0.0
    struct Row
    {
        const char *minimum;
        bool expected;
    };
    // The running release is derived as 23.0.0, so a minimum of 23.0.1 is not met, although a real
    // 14.4 may run a later kernel. 22.6.0 passes because its major is lower. The empty text and
    // "abc" hold no number and so set no limit.
    const Row rows[] = {
        {"23", true}, {"23.0.0", true}, {"23.0.1", false}, {"22.6.0", true}, {"24", false}, {"", true}, {"abc", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.minimum);
        EXPECT_EQ(OSVersion::isKernelReleaseAtLeast(QString::fromLatin1(row.minimum)), row.expected);
    }
}

using MinOsVersionCheckerTest = SystemFixture;

TEST_F(MinOsVersionCheckerTest, UnmetVersionIsRememberedUntilTheSystemMeetsIt)
{
    setSystemVersion(QStringLiteral("12.6"));
    const QString app = makeApp(QStringLiteral("New.app"),
                                {{"CFBundleIdentifier", "com.example.new"}, {"LSMinimumSystemVersion", "13.0"}});
    const QString old = makeApp(QStringLiteral("Old.app"),
                                {{"CFBundleIdentifier", "com.example.old"}, {"LSMinimumSystemVersion", "10.13"}});
    // The unmet minimum is stored under the bundle's identifier as a side effect. The checks by
    // identifier further down depend on this call having come first.
    EXPECT_FALSE(MinOsVersionChecker::canRunBundle(QUrl::fromLocalFile(app)));
    EXPECT_TRUE(MinOsVersionChecker::canRunBundle(QUrl::fromLocalFile(old)));
    // A bundle that cannot be read states no requirement, so it counts as able to run.
    EXPECT_TRUE(MinOsVersionChecker::canRunBundle(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.app")))));
    EXPECT_FALSE(MinOsVersionChecker::isRequirementSatisfied(QStringLiteral("com.example.new")));
    EXPECT_TRUE(MinOsVersionChecker::isRequirementSatisfied(QStringLiteral("com.example.old")));
    EXPECT_TRUE(MinOsVersionChecker::isRequirementSatisfied(std::nullopt));

    // The bundle is not looked at again after this change: the stored 13.0 is compared with the
    // new 13.1.
    setSystemVersion(QStringLiteral("13.1"));
    // A query with a side effect: finding the requirement met, it also removes the entry, as the
    // end of the test checks.
    EXPECT_TRUE(MinOsVersionChecker::isRequirementSatisfied(QStringLiteral("com.example.new")));
    const auto stored = platform::UserDefaults::standard()->dictionary(MinOsVersionChecker::storeKey);
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(stored->contains(QStringLiteral("com.example.new"))) << "the entry is removed once met";
}

TEST_F(MinOsVersionCheckerTest, IdentifierCannotOverwriteOrRemoveOtherSettings)
{
    setSystemVersion(QStringLiteral("12.0"));
    auto defaults = platform::UserDefaults::standard();
    defaults->set(QStringLiteral("LaunchedVersionsStore"), QVariantMap{{"1.0(1)", QVariantList{"1.0", "1"}}});
    // The bundle identifier equals the name of another setting. Remembered requirements are kept
    // in one dictionary under storeKey, so an identifier is a key inside that dictionary and not
    // among the settings themselves.
    const QString crafted = makeApp(QStringLiteral("Crafted.app"),
                                    {{"CFBundleIdentifier", "LaunchedVersionsStore"}, {"LSMinimumSystemVersion", "99.0"}});
    EXPECT_FALSE(MinOsVersionChecker::canRunBundle(QUrl::fromLocalFile(crafted)));
    // A minimum version written straight to this key would have replaced the map.
    EXPECT_EQ(defaults->value(QStringLiteral("LaunchedVersionsStore")).metaType().id(), QMetaType::QVariantMap)
        << "our own setting is untouched";
    // "10.0" would read as a requirement that 12.0 meets. A lookup among the settings themselves
    // would therefore take this one for a finished entry and delete it.
    defaults->set(QStringLiteral("showSuccessfullRemoveWindow"), QStringLiteral("10.0"));
    EXPECT_TRUE(MinOsVersionChecker::isRequirementSatisfied(QStringLiteral("showSuccessfullRemoveWindow")));
    EXPECT_TRUE(defaults->contains(QStringLiteral("showSuccessfullRemoveWindow"))) << "not removed";
}

// ---------------------------------------------------------------------------------------------

using BundleUtilsTest = SystemFixture;

TEST_F(BundleUtilsTest, SafeCreationRefusesWhatIsNoFolder)
{
    const QString app = makeApp(QStringLiteral("Tool.app"), {{"CFBundleName", "Tool"}, {"CFBundleSignature", "dplt"},
                                                            {"CFBundleIconFile", "AppIcon"}});
    test::writeFile(app + QStringLiteral("/Contents/Resources/AppIcon.icns"), "icns");
    test::writeFile(m_dir.filePath(QStringLiteral("plain")), "x");
    const QString mobile = m_home + QStringLiteral("/Library/Mobile Documents");
    ASSERT_TRUE(QDir().mkpath(mobile));

    EXPECT_EQ(BundleUtils::safeCreateBundleWithPath(m_dir.filePath(QStringLiteral("plain"))), nullptr);
    EXPECT_EQ(BundleUtils::safeCreateBundleWithPath(m_dir.filePath(QStringLiteral("missing"))), nullptr);
    // This folder exists, unlike the path before it, and is still refused; a slash at the end must
    // not get round that.
    EXPECT_EQ(BundleUtils::safeCreateBundleWithPath(mobile), nullptr);
    EXPECT_EQ(BundleUtils::safeCreateBundleWithPath(mobile + QStringLiteral("/")), nullptr);
    // A URL that is not a local file gives no bundle, even though its path ends like an
    // application's.
    EXPECT_EQ(BundleUtils::safeCreateBundleWithUrl(QUrl(QStringLiteral("https://example.com/Tool.app"))), nullptr);

    const auto bundle = BundleUtils::safeCreateBundleWithUrl(QUrl::fromLocalFile(app));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(BundleUtils::displayName(*bundle), QStringLiteral("Tool"));
    EXPECT_TRUE(BundleUtils::hasDpltSignature(*bundle));
    const auto icon = BundleUtils::iconImagePath(*bundle);
    ASSERT_TRUE(icon.has_value());
    // The Info.plist names the icon without an extension, so the lookup has to add ".icns" to find
    // the file.
    EXPECT_TRUE(icon->endsWith(QStringLiteral("AppIcon.icns")));

    const QString unnamed = makeApp(QStringLiteral("Unnamed.app"), {{"CFBundleIdentifier", "x"}});
    // Without a CFBundleName the name is taken from the folder, less its extension.
    EXPECT_EQ(BundleUtils::displayName(*BundleUtils::safeCreateBundleWithPath(unnamed)), QStringLiteral("Unnamed"));
}

using PerformOnceTest = SystemFixture;

TEST_F(PerformOnceTest, RunsOnceAndMarksFirst)
{
    int runs = 0;
    bool markedBeforeRun = false;
    EXPECT_TRUE(performOnceAtPoint(QStringLiteral("once"), [&] {
        ++runs;
        // Read from inside the action, this shows that the mark is set before the action runs. An
        // action that breaks off halfway is therefore not repeated on the next call.
        markedBeforeRun = platform::UserDefaults::standard()->boolean(QStringLiteral("once"));
    }));
    // The result tells whether the action ran on this call, so the second one gives false.
    EXPECT_FALSE(performOnceAtPoint(QStringLiteral("once"), [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(markedBeforeRun);
}

using DisplayPathTest = SystemFixture;

TEST_F(DisplayPathTest, PathsReadAsTheSystemShowsThem)
{
    const QString root = m_dir.path();
    // A path next to the temporary root. It has no place in the shown tree and must come back
    // unchanged.
    const QString outside = QDir::cleanPath(root + QStringLiteral("/../elsewhere/x"));
    struct Row
    {
        QString path;
        QString expected;
    };
    // The home folder lies inside the root, so it has to be matched first: its files read
    // "~/Downloads/file.zip" and not "/Users/ann/Downloads/file.zip". Matching goes by whole
    // components, which keeps "annx" out of the home folder. A slash at the end is dropped. The
    // text beginning "#:DocIcon:" contains the root but does not start with it, so it stays as it
    // is.
    const Row rows[] = {
        {m_home + "/Downloads/file.zip", "~/Downloads/file.zip"},
        {m_home + "/Library/Preferences/com.apple.dock.plist", "~/Library/Preferences/com.apple.dock.plist"},
        {m_home, "~"},
        {m_home + "/", "~"},
        {m_home + "/Library/Caches/", "~/Library/Caches"},
        {m_home + "x/Downloads/y", "/Users/annx/Downloads/y"}, // a sibling of the home folder
        {root + "/Library/Caches/x", "/Library/Caches/x"},
        {root + "/Applications/Tool.app", "/Applications/Tool.app"},
        {root + "/Applications", "/Applications"},
        {root, "/"},
        {outside, outside},
        {"#:DocIcon:" + root + "/Applications/Tool.app", "#:DocIcon:" + root + "/Applications/Tool.app"}, // not a path
        {"Dock Icon", "Dock Icon"},
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(DisplayPathUtility::convertPath(row.path), row.expected);
    }
}

TEST_F(DisplayPathTest, NoPathOfTheTreeShowsWhereTheTreeLives)
{
    // Generated paths under the root and the home folder, odd components included: none reads
    // with the tree's folder, and each reads back to the same file.
    const QString root = m_dir.path();
    // The empty part makes a double slash, "." changes nothing, and ".." can climb out of the
    // tree.
    const QStringList parts{"Library", "Application Support", "..", ".", "Users", "ann", "x y", "Caches", "é", "", "a.app"};
    // With a fixed seed the same 500 paths come up on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int i = 0; i < 500; ++i) {
        // Odd rounds start in the home folder and even ones at the root, so both ways of
        // shortening a path are used.
        QString path = (i % 2 ? m_home : root);
        // Depths run from 0 to 5; 0 tests the starting folder itself.
        const int depth = int(random() % 6);
        for (int d = 0; d < depth; ++d)
            path += QLatin1Char('/') + parts.at(qsizetype(random() % parts.size()));
        const QString clean = QDir::cleanPath(path);
        if (!platform::SystemRoot::isInside(clean, root))
            continue; // ".." left the tree: such a path stays as it is
        const QString shown = DisplayPathUtility::convertPath(path);
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(shown.contains(root)) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QLatin1Char('/')) || shown.startsWith(QLatin1Char('~'))) << shown.toStdString();
        // The way back has to give the same file. The cleaned path is compared, since dots and
        // double slashes do not survive the conversion.
        EXPECT_EQ(platform::SystemRoot::resolve(shown), clean);
    }
}

TEST_F(DisplayPathTest, StandardFoldersFollowTheHomeFolderOfTheMoment)
{
    EXPECT_EQ(DisplayPathUtility::homeFolder(), platform::SystemRoot::home());
    const QString ann = m_dir.filePath(QStringLiteral("Users/ann"));
    platform::SystemRoot::set(m_dir.path(), ann);
    const QStringList expected{ann + "/Downloads", ann + "/Documents", ann + "/Pictures", ann + "/Music",
                               ann + "/Public",    ann + "/Desktop",   ann + "/Movies",   ann + "/Applications"};
    EXPECT_EQ(DisplayPathUtility::homeFolder(), ann);
    // The list is compared in order, so moving an entry counts as a change. None of these folders
    // exists in the tree, which shows that the paths are built from the home folder without
    // looking at the disk.
    EXPECT_EQ(DisplayPathUtility::standardFolderPaths(), expected);

    // A test may change the home: the next call follows it.
    const QString bob = m_dir.filePath(QStringLiteral("Users/bob"));
    // No folder is created for this home either. The paths for the earlier home were asked for
    // just above, so a list kept from that call would fail here.
    platform::SystemRoot::set(m_dir.path(), bob);
    EXPECT_EQ(DisplayPathUtility::standardFolderPaths().first(), bob + "/Downloads");
    EXPECT_EQ(DisplayPathUtility::convertPath(bob + "/Music/song.mp3"), QStringLiteral("~/Music/song.mp3"));
}

TEST(SubdomainAppsSearcherTest, VisitsEverythingAndPrunes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("A.app/Contents/MacOS"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral(".hidden/inner"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("skip/deep"))));
    test::writeFile(dir.filePath(QStringLiteral("A.app/Contents/Info.plist")), "x");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("skip")), dir.filePath(QStringLiteral("link"))));

    QStringList seen;
    // The callback's answer steers the walk: false for "skip" still lists that folder but does not
    // enter it, so "skip/deep" is missing below.
    SubdomainAppsSearcher::collectApplications(QUrl::fromLocalFile(dir.path()), [&](const QUrl &url, bool isDirectory) {
        const QString relative = QDir(dir.path()).relativeFilePath(url.toLocalFile());
        // The slash at the end records the directory flag in the list. The link to a folder
        // appears without one and nothing below it is listed, so links are reported but not
        // followed.
        seen << relative + (isDirectory ? QStringLiteral("/") : QString());
        return relative != QLatin1String("skip");
    });
    // A folder comes before its contents, names on one level are sorted, and hidden folders are
    // visited like others.
    EXPECT_EQ(seen, QStringList({".hidden/", ".hidden/inner/", "A.app/", "A.app/Contents/", "A.app/Contents/Info.plist",
                                 "A.app/Contents/MacOS/", "link", "skip/"}));
}

// ---------------------------------------------------------------------------------------------

class LaunchedVersionsStoreTest : public ::testing::Test
{
protected:
    // The defaults live in a file inside this test's own folder. Stores made by one test share
    // them, which is how one launch sees what an earlier one recorded.
    void SetUp() override { m_defaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("store.plist"))); }

    /// A store as a launch of `release` (`build`) sees it.
    std::unique_ptr<LaunchedVersionsStore> launch(std::optional<QString> release, std::optional<QString> build)
    {
        // The two values are captured by copy, because the store keeps calling these functions
        // after launch has returned.
        return std::make_unique<LaunchedVersionsStore>(m_defaults, [release] { return release; }, [build] { return build; });
    }

    QTemporaryDir m_dir;
    platform::UserDefaultsPtr m_defaults;
};

TEST_F(LaunchedVersionsStoreTest, FirstAndRepeatedLaunches)
{
    auto first = launch(QStringLiteral("9.1"), QStringLiteral("1234"));
    // This store is asked without being told that the launch finished. Asking records nothing, so
    // the next store still finds an empty record.
    EXPECT_EQ(first->previousLaunchedVersion(), std::nullopt);
    auto fresh = launch(QStringLiteral("9.1"), QStringLiteral("1234"));
    fresh->onAppDidFinishLaunching();
    // The launch has just been recorded, yet it does not count as its own predecessor.
    EXPECT_EQ(fresh->previousLaunchedVersion(), std::nullopt);
    EXPECT_EQ(fresh->allVersions(), QStringList({"9.1(1234)"}));
    const auto record = m_defaults->dictionary(LaunchedVersionsStore::recordKey);
    ASSERT_TRUE(record.has_value());
    // The key joins release and build as "9.1(1234)", and the value holds the two as separate
    // texts, so the release can be read without splitting the key.
    EXPECT_EQ(record->value(QStringLiteral("9.1(1234)")).toStringList(), QStringList({"9.1", "1234"}));

    auto again = launch(QStringLiteral("9.1"), QStringLiteral("1234"));
    again->onAppDidFinishLaunching();
    // The same version was recorded by an earlier launch, so it is now the previous one. Its key
    // is already there, and the record stays at one entry.
    EXPECT_EQ(again->previousLaunchedVersion(), QStringLiteral("9.1"));
    EXPECT_EQ(again->allVersions().size(), 1);
}

TEST_F(LaunchedVersionsStoreTest, VersionOrderAndStringOrder)
{
    launch(QStringLiteral("9.9"), QStringLiteral("1"))->onAppDidFinishLaunching();
    launch(QStringLiteral("9.10"), QStringLiteral("2"))->onAppDidFinishLaunching();
    launch(QStringLiteral("9.10"), QStringLiteral("3"))->onAppDidFinishLaunching();
    auto next = launch(QStringLiteral("9.11"), QStringLiteral("4"));
    next->onAppDidFinishLaunching();
    // The highest recorded release wins by version order: 9.10 is above 9.9, although it sorts
    // before it as text. The 9.11 of this launch is left out.
    EXPECT_EQ(next->previousLaunchedVersion(), QStringLiteral("9.10"));
    // This list is sorted as text, so its last entry, 9.9, is not the newest version.
    EXPECT_EQ(next->allVersions(), QStringList({"9.10(2)", "9.10(3)", "9.11(4)", "9.9(1)"}));
    EXPECT_EQ(next->previousLaunchedVersion(), QStringLiteral("9.10")) << "kept after the record grew";
}

TEST_F(LaunchedVersionsStoreTest, MalformedRecordAndMissingBuild)
{
    m_defaults->set(LaunchedVersionsStore::recordKey, QVariantMap{{"1.0(1)", QVariantList{"1.0", "1"}}, {"odd", qint64(3)}});
    auto store = launch(QStringLiteral("2.0"), std::nullopt);
    EXPECT_EQ(store->previousLaunchedVersion(), std::nullopt);
    // The list is made from the keys alone, so "odd" appears in it although its value is a number
    // and not a pair of texts.
    EXPECT_EQ(store->allVersions(), QStringList({"1.0(1)", "odd"}));

    auto noBuild = launch(QStringLiteral("2.0"), std::nullopt);
    // Without a build no "release(build)" key can be made. The call is still noted as having
    // happened, but the record keeps its two entries.
    noBuild->onAppDidFinishLaunching();
    EXPECT_TRUE(noBuild->isDidFinishLaucnhingCalled());
    EXPECT_EQ(noBuild->allVersions().size(), 2) << "nothing recorded";
    EXPECT_EQ(noBuild->previousLaunchedVersion(), std::nullopt);
}

TEST(VersionCompareTest, Table)
{
    struct Row
    {
        const char *first;
        const char *second;
        int expected;
    };
    // The sign is the reverse of the usual one: 1 means that the second version is newer, as with
    // 9.9 and 9.10. Missing parts count as 0, and letters and spaces are ignored, so "v1.2a"
    // equals "1.2". A part too large for an integer drops out altogether, which leaves "1.1" of
    // the last row.
    const Row rows[] = {
        {"9.9", "9.10", 1},     {"9.10", "9.9", -1},      {"1.0", "1", 0},
        {"1.2 beta", "1.2", 0}, {"v1.2a", "1.2", 0},      {"1.99999999999999999999.1", "1.1", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        EXPECT_EQ(LaunchedVersionsStore::compareVersionStrings(QString::fromLatin1(row.first), QString::fromLatin1(row.second)),
                  row.expected);
    }
}

} // namespace
} // namespace purgo
