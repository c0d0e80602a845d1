/*
 * Runs AppOwnership on real files and reads owners, groups and modes back with lstat. Every test
 * needs root, since it hands items to other ids, and builds its trees in its own temporary folder.
 * The first takes an ownership from one bundle and applies it to another, the second changes
 * owners alone and tries missing paths and single files, and the third walks a bundle while a
 * child process keeps swapping it for a link.
 */
#include "programs/privileged-helper/service/AppOwnership.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace purgo;

namespace {

// Looks at the item itself, so a link and its target can be checked apart. A failed lstat is
// recorded without ending the test, and the zeroed struct then reads as uid 0 and mode 0.
struct stat lstatOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

/// A bundle with a folder, files (one set-user-ID) and a link to a system file.
QString makeBundle(const QString &root, const QString &outside)
{
    const QString app = root + QStringLiteral("/Foo.app");
    test::writeFile(app + QStringLiteral("/Contents/MacOS/Foo"), "bin");
    test::writeFile(app + QStringLiteral("/Contents/Info.plist"), "plist");
    ::chmod(QFile::encodeName(app + QStringLiteral("/Contents/MacOS/Foo")).constData(), 04755);
    // QFile::link takes the target first: Contents/passwd points out of the bundle, so a walk that
    // followed it would change `outside`.
    QFile::link(outside, app + QStringLiteral("/Contents/passwd"));
    return app;
}

} // namespace

