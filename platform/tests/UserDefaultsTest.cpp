/*
 * Exercises UserDefaults against real property-list files under a temporary system root, comparing
 * what an object answers with what is on disk. The fixture points SystemRoot, the main bundle and
 * the standard suite name, all process-wide, at that folder and resets them after each test. Most
 * tests ask for a suite, change it through set() or remove(), then read the file back
 * independently with PropertyList. Tests that need existing contents write the file before they
 * first ask for the suite. Whether a file was rewritten is judged by its inode, since a write puts
 * a new file in place of the old one.
 */
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPoint>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <random>
#include <thread>
#include <vector>

using purgo::platform::Bundle;
using purgo::platform::PropertyList;
using purgo::platform::SystemRoot;
using purgo::platform::UserDefaults;
using purgo::platform::UserDefaultsPtr;

namespace {

// Gives each test a system root and home of its own, so suites of the same name in different tests
// never share a file.
class UserDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, so nothing is written to the real home when
        // there is no temporary folder. TearDown() still runs.
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("Users/ann"));
        QDir().mkpath(m_home);
        // Must come before a test asks for a suite, because the path of a suite is worked out from
        // the root and home in force at that moment.
        SystemRoot::set(m_dir.path(), m_home);
        // The test binary is in no bundle; an empty folder keeps its identifier absent.
        QDir().mkpath(m_dir.filePath(QStringLiteral("NoBundle")));
        Bundle::setMainBundlePath(m_dir.filePath(QStringLiteral("NoBundle")));
    }
    void TearDown() override
    {
        // These settings outlive the fixture object, so a name or bundle left set would change
        // what standard() means in the next test. The root is reset while the folder still exists;
        // m_dir deletes it afterwards, when the fixture is destroyed.
        UserDefaults::setStandardSuiteName({});
        Bundle::setMainBundlePath({});
        SystemRoot::reset();
    }

    // Builds the expected path by hand, not through pathForSuite(), so the checks do not compare
    // the code with itself.
    QString preferences(const QString &file) const
    {
        return m_home + QStringLiteral("/Library/Preferences/") + file;
    }

    // Removes the folder and the files in it when the fixture goes.
    QTemporaryDir m_dir;
    QString m_home;
};

} // namespace

