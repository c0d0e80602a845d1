// The prompt information: the App Store source against a local lookup service (answers, empty
// results, not JSON, a hung server, no request for other applications) and the loader's merging
// and diagnostics.
#include "engine/details-core/AIPromptInfoLoader.h"

#include "engine/details-core/tests/LocalServer.h"
#include "engine/updates-core/AppStoreApiRequestsLimit.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// The tests share three bundles in a temporary directory: Store holds an App Store receipt, Phone
// wraps an inner application, and Outside has neither. A source made by source() reads the lookup
// address from m_defaults, so its requests reach m_server, which also counts them.
class AppStoreSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        writeFile(app("Store") + QStringLiteral("/Contents/_MASReceipt/receipt"), "r");
        ASSERT_TRUE(QDir().mkpath(app("Phone") + QStringLiteral("/Wrapper/Phone.app")));
        writeFile(app("Outside") + QStringLiteral("/Contents/Info.plist"), "");
        m_defaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("defaults.plist")));
        // The source learns the lookup address from the defaults and not from its options, so this
        // has to be stored before a test asks for anything.
        m_defaults->set(AppStoreLookupEndpoint::AddressKey, m_server.base());
    }

    QString app(const char *name) const { return m_dir.filePath(QString::fromLatin1(name) + QStringLiteral(".app")); }

    // Builds a new source for each call, with its own requests limit object, so one lookup in a
    // test shares no limit object with the next. The locator captures the fixture, so a source
    // must not outlive the test.
    AppStorePromptInfoSource source(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const
    {
        AppStorePromptInfoSourceOptions options;
        options.locateApplication = [this](const QString &id) -> std::optional<QString> {
            if (id == QLatin1String("com.acme.store"))
                return app("Store");
            if (id == QLatin1String("com.acme.phone"))
                return app("Phone");
            if (id == QLatin1String("com.acme.outside"))
                return app("Outside");
            // No value stands for an application that is not installed; com.acme.missing ends up
            // here.
            return std::nullopt;
        };
        options.defaults = m_defaults;
        options.limit = std::make_shared<AppStoreApiRequestsLimit>();
        options.timeout = timeout;
        // The local server speaks plain HTTP. Without this flag the lookup fails before any
        // request, as PlainHttpBaseIsRefusedOutsideTests shows.
        options.allowLoopbackHttp = true;
        return AppStorePromptInfoSource(options);
    }

    // Members are destroyed in reverse order, so the directory outlasts the defaults that are kept
    // in a file inside it.
    QTemporaryDir m_dir;
    platform::UserDefaultsPtr m_defaults;
    LocalServer m_server;
};

TEST_F(AppStoreSourceTest, LooksUpOnlyStoreApplications)
{
    // In the raw string, \n is a JSON escape that the parser turns into a line break. The expected
    // text has the same break and the two leading spaces, so the description must come through
    // untrimmed.
    m_server.answer("/lookup", QByteArray(R"({"resultCount":1,"results":[{"description":"  Store text.\n"}]})"));
    const platform::Result<PromptInfo> store = source().promptInfo(QStringLiteral("com.acme.store"));
    ASSERT_TRUE(store.ok());
    EXPECT_EQ(*store, (PromptInfo{{PromptInformationType::appStoreDescription, QStringLiteral("  Store text.\n")}}));
    httplib::Params query = m_server.query();
    EXPECT_EQ(query.find("bundleId")->second, "com.acme.store");
    EXPECT_EQ(query.find("entity")->second, "desktopSoftware");
    EXPECT_EQ(query.count("country"), 0u);

    // The answer set above still serves this request. Only the entity differs: the receipt bundle
    // asks for desktopSoftware, the wrapped one for macSoftware.
    ASSERT_TRUE(source().promptInfo(QStringLiteral("com.acme.phone")).ok());
    query = m_server.query();
    EXPECT_EQ(query.find("entity")->second, "macSoftware");
    EXPECT_EQ(m_server.requests("/lookup"), 2);

    // One application exists but has no sign of the store, the other cannot be located. Both give
    // a successful, empty result and not an error.
    for (const char *id : {"com.acme.outside", "com.acme.missing"}) {
        SCOPED_TRACE(id);
        const platform::Result<PromptInfo> none = source().promptInfo(QString::fromLatin1(id));
        ASSERT_TRUE(none.ok());
        EXPECT_TRUE(none->empty());
    }
    // Still the two requests from before, so the empty results above came without asking the
    // server.
    EXPECT_EQ(m_server.requests("/lookup"), 2);
}

