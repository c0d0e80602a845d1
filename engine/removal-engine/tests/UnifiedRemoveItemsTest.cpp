#include "engine/removal-engine/UnifiedRemoveItems.h"

#include "engine/files/FileItemStateFootPrint.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/stat.h>

namespace purgo::test {
namespace {

/// A listener of one run mode that records the outcomes.
class OutcomeListener final : public UnifiedRemoveItemListener
{
public:
    explicit OutcomeListener(bool toTrash) : m_toTrash(toTrash) {}
    // The worker gets the run mode from the listener and not from a parameter, so this flag alone
    // decides whether an item is moved to the Trash or deleted.
    bool isNeedRemoveToTrash() const override { return m_toTrash; }
    void onUnifiedItem(const UnifiedRemoveItemPtr &item, bool completed, const std::optional<platform::Error> &error) override
    {
        // Guards the append only. The tests read the list without the lock, which holds because
        // they do so after removeItem or make has returned and the reports are in.
        std::lock_guard guard(m_lock);
        outcomes.append({item, completed, error});
    }
    struct Outcome
    {
        // An owning pointer: a stored outcome keeps its item alive. The test of the group that
        // holds its remover has to allow for this.
        UnifiedRemoveItemPtr item;
        bool completed;
        std::optional<platform::Error> error;
    };
    // Kept in the order of arrival, so index 0 is the item handed in first.
    QList<Outcome> outcomes;

private:
    bool m_toTrash;
    std::mutex m_lock;
};

class UnifiedRemoveItemsTest : public EngineFixture
{
protected:
    std::shared_ptr<TestFileItem> fileItem(const QString &relative)
    {
        // Builds the path by plain joining and creates nothing on disk; a test that needs the file
        // writes it itself.
        return std::make_shared<TestFileItem>(home() + QStringLiteral("/") + relative);
    }
    // Hands out the shared instance, so operations set through setFileOperationsForTesting also
    // apply to later calls in the same test.
    UnifiedFileRemoverWorker &worker() { return *UnifiedFileRemoverWorker::shared(); }
};

TEST_F(UnifiedRemoveItemsTest, FilesGoToTheTrashOrAreDeleted)
{
    // Both modes use the same two paths. The second pass can create them again only because the
    // first one removed them; QFile::link, for instance, fails when the name is taken.
    for (const bool toTrash : {true, false}) {
        SCOPED_TRACE(toTrash ? "to the Trash" : "permanently");
        // The name has a space and quotes, and the path ends in a slash. The exclude command
        // expected at the end holds the same path without that slash.
        const auto folder = fileItem(QStringLiteral("Library/App Support \"x\"/"));
        writeFile(folder->getUnifiedRemoveFileItemPath() + QStringLiteral("/deep/file"), "x");
        // A dangling link still exists and is removed, not taken as gone.
        const auto dangling = fileItem(QStringLiteral("Library/dangling"));
        ASSERT_TRUE(QFile::link(home() + QStringLiteral("/nowhere"), dangling->getUnifiedRemoveFileItemPath()));
        // A new listener for each mode, so the count of two below covers this pass alone.
        auto listener = std::make_shared<OutcomeListener>(toTrash);
        worker().removeItem(folder, listener);
        worker().removeItem(dangling, listener);
        ASSERT_EQ(listener->outcomes.size(), 2) << "reported before returning";
        EXPECT_TRUE(listener->outcomes.at(0).completed);
        EXPECT_TRUE(listener->outcomes.at(1).completed);
        EXPECT_FALSE(platform::FileSystem::exists(folder->getUnifiedRemoveFileItemPath()));
        EXPECT_FALSE(platform::FileSystem::exists(dangling->getUnifiedRemoveFileItemPath()));
        // The nested file is looked up, not just the folder, which shows that the whole tree moved
        // with its content.
        const bool inTrash = QFile::exists(home() + QStringLiteral("/.Trash/App Support \"x\"/deep/file"));
        EXPECT_EQ(inTrash, toTrash);
        // Asked as a link, since QFile::exists follows links and would answer false for this one
        // even when it lies in the Trash.
        EXPECT_EQ(platform::FileSystem::isSymLink(home() + QStringLiteral("/.Trash/dangling")), toTrash);
        // Empties the Trash between the modes. Otherwise the copies from the first pass would
        // still be there in the permanent pass, where both lookups above must be false.
        QDir(home() + QStringLiteral("/.Trash")).removeRecursively();
        QDir().mkpath(home() + QStringLiteral("/.Trash"));
    }
    // Each path was excluded from the monitor before its move to the Trash.
    EXPECT_EQ(m_monitor->commands(),
              (QStringList{QStringLiteral("exclude ") + home() + QStringLiteral("/Library/App Support \"x\""),
                           QStringLiteral("exclude ") + home() + QStringLiteral("/Library/dangling")}));
}

TEST_F(UnifiedRemoveItemsTest, AFileThatIsAlreadyGoneCountsAsRemoved)
{
    int operations = 0;
    worker().setFileOperationsForTesting({[&](const QString &) -> platform::Result<QString> { ++operations; return QString(); },
                                          [&](const QString &) -> platform::Result<void> { ++operations; return {}; }});
    auto listener = std::make_shared<OutcomeListener>(true);
    worker().removeItem(fileItem(QStringLiteral("never-there")), listener);
    // An item with no path at all is treated like a missing file: completed, with no operation
    // tried.
    worker().removeItem(std::make_shared<TestFileItem>(QString()), listener);
    ASSERT_EQ(listener->outcomes.size(), 2);
    EXPECT_TRUE(listener->outcomes.at(0).completed && listener->outcomes.at(1).completed);
    EXPECT_EQ(operations, 0) << "nothing was moved or deleted";
    // Without a listener nothing happens at all.
    worker().removeItem(fileItem(QStringLiteral("never-there")), nullptr);
}

// After a failed operation the worker judges by whether the file is still there. Both files get
// the same refusal, but one of them disappears during the attempt and is reported as completed,
// while the other stays and is reported with the error.
TEST_F(UnifiedRemoveItemsTest, AFailedMoveOfAFileThatWentAllTheSameIsASuccess)
{
    const auto vanishing = fileItem(QStringLiteral("vanishing"));
    const auto stubborn = fileItem(QStringLiteral("stubborn"));
    writeFile(vanishing->getUnifiedRemoveFileItemPath(), "x");
    writeFile(stubborn->getUnifiedRemoveFileItemPath(), "x");
    // One error serves both operations, so the comparison below can check that the worker passes
    // it on unchanged.
    const platform::Error refused = platform::Error::platform(platform::Error::PermissionDenied, QStringLiteral("no"));
    // The first operation is the move to the Trash, which yields a path on success; the second is
    // the permanent deletion, which yields nothing.
    worker().setFileOperationsForTesting({[&](const QString &path) -> platform::Result<QString> {
                                              if (path.endsWith(QLatin1String("vanishing")))
                                                  QFile::remove(path);
                                              // Returned for the vanishing file as well, after it
                                              // has been deleted, so result and disk disagree on
                                              // purpose.
                                              return refused;
                                          },
                                          [&](const QString &) -> platform::Result<void> { return refused; }});
    auto trashRun = std::make_shared<OutcomeListener>(true);
    worker().removeItem(vanishing, trashRun);
    worker().removeItem(stubborn, trashRun);
    ASSERT_EQ(trashRun->outcomes.size(), 2);
    EXPECT_TRUE(trashRun->outcomes.at(0).completed);
    EXPECT_FALSE(trashRun->outcomes.at(1).completed);
    EXPECT_EQ(trashRun->outcomes.at(1).error, refused);
    // The stubborn file is still on disk, because the refused move did not touch it. This run
    // reaches the second operation instead of the first.
    auto permanentRun = std::make_shared<OutcomeListener>(false);
    worker().removeItem(stubborn, permanentRun);
    ASSERT_EQ(permanentRun->outcomes.size(), 1);
    EXPECT_FALSE(permanentRun->outcomes.at(0).completed);
}

// Separates "not there" from "cannot tell". When the lookup itself fails, the item must be
// reported as a failure with a fitting code; taking it for already gone would show a file as
// removed that still lies on the disk.
TEST_F(UnifiedRemoveItemsTest, AFileThatCannotBeExaminedIsAFailureNotAlreadyGone)
{
    if (!isRoot())
        GTEST_SKIP() << "needs root to make folders of another user that the test then cannot search";
    // A tree that "nobody" may enter, with folders it may not search and paths it cannot resolve.
    const QString top = path(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(top));
    // Another user needs search permission on each folder down to the one being tested. Without it
    // the lookups would stop up here and no row would reach its own obstacle.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(top).constData(), 0755), 0);
    for (const char *folder : {"closed0000", "closed0700"})
        writeFile(top + QLatin1Char('/') + QLatin1String(folder) + QStringLiteral("/leftover"), "still here");
    // Mode 0000 gives no permission to anybody, though root passes regardless.
    ASSERT_EQ(::chmod(QFile::encodeName(top + QStringLiteral("/closed0000")).constData(), 0000), 0);
    // Mode 0700 admits the owner, which is root here, and shuts out the unprivileged user.
    ASSERT_EQ(::chmod(QFile::encodeName(top + QStringLiteral("/closed0700")).constData(), 0700), 0);
    // The link's target is its own name in the same folder, so resolving any path through it goes
    // in circles until the system gives up.
    ASSERT_TRUE(QFile::link(QStringLiteral("loop"), top + QStringLiteral("/loop")));

    struct Row
    {
        const char *name;
        QString path;
        // The code that the reported error must carry, not merely some error.
        int code;
        bool fileThere; ///< a file is at the path, seen as root
    };
    // The first two rows fail for lack of search permission and hide a real file. The last two
    // cannot be resolved by anybody, root included: one runs into the loop, the other has a name
    // of 256 bytes, one over the limit of 255. So no file is expected there.
    const Row rows[] = {
        {"parent folder 0000 of another user", top + QStringLiteral("/closed0000/leftover"), platform::Error::PermissionDenied, true},
        {"parent folder 0700 of another user", top + QStringLiteral("/closed0700/leftover"), platform::Error::PermissionDenied, true},
        {"a path through a link loop", top + QStringLiteral("/loop/leftover"), platform::Error::IoError, false},
        {"a name longer than 255 bytes", top + QLatin1Char('/') + QString(256, QLatin1Char('n')), platform::Error::IoError, false},
    };
    for (const Row &row : rows) {
        // The second mode finds the same tree as the first, since no attempt may remove anything.
        for (const bool toTrash : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (toTrash ? ", to the Trash" : ", permanently"));
            // The body answers with true or false instead of using test macros. A status of 0
            // means that all its checks held, and -1 that the change of user was not possible.
            const int status = runUnprivileged([&] {
                auto listener = std::make_shared<OutcomeListener>(toTrash);
                const auto item = std::make_shared<TestFileItem>(row.path);
                worker().removeItem(item, listener);
                // The order matters: the size is checked before the first element is read, and the
                // error is known to be present before its code is read below.
                if (listener->outcomes.size() != 1 || listener->outcomes.at(0).completed || !listener->outcomes.at(0).error)
                    return false;
                if (listener->outcomes.at(0).error->code() != row.code)
                    return false;
                // Nor does the removal log take the file for removed.
                const FileReference reference{platform::FileIdentity{1, 2}};
                // Evaluated inside the body as well, because root can look into the closed folders
                // and would not meet the obstacle.
                return !FileItemStateFootPrint::initSourcePath(row.path, reference).isRemoved;
            });
            if (status == -1)
                GTEST_SKIP() << "cannot drop to an unprivileged user";
            EXPECT_EQ(status, 0);
            // This runs outside the body, as root again, which may read a file in a closed folder.
            // The unchanged content shows that the failed attempt left the file alone.
            if (row.fileThere)
                EXPECT_EQ(readFile(row.path), QByteArray("still here"));
        }
    }
    // Gives the owner access again, so clearing away the temporary tree does not have to enter a
    // folder of mode 0000.
    for (const char *folder : {"closed0000", "closed0700"})
        ::chmod(QFile::encodeName(top + QLatin1Char('/') + QLatin1String(folder)).constData(), 0700);
}

// The group's result is built from its members: one failure makes the group fail, and the first
// error in list order is the one reported. Members 2 and 3 both fail here, with codes 2 and 3, and
// the group carries code 2.
TEST_F(UnifiedRemoveItemsTest, AGroupReportsOnceWithTheFirstFailure)
{
    // The group itself is scripted to succeed, so the failure reported for it can only come from
    // its members.
    const auto group = std::make_shared<ScriptedItem>(QStringLiteral("group"), true);
    auto first = std::make_shared<ScriptedItem>(QStringLiteral("1"), true);
    auto second = std::make_shared<ScriptedItem>(QStringLiteral("2"), false);
    second->error = platform::Error(QStringLiteral("test"), 2, QStringLiteral("second"));
    auto third = std::make_shared<ScriptedItem>(QStringLiteral("3"), false);
    third->error = platform::Error(QStringLiteral("test"), 3, QStringLiteral("third"));
    QStringList started;
    // Copies of the pointers are looped over, but they lead to the same three items, so each
    // member gets its callback.
    for (const auto &member : {first, second, third})
        member->onRemove = [&](const QString &name) { started << name; };
    auto listener = std::make_shared<OutcomeListener>(false);
    // make builds the remover and starts the removal as well; by the time it returns, the members
    // have run and the group has been reported.
    const auto remover = UnifiedMultiItemRemover::make(listener, group, {first, second, third});
    // Member 3 is started although member 2 has failed: a failure does not cut the group short.
    EXPECT_EQ(started, (QStringList{"1", "2", "3"}));
    ASSERT_EQ(listener->outcomes.size(), 1);
    // The run hears about the group and not about its members, hence one outcome instead of three.
    EXPECT_EQ(listener->outcomes.at(0).item, group);
    EXPECT_FALSE(listener->outcomes.at(0).completed);
    EXPECT_EQ(listener->outcomes.at(0).error->code(), 2);
    EXPECT_FALSE(remover->isNeedRemoveToTrash()) << "members remove as the run does";

    // A fresh listener for a group in which every member succeeds.
    auto all = std::make_shared<OutcomeListener>(true);
    (void)UnifiedMultiItemRemover::make(all, group, {first, std::make_shared<ScriptedItem>(QStringLiteral("4"), true)});
    ASSERT_EQ(all->outcomes.size(), 1);
    EXPECT_TRUE(all->outcomes.at(0).completed);

    // A group without members succeeds at once instead of never reporting.
    auto empty = std::make_shared<OutcomeListener>(true);
    (void)UnifiedMultiItemRemover::make(empty, group, {});
    ASSERT_EQ(empty->outcomes.size(), 1);
    EXPECT_TRUE(empty->outcomes.at(0).completed);
}

/// A group that keeps its remover, as a browser extension does.
class GroupKeepingItsRemover final : public ScriptedItem
{
public:
    using ScriptedItem::ScriptedItem;
    // Makes the group an owner of its remover. If the remover still owned the group after the
    // report, the two would keep each other alive.
    std::shared_ptr<UnifiedMultiItemRemover> remover;
};

// Checks ownership through weak pointers: once the test's own references are gone, neither the
// group nor its remover may be left. The rows cover success, failure and a group without members,
// as each could take its own way to the report.
TEST_F(UnifiedRemoveItemsTest, AGroupThatKeepsItsRemoverIsFreedOnceItHasBeenReported)
{
    struct Row
    {
        const char *name;
        QList<bool> members; ///< whether each member succeeds
        bool runKeepsWhatItWasTold; ///< a run records the items reported to it
    };
    const Row rows[] = {{"members succeed", {true, true}, false},
                        {"a member fails", {true, false}, false},
                        {"no members", {}, false},
                        {"members succeed, the run keeps the group", {true, true}, true},
                        {"a member fails, the run keeps the group", {true, false}, true},
                        {"no members, the run keeps the group", {}, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Declared outside the inner block, so they outlive every owning pointer in it and can
        // show whether something else still holds the objects.
        std::weak_ptr<GroupKeepingItsRemover> weakGroup;
        std::weak_ptr<UnifiedMultiItemRemover> weakRemover;
        {
            auto group = std::make_shared<GroupKeepingItsRemover>(QStringLiteral("group"), true);
            QList<UnifiedRemoveItemPtr> members;
            for (const bool succeeds : row.members)
                members.append(std::make_shared<ScriptedItem>(QStringLiteral("member"), succeeds));
            auto listener = std::make_shared<OutcomeListener>(true);
            // The report is made inside make, before the group is given its remover. The ring is
            // therefore closed after the report, and the remover must have let go of the group by
            // then.
            group->remover = UnifiedMultiItemRemover::make(listener, group, members);
            ASSERT_EQ(listener->outcomes.size(), 1);
            EXPECT_EQ(listener->outcomes.at(0).item, group);
            // The recorded outcome owns the group. Where it is kept, a remover that still held its
            // listener would close a longer ring: remover, listener, outcome, group and back to
            // the remover.
            if (!row.runKeepsWhatItWasTold)
                listener->outcomes.clear();
            weakGroup = group;
            weakRemover = group->remover;
        }
        // All owners declared in the block are gone here, so a pointer that has not expired means
        // a ring of references.
        EXPECT_TRUE(weakGroup.expired());
        EXPECT_TRUE(weakRemover.expired());
    }
}

// Covers two decisions about the second pass: which failed items may enter it, and whether a list
// of them consists of applications only.
TEST_F(UnifiedRemoveItemsTest, TheSecondPassTakesOnlyFilesTheRulesAllow)
{
    const auto plain = fileItem(QStringLiteral("plain"));
    writeFile(plain->getUnifiedRemoveFileItemPath(), "x");
    // Carries no error, so nothing in it explains why the file stayed.
    const auto plainInfo = std::make_shared<const UnifiedRemoveErrorInfo>(plain, std::nullopt);
    // A plain file resists for no known reason: the second pass takes it only in a permanent run.
    EXPECT_FALSE(UnifiedFileRemoverWorker::generateFinderRemoverItemFromErrorInfo(plainInfo, false));
    // The same info as in the refused call above; only the flag for a permanent run differs.
    const auto item = UnifiedFileRemoverWorker::generateFinderRemoverItemFromErrorInfo(plainInfo, true);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->fileItem(), plain);
    // The info is kept as the same object, so the failure can still be traced after the item has
    // moved on to the second pass.
    EXPECT_EQ(item->errorInfo(), plainInfo);
    // An item that is not a file never qualifies.
    const auto notAFile = std::make_shared<const UnifiedRemoveErrorInfo>(std::make_shared<ScriptedItem>("x", false), std::nullopt);
    // Asked for a permanent run, the mode that accepted the plain file, so the refusal is due to
    // the kind of item.
    EXPECT_FALSE(UnifiedFileRemoverWorker::generateFinderRemoverItemFromErrorInfo(notAFile, true));

    // Only applications, with items without a path not counting against it.
    writeFile(root() + QStringLiteral("/Applications/A.app/Contents/Info.plist"), "<plist/>");
    // Built directly, without the rules checked above. Its error info belongs to the plain file,
    // and still it counts as an application: the file item decides, not the info.
    const auto app = std::make_shared<RootFileRemoveItem>(std::make_shared<TestFileItem>(root() + QStringLiteral("/Applications/A.app")),
                                                         plainInfo);
    const auto noPath = std::make_shared<RootFileRemoveItem>(std::make_shared<TestFileItem>(QString()), plainInfo);
    // An empty list counts as applications only, since nothing in it speaks against it.
    EXPECT_TRUE(UnifiedFileRemoverWorker::isOnlyAppsIn({}));
    EXPECT_TRUE(UnifiedFileRemoverWorker::isOnlyAppsIn({app, noPath}));
    // A single plain file next to an application is enough to turn the answer.
    EXPECT_FALSE(UnifiedFileRemoverWorker::isOnlyAppsIn({app, item}));
}

// ---------------------------------------------------------------------------------------------
// Login items

class FakeLoginItem final : public UnifiedRemoveLoginItem
{
public:
    explicit FakeLoginItem(std::optional<QString> name) : m_name(std::move(name)) {}
    // Left empty because these tests pass the item to the login item worker themselves.
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error> &) override {}
    QSet<QString> unifiedRemoveItemPaths() const override { return {}; }
    // There is no record to offer. The fake session store ignores its argument, so its flag
    // decides alone whether the record step succeeds.
    std::shared_ptr<const SessionLoginItemRecord> getSessionLoginItemRecord() const override { return nullptr; }
    std::optional<QString> getUnifiedRemoveLoginItemName() const override { return m_name; }
    // The parameter hides the list of the same name, hence the explicit this.
    void setIsEnabled(bool enabled) override { this->enabled.append(enabled); }
    // Keeps each call, so a test can tell "never switched" from "switched once".
    QList<bool> enabled;

private:
    std::optional<QString> m_name;
};

