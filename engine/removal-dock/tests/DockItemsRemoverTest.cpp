// The Dock-icon step of a removal on a manual clock: the backup, the delays between write-back,
// check and retry, the restore, and one completion in every outcome.
#include "engine/removal-dock/DockItemsRemover.h"
#include "engine/removal-dock/tests/DockTestSupport.h"

#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "engine/removal-tasks/ScriptObjects.h"
#include "foundation/utilities/AppErrors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <mutex>

using namespace purgo;
using namespace purgo::test;

namespace {

/// A Dock-icon item that records the outcome it is told.
class FakeDockIconItem final : public UnifiedRemoveDocIconItem
{
public:
    explicit FakeDockIconItem(QString path) : m_path(std::move(path)) {}
    void removeItemWithListener(const UnifiedRemoveItemListenerPtr &) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &error) override
    {
        // Outcomes are appended and read under this lock, so the result may be told on a different
        // thread from the one that checks it.
        std::lock_guard guard(m_lock);
        outcomes.append({completed, error});
    }
    [[nodiscard]] QSet<QString> unifiedRemoveItemPaths() const override { return {}; }
    [[nodiscard]] QString getUnifiedRemoveDocIconItemAppPath() const override { return m_path; }

    std::mutex m_lock;
    QList<std::pair<bool, std::optional<platform::Error>>> outcomes;

private:
    QString m_path;
};

class RecordingListener final : public UnifiedRemoverProgressListener
{
public:
    void ondidRemoveItems(const QList<UnifiedRemoveItemPtr> &items) override
    {
        // The batches list has no lock of its own; this expectation of the main thread is what
        // makes plain access to it enough.
        EXPECT_TRUE(platform::isMainThread());
        batches.append(items);
    }
    QList<QList<UnifiedRemoveItemPtr>> batches;
};

class DockItemsRemoverTest : public DockFixture
{
protected:
    void SetUp() override
    {
        DockFixture::SetUp();
        // The fake calls this hook only after an import that succeeded in writing the file, and
        // before it answers the remover. A failed import therefore leaves no time here, and tests
        // of failure count m_tasks->imports instead.
        m_tasks->afterImport = [this](int number) {
            // The lock stays held while m_onImport runs, so a hook must not call importTimes():
            // the mutex is not recursive.
            std::lock_guard guard(m_timesLock);
            m_importTimes.append(m_clock->monotonicNow());
            if (m_onImport)
                m_onImport(number);
        };
    }
    void TearDown() override
    {
        // Timers still waiting are dropped first, so that none fires into a fixture already taken
        // down.
        m_clock->cancelAllTimers();
        DockFixture::TearDown();
    }

    // Removers made in one test share the clock, the fake tasks and the backup path, so the import
    // and export counters add up over them.
    std::shared_ptr<DockItemsRemover> makeRemover()
    {
        const QString backup = path("Removed/DockBackups/backup.plist");
        return std::make_shared<DockItemsRemover>([backup] { return std::optional<QString>(backup); }, m_clock, m_tasks);
    }

    /// Runs the event loop; while a timer waits, moves the clock on by half a second at a time, so
    /// every timer fires exactly at its deadline. True when `done` became true.
    bool drive(const std::function<bool()> &done)
    {
        // The limit is in real time, because the manual clock stands still whenever no timer waits
        // and could not end a hung test.
        QElapsedTimer wall;
        wall.start();
        while (!done()) {
            if (wall.elapsed() > 20000)
                return false;
            // Events already queued are handled before the clock moves, so a step that starts the
            // next timer does so at the current reading and not half a second later.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Without a waiting timer the work is elsewhere, for instance in an event still to
            // come. Only real time passes then, which keeps the recorded import times independent
            // of the machine's speed.
            if (m_clock->pendingTimerCount() > 0)
                m_clock->advance(500);
            else
                QThread::msleep(1);
        }
        return true;
    }

