/*
 * Exercises the notification center against a real D-Bus session bus, first within one process and
 * then between two. Tests register callbacks that copy a delivery into a Received, post, and pump
 * the main event loop with spinUntil until the expected count shows up; deliveries run on the main
 * thread, so a test that merely blocked would wait in vain. The two-process and bus-less cases
 * start this same binary again: a gtest filter picks the DISABLED_ peer test, and PURGO_DNC_
 * environment variables give it its role and the names to use. Observers are registered before the
 * post they should hear.
 */
#include "platform/DistributedNotificationCenter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include "platform/Dispatch.h"
#include "platform/ProcessRunner.h"
#include "platform/tests/EventLoopWait.h"

using namespace purgo::platform;

namespace {

using purgo::test::kPatience;
using purgo::test::spinUntil;

// The condition never holds, so spinUntil returns only once the time is up. Unlike a sleep, this
// keeps delivering events meanwhile, which is what lets an unwanted delivery show itself.
void spinFor(qint64 ms)
{
    spinUntil([] { return false; }, ms);
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the helper and the test would go on without a bus.
#define REQUIRE_SESSION_BUS()                                                                      \
    do {                                                                                           \
        if (!DistributedNotificationCenter::defaultCenter().isAvailable())                         \
            GTEST_SKIP() << "no D-Bus session bus; run the tests under dbus-run-session";          \
    } while (0)

/// A name no other test run on the same bus uses.
QString uniqueName(const QString &base)
{
    // Made once per process, so two calls with the same base give the same name. The random number
    // keeps runs apart when a process id comes round again.
    static const QString run = QStringLiteral("%1.%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
    // With base "Own", process id 12 and random number 34, the name ends in "Own_r12_34"; the
    // replacement runs last and so leaves no dot anywhere in it.
    return QStringLiteral("com.quillory.test.%1.r%2").arg(base, run).replace(QLatin1Char('.'), QLatin1Char('_'));
}

// Quotes, shell expansions, a backslash, a line break, non-ASCII letters and a climbing path in
// one string. It travels both as the object and inside the user info, so an escaping mistake in
// either place changes the text.
const QString kHostileText = QStringLiteral("it's \"quoted\" $HOME `id` \\ back\nnew line \u00fcn\u00efc\u00f8d\u00e9 ../x");

/// User info of every kind that must survive the bus, and what arrives for it.
std::pair<QVariantMap, QVariantMap> sampleUserInfo()
{
    // A leap day, one second before midnight, with milliseconds: a shift of time zone or a lost
    // fraction changes the text expected below.
    const QDateTime date(QDate(2024, 2, 29), QTime(23, 59, 58, 123), QTimeZone::utc());
    // The numbers also guard against narrowing: 1 << 40 does not fit 32 bits, and 1 << 63 does not
    // fit a signed 64-bit integer. The byte array needs its explicit length of 3, since it begins
    // with a zero byte.
    QVariantMap sent{
        {QStringLiteral("text"), kHostileText},
        {QStringLiteral("empty text"), QString()},
        {QStringLiteral("int"), 42},
        {QStringLiteral("negative"), -7},
        {QStringLiteral("big"), qlonglong(1) << 40},
        {QStringLiteral("unsigned"), quint64(1) << 63},
        {QStringLiteral("double"), 2.5},
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("strings"), QStringList{QStringLiteral("a"), kHostileText}},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantMap{{QStringLiteral("three"), 3}}}},
        {QStringLiteral("nested"),
         QVariantMap{{QStringLiteral("inner"),
                      QVariantMap{{QStringLiteral("deep"), QVariantList{true, 1.5, QStringList{QStringLiteral("x")}}}}}}},
        {QStringLiteral("empty map"), QVariantMap()},
        {QStringLiteral("empty list"), QVariantList()},
    };
    // Copied before the two special entries go in, so the maps differ only in those: 17 entries
    // are sent and 16 expected.
    QVariantMap expected = sent;
    sent.insert(QStringLiteral("date"), date);
    // A date arrives as ISO 8601 text in UTC, not as a date value.
    expected.insert(QStringLiteral("date"), QStringLiteral("2024-02-29T23:59:58.123Z"));
    sent.insert(QStringLiteral("nothing"), QVariant()); // no D-Bus form: left out
    return {sent, expected};
}

