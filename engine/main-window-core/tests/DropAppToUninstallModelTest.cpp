/*
 * Drives DropAppToUninstallModel with real folders, files and symbolic links, comparing what
 * setPaths returns with the paths the model then holds. The tests share one tree, made at first
 * use, which sets the process-wide system root, home and volume finder for the Trash; each test
 * then works in a numbered folder of its own below it. The links stand for aliases, which are
 * judged by their target, while a bundle dropped directly is taken as given. The later tests deny
 * access, first through a replaced shared accessibility object and then through file modes under
 * an unprivileged user.
 */
#include "engine/main-window-core/DropAppToUninstallModel.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace purgo;

namespace {

/// Refuses the paths below one folder, as a missing grant would.
class RefusingAccessibility final : public PathAccessibility
{
public:
    explicit RefusingAccessibility(QString folder) : m_folder(std::move(folder)) {}
    [[nodiscard]] bool isPathAccessible(const QString &path) const override
    {
        return !platform::SystemRoot::isInside(path, m_folder);
    }

private:
    QString m_folder;
};

/// One tree for the whole binary (the standard paths are fixed at first use): the root lies in
/// /dev/shm where it can, so that its "/Volumes" sits on another device than the home folder.
struct Tree
{
    // The canonical spellings keep a temporary folder that lies behind a link from making a
    // resolved target differ from the path a test built. QTemporaryDir opens its folders to the
    // owner alone, so they are widened to 0755 for the test that runs as an unprivileged user.
    Tree()
        : rootDir(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/purgo-drop-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/purgo-drop-XXXXXX"))
    {
        root = QFileInfo(rootDir.path()).canonicalFilePath();
        home = QFileInfo(homeDir.path()).canonicalFilePath();
        ::chmod(QFile::encodeName(root).constData(), 0755);
        ::chmod(QFile::encodeName(home).constData(), 0755);
        platform::SystemRoot::set(root, home);
        // The finder captures this tree, which works because tree() keeps it in a static that is
        // never moved. A path outside Volumes/Ext gives a null string, meaning no volume.
        platform::Trash::setVolumeRootFinderForTesting([this](const QString &path) {
            const QString volume = root + QStringLiteral("/Volumes/Ext");
            return platform::SystemRoot::isInside(path, volume) ? volume : QString();
        });
    }
    QTemporaryDir rootDir;
    QTemporaryDir homeDir;
    QString root;
    QString home;
};

Tree &tree()
{
    static Tree t;
    return t;
}

// The folders alone make the bundle: no Info.plist is written, so acceptance here can't depend on
// bundle metadata.
QString makeApp(const QString &path)
{
    EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/MacOS")));
    return path;
}

QString makeFile(const QString &path)
{
    test::writeFile(path, "document");
    return path;
}

// The target is stored as written and need not exist, which is what makes the relative, broken and
// looping links possible.
QString makeLink(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).absolutePath());
    EXPECT_TRUE(QFile::link(target, link)) << link.toStdString();
    return link;
}

class DropModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree().rootDir.isValid() && tree().homeDir.isValid());
        root = tree().root;
        home = tree().home;
        // Counts across the tests of the process, so the first gets case1 and the next case2, and
        // bundles left by one can't meet those of another.
        static int n = 0;
        base = root + QStringLiteral("/Applications/case%1").arg(++n);
        QDir().mkpath(base);
    }
    // Runs after a failed assertion too, so a refusing object doesn't stay shared for the next
    // test.
    void TearDown() override { PathAccessibility::setShared(nullptr); }

    QString root;
    QString home;
    QString base;
};

} // namespace

