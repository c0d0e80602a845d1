/*
 * Runs the remote settings against a small HTTP server on its own thread, a defaults file in a
 * temporary folder and a clock set by hand. A test usually seeds the stored copy, tells the server
 * what to answer, makes a settings object and asks it for a key, which blocks until the answer is
 * there. The server's request count then shows whether the copy or the network was used. Each case
 * makes a new settings object, because one object loads its settings a single time.
 */
#include "platform/Clock.h"
#include "foundation/preferences/AppRemoteSettings.h"

#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

/// Serves one settings document at "/settings.dat" on 127.0.0.1.
class SettingsServer
{
public:
    // The port is bound before the thread starts, so `url()` is valid as soon as the constructor
    // returns. Waiting until the server runs keeps a first request, or an early `stop()`, from
    // coming before it listens.
    SettingsServer()
    {
        m_server.Get("/settings.dat", [this](const httplib::Request &, httplib::Response &response) {
            // Counted on arrival, before any delay, so a request that the client gives up on still
            // counts.
            ++requests;
            std::string body;
            int status = 200;
            int delayMs = 0;
            {
                // The answer is copied under the lock and the delay happens outside it, so `serve`
                // can set the next answer while a slow response is still pending.
                std::lock_guard lock(m_mutex);
                body = m_body;
                status = m_status;
                delayMs = m_delayMs;
            }
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            response.status = status;
            response.set_content(body, "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SettingsServer()
    {
        // Stopping makes the listening call return, which lets the thread end; it must be joined,
        // since destroying a joinable `std::thread` terminates the program.
        m_server.stop();
        m_thread.join();
    }
    void serve(const QByteArray &body, int status = 200, int delayMs = 0)
    {
        std::lock_guard lock(m_mutex);
        m_body = body.toStdString();
        m_status = status;
        m_delayMs = delayMs;
    }
    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/settings.dat").arg(m_port)); }

    // Atomic because the server's threads raise it while the test's thread reads and resets it.
    std::atomic_int requests{0};

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_body = "{}";
    int m_status = 200;
    int m_delayMs = 0;
};

class AppRemoteSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("standard.plist")));
    }

    // Each call gives a new object that has loaded nothing yet, on the same defaults and clock.
    // Plain HTTP has to be allowed explicitly for the local server.
    [[nodiscard]] std::shared_ptr<AppRemoteSettings> remote(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        AppRemoteSettings::Options options;
        options.defaults = m_defaults;
        options.clock = m_clock;
        options.timeout = timeout;
        options.allowLoopbackHttp = true;
        return AppRemoteSettings::make(m_server.url(), options);
    }

    // Turns the callback into a return value. The callback writes to local variables, so the
    // function waits for its signal; the 30 seconds are well above the 10 second default limit of
    // a fetch.
    static QVariant ask(AppRemoteSettings &settings, AppRemoteSettingsKey key)
    {
        QVariant answer;
        platform::DispatchSemaphore done;
        settings.requestValueForKey(qint64(key), [&](const QVariant &value) {
            answer = value;
            done.signal();
        });
        EXPECT_TRUE(done.wait(30000));
        return answer;
    }

    // A negative age dates the copy in the future: -23 * 3600 gives a date 23 hours after the
    // clock's time.
    void storeCopy(const QVariantMap &settings, qint64 ageSeconds)
    {
        QVariantMap copy = settings;
        copy.insert(QStringLiteral("__update-date"), m_clock->now().addSecs(-ageSeconds));
        m_defaults->set(AppRemoteSettings::userDefaultsSaveDataKey, copy);
    }

    QTemporaryDir m_dir;
    platform::UserDefaultsPtr m_defaults;
    std::shared_ptr<platform::ManualClock> m_clock =
        std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()));
    SettingsServer m_server;
};

TEST_F(AppRemoteSettingsTest, TheStoredCopyAnswersWhileItIsLessThanADayOld)
{
    // The server says false where the stored copy says true, so the answer alone tells its source.
    m_server.serve(R"({"a-installed": false, "a-removed": false})");
    const struct
    {
        const char *name;
        qint64 ageSeconds;
        bool fetched;
        // The expected answer: true comes from the copy, false from the server.
        bool removed;
    } cases[] = {
        {"23 hours old", 23 * 3600, false, true},
        {"23 hours in the future", -23 * 3600, false, true},
        {"25 hours old", 25 * 3600, true, false},
        {"25 hours in the future", -25 * 3600, true, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        m_server.requests = 0;
        storeCopy({{QStringLiteral("a-installed"), true}, {QStringLiteral("a-removed"), true}}, row.ageSeconds);
        const auto settings = remote();
        EXPECT_EQ(ask(*settings, AppRemoteSettingsKey::removedAppsData), QVariant(row.removed));
        EXPECT_EQ(m_server.requests, row.fetched ? 1 : 0);
    }
}

TEST_F(AppRemoteSettingsTest, AFreshDocumentIsStoredWithItsDate)
{
    // At 25 hours the copy is too old, so a fetch is due, and the change from false to true shows
    // that its result replaced the copy.
    storeCopy({{QStringLiteral("a-removed"), false}}, 25 * 3600);
    m_server.serve(R"({"a-removed": true, "a-installed": false, "note": null, "list": [1, null, "x"], "nested": {"k": null, "n": 2.5}})");
    const auto settings = remote();
    EXPECT_EQ(ask(*settings, AppRemoteSettingsKey::removedAppsData), QVariant(true));
    EXPECT_EQ(ask(*settings, AppRemoteSettingsKey::installedAppsData), QVariant(false));
    // The date is the clock's time at the fetch; the served document carries none.
    EXPECT_EQ(ask(*settings, AppRemoteSettingsKey::updateDate).toDateTime(), m_clock->now());
    // Three questions to one object cost a single request.
    EXPECT_EQ(m_server.requests, 1);

    const auto stored = m_defaults->dictionary(AppRemoteSettings::userDefaultsSaveDataKey);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value(QStringLiteral("a-removed")), QVariant(true));
    EXPECT_EQ(stored->value(QStringLiteral("__update-date")).toDateTime(), m_clock->now());
    // A property list cannot hold null, so nulls are dropped at every depth: the key "note" goes,
    // [1, null, "x"] becomes [1, "x"], and "nested" keeps only "n".
    EXPECT_FALSE(stored->contains(QStringLiteral("note")));
    EXPECT_EQ(stored->value(QStringLiteral("list")).toList(), (QVariantList{qint64(1), QStringLiteral("x")}));
    EXPECT_EQ(stored->value(QStringLiteral("nested")).toMap(), (QVariantMap{{QStringLiteral("n"), 2.5}}));
}

