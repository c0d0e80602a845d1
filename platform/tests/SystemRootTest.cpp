/*
 * Checks how paths written as macOS names them are mapped into a chosen root and home folder, and
 * back again. SystemRoot holds that pair as state shared by the whole process, so a test first
 * calls `set`, or changes the environment and calls `reset`, and then asks for paths. Most mapping
 * tests are tables of plain strings that touch no disk; the two link tests build real trees in
 * temporary folders. One test changes the pair while other threads resolve paths. The fixture
 * clears the pair after each test.
 */
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using purgo::platform::SystemRoot;

namespace {

class SystemRootTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so the root and home of one test never reach the next;
    // the next use reads the environment again.
    void TearDown() override { SystemRoot::reset(); }
};

// One mapping to check: `root` and `home` are set first, `input` is then resolved, and `physical`
// is the exact text expected. Both path tables use it.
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
    // A path counts as physical already only if it lies under the root by whole components. With
    // root /tmp/r, /tmp/r/Library stays as it is, while /tmp/rx/Library merely begins with the
    // same letters, so it is taken as a logical path and becomes /tmp/r/tmp/rx/Library. Only "~"
    // alone or before a slash means the home: "~ann/x" comes back unchanged.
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
        // Replaces the pair of the row before, so the rows don't depend on their order.
        SystemRoot::set(QString::fromUtf8(c.root), QString::fromUtf8(c.home));
        EXPECT_EQ(SystemRoot::resolve(QString::fromUtf8(c.input)), QString::fromUtf8(c.physical));
    }
}

// ".." keeps macOS's meaning: the path is made logical and absolute first (the home folder by
// its macOS name), cleaned with ".." at the top staying at "/", and only then placed under the
// root. Whatever the input, the result never lies outside the root and the home folder.
TEST_F(SystemRootTest, ParentComponentsNeverLeaveTheRootOrTheHome)
{
    // In "/Users/ann/../../../etc/passwd" two parents reach "/", the third stays there, and the
    // rest gives /tmp/r/etc/passwd. With the home at /home/ann, "~/.." is worked out as
    // /Users/ann/.., which is /Users, so the result is /tmp/r/Users and not /home. A path given
    // physically follows the same rule: /tmp/r/../../etc starts at the logical "/" and ends at
    // /tmp/r/etc.
    const PathCase cases[] = {
        {"leading", "/tmp/r", "/tmp/r/Users/ann", "/../etc/passwd", "/tmp/r/etc/passwd"},
        {"only parents", "/tmp/r", "/tmp/r/Users/ann", "/../../..", "/tmp/r"},
        {"past the top from the home", "/tmp/r", "/tmp/r/Users/ann", "/Users/ann/../../../etc/passwd", "/tmp/r/etc/passwd"},
        {"in the middle, staying inside", "/tmp/r", "/tmp/r/Users/ann", "/Library/../Users/./ann/x", "/tmp/r/Users/ann/x"},
        {"repeated past the top", "/tmp/r", "/tmp/r/Users/ann", "/a/b/../../../../../../x", "/tmp/r/x"},
        {"trailing", "/tmp/r", "/tmp/r/Users/ann", "/Library/Caches/..", "/tmp/r/Library"},
        {"physical path climbing above the root", "/tmp/r", "/tmp/r/Users/ann", "/tmp/r/../../etc", "/tmp/r/etc"},
        {"physical home climbing out", "/tmp/r", "/tmp/r/Users/ann", "/tmp/r/Users/ann/../../../../etc", "/tmp/r/etc"},
        {"after tilde", "/tmp/r", "/tmp/r/Users/ann", "~/..", "/tmp/r/Users"},
        {"after tilde, past the top", "/tmp/r", "/tmp/r/Users/ann", "~/Library/../../../../../../etc", "/tmp/r/etc"},
        {"after tilde, to a neighbour", "/tmp/r", "/tmp/r/Users/ann", "~/../bob/x", "/tmp/r/Users/bob/x"},
        {"after tilde, only parents", "/tmp/r", "/tmp/r/Users/ann", "~/../../../..", "/tmp/r"},
        {"home outside, tilde past the top", "/tmp/r", "/home/ann", "~/../../etc", "/tmp/r/etc"},
        {"home outside, tilde up one", "/tmp/r", "/home/ann", "~/..", "/tmp/r/Users"},
        {"home outside, staying in the home", "/tmp/r", "/home/ann", "~/x/../y", "/home/ann/y"},
        {"home outside, logical home past the top", "/tmp/r", "/home/ann", "/Users/ann/../../etc", "/tmp/r/etc"},
        {"home outside, logical home up to itself", "/tmp/r", "/home/ann", "/Users/ann/x/..", "/home/ann"},
        {"home outside, physical home climbing out", "/tmp/r", "/home/ann", "/home/ann/../../etc", "/tmp/r/etc"},
        {"real root, leading", "/", "/home/ann", "/../etc", "/etc"},
        {"real root, tilde past the top", "/", "/home/ann", "~/../../../x", "/x"},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.name);
        SystemRoot::set(QString::fromUtf8(c.root), QString::fromUtf8(c.home));
        const QString input = QString::fromUtf8(c.input);
        const QString physical = SystemRoot::toPhysical(input);
        EXPECT_EQ(physical, QString::fromUtf8(c.physical));
        EXPECT_EQ(SystemRoot::resolve(input), physical);
        // Either one will do, because the home may lie outside the root: /home/ann/y is not under
        // /tmp/r, yet it is a proper result.
        EXPECT_TRUE(SystemRoot::isInside(physical, SystemRoot::root()) || SystemRoot::isInside(physical, SystemRoot::home()))
            << physical.toStdString();
        // Looks at whole components, so a name that merely contains two dots would not count.
        EXPECT_FALSE(physical.split(QLatin1Char('/')).contains(QStringLiteral("..")));
        // For a path that starts with a tilde, expanding and standardizing must agree with
        // resolving: "~/../bob/x" gives /tmp/r/Users/bob/x in each. Otherwise a caller could get
        // out of the tree by picking another function.
        if (input.startsWith(QLatin1Char('~'))) {
            EXPECT_EQ(SystemRoot::expandTilde(input), physical);
            EXPECT_EQ(SystemRoot::standardized(input), physical);
        }
    }
}

