#include "platform/AdminRunner.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

using namespace purgo::platform;

TEST(AdminProtocol, RequestsCarryAnAuthenticationOfSequenceAndScript)
{
    const QByteArray key = AdminProtocol::newKey();
    ASSERT_EQ(key.size(), AdminProtocol::KeySize);
    EXPECT_NE(key, AdminProtocol::newKey());
    const auto request = AdminProtocol::parseRequest(AdminProtocol::requestPayload(key, 3, "echo hi"));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->sequence, 3u);
    EXPECT_EQ(request->script, "echo hi");
    EXPECT_TRUE(AdminProtocol::isAuthentic(key, *request));

    auto changed = *request;
    changed.script = "echo ho";
    EXPECT_FALSE(AdminProtocol::isAuthentic(key, changed));
    changed = *request;
    changed.sequence = 4;
    EXPECT_FALSE(AdminProtocol::isAuthentic(key, changed));
    EXPECT_FALSE(AdminProtocol::isAuthentic(AdminProtocol::newKey(), *request));
    EXPECT_FALSE(AdminProtocol::isAuthentic(QByteArray(), *request));
    EXPECT_FALSE(AdminProtocol::parseRequest("short").has_value());
}

TEST(AdminProtocol, RepliesAndFramesRoundTrip)
{
    AdminReply reply;
    reply.status = AdminReply::Status::Ran;
    reply.exitStatus = -3;
    reply.output = QByteArray("a\0b", 3);
    const auto parsed = AdminProtocol::parseReply(AdminProtocol::replyPayload(9, reply));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->first, 9u);
    EXPECT_EQ(parsed->second.status, AdminReply::Status::Ran);
    EXPECT_EQ(parsed->second.exitStatus, -3);
    EXPECT_EQ(parsed->second.output, reply.output);
    QByteArray bad = AdminProtocol::replyPayload(9, reply);
    bad[8] = 9;
    EXPECT_FALSE(AdminProtocol::parseReply(bad).has_value());

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(AdminProtocol::writeAll(fds[1], AdminProtocol::frame("one") + AdminProtocol::frame({})));
    // A frame that claims more than the limit is not read.
    QByteArray huge(4, '\xff');
    ASSERT_TRUE(AdminProtocol::writeAll(fds[1], huge));
    ::close(fds[1]);
    QByteArray payload;
    EXPECT_TRUE(AdminProtocol::readFrame(fds[0], &payload));
    EXPECT_EQ(payload, "one");
    EXPECT_TRUE(AdminProtocol::readFrame(fds[0], &payload));
    EXPECT_EQ(payload, QByteArray());
    EXPECT_FALSE(AdminProtocol::readFrame(fds[0], &payload));
    ::close(fds[0]);
}

TEST(AdminRunner, CommandLineUsesAbsolutePathsOnly)
{
    QTemporaryDir dir;
    const QString runner = dir.path() + "/purgo-root-runner";
    AdminRunner::setRunnerPath(runner);
    EXPECT_FALSE(AdminRunner::commandLine({}).ok()); // missing runner
    purgo::test::writeFile(runner, "#!/bin/sh\n");
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::ExeOwner);
    AdminRunner::setElevationProgramForTesting("/opt/fake/sudo");
    const auto argv = AdminRunner::commandLine({"--one-shot"});
    ASSERT_TRUE(argv.ok());
    EXPECT_EQ(*argv, QStringList({"/opt/fake/sudo", runner, "--one-shot"}));
    AdminRunner::setRunnerPath("relative/purgo-root-runner");
    EXPECT_FALSE(AdminRunner::commandLine({}).ok());
    AdminRunner::setElevationProgramForTesting({});
    AdminRunner::setRunnerPath({});
}

TEST(AdminSession, AnEndedRootSideAnswersPendingRequestsAndSaysSo)
{
    QTemporaryDir dir;
    const QString runner = dir.path() + "/purgo-root-runner";
    purgo::test::writeFile(runner, "#!/bin/sh\nexit 126\n"); // the rights were refused
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::ExeOwner);
    AdminRunner::setRunnerPath(runner);
    AdminRunner::setElevationProgramForTesting({});
    std::atomic_bool ended{false};
    auto session = AdminSession::start([&] { ended = true; });
    ASSERT_TRUE(session.ok());
    std::atomic<int> answered{0};
    AdminReply::Status status = AdminReply::Status::Ran;
    (*session)->run("echo x", [&](const AdminReply &r) {
        status = r.status;
        ++answered;
    });
    for (int i = 0; i < 2000 && !(ended && answered == 1); ++i)
        ::usleep(5000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(status, AdminReply::Status::Failed);
    AdminRunner::setRunnerPath({});
}
