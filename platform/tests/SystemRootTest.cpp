#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using purgo::platform::SystemRoot;

namespace {

class SystemRootTest : public ::testing::Test
{
protected:
    void TearDown() override { SystemRoot::reset(); }
};

struct PathCase
{
    const char *name;
    const char *root;
    const char *home;
    const char *input;
    const char *physical;
};

TEST_F(SystemRootTest, ResolvesAgainstRootAndHome)
{
    const PathCase cases[] = {
        {"real root keeps paths", "/", "/Users/ann", "/Library/Caches", "/Library/Caches"},
        {"real root expands tilde", "/", "/Users/ann", "~/Library", "/Users/ann/Library"},
        {"tree root prefixes", "/tmp/r", "/tmp/r/Users/ann", "/Applications/A.app", "/tmp/r/Applications/A.app"},
        {"tree root tilde", "/tmp/r", "/tmp/r/Users/ann", "~/Library/Caches", "/tmp/r/Users/ann/Library/Caches"},
        {"bare tilde", "/tmp/r", "/tmp/r/Users/ann", "~", "/tmp/r/Users/ann"},
        {"already physical stays", "/tmp/r", "/tmp/r/Users/ann", "/tmp/r/Library", "/tmp/r/Library"},
        {"sibling of root is prefixed", "/tmp/r", "/tmp/r/Users/ann", "/tmp/rx/Library", "/tmp/r/tmp/rx/Library"},
        {"cleans dots", "/tmp/r", "/tmp/r/Users/ann", "/Library/./X/../Y/", "/tmp/r/Library/Y"},
        {"root slash", "/tmp/r", "/tmp/r/Users/ann", "/", "/tmp/r"},
        {"home outside root, logical home", "/tmp/r", "/home/ann", "/Users/ann/Library", "/home/ann/Library"},
        {"tilde not at start", "/tmp/r", "/tmp/r/Users/ann", "/Library/~x", "/tmp/r/Library/~x"},
        {"user named like tilde path", "/", "/Users/ann", "~ann/x", "~ann/x"},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.name);
        SystemRoot::set(QString::fromUtf8(c.root), QString::fromUtf8(c.home));
        EXPECT_EQ(SystemRoot::resolve(QString::fromUtf8(c.input)), QString::fromUtf8(c.physical));
    }
}

TEST_F(SystemRootTest, LogicalRoundTrip)
{
    SystemRoot::set(QStringLiteral("/tmp/r"), QStringLiteral("/tmp/r/Users/ann"));
    EXPECT_EQ(SystemRoot::toLogical(QStringLiteral("/tmp/r/Applications/A.app")), QStringLiteral("/Applications/A.app"));
    EXPECT_EQ(SystemRoot::toLogical(QStringLiteral("/tmp/r")), QStringLiteral("/"));
    EXPECT_EQ(SystemRoot::toLogical(QStringLiteral("/elsewhere/x")), QStringLiteral("/elsewhere/x"));
    for (const QString &name : purgo::test::hostileNames()) {
        const QString logical = QStringLiteral("/Users/ann/Library/") + name;
        EXPECT_EQ(SystemRoot::toLogical(SystemRoot::toPhysical(logical)), logical);
    }

    SystemRoot::set(QStringLiteral("/tmp/r"), QStringLiteral("/home/ann"));
    EXPECT_EQ(SystemRoot::toLogical(QStringLiteral("/home/ann/Library/X")), QStringLiteral("/Users/ann/Library/X"));
    EXPECT_EQ(SystemRoot::toPhysical(QStringLiteral("/Users/ann/Library/X")), QStringLiteral("/home/ann/Library/X"));

    SystemRoot::set(QStringLiteral("/"), QStringLiteral("/Users/ann"));
    EXPECT_EQ(SystemRoot::toLogical(QStringLiteral("/Users/ann/x")), QStringLiteral("/Users/ann/x"));
    EXPECT_TRUE(SystemRoot::isRealRoot());
}

TEST_F(SystemRootTest, ContainmentComparesWholeComponents)
{
    struct Row
    {
        const char *path;
        const char *folder;
        bool inside;
        bool strictly;
    };
    const Row rows[] = {
        {"/Users/ann", "/Users/an", false, false},
        {"/Users/ann", "/Users/ann", true, false},
        {"/Users/ann/", "/Users/ann", true, false},
        {"/Users/ann/x", "/Users/ann", true, true},
        {"/Users/ann/x", "/Users/ann/", true, true},
        {"/tmp/dest-other/f", "/tmp/dest", false, false},
        {"/a/b", "/", true, true},
        {"/a/../b", "/a", false, false},
        {"", "/a", false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.path) + " in " + r.folder);
        EXPECT_EQ(SystemRoot::isInside(QString::fromUtf8(r.path), QString::fromUtf8(r.folder)), r.inside);
        EXPECT_EQ(SystemRoot::isStrictlyInside(QString::fromUtf8(r.path), QString::fromUtf8(r.folder)), r.strictly);
    }
}

TEST_F(SystemRootTest, EnvironmentIsReadOnFirstUse)
{
    const QByteArray oldRoot = qgetenv("PURGO_ROOT");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("PURGO_ROOT", "/srv/tree/");
    qputenv("HOME", "/srv/tree/Users/bo");
    SystemRoot::reset();
    EXPECT_EQ(SystemRoot::root(), QStringLiteral("/srv/tree"));
    EXPECT_EQ(SystemRoot::home(), QStringLiteral("/srv/tree/Users/bo"));
    EXPECT_EQ(SystemRoot::userName(), QStringLiteral("bo"));
    EXPECT_EQ(SystemRoot::abbreviateWithTilde(QStringLiteral("/srv/tree/Users/bo/Desktop")), QStringLiteral("~/Desktop"));
    EXPECT_EQ(SystemRoot::abbreviateWithTilde(QStringLiteral("/srv/tree/Users/bob")), QStringLiteral("/srv/tree/Users/bob"));
    qunsetenv("PURGO_ROOT");
    SystemRoot::reset();
    EXPECT_EQ(SystemRoot::root(), QStringLiteral("/"));
    qputenv("PURGO_ROOT", oldRoot);
    qputenv("HOME", oldHome);
    if (oldRoot.isEmpty())
        qunsetenv("PURGO_ROOT");
}

TEST_F(SystemRootTest, AbsoluteLinkTargetsAreReRooted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    SystemRoot::set(root, root + QStringLiteral("/Users/ann"));
    purgo::test::writeFile(root + QStringLiteral("/Applications/A.app/Contents/Info.plist"), "x");
    QDir().mkpath(root + QStringLiteral("/Users/ann/Links"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/Applications/A.app"), root + QStringLiteral("/Users/ann/Links/abs")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../../Applications/A.app"), root + QStringLiteral("/Users/ann/Links/rel")));
    EXPECT_EQ(SystemRoot::linkTarget(root + QStringLiteral("/Users/ann/Links/abs")), root + QStringLiteral("/Applications/A.app"));
    EXPECT_EQ(SystemRoot::linkTarget(root + QStringLiteral("/Users/ann/Links/rel")), root + QStringLiteral("/Applications/A.app"));
    EXPECT_EQ(SystemRoot::linkTarget(root + QStringLiteral("/Applications")), QString());
}

} // namespace