TEST_F(SystemRootTest, LogicalRoundTrip)
{
    SystemRoot::set(QStringLiteral("/tmp/r"), QStringLiteral("/tmp/r/Users/ann"));
    EXPECT_EQ(SystemRoot::toLogical(QStringLiteral("/tmp/r/Applications/A.app")), QStringLiteral("/Applications/A.app"));
    EXPECT_EQ(SystemRoot::toLogical(QStringLiteral("/tmp/r")), QStringLiteral("/"));
    // A path under neither the root nor the home has no logical name of its own and is returned as
    // it is.
    EXPECT_EQ(SystemRoot::toLogical(QStringLiteral("/elsewhere/x")), QStringLiteral("/elsewhere/x"));
    // Whatever characters a name holds, it must come back unchanged after the way to the physical
    // path and back.
    for (const QString &name : purgo::test::hostileNames()) {
        const QString logical = QStringLiteral("/Users/ann/Library/") + name;
        EXPECT_EQ(SystemRoot::toLogical(SystemRoot::toPhysical(logical)), logical);
    }

    // The home now lies outside the root but is still called /Users/ann in the logical tree, so
    // the two calls below must be exact opposites.
    SystemRoot::set(QStringLiteral("/tmp/r"), QStringLiteral("/home/ann"));
    EXPECT_EQ(SystemRoot::toLogical(QStringLiteral("/home/ann/Library/X")), QStringLiteral("/Users/ann/Library/X"));
    EXPECT_EQ(SystemRoot::toPhysical(QStringLiteral("/Users/ann/Library/X")), QStringLiteral("/home/ann/Library/X"));

    // With "/" as root and the home at its macOS place, logical and physical paths are the same.
    SystemRoot::set(QStringLiteral("/"), QStringLiteral("/Users/ann"));
    EXPECT_EQ(SystemRoot::toLogical(QStringLiteral("/Users/ann/x")), QStringLiteral("/Users/ann/x"));
    EXPECT_TRUE(SystemRoot::isRealRoot());
}

TEST_F(SystemRootTest, ContainmentComparesWholeComponents)
{
    // `inside` counts the folder itself, `strictly` does not; the two differ just where both paths
    // clean to the same one.
    struct Row
    {
        const char *path;
        const char *folder;
        bool inside;
        bool strictly;
    };
    // Both paths are compared after cleaning. "/a/../b" is /b and so not in /a; "/a/b/.." is /a
    // itself, which makes it inside but not strictly. "/a/..." and "/a/b/..c" are ordinary names,
    // not parents. A trailing slash on either side changes nothing, and an empty path is inside
    // nothing.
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
        // Paths that are clean already and paths that only look so.
        {"/a/.../b", "/a/...", true, true},
        {"/a/.x", "/a", true, true},
        {"/a//b", "/a", true, true},
        {"/a/./b", "/a/b", true, false},
        {"/a/b/..", "/a", true, false},
        {"/a/b/.", "/a/b", true, false},
        {"/a/b/..c", "/a/b", true, true},
    };
    for (const Row &r : rows) {
        // The std::string at the front makes the + join text; two char pointers can't be added.
        SCOPED_TRACE(std::string(r.path) + " in " + r.folder);
        EXPECT_EQ(SystemRoot::isInside(QString::fromUtf8(r.path), QString::fromUtf8(r.folder)), r.inside);
        EXPECT_EQ(SystemRoot::isStrictlyInside(QString::fromUtf8(r.path), QString::fromUtf8(r.folder)), r.strictly);
    }
}