TEST_F(UserDefaultsTest, KeepsSuitesWhereMacOSDoes)
{
    EXPECT_EQ(UserDefaults::suite(QStringLiteral("com.example.app"))->filePath(), preferences(QStringLiteral("com.example.app.plist")));
    EXPECT_EQ(UserDefaults::appGroup(QStringLiteral("group.com.example"))->filePath(),
              m_home + QStringLiteral("/Library/Group Containers/group.com.example/Library/Preferences/group.com.example.plist"));
    // The main bundle has no identifier here and no name was set, so standard() falls back to its
    // built-in suite name.
    EXPECT_EQ(UserDefaults::standard()->filePath(), preferences(QStringLiteral("com.quillory.Purgo-Tri.plist")));

    // One shared object per file.
    EXPECT_EQ(UserDefaults::suite(QStringLiteral("com.example.app")), UserDefaults::suite(QStringLiteral("com.example.app")));
    EXPECT_EQ(UserDefaults::standard(), UserDefaults::suite(QStringLiteral("com.quillory.Purgo-Tri")));
    // The path is normalised before the object is looked up: "x/../com.example.app.plist" finds
    // the suite's object although no folder x was made. Two objects for one file would each have
    // their own state in memory.
    EXPECT_EQ(UserDefaults::atPath(preferences(QStringLiteral("x/../com.example.app.plist"))),
              UserDefaults::suite(QStringLiteral("com.example.app")));

    // The standard suite follows the main bundle, then an explicit name.
    const QString app = m_dir.filePath(QStringLiteral("Helper.app"));
    ASSERT_TRUE(PropertyList::writeFile(app + QStringLiteral("/Contents/Info.plist"),
                                        QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.helper")}},
                                        PropertyList::Format::Xml)
                    .ok());
    Bundle::setMainBundlePath(app);
    EXPECT_EQ(UserDefaults::standardSuiteName(), QStringLiteral("com.example.helper"));
    // The bundle still has its identifier, so this shows that an explicit name wins over it.
    UserDefaults::setStandardSuiteName(QStringLiteral("com.example.tool"));
    EXPECT_EQ(UserDefaults::standard()->filePath(), preferences(QStringLiteral("com.example.tool.plist")));

    // Each tree its own files: the object of a name follows the root and home it is asked under.
    QTemporaryDir other;
    const QString otherHome = other.filePath(QStringLiteral("Users/bob"));
    QDir().mkpath(otherHome);
    // Both pointers are held across the change of root, so the comparisons after the return show
    // that the same objects are found again, not equal new ones.
    const UserDefaultsPtr here = UserDefaults::suite(QStringLiteral("com.example.app"));
    const UserDefaultsPtr hereGroup = UserDefaults::appGroup(QStringLiteral("group.com.example"));
    SystemRoot::set(other.path(), otherHome);
    EXPECT_EQ(UserDefaults::suite(QStringLiteral("com.example.app"))->filePath(),
              otherHome + QStringLiteral("/Library/Preferences/com.example.app.plist"));
    EXPECT_TRUE(UserDefaults::appGroup(QStringLiteral("group.com.example"))->filePath().startsWith(otherHome + QLatin1Char('/')));
    SystemRoot::set(m_dir.path(), m_home);
    EXPECT_EQ(UserDefaults::suite(QStringLiteral("com.example.app")), here);
    EXPECT_EQ(UserDefaults::appGroup(QStringLiteral("group.com.example")), hereGroup);

    // A suite name cannot reach another folder.
    for (const QString &name : purgo::test::hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString file = UserDefaults::pathForSuite(name);
        // A suite file must lie directly in Preferences, so the folders have to be equal. A
        // group's file lies some levels down in a folder named after the group, so there it is
        // enough to be strictly inside Group Containers.
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(preferences(QStringLiteral("x"))).absolutePath());
        const QString group = UserDefaults::pathForAppGroup(name);
        EXPECT_TRUE(SystemRoot::isStrictlyInside(group, m_home + QStringLiteral("/Library/Group Containers")));
    }
}

