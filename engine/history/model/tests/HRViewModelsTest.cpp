// The history's view models: each item's derived values per status (a table), who is told of a
// selection and in which order, status changes from the restore queue, custom records that go
// away, the factory, a session's tri-state selection, the selection counter after a partial
// restore and after a cleared day, the scanning result's sessions and their removal, and the
// statuses that size the status column.
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/model/HRCustomLogs.h"
#include "engine/history/model/HRLogsScanner.h"
#include "engine/history/model/HRSelectionCounter.h"
#include "engine/history/model/HRViewModels.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <QtCore/QThread>
#include <atomic>
#include <thread>
#include <vector>

namespace purgo {
namespace {

using Reason = HRRestorationNotAvailableReason;
using StatusError = HRRemovalLogStatusError;

// The Trash URL is the same for every item made here, so tests tell items apart by the original
// path. The status is set before a view model exists; later changes go through updateStatus, which
// the models follow.
HRRemovalLogPtr fileItem(const QString &original, const HRRemovalLogStatus &status, quint64 size = 10)
{
    auto item = std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(original),
                                                   QUrl::fromLocalFile(QStringLiteral("/Users/ann/.Trash/x")), size);
    item->setStatus(status);
    return item;
}

/// Records what it is told, with a shared sequence to check the order of listeners.
class RecordingListener final : public HRRemovalLogSessionListener
{
public:
    // The sequence is borrowed, not owned: the test's list has to outlive the listener. Listeners
    // given the same list write into one history, which is what shows their relative order.
    RecordingListener(QStringList *sequence, QString name) : m_sequence(sequence), m_name(std::move(name)) {}
    void selectionChanged(bool selected) override { *m_sequence << m_name + (selected ? QStringLiteral(":on") : QStringLiteral(":off")); }
    // Item changes are counted apart and stay out of the sequence, so the order checks see
    // selections only. The fields are atomic because a notification could arrive on a thread other
    // than the one that reads them.
    void itemChanged() override
    {
        ++changes;
        mainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    // A model asks its session listener for the ID whenever it needs it, so a test changes the
    // model's answer by changing id or by dropping the listener.
    [[nodiscard]] std::optional<qint64> uniqueID() const override { return id; }

    std::optional<qint64> id = 4;
    std::atomic_int changes = 0;
    std::atomic_bool mainThread = false;

private:
    QStringList *m_sequence;
    QString m_name;
};

class SessionRecorder final : public HRRemovalLogSessionViewModelListener
{
public:
    // Keeps the states in the order they arrive, so repeated states and missing notifications both
    // show.
    void sessionSelectionChanged(const HRRemovalLogSessionViewModelPtr &, int state) override { states << state; }
    QList<int> states;
};

class CountRecorder final : public HRSessionsSelectionCounterListener
{
public:
    void selectionCountChanged(HRSessionViewModelSelectionCounter &) override { ++calls; }
    int calls = 0;
};

class HRViewModelsTest : public test::LogFixture
{
protected:
    /// A session of `statuses`' file items, ID `id`.
    /// A session of `statuses`' file items, ID `id`; kept alive by the fixture (view models
    /// hold their sessions weakly).
    HRRemovalLogSessionPtr session(qint64 id, const QList<HRRemovalLogStatus> &statuses)
    {
        // The paths carry the session's ID and the item's index and so stay distinct: the second
        // item of session 1 is /Users/ann/Documents/f1-1.
        QList<HRLogItemPtr> items;
        for (qsizetype i = 0; i < statuses.size(); ++i)
            items << fileItem(QStringLiteral("/Users/ann/Documents/f%1-%2").arg(id).arg(i), statuses.at(i));
        m_sessions << std::make_shared<HRRemovalLogSessionImpl>(test::fixedMoment(int(id)),
                                                                QUrl::fromLocalFile(QStringLiteral("/l/%1.log").arg(id)), items, id, true);
        return m_sessions.last();
    }
    QList<HRRemovalLogSessionPtr> m_sessions;
    static HRRemovalLogViewModelPtr file(const HRRemovalLogSessionViewModelPtr &session, qsizetype i)
    {
        // The cast gives null for a custom record, and the callers use the result at once, so i
        // has to be the index of a file item.
        return std::dynamic_pointer_cast<HRRemovalLogViewModel>(session->logs().at(i));
    }
};

TEST_F(HRViewModelsTest, DerivedValuesOfAFileItemPerStatus)
{
    struct Row
    {
        const char *name;
        HRRemovalLogStatus status;
        bool restorable;
        bool available;
        const char *statusText;
    };
    // Available and restorable are separate. An undefined status is available but cannot be
    // selected, a failed restore stays selectable for another try, and only the two "not
    // available" rows turn both off.
    const Row rows[] = {
        {"undefined", HRRemovalLogStatus::undefined(), false, true, ""},
        {"can be restored", HRRemovalLogStatus::canBeRestored(), true, true, ""},
        {"restored", HRRemovalLogStatus::restored(), false, true, "Restored"},
        {"failed restore", HRRemovalLogStatus::restorationCompletedWithError(StatusError::permissionDenied), true, true, ""},
        {"failed restore, undefined", HRRemovalLogStatus::restorationCompletedWithError(StatusError::undefined), true, true, ""},
        {"not available", HRRemovalLogStatus::restorationNotAvailable(Reason::sourceNotAvailable), false, false, "Not Restorable"},
        {"destination used", HRRemovalLogStatus::restorationNotAvailable(Reason::destinationUsed), false, false, "Not Restorable"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The path lies under the fixture's home, which is what lets the title start with "~".
        const auto model = HRRemovalLogViewModelImpl::create(fileItem(home() + QStringLiteral("/Downloads/a.zip"), row.status, 77));
        EXPECT_EQ(model->isRestorable(), row.restorable);
        EXPECT_EQ(model->isAvailable(), row.available);
        EXPECT_EQ(model->isActive(), row.restorable || row.available);
        EXPECT_EQ(model->statusText(), QString::fromUtf8(row.statusText));
        EXPECT_EQ(model->title(), QStringLiteral("~/Downloads/a.zip"));
        EXPECT_EQ(model->size(), 77u);
        EXPECT_TRUE(model->isFileLog());
        // Selecting an item that cannot be restored is ignored without an error, so selected()
        // ends up equal to restorable.
        model->setSelected(true);
        EXPECT_EQ(model->selected(), row.restorable);
    }
}

TEST_F(HRViewModelsTest, SelectingTellsTheCellThenTheSessionOnlyOnAChange)
{
    const HRRemovalLogPtr item = fileItem(QStringLiteral("/a"), HRRemovalLogStatus::canBeRestored());
    const auto model = HRRemovalLogViewModelImpl::create(item);
    QStringList sequence;
    auto cell = std::make_shared<RecordingListener>(&sequence, QStringLiteral("cell"));
    auto session = std::make_shared<RecordingListener>(&sequence, QStringLiteral("session"));
    model->setViewListener(cell);
    model->setSessionListener(session);
    model->setSelected(true);
    // Selecting again what is already selected must tell nobody: three calls give two changes, and
    // two listeners make four entries.
    model->setSelected(true);
    model->setSelected(false);
    EXPECT_EQ(sequence, (QStringList{"cell:on", "session:on", "cell:off", "session:off"}));
    EXPECT_EQ(model->sessionID(), 4);
    // The ID is not cached in the model: once the listener has none, the model has none.
    session->id = std::nullopt;
    EXPECT_EQ(model->sessionID(), std::nullopt);
    // This drops the last strong reference. The model does not keep its session listener alive and
    // answers with no ID afterwards.
    session.reset();
    EXPECT_EQ(model->sessionID(), std::nullopt);

    // deselect works whatever the status is; it tells only when something was selected.
    sequence.clear();
    // The session listener is gone by now, so from here on only the cell adds to the sequence.
    model->setSelected(true);
    // The item loses its restorability while it is selected. deselect still has to clear the
    // selection, or a restored item would remain marked.
    item->updateStatus(HRRemovalLogStatus::restored());
    EXPECT_FALSE(model->isRestorable());
    model->deselect();
    model->deselect();
    EXPECT_EQ(sequence, (QStringList{"cell:on", "cell:off"}));
    EXPECT_FALSE(model->selected());
}

TEST_F(HRViewModelsTest, StatusChangesFromAnotherThreadAreCopiedSilently)
{
    const HRRemovalLogPtr item = fileItem(QStringLiteral("/a"), HRRemovalLogStatus::canBeRestored());
    const auto model = HRRemovalLogViewModelImpl::create(item);
    QStringList sequence;
    auto cell = std::make_shared<RecordingListener>(&sequence, QStringLiteral("cell"));
    model->setViewListener(cell);

    std::atomic_bool stop = false;
    // The values read are thrown away; what counts is that the getters run while the writer
    // changes the status. The accesses overlap so that a thread checker or a crash can reveal a
    // data race.
    std::thread reader([&] {
        while (!stop) {
            (void)model->status();
            (void)model->originalUrl();
            (void)model->trashUrl();
        }
    });
    std::thread writer([&] {
        // Odd steps set restored and even ones canBeRestored. The closing call outside the loop
        // fixes the last status whatever the number of steps is.
        for (int i = 0; i < 2000; ++i)
            item->updateStatus(i % 2 ? HRRemovalLogStatus::restored() : HRRemovalLogStatus::canBeRestored());
        item->updateStatus(HRRemovalLogStatus::restored());
    });
    // The writer is joined first so that the reader keeps running through all of its changes. Both
    // joins come before the checks, which makes the final status certain; a std::thread destroyed
    // without a join would end the program.
    writer.join();
    stop = true;
    reader.join();
    EXPECT_EQ(model->status(), HRRemovalLogStatus::restored());
    // The status is taken over without telling the cell, unlike the custom record's model in the
    // next test.
    EXPECT_EQ(cell->changes, 0);
    EXPECT_TRUE(sequence.isEmpty());

    // Another item's change is not copied.
    const HRRemovalLogPtr other = fileItem(QStringLiteral("/b"), HRRemovalLogStatus::canBeRestored());
    // The other item is still restorable, so a model that copied from any sender would switch from
    // restored back to canBeRestored.
    model->logItemDidChangeStatus(other);
    EXPECT_EQ(model->status(), HRRemovalLogStatus::restored());
}

TEST_F(HRViewModelsTest, ACustomRecordsModelTellsItsCellOnTheMainQueueAndReadsQuestionMarksOnceGone)
{
    // The pointer is not const because the test drops it later. The model holds the record weakly,
    // so this variable is what keeps it alive.
    std::shared_ptr<HRCustomLog> dock = HRDockStateLog::create(QStringLiteral("/Users/ann/DockBackups/1.plist"));
    const auto model = HRCustomLogViewModelImpl::create(dock);
    EXPECT_EQ(model->title(), QStringLiteral("Dock bar icons"));
    EXPECT_EQ(model->statusText(), QString());
    EXPECT_EQ(model->status(), HRRemovalLogStatus::customStatus());
    EXPECT_EQ(model->originalUrl(), QUrl::fromLocalFile(QStringLiteral("/Users/ann/DockBackups/1.plist")));
    EXPECT_FALSE(model->isActive());
    // A custom record is not active and cannot be restored here, so the selection is refused just
    // as for a restored file.
    model->setSelected(true);
    EXPECT_FALSE(model->selected());
    EXPECT_EQ(model->size(), 0u);

    QStringList sequence;
    auto cell = std::make_shared<RecordingListener>(&sequence, QStringLiteral("cell"));
    model->setViewListener(cell);
    // The change is reported from a thread that has ended before the next line. The cell must hear
    // of it on the main thread all the same, so the call has to travel through the main queue.
    std::thread([&] { model->logItemDidChangeStatus(dock); }).join();
    // Waiting lets the main queue run; checked directly after the join, the count could still be
    // 0.
    ASSERT_TRUE(test::waitUntil([&] { return cell->changes == 1; }));
    EXPECT_TRUE(cell->mainThread);

    // With the record gone the getters must still answer: texts turn into "?" and original() into
    // null.
    dock.reset();
    EXPECT_EQ(model->title(), QStringLiteral("?"));
    EXPECT_EQ(model->statusText(), QStringLiteral("?"));
    EXPECT_FALSE(model->original());
}

TEST_F(HRViewModelsTest, TheFactoryMakesOneModelPerKnownItemAndTellsThemTheirSession)
{
    // A custom record stands between two file items, so the checks by index show both the right
    // model type and the kept order.
    QList<HRLogItemPtr> items{fileItem(QStringLiteral("/a"), HRRemovalLogStatus::canBeRestored()),
                              HRDockStateLog::create(QStringLiteral("/d.plist")),
                              fileItem(QStringLiteral("/b"), HRRemovalLogStatus::restored())};
    // The session stays in a local variable for the whole test because the view models refer to it
    // weakly.
    const auto session = std::make_shared<HRRemovalLogSessionImpl>(test::fixedMoment(), QUrl::fromLocalFile(QStringLiteral("/l.log")),
                                                                   items, 9, true);
    const auto model = HRRemovalLogViewModelFactoryImpl().makeSessionViewModel(session);
    ASSERT_EQ(model->logs().size(), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<HRRemovalLogViewModel>(model->logs()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<HRCustomLogViewModel>(model->logs()[1]));
    EXPECT_EQ(model->logs()[2]->originalUrl(), QUrl::fromLocalFile(QStringLiteral("/b")));
    for (const auto &log : model->logs())
        EXPECT_EQ(log->sessionListener()->uniqueID(), 9);
    EXPECT_EQ(model->uniqueID(), 9);
    EXPECT_EQ(model->removalDate(), test::fixedMoment());
    // A session model has no group until a group's add takes it in, as the next test shows.
    EXPECT_EQ(model->groupID(), std::nullopt);
    EXPECT_TRUE(model->hasRestorableItems());
    EXPECT_EQ(HRRemovalLogViewModelFactoryImpl::viewModel(nullptr), nullptr);
}

TEST_F(HRViewModelsTest, ASessionsSelectionStateIsNoneSomeOrAll)
{
    using S = HRRemovalLogStatus;
    // Items 0, 2 and 3 can be restored, the last one because a failed restore may be tried again.
    // Item 1 is restored already, so "all" means three here.
    const auto sessionModel = HRRemovalLogViewModelFactoryImpl().makeSessionViewModel(
        session(1, {S::canBeRestored(), S::restored(), S::canBeRestored(), S::restorationCompletedWithError(StatusError::permissionDenied)}));
    const auto noRestorable = HRRemovalLogViewModelFactoryImpl().makeSessionViewModel(session(2, {S::restored()}));
    auto group = std::make_shared<HRRemovalLogGroupViewModelImpl>(test::fixedMoment(), 0);
    // Adding gives the session the group's ID, 0 here. Selections are counted per session and
    // group, so this has to happen before anything is selected.
    group->add(sessionModel);
    group->add(noRestorable);
    EXPECT_EQ(sessionModel->groupID(), 0);
    const auto counter = HRSessionViewModelSelectionCounterImpl::create({sessionModel, noRestorable});
    auto recorder = std::make_shared<SessionRecorder>();
    // The recorder is attached before the first selection, so its list covers every change made to
    // this session below.
    sessionModel->setListener(recorder);

    // The states follow the counts: 0 of 3 selected gives 0, 1 or 2 of 3 give -1, and 3 of 3 give
    // 1.
    EXPECT_EQ(sessionModel->selectionState(), 0);
    file(sessionModel, 0)->setSelected(true);
    EXPECT_EQ(sessionModel->selectionState(), -1);
    file(sessionModel, 1)->setSelected(true); // restored: ignored
    file(sessionModel, 2)->setSelected(true);
    file(sessionModel, 3)->setSelected(true);
    EXPECT_EQ(sessionModel->selectionState(), 1);
    file(sessionModel, 2)->setSelected(false);
    // Five calls give four states. The ignored one on the restored item tells nothing, while going
    // from one to two selected tells -1 again although the state is the same.
    EXPECT_EQ(recorder->states, (QList<int>{-1, -1, 1, -1}));

    file(noRestorable, 0)->setSelected(true);
    EXPECT_FALSE(noRestorable->hasRestorableItems());
    // With nothing selectable, 0 of 0 has to read as none and not as all.
    EXPECT_EQ(noRestorable->selectionState(), 0);

    // Without a group nothing is counted.
    const auto loose = HRRemovalLogViewModelFactoryImpl().makeSessionViewModel(session(3, {S::canBeRestored()}));
    loose->setSelectionCounter(std::weak_ptr<HRSessionViewModelSelectionCounterListener>(counter));
    // The item itself does get selected; only the session's state stays at 0, because there is no
    // group to count it under.
    file(loose, 0)->setSelected(true);
    EXPECT_EQ(loose->selectionState(), 0);
}

TEST_F(HRViewModelsTest, ExpandingTellsEveryListener)
{
    class Listener final : public ExpansionStateListener
    {
    public:
        void expansionStateChanged(bool expanded) override { seen << expanded; }
        QList<bool> seen;
    };
    const auto model = HRRemovalLogViewModelFactoryImpl().makeSessionViewModel(session(1, {}));
    auto a = std::make_shared<Listener>();
    auto b = std::make_shared<Listener>();
    model->listeners().addListener(a);
    model->listeners().addListener(b);
    model->setExpanded(true);
    // Unlike a selection, setting the same expansion state again is passed on, so the listeners
    // see true twice.
    model->setExpanded(true);
    EXPECT_TRUE(model->isExpanded());
    EXPECT_EQ(a->seen, (QList<bool>{true, true}));
    EXPECT_EQ(b->seen, a->seen);
}

TEST_F(HRViewModelsTest, TheCounterAfterAPartialRestoreAndAClearedDay)
{
    using S = HRRemovalLogStatus;
    const auto first = HRRemovalLogViewModelFactoryImpl().makeSessionViewModel(
        session(0, {S::canBeRestored(), S::canBeRestored(), S::canBeRestored()}));
    const auto second = HRRemovalLogViewModelFactoryImpl().makeSessionViewModel(session(1, {S::canBeRestored()}));
    // The two sessions sit in groups with different IDs, so a count that leaks from one day to the
    // other shows in the checks below.
    auto day = std::make_shared<HRRemovalLogGroupViewModelImpl>(test::fixedMoment(), 0);
    day->add(first);
    auto otherDay = std::make_shared<HRRemovalLogGroupViewModelImpl>(test::fixedMoment(-86400), 1);
    otherDay->add(second);
    const auto counter = HRSessionViewModelSelectionCounterImpl::create({first, second});
    auto window = std::make_shared<CountRecorder>();
    counter->setListener(window);

    // The answers about a selection refer to the chosen group alone, so one is chosen before
    // anything is selected.
    counter->chooseGroup(0);
    EXPECT_FALSE(counter->hasSelectionInChosenGroup());
    file(second, 0)->setSelected(true);
    EXPECT_FALSE(counter->hasSelectionInChosenGroup()); // another day
    for (int i = 0; i < 3; ++i)
        file(first, i)->setSelected(true);
    EXPECT_TRUE(counter->hasSelectionInChosenGroup());
    EXPECT_EQ(first->selectionState(), 1);

    // Two of three restored, one failed.
    file(first, 0)->original()->updateStatus(S::restored());
    file(first, 1)->original()->updateStatus(S::restored());
    file(first, 2)->original()->updateStatus(S::restorationCompletedWithError(StatusError::permissionDenied));
    // The statuses are changed first, because the counter has to find the items' new
    // restorability. The call clears the selection of all three, the failed one included, and the
    // selectable count falls from 3 to 1.
    counter->itemsWereRestored({file(first, 0), file(first, 1), file(first, 2)});
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(file(first, i)->selected());
    EXPECT_EQ(counter->selectedCount(*first, 0), 0);
    EXPECT_EQ(counter->selectableCount(*first, 0), 1);
    EXPECT_FALSE(counter->hasSelectionInChosenGroup());
    file(first, 2)->setSelected(true); // the failed one stays selectable
    // One of one selectable item is selected, so the state is "all" although the session holds
    // three items.
    EXPECT_EQ(first->selectionState(), 1);
    EXPECT_TRUE(counter->hasSelectionInChosenGroup());

    // The other day's history is cleared: a later session with the same ID starts from zero.
    const int callsBefore = window->calls;
    // The cleared day is not the chosen one and its item is still selected. The window is told
    // exactly once, and the count of that day drops from 1 to 0.
    counter->forgetGroups({otherDay});
    EXPECT_EQ(window->calls, callsBefore + 1);
    EXPECT_EQ(counter->selectedCount(*second, 1), 0);
    // The new session reuses ID 1 but has two items. A count left over from the old session would
    // give 1 here, or report a selection once group 1 is chosen.
    const auto again = HRRemovalLogViewModelFactoryImpl().makeSessionViewModel(session(1, {S::canBeRestored(), S::canBeRestored()}));
    EXPECT_EQ(counter->selectableCount(*again, 1), 2);
    counter->chooseGroup(1);
    EXPECT_FALSE(counter->hasSelectionInChosenGroup());
    // A lower bound only: additional notifications are allowed, missing ones are not.
    EXPECT_GE(window->calls, 8);
}

TEST_F(HRViewModelsTest, AScanningResultKeepsTheLaterOfTwoSessionsWithOneID)
{
    // The first and the third session share ID 3. Only the third has an item, but the comparison
    // below goes by pointer, so it is the very object c that has to survive.
    const auto a = session(3, {});
    const auto b = session(1, {});
    const auto c = session(3, {HRRemovalLogStatus::canBeRestored()});
    const auto result = HRLogScanninResultImpl::create({a, b, c}, true);
    EXPECT_TRUE(result->needsFullDiskAccess());
    // The survivor keeps its own later place: the result is b, c and not c, b.
    EXPECT_EQ(result->sessions(), (QList<HRRemovalLogSessionPtr>{b, c}));
}

TEST_F(HRViewModelsTest, RemovingSessionsMovesTheirLogsToTheTrashAndKeepsThoseThatStayed)
{
    const QString logs = logFolder();
    // With write set to false the session points to a log that does not exist, as when somebody
    // deleted the file after the scan.
    const auto makeSession = [&](qint64 id, const QString &name, bool write) {
        const QString path = logs + QLatin1Char('/') + name;
        if (write)
            test::writeFile(path, "{}");
        return std::make_shared<HRRemovalLogSessionImpl>(test::fixedMoment(), QUrl::fromLocalFile(path), QList<HRLogItemPtr>{}, id, true);
    };
    const auto moved = makeSession(0, QStringLiteral("a.log"), true);
    const auto missing = makeSession(1, QStringLiteral("gone.log"), false);
    const auto kept = makeSession(2, QStringLiteral("kept.log"), true);
    const auto result = HRLogScanninResultImpl::create({moved, missing, kept}, false);

    const QString homeTrash = home() + QStringLiteral("/.Trash");

    // An optional tells "not called yet" from "called with an empty list", and the empty list is
    // the expected answer of the first removal.
    std::optional<QList<HRRemovalLogSessionPtr>> stayed;
    result->removeSessions({moved, missing}, [&](const QList<HRRemovalLogSessionPtr> &s) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        stayed = s;
    });
    ASSERT_TRUE(test::waitUntil([&] { return stayed.has_value(); }));
    // A log that is already missing counts as removed. Reporting it as one that stayed would leave
    // a session in the history that could never be cleared.
    EXPECT_TRUE(stayed->isEmpty());
    EXPECT_FALSE(QFile::exists(moved->logsFileURL().toLocalFile()));
    EXPECT_TRUE(QFile::exists(homeTrash + QStringLiteral("/a.log")));
    // The result drops the removed sessions from its own list too, not only their files.
    EXPECT_EQ(result->sessions(), (QList<HRRemovalLogSessionPtr>{kept}));

    // With the home Trash replaced by a file, nothing on the home device can be moved.
    ASSERT_TRUE(QDir(homeTrash).removeRecursively());
    test::writeFile(homeTrash, "not a folder");
    // Without this the wait below would end at once on the answer of the first removal.
    stayed.reset();
    result->removeSessions({kept}, [&](const QList<HRRemovalLogSessionPtr> &s) { stayed = s; });
    ASSERT_TRUE(test::waitUntil([&] { return stayed.has_value(); }));
    // A failed move hands the session back, and both its log and its place in the result remain,
    // so the history still matches the disk.
    EXPECT_EQ(*stayed, (QList<HRRemovalLogSessionPtr>{kept}));
    EXPECT_TRUE(QFile::exists(kept->logsFileURL().toLocalFile()));
    EXPECT_EQ(result->sessions(), (QList<HRRemovalLogSessionPtr>{kept}));
    QFile::remove(homeTrash);
}

TEST(HRMeasuredStatusesTest, FiveStatusesInOrderWithTheFirstPayloads)
{
    // The order matters as much as the content. The two statuses with a payload appear once each,
    // with the undefined error and the undefined reason.
    const QList<HRRemovalLogStatus> expected{
        HRRemovalLogStatus::undefined(), HRRemovalLogStatus::canBeRestored(), HRRemovalLogStatus::restored(),
        HRRemovalLogStatus::restorationCompletedWithError(StatusError::undefined),
        HRRemovalLogStatus::restorationNotAvailable(Reason::undefined)};
    EXPECT_EQ(measuredStatuses(), expected);
    // Equal addresses show that the list is built once and returned by reference, not made anew
    // for each call.
    EXPECT_EQ(&measuredStatuses(), &measuredStatuses());
    // Only two of them have a text: they decide the column's width.
    QStringList texts;
    for (const HRRemovalLogStatus &status : measuredStatuses()) {
        if (!status.statusText().isEmpty())
            texts << status.statusText();
    }
    EXPECT_EQ(texts, (QStringList{"Restored", "Not Restorable"}));
}

TEST(HRStartupNotificationTest, OneNameMadeOnceForEveryThread)
{
    // The vector has its full size before the threads start. Each thread writes only its own
    // element and nothing reallocates, so no lock is needed.
    std::vector<const QString *> seen(8);
    std::vector<std::thread> threads;
    // The index is captured by value; by reference, a thread could read it after the loop has
    // moved on.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &HRStartupItemActionPerformerNotifications::loginItemStateChangedNotification(); });
    for (auto &t : threads)
        t.join();
    // The comparison is between addresses, not texts: eight threads racing for the first call must
    // get one and the same string object.
    for (const QString *name : seen)
        EXPECT_EQ(name, seen.front());
    EXPECT_EQ(*seen.front(), QStringLiteral("HRStartupItemActionPerformerChangedLoginItemStateWithoutModelRepresentation"));
    EXPECT_EQ(seen.front()->size(), 75);
}

} // namespace
} // namespace purgo