// What an observer saw. The count adds up over deliveries, while the other fields are overwritten
// and describe the latest one.
struct Received
{
    int count = 0;
    QString name;
    QString object;
    QVariantMap userInfo;
    bool onMainThread = false;
    NotificationSender sender;
};

// The callback keeps a reference, so the Received must outlive the observation; the tests declare
// it before the tokens, which are therefore destroyed first. The plain int counter relies on
// delivery and polling sharing the main thread.
DistributedNotificationCenter::Callback recorder(Received &r)
{
    return [&r](const QString &name, const QString &object, const QVariantMap &userInfo, const NotificationSender &sender) {
        ++r.count;
        r.name = name;
        r.object = object;
        r.userInfo = userInfo;
        r.onMainThread = isMainThread();
        r.sender = sender;
    };
}

TEST(DistributedNotificationCenterTest, WithoutABusEveryCallFailsCleanly)
{
    QTemporaryDir dir;
    // The temporary folder is new and empty, so no socket can exist at this address. A center of
    // its own keeps the failure away from the default center other tests use.
    DistributedNotificationCenter center(QStringLiteral("unix:path=%1/no-such-bus").arg(dir.path()));
    EXPECT_FALSE(center.isAvailable());
    EXPECT_FALSE(center.lastError().isEmpty());
    const Result<void> posted = center.post(QStringLiteral("com.quillory.test.Nothing"), QStringLiteral("x"));
    // Fatal, so that error() is not read from a result that succeeded.
    ASSERT_FALSE(posted.ok());
    EXPECT_EQ(posted.error().domain(), Error::PlatformDomain);
    EXPECT_EQ(posted.error().code(), Error::NotConnected);
    Received r;
    const auto observed = center.addObserver(QStringLiteral("com.quillory.test.Nothing"), recorder(r));
    ASSERT_FALSE(observed.ok());
    EXPECT_EQ(observed.error().code(), Error::NotConnected);
}

// Run in a child process, because the default center of this one may already be in use by other
// tests with a working bus.
TEST(DistributedNotificationCenterTest, NoSessionBusInTheEnvironmentIsAnErrorNotACrash)
{
    QTemporaryDir runtime;
    ProcessOptions options;
    options.environment = QProcessEnvironment::systemEnvironment();
    // The D-Bus library can find a session bus through this address, through the "bus" socket in
    // the runtime folder, or by autolaunch over the display. Leaving one of the three open could
    // connect the child after all.
    options.environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    options.environment.remove(QStringLiteral("DISPLAY"));
    options.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path()); // no "bus" socket there
    options.environment.insert(QStringLiteral("PURGO_DNC_PEER"), QStringLiteral("nobus"));
    options.replaceEnvironment = true;
    options.timeout = std::chrono::milliseconds(kPatience);
    options.onOutputChunk = [](const QByteArray &) {};
    const ProcessResult peer = ProcessRunner::run(QCoreApplication::applicationFilePath(),
                                                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                   QStringLiteral("--gtest_filter=DistributedNotificationPeer.DISABLED_NoBus")},
                                                  options);
    const QByteArray output = peer.standardOutput;
    EXPECT_TRUE(peer.succeeded()) << output.toStdString();
    // The exit code is not enough: gtest also exits with 0 when a test is skipped or the filter
    // matches nothing. The OK line proves that the peer test ran.
    EXPECT_TRUE(output.contains("[       OK ] DistributedNotificationPeer.DISABLED_NoBus")) << output.toStdString();
}