class FakeLoginItemsEditor final : public LoginItemsEditor
{
public:
    // Notes the name before answering, so failed attempts show up in the list too.
    void removeNonSandboxedLoginItemWithName(const QString &name, Completion completion) override
    {
        tried.append(name);
        // Decided at the time of the call; changing acceptedName afterwards does not alter an
        // answer already on its way.
        const bool ok = name == acceptedName;
        platform::onMain([completion, ok] { completion(ok, std::nullopt); });
    }
    void addNonSandboxedLoginItem(const QString &path, Completion completion) override
    {
        added.append(path);
        // Copies the flag for the same reason: a later change of addSucceeds does not reach an
        // answer in flight.
        platform::onMain([completion, ok = addSucceeds] { completion(ok, std::nullopt); });
    }
    QStringList tried;
    QStringList added;
    // While a test leaves this unset, none of the names tried here matches and each attempt fails.
    QString acceptedName;
    bool addSucceeds = true;
};

class FakeSessionLoginItems final : public SessionLoginItemsStore
{
public:
    bool removeRecord(const std::shared_ptr<const SessionLoginItemRecord> &, qint32 *,
                      std::optional<platform::SessionLoginItemsFile::RemovedItem> *) override
    {
        // Leaves both output parameters untouched, whatever the answer.
        return removes;
    }
    bool addRecord(const std::shared_ptr<const SessionLoginItemRecord> &) override { return adds; }
    // False by default, which sends the worker on to the editor and its names.
    bool removes = false;
    bool adds = false;
};

