// The unused-applications classification: the age threshold, applications without identifier,
// the system's own list, the knowledge base's and the location's system applications with and
// without "DisplaySystemApplications", the order by display name, and the scan states.
#include "engine/helper/applications/HelperApplicationsScanner.h"
#include "engine/helper/model/HelperKnowledgeBase.h"
#include "engine/helper/model/tests/HelperTestSupport.h"

#include "engine/kb/core/KnowledgeBase.h"
#include "engine/files/MetadataQuery.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <gtest/gtest.h>

namespace purgo::helper {
namespace {

using Results = HelperSpotlightAppsSearcher::SpotlightResults;

// In seconds, the unit of the "UnusedIntervalDate" setting; add multiplies by 1000 for QDateTime's
// milliseconds.
constexpr qint64 kDay = 24 * 3600;

// Runs the real scanner over bundles written to disk, with only the clock and the Spotlight query
// replaced. Thresholds, the display of system applications and the knowledge base come from the
// shared settings and objects, so a test changes them there before it scans.
class HelperApplicationsScannerTest : public test::HelperFixture
{
protected:
    void SetUp() override
    {
        HelperFixture::SetUp();
        // A knowledge base without a rule file: it knows no identifier.
        KnowledgeBaseOptions options;
        options.withUpdater = false;
        options.usePathSearcher = true;
        HelperKnowledgeBase::setShared(KnowledgeBase::make(options));
        // The clock stands still at the moment add counts back from, so ages are exact and a limit
        // can be tested to the millisecond.
        m_clock->setNow(m_now);
    }
    void TearDown() override
    {
        // The shared knowledge base outlives the fixture object, so it is cleared to keep it out
        // of the next test. The base fixture goes last, the reverse of SetUp.
        HelperKnowledgeBase::setShared(nullptr);
        HelperFixture::TearDown();
    }

    std::shared_ptr<HelperApplicationsScanner> makeScanner()
    {
        HelperApplicationsScanner::Environment environment;
        environment.clock = m_clock;
        // Stands in for the Spotlight query and counts each start. It either answers at once with
        // m_results or, with m_holdSearch set, keeps the block so that the test decides when the
        // scan may go on. It captures the fixture, so no search may start after the test has
        // ended.
        environment.searcher.spotlight = [this](const QString &, const QStringList &, std::function<void(Results)> block) {
            ++m_searches;
            if (m_holdSearch)
                m_held = block;
            else
                block(m_results);
        };
        return HelperApplicationsScanner::make(environment);
    }
    /// A result Spotlight reports for a bundle written at `logical`, last used `daysAgo` days ago.
    void add(const QString &logical, const QString &identifier, double daysAgo, qint64 size = 10000)
    {
        // The bundle exists on disk as well as in the results. Without an identifier its property
        // list has none either, so the item's own lookup in the bundle cannot supply one.
        const QString path = makeBundle(m_root + logical, identifier.isEmpty() ? QVariantMap()
                                                                               : QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier}});
        // The default size of 10000 lies above the searcher's limit of 2000, so the reported size
        // is used and nothing is measured. Fractions of a day work: 92.99 days become
        // 8,034,336,000 ms, which is 864 seconds short of 93 days.
        QVariantMap attributes{{MetadataAttribute::Path, path}, {MetadataAttribute::FSSize, size},
                               {MetadataAttribute::LastUsedDate, m_now.addMSecs(-qint64(daysAgo * kDay * 1000))}};
        // When left out, the lookup below returns an invalid QVariant, as for an attribute
        // Spotlight does not have.
        if (!identifier.isEmpty())
            attributes.insert(MetadataAttribute::CFBundleIdentifier, identifier);
        m_results.push_back([attributes](const QString &name) { return attributes.value(name); });
    }
    // Runs one loud scan to its end. The completion may come after scan has returned, so the
    // helper waits for it before a test reads the results.
    void scan(const std::shared_ptr<HelperApplicationsScanner> &scanner)
    {
        bool done = false;
        scanner->scan(false, [&] {
            EXPECT_TRUE(platform::isMainThread());
            done = true;
        });
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
    }
    // Keeps the stored order, so comparing with a list checks the sorting as well.
    // "/Applications/Old.app" gives "Old".
    static QStringList unusedNames(const HelperApplicationsScanner &scanner)
    {
        QStringList names;
        for (const auto &item : scanner.applicationsInfo()->unusedInfo().items)
            names.append(QFileInfo(item->path()).completeBaseName());
        return names;
    }
    void setDisplaySystemApplications(bool on)
    {
        UserDefaultsSettings::appGroupDefaults()->set(QStringLiteral("DisplaySystemApplications"), on);
    }

