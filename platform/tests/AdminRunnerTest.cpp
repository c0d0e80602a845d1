/*
 * Checks the way a script or a list of prepared items reaches a process with root rights: the
 * encoding and authentication of requests, the framing over a pipe, the removal of items by
 * identity, the choice of the runner program, and a session whose root side ends at once. The
 * runner path and the elevation program are static settings that the tests share. A test therefore
 * sets them before it calls commandLine or start, and clears the runner path before it returns.
 */
#include "platform/AdminRunner.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace purgo::platform;

TEST(AdminProtocol, RequestsCarryAnAuthenticationOfSequenceAndScript)
{
    const QByteArray key = AdminProtocol::newKey();
    ASSERT_EQ(key.size(), AdminProtocol::KeySize);
    // A fixed key would pass the size check, so two calls must also differ.
    EXPECT_NE(key, AdminProtocol::newKey());
    const auto request = AdminProtocol::parseRequest(AdminProtocol::requestPayload(key, 3, "echo hi"));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->sequence, 3u);
    EXPECT_EQ(request->script, "echo hi");
    EXPECT_TRUE(AdminProtocol::isAuthentic(key, *request));

    // Each copy below changes one field and keeps the authentication made for the original, so a
    // refusal shows that this field is covered: the script here, the sequence number (3 becomes 4)
    // next.
    auto changed = *request;
    changed.script = "echo ho";
    EXPECT_FALSE(AdminProtocol::isAuthentic(key, changed));
    changed = *request;
    changed.sequence = 4;
    EXPECT_FALSE(AdminProtocol::isAuthentic(key, changed));
    EXPECT_FALSE(AdminProtocol::isAuthentic(AdminProtocol::newKey(), *request));
    // An empty key must not count as a match, even though the request itself is unchanged.
    EXPECT_FALSE(AdminProtocol::isAuthentic(QByteArray(), *request));
    EXPECT_FALSE(AdminProtocol::parseRequest("short").has_value());
}

TEST(AdminProtocol, RepliesAndFramesRoundTrip)
{
    AdminReply reply;
    reply.status = AdminReply::Status::Ran;
    reply.exitStatus = -3;
    // The explicit length keeps the zero byte inside the output; built from a plain C string, the
    // array would end after "a".
    reply.output = QByteArray("a\0b", 3);
    const auto parsed = AdminProtocol::parseReply(AdminProtocol::replyPayload(9, reply));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->first, 9u);
    EXPECT_EQ(parsed->second.status, AdminReply::Status::Ran);
    EXPECT_EQ(parsed->second.exitStatus, -3);
    EXPECT_EQ(parsed->second.output, reply.output);
    QByteArray bad = AdminProtocol::replyPayload(9, reply);
    // Byte 8 is the only difference from the reply that parsed above, so the refusal comes from
    // this value alone.
    bad[8] = 9;
    EXPECT_FALSE(AdminProtocol::parseReply(bad).has_value());

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // One thread can write everything before it reads, because these few bytes fit into the pipe's
    // buffer.
    ASSERT_TRUE(AdminProtocol::writeAll(fds[1], AdminProtocol::frame("one") + AdminProtocol::frame({})));
    // A frame that claims more than the limit is not read.
    QByteArray huge(4, '\xff');
    ASSERT_TRUE(AdminProtocol::writeAll(fds[1], huge));
    ::close(fds[1]);
    QByteArray payload;
    EXPECT_TRUE(AdminProtocol::readFrame(fds[0], &payload));
    EXPECT_EQ(payload, "one");
    EXPECT_TRUE(AdminProtocol::readFrame(fds[0], &payload));
    // An empty frame is a valid frame: readFrame reports success and must replace the "one" left
    // in the buffer by the previous call.
    EXPECT_EQ(payload, QByteArray());
    EXPECT_FALSE(AdminProtocol::readFrame(fds[0], &payload));
    ::close(fds[0]);
}

