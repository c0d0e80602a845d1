// Undoing a logged Dock state: the present Dock is saved and logged, the logged state comes back
// through the real preferences tool, undoing the new entry returns to the state before; a save
// that failed or gave no dictionary changes nothing and logs nothing.
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/restore/HRCustomActionPerformers.h"
#include "engine/history/restore/HRDockBarActionPerformer.h"
#include "engine/history/restore/tests/RestoreTestSupport.h"
#include "platform/PropertyList.h"
#include "engine/removal-dock/DockChanger.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <atomic>

namespace purgo {
namespace {

/// The preferences tool done in-process, with a chosen outcome of the export.
class ScriptedDockDefaults final : public DockDefaultsTasks
{
public:
    // Both outcomes leave the caller without a Dock dictionary: fails writes no file and answers
    // false, writesAList writes a file whose content is unusable.
    enum class Export { fails, writesAList };

    explicit ScriptedDockDefaults(Export outcome) : m_outcome(outcome) {}
    void exportDockDefaults(const QString &path, std::function<void(bool)> completion) override
    {
        bool ok = false;
        switch (m_outcome) {
        case Export::fails:
            break;
        case Export::writesAList:
            // The result is a well-formed property list with an array at the top. When the write
            // succeeds the answer is true, so only a look at the content can tell the caller that
            // the save is no Dock state.
            ok = bool(platform::PropertyList::writeFile(path, QVariantList{QStringLiteral("not a Dock")},
                                                        platform::PropertyList::Format::Binary));
            break;
        }
        completion(ok);
        // Counted after completion has returned, so a test that sees 1 here knows that everything
        // the completion does directly is finished.
        exportsAnswered = exportsAnswered + 1;
    }
    void importDockDefaults(const QString &, std::function<void(bool)> completion) override
    {
        imports = imports + 1;
        completion(true);
    }
    // Atomic because the test thread polls the counters while the answers may be given on another
    // thread.
    std::atomic<int> exportsAnswered = 0;
    std::atomic<int> imports = 0;

private:
    const Export m_outcome;
};

// The path sits two dictionaries deep, under tile-data and then file-data. Tests compare whole
// maps, so a tile that loses any of these keys on the way through the tool shows up as a
// difference.
QVariantMap dockTile(const QString &logicalPath)
{
    return {{QStringLiteral("tile-data"),
             QVariantMap{{QStringLiteral("file-data"), QVariantMap{{QStringLiteral("_CFURLString"), logicalPath},
                                                                   {QStringLiteral("_CFURLStringType"), 0}}}}},
            {QStringLiteral("tile-type"), QStringLiteral("file-tile")}};
}

class HRDockBarActionPerformerTest : public test::LogFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since home() and root() are used from the next line on.
        test::LogFixture::SetUp();
        QDir().mkpath(home() + QStringLiteral("/Library/Preferences"));
        // The scripts and the tools they call see the same tree.
        m_oldHome = qgetenv("HOME");
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing; TearDown relies on that difference.
        m_oldRoot = qgetenv("PURGO_ROOT");
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("PURGO_ROOT", QFile::encodeName(root()));
        test::useRestoreTaskStandIns();
        test::writeRestoreLaunchScript(bundlePath());
        // With an empty list no Dock process of the machine running the tests is reported to
        // DockChanger.
        DockChanger::setRunningDocksSource([] { return QList<RunningDock>{}; });
    }
    void TearDown() override
    {
        // The source and the default tasks are set through static functions, so what one test
        // installed would still be there for the next one unless it is cleared here.
        DockChanger::setRunningDocksSource({});
        DockChanger::setDefaultTasks({});
        qputenv("HOME", m_oldHome);
        if (m_oldRoot.isNull())
            qunsetenv("PURGO_ROOT");
        else
            qputenv("PURGO_ROOT", m_oldRoot);
        test::LogFixture::TearDown();
    }

    // A failed ASSERT_TRUE leaves only this helper and not the calling test; it also requires the
    // function to return void.
    static void writeDock(const QVariantMap &dock, const QString &path = DockChanger::pathToDockPlist())
    {
        ASSERT_TRUE(platform::PropertyList::writeFile(path, dock, platform::PropertyList::Format::Binary));
    }
    static QVariantMap readPlist(const QString &path)
    {
        const auto value = platform::PropertyList::readFile(path);
        // A file that cannot be read and one without a dictionary at the top both give an empty
        // map, so comparing with a filled state fails cleanly instead of dereferencing nothing.
        return value ? value->toMap() : QVariantMap{};
    }

    /// The backups that the Dock-state logs written so far point at, in the order written.
    QStringList loggedDockStates() const
    {
        flushLogs();
        QList<QUrl> files;
        for (const QString &name : logFiles())
            files << QUrl::fromLocalFile(QDir(logFolder()).filePath(name));
        QStringList paths;
        for (const HRDecodedRemoveLog &log : HRRemoveLogDecoderImpl().decode(files)) {
            for (const HRCustomChange &change : log.customChanges.value_or(QList<HRCustomChange>{})) {
                // Other kinds of custom change, and Dock entries without a path, are passed over,
                // so the size of the result counts only states that can be read back.
                if (change.type == HRCustomLogType::dockState().rawValue() && change.path)
                    paths << *change.path;
            }
        }
        return paths;
    }