class FakeLoginExtItem final : public LoginItemExtItemInterface
{
public:
    bool isSandboxedLoginItem() const override { return sandboxed; }
    std::shared_ptr<const SessionLoginItemRecord> loginItemRecord() const override { return nullptr; }
    std::optional<QString> nonSandboxedLoginItemName() const override { return QStringLiteral("Sync"); }
    QString nonSandboxedLoginItemIconImage() const override { return {}; }
    // The path the worker hands to the editor when the item is put back.
    std::optional<QString> executablePath() const override { return QStringLiteral("/Applications/Sync.app"); }
    QString name() const override { return QStringLiteral("Sync"); }
    std::int32_t removeDisplayItemType() const override { return 3; }
    bool isRemoved() const override { return false; }
    void setIsEnabled(bool e) override { enabled.append(e); }
    void notifyListenersThatItemRemoved() override {}
    bool sandboxed = false;
    QList<bool> enabled;
};

class LoginItemRemoverTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the fakes installed after it are the ones in force
        // during the test.
        EngineFixture::SetUp();
        RemovalServices::setLoginItemsEditor(m_editor);
        RemovalServices::setSessionLoginItems(m_session);
    }
    // Turns the worker's callback into a return value. After a timeout the result is empty, which
    // equals neither true nor false, so the caller's comparison fails as well.
    std::optional<bool> removeAndWait(const UnifiedRemoveLoginItemPtr &item)
    {
        std::optional<bool> outcome;
        UnifiedLoginItemRemoverWorker::shared()->removeItem(item, [&](bool ok) {
            EXPECT_TRUE(platform::isMainThread());
            outcome = ok;
        });
        // An EXPECT and not an ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome;
    }

    std::shared_ptr<FakeLoginItemsEditor> m_editor = std::make_shared<FakeLoginItemsEditor>();
    std::shared_ptr<FakeSessionLoginItems> m_session = std::make_shared<FakeSessionLoginItems>();
};

