/*
 * Checks how AppUpdateReaderBuilder works out where an application's updates come from, runs the
 * reader for that type and falls back when it fails or finds nothing. The fixture makes bundles on
 * disk whose files and keys give them the traits under test, and a builder whose makers hand out
 * fake readers with set outcomes. Each maker call is noted in m_calls, so a test can check the
 * answer and also the order in which types were tried. The system check, the sleep, the clock and
 * the cask lookup are passed in and work on fixture members, so pacing is tested without waiting.
 */
#include "platform/Clock.h"
#include "engine/updates-discovery/AppUpdateReaderBuilder.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/BundleUpdateProbes.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <atomic>

namespace purgo {
namespace {

using ReaderKind = UpdaterReaderError::Kind;
using Builder = AppUpdateReaderBuilder;

/// What a fake reader of one type does.
enum class Outcome { found, nothing, fails, failsToConstruct, failsPlainly };

// Takes its outcome when it is made and does no work of its own. The item it finds carries the
// type it was registered under, so "found 7" tells which reader answered.
class FakeReader final : public UpdateReader
{
public:
    FakeReader(Outcome outcome, platform::BundlePtr bundle, int type) : m_outcome(outcome), m_bundle(std::move(bundle)), m_type(type) {}
    platform::Result<UpdaterItemPtr> read() override
    {
        switch (m_outcome) {
        case Outcome::found:
            // The raw type is turned into the enum without a check, so a test must register only
            // valid types with the outcome "found".
            return UpdaterItemPtr(ApplicationUpdate::make({.path = m_bundle->bundlePath(),
                                                           .bundleID = m_bundle->bundleIdentifier(),
                                                           .type = *updaterItemTypeFromRaw(m_type),
                                                           .currentVersion = QStringLiteral("1"),
                                                           .updateVersion = QStringLiteral("2")}));
        // Success with a null item means that there is no update, which the builder treats
        // differently from an error.
        case Outcome::nothing: return UpdaterItemPtr();
        case Outcome::fails: return UpdaterReaderError(ReaderKind::failedReadData).toError();
        // An error from outside the reader family, with no kind of its own. The builder has to
        // report it as undefinedError.
        case Outcome::failsPlainly: return platform::Error(QStringLiteral("test"), 1, QStringLiteral("disk on fire"));
        // The maker returns an error for this outcome before a reader exists, so read() is not
        // reached with it. The case is listed so that the switch names each outcome.
        case Outcome::failsToConstruct: break;
        }
        return UpdaterItemPtr();
    }

private:
    Outcome m_outcome;
    platform::BundlePtr m_bundle;
    int m_type;
};

class ReaderFrameTest : public test::UpdatesFixture
{
protected:
    void TearDown() override
    {
        // The source is set on the class and not on an object, so without this reset the fake
        // descriptions would reach the tests that follow.
        BundleUpdateProbes::setKindDescriptionsSource({});
        UpdatesFixture::TearDown();
    }

    /// A builder whose readers of the given types behave as told; other types have no maker.
    Builder builder(std::map<int, Outcome> outcomes)
    {
        UpdateReaderMakers makers;
        for (const auto &entry : outcomes) {
            const int type = entry.first;
            const Outcome outcome = entry.second;
            // Type and outcome are copied into the maker because it runs long after this loop has
            // ended. It also holds the fixture's address, so the builder must not outlive the
            // test.
            makers.set(type, [this, type, outcome](const platform::BundlePtr &bundle)
                                 -> platform::Result<std::unique_ptr<UpdateReader>> {
                // Noted before the outcome is looked at, so a maker that fails to construct a
                // reader counts as tried too.
                m_calls.append(type);
                if (outcome == Outcome::failsToConstruct)
                    return UpdaterReaderError(ReaderKind::brokenBundle).toError();
                return std::unique_ptr<UpdateReader>(std::make_unique<FakeReader>(outcome, bundle, type));
            });
        }
        // These functions read the fixture's members when called, not when the builder is made. A
        // test can therefore change m_monterey afterwards, and a sleep only adds its seconds to
        // m_slept.
        return Builder({.makers = [makers] { return makers; },
                        .caskNameFor = [this](const QString &path) -> std::optional<QString> {
                            return m_casks.contains(path) ? std::optional<QString>(QStringLiteral("cask")) : std::nullopt;
                        },
                        .isMonterey = [this] { return m_monterey; },
                        .sleepSeconds = [this](std::uint32_t s) { m_slept += s; },
                        .clock = m_clock});
    }