// Writes one value of each supported kind and checks it three ways: in the file, in
// persistentValues() and through the typed getter. Some values change form when stored: the int 3
// is expected as a 64-bit integer, and the QStringList as a QVariantList.
TEST_F(UserDefaultsTest, WritesThroughToABinaryPlist)
{
    const UserDefaultsPtr defaults = UserDefaults::suite(QStringLiteral("com.example.roundtrip"));
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    defaults->set(QStringLiteral("KEY_appsSortType_1"), 3);
    defaults->set(QStringLiteral("name"), QStringLiteral("Ann \"$HOME\" `x`"));
    defaults->set(QStringLiteral("flag"), true);
    defaults->set(QStringLiteral("ratio"), 0.5);
    defaults->set(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    defaults->set(QStringLiteral("dict"), QVariantMap{{QStringLiteral("k"), qint64(1)}});
    // The length is given because the data begins with a zero byte; taken as a C string it would
    // be empty.
    defaults->set(QStringLiteral("blob"), QByteArray("\x00\x01", 2));
    defaults->set(QStringLiteral("when"), when);
    defaults->set(QStringLiteral("gone"), 1);
    defaults->remove(QStringLiteral("gone"));

    // Starts as the format that is not expected, so the check for Binary passes only if the reader
    // really set it.
    PropertyList::Format format = PropertyList::Format::Xml;
    auto file = PropertyList::readDictionaryFile(defaults->filePath(), &format);
    ASSERT_TRUE(file.ok()) << file.error().toString().toStdString();
    EXPECT_EQ(format, PropertyList::Format::Binary);
    const QVariantMap expected{
        {QStringLiteral("KEY_appsSortType_1"), qint64(3)},
        {QStringLiteral("name"), QStringLiteral("Ann \"$HOME\" `x`")},
        {QStringLiteral("flag"), true},
        {QStringLiteral("ratio"), 0.5},
        {QStringLiteral("list"), QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("k"), qint64(1)}}},
        {QStringLiteral("blob"), QByteArray("\x00\x01", 2)},
        {QStringLiteral("when"), when},
    };
    EXPECT_EQ(*file, expected);
    EXPECT_EQ(defaults->persistentValues(), expected); // the same types in memory as on disk

    EXPECT_EQ(defaults->integer(QStringLiteral("KEY_appsSortType_1")), 3);
    EXPECT_EQ(defaults->string(QStringLiteral("name")), QStringLiteral("Ann \"$HOME\" `x`"));
    EXPECT_TRUE(defaults->boolean(QStringLiteral("flag")));
    EXPECT_DOUBLE_EQ(defaults->real(QStringLiteral("ratio")), 0.5);
    EXPECT_EQ(defaults->stringArray(QStringLiteral("list")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(defaults->dictionary(QStringLiteral("dict")), std::optional<QVariantMap>(QVariantMap{{QStringLiteral("k"), qint64(1)}}));
    EXPECT_EQ(defaults->data(QStringLiteral("blob")), QByteArray("\x00\x01", 2));
    EXPECT_EQ(defaults->date(QStringLiteral("when")), when);
    EXPECT_FALSE(defaults->contains(QStringLiteral("gone")));

    struct stat st;
    // A new preferences file can be read and written by its owner alone.
    ASSERT_EQ(::stat(QFile::encodeName(defaults->filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    const QStringList leftovers = QDir(QFileInfo(defaults->filePath()).absolutePath())
                                      .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // Hidden files are listed too, since a lock or temporary file may begin with a dot. The loop
    // passes only if each file in the folder is the suite's own.
    for (const QString &name : leftovers)
        EXPECT_EQ(name, QStringLiteral("com.example.roundtrip.plist")) << "no temporary or lock file stays";

    // A value that has no property-list form is refused and changes nothing.
    const QByteArray before = purgo::test::readFile(defaults->filePath());
    defaults->set(QStringLiteral("point"), QVariant::fromValue(QPoint(1, 2)));
    EXPECT_FALSE(defaults->contains(QStringLiteral("point")));
    EXPECT_EQ(purgo::test::readFile(defaults->filePath()), before);
}

// Runs replaceFile() on a path directly, with no suite object, for files of several modes and for
// one that does not exist yet. An existing file keeps its permission bits and a new one gets 0600.
TEST_F(UserDefaultsTest, ReplacingAFileKeepsItsModeAndLeavesNothingBeside)
{
    // Another program's preferences (the Dock's, say) as that program keeps them: 0644.
    const QString folder = QFileInfo(UserDefaults::pathForSuite(QStringLiteral("com.example.dock"))).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case
    {
        const char *name;
        bool exists;
        // Not used in the row whose file does not exist.
        mode_t mode;
        mode_t expected;
    } const cases[] = {
        {"shared for reading", true, 0644, 0644},
        {"private", true, 0600, 0600},
        {"group-writable", true, 0664, 0664},
        {"new", false, 0, 0600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The row's name becomes part of the file name, so the cases do not meet: "shared for
        // reading" gives com.example.shared-for-reading.plist.
        const QString path = folder + QStringLiteral("/com.example.") + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".plist");
        if (c.exists) {
            ASSERT_TRUE(PropertyList::writeFile(path, QVariantMap{{QStringLiteral("old"), 1}}, PropertyList::Format::Binary).ok());
            // Set explicitly, so the case does not depend on the umask or on the mode writeFile()
            // chooses.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        }
        ASSERT_TRUE(UserDefaults::replaceFile(path, QVariantMap{{QStringLiteral("new"), 2}}).ok());
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // 0664 has to stay 0664, which a file newly created under a common umask such as 022 would
        // not have.
        EXPECT_EQ(st.st_mode & 0777, c.expected);
        EXPECT_EQ(PropertyList::readDictionaryFile(path)->value(QStringLiteral("new")).toLongLong(), 2);
        // The lock of com.example.private.plist would be .com.example.private.plist.lock in the
        // same folder.
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/.") + QFileInfo(path).fileName() + QStringLiteral(".lock")))
            << "the lock file went with the lock";
    }
}

// A read looks at the stored value first and at the registered one after it. The test follows one
// key through registered, stored and removed, and the file must hold only what was set.
TEST_F(UserDefaultsTest, RegistrationDefaultsAreNotStored)
{
    const UserDefaultsPtr defaults = UserDefaults::suite(QStringLiteral("com.example.registered"));
    defaults->registerDefaults({{QStringLiteral("showSuccessfullRemoveWindow"), true},
                                {QStringLiteral("KEY_appsSortType_1"), 2}});
    EXPECT_TRUE(defaults->boolean(QStringLiteral("showSuccessfullRemoveWindow")));
    EXPECT_EQ(defaults->integer(QStringLiteral("KEY_appsSortType_1")), 2);
    // Neither registering nor reading creates the file.
    EXPECT_FALSE(QFileInfo::exists(defaults->filePath()));

    // The stored false has to win over the registered true, so a lookup must ask whether the key
    // is stored, not whether its value is true.
    defaults->set(QStringLiteral("showSuccessfullRemoveWindow"), false);
    EXPECT_FALSE(defaults->boolean(QStringLiteral("showSuccessfullRemoveWindow")));
    EXPECT_EQ(PropertyList::readDictionaryFile(defaults->filePath()).value(),
              (QVariantMap{{QStringLiteral("showSuccessfullRemoveWindow"), false}}));
    defaults->remove(QStringLiteral("showSuccessfullRemoveWindow"));
    // With the stored value gone, the registered one shows again.
    EXPECT_TRUE(defaults->boolean(QStringLiteral("showSuccessfullRemoveWindow")));
    EXPECT_FALSE(defaults->persistentValues().contains(QStringLiteral("KEY_appsSortType_1")));

    // The shared object keeps its registration for every later user of the suite.
    EXPECT_EQ(UserDefaults::suite(QStringLiteral("com.example.registered"))->integer(QStringLiteral("KEY_appsSortType_1")), 2);
}

// Fixes which stored types each getter converts and when it gives the caller's fallback instead.
// Many fallbacks differ from the result a conversion would give, so the two can be told apart.
TEST_F(UserDefaultsTest, TypedGettersConvertLikeThePlatform)
{
    const UserDefaultsPtr d = UserDefaults::suite(QStringLiteral("com.example.typed"));
    d->set(QStringLiteral("yes"), QStringLiteral("YES"));
    d->set(QStringLiteral("no"), QStringLiteral("no"));
    d->set(QStringLiteral("twelve"), QStringLiteral(" 12 "));
    d->set(QStringLiteral("real"), 3.7);
    d->set(QStringLiteral("one"), 1);
    d->set(QStringLiteral("blob"), QByteArray("x"));
    d->set(QStringLiteral("mixed"), QVariantList{QStringLiteral("a"), qint64(1)});

    EXPECT_TRUE(d->boolean(QStringLiteral("yes")));
    // The fallback is true, so false can only come from reading the text "no".
    EXPECT_FALSE(d->boolean(QStringLiteral("no"), true));
    EXPECT_TRUE(d->boolean(QStringLiteral("one")));
    EXPECT_TRUE(d->boolean(QStringLiteral("missing"), true));
    EXPECT_TRUE(d->boolean(QStringLiteral("blob"), true)); // another type: the fallback
    // Spaces around the number are ignored.
    EXPECT_EQ(d->integer(QStringLiteral("twelve")), 12);
    // 3.7 gives 3: the fraction is dropped, not rounded.
    EXPECT_EQ(d->integer(QStringLiteral("real")), 3);
    // "YES" is a boolean text but no number, so integer() gives the fallback 7, not 1.
    EXPECT_EQ(d->integer(QStringLiteral("yes"), 7), 7);
    EXPECT_DOUBLE_EQ(d->real(QStringLiteral("twelve")), 12.0);
    EXPECT_EQ(d->string(QStringLiteral("one")), QStringLiteral("1"));
    EXPECT_EQ(d->string(QStringLiteral("blob"), QStringLiteral("fb")), QStringLiteral("fb"));
    // One element that is no string empties the whole result; the "a" is not returned alone.
    // array() still gives both elements.
    EXPECT_TRUE(d->stringArray(QStringLiteral("mixed")).isEmpty());
    EXPECT_EQ(d->array(QStringLiteral("mixed")).size(), 2);
    EXPECT_FALSE(d->dictionary(QStringLiteral("mixed")).has_value());
    EXPECT_FALSE(d->date(QStringLiteral("real")).isValid());
}

// Converting a floating-point value outside the range of the integer type is undefined in C++, so
// integer() has to check the range first. The rows lie on both sides of the limits, with NaN and
// infinity beside them.
TEST_F(UserDefaultsTest, StoredRealsOutsideTheIntegerRangeGiveTheFallback)
{
    // Written by another program: reals no 64-bit integer can hold.
    const QString path = UserDefaults::pathForSuite(QStringLiteral("com.example.reals"));
    // Written as XML before the suite is first asked for, so the object loads these values from
    // disk.
    purgo::test::writeFile(path, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<plist version=\"1.0\"><dict>\n"
                                            "<key>huge</key><real>1e300</real>\n"
                                            "<key>tiny</key><real>-1e300</real>\n"
                                            "<key>nan</key><real>nan</real>\n"
                                            "<key>infinite</key><real>+infinity</real>\n"
                                            "<key>above</key><real>9223372036854775808</real>\n"
                                            "<key>lowest</key><real>-9223372036854775808</real>\n"
                                            "<key>plain</key><real>42.9</real>\n"
                                            "<key>negative</key><real>-42.9</real>\n"
                                            "</dict></plist>\n"));
    const UserDefaultsPtr d = UserDefaults::suite(QStringLiteral("com.example.reals"));
    struct Row
    {
        const char *key;
        qint64 expected;
    };
    // 9223372036854775808 is 2^63, one more than the largest qint64, so it gives the fallback. The
    // lowest value, -2^63, is both a valid qint64 and an exact double and must be kept. 42.9 and
    // -42.9 lose their fraction towards zero.
    const Row rows[] = {{"huge", 7}, {"tiny", 7}, {"nan", 7}, {"infinite", 7}, {"above", 7},
                        {"lowest", std::numeric_limits<qint64>::min()}, {"plain", 42}, {"negative", -42}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        // Makes sure the value was read as a real. If the parser had dropped it, integer() would
        // give the fallback 7 as well and the row would prove nothing.
        ASSERT_EQ(d->value(QString::fromLatin1(row.key)).typeId(), QMetaType::Double);
        EXPECT_EQ(d->integer(QString::fromLatin1(row.key), 7), row.expected);
    }
}

// Each set() has to bring in what the other process wrote before it replaces the file. If it wrote
// out only its own map in memory, the last writer would drop the other's keys.
TEST_F(UserDefaultsTest, TwoProcessesKeepEachOthersKeys)
{
    const UserDefaultsPtr defaults = UserDefaults::suite(QStringLiteral("com.example.shared"));
    defaults->set(QStringLiteral("before"), 0);
    constexpr int keysEach = 40;

    // The child starts from the same in-memory state; both write different keys at once.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit(), so it does not go on into the checks below or into the
    // fixture's clean-up, which would delete the folder the parent still uses.
    if (child == 0) {
        for (int i = 0; i < keysEach; ++i)
            defaults->set(QStringLiteral("child-%1").arg(i), i);
        ::_exit(0);
    }
    for (int i = 0; i < keysEach; ++i)
        defaults->set(QStringLiteral("parent-%1").arg(i), i);
    int status = 0;
    // Waits until the child has made its last write; reading the file earlier could miss some of
    // its keys.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const QVariantMap onDisk = PropertyList::readDictionaryFile(defaults->filePath()).value();
    // 40 keys from each process and "before" make 81.
    EXPECT_EQ(onDisk.size(), 2 * keysEach + 1);
    for (int i = 0; i < keysEach; ++i) {
        EXPECT_EQ(onDisk.value(QStringLiteral("child-%1").arg(i)), QVariant(qint64(i)));
        EXPECT_EQ(onDisk.value(QStringLiteral("parent-%1").arg(i)), QVariant(qint64(i)));
    }
    // The child may have written last, so the parent's object has to take in the file's newer
    // contents to agree with it.
    EXPECT_EQ(defaults->persistentValues(), onDisk);
}

TEST_F(UserDefaultsTest, SignalsChangesMadeHereAndOnDisk)
{
    const UserDefaultsPtr defaults = UserDefaults::suite(QStringLiteral("com.example.signals"));
    // Set before the spy is attached, so this first change is not counted.
    defaults->set(QStringLiteral("a"), 1);
    QSignalSpy spy(defaults.get(), &UserDefaults::changed);
    defaults->set(QStringLiteral("a"), 2);
    defaults->set(QStringLiteral("a"), 2); // no change, no signal
    defaults->remove(QStringLiteral("missing"));
    ASSERT_EQ(spy.count(), 1);
    // takeFirst() also empties the spy, so the count further down starts again from zero.
    EXPECT_EQ(spy.takeFirst().at(0).toString(), QStringLiteral("a"));

    // Another process replaces the file: the next read sees it and tells.
    ASSERT_TRUE(PropertyList::writeFile(defaults->filePath(),
                                        QVariantMap{{QStringLiteral("a"), qint64(2)}, {QStringLiteral("b"), QStringLiteral("new")}},
                                        PropertyList::Format::Binary)
                    .ok());
    EXPECT_EQ(defaults->string(QStringLiteral("b")), QStringLiteral("new"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toString(), QStringLiteral("b"));
}

TEST_F(UserDefaultsTest, CorruptFileGivesDefaultsAndStaysUntilASet)
{
    const QString path = UserDefaults::pathForSuite(QStringLiteral("com.example.corrupt"));
    // Begins with the signature of a binary property list, so the file looks right at its start
    // and fails only when its contents are parsed.
    const QByteArray garbage("bplist00 this is not really a property list");
    purgo::test::writeFile(path, garbage);
    const UserDefaultsPtr defaults = UserDefaults::suite(QStringLiteral("com.example.corrupt"));
    defaults->registerDefaults({{QStringLiteral("k"), QStringLiteral("default")}});
    EXPECT_EQ(defaults->string(QStringLiteral("k")), QStringLiteral("default"));
    // There is nothing to save, so synchronize() succeeds without touching the unreadable file.
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(purgo::test::readFile(path), garbage);

    defaults->set(QStringLiteral("k"), QStringLiteral("mine"));
    // The new file holds just the key that was set. The registered value and the old bytes are not
    // carried over.
    EXPECT_EQ(PropertyList::readDictionaryFile(path).value(), (QVariantMap{{QStringLiteral("k"), QStringLiteral("mine")}}));
}

// Four threads share one object, each setting ten keys of its own and reading one that belongs to
// the first thread, so reads and writes overlap. A set() that was not guarded could lose a key
// from the map or write an older state of it last.
TEST_F(UserDefaultsTest, ThreadsWritingAtOnceLoseNothing)
{
    const UserDefaultsPtr defaults = UserDefaults::suite(QStringLiteral("com.example.threads"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The shared pointer is captured by value, so each thread holds its own reference. The
        // number is copied as well, because the loop variable changes while the threads run.
        threads.emplace_back([defaults, t] {
            for (int i = 0; i < 10; ++i) {
                defaults->set(QStringLiteral("t%1-%2").arg(t).arg(i), i);
                (void)defaults->integer(QStringLiteral("t0-0"));
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Four threads times ten keys, t0-0 to t3-9, make 40. The threads are joined first, so no
    // write is still under way.
    EXPECT_EQ(PropertyList::readDictionaryFile(defaults->filePath()).value().size(), 40);
}

// holdWrites() and resumeWrites() are static and act on all suites: two objects are changed during
// the hold, and one call to resumeWrites() has to write both files.
TEST_F(UserDefaultsTest, HeldWritesLeaveTheFileAsItIsUntilResumed)
{
    const UserDefaultsPtr defaults = UserDefaults::suite(QStringLiteral("com.example.held"));
    defaults->set(QStringLiteral("kept"), 1);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(defaults->filePath()).constData(), &before), 0);

    UserDefaults::holdWrites();
    EXPECT_TRUE(UserDefaults::writesHeld());
    defaults->set(QStringLiteral("kept"), 2);
    defaults->set(QStringLiteral("added"), QStringLiteral("x"));
    defaults->remove(QStringLiteral("gone"));
    // Reports success although the change has not reached the disk.
    EXPECT_TRUE(defaults->synchronize());
    // Read here as changed, on disk the same file (same inode) with the old values.
    EXPECT_EQ(defaults->integer(QStringLiteral("kept")), 2);
    struct stat during {};
    ASSERT_EQ(::stat(QFile::encodeName(defaults->filePath()).constData(), &during), 0);
    // The equal inode shows that the file was not replaced, and the values read next show that it
    // was not written in place either.
    EXPECT_EQ(during.st_ino, before.st_ino);
    EXPECT_EQ(PropertyList::readDictionaryFile(defaults->filePath()).value(), (QVariantMap{{QStringLiteral("kept"), qint64(1)}}));
    // A suite first used during the hold makes no file either.
    const UserDefaultsPtr fresh = UserDefaults::suite(QStringLiteral("com.example.held-fresh"));
    fresh->set(QStringLiteral("k"), true);
    EXPECT_FALSE(QFileInfo::exists(fresh->filePath()));

    UserDefaults::resumeWrites();
    EXPECT_FALSE(UserDefaults::writesHeld());
    // The file gets the final state, with "kept" going from 1 to 2 and the new key "added" beside
    // it.
    EXPECT_EQ(PropertyList::readDictionaryFile(defaults->filePath()).value(),
              (QVariantMap{{QStringLiteral("kept"), qint64(2)}, {QStringLiteral("added"), QStringLiteral("x")}}));
    EXPECT_EQ(PropertyList::readDictionaryFile(fresh->filePath()).value(), (QVariantMap{{QStringLiteral("k"), true}}));
}

namespace {

/// The file's inode: a write replaces the file, so a new inode tells that it was written.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    // 0 stands for a file that is not there, so the making of a file also counts as a change of
    // inode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Starts every case from the same file, makes one set() and compares the inode before and after.
// Unchanged means the same value and the same stored type: setting the integer 1 again writes
// nothing, but 1.0 in its place does.
TEST_F(UserDefaultsTest, ASetThatChangesNothingLeavesTheFileAsItIs)
{
    const QVariantMap nested{{QStringLiteral("x"), qint64(1)}, {QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("a")}}};
    const QVariantMap initial{{QStringLiteral("int"), qint64(1)},
                              {QStringLiteral("text"), QStringLiteral("same")},
                              {QStringLiteral("real"), 1.5},
                              {QStringLiteral("flag"), true},
                              {QStringLiteral("nested"), nested},
                              {QStringLiteral("numbers"), QVariantList{qint64(1), qint64(2)}}};
    struct Case
    {
        const char *what;
        QString key;
        QVariant value; // invalid: removed
        bool written;
        // What the file must hold under the key afterwards, in its stored type: an int 2 comes
        // back as a 64-bit integer. Invalid means that the key is absent.
        QVariant readBack;
    };
    const std::vector<Case> cases = {
        {"the same integer", QStringLiteral("int"), 1, false, qint64(1)},
        {"the same text", QStringLiteral("text"), QStringLiteral("same"), false, QStringLiteral("same")},
        {"the same real", QStringLiteral("real"), 1.5, false, 1.5},
        {"the same boolean", QStringLiteral("flag"), true, false, true},
        {"the same dictionary", QStringLiteral("nested"), nested, false, nested},
        {"a key that is not there, removed", QStringLiteral("absent"), QVariant(), false, QVariant()},
        {"another integer", QStringLiteral("int"), 2, true, qint64(2)},
        {"an equal number of another type", QStringLiteral("int"), 1.0, true, 1.0},
        {"a boolean where an integer one was", QStringLiteral("int"), true, true, true},
        {"equal numbers of another type in an array", QStringLiteral("numbers"), QVariantList{1.0, 2.0}, true, QVariantList{1.0, 2.0}},
        {"a key that is there, removed", QStringLiteral("text"), QVariant(), true, QVariant()},
        {"a new key", QStringLiteral("new"), QStringLiteral("v"), true, QStringLiteral("v")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A suite of its own for each case, so neither the file nor the shared object of the case
        // before has a part in it.
        const QString suite = QStringLiteral("com.example.unchanged%1").arg(n++);
        const QString path = UserDefaults::pathForSuite(suite);
        ASSERT_TRUE(PropertyList::writeFile(path, initial, PropertyList::Format::Binary).ok());
        const UserDefaultsPtr defaults = UserDefaults::suite(suite);
        const ino_t before = inodeOf(path);
        // A missing file would give 0 before the set(), and a case could then be judged by the
        // file's creation instead of its replacement.
        ASSERT_NE(before, ino_t(0));
        defaults->set(c.key, c.value);
        // Shows that synchronize() does not rewrite an unchanged file either, because the inode is
        // compared after it.
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(inodeOf(path) != before, c.written);
        QVariantMap expected = initial;
        if (c.value.isValid())
            expected.insert(c.key, c.readBack);
        else
            expected.remove(c.key);
        const QVariantMap onDisk = PropertyList::readDictionaryFile(path).value();
        EXPECT_EQ(onDisk, expected);
        // QVariant compares numbers by value, so the integer 1 equals the real 1.0 and the map
        // comparison above would pass with the wrong type stored. The type IDs tell them apart.
        EXPECT_EQ(onDisk.value(c.key).typeId(), c.readBack.typeId());
    }
}

// Applies random sets and removals to a suite and to a plain map kept beside it as the model.
// After each step the file must have been replaced exactly when the model's stored form changed,
// and both must hold the same contents.
TEST_F(UserDefaultsTest, SeededWritesReplaceTheFileExactlyWhenItsValuesChange)
{
    // Values that compare equal across types are here on purpose: each must be stored as given.
    const QList<QVariant> pool = {QVariant(),
                                  qint64(1),
                                  1.0,
                                  true,
                                  QStringLiteral("1"),
                                  QVariantList{qint64(1)},
                                  QVariantList{1.0},
                                  QVariantMap{{QStringLiteral("x"), qint64(1)}},
                                  QVariantMap{{QStringLiteral("x"), true}}};
    const QStringList keys = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Compares two values by their encoded bytes, which also tells apart types nested in arrays
    // and dictionaries, such as {x: 1} and {x: true}. Validity is compared first, because an
    // invalid value stands for an absent key and has nothing to encode; two invalid ones are
    // alike.
    const auto storedAlike = [](const QVariant &a, const QVariant &b) {
        if (a.isValid() != b.isValid())
            return false;
        return !a.isValid() || PropertyList::write(a, PropertyList::Format::Binary).value() == PropertyList::write(b, PropertyList::Format::Binary).value();
    };
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // The generator gives the same sequence for a seed on every run, so the seed and step in a
        // failure message are enough to repeat it.
        std::mt19937 random(seed);
        const QString suite = QStringLiteral("com.example.seeded%1").arg(seed);
        const QString path = UserDefaults::pathForSuite(suite);
        const UserDefaultsPtr defaults = UserDefaults::suite(suite);
        QVariantMap model;
        for (int step = 0; step < 150; ++step) {
            const QString key = keys.at(int(random() % keys.size()));
            const QVariant value = pool.at(int(random() % pool.size()));
            // Worked out before the set() and before the model is updated, while the model still
            // has the old value. An absent key gives an invalid QVariant, so removing it again
            // counts as no change.
            const bool changes = !storedAlike(model.value(key), value);
            const ino_t before = inodeOf(path);
            defaults->set(key, value);
            if (value.isValid())
                model.insert(key, value);
            else
                model.remove(key);
            // Holds for the first write too: with no file the inode is 0, and it becomes another
            // number once the file is made. Removing a key from a suite that has no file leaves 0
            // on both sides.
            ASSERT_EQ(inodeOf(path) != before, changes) << "step " << step << ", " << qPrintable(key);
            if (QFileInfo::exists(path)) {
                const QVariantMap onDisk = PropertyList::readDictionaryFile(path).value();
                // QVariantMap keeps its keys sorted, so the two lists can be compared directly.
                ASSERT_EQ(onDisk.keys(), model.keys()) << "step " << step;
                for (auto it = model.cbegin(); it != model.cend(); ++it)
                    ASSERT_TRUE(storedAlike(onDisk.value(it.key()), *it)) << "step " << step << ", " << qPrintable(it.key());
            } else {
                // No file is right only while nothing is stored. A file left with no keys after
                // the last removal is accepted by the branch above.
                ASSERT_TRUE(model.isEmpty()) << "step " << step;
            }
            ASSERT_EQ(defaults->persistentValues().keys(), model.keys());
        }
    }
}