TEST_F(AppRemoteSettingsTest, FailedFetchesKeepTheLastCopyOrTheDefaults)
{
    // With a copy, the expected answer is its true, even where the failed response carries a
    // readable false. Without one, the default false remains.
    const struct
    {
        const char *name;
        QByteArray body;
        int status;
        int delayMs;
        bool hasCopy;
        bool removed;
    } cases[] = {
        {"top level is an array", "[1, 2]", 200, 0, true, true},
        {"no JSON", "<html/>", 200, 0, true, true},
        {"server error", R"({"a-removed": false})", 500, 0, true, true},
        {"server hangs past the time limit", R"({"a-removed": false})", 200, 2000, true, true},
        {"no copy and no network", "[]", 404, 0, false, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        m_defaults->remove(AppRemoteSettings::userDefaultsSaveDataKey);
        // Three days old, so the copy cannot answer by itself and a fetch is tried in every row.
        if (row.hasCopy)
            storeCopy({{QStringLiteral("a-removed"), true}}, 3 * 86400);
        // Compared after the requests to show that a failed fetch leaves the copy and its date
        // alone, and that without a copy none is written.
        const auto before = m_defaults->value(AppRemoteSettings::userDefaultsSaveDataKey);
        m_server.serve(row.body, row.status, row.delayMs);
        m_server.requests = 0;
        // The limit of 500 ms is far below the 2000 ms delay of the hanging row, while the other
        // rows answer without delay.
        const auto settings = remote(std::chrono::milliseconds(500));
        EXPECT_EQ(ask(*settings, AppRemoteSettingsKey::removedAppsData), QVariant(row.removed));
        // The copy has no entry for this key, so its default answers even when a copy exists.
        EXPECT_EQ(ask(*settings, AppRemoteSettingsKey::installedAppsData), QVariant(false));
        EXPECT_EQ(m_defaults->value(AppRemoteSettings::userDefaultsSaveDataKey), before);
        // The settings of a process are loaded once: the next request does not fetch again.
        EXPECT_EQ(m_server.requests, 1);
    }
    // The last row left no stored copy and a server that still answers 404, so the defaults show
    // here: the update date falls back to the start of 2001.
    const auto settings = remote();
    EXPECT_EQ(ask(*settings, AppRemoteSettingsKey::updateDate).toDateTime(),
              QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    // A number that is no known key gives an invalid value, which a caller can tell from a false.
    EXPECT_FALSE(ask(*settings, AppRemoteSettingsKey(7)).isValid());
}

TEST_F(AppRemoteSettingsTest, PlainHttpIsNotFetchedOutsideTests)
{
    // `allowLoopbackHttp` keeps its default here. The server is running and would answer, so a
    // count of 0 shows that the request was never sent.
    AppRemoteSettings::Options options;
    options.defaults = m_defaults;
    const auto settings = AppRemoteSettings::make(m_server.url(), options);
    EXPECT_EQ(ask(*settings, AppRemoteSettingsKey::removedAppsData), QVariant(false));
    EXPECT_EQ(m_server.requests, 0);
}

TEST_F(AppRemoteSettingsTest, MigrationMovesTheOlderSwitches)
{
    const QDateTime old = m_clock->now().addSecs(-3600);
    m_defaults->set(AppRemoteSettings::userDefaultsSaveDataKey,
                    QVariantMap{{QStringLiteral("ga-installed"), true}, {QStringLiteral("ga-removed"), false},
                                {QStringLiteral("other"), 1}, {QStringLiteral("__update-date"), old}});
    AppRemoteSettings::migrateToNewAppRemoteSettingsUD(m_defaults);
    // The two "ga-" switches keep their values under the "a-" names, the date is carried over, and
    // the unrelated "other" is dropped.
    EXPECT_EQ(m_defaults->dictionary(AppRemoteSettings::userDefaultsSaveDataKey),
              (QVariantMap{{QStringLiteral("a-installed"), true}, {QStringLiteral("a-removed"), false},
                           {QStringLiteral("__update-date"), old}}));

    // The copy keeps its age, so it answers without a fetch.
    const auto settings = remote();
    EXPECT_EQ(ask(*settings, AppRemoteSettingsKey::installedAppsData), QVariant(true));
    EXPECT_EQ(m_server.requests, 0);

    // With only one of the two old switches and no date, the dictionary is left exactly as it was.
    const QVariantMap partial{{QStringLiteral("ga-installed"), true}};
    m_defaults->set(AppRemoteSettings::userDefaultsSaveDataKey, partial);
    AppRemoteSettings::migrateToNewAppRemoteSettingsUD(m_defaults);
    EXPECT_EQ(m_defaults->dictionary(AppRemoteSettings::userDefaultsSaveDataKey), partial);
}

} // namespace
} // namespace purgo