    /// A bundle with the traits named in `traits`: receipt, wrapper, sparkle, electron, squirrel.
    platform::BundlePtr bundle(const QString &name, const QString &identifier, const QStringList &traits = {})
    {
        // The version is always there, while an empty identifier leaves its key out of the
        // bundle's information. That is how a test gets a bundle without an identifier.
        QVariantMap info{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}};
        if (!identifier.isEmpty())
            info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
        if (traits.contains(QStringLiteral("sparkle")))
            info.insert(QStringLiteral("SUFeedURL"), QStringLiteral("https://example.com/appcast.xml"));
        const QString path = makeBundle(name + QStringLiteral(".app"), info);
        // Makes an empty file and the folders above it. Its presence alone is the trait, so
        // nothing is written to it.
        const auto touch = [](const QString &file) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        };
        if (traits.contains(QStringLiteral("receipt")))
            touch(path + QStringLiteral("/Contents/_MASReceipt/receipt"));
        if (traits.contains(QStringLiteral("wrapper")))
            QDir().mkpath(path + QStringLiteral("/Wrapper"));
        if (traits.contains(QStringLiteral("electron")))
            touch(path + QStringLiteral("/Contents/Resources/app-update.yml"));
        if (traits.contains(QStringLiteral("squirrel")))
            QDir().mkpath(path + QStringLiteral("/Contents/Frameworks/Squirrel.framework"));
        // The one trait that is not in the bundle: the path is remembered, and the builder's cask
        // lookup finds it there.
        if (traits.contains(QStringLiteral("cask")))
            m_casks.insert(path);
        return platform::Bundle::atPath(path);
    }

    // Turns the three possible answers into one text, so that tables can state them plainly and a
    // failed check prints something readable.
    static QString describe(const Builder::Response &response)
    {
        if (const auto *error = std::get_if<UpdaterReaderError>(&response))
            return QStringLiteral("error ") + UpdaterReaderError::kindName(error->kind());
        if (const auto *found = std::get_if<Builder::Found>(&response))
            return QStringLiteral("found %1").arg(static_cast<int>(found->item->type()));
        return QStringLiteral("noUpdates");
    }

    // No test here moves this clock, so all lookups within a test happen at the same moment.
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    QSet<QString> m_casks;
    bool m_monterey = true;
    std::uint32_t m_slept = 0;
    QList<int> m_calls;
};

TEST_F(ReaderFrameTest, DetectsTheSourceFromTheBundle)
{
    // Detection only looks at the bundle and runs no reader, so no maker is needed.
    auto b = builder({});
    // Any path with "Beta" in it is described as a TestFlight application, whatever the bundle
    // holds.
    BundleUpdateProbes::setKindDescriptionsSource([](const QString &path) {
        const bool testFlight = path.contains(QStringLiteral("Beta"));
        return BundleUpdateProbes::KindDescriptions{true, QStringLiteral("Application"),
                                                    testFlight ? QStringLiteral("TestFlight App") : QStringLiteral("Application")};
    });
    struct Row { QString name; QString identifier; QStringList traits; bool monterey; bool homebrew; int type; };
    const QString clop = QStringLiteral("com.lowtechguys.Clop");
    // The rows fix the order of the checks. A receipt beats a cask, a wrapper beats a cask, a cask
    // beats a Sparkle feed unless Homebrew is switched off, and Electron beats Squirrel. The same
    // TestFlight bundle is type 0 with the system flag on and type 4 with it off. One identifier
    // with a receipt is type 1, yet type 4 when a single letter changes case. A bundle without any
    // trait ends at type 7.
    const Row rows[] = {
        {QStringLiteral("Beta"), QStringLiteral("com.example.beta"), {QStringLiteral("receipt")}, true, true, 0},
        {QStringLiteral("Beta"), QStringLiteral("com.example.beta"), {QStringLiteral("receipt")}, false, true, 4},
        {QStringLiteral("Clop"), clop, {QStringLiteral("receipt")}, true, true, 1},
        {QStringLiteral("clop2"), QStringLiteral("com.lowtechguys.clop"), {QStringLiteral("receipt")}, true, true, 4},
        {QStringLiteral("NoId"), QString(), {QStringLiteral("receipt")}, true, true, 4},
        {QStringLiteral("StoreAndCask"), QStringLiteral("com.example.s"), {QStringLiteral("receipt"), QStringLiteral("cask")}, true, true, 4},
        {QStringLiteral("Phone"), QStringLiteral("com.example.ios"), {QStringLiteral("wrapper"), QStringLiteral("cask")}, true, true, 5},
        {QStringLiteral("Cask"), QStringLiteral("com.example.c"), {QStringLiteral("cask"), QStringLiteral("sparkle")}, true, true, 6},
        {QStringLiteral("Cask"), QStringLiteral("com.example.c"), {QStringLiteral("cask"), QStringLiteral("sparkle")}, true, false, 1},
        {QStringLiteral("Ele"), QStringLiteral("com.example.e"), {QStringLiteral("electron"), QStringLiteral("squirrel")}, true, true, 2},
        {QStringLiteral("Sq"), QStringLiteral("com.example.sq"), {QStringLiteral("squirrel")}, true, true, 3},
        {QStringLiteral("Brave"), QStringLiteral("com.brave.Browser.beta"), {}, true, true, 1},
        {QStringLiteral("BraveSq"), QStringLiteral("com.brave.Browser"), {QStringLiteral("squirrel")}, true, true, 3},
        {QStringLiteral("Plain"), QStringLiteral("com.example.plain"), {}, true, true, 7},
        {QStringLiteral("Nameless"), QString(), {}, true, true, 7},
    };
    for (const Row &row : rows) {
        m_monterey = row.monterey;
        // Rows that share a name share a path, and m_casks is not cleared between rows. A name
        // once used with a cask stays a cask, so a new row without one needs a name of its own.
        const auto bundlePtr = bundle(row.name, row.identifier, row.traits);
        EXPECT_EQ(b.detectSourceType(*bundlePtr, row.homebrew), row.type) << row.name.toStdString();
    }
}