    struct Run
    {
        int completions = 0;
        bool onMain = false;
    };
    /// Backs up, removes the icons, and waits for the completion (then a while longer to see
    /// that no second one follows).
    Run run(const std::shared_ptr<DockItemsRemover> &remover, const std::shared_ptr<RecordingListener> &listener = {})
    {
        Run result;
        bool backedUp = false;
        remover->createBackup([&] { backedUp = true; });
        // The removal is started only once the backup has answered, be it with success or failure;
        // a failed backup still sets backedUp.
        EXPECT_TRUE(waitUntil([&] { return backedUp; }));
        remover->removeDockIcons(
            [&] {
                ++result.completions;
                result.onMain = platform::isMainThread();
            },
            listener);
        EXPECT_TRUE(drive([&] { return result.completions > 0; }));
        // Twenty seconds of clock time go well past the longest expected sequence, whose last
        // import comes at 7000. A stray retry or second completion would show up here in the
        // counters. The short sleep between the two event passes lets another thread post a late
        // call.
        m_clock->advance(20000);
        QCoreApplication::processEvents();
        QThread::msleep(20);
        QCoreApplication::processEvents();
        return result;
    }

    [[nodiscard]] QList<qint64> importTimes()
    {
        std::lock_guard guard(m_timesLock);
        return m_importTimes;
    }

    static bool wasRemoved(const std::shared_ptr<FakeDockIconItem> &item)
    {
        // Exactly one outcome is required, so an item that is told twice fails here even if both
        // say removed.
        std::lock_guard guard(item->m_lock);
        return item->outcomes.size() == 1 && item->outcomes.first().first && !item->outcomes.first().second;
    }
    static bool wasNotRemoved(const std::shared_ptr<FakeDockIconItem> &item)
    {
        // Again exactly one outcome, and it must carry the error: a bare false without the code
        // and domain does not pass.
        std::lock_guard guard(item->m_lock);
        return item->outcomes.size() == 1 && !item->outcomes.first().first && item->outcomes.first().second
               && item->outcomes.first().second->code() == ErrorExtra::dockIconWasNotRemovedErrorCode
               && item->outcomes.first().second->domain() == "com.quillory.error";
    }

    // One clock serves a whole test and is never set back, so a second run in the same test starts
    // at a later reading.
    const std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    std::mutex m_timesLock;
    QList<qint64> m_importTimes;
    std::function<void(int)> m_onImport;
};

TEST_F(DockItemsRemoverTest, TheIconLeavesAfterThreeSecondsAndOneCheck)
{
    // The second key stands for settings that have nothing to do with tiles; it must come through
    // the write-back unchanged.
    writeDock({{"persistent-apps", QVariantList{appTile("/Applications/Mail.app"), appTile("/Applications/Notes.app")}},
               {"other", "kept"}});
    // The item holds the path below the test root while the tile stores the logical one, so the
    // remover has to match the two forms.
    const auto mail = std::make_shared<FakeDockIconItem>(physical("/Applications/Mail.app"));
    auto remover = makeRemover();
    remover->addDockItems({mail});
    ASSERT_TRUE(remover->hasDockItems());
    auto listener = std::make_shared<RecordingListener>();
    const Run result = run(remover, listener);

    EXPECT_EQ(result.completions, 1);
    EXPECT_TRUE(result.onMain);
    // A single entry means the first write-back came 3000 ms after the start and the check that
    // followed asked for no retry.
    EXPECT_EQ(importTimes(), QList<qint64>{3000});
    EXPECT_EQ(remover->backupFilePath(), path("Removed/DockBackups/backup.plist"));
    EXPECT_TRUE(wasRemoved(mail));
    EXPECT_EQ(remover->removedItems(), QList<UnifiedRemoveItemPtr>{mail});
    EXPECT_TRUE(remover->notRemovedInfo().isEmpty());
    ASSERT_EQ(listener->batches.size(), 1);
    EXPECT_EQ(listener->batches.first(), QList<UnifiedRemoveItemPtr>{mail});
    EXPECT_EQ(readDock(), (QVariantMap{{"persistent-apps", QVariantList{appTile("/Applications/Notes.app")}},
                                       {"other", "kept"}}));

    // The relaunch goes to the editor once, with the kill script for a Dock that refuses.
    DockChanger::setRunningDocksSource([] { return QList<RunningDock>{{"Dock", [] { return false; }}}; });
    // The fake Dock answers false when asked to quit, so one script must land in this compound.
    // The flag is checked without running the event loop, so the completion has to come before
    // relaunchDockIfNeeded returns.
    CompoundBashScript delayed;
    bool relaunched = false;
    remover->relaunchDockIfNeeded(delayed, [&] { relaunched = true; });
    EXPECT_TRUE(relaunched);
    EXPECT_EQ(delayed.scripts().size(), 1);
}