    /// Chooses the row's menu entry and waits for the new Dock-state log.
    void undoAndWait(const HRCustomLogPtr &log, int logsAfter)
    {
        const auto model = HRCustomLogViewModelImpl::create(log);
        const auto performer = HRCustomActionPerformersFactory::performer(model, {});
        // The factory returns a general performer; the cast proves that a Dock-state log is
        // matched with the Dock performer.
        ASSERT_TRUE(std::dynamic_pointer_cast<HRDockBarActionPerformer>(performer));
        const std::optional<HRContextMenuItem> entry = performer->menu();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->title, QStringLiteral("Restore"));
        EXPECT_EQ(entry->actionName, QStringLiteral("restore"));
        entry->action();
        // The count must match exactly, so an undo that logged twice would end in a timeout.
        // Callers read the Dock file straight afterwards and so depend on the entry appearing no
        // earlier than the restored state. The performer stays alive for the whole wait.
        ASSERT_TRUE(test::waitUntil([&] { return loggedDockStates().size() == logsAfter; }, 60000));
    }

    QByteArray m_oldHome;
    QByteArray m_oldRoot;
};

// The Dock starts as second with first in the backup. After one undo the Dock is first and entry 0
// holds second; after undoing that entry the Dock is second again and entry 1 holds first.
TEST_F(HRDockBarActionPerformerTest, UndoingTwiceReturnsToTheStateBeforeTheFirstUndo)
{
    const QVariantMap first{{QStringLiteral("persistent-apps"), QVariantList{dockTile(QStringLiteral("/Applications/Mail.app")),
                                                                             dockTile(QStringLiteral("/Applications/Notes.app"))}},
                            {QStringLiteral("tilesize"), qint64(48)}};
    // Differs from the first state in its tiles, in tilesize (64 against 48) and in a key the
    // first lacks. Merging the logged state into the present one would leave orientation behind
    // and fail the whole-map comparison.
    const QVariantMap second{{QStringLiteral("persistent-apps"), QVariantList{dockTile(QStringLiteral("/Applications/Mail.app"))}},
                             {QStringLiteral("tilesize"), qint64(64)},
                             {QStringLiteral("orientation"), QStringLiteral("left")}};
    // The logged backup's name reaches the preferences tool as one argument, never as code.
    const QString loggedBackup = logFolder() + QStringLiteral("/DockBackups/first \"$(touch pwned)\" `id`.plist");
    QDir().mkpath(logFolder() + QStringLiteral("/DockBackups"));
    writeDock(first, loggedBackup);
    writeDock(second);

    const HRCustomLogPtr firstLog = HRDockStateLog::create(loggedBackup);
    undoAndWait(firstLog, 1);
    EXPECT_EQ(readPlist(DockChanger::pathToDockPlist()), first);
    // The state before the undo was saved and logged.
    const QString savedSecond = loggedDockStates().at(0);
    // The save needs a file of its own: written over the logged backup, it would destroy the state
    // being restored.
    EXPECT_NE(savedSecond, loggedBackup);
    EXPECT_EQ(readPlist(savedSecond), second);

    // The new entry, read back from its log, undoes the undo.
    const QList<HRCustomLogPtr> records = HRCustomLogBuilder::buildCustomLogs(
        {HRCustomChange{HRCustomLogType::dockState().rawValue(), QString(), savedSecond, std::nullopt}});
    // Fatal, because at(0) on an empty list must not be reached.
    ASSERT_EQ(records.size(), 1);
    undoAndWait(records.at(0), 2);
    EXPECT_EQ(readPlist(DockChanger::pathToDockPlist()), second);
    EXPECT_EQ(readPlist(loggedDockStates().at(1)), first);
}

TEST_F(HRDockBarActionPerformerTest, WithoutAUsableSaveOfThePresentDockNothingChanges)
{
    // One tile here against none in the logged state, so an import that went ahead would be
    // visible in the Dock file.
    const QVariantMap present{{QStringLiteral("persistent-apps"), QVariantList{dockTile(QStringLiteral("/Applications/Mail.app"))}}};
    const QVariantMap logged{{QStringLiteral("persistent-apps"), QVariantList{}}};
    const QString loggedBackup = root() + QStringLiteral("/logged.plist");
    writeDock(logged, loggedBackup);

    struct Row
    {
        const char *name;
        ScriptedDockDefaults::Export outcome;
    };
    const Row rows[] = {
        {"the export fails", ScriptedDockDefaults::Export::fails},
        {"the export writes no dictionary", ScriptedDockDefaults::Export::writesAList},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        writeDock(present);
        auto tasks = std::make_shared<ScriptedDockDefaults>(row.outcome);
        DockChanger::setDefaultTasks(tasks);
        auto performer = std::make_shared<HRDockBarActionPerformer>(HRDockStateLog::create(loggedBackup));
        performer->restore();
        ASSERT_TRUE(test::waitUntil([&] { return tasks->exportsAnswered == 1; }));
        ASSERT_TRUE(performer->dockChanger());
        // Whatever the export's answer started has reached the editor's queue by now.
        EXPECT_TRUE(performer->dockChanger()->removeQueue().sync([] {}));
        EXPECT_EQ(tasks->imports.load(), 0);
        EXPECT_EQ(readPlist(DockChanger::pathToDockPlist()), present);
        EXPECT_TRUE(loggedDockStates().isEmpty());
    }

    // A record without a file to restore from starts nothing.
    auto tasks = std::make_shared<ScriptedDockDefaults>(ScriptedDockDefaults::Export::fails);
    DockChanger::setDefaultTasks(tasks);
    // The address is not a local file, so there is no path to import from.
    auto remote = std::make_shared<HRDockBarActionPerformer>(
        std::make_shared<HRDockStateLog>(QUrl(QStringLiteral("https://example.invalid/dock.plist"))));
    remote->restore();
    // No changer exists after restore(), which shows that it stops before any export is asked for.
    // The menu entry is offered all the same, so the refusal lies in restore() and not in the
    // menu.
    EXPECT_FALSE(remote->dockChanger());
    EXPECT_TRUE(remote->menu());
    EXPECT_EQ(tasks->exportsAnswered.load(), 0);
}

} // namespace
} // namespace purgo
