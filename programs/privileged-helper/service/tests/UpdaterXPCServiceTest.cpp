#include "programs/privileged-helper/service/UpdaterXPCService.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <csignal>
#include <future>
#include <mutex>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace purgo;
using namespace purgo::UpdaterXPCProtocol;

namespace {

struct Answer
{
    bool success = false;
    UpdaterXPCService::Outcome error;
};

Install requestFor(const QString &name)
{
    return Install{QStringLiteral("/Applications/") + name, QStringLiteral("/tmp/") + name, std::nullopt,
                   QStringLiteral("user"), QStringLiteral("/home/user")};
}

WireError failure()
{
    return WireError{errorDomain, installerFailed, QStringLiteral("installer exited with code 1: x")};
}

} // namespace

TEST(UpdaterXPCServiceTest, InstallsRunOneAtATimeAndReplyInArrivalOrder)
{
    std::mutex mutex;
    QStringList begun;
    int running = 0;
    int mostAtOnce = 0;
    UpdaterXPCService service([&](const Install &request, const PeerIdentity &, UpdaterXPCService &) {
        {
            std::lock_guard lock(mutex);
            begun << request.oldAppPath;
            mostAtOnce = std::max(mostAtOnce, ++running);
        }
        ::usleep(20000);
        std::lock_guard lock(mutex);
        --running;
        return UpdaterXPCService::Outcome();
    });
    std::vector<std::promise<QString>> replies(4);
    const QStringList names{QStringLiteral("A.app"), QStringLiteral("B.app"), QStringLiteral("C.app"),
                            QStringLiteral("D.app")};
    QStringList replied;
    std::mutex replyMutex;
    for (int i = 0; i < names.size(); ++i)
        service.install(requestFor(names[i]), PeerIdentity{uid_t(1000 + (i % 2)), 1000, 1}, // two peers
                        [&, i](bool, const UpdaterXPCService::Outcome &) {
                            std::lock_guard lock(replyMutex);
                            replied << names[i];
                            replies[size_t(i)].set_value(names[i]);
                        });
    for (auto &reply : replies)
        reply.get_future().wait();
    EXPECT_EQ(replied, names);
    EXPECT_EQ(begun.size(), 4);
    EXPECT_EQ(mostAtOnce, 1);
}

TEST(UpdaterXPCServiceTest, StopNeverWithholdsAReply)
{
    const PeerIdentity requester{1000, 1000, 10};
    const PeerIdentity sameUserOtherProcess{1000, 1000, 11};
    const PeerIdentity otherUser{1001, 1001, 12};
    struct Row
    {
        const char *name;
        bool stopBefore; ///< stop while idle, before the request
        bool stopDuring;
        PeerIdentity stopper;
        bool succeeds;
        bool expectSuccess;
        std::optional<int> expectCode;
    };
    const std::vector<Row> rows = {
        {"stop while idle, then a failure", true, false, requester, false, false, int(installerFailed)},
        {"stop during a failing install", false, true, requester, false, false, int(stopped)},
        {"stop during a succeeding install", false, true, requester, true, true, std::nullopt},
        {"stop twice during a failing install", false, true, requester, false, false, int(stopped)},
        {"the same user's other connection stops it", false, true, sameUserOtherProcess, false, false, int(stopped)},
        {"another user's stop leaves the install alone", false, true, otherUser, false, false, int(installerFailed)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::promise<void> started;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        UpdaterXPCService service([&](const Install &, const PeerIdentity &, UpdaterXPCService &) {
            started.set_value();
            released.wait();
            return row.succeeds ? UpdaterXPCService::Outcome() : UpdaterXPCService::Outcome(failure());
        });
        if (row.stopBefore)
            service.stop(row.stopper);
        std::promise<Answer> answer;
        service.install(requestFor(QStringLiteral("A.app")), requester,
                        [&](bool success, const UpdaterXPCService::Outcome &error) {
                            answer.set_value(Answer{success, error});
                        });
        started.get_future().wait();
        if (row.stopDuring) {
            service.stop(row.stopper);
            service.stop(row.stopper);
            EXPECT_EQ(service.isStopped(), row.stopper.uid == requester.uid);
        }
        release.set_value();
        const Answer got = answer.get_future().get();
        EXPECT_EQ(got.success, row.expectSuccess);
        EXPECT_EQ(got.error ? std::optional<int>(got.error->code) : std::nullopt, row.expectCode);
        if (row.expectCode == int(stopped))
            EXPECT_EQ(got.error->message, QStringLiteral("stopped"));
    }
}

TEST(UpdaterXPCServiceTest, StopAsksTheInstallerProcessToEnd)
{
    std::promise<void> started;
    int endSignal = 0;
    UpdaterXPCService service([&](const Install &, const PeerIdentity &, UpdaterXPCService &self) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        self.setProcess(child);
        started.set_value();
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return UpdaterXPCService::Outcome(failure());
    });
    std::promise<Answer> answer;
    service.install(requestFor(QStringLiteral("A.app")), PeerIdentity{},
                    [&](bool success, const UpdaterXPCService::Outcome &error) { answer.set_value(Answer{success, error}); });
    started.get_future().wait();
    service.stop(PeerIdentity{});
    const Answer got = answer.get_future().get();
    EXPECT_EQ(endSignal, SIGTERM);
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->code, int(stopped));
}