// Up to three spellings are tried: the name with each ".app" taken out, the name as it stands, and
// the name without its last extension. "My.app Tool.app" gives "My Tool", "My.app Tool.app" and
// "My.app Tool". A name without an extension skips one step, and repeated spellings are tried
// again, not filtered out.
TEST_F(LoginItemRemoverTest, NamesAreTriedWithoutAndWithTheirExtension)
{
    struct Row
    {
        const char *name;
        QStringList tried;
    };
    const Row rows[] = {
        {"Sync.app", {"Sync", "Sync.app", "Sync"}},
        {"Sync", {"Sync", "Sync"}},
        {"My.app Tool.app", {"My Tool", "My.app Tool.app", "My.app Tool"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_editor->tried.clear();
        auto item = std::make_shared<FakeLoginItem>(QString::fromUtf8(row.name));
        // No name is accepted yet, so each row runs through all its attempts and ends in a
        // failure.
        EXPECT_EQ(removeAndWait(item), false);
        EXPECT_EQ(m_editor->tried, row.tried);
        // A failed removal leaves the item's switch alone.
        EXPECT_TRUE(item->enabled.isEmpty());
    }
    // The first name that works ends the attempts, and the item is switched off.
    m_editor->tried.clear();
    m_editor->acceptedName = QStringLiteral("Sync.app");
    auto item = std::make_shared<FakeLoginItem>(QStringLiteral("Sync.app"));
    EXPECT_EQ(removeAndWait(item), true);
    // The second spelling matches, so the third one, "Sync" again, is not tried.
    EXPECT_EQ(m_editor->tried, (QStringList{"Sync", "Sync.app"}));
    EXPECT_EQ(item->enabled, QList<bool>{false});
}

TEST_F(LoginItemRemoverTest, TheRecordComesFirstAndANamelessItemFails)
{
    // Success in the session store ends the removal before the editor is asked for anything.
    m_session->removes = true;
    auto item = std::make_shared<FakeLoginItem>(QStringLiteral("Sync"));
    EXPECT_EQ(removeAndWait(item), true);
    EXPECT_TRUE(m_editor->tried.isEmpty());
    m_session->removes = false;
    // With the record step failing and no name to try, the worker has nothing left and answers
    // false without calling the editor.
    EXPECT_EQ(removeAndWait(std::make_shared<FakeLoginItem>(std::nullopt)), false);
    EXPECT_TRUE(m_editor->tried.isEmpty());
    std::optional<bool> none;
    // A null item is answered during the call itself, so this check does not wait.
    UnifiedLoginItemRemoverWorker::shared()->removeItem(nullptr, [&](bool ok) { none = ok; });
    EXPECT_EQ(none, false) << "at once";
}

TEST_F(LoginItemRemoverTest, PuttingALoginItemBack)
{
    auto sandboxed = std::make_shared<FakeLoginExtItem>();
    // A sandboxed item goes by its record, and this one has none, while the session store also
    // refuses to add. The failure is there as soon as addItem returns, and the editor is left out.
    sandboxed->sandboxed = true;
    std::optional<bool> outcome;
    UnifiedLoginItemRemoverWorker::shared()->addItem(sandboxed, [&](bool ok) { outcome = ok; });
    EXPECT_EQ(outcome, false);
    EXPECT_TRUE(m_editor->added.isEmpty());

    auto item = std::make_shared<FakeLoginExtItem>();
    outcome.reset();
    UnifiedLoginItemRemoverWorker::shared()->addItem(item, [&](bool ok) { outcome = ok; });
    // Waits for the answer and for the switch, so the test does not depend on which of the two
    // comes first.
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value() && !item->enabled.isEmpty(); }));
    EXPECT_EQ(outcome, true);
    EXPECT_EQ(m_editor->added, QStringList{QStringLiteral("/Applications/Sync.app")});
    EXPECT_EQ(item->enabled, QList<bool>{true});

    m_editor->addSucceeds = false;
    outcome.reset();
    UnifiedLoginItemRemoverWorker::shared()->addItem(item, [&](bool ok) { outcome = ok; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, false);
    // Still the single entry from the successful attempt: a failed one does not switch the item
    // on.
    EXPECT_EQ(item->enabled, QList<bool>{true});
}

} // namespace
} // namespace purgo::test