TEST(AppOwnershipTest, TheOldApplicationsOwnerAndModeReachEveryItem)
{
    if (!test::isRoot())
        GTEST_SKIP() << "changing owners needs root";
    QTemporaryDir dir;
    const QString outside = dir.path() + QStringLiteral("/passwd");
    test::writeFile(outside, "root:x:0:0");
    ::chmod(QFile::encodeName(outside).constData(), 0644);
    const QString old = dir.path() + QStringLiteral("/Old.app");
    QDir().mkpath(old);
    ::chown(QFile::encodeName(old).constData(), 501, 80);
    ::chmod(QFile::encodeName(old).constData(), 0775);
    const std::optional<AppOwnership> ownership = AppOwnership::of(old);
    // Has to be fatal: the optional is dereferenced below.
    ASSERT_EQ(ownership, (AppOwnership{501, 80, 0775}));

    const QString app = makeBundle(dir.path(), outside);
    AppOwnership::apply(app, *ownership);
    // The iterator does not enter linked folders and leaves out the top folder, which is why the
    // list starts with `app` itself.
    QDirIterator it(app, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList items{app};
    while (it.hasNext())
        items << it.next();
    for (const QString &item : items) {
        SCOPED_TRACE(item.toStdString());
        const struct stat st = lstatOf(item);
        EXPECT_EQ(st.st_uid, 501u);
        EXPECT_EQ(st.st_gid, 80u);
        // A link's own mode says nothing here, as Linux reports 0777 for it. For the rest, 07777
        // keeps the set-id and sticky bits in view: Contents/MacOS/Foo began at 04755 and must
        // read exactly 0775.
        if (!S_ISLNK(st.st_mode))
            EXPECT_EQ(st.st_mode & 07777, 0775u);
    }
    const struct stat target = lstatOf(outside);
    EXPECT_EQ(target.st_uid, 0u) << "the link's target is left untouched";
    EXPECT_EQ(target.st_mode & 07777, 0644u);

    // Set-id bits are never handed on.
    AppOwnership::apply(app, AppOwnership{501, 80, 06755});
    // 06755 is 06000 (both set-id bits) plus 0755, and only the 0755 may arrive.
    EXPECT_EQ(lstatOf(app + QStringLiteral("/Contents/MacOS/Foo")).st_mode & 07777, 0755u);
}

TEST(AppOwnershipTest, UserOwnershipKeepsModesAndMissingPathsChangeNothing)
{
    if (!test::isRoot())
        GTEST_SKIP() << "changing owners needs root";
    QTemporaryDir dir;
    const QString outside = dir.path() + QStringLiteral("/passwd");
    test::writeFile(outside, "root:x:0:0");
    const QString app = makeBundle(dir.path(), outside);
    ::chmod(QFile::encodeName(app + QStringLiteral("/Contents/Info.plist")).constData(), 0600);
    AppOwnership::applyUser(app, 1234, 1235);
    EXPECT_EQ(lstatOf(app + QStringLiteral("/Contents/Info.plist")).st_uid, 1234u);
    EXPECT_EQ(lstatOf(app + QStringLiteral("/Contents/Info.plist")).st_gid, 1235u);
    // The 0600 set before the call must survive it, as applyUser is given ids but no mode.
    EXPECT_EQ(lstatOf(app + QStringLiteral("/Contents/Info.plist")).st_mode & 07777, 0600u);
    EXPECT_EQ(lstatOf(outside).st_uid, 0u);

    // A second name of another file (a hard link into the bundle) leaves that file as it is.
    const QString shadow = dir.path() + QStringLiteral("/shadow");
    test::writeFile(shadow, "secret");
    ::chown(QFile::encodeName(shadow).constData(), 0, 0);
    // Both names share one inode, so an owner changed through the bundle's name would show on
    // `shadow`. Without the link the check below would prove nothing, hence the fatal assertion.
    ASSERT_EQ(::link(QFile::encodeName(shadow).constData(), QFile::encodeName(app + QStringLiteral("/Contents/shadow")).constData()), 0);
    AppOwnership::applyUser(app, 1234, 1235);
    EXPECT_EQ(lstatOf(shadow).st_uid, 0u);

    EXPECT_FALSE(AppOwnership::of(dir.path() + QStringLiteral("/missing.app")));
    AppOwnership::apply(dir.path() + QStringLiteral("/missing.app"), AppOwnership{1, 1, 0777}); // nothing to do, no crash
    // A single file: only that file changes.
    AppOwnership::apply(outside, AppOwnership{42, 43, 0640});
    // `outside` has a single hard link (the bundle's symbolic link adds none), so unlike `shadow`
    // it does take the new owner.
    EXPECT_EQ(lstatOf(outside).st_uid, 42u);
    EXPECT_EQ(lstatOf(outside).st_mode & 07777, 0640u);
}

namespace {

/// Makes `count` files spread over a few folders below `top` (root's), the same names in every
/// tree made with the same count.
void makeTree(const QString &top, int count)
{
    // File 23, for example, becomes Contents/d3/f23; 3000 files give 20 folders of 150.
    for (int i = 0; i < count; ++i)
        test::writeFile(top + QStringLiteral("/Contents/d%1/f%2").arg(i % 20).arg(i), "x");
}

// Counts folders and links too, but not `top` itself.
int filesNotOwnedBy(const QString &top, uid_t uid)
{
    int count = 0;
    QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        count += lstatOf(it.next()).st_uid != uid ? 1 : 0;
    return count;
}

} // namespace

TEST(AppOwnershipTest, ABundleSwappedForALinkMidWalkGivesAwayNothingOutsideIt)
{
    if (!test::isRoot())
        GTEST_SKIP() << "the walk changes owners as root, against another user who swaps the bundle";
    constexpr uid_t User = 65534;
    constexpr int Files = 3000;
    QTemporaryDir dir;
    // With links in the temporary path resolved, the one the child places is the only link on the
    // way to the bundle.
    const QString base = QDir(dir.path()).canonicalPath();
    ::chmod(QFile::encodeName(base).constData(), 0755);
    const QString apps = base + QStringLiteral("/Applications");
    const QString app = apps + QStringLiteral("/Foo.app");
    const QString system = base + QStringLiteral("/system");
    makeTree(app, Files);
    // Same names as in the bundle, so a path looked up again after the swap would find a root file
    // to change.
    makeTree(system, Files);
    QDirIterator it(base, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        ::chmod(QFile::encodeName(it.next()).constData(), 0755);
    ::chown(QFile::encodeName(apps).constData(), User, User);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The user flips the bundle between itself and a link to root's tree as fast as it can.
        const QByteArray appBytes = QFile::encodeName(app);
        // The paths are encoded before the fork, leaving the child nothing but system calls to
        // make.
        const QByteArray realBytes = QFile::encodeName(apps + QStringLiteral("/Foo.real"));
        const QByteArray systemBytes = QFile::encodeName(system);
        const pid_t attacker = ::fork();
        ASSERT_GE(attacker, 0);
        if (attacker == 0) {
            // The group goes first: once the uid is dropped, the process may no longer change its
            // gid.
            if (::setgid(User) != 0 || ::setuid(User) != 0)
                ::_exit(125);
            for (;;) {
                // Renaming works because the user owns the Applications folder. During a cycle
                // `app` is the bundle, missing, or a link to `system`, and the walk may meet any
                // of these.
                if (::rename(appBytes.constData(), realBytes.constData()) == 0) {
                    (void)::symlink(systemBytes.constData(), appBytes.constData());
                    ::usleep(20);
                    (void)::unlink(appBytes.constData());
                    (void)::rename(realBytes.constData(), appBytes.constData());
                }
            }
        }
        for (int pass = 0; pass < 5; ++pass)
            AppOwnership::applyUser(app, User, User);
        ::kill(attacker, SIGKILL);
        // Waiting for the child's end comes before the repair, so no late rename can undo it.
        int status = 0;
        ::waitpid(attacker, &status, 0);
        // The bundle is back in its place, whatever moment the user was stopped at.
        if (QFileInfo(app).isSymLink())
            QFile::remove(app);
        // The link had to go first, because exists() follows links and would take `system` for the
        // bundle.
        if (!QFileInfo::exists(app))
            ::rename(realBytes.constData(), appBytes.constData());
        EXPECT_EQ(filesNotOwnedBy(system, 0), 0) << "files of root's tree given to the user";
        // Returns the bundle to root, so the next round again has owners to change.
        AppOwnership::applyUser(app, 0, 0);
    }
}
