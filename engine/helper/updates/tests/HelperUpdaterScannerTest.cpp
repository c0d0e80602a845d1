// The updates scanner and its info: the display order of new and seen updates, a new declared
// version, marking as seen, an empty result, a silent scan and a request while one runs.
#include "engine/helper/model/NewItemsCountInfo.h"
#include "engine/helper/model/tests/HelperTestSupport.h"
#include "engine/helper/updates/HelperUpdaterScanner.h"
#include "engine/helper/updates/tests/UpdatesTestSupport.h"
#include "platform/Clock.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace purgo::helper {
namespace {

using Kind = test::FakeReaders::Kind;

// Keeps each state in the order it was reported, so a test can compare the whole sequence and
// notice an extra or missing call. The list has no lock; the callback expects the main thread.
struct Listener final : HelperAppModelCategoryInfoListener
{
    void categoryInfoDidChange(HelperAppModelCategoryInfo &info) override
    {
        EXPECT_TRUE(platform::isMainThread());
        states.append(info.scanningState());
    }
    QList<ScanningState> states;
};

// Counts the calls and ignores the values, which lets a test tell "nothing changed, nobody told"
// from a repeated notification.
struct CountsListener final : NewItemsCountInfoListener
{
    void countsChanged(NewItemsCountInfo &) override { ++counts; }
    void labelsCleared() override {}
    int counts = 0;
};

class HelperUpdaterScannerTest : public test::HelperFixture
{
protected:
    // Timers still pending on the manual clock are dropped before the base fixture goes down, so
    // none outlasts what it set up.
    void TearDown() override
    {
        m_clock->cancelAllTimers();
        HelperFixture::TearDown();
    }
    // The reader builder and the manager get the same manual clock, so one advance() moves both.
    // The listener is added before any scan and therefore sees the first state change too.
    std::shared_ptr<HelperUpdaterScanner> makeScanner()
    {
        HelperUpdaterScanner::Environment environment;
        environment.manager.reader = m_readers->builder(m_clock);
        environment.manager.clock = m_clock;
        // Ready at once: otherwise the check would wait on the manual clock, which scan() never
        // advances.
        environment.manager.isHomebrewReady = [] { return true; };
        environment.manager.knowledgeBaseFile = [] { return std::nullopt; };
        environment.manager.mainApplicationPath = QString();
        auto scanner = HelperUpdaterScanner::make(environment);
        scanner->info()->listeners().addListener(m_listener);
        return scanner;
    }
    // Runs one scan to its end. A failed ASSERT_TRUE leaves only this helper, not the test that
    // called it.
    void scan(HelperUpdaterScanner &scanner, bool silent = false)
    {
        bool done = false;
        scanner.scan(silent, [&] {
            EXPECT_TRUE(platform::isMainThread());
            // The state must be back to none before the completion runs, so a caller may start the
            // next scan from there.
            EXPECT_EQ(scanner.info()->scanningState(), ScanningState::none);
            done = true;
        });
        ASSERT_TRUE(test::waitUntil([&] { return done; }, 20000));
        // Lets notifications still queued behind the completion arrive before the test looks at
        // the recorded states.
        test::processEventsFor(20);
    }
    // Keeps the list order and adds " new" to marked items, so one comparison checks both order
    // and marks, for example "Zeta new" before "alpha".
    static QStringList shown(const HelperUpdaterScanner &scanner)
    {
        QStringList out;
        for (const auto &item : scanner.updaterInfo()->updateItems())
            out.append(item->originalItem()->name() + (item->isNew() ? QStringLiteral(" new") : QString()));
        return out;
    }
    // Answers are stored by identifier, so a second call with the same one replaces the declared
    // version. That is how a test moves Zeta from 2.0 to 2.1.
    void offer(const QString &name, const QString &identifier, const QString &version)
    {
        m_readers->answer(identifier, {Kind::found, version, std::nullopt});
        makeApp(name + QStringLiteral(".app"), identifier);
    }

    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<test::FakeReaders> m_readers = std::make_shared<test::FakeReaders>();
    std::shared_ptr<Listener> m_listener = std::make_shared<Listener>();
};

// The applications are created as beta, Zeta, alpha, so the expected order cannot come from
// creation order. A comparison by character code would also put "Zeta" first.
TEST_F(HelperUpdaterScannerTest, NewUpdatesComeFirstAndANewDeclaredVersionIsNewAgain)
{
    offer(QStringLiteral("beta"), QStringLiteral("com.vendor.beta"), QStringLiteral("2.0"));
    offer(QStringLiteral("Zeta"), QStringLiteral("com.vendor.zeta"), QStringLiteral("2.0"));
    offer(QStringLiteral("alpha"), QStringLiteral("com.vendor.alpha"), QStringLiteral("1.5"));
    const auto scanner = makeScanner();
    scan(*scanner);
    EXPECT_EQ(shown(*scanner), (QStringList{"alpha new", "beta new", "Zeta new"})) << "the first check marks every update new";
    EXPECT_EQ(scanner->updaterInfo()->state()->badgeCount(), 3);
    // The identifier joins path and declared version. Seeing "Zeta.app|2.0" therefore says nothing
    // about "Zeta.app|2.1", which counts as new again.
    EXPECT_EQ(scanner->updaterInfo()->updateItems()[1]->trackingIdentifier(),
              m_root + QStringLiteral("/Applications/beta.app|2.0"));

    // All seen; then Zeta declares a new version.
    for (const auto &item : scanner->info()->items())
        item->markAsSeen();
    EXPECT_EQ(scanner->updaterInfo()->state()->labelsCount(), 0);
    offer(QStringLiteral("Zeta"), QStringLiteral("com.vendor.zeta"), QStringLiteral("2.1"));
    // 121 seconds, one more than the check interval of 120, so no earlier read can hold an
    // application back.
    m_clock->advance(121000);
    scan(*scanner);
    EXPECT_EQ(shown(*scanner), (QStringList{"Zeta new", "alpha", "beta"}))
        << "new first; the others by display name without letter case";
    // Only the new pair of path and version is left; the identifiers seen before do not come back
    // with the second scan.
    EXPECT_EQ(scanner->updaterInfo()->state()->labelItems(),
              QSet<QString>{m_root + QStringLiteral("/Applications/Zeta.app|2.1")});
}

// Created as Beta, Gamma, Delta but expected as Beta, Delta, Gamma: behind the one new item, the
// refused ones are sorted by name as well.
TEST_F(HelperUpdaterScannerTest, AnUpdateThatCannotBeInstalledHereIsListedButNeverNew)
{
    offer(QStringLiteral("Alpha"), QStringLiteral("com.vendor.alpha"), QStringLiteral("2.0"));
    for (const auto &[name, refusal] : {std::pair{QStringLiteral("Beta"), UpdateInstallRefusal::otherProcessor},
                                        std::pair{QStringLiteral("Gamma"), UpdateInstallRefusal::insecureOffer},
                                        std::pair{QStringLiteral("Delta"), UpdateInstallRefusal::informationalOnly}}) {
        const QString identifier = QStringLiteral("com.vendor.") + name.toLower();
        m_readers->answer(identifier, {Kind::found, QStringLiteral("3.0"), std::nullopt, refusal});
        makeApp(name + QStringLiteral(".app"), identifier);
    }
    const auto scanner = makeScanner();
    scan(*scanner);
    EXPECT_EQ(shown(*scanner), (QStringList{"Alpha new", "Beta", "Delta", "Gamma"}))
        << "each is listed, only the one that can be installed is new";
    EXPECT_EQ(scanner->updaterInfo()->state()->labelsCount(), 1) << "the block's \"+\" badge";
    EXPECT_EQ(scanner->updaterInfo()->state()->badgeCount(), 1) << "the status item's badge";
}

TEST_F(HelperUpdaterScannerTest, MarkingAnUnmarkedItemTellsNobody)
{
    offer(QStringLiteral("One"), QStringLiteral("com.vendor.one"), QStringLiteral("2.0"));
    const auto scanner = makeScanner();
    scan(*scanner);
    // Added after the scan, so the changes made by the scan itself are not counted and the first
    // markAsSeen() accounts for the single call.
    const auto counts = std::make_shared<CountsListener>();
    scanner->updaterInfo()->state()->listeners().addListener(counts);
    const auto item = scanner->info()->items().front();
    item->markAsSeen();
    EXPECT_EQ(counts->counts, 1);
    EXPECT_FALSE(item->isNew());
    item->markAsSeen();
    EXPECT_EQ(counts->counts, 1) << "no mark, no call";

    // An item whose tracker is gone is never new and ignores the call.
    HelperUpdateItem orphan(scanner->updaterInfo()->updateItems().front()->originalItem(), std::weak_ptr<NewStateStorage>());
    // The empty weak pointer can never be locked, so the item has no storage to ask. The
    // markAsSeen() call after it passes simply by returning.
    EXPECT_FALSE(orphan.isNew());
    orphan.markAsSeen();
}

TEST_F(HelperUpdaterScannerTest, AnEmptyResultASilentScanAndARequestWhileOneRuns)
{
    const auto scanner = makeScanner();
    scan(*scanner);
    EXPECT_TRUE(scanner->info()->items().empty());
    EXPECT_EQ(m_listener->states, (QList<ScanningState>{ScanningState::scanning, ScanningState::none}))
        << "told when the scan starts and once after the reset";

    // Hold the check on its reader to ask again meanwhile.
    offer(QStringLiteral("Slow"), QStringLiteral("com.vendor.slow"), QStringLiteral("2.0"));
    // Atomic because the reading thread polls it while the test's thread sets it.
    std::atomic<bool> release{false};
    // Keeps the reader inside its read until release is set. It has to be set before the wait for
    // the first completion, or that wait can only time out.
    m_readers->setOnRead([&](const QString &) {
        while (!release)
            QThread::msleep(1);
    });
    // Drops the states of the first scan, so the later comparison covers the silent scan alone.
    m_listener->states.clear();
    bool first = false;
    scanner->scan(true, [&] { first = true; });
    // No events are processed in between, so scan() must set the state before it returns.
    EXPECT_EQ(scanner->info()->scanningState(), ScanningState::silentScaning);
    bool second = false;
    scanner->scan(false, [&] { second = true; });
    // The completion of a refused request runs inside the scan() call. The states compared below
    // also show that the refusal changed nothing: no "scanning" appears among them.
    EXPECT_TRUE(second) << "turned down at once";
    release = true;
    ASSERT_TRUE(test::waitUntil([&] { return first; }, 20000));
    test::processEventsFor(20);
    EXPECT_EQ(m_listener->states, (QList<ScanningState>{ScanningState::silentScaning, ScanningState::none}));
    EXPECT_EQ(scanner->info()->items().size(), 1u) << "a silent scan still updates the list";
}

} // namespace
} // namespace purgo::helper