TEST(DistributedNotificationCenterTest, OwnNotificationsArriveOnTheMainThreadWithTheirUserInfo)
{
    REQUIRE_SESSION_BUS();
    auto &center = DistributedNotificationCenter::defaultCenter();
    const QString name = uniqueName(QStringLiteral("Own"));
    Received all, named, filtered;
    // An empty name observes notifications of any name.
    auto tokenAll = center.addObserver({}, recorder(all));
    auto tokenNamed = center.addObserver(name, recorder(named));
    auto tokenFiltered = center.addObserver(name, recorder(filtered), QStringLiteral("only this"));
    ASSERT_TRUE(tokenAll.ok() && tokenNamed.ok() && tokenFiltered.ok());

    const auto [sent, expected] = sampleUserInfo();
    // Posted from a worker thread; delivered on the main thread.
    std::atomic<bool> posted{false};
    // The init-capture copies the map, since C++17 does not let a lambda capture a structured
    // binding directly.
    DispatchQueue::global().async([&, sent = sent] {
        posted = center.post(name, kHostileText, sent).ok();
    });
    ASSERT_TRUE(spinUntil([&] { return named.count == 1; }));
    EXPECT_TRUE(posted);
    EXPECT_EQ(named.name, name);
    EXPECT_EQ(named.object, kHostileText);
    EXPECT_TRUE(named.onMainThread);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(named.userInfo.value(it.key()), it.value()) << it.key().toStdString();
    // The loop above names the key that differs; comparing whole maps also catches an extra key,
    // such as "nothing" arriving after all.
    EXPECT_EQ(named.userInfo, expected);
    EXPECT_EQ(named.sender.pid, qint64(::getpid())) << "our own notification names us";
    EXPECT_EQ(named.sender.uid, qint64(::getuid()));
    // A lower bound, because other programs on the bus may post too. The filtered observer stays
    // at 0, as the object was not "only this".
    EXPECT_GE(all.count, 1);
    EXPECT_EQ(filtered.count, 0);

    ASSERT_TRUE(center.post(name, QStringLiteral("only this")).ok());
    ASSERT_TRUE(spinUntil([&] { return filtered.count == 1; }));
    EXPECT_EQ(filtered.userInfo, QVariantMap());

    // A removed observer hears nothing more.
    tokenNamed->reset();
    const int before = named.count;
    ASSERT_TRUE(center.post(name, QStringLiteral("only this")).ok());
    ASSERT_TRUE(spinUntil([&] { return filtered.count == 2; }));
    // The second filtered delivery shows that the post went through; the extra 50 ms give a late
    // delivery to the removed observer time to appear.
    spinFor(50);
    EXPECT_EQ(named.count, before);
}