TEST_F(DropModelTest, AcceptsBundlesAndAliasTargetsAndRefusesWholeDropsOtherwise)
{
    const QString a = makeApp(base + QStringLiteral("/A.app"));
    const QString b = makeApp(base + QStringLiteral("/B.app"));
    const QString doc = makeFile(base + QStringLiteral("/notes.txt"));
    const QString alias = makeLink(a, base + QStringLiteral("/alias to A"));
    // Resolved against the folder of the link, not the working directory, so it means B.app in the
    // same case folder.
    const QString relative = makeLink(QStringLiteral("B.app"), base + QStringLiteral("/relative alias"));
    const QString aliasToDoc = makeLink(doc, base + QStringLiteral("/alias to doc"));
    const QString homeTrashApp = makeApp(home + QStringLiteral("/.Trash/T%1.app").arg(base.right(1)));
    const QString toHomeTrash = makeLink(homeTrashApp, base + QStringLiteral("/alias to trash"));
    const QString volumeTrashApp = makeApp(root + QStringLiteral("/Volumes/Ext/.Trashes/0/V%1.app").arg(base.right(1)));
    // Lies on the same volume as the trashed bundle, so the two rows together show that the Trash
    // refuses the alias and not the volume.
    const QString volumeApp = makeApp(root + QStringLiteral("/Volumes/Ext/Apps/W.app"));
    const QString toVolumeTrash = makeLink(volumeTrashApp, base + QStringLiteral("/alias to volume trash"));
    const QString toVolumeApp = makeLink(volumeApp, base + QStringLiteral("/alias to volume app"));
    const QString broken = makeLink(base + QStringLiteral("/Gone.app"), base + QStringLiteral("/broken"));
    // Each link names the other, so following them never reaches a file.
    const QString loopA = base + QStringLiteral("/loop a");
    const QString loopB = base + QStringLiteral("/loop b");
    makeLink(loopB, loopA);
    makeLink(loopA, loopB);
    // Kept alive to the end of the test: the target exists, and the alias to it is refused for
    // lying outside the root.
    QTemporaryDir outside;
    const QString outsideApp = makeApp(QFileInfo(outside.path()).canonicalFilePath() + QStringLiteral("/Out.app"));
    const QString toOutside = base + QStringLiteral("/alias out");
    ASSERT_EQ(::symlink(QFile::encodeName(outsideApp).constData(), QFile::encodeName(toOutside).constData()), 0);
    // Only a parent folder is a link here, not the bundle itself, so the path is expected back as
    // dropped, unresolved.
    const QString linkedFolderApp = makeLink(base, root + QStringLiteral("/linked")) + QStringLiteral("/A.app");

    struct Row
    {
        const char *name;
        QStringList dropped;
        bool accepted;
        QStringList paths;
    };
    // One bad entry refuses the whole drop: {a, doc, b} leaves no path although a and b would pass
    // alone. The Trash counts only for alias targets, as the trashed application is accepted when
    // dropped directly.
    const Row rows[] = {
        {"applications", {a, b}, true, {a, b}},
        {"a document among applications", {a, doc, b}, false, {}},
        {"an alias gives its target", {alias, b}, true, {a, b}},
        {"a relative alias", {relative}, true, {b}},
        {"an alias to a document", {aliasToDoc}, false, {}},
        {"an alias into the home Trash", {a, toHomeTrash}, false, {}},
        {"an alias into a volume's Trash", {toVolumeTrash}, false, {}},
        {"an alias to an application on a volume", {toVolumeApp}, true, {volumeApp}},
        {"a broken alias", {a, broken}, false, {}},
        {"a looping alias", {loopA}, false, {}},
        {"an alias out of the tree", {toOutside}, false, {}},
        {"an application dragged from the Trash", {homeTrashApp}, true, {homeTrashApp}},
        {"an application reached through a linked folder", {linkedFolderApp}, true, {linkedFolderApp}},
        {"a missing path", {base + QStringLiteral("/Nothing.app")}, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new model for each row keeps an accepted drop from showing through in the next one.
        DropAppToUninstallModel model;
        EXPECT_EQ(model.setPaths(row.dropped), row.accepted);
        EXPECT_EQ(model.paths(), row.paths);
    }
    DropAppToUninstallModel model;
    EXPECT_EQ(model.keys(), QSet<QString>{DropAppToUninstallModel::IsAliasFileKey});
}

TEST_F(DropModelTest, AnEmptyDropKeepsTheLastPathsAndARefusalClearsThem)
{
    const QString a = makeApp(base + QStringLiteral("/A.app"));
    DropAppToUninstallModel model;
    ASSERT_TRUE(model.setPaths({a}));
    EXPECT_FALSE(model.setPaths({}));
    EXPECT_EQ(model.paths(), QStringList{a});
    // The first path is still valid and held from before, so an empty result shows both that the
    // refusal is for the whole drop and that it clears the older paths.
    EXPECT_FALSE(model.setPaths({a, base + QStringLiteral("/missing")}));
    EXPECT_TRUE(model.paths().isEmpty());
}

TEST_F(DropModelTest, OnlyAliasTargetsAreTestedForAccess)
{
    const QString locked = base + QStringLiteral("/Locked");
    const QString app = makeApp(locked + QStringLiteral("/L.app"));
    const QString alias = makeLink(app, base + QStringLiteral("/alias to locked"));
    // Set only once the bundle and link exist. Both drops below lead to the same bundle in the
    // refused folder and differ only in going through the alias or not.
    PathAccessibility::setShared(std::make_shared<RefusingAccessibility>(locked));
    DropAppToUninstallModel model;
    EXPECT_FALSE(model.setPaths({alias}));
    EXPECT_TRUE(model.setPaths({app})) << "a bundle given directly is not tested";
}

TEST_F(DropModelTest, AnAliasIntoAnUnreadableFolderIsRefusedForAnUnprivilegedUser)
{
    const QString app = makeApp(base + QStringLiteral("/Private.app"));
    const QString alias = makeLink(app, base + QStringLiteral("/alias to private"));
    ::chmod(QFile::encodeName(app).constData(), 0700);
    // The checks are folded into one result because only a status comes back: negative when the
    // user can't be changed, 0 when all three held. The bundle has mode 0700, so this user can see
    // it but not enter it.
    const int status = test::runUnprivileged([&] {
        DropAppToUninstallModel model;
        return !model.setPaths({alias}) && model.paths().isEmpty() && model.setPaths({app});
    });
    if (status < 0)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(status, 0);
}
