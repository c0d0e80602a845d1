/*
 * Drives the lookup limiter, the lookup address builder and the per-path check intervals with a
 * manual clock, so minutes of pacing pass without real waiting. The pacing cases ask for a wait,
 * move the clock by it and compare the sequence of answers. The lookup cases also send the built
 * addresses to a local HTTP server and compare what arrived there. That server answers on threads
 * of its own, so its request list is shared under a lock, and its address reaches the endpoint
 * through the user defaults.
 */
#include "platform/Clock.h"
#include "engine/updates-core/AppStoreApiRequestsLimit.h"
#include "engine/updates-core/CheckUpdatesIntervalManager.h"

#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "platform/HttpClient.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <httplib.h>

#include <QtCore/QUrlQuery>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace purgo {
namespace {

class PacingTest : public ::testing::Test
{
protected:
    /// Asks for a slot and "sleeps" the wait on the manual clock, as a scan's operation would.
    std::uint32_t lookUp()
    {
        // The call takes a slot as well as measuring the wait, so asking twice uses up two slots.
        // Advancing by the answer then puts the clock on the slot just taken.
        const std::uint32_t wait = m_limit.delayBeforeNextRequest();
        m_clock->advance(qint64(wait) * 1000);
        return wait;
    }

    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    AppStoreApiRequestsLimit m_limit{m_clock};
};

TEST_F(PacingTest, TwentyLookupsGoAtOnceThenTheyAreSpaced)
{
    std::vector<std::uint32_t> waits;
    for (int i = 0; i < 35; ++i)
        waits.push_back(lookUp());
    // Requests 1 to 20 go at once, 21 to 30 lie 2 s apart, and from 31 on the spacing is 3 s.
    std::vector<std::uint32_t> expected(20, 0);
    expected.insert(expected.end(), 10, 2);
    expected.insert(expected.end(), 5, 3);
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(m_limit.counter(), 35);
}

TEST_F(PacingTest, SlotsFollowThePreviousOneBySpacing)
{
    // Five of the 25 lookups waited 2 s, so the last slot lies at 10 s and the clock stands on it.
    for (int i = 0; i < 25; ++i)
        lookUp();
    m_clock->advance(500); // the last slot lies half a second back
    // The clock stands at 10.5 s and the next slots lie at 12 s and 14 s. That is 1.5 s and 3.5 s
    // ahead; the answers drop the fraction and give 1 and 3.
    EXPECT_EQ(m_limit.delayBeforeNextRequest(), 1u) << "the slot lies 1.5 s ahead";
    EXPECT_EQ(m_limit.delayBeforeNextRequest(), 3u) << "the next one 2 s after that";
}

TEST_F(PacingTest, QuietMinuteStartsTheCountAgain)
{
    struct Row
    {
        qint64 quietMs;
        std::uint32_t wait;
    };
    // The pause has to exceed one minute. At exactly 60000 ms the count still holds and the answer
    // is the full 3 s; one millisecond later the request counts as a first one again.
    const Row rows[] = {{60000, 3}, {60001, 0}, {120000, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.quietMs);
        auto clock = std::make_shared<platform::ManualClock>();
        AppStoreApiRequestsLimit limit(clock);
        // Forty requests lead into the 3 s range, so an answer of 0 can only come from a fresh
        // count.
        for (int i = 0; i < 40; ++i)
            clock->advance(qint64(limit.delayBeforeNextRequest()) * 1000);
        clock->advance(row.quietMs);
        EXPECT_EQ(limit.delayBeforeNextRequest(), row.wait);
    }
}

TEST_F(PacingTest, WallClockSetBackAsksForNoWait)
{
    lookUp();
    // The slot just taken now lies three days ahead of the wall clock. Taken as a distance that
    // would be a wait of 259200 s; the limiter has to answer 0 instead.
    m_clock->setNow(m_clock->now().addDays(-3));
    EXPECT_EQ(m_limit.delayBeforeNextRequest(), 0u);
}

TEST_F(PacingTest, ConcurrentCallersGetDistinctIncreasingSlots)
{
    // Thirty lookups use up the 2 s range, so the slots asked for below are 3 s apart.
    for (int i = 0; i < 30; ++i)
        lookUp();
    std::mutex lock;
    std::vector<std::uint32_t> waits;
    std::vector<std::thread> callers;
    for (int i = 0; i < 10; ++i) {
        callers.emplace_back([&] {
            // The lock below covers only the vector, so the limiter itself has to hand out slots
            // one at a time. Otherwise two threads could get the same wait.
            const std::uint32_t wait = m_limit.delayBeforeNextRequest();
            std::lock_guard guard(lock);
            waits.push_back(wait);
        });
    }
    for (std::thread &t : callers)
        t.join();
    // Threads finish in any order, hence the sort. The clock stands still, so all ten waits are
    // measured from the same moment, and a duplicate or a skipped slot would show.
    std::sort(waits.begin(), waits.end());
    EXPECT_EQ(waits, (std::vector<std::uint32_t>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
}

// ---------------------------------------------------------------------------------------------

/// A lookup service on 127.0.0.1 that records every request.
class LookupServiceTest : public test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        // Runs on the server's threads, hence the lock. The target is kept as it was sent, still
        // percent-encoded, so a test can check the escaping itself.
        m_server.Get("/lookup", [this](const httplib::Request &request, httplib::Response &response) {
            std::lock_guard guard(m_lock);
            m_requests.push_back(request.target);
            response.set_content(R"({"resultCount":0,"results":[]})", "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Without this wait a short test could call stop before the server listens, and the join
        // in TearDown might then not return.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_defaults = platform::UserDefaults::standard();
        m_defaults->set(AppStoreLookupEndpoint::AddressKey, QStringLiteral("http://127.0.0.1:%1").arg(m_port));
    }
    void TearDown() override
    {
        // Stopping makes the listening call return, so it has to come before the join.
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
        m_defaults->remove(AppStoreLookupEndpoint::AddressKey);
        UpdatesFixture::TearDown();
    }

    std::vector<std::string> requests()
    {
        std::lock_guard guard(m_lock);
        return m_requests;
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    platform::UserDefaultsPtr m_defaults;
};

TEST_F(LookupServiceTest, TwentyFivePacedLookupsReachTheService)
{
    auto clock = std::make_shared<platform::ManualClock>();
    AppStoreApiRequestsLimit limit(clock);
    const AppStoreLookupEndpoint endpoint(m_defaults, true);
    std::vector<std::uint32_t> waits;
    for (int i = 0; i < 25; ++i) {
        const std::uint32_t wait = limit.delayBeforeNextRequest();
        waits.push_back(wait);
        clock->advance(qint64(wait) * 1000);
        const std::optional<QUrl> url =
            endpoint.lookupURL(QStringLiteral("com.example.app%1").arg(i), i % 2 == 1, QStringLiteral("DE"));
        ASSERT_TRUE(url);
        const platform::Result<platform::HttpResponse> reply = platform::HttpClient::get(*url);
        ASSERT_TRUE(reply.ok()) << reply.error().toString().toStdString();
        EXPECT_EQ(reply->statusCode, 200);
    }
    std::vector<std::uint32_t> expected(20, 0);
    expected.insert(expected.end(), 5, 2);
    EXPECT_EQ(waits, expected);

    const std::vector<std::string> seen = requests();
    ASSERT_EQ(seen.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        const std::string entity = i % 2 == 1 ? "macSoftware" : "desktopSoftware";
        EXPECT_EQ(seen.at(size_t(i)), "/lookup?bundleId=com.example.app" + std::to_string(i) + "&entity=" + entity + "&country=DE");
    }
}

TEST_F(LookupServiceTest, LookupAddressesKeepTheirValuesApart)
{
    const AppStoreLookupEndpoint endpoint(m_defaults, true);
    // Ampersand, equals sign, hash and space all matter in an address. Unescaped, this identifier
    // would add a second entity item and cut off the rest as a fragment.
    const QString hostile = QStringLiteral("com.x&entity=evil#frag d");
    const std::optional<QUrl> url = endpoint.lookupURL(hostile, false, std::nullopt);
    ASSERT_TRUE(url);
    const QUrlQuery query(*url);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
              (QList<QPair<QString, QString>>{{"bundleId", hostile}, {"entity", "desktopSoftware"}}))
        << "no country without a region";
    ASSERT_TRUE(platform::HttpClient::get(*url).ok());
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests().front().find("#"), std::string::npos);
    // A null string counts as no region, just like an absent one.
    EXPECT_EQ(endpoint.lookupURL(QStringLiteral("a"), false, QString())->query(),
              QStringLiteral("bundleId=a&entity=desktopSoftware"));
}

TEST_F(LookupServiceTest, OnlyHttpsUnlessATestAllowsTheLoopback)
{
    struct Row
    {
        const char *address;
        bool allowLoopback;
        const char *expected; // nullptr: refused
    };
    const QString loopback = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
    // The loopback address is refused unless the flag is set, and the flag opens nothing else:
    // plain http to another host stays refused. The port is known only at run time, so "@loopback"
    // marks where the real address goes in. The second row also shows that a trailing slash in the
    // address is not doubled.
    const Row rows[] = {
        {nullptr, false, "https://itunes.apple.com/lookup?bundleId=a&entity=desktopSoftware&country=FR"},
        {"https://lookup.example.org/v1/", false, "https://lookup.example.org/v1/lookup?bundleId=a&entity=desktopSoftware&country=FR"},
        {"@loopback", false, nullptr},
        {"http://example.org", true, nullptr},
        {"ftp://example.org", true, nullptr},
        {"file:///etc", true, nullptr},
        {"not an address", true, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.address ? row.address : "(default)");
        if (!row.address)
            m_defaults->remove(AppStoreLookupEndpoint::AddressKey);
        else
            m_defaults->set(AppStoreLookupEndpoint::AddressKey,
                            QString::fromLatin1(row.address) == QLatin1String("@loopback") ? loopback : QString::fromLatin1(row.address));
        const AppStoreLookupEndpoint endpoint(m_defaults, row.allowLoopback);
        const std::optional<QUrl> url = endpoint.lookupURL(QStringLiteral("a"), false, QStringLiteral("FR"));
        if (row.expected)
            EXPECT_EQ(url, QUrl(QString::fromLatin1(row.expected)));
        else
            EXPECT_EQ(url, std::nullopt);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(CheckIntervalsTest, EachPathIsDueOncePerInterval)
{
    auto clock = std::make_shared<platform::ManualClock>();
    CheckUpdatesIntervalManager manager(120.0, clock);
    const QString app = QStringLiteral("/Applications/Tool.app");
    const QString copy = QStringLiteral("/Users/ann/Applications/Tool.app");
    EXPECT_TRUE(manager.shouldCheckUpdates(app)) << "a path never seen is due";

    manager.updateLastCheckDate(app);
    struct Step
    {
        qint64 advanceMs;
        bool due;
    };
    // The steps add up to 119000, 120000 and 120001 ms. A path is due only once more than the 120
    // s interval has passed, not at exactly 120 s.
    const Step steps[] = {{119000, false}, {1000, false}, {1, true}};
    for (const Step &step : steps) {
        clock->advance(step.advanceMs);
        EXPECT_EQ(manager.shouldCheckUpdates(app), step.due) << "after " << clock->monotonicNow() << " ms";
    }
    EXPECT_TRUE(manager.shouldCheckUpdates(copy)) << "another copy is timed on its own";

    // Asking whether a path is due records nothing; only this call starts a new interval.
    manager.updateLastCheckDate(app); // recorded again: only the later date counts
    manager.updateLastCheckDate(copy);
    clock->advance(60000);
    EXPECT_FALSE(manager.shouldCheckUpdates(app));
    clock->setNow(clock->now().addYears(-1)); // the wall clock does not move the intervals
    EXPECT_FALSE(manager.shouldCheckUpdates(copy));
    // Together with the 60000 ms above this makes 120001 ms since both paths were recorded, just
    // past the interval.
    clock->advance(60001);
    EXPECT_TRUE(manager.shouldCheckUpdates(app));
    EXPECT_TRUE(manager.shouldCheckUpdates(copy));
}

} // namespace
} // namespace purgo
