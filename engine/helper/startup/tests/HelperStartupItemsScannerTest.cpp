// The startup-items scan: an empty result, the display order, the suite's own programs, the
// active count after a switch, the listener calls, a request while one runs, and the real
// startup group over a launch-agents folder.
#include "engine/helper/startup/HelperStartupItemsScanner.h"
#include "engine/helper/startup/tests/StartupTestSupport.h"

#include "platform/LaunchdJobs.h"

#include <gtest/gtest.h>

namespace purgo::helper {
namespace {

// Runs whole scans over lists the tests supply and checks the stored order, the active count, the
// new marks and the number of listener calls. The fixture joins a scanner to a list group and a
// counting listener; `scanOver` sets the items, waits for the completion and then lets queued
// calls arrive, so the counts can be compared exactly. The tracker remembers keys between scans,
// so in several tests the first scan sets the baseline that the second is judged against. Two
// tests build their own scanner, over a hand-driven group and over the real one.
const QString kHelperID = QStringLiteral("com.quillory.Purgo-Tri-UIHelper");

// Records the state as it is when the call is delivered, not when it was queued, so two calls
// queued in one main-thread block record the same state.
struct CountingListener final : HelperAppModelCategoryInfoListener
{
    void categoryInfoDidChange(HelperAppModelCategoryInfo &info) override
    {
        EXPECT_TRUE(platform::isMainThread());
        ++calls;
        states.append(info.scanningState());
    }
    int calls = 0;
    QList<ScanningState> states;
};

class HelperStartupItemsScannerTest : public test::StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // The monitor's identifier and the privileged helper's label stay empty here, so the
        // scanner fills in its defaults and the tests check the real values.
        HelperStartupItemsScanner::Environment environment;
        environment.group = m_group;
        environment.helperBundleIdentifier = kHelperID;
        m_scanner = HelperStartupItemsScanner::make(environment);
        m_scanner->info()->listeners().addListener(m_listener);
    }

    /// One whole scan over `items`; the completion has run when it returns.
    void scanOver(std::vector<extensions::GenericExtItemPtr> items, bool silent = false)
    {
        m_group->setItems(std::move(items));
        bool done = false;
        m_scanner->scan(silent, [&] {
            EXPECT_TRUE(platform::isMainThread());
            EXPECT_EQ(m_scanner->info()->scanningState(), ScanningState::none) << "stored before the completion";
            done = true;
        });
        // A failed `ASSERT` returns from this helper only; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
        // Listener calls are queued and may still be waiting when the completion has run. Without
        // this pause a surplus call could slip past the exact counts.
        test::processEventsFor(20);
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto &controller : m_scanner->startupInfo()->controllers())
            out.append(controller->name());
        return out;
    }
    HelperStartupItemControllerPtr controllerNamed(const QString &name) const
    {
        for (const auto &controller : m_scanner->startupInfo()->controllers())
            if (controller->name() == name)
                return controller;
        return nullptr;
    }

    std::shared_ptr<test::ListGroup> m_group = HelperGenericExtGroup::create<test::ListGroup>();
    std::shared_ptr<HelperStartupItemsScanner> m_scanner;
    std::shared_ptr<CountingListener> m_listener = std::make_shared<CountingListener>();
};

TEST_F(HelperStartupItemsScannerTest, AnEmptyResultTellsTheListenersThreeTimesAndOnceMoreWhenTheCountFell)
{
    scanOver({});
    EXPECT_TRUE(m_scanner->info()->items().empty());
    EXPECT_EQ(m_scanner->startupInfo()->countofActive(), 0);
    EXPECT_EQ(m_listener->calls, 3) << "scan start, list stored, state back to none";
    // The second call already reads `none`, although it was queued while the scan state was still
    // set: storing the list and ending the scan happen in one block, before either call is
    // delivered.
    EXPECT_EQ(m_listener->states, (QList<ScanningState>{ScanningState::scanning, ScanningState::none, ScanningState::none}));

    scanOver({makeAgent(QStringLiteral("one"), true)});
    ASSERT_EQ(m_scanner->startupInfo()->countofActive(), 1);
    // Drops the calls of the scan that found "one", so that only the next scan is counted.
    m_listener->calls = 0;
    scanOver({});
    // Scan start, count changed, list stored, scan ended. The first scan lacked the second of
    // these because its count stayed 0.
    EXPECT_EQ(m_listener->calls, 4) << "the count went from 1 to 0";
    EXPECT_EQ(m_scanner->startupInfo()->countofActive(), 0);
}

