/*
 * Exercises an application update from its plain value record up to the row that shows it in a
 * review. Most tests take the record from values(), change a field or two and hand it to
 * ApplicationUpdate::make. Selection and row-state calls reach listeners later, through the main
 * thread's event queue, so the tests pump events with waitUntil or processEventsFor before they
 * count them. Tests that write bundles run in UpdatesFixture's temporary root, and the last ones
 * check that errors and item types survive conversion to their numeric forms and back.
 */
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"

#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "foundation/utilities/StringExtensions.h"

#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtGui/QDesktopServices>

#include <atomic>
#include <thread>
#include <vector>

namespace purgo {
namespace {

// Installed is 1.0 (100) and offered is 1.1 (110), so version and build both differ unless a test
// overrides them. canBeUpdated is only what the caller asks for: the update made from it still
// turns true into false for testFlight.
ApplicationUpdateValues values(UpdaterItemType type, bool canBeUpdated = true)
{
    ApplicationUpdateValues v;
    v.path = QStringLiteral("/Applications/Tool.app");
    v.bundleID = QStringLiteral("com.example.tool");
    v.type = type;
    v.currentVersion = QStringLiteral("1.0");
    v.currentBuild = QStringLiteral("100");
    v.updateVersion = QStringLiteral("1.1");
    v.updateBuild = QStringLiteral("110");
    // The row tests expect exactly this number back from getCachedSize and format it themselves
    // for the display text, so a change here has to be made there too.
    v.updateSize = 2500000;
    v.canBeUpdated = canBeUpdated;
    return v;
}

/// Records selection calls with the thread they came on.
class SelectionRecorder final : public UpdaterItemListener
{
public:
    void onSelectionStateChangedWithItem(const UpdaterItemPtr &item) override
    {
        // Latches: one call on another thread leaves it false for good, so a later call on the
        // right thread cannot hide it.
        onMainThread = onMainThread && platform::isMainThread();
        // Read when the call arrives, not when the change was made. Two quick changes may both
        // record the later value, which is why the tests compare the number of entries and not
        // their contents.
        selections.push_back(item->isSelected());
        items.push_back(item);
    }
    std::vector<bool> selections;
    std::vector<UpdaterItemPtr> items;
    bool onMainThread = true;
};

TEST(ApplicationUpdateTest, TestFlightUpdatesAreNeverUpdatable)
{
    for (const UpdaterItemType type : allUpdaterItemTypes()) {
        SCOPED_TRACE(updaterItemTypeLogName(type).toStdString());
        // Both inputs are tried for each type: sparkle with true stays updatable, testFlight with
        // true does not, and false is never raised to true.
        for (const bool given : {false, true}) {
            const auto update = ApplicationUpdate::make(values(type, given));
            const bool expected = given && type != UpdaterItemType::testFlight;
            EXPECT_EQ(update->canBeUpdated(), expected);
            auto recorder = std::make_shared<SelectionRecorder>();
            update->addWithListener(recorder);
            // The guarded setter: on an item that cannot be updated it leaves the selection off
            // and tells nobody, hence the expected count of 0 below.
            update->setWithSelected(true);
            EXPECT_EQ(update->isSelected(), expected);
            // Calls are queued, so a count of zero means something only after the event loop has
            // had time to deliver one.
            test::processEventsFor(20);
            EXPECT_EQ(recorder->selections.size(), expected ? 1u : 0u);
        }
    }
    // A type assigned after creation is held to the same rule.
    const auto update = ApplicationUpdate::make(values(UpdaterItemType::appStore, true));
    update->setType(UpdaterItemType::testFlight);
    EXPECT_FALSE(update->canBeUpdated());
    update->setWithSelected(true);
    EXPECT_FALSE(update->isSelected());
}

TEST(ApplicationUpdateTest, SelectionChangesAreToldOnceOnTheMainThreadLater)
{
    const auto update = ApplicationUpdate::make(values(UpdaterItemType::sparkle));
    auto recorder = std::make_shared<SelectionRecorder>();
    auto gone = std::make_shared<SelectionRecorder>();
    auto removed = std::make_shared<SelectionRecorder>();
    update->addWithListener(recorder);
    update->addWithListener(gone);
    update->addWithListener(removed);
    update->removeWithListener(removed);
    // Dropped while still registered, so the changes below have to get past a listener that went
    // away.
    gone.reset();

    update->setWithSelected(true);
    EXPECT_TRUE(recorder->selections.empty()) << "never before the setter returned";
    update->setWithSelected(true);
    // Changes the selection off the main thread. The join means the setter has returned before the
    // wait starts, while the call itself must still arrive on the main thread.
    std::thread([&] { update->setWithSelected(false); }).join();
    ASSERT_TRUE(test::waitUntil([&] { return recorder->selections.size() >= 2; }));
    // waitUntil stops as soon as two calls are in. Pumping a little longer lets a surplus third
    // one show up: the changes are true, true again and false, so two is the right total.
    test::processEventsFor(20);
    EXPECT_EQ(recorder->selections.size(), 2u) << "the same selection twice is told once";
    EXPECT_TRUE(recorder->onMainThread);
    EXPECT_EQ(recorder->items.front(), update);
    EXPECT_TRUE(removed->selections.empty());

    const auto notUpdatable = ApplicationUpdate::make(values(UpdaterItemType::iOS, false));
    // The recorder already holds two entries from the first update, so reaching three below shows
    // that setIsSelected notifies as well.
    notUpdatable->addWithListener(recorder);
    notUpdatable->setIsSelected(true); // direct assignment skips the test
    EXPECT_TRUE(notUpdatable->isSelected());
    ASSERT_TRUE(test::waitUntil([&] { return recorder->selections.size() == 3; }));
}

// The result is a pair of texts, installed first and offered second. Builds come in only when
// asked for by useBuildNumberInUI or when the two versions are equal and so would tell the user
// nothing.
TEST(ApplicationUpdateTest, VersionChangeText)
{
    struct Row
    {
        const char *what;
        bool useBuilds;
        const char *currentVersion;
        const char *currentBuild;
        const char *updateVersion;
        // A missing build and an empty one are separate inputs. With equal versions both fall back
        // to the bare versions, 2.0 and 2.0.
        std::optional<QString> updateBuild;
        const char *from;
        const char *to;
    };
    // With equal versions, both builds must be non-empty to be added in brackets, as in 2.0 (100)
    // to 2.0 (101). The exception is an offered build that repeats the offered version: 2.0 with
    // build 2.0 would read as 2.0 (2.0), so the installed build 100 is set against a plain 2.0.
    const Row rows[] = {
        {"builds shown", true, "2.0", "100", "2.1", QStringLiteral("101"), "100", "101"},
        {"builds shown, none offered", true, "2.0", "100", "2.1", std::nullopt, "100", "2.1"},
        {"versions differ", false, "2.0", "100", "2.1", QStringLiteral("101"), "2.0", "2.1"},
        {"same version, build equals offered version", false, "2.0", "100", "2.0", QStringLiteral("2.0"), "100", "2.0"},
        {"same version, builds differ", false, "2.0", "100", "2.0", QStringLiteral("101"), "2.0 (100)", "2.0 (101)"},
        {"same version, no installed build", false, "2.0", "", "2.0", QStringLiteral("101"), "2.0", "2.0"},
        {"same version, empty offered build", false, "2.0", "100", "2.0", QStringLiteral(""), "2.0", "2.0"},
        {"same version, no offered build", false, "2.0", "100", "2.0", std::nullopt, "2.0", "2.0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ApplicationUpdateValues v = values(UpdaterItemType::custom);
        v.useBuildNumberInUI = row.useBuilds;
        v.currentVersion = QString::fromLatin1(row.currentVersion);
        v.currentBuild = QString::fromLatin1(row.currentBuild);
        v.updateVersion = QString::fromLatin1(row.updateVersion);
        v.updateBuild = row.updateBuild;
        const auto update = ApplicationUpdate::make(v);
        EXPECT_EQ(versionChangeText(*update), std::make_pair(QString::fromLatin1(row.from), QString::fromLatin1(row.to)));
    }
}

// Fixture for tests that need bundles on disk or replace the workspace used for manual updates.
class ApplicationUpdateBundleTest : public test::UpdatesFixture
{
protected:
    void TearDown() override
    {
        // The workspace is static and a test's functions capture its locals by reference. Left in
        // place, they would be called by a later test after those locals are gone. TearDown also
        // runs when an ASSERT ended the test early.
        ApplicationUpdate::setManualUpdateWorkspace({});
        UpdatesFixture::TearDown();
    }
};

TEST_F(ApplicationUpdateBundleTest, IconAndNameAreLookedUpOnceAndMayBeReplaced)
{
    const QString withIcon = makeBundle(QStringLiteral("Tool.app"), {{"CFBundleIdentifier", "com.example.tool"}, {"CFBundleIconFile", "AppIcon"}});
    // The plist names AppIcon without an extension, while the file and the expected path carry
    // .icns. The content is no real picture, as only the path is compared.
    test::writeFile(withIcon + QStringLiteral("/Contents/Resources/AppIcon.icns"), "icns");
    const QString without = makeBundle(QStringLiteral("Plain Tool.app"), {{"CFBundleIdentifier", "com.example.plain"}});

    ApplicationUpdateValues v = values(UpdaterItemType::sparkle);
    v.path = withIcon;
    const auto update = ApplicationUpdate::make(v);
    EXPECT_EQ(update->icon(), withIcon + QStringLiteral("/Contents/Resources/AppIcon.icns"));
    EXPECT_EQ(update->name(), QStringLiteral("Tool"));
    // With the file gone, a second lookup could no longer find it, so getting the same path again
    // proves that the first result was kept.
    QFile::remove(withIcon + QStringLiteral("/Contents/Resources/AppIcon.icns"));
    EXPECT_EQ(update->icon(), withIcon + QStringLiteral("/Contents/Resources/AppIcon.icns")) << "kept from the first read";
    // Assigned after the first lookup, so the setters have to win over values that are already
    // kept.
    update->setName(QStringLiteral("Renamed"));
    update->setIcon(QStringLiteral("/other.png"));
    EXPECT_EQ(update->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(update->icon(), QStringLiteral("/other.png"));

    v.path = without;
    const auto plain = ApplicationUpdate::make(v);
    // Eight threads ask a fresh update for its icon and name at the same time, so the first lookup
    // itself is contended.
    std::vector<std::thread> readers;
    // Sized before the threads start: each one writes its own element, which needs no lock as long
    // as the vector never grows.
    std::vector<QString> icons(8);
    for (size_t i = 0; i < icons.size(); ++i)
        readers.emplace_back([&, i] { icons[i] = plain->icon() + plain->name(); });
    for (std::thread &t : readers)
        t.join();
    // Icon and name are joined without a separator, so the expected text is the bundle path ending
    // in Plain Tool.app followed by Plain Tool. A reader that got either part empty or half set
    // would differ.
    for (const QString &icon : icons)
        EXPECT_EQ(icon, without + QStringLiteral("Plain Tool")) << "without an icon file, the application's own picture";
}

/// Stands in for the desktop's programs.
class PageRecorder final : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Found by its name: setUrlHandler is given the string "open", so a rename here still compiles
    // but leaves the handler unmatched. Q_OBJECT in a source file is also why UpdateItemTest.moc
    // is included at the end.
    void open(const QUrl &url) { urls.append(url); }
};

TEST_F(ApplicationUpdateBundleTest, ManualUpdateOpensTheStorePageOrLaunchesTheApplication)
{
    // Guards both lists, since a launch is waited for below and may be reported from another
    // thread.
    std::mutex lock;
    QList<QUrl> opened;
    QList<QUrl> launched;
    // Two functions in a fixed order: the first takes store pages and returns a bool, the second
    // takes launches and returns nothing.
    ApplicationUpdate::setManualUpdateWorkspace({[&](const QUrl &url) {
                                                     std::lock_guard guard(lock);
                                                     opened.append(url);
                                                     return true;
                                                 },
                                                 [&](const QUrl &url) {
                                                     std::lock_guard guard(lock);
                                                     launched.append(url);
                                                 }});
    struct Row
    {
        UpdaterItemType type;
        quint64 trackId;
        const char *page; // nullptr: a launch
    };
    // A trackId of 0 still gives a page, ending in id0, and the largest quint64 must be printed
    // unsigned, where a signed conversion would give -1. The last three types carry a trackId of 5
    // that must not turn their launch into a page.
    const Row rows[] = {
        {UpdaterItemType::iOS, 0, "macappstores://apps.apple.com/app/id0"},
        {UpdaterItemType::appStore, 18446744073709551615ull, "macappstores://apps.apple.com/app/id18446744073709551615"},
        {UpdaterItemType::testFlight, 5, nullptr},
        {UpdaterItemType::homebrew, 5, nullptr},
        {UpdaterItemType::custom, 5, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(updaterItemTypeLogName(row.type).toStdString());
        {
            // Emptied for each row, otherwise the isEmpty checks would see what an earlier row
            // opened or launched.
            std::lock_guard guard(lock);
            opened.clear();
            launched.clear();
        }
        // canBeUpdated is false throughout, so a manual update must not depend on it.
        ApplicationUpdateValues v = values(row.type, false);
        v.trackId = row.trackId;
        // A space, both kinds of quote and a dollar sign would be mangled by a shell or by a URL
        // pasted together from text. The launched URL must equal fromLocalFile of this very path.
        v.path = m_root + QStringLiteral("/Applications/It's \"$x\".app");
        ApplicationUpdate::make(v)->doManualUpdate();
        // A page must have been opened by the time doManualUpdate returns, while a launch may
        // follow later and is waited for.
        if (row.page) {
            std::lock_guard guard(lock);
            EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(row.page))});
            EXPECT_TRUE(launched.isEmpty());
        } else {
            ASSERT_TRUE(test::waitUntil([&] {
                // Held only for one look at the list. Keeping the lock across the wait would block
                // the very function that has to append to it.
                std::lock_guard guard(lock);
                return !launched.isEmpty();
            }));
            std::lock_guard guard(lock);
            EXPECT_EQ(launched, QList<QUrl>{QUrl::fromLocalFile(v.path)});
            EXPECT_TRUE(opened.isEmpty());
        }
    }
}

// No workspace is set in this test, so both calls go through the default behaviour.
TEST_F(ApplicationUpdateBundleTest, WithoutAStoreTheDesktopOpensNothingAndTheApplicationStarts)
{
    PageRecorder recorder;
    // A macappstores URL handed to QDesktopServices in this process would end up in the recorder,
    // so its empty list shows that none was.
    QDesktopServices::setUrlHandler(QStringLiteral("macappstores"), &recorder, "open");
    ApplicationUpdateValues store = values(UpdaterItemType::appStore);
    store.trackId = 42;
    ApplicationUpdate::make(store)->doManualUpdate();
    // URL handlers are registered for the whole process by scheme, so this one is taken out before
    // later tests run and before the recorder is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("macappstores"));
    EXPECT_TRUE(recorder.urls.isEmpty()) << "no App Store on this system";

    const QString out = m_dir.filePath(QStringLiteral("started.txt"));
    const QString app = makeBundle(QStringLiteral("Starter.app"), {{"CFBundleIdentifier", "com.example.starter"}, {"CFBundleExecutable", "Starter"}});
    const QString exe = app + QStringLiteral("/Contents/MacOS/Starter");
    // The script writes its argument count under a temporary name and then renames it. The wait
    // below looks only for the final name, so it can never find a file that is still empty. A
    // single arg() call fills all three %1 places, and the single quotes keep the path in one
    // piece.
    test::writeFile(exe, QStringLiteral("#!/bin/sh\necho \"$#\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(out).toUtf8());
    // Without the execute bit the script could not be started and the wait would run out.
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ApplicationUpdateValues custom = values(UpdaterItemType::custom);
    custom.path = app;
    ApplicationUpdate::make(custom)->doManualUpdate();
    // Twice the default time, because a real process has to start and finish its write.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(out); }, 10000));
    EXPECT_EQ(test::readFile(out).trimmed(), QByteArray("0")) << "started without arguments";
}

/// Collects the rows an update adds to a review.
class RecordingContainer final : public ReviewDisplayItemSink
{
public:
    void addReviewDisplayItem(const std::shared_ptr<ReviewDisplayItem> &item) override { items.push_back(item); }
    std::vector<std::shared_ptr<ReviewDisplayItem>> items;
};

TEST(UpdateAppDisplayItemTest, RowOfAnUpdateKeepsItsValues)
{
    ApplicationUpdateValues v = values(UpdaterItemType::sparkle);
    // Equal versions bring the build into the text: the installed side would be 1.0 (100) and the
    // offered one 1.0 (110). The row is expected to show the offered side.
    v.updateVersion = QStringLiteral("1.0");
    v.currentVersion = QStringLiteral("1.0");
    const auto update = ApplicationUpdate::make(v);
    // Icon and name are assigned before the row exists, so the row must show these values and not
    // ones looked up at the path.
    update->setIcon(QStringLiteral("/icons/tool.png"));
    update->setName(QStringLiteral("Tool"));
    RecordingContainer container;
    update->addRepresentationItemTo(container);
    // Has to stop the test on failure, since front() on an empty vector is undefined.
    ASSERT_EQ(container.items.size(), 1u);
    const auto row = std::dynamic_pointer_cast<UpdateAppDisplayItem>(container.items.front());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->type(), ReviewDisplayItemType::ApplicationUpdate);
    EXPECT_EQ(row->updateItem(), update);
    EXPECT_EQ(row->path(), QStringLiteral("/Applications/Tool.app"));
    EXPECT_EQ(row->targetVersionText(), QStringLiteral("1.0 (110)"));
    EXPECT_EQ(row->getCachedIcon(), QStringLiteral("/icons/tool.png"));
    EXPECT_EQ(row->getCachedName(), QStringLiteral("Tool"));
    EXPECT_EQ(row->getCachedSize(), 2500000u);
    EXPECT_TRUE(row->isCanRemove());
    int pairs = 0;
    row->enumerateRemovePairs([&](const ReviewDisplayItemPtr &, const UnifiedRemoveItemPtr &) { ++pairs; });
    EXPECT_EQ(pairs, 0) << "an update has no files to remove";

    EXPECT_EQ(row->getCachedDisplaySize(), QString()) << "empty until the size is taken";
    // The number is already there before this call; only the formatted text waits for it.
    row->updateCachedSize();
    const QString text = StringFileSize::convertToStringFromFileSize(2500000);
    EXPECT_EQ(row->getCachedDisplaySize(), text);
    // The offered size grows after the text was taken. Another updateCachedSize must change
    // neither the text nor the number, so a row on screen does not shift under the user.
    update->setUpdateSize(9000000);
    row->updateCachedSize();
    EXPECT_EQ(row->getCachedDisplaySize(), text) << "the first texts stay";
    EXPECT_EQ(row->getCachedSize(), 2500000u);
}

TEST(UpdateAppDisplayItemTest, SizesBeyondTheSignedRangeAreClamped)
{
    ApplicationUpdateValues v = values(UpdaterItemType::custom);
    // The largest unsigned value, 18446744073709551615, would become -1 in a plain cast to qint64.
    // The row must report 9223372036854775807 instead, both before and after updateCachedSize.
    v.updateSize = std::numeric_limits<quint64>::max();
    const auto row = UpdateAppDisplayItem::initWithUpdateItem(ApplicationUpdate::make(v));
    EXPECT_EQ(row->getCachedSize(), quint64(std::numeric_limits<qint64>::max()));
    row->updateCachedSize();
    EXPECT_EQ(row->getCachedSize(), quint64(std::numeric_limits<qint64>::max()));
    EXPECT_FALSE(row->getCachedDisplaySize().isEmpty());
}

/// Records every call with the state it read.
class RowRecorder final : public UpdateAppDisplayItemListener
{
public:
    void onUpdateStateChanged(const std::shared_ptr<UpdateAppDisplayItem> &item) override
    {
        onMainThread = onMainThread && platform::isMainThread();
        // Holds what the state is on arrival, so several quick changes leave several copies of the
        // last state and not a history.
        states.push_back(item->state());
    }
    std::vector<UpdateAppDisplayProgress> states;
    bool onMainThread = true;
};

TEST(UpdateAppDisplayItemTest, StateDecidesTheRowsErrorAndMark)
{
    const auto row = UpdateAppDisplayItem::initWithUpdateItem(ApplicationUpdate::make(values(UpdaterItemType::custom)));
    const UpdaterError failure(UpdaterError::Kind::CIDownloadFailed, platform::Error(QStringLiteral("NSURLErrorDomain"), -1001, "timed out"));
    struct Row
    {
        UpdateAppDisplayProgress state;
        bool error;
        bool marked;
    };
    // The steps run in order on one row, so each also checks that traces of the one before are
    // cleared. A failure without an error follows one with an error and must drop it, and none()
    // follows updated() and must drop the mark.
    const Row rows[] = {
        {UpdateAppDisplayProgress::waiting(), false, false},
        {UpdateAppDisplayProgress::updating(0.5), false, false},
        {UpdateAppDisplayProgress::updateFailed(failure), true, false},
        {UpdateAppDisplayProgress::updateFailed(std::nullopt), false, false},
        {UpdateAppDisplayProgress::updated(), false, true},
        {UpdateAppDisplayProgress::none(), false, false},
        {UpdateAppDisplayProgress::updateFailed(failure), true, false},
        {UpdateAppDisplayProgress::waiting(), false, false},
    };
    for (const Row &step : rows) {
        row->setState(step.state);
        EXPECT_EQ(row->state(), step.state);
        EXPECT_EQ(row->isMarkedAsRemoved(), step.marked);
        // An ASSERT because the error is dereferenced right after. The row stores it in a general
        // form, and fromError must turn that back into the same failure.
        ASSERT_EQ(row->removeError().has_value(), step.error);
        if (step.error) {
            EXPECT_EQ(UpdaterError::fromError(*row->removeError()), failure);
        }
    }
}

TEST(UpdateAppDisplayItemTest, ListenerIsToldOnTheMainThreadAfterEveryChange)
{
    const auto row = UpdateAppDisplayItem::initWithUpdateItem(ApplicationUpdate::make(values(UpdaterItemType::custom)));
    auto recorder = std::make_shared<RowRecorder>();
    row->setListener(recorder);
    // The join blocks the main thread without running its events, so all three calls are still
    // waiting when the last change is made. Each of them therefore reads updated().
    std::thread([&] {
        row->setState(UpdateAppDisplayProgress::waiting());
        row->setState(UpdateAppDisplayProgress::updating(0.25));
        row->setState(UpdateAppDisplayProgress::updated());
    }).join();
    ASSERT_TRUE(test::waitUntil([&] { return recorder->states.size() == 3; }));
    EXPECT_TRUE(recorder->onMainThread);
    for (const UpdateAppDisplayProgress &seen : recorder->states)
        EXPECT_EQ(seen, UpdateAppDisplayProgress::updated()) << "a listener reads the newest state";

    recorder.reset();
    // The recorder was released while still set as the listener. The events run below give a
    // wrongly kept call the chance to happen.
    row->setState(UpdateAppDisplayProgress::none()); // a listener that went away is not called
    test::processEventsFor(20);
    EXPECT_EQ(row->state(), UpdateAppDisplayProgress::none());
}

TEST(UpdateAppDisplayItemTest, StateErrorAndMarkChangeTogether)
{
    const auto row = UpdateAppDisplayItem::initWithUpdateItem(ApplicationUpdate::make(values(UpdaterItemType::custom)));
    const UpdaterError failure(UpdaterError::Kind::updateError, platform::Error(QStringLiteral("x"), 1));
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w) {
        writers.emplace_back([&, w] {
            // The writers start at 0, 1 and 2 of the same cycle, so different states are being
            // written at the same moment.
            int i = w;
            while (!stop.load()) {
                switch (i++ % 3) {
                case 0:
                    row->setState(UpdateAppDisplayProgress::updated());
                    break;
                case 1:
                    row->setState(UpdateAppDisplayProgress::updateFailed(failure));
                    break;
                default:
                    row->setState(UpdateAppDisplayProgress::updating(0.5));
                    break;
                }
            }
        });
    }
    int inconsistent = 0;
    for (int i = 0; i < 20000; ++i) {
        // One call returns state, error and mark together. Separate getters could straddle a
        // change and pair, say, updated with a missing mark.
        const UpdateAppDisplayItem::Snapshot s = row->snapshot();
        const bool failed = s.state.kind == UpdateAppDisplayProgress::Kind::updateFailed;
        // The mark must go with updated and the error with updateFailed. The second half holds
        // only because each failure written here carries an error; one made with nullopt would
        // leave removeError empty.
        if (s.isMarkedAsRemoved != (s.state.kind == UpdateAppDisplayProgress::Kind::updated) || s.removeError.has_value() != failed)
            ++inconsistent;
    }
    // Must come before the joins, as the writers loop until they see it.
    stop = true;
    for (std::thread &t : writers)
        t.join();
    EXPECT_EQ(inconsistent, 0);
    // Lets whatever the writers left in the queue run inside this test and not during the next
    // one.
    test::processEventsFor(10);
}

TEST(UpdaterErrorTest, RowErrorsGiveTheUpdateErrorBack)
{
    const platform::Error cause(QStringLiteral("NSURLErrorDomain"), -1009, QStringLiteral("offline"));
    // Relies on the kinds being numbered from 0 without gaps and on this kind being the last; one
    // added behind it would not be covered.
    for (int k = 0; k <= int(UpdaterError::Kind::didNotFindBrewExecutable); ++k) {
        const auto kind = static_cast<UpdaterError::Kind>(k);
        SCOPED_TRACE(UpdaterError::kindName(kind).toStdString());
        // The cause is offered to every kind. Those for which carriesError is false must drop it,
        // and both forms must still compare equal after the trip through toError and fromError.
        const UpdaterError withCause(kind, cause);
        EXPECT_EQ(withCause.error().has_value(), UpdaterError::carriesError(kind)) << "kinds without an error keep none";
        EXPECT_EQ(UpdaterError::fromError(withCause.toError()), withCause);
        EXPECT_EQ(UpdaterError::fromError(UpdaterError(kind).toError()), UpdaterError(kind));
    }
    // Carries a list of texts in place of a cause; both entries have to come back.
    const UpdaterError brew = UpdaterError::brewInstallationFailed({QStringLiteral("Error: one"), QStringLiteral("Error: two")});
    EXPECT_EQ(UpdaterError::fromError(brew.toError()), brew);
    // An error of a foreign domain is not taken for an update error, and within the own domain the
    // codes 22 and -1 are outside the accepted range.
    EXPECT_EQ(UpdaterError::fromError(cause), std::nullopt);
    EXPECT_EQ(UpdaterError::fromError(platform::Error(UpdaterError::Domain, 22)), std::nullopt);
    EXPECT_EQ(UpdaterError::fromError(platform::Error(UpdaterError::Domain, -1)), std::nullopt);
}

TEST(UpdaterItemTypeTest, RawValuesAndLogNames)
{
    // The index is the raw value, so appStore is 4. Reordering the enum or inserting a type in the
    // middle shows up here.
    const char *names[] = {"testFlight", "sparkle", "electron", "squirrel", "appStore", "iOS", "homebrew", "custom"};
    ASSERT_EQ(allUpdaterItemTypes().size(), 8u);
    for (int raw = 0; raw < 8; ++raw) {
        EXPECT_EQ(int(allUpdaterItemTypes()[size_t(raw)]), raw);
        // Stops the test before the next line dereferences an empty result.
        ASSERT_TRUE(updaterItemTypeFromRaw(raw));
        EXPECT_EQ(updaterItemTypeLogName(*updaterItemTypeFromRaw(raw)), QString::fromLatin1(names[raw]));
    }
    EXPECT_EQ(updaterItemTypeFromRaw(8), std::nullopt);
    EXPECT_EQ(updaterItemTypeFromRaw(-1), std::nullopt);
}

} // namespace
} // namespace purgo

#include "UpdateItemTest.moc"
