#include "privileged-helper/service/UpdaterXPCService.h"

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