    // A fixed UTC time, so results depend neither on the day of the run nor on the local time
    // zone.
    const QDateTime m_now = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    Results m_results;
    int m_searches = 0;
    bool m_holdSearch = false;
    std::function<void(Results)> m_held;
};

TEST_F(HelperApplicationsScannerTest, TheThresholdTheTotalsAndApplicationsWithoutIdentifier)
{
    // Exactly 93 days old: the threshold itself already counts as unused.
    add(QStringLiteral("/Applications/Old.app"), QStringLiteral("com.vendor.old"), 93, 1000000);
    add(QStringLiteral("/Applications/Recent.app"), QStringLiteral("com.vendor.recent"), 92.99, 20000);
    // Old enough at 400 days, yet expected in neither list nor totals because it has no
    // identifier.
    add(QStringLiteral("/Applications/Nameless.app"), QString(), 400, 50000);
    add(QStringLiteral("/Applications/Safari.app"), QStringLiteral("com.apple.Safari"), 10, 300000);
    const auto scanner = makeScanner();
    scan(scanner);

    const auto &info = *scanner->applicationsInfo();
    EXPECT_EQ(unusedNames(*scanner), QStringList{QStringLiteral("Old")});
    EXPECT_EQ(info.unusedInfo().count, 1);
    EXPECT_EQ(info.unusedInfo().totalSize, 1000000u);
    EXPECT_EQ(info.totalInfo().count, 2) << "Safari is the system's; the nameless bundle counts nowhere";
    // Old with 1,000,000 and Recent with 20,000 bytes; being in use does not keep an application
    // out of the totals.
    EXPECT_EQ(info.totalInfo().size, 1020000u);
    EXPECT_EQ(info.scanningState(), ScanningState::none);
    EXPECT_TRUE(info.items().empty());
    EXPECT_FALSE(info.newLabelsStorage());
}

TEST_F(HelperApplicationsScannerTest, TheThresholdComesFromTheSharedSettings)
{
    // 864,000 seconds. Under the default of 93 days neither application would be unused, so
    // finding Eleven shows that the setting is read.
    UserDefaultsSettings::appGroupDefaults()->set(QStringLiteral("UnusedIntervalDate"), qint64(10 * kDay));
    add(QStringLiteral("/Applications/Eleven.app"), QStringLiteral("com.vendor.eleven"), 11);
    add(QStringLiteral("/Applications/Nine.app"), QStringLiteral("com.vendor.nine"), 9);
    const auto scanner = makeScanner();
    scan(scanner);
    EXPECT_EQ(unusedNames(*scanner), QStringList{QStringLiteral("Eleven")});
}