TEST_F(SystemRootTest, EnvironmentIsReadOnFirstUse)
{
    // Kept so that the end of the test can put both variables back; the environment belongs to the
    // whole process.
    const QByteArray oldRoot = qgetenv("PURGO_ROOT");
    const QByteArray oldHome = qgetenv("HOME");
    // The trailing slash is deliberate: the root is expected back as /srv/tree without it.
    qputenv("PURGO_ROOT", "/srv/tree/");
    qputenv("HOME", "/srv/tree/Users/bo");
    // The environment is read once and then remembered, so the new values count only after a
    // reset.
    SystemRoot::reset();
    EXPECT_EQ(SystemRoot::root(), QStringLiteral("/srv/tree"));
    EXPECT_EQ(SystemRoot::home(), QStringLiteral("/srv/tree/Users/bo"));
    EXPECT_EQ(SystemRoot::userName(), QStringLiteral("bo"));
    EXPECT_EQ(SystemRoot::abbreviateWithTilde(QStringLiteral("/srv/tree/Users/bo/Desktop")), QStringLiteral("~/Desktop"));
    // "bob" begins with "bo" but is another user's folder, so no tilde may take its place.
    EXPECT_EQ(SystemRoot::abbreviateWithTilde(QStringLiteral("/srv/tree/Users/bob")), QStringLiteral("/srv/tree/Users/bob"));
    qunsetenv("PURGO_ROOT");
    // Without the variable the root falls back to "/". The reset is needed again, or /srv/tree
    // would still be remembered.
    SystemRoot::reset();
    EXPECT_EQ(SystemRoot::root(), QStringLiteral("/"));
    qputenv("PURGO_ROOT", oldRoot);
    qputenv("HOME", oldHome);
    // qgetenv gives an empty array for an unset variable as well, so the line above may have
    // created an empty one where there was none.
    if (oldRoot.isEmpty())
        qunsetenv("PURGO_ROOT");
}

