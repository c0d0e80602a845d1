// The removal of folders left empty: what counts as empty (read from the disk at the call), the
// log context, and the completion in every case.
#include "engine/removal-engine/UnifiedEmptyFolderRemover.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"

#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace purgo;
using namespace purgo::test;

namespace {

// Installs the services that the dependency items behind a removal rely on and takes them out
// again afterwards, since they are set globally and not per test. The base fixture is set up first
// and torn down last.
class UnifiedEmptyFolderRemoverTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // No knowledge base here: the folders' trees are read without a skip list.
        DependencyModelServices::setSystemSkipListProvider([] { return std::shared_ptr<const SystemSkipList>(); });
        // Does nothing, so that no size calculation starts while folders are being removed.
        DependencyModelServices::setSizeCalculationStarter([] {});
        // The file worker that the dependency items use, as the start-up wiring installs it.
        UnifiedFileRemover::setShared(UnifiedFileRemoverWorker::shared());
    }
    void TearDown() override
    {
        DependencyModelServices::setSystemSkipListProvider({});
        DependencyModelServices::setSizeCalculationStarter({});
        UnifiedFileRemover::setShared(nullptr);
        // The generator is a single shared instance; items cached for this test's folders would
        // otherwise still be there for the next test.
        AppDependencyItemGenerator::GetInstance()->clearCache();
        EngineFixture::TearDown();
    }
    QString folder(const QString &name) const { return home() + "/Library/Application Support/" + name; }
    QString make(const QString &name, const QStringList &files = {}, const QStringList &folders = {}) const
    {
        const QString base = folder(name);
        EXPECT_TRUE(QDir().mkpath(base));
        // Sub-folders come before files because a file may lie in one of them, as
        // ".DS_Store/inner" does.
        for (const QString &sub : folders)
            EXPECT_TRUE(QDir().mkpath(base + "/" + sub));
        for (const QString &file : files)
            writeFile(base + "/" + file, "x");
        return base;
    }
    // Runs one removal to its end and checks that the completion came exactly once. The result
    // tells whether it came before the wait gave up.
    bool runRemover(UnifiedEmptyFolderRemover &remover, bool permanently)
    {
        int completions = 0;
        remover.removePermanently(permanently, [&] { ++completions; });
        const bool done = waitUntil([&] { return completions > 0; });
        // One more turn of the event loop, so that a second completion already in the queue is
        // counted too.
        QCoreApplication::processEvents();
        EXPECT_EQ(completions, 1);
        return done;
    }
};