// Runs each row on the same fixture with a new remover and compares the import times, counted from
// the row's start, with the expected ones. A first write-back falls at 3000, a retry at 6000 and a
// restore, which is an import too, at 7000. The number of imports thus tells which steps were
// taken.
TEST_F(DockItemsRemoverTest, OutcomesOfTheCheckFollowTheirTimeline)
{
    const QVariant mail = appTile("/Applications/Mail.app");
    const QVariant notes = appTile("/Applications/Notes.app");
    struct Row
    {
        const char *name;
        QVariantMap dock;
        QStringList items;
        std::function<void(int)> onImport; // plays another writer of the Dock
        // Milliseconds from the row's start, one entry for each import that succeeded.
        QList<qint64> imports;
        QList<bool> removed; // per item
        bool restored;
    };
    const auto persistent = [](QVariantList tiles, QVariantList recent = {}) {
        return QVariantMap{{"persistent-apps", tiles}, {"recent-apps", recent}};
    };
    const QString dockPath = dockFile();
    const Row rows[] = {
        {"application in both lists: leaves both at the first write", persistent({mail, notes}, {mail}),
         {"/Applications/Mail.app"}, {}, {3000}, {true}, false},
        {"a tile that comes back after each write: retried, then reported", persistent({mail, notes}),
         {"/Applications/Mail.app"},
         [dockPath](int) {
             // This runs before the import answers, so the check already finds the Mail tile back
             // in recent-apps. It happens after both 3000 and 6000, and with no third import the
             // Dock is not restored.
             auto dock = *platform::PropertyList::readDictionaryFile(dockPath);
             dock.insert("recent-apps", QVariantList{appTile("/Applications/Mail.app")});
             (void)platform::PropertyList::writeFile(dockPath, dock, platform::PropertyList::Format::Binary);
         },
         {3000, 6000}, {false}, false},
        {"one of two applications without a tile: removed at once", persistent({mail, notes}),
         {"/Applications/Mail.app", "/Applications/Gone.app"}, {}, {3000}, {true, true}, false},
        {"an application launched meanwhile: restored after the retry", persistent({mail, notes}),
         {"/Applications/Mail.app"},
         // The running application's tile comes back after each write-back (not after the restore).
         [dockPath, count = std::make_shared<int>(0)](int) {
             // The count sits behind a shared pointer because std::function copies the lambda, and
             // the copies must share one number. Imports 1 and 2 get the Maps tile added; import
             // 3, the restore, is left alone so that the file can equal the original again.
             if (++*count > 2)
                 return;
             auto dock = *platform::PropertyList::readDictionaryFile(dockPath);
             dock.insert("recent-apps", QVariantList{appTile("/Applications/Maps.app")});
             (void)platform::PropertyList::writeFile(dockPath, dock, platform::PropertyList::Format::Binary);
         },
         {3000, 6000, 7000}, {false}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard guard(m_timesLock);
            // Times of the row before would otherwise stand in front of this row's.
            m_importTimes.clear();
        }
        m_clock->cancelAllTimers();
        // Each run ends by moving the clock on 20000 ms, so later rows begin far from zero. With a
        // start of 30000, an import at 33000 counts as 3000.
        const qint64 start = m_clock->monotonicNow();
        // An empty function is assigned too, which stops the hook of the previous row from acting.
        m_onImport = row.onImport;
        writeDock(row.dock);
        auto remover = makeRemover();
        QList<std::shared_ptr<FakeDockIconItem>> items;
        QList<UnifiedRemoveDocIconItemPtr> handed;
        for (const QString &item : row.items) {
            // The concrete items are kept to read their outcomes, while the remover gets the same
            // objects through the interface. The order matches row.items and row.removed, which
            // are looked up by the same index below.
            items.append(std::make_shared<FakeDockIconItem>(physical(item)));
            handed.append(items.last());
        }
        remover->addDockItems(handed);
        const Run result = run(remover);
        EXPECT_EQ(result.completions, 1);
        QList<qint64> times;
        for (const qint64 t : importTimes())
            times.append(t - start);
        EXPECT_EQ(times, row.imports);
        for (qsizetype i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(row.items.at(i).toStdString());
            EXPECT_TRUE(row.removed.at(i) ? wasRemoved(items.at(i)) : wasNotRemoved(items.at(i)));
        }
        EXPECT_EQ(remover->notRemovedInfo().size(), row.removed.count(false));
        if (row.restored) {
            // The whole dictionary is compared, so the added Maps tile must be gone and the Mail
            // tile back.
            EXPECT_EQ(readDock(), row.dock);
        }
    }
}

