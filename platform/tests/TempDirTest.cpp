/*
 * Tests the private folder that TempDir makes once per process, and the files and folders created
 * in it. The place comes from XDG_RUNTIME_DIR if that names a folder fit for use, otherwise from
 * the system's temporary folder. A test prepares a runtime folder, points the variable at it and
 * then calls `TempDir::path()`; as the answer is remembered, a new runtime folder takes effect
 * only after `TempDir::reset()`. Removal at exit is tested by running this binary again as a child
 * process.
 */
#include "platform/TempDir.h"
#include "platform/ProcessRunner.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <cstdio>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using purgo::platform::Error;
using purgo::platform::ProcessOptions;
using purgo::platform::ProcessResult;
using purgo::platform::ProcessRunner;
using purgo::platform::SystemRoot;
using purgo::platform::TempDir;
using purgo::platform::TempFile;

namespace {

// Uses lstat, so a symbolic link would show its own mode and not that of its target.
quint32 lstatMode(const QString &path)
{
    struct stat st;
    // No masked mode can equal this value, so a missing path fails every comparison with an
    // expected mode.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0xffffffff;
    // Drops the file type and keeps the permission bits: 0100600 becomes 0600.
    return st.st_mode & 07777;
}

/// Points XDG_RUNTIME_DIR at a folder of the test's choosing and restores it afterwards.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // An unset variable and an empty one read the same through qgetenv. This flag tells them
        // apart, so that TearDown removes the variable instead of leaving it empty.
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        // Forgets a folder made earlier in this process; otherwise `path()` would go on returning
        // it whatever the variable says.
        TempDir::reset();
    }
    void TearDown() override
    {
        // Comes first, while the folder's parent in m_dir still exists; members are destroyed only
        // after TearDown.
        TempDir::reset();
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    void useRuntime(const QString &path) { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path)); }

    QTemporaryDir m_dir;
    QByteArray m_savedRuntime;
    bool m_hadRuntime = false;
};

TEST_F(TempDirTest, PrivateFolderUnderAUsableRuntimeDir)
{
    const QString runtime = m_dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // The mode mkpath gives depends on the umask, so it is set outright.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    useRuntime(runtime);

    const auto folder = TempDir::path();
    ASSERT_TRUE(folder.ok()) << folder.error().toString().toStdString();
    EXPECT_TRUE(SystemRoot::isStrictlyInside(*folder, runtime)) << folder->toStdString();
    EXPECT_EQ(lstatMode(*folder), 0700u);
    EXPECT_TRUE(TempDir::verifyPrivateFolder(*folder).ok());
    EXPECT_EQ(*TempDir::path(), *folder); // one per process

    // A reset also removes the folder from disk, and the next call makes one under a new name.
    TempDir::reset();
    EXPECT_FALSE(QFileInfo::exists(*folder));
    const auto next = TempDir::path();
    ASSERT_TRUE(next.ok());
    EXPECT_NE(*next, *folder); // never the old path again
}

TEST_F(TempDirTest, PlaceMarkersInTheBaseFolderAreKeptAsText)
{
    // These are the marks QString::arg replaces. If the base path went through `arg` before
    // another value did, the "%1" in "run%1x" would be swapped for that value and the folder would
    // end up elsewhere.
    for (const char *name : {"run%1x", "run%2y", "run%%z", "run%1%2"}) {
        SCOPED_TRACE(name);
        TempDir::reset();
        const QString runtime = m_dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        useRuntime(runtime);
        const auto folder = TempDir::path();
        ASSERT_TRUE(folder.ok()) << folder.error().toString().toStdString();
        EXPECT_TRUE(SystemRoot::isStrictlyInside(*folder, runtime)) << folder->toStdString();
        // The name carries the effective user id, so it begins like "purgo-1000-" for user 1000.
        EXPECT_TRUE(QFileInfo(*folder).fileName().startsWith(QStringLiteral("purgo-") + QString::number(::geteuid()) + '-'))
            << folder->toStdString();

        // The reasons for refusing a folder name it as it is.
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
        // With mode 0755 others can list and enter the folder, so it is refused. The whole message
        // is compared, because a marker in the path must not swallow the mode.
        const auto open = TempDir::verifyPrivateFolder(runtime);
        ASSERT_FALSE(open.ok());
        EXPECT_EQ(open.error().message(), runtime + QStringLiteral(" is open to others (mode 0755)"));
    }
}

TEST_F(TempDirTest, UnsafeRuntimeDirsAreNotUsed)
{
    // The link's target is itself a proper private folder, so being a link is the one reason left
    // to refuse it.
    const QString real = m_dir.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    ::chmod(QFile::encodeName(real).constData(), 0700);
    const QString link = m_dir.filePath(QStringLiteral("planted-link"));
    ASSERT_TRUE(QFile::link(real, link));
    const QString open = m_dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    const QString file = m_dir.filePath(QStringLiteral("file"));
    purgo::test::writeFile(file, "x");

    struct Case
    {
        const char *name;
        QString runtime;
    };
    const Case cases[] = {
        {"symbolic link", link},
        {"open to others", open},
        {"a file", file},
        {"missing", m_dir.filePath(QStringLiteral("missing"))},
        {"relative", QStringLiteral("relative/run")},
    };
    // An unfit runtime folder is no error for the caller: the check refuses it, yet `path()` still
    // succeeds with a private folder under the system's temporary folder.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir::reset();
        useRuntime(c.runtime);
        EXPECT_FALSE(TempDir::verifyPrivateFolder(c.runtime).ok());
        const auto folder = TempDir::path();
        ASSERT_TRUE(folder.ok());
        EXPECT_TRUE(SystemRoot::isStrictlyInside(*folder, QDir::tempPath())) << folder->toStdString();
        EXPECT_EQ(lstatMode(*folder), 0700u);
    }
}