TEST(PreparedItemsRequest, ItemsRoundTripAndTheReportNamesWhatDidNotGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Any name survives the trip as hex; a token that is not one is refused as a whole request.
    for (const QString &name : purgo::test::hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        const PreparedItem item{dir.path() + QLatin1Char('/') + name, FileIdentity{7, 42}};
        // Without a second argument to encodeItem the decoded item has no folder; with one, below,
        // the folder must come back too, and it is tried with the same difficult names as the
        // path.
        const auto plain = PreparedItemsRequest::decodeItem(PreparedItemsRequest::encodeItem(item));
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(plain->item.path, item.path);
        EXPECT_EQ(plain->item.identity, item.identity);
        EXPECT_FALSE(plain->folder.has_value());
        const auto withFolder = PreparedItemsRequest::decodeItem(PreparedItemsRequest::encodeItem(item, name));
        ASSERT_TRUE(withFolder.has_value());
        EXPECT_EQ(withFolder->folder, name);
    }
    // "2f" is "/" in hex. In turn the tokens lack a field, hold a path that is not hex, hold a
    // number that is not one, have an odd count of hex digits, and have an empty path.
    for (const QByteArray &bad : {QByteArray("2f:1"), QByteArray("zz:1:2"), QByteArray("2f:x:2"), QByteArray("2f3:1:2"), QByteArray(":1:2")})
        EXPECT_FALSE(PreparedItemsRequest::decodeItem(bad).has_value()) << bad.constData();
    // Status 2 stands for a request refused as a whole, and the report then stays empty. Status 1,
    // further down, means that the request was carried out but an item failed.
    QByteArray report;
    EXPECT_EQ(PreparedItemsRequest::perform({"remove", "zz:1:2"}, &report), 2);
    EXPECT_EQ(PreparedItemsRequest::perform({"trash", "0", PreparedItemsRequest::encodeItem({"/x", {1, 2}})}, &report), 2)
        << "a Trash item names its folder";
    EXPECT_EQ(PreparedItemsRequest::perform({"shred"}, &report), 2);
    EXPECT_TRUE(report.isEmpty());

    // One item goes, one is no longer what was prepared: only that one is reported.
    const QString gone = dir.path() + QStringLiteral("/gone\nline");
    const QString swapped = dir.path() + QStringLiteral("/swapped");
    purgo::test::writeFile(gone, "x");
    purgo::test::writeFile(swapped, "x");
    // The identity is taken before the swap, as a caller would have prepared it.
    const FileIdentity before = FileSystem::fileIdentity(swapped);
    // Deleting the file instead would let the file system hand the same inode number to the
    // newcomer, and the two identities could then match.
    QFile::rename(swapped, swapped + QStringLiteral(" kept")); // its inode stays taken
    purgo::test::writeFile(swapped, "newcomer");
    const int status = PreparedItemsRequest::perform(
        {"remove", PreparedItemsRequest::encodeItem({gone, FileSystem::fileIdentity(gone)}), PreparedItemsRequest::encodeItem({swapped, before})},
        &report);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_EQ(purgo::test::readFile(swapped), QByteArray("newcomer"));
    const QString text = QString::fromUtf8(report);
    EXPECT_EQ(text.count(QStringLiteral("TQERROR;1;")), 1);
    // Takes the two lines after the report's first: the path in hex, then the reason. Hex keeps
    // even a path with a newline, such as that of `gone`, on one line.
    const QString message = text.section(QLatin1Char('\n'), 1, 2);
    EXPECT_EQ(PreparedItemsRequest::pathOfReport(message), swapped);
    EXPECT_FALSE(PreparedItemsRequest::pathOfReport(QStringLiteral("not hex\nreason")).has_value());
}

TEST(AdminRunner, CommandLineUsesAbsolutePathsOnly)
{
    QTemporaryDir dir;
    const QString runner = dir.path() + "/purgo-root-runner";
    AdminRunner::setRunnerPath(runner);
    EXPECT_FALSE(AdminRunner::commandLine({}).ok()); // missing runner
    purgo::test::writeFile(runner, "#!/bin/sh\n");
    // The runner needs its execute bit before commandLine is asked again.
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::ExeOwner);
    AdminRunner::setElevationProgramForTesting("/opt/fake/sudo");
    const auto argv = AdminRunner::commandLine({"--one-shot"});
    ASSERT_TRUE(argv.ok());
    EXPECT_EQ(*argv, QStringList({"/opt/fake/sudo", runner, "--one-shot"}));
    AdminRunner::setRunnerPath("relative/purgo-root-runner");
    EXPECT_FALSE(AdminRunner::commandLine({}).ok());
    // Both settings outlive this test, so later ones would otherwise inherit a path in a deleted
    // folder.
    AdminRunner::setElevationProgramForTesting({});
    AdminRunner::setRunnerPath({});
}