TEST_F(HelperApplicationsScannerTest, SystemApplicationsWithAndWithoutDisplaySystemApplications)
{
    // Old enough, all of them: which are listed depends on who they belong to.
    add(QStringLiteral("/Applications/Safari.app"), QStringLiteral("com.apple.Safari"), 200);
    // The knowledge base has no rules, so this identifier is unknown to it and counts as the
    // system's through its "com.apple" beginning.
    add(QStringLiteral("/Applications/Unknown Apple.app"), QStringLiteral("com.apple.unknowntool"), 200);
    // Listed in both rows: lying in /System/Applications does not by itself make an application
    // the system's, whereas the CoreServices location of the next one does.
    add(QStringLiteral("/System/Applications/Third Party.app"), QStringLiteral("com.vendor.inSystem"), 200);
    add(QStringLiteral("/System/Library/CoreServices/Core.app"), QStringLiteral("com.vendor.core"), 200);
    add(QStringLiteral("/Applications/Vendor.app"), QStringLiteral("com.vendor.plain"), 200);
    struct Row
    {
        const char *name;
        bool displaySystemApplications;
        QStringList unused;
        qint64 total;
    };
    // The totals do not depend on the setting: five applications less Safari give 4 in both rows.
    // "Unknown Apple" and "Core" are counted even while they are hidden from the unused list.
    const Row rows[] = {
        {"system applications hidden", false, {"Third Party", "Vendor"}, 4},
        {"system applications shown", true, {"Core", "Safari", "Third Party", "Unknown Apple", "Vendor"}, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        setDisplaySystemApplications(row.displaySystemApplications);
        // A new scanner for each row, so that no result of the previous row can be mistaken for
        // this one's.
        const auto scanner = makeScanner();
        scan(scanner);
        EXPECT_EQ(unusedNames(*scanner), row.unused);
        EXPECT_EQ(scanner->applicationsInfo()->totalInfo().count, row.total) << "the built-in list leaves Safari out";
    }
}

TEST_F(HelperApplicationsScannerTest, TheSystemsOwnListHoldsItsSixtyFourEntries)
{
    const QStringList &list = HelperSystemBundlesList::shared().systemBundles();
    EXPECT_EQ(list.size(), 64);
    // The list keeps its duplicate, and the size of 64 above includes both entries.
    EXPECT_EQ(list.count(QStringLiteral("com.apple.dvdplayer")), 2);
    EXPECT_EQ(list.first(), QStringLiteral("com.apple"));
    EXPECT_EQ(list.last(), QStringLiteral("com.apple.screenshot.launcher"));
    // contains compares with letter case and expects a lower-case identifier, so an entry with a
    // capital letter could never match.
    for (const QString &entry : list)
        EXPECT_EQ(entry, entry.toLower());
}

TEST_F(HelperApplicationsScannerTest, UnusedApplicationsAreOrderedByDisplayNameWithoutLetterCase)
{
    // Added in an order other than the expected one and all of the same age, so neither insertion
    // nor age can produce the result.
    add(QStringLiteral("/Applications/zeta.app"), QStringLiteral("com.vendor.zeta"), 100);
    add(QStringLiteral("/Applications/Alpha.app"), QStringLiteral("com.vendor.alpha"), 100);
    add(QStringLiteral("/Applications/Mid.app"), QStringLiteral("com.vendor.mid"), 100);
    const auto scanner = makeScanner();
    scan(scanner);
    EXPECT_EQ(unusedNames(*scanner), (QStringList{"Alpha", "Mid", "zeta"}));
}

TEST_F(HelperApplicationsScannerTest, ASilentScanAndASecondRequestWhileOneRuns)
{
    add(QStringLiteral("/Applications/Old.app"), QStringLiteral("com.vendor.old"), 100);
    m_holdSearch = true;
    const auto scanner = makeScanner();
    // Collects the state at each notification. Declared before the listener, which writes to it
    // through a reference.
    std::vector<ScanningState> told;
    struct Listener final : HelperAppModelCategoryInfoListener
    {
        explicit Listener(std::vector<ScanningState> &out) : states(out) {}
        void categoryInfoDidChange(HelperAppModelCategoryInfo &info) override { states.push_back(info.scanningState()); }
        std::vector<ScanningState> &states;
    };
    const auto listener = std::make_shared<Listener>(told);
    scanner->info()->listeners().addListener(listener);

    bool first = false;
    scanner->scan(true, [&] { first = true; });
    EXPECT_EQ(scanner->info()->scanningState(), ScanningState::silentScaning);
    // The searcher hands the query to the main thread, so the block may not be there yet when scan
    // returns.
    ASSERT_TRUE(test::waitUntil([&] { return bool(m_held); }));
    bool second = false;
    scanner->scan(false, [&] { second = true; });
    // No waiting here: a refused request calls its completion before scan returns, and the loud
    // request must not turn the running silent scan into a loud one.
    EXPECT_TRUE(second) << "turned down at once";
    EXPECT_EQ(scanner->info()->scanningState(), ScanningState::silentScaning);

    m_held(m_results);
    ASSERT_TRUE(test::waitUntil([&] { return first; }));
    // Gives a stray second search or a late state change time to show up before the counts are
    // checked.
    test::processEventsFor(20);
    EXPECT_EQ(m_searches, 1);
    // One change at the start and one at the end; the refused request notified nobody.
    EXPECT_EQ(told, (std::vector<ScanningState>{ScanningState::silentScaning, ScanningState::none}));
    EXPECT_EQ(unusedNames(*scanner), QStringList{QStringLiteral("Old")});

    // After the first has finished, a new request starts a new search.
    m_held = {};
    // The held block was cleared just before, so the wait below can only be satisfied by the new
    // search.
    bool third = false;
    scanner->scan(false, [&] { third = true; });
    ASSERT_TRUE(test::waitUntil([&] { return bool(m_held); }));
    EXPECT_EQ(m_searches, 2);
    EXPECT_EQ(scanner->info()->scanningState(), ScanningState::scanning);
    m_held(m_results);
    // Waits for the end, since the completion writes to a local variable of this test.
    ASSERT_TRUE(test::waitUntil([&] { return third; }));
}

} // namespace
} // namespace purgo::helper