TEST_F(HelperStartupItemsScannerTest, NewItemsComeFirstThenActiveThenInactiveEachByName)
{
    auto alpha = makeAgent(QStringLiteral("Alpha"), true);
    auto gamma = makeAgent(QStringLiteral("gamma"), false);
    auto delta = makeAgent(QStringLiteral("Delta"), true);
    // Handed over out of order, so the expected list can come only from the sort. This scan also
    // gives the tracker its first set of known keys.
    scanOver({gamma, delta, alpha});
    EXPECT_EQ(names(), (QStringList{"Alpha", "Delta", "gamma"})) << "a first start marks nothing new";
    EXPECT_EQ(m_scanner->startupInfo()->state()->badgeCount(), 0);

    auto beta = makeAgent(QStringLiteral("beta"), false);
    scanOver({gamma, delta, beta, alpha});
    // beta is off, yet stands before the active Alpha and Delta: its key was not in the earlier
    // scan, and being new outranks being active.
    EXPECT_EQ(names(), (QStringList{"beta", "Alpha", "Delta", "gamma"}));
    EXPECT_EQ(m_scanner->startupInfo()->countofActive(), 2);
    EXPECT_EQ(m_scanner->startupInfo()->state()->badgeCount(), 1);
    ASSERT_TRUE(controllerNamed(QStringLiteral("beta")));
    EXPECT_TRUE(controllerNamed(QStringLiteral("beta"))->isNew());
    EXPECT_FALSE(controllerNamed(QStringLiteral("Alpha"))->isNew());
    EXPECT_EQ(controllerNamed(QStringLiteral("beta"))->trackingIdentifier(), *beta->executablePath());

    // Seen while the window was open: after the resort beta takes its place among the inactive.
    controllerNamed(QStringLiteral("beta"))->markAsSeen();
    // Marking as seen empties the tracker's labels at once, but the list keeps its order until
    // `resort` is called.
    EXPECT_EQ(m_scanner->startupInfo()->state()->labelsCount(), 0);
    m_scanner->info()->resort();
    // beta now falls behind the active items and precedes gamma by name.
    EXPECT_EQ(names(), (QStringList{"Alpha", "Delta", "beta", "gamma"}));
}