TEST(UpdaterXPCServiceTest, WithoutAnInstallerRequestsAreRefused)
{
    UpdaterXPCService service;
    std::promise<Answer> answer;
    service.install(requestFor(QStringLiteral("A.app")), PeerIdentity{},
                    [&](bool success, const UpdaterXPCService::Outcome &error) { answer.set_value(Answer{success, error}); });
    const Answer got = answer.get_future().get();
    EXPECT_FALSE(got.success);
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->code, int(requestRefused));
}

namespace {

/// A service whose installations each wait for `release`, recording who began them.
struct GatedService
{
    std::mutex mutex;
    QStringList begun;
    std::promise<void> firstBegan;
    bool signalled = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    UpdaterXPCService service{[this](const Install &request, const PeerIdentity &, UpdaterXPCService &) {
        {
            std::lock_guard lock(mutex);
            begun << request.oldAppPath.mid(14); // the name after "/Applications/"
            if (!std::exchange(signalled, true))
                firstBegan.set_value();
        }
        released.wait();
        return UpdaterXPCService::Outcome();
    }};
};

} // namespace

TEST(UpdaterXPCServiceTest, UsersTakeTurnsAndOneUsersRequestsBeyondTheBoundAreRefusedAsBusy)
{
    GatedService gated;
    const PeerIdentity ann{1000, 1000, 10};
    const PeerIdentity bob{1001, 1001, 11};
    std::mutex mutex;
    QStringList replied;
    QStringList busy;
    std::vector<std::future<void>> done;
    const auto send = [&](const QString &name, const PeerIdentity &peer) {
        auto answered = std::make_shared<std::promise<void>>();
        done.push_back(answered->get_future());
        gated.service.install(requestFor(name), peer, [&, name, answered](bool success, const UpdaterXPCService::Outcome &error) {
            std::lock_guard lock(mutex);
            if (!success && error && error->code == int(requestRefused))
                busy << name;
            else
                replied << name;
            answered->set_value();
        });
    };
    send(QStringLiteral("A1.app"), ann);
    gated.firstBegan.get_future().wait();
    // ann fills her share of the waiting line; bob asks after her.
    for (int i = 2; i <= 1 + UpdaterXPCService::maxWaitingPerUser; ++i)
        send(QStringLiteral("A%1.app").arg(i), ann);
    send(QStringLiteral("A-over.app"), ann);
    send(QStringLiteral("B1.app"), bob);
    send(QStringLiteral("B2.app"), bob);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(busy, QStringList{QStringLiteral("A-over.app")}) << "refused at once, before anything else ended";
    }
    gated.release.set_value();
    for (auto &answer : done)
        answer.wait();
    // One of ann's waiting requests, then bob's turn, and so on.
    const QStringList expected{QStringLiteral("A1.app"), QStringLiteral("A2.app"), QStringLiteral("B1.app"),
                               QStringLiteral("A3.app"), QStringLiteral("B2.app"), QStringLiteral("A4.app"),
                               QStringLiteral("A5.app"), QStringLiteral("A6.app"), QStringLiteral("A7.app"),
                               QStringLiteral("A8.app"), QStringLiteral("A9.app")};
    EXPECT_EQ(gated.begun, expected);
    EXPECT_EQ(replied, expected);
}

TEST(UpdaterXPCServiceTest, ARequestWhoseConnectionClosedIsDroppedUnanswered)
{
    GatedService gated;
    const PeerIdentity ann{1000, 1000, 10};
    std::promise<void> firstReplied;
    gated.service.install(requestFor(QStringLiteral("A1.app")), ann, [&](bool, const UpdaterXPCService::Outcome &) { firstReplied.set_value(); });
    gated.firstBegan.get_future().wait();
    auto connection = std::make_shared<int>(0);
    bool droppedReplied = false;
    gated.service.install(requestFor(QStringLiteral("A2.app")), ann, [&](bool, const UpdaterXPCService::Outcome &) { droppedReplied = true; },
                          connection);
    connection.reset(); // the connection closes while its request waits
    std::promise<void> lastReplied;
    const auto stillOpen = std::make_shared<int>(0);
    gated.service.install(requestFor(QStringLiteral("A3.app")), ann, [&](bool, const UpdaterXPCService::Outcome &) { lastReplied.set_value(); },
                          stillOpen);
    gated.release.set_value();
    firstReplied.get_future().wait();
    lastReplied.get_future().wait();
    EXPECT_EQ(gated.begun, (QStringList{QStringLiteral("A1.app"), QStringLiteral("A3.app")}));
    EXPECT_FALSE(droppedReplied);
}
