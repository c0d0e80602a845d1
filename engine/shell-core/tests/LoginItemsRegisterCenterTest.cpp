/*
 * Runs LoginItemsRegisterCenter against the fixture's root with real companion processes and a
 * recording replacement for the launchd unloader. Each asynchronous call goes through await, which
 * turns its completion into a result and a note of the thread it arrived on. The tests then
 * compare three traces: the platform's call log, the identifiers given to the unloader, and the
 * copies that run. The last two tests cover the synchronous questions, whether a stray copy runs
 * and whether the application lies in an applications folder.
 */
#include "engine/shell-core/LoginItemsRegisterCenter.h"

#include "engine/shell-core/LaunchdJobUnloader.h"
#include "engine/shell-core/tests/LoginItemsFixture.h"

#include "platform/Dispatch.h"
#include "platform/LoginItemService.h"

#include <QtCore/QMutex>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <thread>

namespace purgo {
namespace {

/// Records the identifiers it is asked for and completes on a thread of its own.
class RecordingUnloader final : public LaunchdJobUnloader
{
public:
    // Reports false, and from a foreign thread, on purpose: a registration that still succeeds
    // shows that this step's failure does not stop it, and a completion on the GUI thread shows
    // that the centre moved it there.
    void disableSandboxedLoginItemWithBundleID(const QString &bundleId, Completion completion) override
    {
        {
            // The lock covers the append only and is released before the thread starts, so the
            // completion never runs under it.
            const QMutexLocker lock(&m_mutex);
            m_asked.append(bundleId);
        }
        std::thread([completion = std::move(completion)] { completion(false); }).detach();
    }
    QStringList asked() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_asked;
    }

private:
    // Guards m_asked; mutable so that the const reader can lock it.
    mutable QMutex m_mutex;
    QStringList m_asked;
};

class LoginItemsRegisterCenterTest : public test::LoginItemsFixture
{
protected:
    // The recorder goes in after the fixture is ready and comes out before the fixture is torn
    // down, so each test starts with an empty record.
    void SetUp() override
    {
        test::LoginItemsFixture::SetUp();
        m_unloader = std::make_shared<RecordingUnloader>();
        LaunchdJobUnloader::setShared(m_unloader);
    }
    void TearDown() override
    {
        LaunchdJobUnloader::setShared(nullptr);
        test::LoginItemsFixture::TearDown();
    }

    /// Runs `call` with a completion and waits for that completion; its result and whether it
    /// ran on the GUI thread.
    std::pair<bool, bool> await(const std::function<void(LoginItemsRegisterCenter::Completion)> &call)
    {
        // Stays empty until the completion runs, which keeps "not called yet" apart from "called
        // with false". Both locals are captured by reference, so the completion has to arrive
        // while the wait below is running.
        std::optional<bool> result;
        bool onMain = false;
        call([&](bool success) {
            result = success;
            onMain = platform::isMainThread();
        });
        // The wait processes events, without which a completion queued to this thread could never
        // be delivered. A time-out fails the test and yields false.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        return {result.value_or(false), onMain};
    }