TEST(AdminRunner, OnlyFilesBeyondOtherUsersReachAreTrusted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const uint me = ::getuid();
    struct Row
    {
        const char *name;
        std::function<QString(const QString &base)> make; // returns the path to check
        bool trusted;
        const char *culprit; // relative to base; the error names it
    };
    // The mode is set after writing, since the umask would take bits such as group write from a
    // mode given at creation.
    const auto file = [](const QString &path, mode_t mode) {
        purgo::test::writeFile(path, "#!/bin/sh\n");
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    };
    // Only the last folder of the path gets `mode`; parents that mkpath makes on the way keep
    // their default.
    const auto folder = [](const QString &path, mode_t mode) {
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    };
    // Write access for the group or others on the file or on a folder above it spoils the trust,
    // because either lets somebody exchange the program. A sticky folder (01777) passes: there
    // only the owner of an entry, the owner of the folder or root may rename or delete it.
    const std::vector<Row> rows = {
        {"private", [&](const QString &b) { return file(folder(b + "/bin", 0755) + "/run", 0755); }, true, ""},
        {"file writable by the group", [&](const QString &b) { return file(folder(b + "/bin", 0755) + "/run", 0775); }, false, "/bin/run"},
        {"file writable by others", [&](const QString &b) { return file(folder(b + "/bin", 0755) + "/run", 0757); }, false, "/bin/run"},
        {"folder open to others", [&](const QString &b) { return file(folder(b + "/bin", 0777) + "/run", 0755); }, false, "/bin"},
        {"an ancestor open to the group",
         [&](const QString &b) {
             // The file and its own folder are private here, so the check has to climb beyond the
             // direct parent to find the open one.
             folder(b + "/shared", 0775);
             return file(folder(b + "/shared/bin", 0755) + "/run", 0755);
         },
         false, "/shared"},
        {"sticky shared folder", [&](const QString &b) { return file(folder(b + "/tmp", 01777) + "/run", 0755); }, true, ""},
        {"a folder, not a file", [&](const QString &b) { return folder(b + "/dir", 0755); }, false, "/dir"},
        {"a link from an open folder to a private file",
         [&](const QString &b) {
             // The link itself could be exchanged, but the caller runs the resolved path that
             // trustedPath returns, and that one is private. The next row turns this round: the
             // link is private and its target is not.
             const QString target = file(folder(b + "/bin", 0755) + "/run", 0755);
             const QString link = folder(b + "/open", 0777) + "/run";
             QFile::link(target, link);
             return link;
         },
         true, ""},
        {"a link to a file in an open folder",
         [&](const QString &b) {
             const QString target = file(folder(b + "/open", 0777) + "/run", 0755);
             QFile::link(target, folder(b + "/bin", 0755) + "/run");
             return b + "/bin/run";
         },
         false, "/open"},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString base = dir.path() + "/case" + QString::number(++n);
        QDir().mkpath(base);
        const QString path = row.make(base);
        const auto checked = AdminRunner::trustedPath(path, me);
        ASSERT_EQ(checked.ok(), row.trusted) << (checked.ok() ? QString() : checked.error().message()).toStdString();
        if (checked.ok()) {
            EXPECT_EQ(*checked, QFileInfo(path).canonicalFilePath()) << "the resolved file is the one to run";
        } else {
            EXPECT_EQ(checked.error().code(), Error::PermissionDenied);
            // The space after the culprit ends the path, so an error about "/bin/run" cannot pass
            // for one about "/bin".
            EXPECT_TRUE(checked.error().message().startsWith(base + row.culprit + ' ')) << checked.error().message().toStdString();
        }
    }
    EXPECT_EQ(AdminRunner::trustedPath(dir.path() + "/missing", me).error().code(), Error::NotFound);

    // Another user's file is not trusted, nor one in another user's folder.
    if (!purgo::test::isRoot())
        GTEST_SKIP() << "files of another user need root to make";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QString theirs = dir.path() + "/theirs";
    QDir().mkpath(theirs + "/bin");
    purgo::test::writeFile(theirs + "/bin/run", "#!/bin/sh\n");
    ASSERT_EQ(::chown(QFile::encodeName(theirs + "/bin/run").constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const auto file1 = AdminRunner::trustedPath(theirs + "/bin/run", me);
    ASSERT_FALSE(file1.ok());
    EXPECT_EQ(file1.error().message(), theirs + "/bin/run belongs to user " + QString::number(nobody->pw_uid)
                                           + ", neither root nor the running user");
    // The same file passes once its owner is given as the running user, so the refusal above was
    // about ownership and not about modes.
    EXPECT_TRUE(AdminRunner::trustedPath(theirs + "/bin/run", nobody->pw_uid).ok()) << "trusted by its owner";
    ASSERT_EQ(::chown(QFile::encodeName(theirs + "/bin/run").constData(), 0, 0), 0);
    // Now the file belongs to root and only its folder to the other user, which must be enough to
    // refuse it.
    ASSERT_EQ(::chown(QFile::encodeName(theirs + "/bin").constData(), nobody->pw_uid, nobody->pw_gid), 0);
    EXPECT_FALSE(AdminRunner::trustedPath(theirs + "/bin/run", me).ok()) << "the owner of a folder can replace its files";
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
    // Starts as Ran, so that the Failed expected at the end must have come from the callback.
    AdminReply::Status status = AdminReply::Status::Ran;
    (*session)->run("echo x", [&](const AdminReply &r) {
        // The status is stored before the atomic counter goes up; the waiting loop looks at the
        // counter, so it cannot see an answer whose status is still missing.
        status = r.status;
        ++answered;
    });
    // Waits at most 2000 times 5 ms, about ten seconds, and stops as soon as both callbacks have
    // run.
    for (int i = 0; i < 2000 && !(ended && answered == 1); ++i)
        ::usleep(5000);
    EXPECT_TRUE(ended);
    // Exactly one answer: the pending request is neither dropped nor answered twice.
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(status, AdminReply::Status::Failed);
    AdminRunner::setRunnerPath({});
}