TEST_F(TempDirTest, FolderOfAnotherUserIsRefused)
{
    // Only root can give a folder to another user.
    if (!purgo::test::isRoot())
        GTEST_SKIP() << "making a folder owned by another user needs root";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // The "%1" shows that this message, too, keeps the path as it is.
    const QString theirs = m_dir.filePath(QStringLiteral("theirs%1"));
    ASSERT_TRUE(QDir().mkpath(theirs));
    ::chmod(QFile::encodeName(theirs).constData(), 0700);
    // The mode is already 0700, so the owner is all that is wrong with the folder.
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const auto check = TempDir::verifyPrivateFolder(theirs);
    ASSERT_FALSE(check.ok());
    EXPECT_EQ(check.error().code(), Error::PermissionDenied);
    EXPECT_EQ(check.error().message(), theirs + QStringLiteral(" belongs to user ") + QString::number(nobody->pw_uid));

    useRuntime(theirs);
    // Root could write into this folder despite its owner, so it is the ownership check that keeps
    // `path()` away from it.
    const auto folder = TempDir::path();
    ASSERT_TRUE(folder.ok());
    EXPECT_FALSE(SystemRoot::isInside(*folder, theirs));
}

TEST_F(TempDirTest, FilesAndFoldersGetFreshPrivateNames)
{
    // Shared by both loops, so the 40 files and 10 folders must all have different names.
    QSet<QString> seen;
    for (int i = 0; i < 40; ++i) {
        auto file = TempDir::createFile(QStringLiteral("report-"), QStringLiteral(".txt"));
        ASSERT_TRUE(file.ok()) << file.error().toString().toStdString();
        EXPECT_FALSE(seen.contains(file->path));
        seen.insert(file->path);
        EXPECT_TRUE(QFileInfo(file->path).fileName().startsWith(QLatin1String("report-")));
        EXPECT_TRUE(file->path.endsWith(QLatin1String(".txt")));
        EXPECT_EQ(lstatMode(file->path), 0600u);
        ASSERT_TRUE(file->file->isOpen());
        EXPECT_EQ(file->file->write("data"), 4);
        // Closing writes out what is still buffered; the file is read back by its path next.
        file->file->close();
        EXPECT_EQ(purgo::test::readFile(file->path), "data");
    }
    for (int i = 0; i < 10; ++i) {
        auto folder = TempDir::createFolder(QStringLiteral("work-"));
        ASSERT_TRUE(folder.ok());
        EXPECT_FALSE(seen.contains(*folder));
        seen.insert(*folder);
        EXPECT_EQ(lstatMode(*folder), 0700u);
        EXPECT_TRUE(SystemRoot::isStrictlyInside(*folder, *TempDir::path()));
    }
}

TEST_F(TempDirTest, PrefixCannotLeaveTheFolder)
{
    // Slashes and parents in the prefix or suffix must not act as path parts: the new item's
    // parent has to be the private folder itself.
    auto file = TempDir::createFile(QStringLiteral("../../escape/"), QStringLiteral("/x"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(QFileInfo(file->path).absolutePath(), *TempDir::path());
    auto folder = TempDir::createFolder(QStringLiteral("../up"));
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(QFileInfo(*folder).absolutePath(), *TempDir::path());
}

// Run only as the child of the next test, in a process of its own: makes the folder and
// names it on standard output, then lets the process end normally.
TEST(TempDirExitChild, DISABLED_MakeFolderAndExit)
{
    // A second guard besides the DISABLED_ name: a run that includes disabled tests still skips
    // this one unless the parent has set the variable. The fixture is not used, because its
    // TearDown resets TempDir and would remove the folder before the process ends.
    if (qEnvironmentVariable("PURGO_TEMPDIR_CHILD") != QLatin1String("1"))
        GTEST_SKIP() << "helper for FolderIsRemovedWhenTheProcessExits";
    const auto file = TempDir::createFile(QStringLiteral("left-"));
    ASSERT_TRUE(file.ok());
    // The fixed start lets the parent find this line among the test framework's own output.
    std::printf("PURGO_TEMPDIR=%s\n", QFile::encodeName(*TempDir::path()).constData());
    std::fflush(stdout);
}

TEST_F(TempDirTest, FolderIsRemovedWhenTheProcessExits)
{
    // A fresh process (this test binary) rather than a fork of this threaded one.
    ProcessOptions options;
    options.environment.insert(QStringLiteral("PURGO_TEMPDIR_CHILD"), QStringLiteral("1"));
    options.timeout = std::chrono::seconds(60);
    // /proc/self/exe links to the binary that is running. Its target is read here, so the child
    // gets the plain path of this same test program.
    const ProcessResult r = ProcessRunner::run(
        QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
        {QStringLiteral("--gtest_filter=TempDirExitChild.DISABLED_MakeFolderAndExit"),
         QStringLiteral("--gtest_also_run_disabled_tests")},
        options);
    ASSERT_TRUE(r.succeeded()) << r.standardOutput.toStdString() << r.standardError.toStdString();
    QString folder;
    // The 14 is the length of "PURGO_TEMPDIR=", so what is left of the line is the folder's path.
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        if (line.startsWith("PURGO_TEMPDIR="))
            folder = QFile::decodeName(line.mid(14));
    }
    // Guards the last check: if the child had skipped its test, the path would be empty, and an
    // empty path doesn't exist either.
    ASSERT_FALSE(folder.isEmpty()) << r.standardOutput.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
}

} // namespace