    std::shared_ptr<RecordingUnloader> m_unloader;
};

TEST_F(LoginItemsRegisterCenterTest, RegistrationCallsTheSystemInTheOrderOfItsVersion)
{
    struct Case
    {
        const char *version;
        QStringList expected;
    };
    const QString id = test::LoginItemsFixture::monitorId();
    // 13.0 is the lowest version here that uses service objects, and 12.7 takes the older call.
    // Either way the item is switched off before it is switched on; the letters A and B show that
    // the two steps use different service objects.
    const Case cases[] = {
        {"14.2", {QStringLiteral("service#A unregister ") + id, QStringLiteral("service#B register ") + id}},
        {"13.0", {QStringLiteral("service#A unregister ") + id, QStringLiteral("service#B register ") + id}},
        {"12.7", {QStringLiteral("SMLoginItemSetEnabled ") + id + QStringLiteral(" false"),
                  QStringLiteral("SMLoginItemSetEnabled ") + id + QStringLiteral(" true")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        writeSystemVersion(QString::fromLatin1(c.version));
        // Cleared before each half, so that the expected entries are those of one call alone.
        platform::LoginItemService::clearCallLog();
        const auto [registered, onMain] = await([&](auto done) { LoginItemsRegisterCenter::registerWithBundleID(id, done); });
        EXPECT_TRUE(registered);
        EXPECT_TRUE(onMain) << "completions reach the GUI thread";
        EXPECT_EQ(withServiceNumbersAsLetters(platform::LoginItemService::callLog()), c.expected);
        // Success of the call does not mean that the companion is listed already. This must hold
        // before unregistering, or the later wait for zero copies would prove nothing.
        ASSERT_TRUE(waitForCopies(id, 1));

        platform::LoginItemService::clearCallLog();
        const auto [unregistered, unregisteredOnMain] =
            await([&](auto done) { LoginItemsRegisterCenter::unregisterWithBundleID(id, done); });
        EXPECT_TRUE(unregistered);
        EXPECT_TRUE(unregisteredOnMain);
        EXPECT_EQ(platform::LoginItemService::callLog().size(), 1);
        EXPECT_TRUE(waitForCopies(id, 0));
    }
    // Three versions with one registration and one unregistration each give six requests. A
    // registration asks once, although it makes two system calls.
    EXPECT_EQ(m_unloader->asked(), QStringList(6, id)) << "the launchd step comes before every call";
}

// Nothing has been registered here, so the two answers differ by system version alone: false on
// 14.0, true on 12.0.
TEST_F(LoginItemsRegisterCenterTest, AnUnregisteredItemCompletesWithTheSystemsAnswer)
{
    const QString id = test::LoginItemsFixture::monitorId();
    writeSystemVersion(QStringLiteral("14.0"));
    EXPECT_FALSE(await([&](auto done) { LoginItemsRegisterCenter::unregisterWithBundleID(id, done); }).first);
    writeSystemVersion(QStringLiteral("12.0"));
    EXPECT_TRUE(await([&](auto done) { LoginItemsRegisterCenter::unregisterWithBundleID(id, done); }).first)
        << "the older call accepts a known item that was not enabled";
}

// The second entry in both lists is the point: the first unregistration fails, yet the second
// identifier is still handled, and the combined result is false.
TEST_F(LoginItemsRegisterCenterTest, OldItemsAreUnregisteredInOrderEvenWhenTheFirstFails)
{
    writeSystemVersion(QStringLiteral("14.0"));
    platform::LoginItemService::clearCallLog();
    const auto [result, onMain] = await([](auto done) { LoginItemsRegisterCenter::unregisterOldLoginItemsWithCompletion(done); });
    EXPECT_FALSE(result) << "neither was registered";
    EXPECT_TRUE(onMain);
    EXPECT_EQ(withServiceNumbersAsLetters(platform::LoginItemService::callLog()),
              (QStringList{QStringLiteral("service#A unregister com.quillory.Purgo-Tri-Helper"),
                           QStringLiteral("service#B unregister com.quillory.Purgo-Tri-HelperM")}));
    EXPECT_EQ(m_unloader->asked(),
              (QStringList{QStringLiteral("com.quillory.Purgo-Tri-Helper"), QStringLiteral("com.quillory.Purgo-Tri-HelperM")}));
}

TEST_F(LoginItemsRegisterCenterTest, AForcedRestartIsNeededOnlyForACopyOutsideThisBundle)
{
    const QString id = test::LoginItemsFixture::monitorId();
    EXPECT_FALSE(LoginItemsRegisterCenter::needForcedRestardFor(id)) << "nothing runs";

    const qint64 inside = startCompanion(companionPath());
    ASSERT_TRUE(waitForCopies(id, 1));
    EXPECT_FALSE(LoginItemsRegisterCenter::needForcedRestardFor(id)) << "runs from this bundle";
    // The inside copy has to be gone before the stray one starts; otherwise the next wait for one
    // copy could be met by the old process.
    stopProcess(inside);
    ASSERT_TRUE(waitForCopies(id, 0));

    // The same companion inside another copy of the suite, in another folder.
    const QString stray = makeCompanionBundle(rootPath(QStringLiteral("/Users/ann/Downloads/Purgo.app")));
    // It carries the same identifier as the inside copy, and the main bundle still lies in
    // /Applications, so only the location differs.
    const qint64 outside = startCompanion(stray);
    ASSERT_TRUE(waitForCopies(id, 1));
    EXPECT_TRUE(LoginItemsRegisterCenter::needForcedRestardFor(id));
    stopProcess(outside);
}

TEST_F(LoginItemsRegisterCenterTest, ApplicationsFoldersOfEveryDomainCountByWholeComponents)
{
    struct Case
    {
        const char *bundle;
        bool inFolder;
    };
    // "/ApplicationsOld" begins with the same characters as "/Applications" but is another folder,
    // so a plain prefix comparison would fail here. "/Applications" itself is not inside the
    // folder and counts as false.
    const Case cases[] = {
        {"/Applications/Purgo.app", true},
        {"/Applications/Utilities/Purgo.app", true},
        {"/System/Applications/Purgo.app", true},
        {"/Network/Applications/Purgo.app", true},
        {"/Users/ann/Applications/Purgo.app", true},
        {"/Volumes/Purgo/Purgo.app", false},
        {"/Users/ann/Downloads/Purgo.app", false},
        {"/ApplicationsOld/Purgo.app", false},
        {"/Applications", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bundle);
        setMainBundle(rootPath(QString::fromLatin1(c.bundle)));
        EXPECT_EQ(LoginItemsRegisterCenter::isAppInApplicationsFolder(), c.inFolder);
    }
    // List comparison includes the order: the user's folder first, then the local, network and
    // system ones.
    EXPECT_EQ(LoginItemsRegisterCenter::applicationsDirectories(),
              (QStringList{rootPath(QStringLiteral("/Users/ann/Applications")), rootPath(QStringLiteral("/Applications")),
                           rootPath(QStringLiteral("/Network/Applications")), rootPath(QStringLiteral("/System/Applications"))}));
}

} // namespace
} // namespace purgo