// Readers on other threads while the root is cleared, read from the environment on first use and
// set, again and again: each sees one whole pair, never a root of one setting with the home of
// another (and, under the thread sanitizer, no race). The readings and changes are spaced out, so
// that the lock is mostly taken while no one else holds it: the sanitizer must see that taking as
// well (of a lock taken inside Qt's library, as QReadWriteLock is, it sees only the waiting).
TEST_F(SystemRootTest, ReadersSeeWholeSettingsWhileTheRootChanges)
{
    const QByteArray oldRoot = qgetenv("PURGO_ROOT");
    const QByteArray oldHome = qgetenv("HOME");
    // Entries with the same index belong together: each home lies in the root of its own number.
    const QString roots[] = {QStringLiteral("/srv/a"), QStringLiteral("/srv/b")};
    const QString homes[] = {QStringLiteral("/srv/a/Users/ann"), QStringLiteral("/srv/b/Users/bo")};
    // What a reader finds first after a clearing: the first pair.
    qputenv("PURGO_ROOT", roots[0].toUtf8());
    qputenv("HOME", homes[0].toUtf8());
    // Drops any earlier setting, so that the first reader takes the pair just put in the
    // environment.
    SystemRoot::reset();
    // It carries no data, only the wish to finish, so the readers may load it with relaxed order.
    std::atomic<bool> stop{false};
    // Atomic because two readers may add to it at once.
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t) {
        // Everything is captured by reference, which holds only because the readers are joined
        // before these locals go away.
        readers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                // Each call reads the setting anew, and it may change between two of them. The
                // three results are therefore checked one by one and never against each other.
                const QString library = SystemRoot::resolve(QStringLiteral("/Library"));
                const QString home = SystemRoot::resolve(QStringLiteral("~"));
                const QString resolved = SystemRoot::resolve(QStringLiteral("~/Library"));
                // Either home is right at any moment: the first comes from the environment after a
                // reset or from an even round, the second from an odd round.
                if (resolved != homes[0] + QStringLiteral("/Library") && resolved != homes[1] + QStringLiteral("/Library"))
                    torn.fetch_add(1);
                if (!library.endsWith(QStringLiteral("/Library")) || !home.startsWith(QStringLiteral("/srv/")))
                    torn.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(150));
            }
        });
    }
    // Even rounds set the first pair, odd ones the second. In the pause after a reset a reader may
    // find no setting and load the environment's pair itself, which is the case the first pause
    // leaves room for. The pauses add up to at least 300 times 200 microseconds, or 60
    // milliseconds.
    for (int i = 0; i < 300; ++i) {
        SystemRoot::reset();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        SystemRoot::set(roots[i % 2], homes[i % 2]);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The readers must have ended before the count is final and the environment is put back. A
    // std::thread destroyed without a join would also end the program.
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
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
    // The home is set inside the root, so /Users/ann in the links below is a real folder of this
    // tree.
    SystemRoot::set(root, root + QStringLiteral("/Users/ann"));
    purgo::test::writeFile(root + QStringLiteral("/Applications/A.app/Contents/Info.plist"), "x");
    QDir().mkpath(root + QStringLiteral("/Users/ann/Links"));
    // On this machine the absolute target points outside the temporary folder; read as macOS's
    // path it means the app in the tree. The relative one climbs from Links over ann and Users to
    // the root and so names the same app.
    ASSERT_TRUE(QFile::link(QStringLiteral("/Applications/A.app"), root + QStringLiteral("/Users/ann/Links/abs")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../../Applications/A.app"), root + QStringLiteral("/Users/ann/Links/rel")));
    EXPECT_EQ(SystemRoot::linkTarget(root + QStringLiteral("/Users/ann/Links/abs")), root + QStringLiteral("/Applications/A.app"));
    EXPECT_EQ(SystemRoot::linkTarget(root + QStringLiteral("/Users/ann/Links/rel")), root + QStringLiteral("/Applications/A.app"));
    // A folder that is no link has no target, which shows as an empty string and not as an error.
    EXPECT_EQ(SystemRoot::linkTarget(root + QStringLiteral("/Applications")), QString());
}

// A link's target is read as macOS reads it: an absolute one is re-rooted, a relative one is taken
// against the link's own folder by its macOS name. Either way ".." stops at the logical "/".
TEST_F(SystemRootTest, LinkTargetsThatClimbStayInsideTheTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct LinkCase
    {
        const char *name;
        bool homeOutsideRoot;
        const char *linkFolder; // relative to the home folder
        const char *target;
        const char *expected; // "R" stands for the root, "H" for the home folder
    };
    // A relative target starts at the logical folder of its link. From /Users/ann/Links,
    // "x/../../../../Applications/./A.app" first drops x, then climbs three levels to "/" and ends
    // at R/Applications/A.app. With the home outside the root, "../../bob" gives /Users/bob and
    // therefore R/Users/bob, not a folder beside the physical home.
    const LinkCase cases[] = {
        {"relative, past the top", false, "Links", "../../../../../../../../etc/passwd", "R/etc/passwd"},
        {"relative, only parents", false, "Links", "../../../../../../..", "R"},
        {"relative, parents in the middle", false, "Links", "x/../../../../Applications/./A.app", "R/Applications/A.app"},
        {"relative, trailing parents", false, "Links/Deep", "../..", "R/Users/ann"},
        {"absolute, leading parents", false, "Links", "/../../etc", "R/etc"},
        {"absolute, past the top from the home", false, "Links", "/Users/ann/../../../etc", "R/etc"},
        {"home outside, relative past the top", true, "Links", "../../../../etc", "R/etc"},
        {"home outside, relative inside the home", true, "Links", "../Documents/../x", "H/x"},
        {"home outside, relative to a neighbour", true, "Links", "../../bob", "R/Users/bob"},
    };
    int n = 0;
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a tree of its own (case1, case2 and so on). The links share one name, and
        // QFile::link does not replace an existing file.
        const QString base = dir.path() + QStringLiteral("/case") + QString::number(++n);
        const QString root = base + QStringLiteral("/root");
        // The outside home is put beside the root within the same temporary folder, so it is
        // removed together with it.
        const QString home = c.homeOutsideRoot ? base + QStringLiteral("/home/ann") : root + QStringLiteral("/Users/ann");
        SystemRoot::set(root, home);
        const QString folder = home + QLatin1Char('/') + QString::fromUtf8(c.linkFolder);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString link = folder + QStringLiteral("/link");
        // The target is stored as text and need not exist: no Applications folder is ever made
        // here.
        ASSERT_TRUE(QFile::link(QString::fromUtf8(c.target), link));
        QString expected = QString::fromUtf8(c.expected);
        // The first letter gives way to the real folder: "R/etc" becomes root plus "/etc", "H/x"
        // becomes home plus "/x", and "R" alone leaves just the root.
        expected = expected.startsWith(QLatin1Char('R')) ? root + expected.mid(1) : home + expected.mid(1);
        const QString target = SystemRoot::linkTarget(link);
        EXPECT_EQ(target, expected);
        // Also holds the table itself to the rule: an expected value outside both folders would
        // fail here.
        EXPECT_TRUE(SystemRoot::isInside(target, root) || SystemRoot::isInside(target, home));
    }
}

} // namespace