TEST(DistributedNotificationCenterTest, DeliversBetweenTwoProcesses)
{
    REQUIRE_SESSION_BUS();
    auto &center = DistributedNotificationCenter::defaultCenter();
    const QString ready = uniqueName(QStringLiteral("Ready"));
    const QString ping = uniqueName(QStringLiteral("Ping"));
    const QString pong = uniqueName(QStringLiteral("Pong"));
    Received gotReady, gotPong;
    // Both observers are in place before the peer starts, since the bus does not keep signals for
    // listeners that come later.
    auto readyToken = center.addObserver(ready, recorder(gotReady));
    auto pongToken = center.addObserver(pong, recorder(gotPong));
    ASSERT_TRUE(readyToken.ok() && pongToken.ok());

    // The peer is this test binary running its peer role: it echoes Ping back as Pong.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PURGO_DNC_PEER"), QStringLiteral("echo"));
    env.insert(QStringLiteral("PURGO_DNC_READY"), ready);
    env.insert(QStringLiteral("PURGO_DNC_PING"), ping);
    env.insert(QStringLiteral("PURGO_DNC_PONG"), pong);
    QProcess peer;
    peer.setProcessEnvironment(env);
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=DistributedNotificationPeer.DISABLED_Echo")});
    ASSERT_TRUE(peer.waitForStarted(kPatience));
    // Also ends when the peer exits, so a crash fails the test at once and not after the full
    // patience. The count check that follows tells the two outcomes apart.
    ASSERT_TRUE(spinUntil([&] { return gotReady.count == 1 || peer.state() == QProcess::NotRunning; }))
        << "the peer never said it was listening";
    ASSERT_EQ(gotReady.count, 1) << peer.readAll().toStdString();

    const auto [sent, expected] = sampleUserInfo();
    // Sent only after Ready, which the peer posts once its Ping observer is registered.
    ASSERT_TRUE(center.post(ping, kHostileText, sent).ok());
    ASSERT_TRUE(spinUntil([&] { return gotPong.count == 1; })) << peer.readAll().toStdString();
    EXPECT_EQ(gotPong.object, kHostileText);
    // The same expectation holds after two trips: the date became text on the way out and travels
    // back as text.
    EXPECT_EQ(gotPong.userInfo, expected);
    EXPECT_TRUE(gotPong.onMainThread);
    // The bus daemon names the peer as the sender.
    EXPECT_EQ(gotPong.sender.pid, peer.processId());
    EXPECT_EQ(gotPong.sender.uid, qint64(::getuid()));
    EXPECT_FALSE(gotPong.sender.busName.isEmpty());

    ASSERT_TRUE(spinUntil([&] { return peer.state() == QProcess::NotRunning; }));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAll().toStdString();
}

// ---- Peer roles, run only as a child of the tests above.

TEST(DistributedNotificationPeer, DISABLED_Echo)
{
    // The DISABLED_ prefix keeps this out of ordinary runs; the role check also skips it when
    // somebody runs the disabled tests by hand.
    if (qEnvironmentVariable("PURGO_DNC_PEER") != QLatin1String("echo"))
        GTEST_SKIP() << "runs only as the peer of DeliversBetweenTwoProcesses";
    auto &center = DistributedNotificationCenter::defaultCenter();
    ASSERT_TRUE(center.isAvailable()) << center.lastError().toStdString();
    bool echoed = false;
    auto token = center.addObserver(
        qEnvironmentVariable("PURGO_DNC_PING"),
        [&](const QString &, const QString &object, const QVariantMap &userInfo, const NotificationSender &) {
            // Sends back exactly what arrived, so received user info must itself be fit for
            // posting. If the post fails, echoed stays false and the wait below runs out.
            echoed = center.post(qEnvironmentVariable("PURGO_DNC_PONG"), object, userInfo).ok();
        });
    ASSERT_TRUE(token.ok());
    // Must follow addObserver: the parent answers Ready with a single Ping, which would be lost if
    // nobody listened yet.
    ASSERT_TRUE(center.post(qEnvironmentVariable("PURGO_DNC_READY")).ok());
    ASSERT_TRUE(spinUntil([&] { return echoed; }));
    spinFor(100); // let the connection thread write the reply before the process ends
}

TEST(DistributedNotificationPeer, DISABLED_NoBus)
{
    if (qEnvironmentVariable("PURGO_DNC_PEER") != QLatin1String("nobus"))
        GTEST_SKIP() << "runs only as the peer of NoSessionBusInTheEnvironmentIsAnErrorNotACrash";
    // Here the center has to look for the bus by itself, with no address given, and the calls must
    // report the same error as with a dead address.
    auto &center = DistributedNotificationCenter::defaultCenter();
    EXPECT_FALSE(center.isAvailable());
    const auto posted = center.post(QStringLiteral("com.quillory.test.Nothing"));
    ASSERT_FALSE(posted.ok());
    EXPECT_EQ(posted.error().code(), Error::NotConnected);
    const auto observed = center.addObserver({}, [](const QString &, const QString &, const QVariantMap &, const NotificationSender &) {});
    ASSERT_FALSE(observed.ok());
    EXPECT_EQ(observed.error().code(), Error::NotConnected);
}

} // namespace