TEST_F(ReaderFrameTest, FallsBackToTheVendorReaderOrRedetects)
{
    // The calls are the types whose makers were run, in order. A type without a maker leaves no
    // trace there.
    struct Row { const char *name; QStringList traits; std::map<int, Outcome> outcomes; QString expected; QList<int> calls; };
    // Type 7 is the vendor reader, tried second. If either reader ends with a plain "nothing", the
    // answer is noUpdates, even when the other failed. If both fail, the first error stays:
    // failedReadData, not the brokenBundle of the second. Squirrel finding nothing ends the
    // search. A Homebrew failure leads to a new detection, which gives {6, 1} here. A wrapper is
    // detected as type 5 but read by the maker of type 4.
    const Row rows[] = {
        {"found", {QStringLiteral("sparkle")}, {{1, Outcome::found}}, QStringLiteral("found 1"), {1}},
        {"sparkle nothing, vendor fails", {QStringLiteral("sparkle")}, {{1, Outcome::nothing}, {7, Outcome::fails}}, QStringLiteral("noUpdates"), {1, 7}},
        {"sparkle nothing, vendor finds", {QStringLiteral("sparkle")}, {{1, Outcome::nothing}, {7, Outcome::found}}, QStringLiteral("found 7"), {1, 7}},
        {"sparkle fails, vendor nothing", {QStringLiteral("sparkle")}, {{1, Outcome::fails}, {7, Outcome::nothing}}, QStringLiteral("noUpdates"), {1, 7}},
        {"sparkle fails, vendor fails", {QStringLiteral("sparkle")}, {{1, Outcome::fails}, {7, Outcome::failsToConstruct}}, QStringLiteral("error failedReadData"), {1, 7}},
        {"squirrel nothing: no vendor", {QStringLiteral("squirrel")}, {{3, Outcome::nothing}, {7, Outcome::found}}, QStringLiteral("noUpdates"), {3}},
        {"homebrew fails: sparkle", {QStringLiteral("cask"), QStringLiteral("sparkle")}, {{6, Outcome::fails}, {1, Outcome::found}}, QStringLiteral("found 1"), {6, 1}},
        {"vendor fails plainly", {}, {{7, Outcome::failsPlainly}}, QStringLiteral("error undefinedError"), {7}},
        {"no maker", {}, {}, QStringLiteral("error undefinedError"), {}},
        {"electron without maker, vendor", {QStringLiteral("electron")}, {{7, Outcome::found}}, QStringLiteral("found 7"), {7}},
        {"store reads ios", {QStringLiteral("wrapper")}, {{4, Outcome::found}}, QStringLiteral("found 4"), {4}},
    };
    int n = 0;
    for (const Row &row : rows) {
        m_calls.clear();
        auto b = builder(row.outcomes);
        // A new name for each row gives a new bundle, so trait files and casks of earlier rows
        // cannot change what is detected.
        ++n;
        const auto response = b.readUpdate(bundle(QStringLiteral("App%1").arg(n), QStringLiteral("com.example.app%1").arg(n), row.traits));
        EXPECT_EQ(describe(response), row.expected) << row.name;
        // (An empty list is checked as such: QList compares a cleared list with an empty one by
        // handing a null pointer to memcmp.)
        if (row.calls.isEmpty())
            EXPECT_TRUE(m_calls.isEmpty()) << row.name;
        else
            EXPECT_EQ(m_calls, row.calls) << row.name;
    }

    m_calls.clear();
    auto b = builder({{7, Outcome::failsPlainly}});
    // Type 0 is answered with an error of its own before any maker is looked up, as the empty call
    // list shows.
    const auto response = b.makeReader(bundle(QStringLiteral("Plain"), QStringLiteral("com.example.p")), 0);
    EXPECT_EQ(describe(response), QStringLiteral("error testFlightApp"));
    EXPECT_TRUE(m_calls.isEmpty());
    const auto plain = b.makeReader(bundle(QStringLiteral("Plain"), QStringLiteral("com.example.p")), 7);
    // Although the kind becomes undefinedError, the text of the foreign error is kept.
    EXPECT_EQ(std::get<UpdaterReaderError>(plain).text(), QStringLiteral("disk on fire"));
    // Neither type 3 nor the vendor type has a maker here. The text names 3, the type that was
    // asked for.
    const auto missing = builder({}).makeReader(bundle(QStringLiteral("Plain"), QStringLiteral("com.example.p")), 3);
    EXPECT_EQ(std::get<UpdaterReaderError>(missing).text(), QStringLiteral("no reader for type 3")) << "the first error is kept";
}