TEST_F(DockItemsRemoverTest, WithoutABackupTheDockStaysAndNoIconCountsAsRemoved)
{
    const QVariantMap dock{{"persistent-apps", QVariantList{appTile("/Applications/Mail.app")}}};
    writeDock(dock);
    // The fake answers false and writes no file. The remover must still finish its backup call,
    // yet report no backup path and then leave the Dock without a single import.
    m_tasks->failExport = true;
    const auto mail = std::make_shared<FakeDockIconItem>(physical("/Applications/Mail.app"));
    auto remover = makeRemover();
    remover->addDockItems({mail});
    auto listener = std::make_shared<RecordingListener>();
    const Run result = run(remover, listener);
    EXPECT_EQ(result.completions, 1);
    EXPECT_FALSE(remover->backupFilePath().has_value());
    EXPECT_TRUE(wasNotRemoved(mail));
    EXPECT_EQ(remover->notRemovedInfo().size(), 1);
    EXPECT_TRUE(listener->batches.isEmpty());
    EXPECT_EQ(m_tasks->imports, 0);
    EXPECT_EQ(readDock(), dock);
}

TEST_F(DockItemsRemoverTest, TilesAlreadyGoneOrAFailedWriteBackEndWithoutARetry)
{
    // Neither tile matches Mail, and the one without a path must not be mistaken for it. With
    // nothing to drop, the icon counts as removed and no import is made.
    writeDock({{"persistent-apps", QVariantList{appTile("/Applications/Notes.app"), pathlessTile()}}});
    const auto mail = std::make_shared<FakeDockIconItem>(physical("/Applications/Mail.app"));
    auto gone = makeRemover();
    gone->addDockItems({mail});
    EXPECT_EQ(run(gone).completions, 1);
    EXPECT_TRUE(wasRemoved(mail));
    EXPECT_EQ(m_tasks->imports, 0);

    writeDock({{"persistent-apps", QVariantList{appTile("/Applications/Mail.app")}}});
    m_tasks->failImport = true;
    const auto again = std::make_shared<FakeDockIconItem>(physical("/Applications/Mail.app"));
    auto failing = makeRemover();
    failing->addDockItems({again});
    EXPECT_EQ(run(failing).completions, 1);
    EXPECT_TRUE(wasNotRemoved(again));
    // The fake counts an import before it fails, and the first half made none, so this one is the
    // failed write-back itself. The extra clock time in run() would have exposed a retry.
    EXPECT_EQ(m_tasks->imports, 1); // no retry and no restore
}

TEST_F(DockItemsRemoverTest, WithoutItemsNoBackupIsMade)
{
    writeDock({{"persistent-apps", QVariantList{appTile("/Applications/Mail.app")}}});
    auto remover = makeRemover();
    remover->addDockItems({});
    EXPECT_FALSE(remover->hasDockItems());
    bool done = false;
    remover->createBackup([&] { done = true; });
    // The flag is read without running the event loop: with no items the completion must be called
    // before createBackup returns.
    EXPECT_TRUE(done);
    EXPECT_EQ(m_tasks->exports, 0);
    EXPECT_FALSE(remover->backupFilePath().has_value());
}

} // namespace
