#include "privileged-helper/service/AppOwnership.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace purgo;

namespace {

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
    ASSERT_EQ(ownership, (AppOwnership{501, 80, 0775}));

    const QString app = makeBundle(dir.path(), outside);
    AppOwnership::apply(app, *ownership);
    QDirIterator it(app, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList items{app};
    while (it.hasNext())
        items << it.next();
    for (const QString &item : items) {
        SCOPED_TRACE(item.toStdString());
        const struct stat st = lstatOf(item);
        EXPECT_EQ(st.st_uid, 501u);
        EXPECT_EQ(st.st_gid, 80u);
        if (!S_ISLNK(st.st_mode))
            EXPECT_EQ(st.st_mode & 07777, 0775u);
    }
    const struct stat target = lstatOf(outside);
    EXPECT_EQ(target.st_uid, 0u) << "the link's target is left untouched";
    EXPECT_EQ(target.st_mode & 07777, 0644u);

    // Set-id bits are never handed on.
    AppOwnership::apply(app, AppOwnership{501, 80, 06755});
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
    EXPECT_EQ(lstatOf(app + QStringLiteral("/Contents/Info.plist")).st_mode & 07777, 0600u);
    EXPECT_EQ(lstatOf(outside).st_uid, 0u);

    EXPECT_FALSE(AppOwnership::of(dir.path() + QStringLiteral("/missing.app")));
    AppOwnership::apply(dir.path() + QStringLiteral("/missing.app"), AppOwnership{1, 1, 0777}); // nothing to do, no crash
    // A single file: only that file changes.
    AppOwnership::apply(outside, AppOwnership{42, 43, 0640});
    EXPECT_EQ(lstatOf(outside).st_uid, 42u);
    EXPECT_EQ(lstatOf(outside).st_mode & 07777, 0640u);
}