TEST_F(AppStoreSourceTest, BadAnswersFail)
{
    // An answer that arrives but cannot be used is wrongFormat, whether the JSON is broken or has
    // the wrong shape. A body of zero bytes counts as no data and is failedToData, although its
    // status is 200 as well.
    const struct
    {
        const char *name;
        LocalServer::Answer answer;
        PromptInformationError error;
    } rows[] = {
        {"empty results", {200, R"({"results":[]})", false}, PromptInformationError::wrongFormat},
        {"no results", {200, R"({"resultCount":0})", false}, PromptInformationError::wrongFormat},
        {"first result no object", {200, R"({"results":["x"]})", false}, PromptInformationError::wrongFormat},
        {"description a number", {200, R"({"results":[{"description":5}]})", false}, PromptInformationError::wrongFormat},
        {"not JSON", {200, "<html>busy</html>", false}, PromptInformationError::wrongFormat},
        {"top level an array", {200, "[1]", false}, PromptInformationError::wrongFormat},
        {"empty body", {200, "", false}, PromptInformationError::failedToData},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_server.answer("/lookup", row.answer);
        const platform::Result<PromptInfo> info = source().promptInfo(QStringLiteral("com.acme.store"));
        ASSERT_FALSE(info.ok());
        // A code has meaning only within its domain, so both are compared.
        EXPECT_EQ(info.error().domain(), PromptInformationErrors::Domain);
        EXPECT_EQ(info.error().code(), int(row.error));
    }
}

TEST_F(AppStoreSourceTest, HungServerFailsAtTheTimeLimit)
{
    // The last field makes the server hang. A delivered "{}" has no results and would be a format
    // error, so failedToData below tells the time limit apart from a bad answer.
    m_server.answer("/lookup", LocalServer::Answer{200, "{}", true});
    QElapsedTimer clock;
    clock.start();
    const platform::Result<PromptInfo> info = source(std::chrono::milliseconds(400)).promptInfo(QStringLiteral("com.acme.store"));
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error().code(), int(PromptInformationError::failedToData));
    // The bound is far above the 400 ms limit to allow for slow machines, yet a source that fell
    // back to the helper's 5000 ms would exceed it.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(AppStoreSourceTest, PlainHttpBaseIsRefusedOutsideTests)
{
    // These options are built by hand to leave allowLoopbackHttp at its default. The locator finds
    // the Store bundle for every identifier, so a missing application cannot be the cause of the
    // failure.
    AppStorePromptInfoSourceOptions options;
    options.locateApplication = [this](const QString &) { return std::optional<QString>(app("Store")); };
    options.defaults = m_defaults;
    const platform::Result<PromptInfo> info = AppStorePromptInfoSource(options).promptInfo(QStringLiteral("com.acme.store"));
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error().code(), int(PromptInformationError::failedToData));
    // The refusal comes before a connection is made, not from a failed answer.
    EXPECT_EQ(m_server.totalRequests(), 0);
}

/// A source with a fixed answer that records what it was asked.
class FixedSource final : public AIPromptInfoSource
{
public:
    explicit FixedSource(platform::Result<PromptInfo> answer) : m_answer(std::move(answer)) {}
    // The loader puts this name into its diagnostic line, which the test below compares in full.
    QString sourceTypeName() const override { return QStringLiteral("test::FixedSource"); }
    platform::Result<PromptInfo> promptInfo(const QString &bundleIdentifier) override
    {
        asked.append(bundleIdentifier);
        // The stored answer is kept and given again on each call, so one source can serve several
        // loaders.
        return m_answer;
    }
    QStringList asked;

private:
    platform::Result<PromptInfo> m_answer;
};

TEST(AIPromptInfoLoaderTest, MergesInOrderAndReportsFailures)
{
    auto store = std::make_shared<FixedSource>(PromptInformationErrors::make(PromptInformationError::wrongFormat, QStringLiteral("no results")));
    auto kb = std::make_shared<FixedSource>(PromptInfo{{PromptInformationType::kbDescription, QStringLiteral("kb text")}});
    // Shares the kbDescription key with kb but has another text, to show which source wins.
    auto later = std::make_shared<FixedSource>(PromptInfo{{PromptInformationType::kbDescription, QStringLiteral("later text")},
                                                          {PromptInformationType::appStoreDescription, QStringLiteral("store")}});
    QStringList lines;
    // The null entry sits between two real sources: it must be skipped without a diagnostic, and
    // kb after it must still be asked.
    const AIPromptInfoLoader loader({store, nullptr, kb}, [&lines](const QString &line) { lines.append(line); });
    EXPECT_EQ(loader.loadPromptInfo(QStringLiteral("com.acme.notes")),
              (PromptInfo{{PromptInformationType::kbDescription, QStringLiteral("kb text")}}));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Source test::FixedSource error: no results")});
    EXPECT_EQ(store->asked, QStringList{QStringLiteral("com.acme.notes")});
    // Checked before the second loader runs, because that one asks kb again and adds to the list.
    EXPECT_EQ(kb->asked, QStringList{QStringLiteral("com.acme.notes")});

    // For a key given twice the later source wins: "kb text" is replaced by "later text", while
    // appStoreDescription, given once, is simply added.
    const AIPromptInfoLoader both({kb, later}, [](const QString &) {});
    EXPECT_EQ(both.loadPromptInfo(QStringLiteral("x")),
              (PromptInfo{{PromptInformationType::kbDescription, QStringLiteral("later text")},
                          {PromptInformationType::appStoreDescription, QStringLiteral("store")}}));
}

} // namespace
} // namespace purgo::test