TEST_F(UnifiedEmptyFolderRemoverTest, OnlyFoldersHoldingNothingButFinderFilesCountAsEmpty)
{
    struct Row
    {
        const char *name;
        QStringList files;
        QStringList folders;
        bool empty;
    };
    // The custom icon's file name ends in a carriage return, and the spelling with a question mark
    // is accepted as well. An empty sub-folder is still content, while a folder named .DS_Store is
    // judged by what it holds.
    const Row rows[] = {
        {"nothing", {}, {}, true},
        {"only .DS_Store", {".DS_Store"}, {}, true},
        {"only a custom icon", {"Icon\r"}, {}, true},
        {"Finder files together", {".DS_Store", "Icon\r"}, {}, true},
        {"a hidden file", {".hidden"}, {}, false},
        {"a file", {"left.txt"}, {}, false},
        {"an empty sub-folder", {}, {"sub"}, false},
        {"\"Icon?\" spelt out is a custom icon", {"Icon?"}, {}, true},
        {"a folder named .DS_Store that holds a file", {".DS_Store/inner"}, {".DS_Store"}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The row's name becomes the folder's name, so a slash in it would make two levels out of
        // one.
        const QString path = make(QString::fromUtf8(row.name).replace('/', '_'), row.files, row.folders);
        EXPECT_EQ(UnifiedEmptyFolderRemover::isEmptyFolder(path), row.empty);
    }
    // A path that is missing or empty is "not empty" rather than an error, so such an entry simply
    // drops out of a removal.
    EXPECT_FALSE(UnifiedEmptyFolderRemover::isEmptyFolder(folder("missing")));
    EXPECT_FALSE(UnifiedEmptyFolderRemover::isEmptyFolder({}));

    // A link to an empty folder is not a candidate: it is skipped, and so is its target.
    const QString target = make("target");
    ASSERT_TRUE(QFile::link(target, folder("link")));
    EXPECT_FALSE(UnifiedEmptyFolderRemover::isEmptyFolder(folder("link")));
}

TEST_F(UnifiedEmptyFolderRemoverTest, AnUnreadableFolderIsNotEmpty)
{
    const QString control = make("control", {".DS_Store"});
    const QString locked = make("locked");
    const QString finderFolder = make("finder", {".DS_Store/x"}, {".DS_Store"});
    // Leaves a .DS_Store folder with nothing in it. The next check shows that this counts as empty
    // while it can be read, so a later "no" can only come from the permissions.
    QFile::remove(finderFolder + "/.DS_Store/x");
    ASSERT_TRUE(UnifiedEmptyFolderRemover::isEmptyFolder(finderFolder));
    // Mode 0 takes away all access, but root reads past it, which is why the check itself runs as
    // an unprivileged user.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(finderFolder + "/.DS_Store").constData(), 0), 0);
    // The unprivileged side must reach the folders: the control folder shows that it does.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther | QFile::ReadOther);
    // The three answers are folded into one status: 0 when all are as expected, -1 when the user
    // could not be changed.
    const int status = runUnprivileged([&] {
        return UnifiedEmptyFolderRemover::isEmptyFolder(control) && !UnifiedEmptyFolderRemover::isEmptyFolder(locked)
               && !UnifiedEmptyFolderRemover::isEmptyFolder(finderFolder);
    });
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    ::chmod(QFile::encodeName(finderFolder + "/.DS_Store").constData(), 0755);
    // Decided only after the permissions are back, so that a skipped test leaves no unreadable
    // folders behind.
    if (status == -1)
        GTEST_SKIP() << "cannot drop to an unprivileged user to read the folders";
    EXPECT_EQ(status, 0);
}

TEST_F(UnifiedEmptyFolderRemoverTest, EmptyFoldersGoToTheTrashUnderTheirContext)
{
    const QString empty = make("Empty", {".DS_Store"});
    const QString full = make("Full", {"data.bin"});
    const QString iconOnly = make("Icon only", {"Icon\r"});
    // Only two of the four go: the full folder and the missing one are passed over without
    // stopping the rest.
    UnifiedEmptyFolderRemover remover(QStringList{full, empty, folder("missing"), iconOnly});
    remover.setContext(QString("main"));
    ASSERT_TRUE(runRemover(remover, false));
    ASSERT_TRUE(remover.unifiedRemover());
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_FALSE(QFileInfo::exists(iconOnly));
    EXPECT_TRUE(QFileInfo::exists(full + "/data.bin"));
    EXPECT_TRUE(QFileInfo::exists(home() + "/.Trash/Empty"));
    ASSERT_FALSE(m_log->calls().isEmpty());
    // The count is of folders that passed the check, here "Empty" and "Icon only", and the context
    // is put before "empty_folder" with an underscore.
    EXPECT_EQ(m_log->calls().first(), "begin 2 main_empty_folder -");

    // Without a context: "empty_folder", deleted for good.
    const QString other = make("Other");
    UnifiedEmptyFolderRemover permanent(QStringList{other});
    ASSERT_TRUE(runRemover(permanent, true));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_FALSE(QFileInfo::exists(home() + "/.Trash/Other"));
    // Searched for in the whole log, since the calls of the first removal are still at its start.
    EXPECT_TRUE(m_log->calls().contains("begin 1 empty_folder -"));
}

TEST_F(UnifiedEmptyFolderRemoverTest, WithNothingToRemoveTheCompletionComesAtOnce)
{
    const QString full = make("Full", {"data.bin"});
    // Three ways to have nothing to do: no list, an empty list, and a list in which no entry
    // passes the check.
    for (const std::optional<QStringList> &folders :
         {std::optional<QStringList>(), std::optional<QStringList>(QStringList{}),
          std::optional<QStringList>(QStringList{full, folder("missing")})}) {
        UnifiedEmptyFolderRemover remover(folders);
        int completions = 0;
        remover.removePermanently(false, [&] { ++completions; });
        EXPECT_EQ(completions, 1); // before the call returned
        // No remover is made when nothing qualifies, so a caller has to expect null here even
        // after the completion.
        EXPECT_FALSE(remover.unifiedRemover());
    }
    // An empty run leaves no trace in the log, not even a "begin 0".
    EXPECT_TRUE(m_log->calls().isEmpty());
    EXPECT_EQ(UnifiedEmptyFolderRemover::logContext(std::nullopt), "empty_folder");
    EXPECT_EQ(UnifiedEmptyFolderRemover::logContext(QString("ctx")), "ctx_empty_folder");
}

} // namespace