TEST_F(ReaderFrameTest, BrokenBundlesAndPacing)
{
    // The base fields need an identifier and an installed version.
    EXPECT_FALSE(BaseUpdateReader::fieldsFor(bundle(QStringLiteral("NoId"), QString())).ok());
    // Has an identifier but no version key, so the missing version alone must make the bundle
    // count as broken.
    const auto noVersion = platform::Bundle::atPath(makeBundle(QStringLiteral("NoVersion.app"), {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("x")}}));
    const auto broken = BaseUpdateReader::fieldsFor(noVersion);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(UpdaterReaderError::fromError(broken.error())->kind(), ReaderKind::brokenBundle);
    const auto fields = BaseUpdateReader::fieldsFor(bundle(QStringLiteral("Good"), QStringLiteral("com.example.good")));
    ASSERT_TRUE(fields.ok());
    EXPECT_EQ(fields->currentAppVersion.version, QStringLiteral("1.0"));

    // App Store lookups go through the pacer; iOS applications never wait.
    auto b = builder({{4, Outcome::nothing}});
    const auto store = bundle(QStringLiteral("Store"), QStringLiteral("com.example.store"), {QStringLiteral("receipt")});
    // With the flag off, a receipt leads to type 4 without regard to TestFlight, so every read
    // below is an App Store lookup.
    m_monterey = false;
    // Thirty waits for type 5 at one moment ask for no sleep at all, and they leave the count at
    // zero for the check that follows.
    for (int i = 0; i < 30; ++i)
        b.waitForAppStoreLimit(5);
    EXPECT_EQ(m_slept, 0u);
    // The clock stands still, so forty reads fall into one window and must go past what the pacer
    // lets through. Only the fact of sleeping is checked, not its length, so the limit can change
    // without breaking this.
    for (int i = 0; i < 40; ++i)
        (void)b.readUpdate(store);
    EXPECT_GT(m_slept, 0u) << "forty lookups within a minute are paced";
}

TEST(ReaderErrorTest, RoundTripsThroughPlatformErrors)
{
    // Goes through the kinds by number. testFlightApp has to stay the last one, and the numbers
    // without gaps, for the loop to reach every kind.
    for (int k = 0; k <= static_cast<int>(ReaderKind::testFlightApp); ++k) {
        const UpdaterReaderError error(static_cast<ReaderKind>(k));
        EXPECT_EQ(UpdaterReaderError::fromError(error.toError()), error) << k;
    }
    // This kind wraps another error, and equality after the round trip means that the inner error
    // came back as well.
    const auto load = UpdaterReaderError::failedLoadData(platform::Error(QStringLiteral("net"), 7, QStringLiteral("timed out")));
    EXPECT_EQ(UpdaterReaderError::fromError(load.toError()), load);
    // An error from another domain must give nothing, so that it is not taken for a reader error
    // with some chance kind.
    EXPECT_EQ(UpdaterReaderError::fromError(platform::Error(QStringLiteral("other"), 1)), std::nullopt);
}

} // namespace
} // namespace purgo