TEST_F(HelperStartupItemsScannerTest, TheSuitesOwnProgramsAndItemsThatCannotBeSwitchedStayOut)
{
    auto monitor = makeAgent(QStringLiteral("COM.QUILLORY.purgo-tri-MONITOR"), true);
    // Differs from the helper's identifier in letter case only. The helper is compared exactly, so
    // this one stays in the list, while the monitor above is left out whatever its case.
    auto helperOtherCase = makeAgent(QStringLiteral("com.quillory.purgo-tri-uihelper"), true);
    // Carries the helper's exact identifier under another name, which shows that the identifier
    // decides and not the name.
    auto helper = makeAgent(kHelperID, true, {}, QStringLiteral("helper"));
    auto fixed = makeAgent(QStringLiteral("fixed"), true);
    fixed->setCanBeDisabled(false);
    auto plain = makeAgent(QStringLiteral("plain"), true);
    // The suite's privileged helper appears once Purgo installs it: it is the suite's own, never a
    // new program offered to be switched off.
    auto updater = makeAgent(QStringLiteral("com.quillory.PGUpdaterHelper"), true);
    // The updater is held back from this scan. Had it been present, it would have belonged to the
    // baseline, and the badge check after the next scan would prove nothing.
    scanOver({monitor, helperOtherCase, helper, fixed, plain});
    EXPECT_EQ(names(), (QStringList{"com.quillory.purgo-tri-uihelper", "plain"}));
    scanOver({monitor, helperOtherCase, helper, fixed, plain, updater});
    EXPECT_EQ(names(), (QStringList{"com.quillory.purgo-tri-uihelper", "plain"}));
    EXPECT_EQ(m_scanner->startupInfo()->state()->badgeCount(), 0) << "no new dot for it either";

    // An item without an identifier is no program of the suite, also where the helper's own
    // identifier is unknown (no main bundle).
    auto nameless = makeAgent(QString(), true, {}, QStringLiteral("nameless"));
    // The fallback "?" tells an absent identifier from one that is present but empty; the check
    // below needs the latter.
    ASSERT_EQ(nameless->bundleID().value_or(QStringLiteral("?")), QString());
    HelperStartupItemsScanner::Environment environment;
    environment.group = m_group;
    const auto scanner = HelperStartupItemsScanner::make(environment);
    m_group->setItems({nameless, plain});
    bool done = false;
    scanner->scan(false, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(scanner->info()->items().size(), 2u);
}

TEST_F(HelperStartupItemsScannerTest, TheActiveCountIsRecountedOnTheMainThreadWhenASwitchEnds)
{
    auto alpha = makeAgent(QStringLiteral("Alpha"), true);
    auto beta = makeAgent(QStringLiteral("beta"), true);
    scanOver({alpha, beta});
    ASSERT_EQ(m_scanner->startupInfo()->countofActive(), 2);
    const auto controller = controllerNamed(QStringLiteral("Alpha"));
    m_listener->calls = 0;

    // A switch starts: the item counts as not active, but nothing is recounted yet.
    controller->setIsLoading(true);
    test::processEventsFor(20);
    EXPECT_EQ(m_scanner->startupInfo()->countofActive(), 2);
    EXPECT_EQ(m_listener->calls, 0);

    // The switch ends with the item off, reported from the switch's own thread.
    platform::DispatchQueue::global().sync([&] {
        // The item goes off while its controller is still loading, so the end of loading is what
        // brings the one recount, from 2 to 1.
        alpha->setIsEnabled(false);
        controller->setIsLoading(false);
    });
    ASSERT_TRUE(test::waitUntil([&] { return m_scanner->startupInfo()->countofActive() == 1; }));
    test::processEventsFor(20);
    EXPECT_EQ(m_listener->calls, 1);

    // A change that leaves the count tells nobody.
    beta->setIsEnabled(true);
    test::processEventsFor(50);
    EXPECT_EQ(m_listener->calls, 1);
}

TEST_F(HelperStartupItemsScannerTest, ASilentScanAndARequestWhileOneRuns)
{
    const auto manual = HelperGenericExtGroup::create<test::ManualGroup>();
    HelperStartupItemsScanner::Environment environment;
    environment.group = manual;
    const auto scanner = HelperStartupItemsScanner::make(environment);
    bool first = false;
    bool second = false;
    scanner->scan(true, [&] { first = true; });
    EXPECT_EQ(scanner->info()->scanningState(), ScanningState::silentScaning);
    // Not silent, unlike the running scan. Had it been accepted, the state would have changed to
    // `scanning`, and its completion would not have run before this call returned.
    scanner->scan(false, [&] { second = true; });
    EXPECT_TRUE(second) << "turned down at once";
    EXPECT_EQ(scanner->info()->scanningState(), ScanningState::silentScaning);

    // Exactly two scanners, the group's initial one and that of the first request: the refused
    // request started no refresh.
    ASSERT_TRUE(test::waitUntil([&] { return manual->scanners().size() == 2 && manual->scanners().back()->started(); }));
    manual->scanners().back()->report(makeAgent(QStringLiteral("one"), true));
    manual->scanners().back()->finish();
    ASSERT_TRUE(test::waitUntil([&] { return first; }));
    EXPECT_EQ(scanner->info()->scanningState(), ScanningState::none);
    EXPECT_EQ(scanner->info()->items().size(), 1u);
}

TEST_F(HelperStartupItemsScannerTest, TheRealGroupFindsTheUsersLaunchAgentsWithTheirLoadedState)
{
    const QString agents = m_home + QStringLiteral("/Library/LaunchAgents");
    // Two agents alike but for their label, so only the launchd job list written next can tell
    // them apart.
    for (const char *label : {"com.example.loaded", "com.example.idle"}) {
        ASSERT_TRUE(platform::PropertyList::writeFile(agents + QLatin1Char('/') + QLatin1String(label) + QStringLiteral(".plist"),
                                                      QVariantMap{{QStringLiteral("Label"), QLatin1String(label)},
                                                                  {QStringLiteral("Program"), QStringLiteral("/usr/bin/true")}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
    }
    // Takes the place of launchd's own list of the user's jobs and names just one of the two
    // labels, so the result does not depend on what runs on the machine.
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::LaunchdJobs::standInFilePath(platform::LaunchdJobs::Domain::user),
                                                  QVariantList{QVariantMap{{QStringLiteral("Label"), QStringLiteral("com.example.loaded")}}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    // With no environment given, the scanner builds its own group through `makeGroup`, so the
    // folder search and the real scanners are exercised as well.
    const auto scanner = HelperStartupItemsScanner::make();
    bool done = false;
    scanner->scan(false, [&] { done = true; });
    // A longer limit than in the other tests, since real scanners work here instead of a supplied
    // list.
    ASSERT_TRUE(test::waitUntil([&] { return done; }, 30000));
    const auto controllers = std::dynamic_pointer_cast<HelperStartupItemsInfo>(scanner->info())->controllers();
    QStringList found;
    for (const auto &controller : controllers)
        found.append(controller->name() + (controller->enabled() ? QStringLiteral(" on") : QStringLiteral(" off")));
    // By name alone "idle" would come before "loaded"; the loaded agent leads because it is
    // active. Neither is new, as this is the tracker's first scan.
    EXPECT_EQ(found, (QStringList{"com.example.loaded on", "com.example.idle off"}));
    EXPECT_EQ(std::dynamic_pointer_cast<HelperStartupItemsInfo>(scanner->info())->countofActive(), 1);
}

} // namespace
} // namespace purgo::helper
