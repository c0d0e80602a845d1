#include "engine/updates-install/PrivilegedUpdateInstaller.h"

#include "engine/updates-core/UpdaterTypes.h"
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace purgo;
using namespace purgo::UpdaterXPCProtocol;
using namespace std::chrono_literals;

namespace {

/// A stand-in helper on a local socket: answers the version it is told, records what it gets
/// and answers install requests after a delay with the reply it is told.
class FakeHelper final
{
public:
    // Binds and listens before the thread starts, so a client can connect as soon as the
    // constructor returns; until accept the connection waits in the queue.
    explicit FakeHelper(const QString &socketPath) : m_path(QFile::encodeName(socketPath))
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zeroed and one byte is held back, so the path ends with a null even if it
        // had to be cut.
        std::strncpy(address.sun_path, m_path.constData(), sizeof address.sun_path - 1);
        ::unlink(m_path.constData());
        // bind fails with EADDRINUSE if the path exists. The destructor leaves the socket file
        // behind, so the unlink is what lets a second helper use the same path.
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 8), 0);
        m_thread = std::thread([this] { serve(); });
    }
    // The order matters: shutdown wakes the thread out of accept, join waits for it, and the
    // descriptor is closed last so that the thread cannot use a number that has been given to
    // something else. A conversation still going on has to end first, which happens when the
    // client hangs up.
    ~FakeHelper()
    {
        m_ending = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

    // Counted on accept, before the challenge, so it also shows clients that never get as far as a
    // request.
    std::atomic<int> connections{0};
    std::atomic<int> versionQuestions{0};
    std::atomic<int> stops{0};
    std::mutex lock;
    // The tests treat 3.5 as the version the client expects and 3.4 as another one.
    QString version = QStringLiteral("3.5");              // guarded by lock
    std::chrono::milliseconds installDelay{0};          // guarded by lock
    bool closeOnInstall = false;                        // guarded by lock
    bool success = true;                                // guarded by lock
    std::optional<WireError> error;                     // guarded by lock
    QList<Install> installs;                            // guarded by lock
    /// Per install: what the descriptor beside it held, if one came.
    QList<std::optional<QByteArray>> descriptorBytes;   // guarded by lock

private:
    // Serves one connection at a time; another client waits in the queue until the first
    // conversation is over. A failing accept ends the thread, which is how the destructor gets it
    // to finish.
    void serve()
    {
        while (!m_ending) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            ++connections;
            converse(fd);
            ::close(fd);
        }
    }
    // Talks until the client hangs up or breaks the protocol; returning makes serve() close the
    // connection. The nonce is filled with the connection count, all bytes 1 for the first and 2
    // for the second, so an answer to an earlier challenge does not fit.
    void converse(int fd)
    {
        // As the helper does: a challenge first, whose answer must be the first frame.
        const QByteArray nonce(challengeBytes, char(connections.load()));
        (void)sendFrame(fd, encodeChallenge(nonce));
        bool opened = false;
        FrameReader reader;
        char buffer[4096];
        for (;;) {
            // Room for one descriptor. It is set up anew in each round because recvmsg overwrites
            // the lengths in the message.
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
            iovec part{buffer, sizeof buffer};
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
            // Zero means that the client closed the connection, a negative value that reading
            // failed.
            if (n <= 0)
                return;
            FrameReader::Descriptors descriptors;
            if (const cmsghdr *header = CMSG_FIRSTHDR(&message); header && header->cmsg_type == SCM_RIGHTS) {
                int received = -1;
                // Copied with memcpy because CMSG_DATA need not be aligned for an int.
                std::memcpy(&received, CMSG_DATA(header), sizeof received);
                descriptors << std::make_shared<const ReceivedDescriptor>(received);
            }
            // A read may end in the middle of a frame or hold several. The reader keeps the rest,
            // and the loop below takes out the frames that are complete.
            reader.append(QByteArray(buffer, qsizetype(n)), descriptors);
            while (const std::optional<QByteArray> payload = reader.next(nullptr)) {
                if (!opened) {
                    if (decodeChallengeAnswer(*payload) != nonce)
                        return;
                    opened = true;
                    continue;
                }
                const std::optional<Request> request = decodeRequest(*payload);
                if (!request)
                    return;
                QByteArray answer;
                if (std::holds_alternative<GetVersion>(request->call)) {
                    ++versionQuestions;
                    std::lock_guard guard(lock);
                    answer = encodeVersionReply(request->id, version);
                } else if (std::holds_alternative<Stop>(request->call)) {
                    // A stop gets no reply: the answer stays empty and nothing is sent for it.
                    ++stops;
                } else {
                    std::chrono::milliseconds delay;
                    {
                        // The lock ends before the delay, so a test can reach the helper's fields
                        // meanwhile. The reply is encoded before that, from the values set when
                        // the request came in.
                        std::lock_guard guard(lock);
                        installs << std::get<Install>(request->call);
                        QByteArray bytes;
                        for (const auto &descriptor : reader.descriptors()) {
                            char content[256] = {};
                            // Reads from offset 0 wherever the file position stands, which the
                            // sender's descriptor shares. The first 256 bytes are enough for the
                            // test's content.
                            const ssize_t got = ::pread(descriptor->fd(), content, sizeof content, 0);
                            bytes = QByteArray(content, got > 0 ? qsizetype(got) : 0);
                        }
                        // No value means that no descriptor came; an empty array would be one
                        // whose file had no content.
                        descriptorBytes << (reader.descriptors().isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes));
                        delay = installDelay;
                        // The request is already recorded here, so it can be seen even though the
                        // connection closes without a reply.
                        if (closeOnInstall)
                            return;
                        answer = encodeInstallReply(request->id, success, error);
                    }
                    std::this_thread::sleep_for(delay);
                }
                // MSG_NOSIGNAL turns writing to a client that has gone into an error; otherwise
                // SIGPIPE would end the test process.
                if (!answer.isEmpty())
                    (void)::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            }
        }
    }

    QByteArray m_path;
    int m_listener = -1;
    std::atomic_bool m_ending{false};
    std::thread m_thread;
};

struct Outcome
{
    bool success = false;
    std::optional<platform::Error> error;
};

class PrivilegedInstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the client trusts only a helper socket in a folder of root's, which needs root to make";
        // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
        char pattern[] = "/tmp/purgo-client-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = QString::fromLatin1(pattern);
        ::chmod(pattern, 0755);
        socketPath = folder + QStringLiteral("/socket");
        options.socketPath = socketPath;
        // Short times keep the tests quick: an unanswered version question costs half a second,
        // and progress moves every 20 ms.
        options.versionTimeout = 500ms;
        options.progressInterval = 20ms;
        options.username = QStringLiteral("ann");
        options.homeDirectory = QStringLiteral("/home/ann");
        // By default this reports success without changing anything, as blessResult is empty.
        // Tests replace the function to act out other results; an installer gets the options when
        // it is made, so a change counts from the next one.
        options.bless = [this] {
            ++blessings;
            return blessResult;
        };
    }
    // A skipped SetUp leaves the folder name empty. QDir takes an empty path as the current
    // directory, so without this test the working directory would be removed.
    void TearDown() override
    {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }

    // Waits for the completion without a time limit. Both callbacks refer to locals of this
    // function, so the installer must call neither after it has reported; a second report would
    // also make set_value throw.
    Outcome install(QList<double> *progress = nullptr)
    {
        auto installer = std::make_shared<PrivilegedUpdateInstaller>(options);
        std::promise<Outcome> done;
        std::mutex progressLock;
        installer->install(QStringLiteral("/Applications/Foo.app"), QStringLiteral("/tmp/Foo.pkg"), std::nullopt,
                           [&](bool success, const std::optional<platform::Error> &error) { done.set_value({success, error}); },
                           [&](double part) {
                               std::lock_guard guard(progressLock);
                               if (progress)
                                   *progress << part;
                           });
        return done.get_future().get();
    }

    // Gives no value if there was no error or if it is not an UpdaterError, so tests assert it
    // before looking inside.
    static std::optional<UpdaterError> updaterError(const Outcome &outcome)
    {
        return outcome.error ? UpdaterError::fromError(*outcome.error) : std::nullopt;
    }

    QString folder, socketPath;
    PrivilegedUpdateInstaller::Options options;
    std::atomic<int> blessings{0};
    std::optional<platform::Error> blessResult;
};

} // namespace

TEST_F(PrivilegedInstallerTest, TheExpectedHelperGetsOneRequestWithoutBlessing)
{
    FakeHelper helper(socketPath);
    const Outcome outcome = install();
    EXPECT_TRUE(outcome.success);
    EXPECT_FALSE(outcome.error);
    // The version question and the install request went over the same connection.
    EXPECT_EQ(helper.connections.load(), 1);
    EXPECT_EQ(helper.versionQuestions.load(), 1);
    EXPECT_EQ(blessings.load(), 0);
    std::lock_guard guard(helper.lock);
    ASSERT_EQ(helper.installs.size(), 1);
    EXPECT_EQ(helper.installs[0], (Install{QStringLiteral("/Applications/Foo.app"), QStringLiteral("/tmp/Foo.pkg"), std::nullopt,
                                           QStringLiteral("ann"), QStringLiteral("/home/ann")}));
}

TEST_F(PrivilegedInstallerTest, AHelperOfAnotherVersionIsBlessedAgainAndAskedOnce)
{
    FakeHelper helper(socketPath);
    {
        std::lock_guard guard(helper.lock);
        helper.version = QStringLiteral("3.4");
    }
    // The blessing does not help: the installation fails without an underlying error.
    Outcome outcome = install();
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(updaterError(outcome));
    EXPECT_EQ(updaterError(outcome)->kind(), UpdaterError::Kind::CIFailedInstallHelper);
    // No underlying error tells this case from a refused prompt, which carries one.
    EXPECT_FALSE(updaterError(outcome)->error());
    EXPECT_EQ(blessings.load(), 1);
    // Asked once, blessed, asked once more: two questions for one blessing, and no further
    // attempts.
    EXPECT_EQ(helper.versionQuestions.load(), 2);

    // A blessing that installs the right helper: asked again, then the request.
    options.bless = [&] {
        ++blessings;
        std::lock_guard guard(helper.lock);
        helper.version = QStringLiteral("3.5");
        return std::optional<platform::Error>();
    };
    outcome = install();
    EXPECT_TRUE(outcome.success);
    // The counter goes on from the first part: 1 + 1 = 2.
    EXPECT_EQ(blessings.load(), 2);

    // A refused administrator prompt is reported with its error.
    {
        std::lock_guard guard(helper.lock);
        helper.version = QStringLiteral("3.4");
    }
    options.bless = [] {
        return std::optional<platform::Error>(
            platform::Error(PrivilegedHelperInstaller::blessDomain, PrivilegedHelperInstaller::blessRefused, QString()));
    };
    outcome = install();
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(updaterError(outcome) && updaterError(outcome)->error());
    EXPECT_EQ(updaterError(outcome)->error()->domain(), PrivilegedHelperInstaller::blessDomain);
    // Compares with the number itself, so blessRefused has to stay -1.
    EXPECT_EQ(updaterError(outcome)->error()->code(), -1);
}

TEST_F(PrivilegedInstallerTest, OnlyAHelperThatRootRunsCounts)
{
    FakeHelper helper(socketPath);
    ::chown(QFile::encodeName(folder).constData(), 65534, 65534);
    // The helper itself works and gives the right version; the folder's owner is the sole reason
    // for the client to turn away. It does not even connect, but it does try a blessing.
    const Outcome outcome = install();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(helper.connections.load(), 0);
    EXPECT_EQ(blessings.load(), 1);
    EXPECT_FALSE(PrivilegedUpdateInstaller::helperVersion(socketPath, 200ms));
    ::chown(QFile::encodeName(folder).constData(), 0, 0);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    // Here the folder is root's again but anyone may write to it, which is refused just the same.
    EXPECT_FALSE(PrivilegedUpdateInstaller::helperVersion(socketPath, 200ms));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // With the folder restored the same helper answers, so the refusals before came from the
    // folder and not from the helper.
    EXPECT_EQ(PrivilegedUpdateInstaller::helperVersion(socketPath, 200ms).valueOr(QString()), QStringLiteral("3.5"));
}

TEST_F(PrivilegedInstallerTest, HelperErrorsAndABrokenConnectionFailTheInstallation)
{
    FakeHelper helper(socketPath);
    {
        std::lock_guard guard(helper.lock);
        helper.success = false;
        // Domain, code and message must come through unchanged inside a CIFailedInstallHelper
        // error.
        helper.error = WireError{errorDomain, installerFailed, QStringLiteral("installer exited with code 1: x")};
    }
    Outcome outcome = install();
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(updaterError(outcome) && updaterError(outcome)->error());
    EXPECT_EQ(updaterError(outcome)->kind(), UpdaterError::Kind::CIFailedInstallHelper);
    EXPECT_EQ(updaterError(outcome)->error()->domain(), errorDomain);
    EXPECT_EQ(updaterError(outcome)->error()->code(), int(installerFailed));
    EXPECT_EQ(updaterError(outcome)->error()->message(), QStringLiteral("installer exited with code 1: x"));

    {
        std::lock_guard guard(helper.lock);
        helper.closeOnInstall = true;
    }
    outcome = install();
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(updaterError(outcome));
    EXPECT_EQ(updaterError(outcome)->kind(), UpdaterError::Kind::CIFailedInstallHelper);
    // Without a reply there is nothing from the helper to pass on, so the error has no other one
    // inside.
    EXPECT_FALSE(updaterError(outcome)->error());
}

TEST_F(PrivilegedInstallerTest, ProgressGrowsWhileTheHelperWorksAndStopsAt95)
{
    FakeHelper helper(socketPath);
    {
        std::lock_guard guard(helper.lock);
        // From 0.1 to 0.95 in steps of 0.05 takes 17 intervals, about 340 ms, so the limit is
        // reached well before the helper answers.
        helper.installDelay = 600ms; // about 30 intervals
    }
    QList<double> progress;
    ASSERT_TRUE(install(&progress).success);
    ASSERT_GE(progress.size(), 3);
    EXPECT_DOUBLE_EQ(progress.first(), 0.1);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_DOUBLE_EQ(progress[progress.size() - 2], 0.95);
    // Leaves out the last value, 1.0, which does not follow the step. Equal steps up to there also
    // show that 0.95 is reported once and not repeated while waiting. The tolerance covers the
    // rounding of repeated additions.
    for (qsizetype i = 1; i + 1 < progress.size(); ++i)
        EXPECT_NEAR(progress[i] - progress[i - 1], 0.05, 1e-9) << i;
}

TEST_F(PrivilegedInstallerTest, StopReachesOnlyAHelperOfTheExpectedVersion)
{
    {
        // In a block of its own so that this helper is gone before the next one binds the same
        // path.
        FakeHelper helper(socketPath);
        {
            std::lock_guard guard(helper.lock);
            helper.version = QStringLiteral("3.4");
        }
        // No installation is running on this object: stop() itself finds the helper and asks for
        // its version before it sends anything.
        PrivilegedUpdateInstaller(options).stop();
        // That nothing arrives cannot be waited for, so the helper is given a fixed time in which
        // a stop would show up.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(helper.stops.load(), 0);
    }
    FakeHelper helper(socketPath);
    PrivilegedUpdateInstaller(options).stop();
    for (int i = 0; i < 100 && helper.versionQuestions.load() < 2; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(helper.stops.load(), 1);
}

TEST_F(PrivilegedInstallerTest, ABundleFromASignedArchiveGoesAsTheArchiveItselfBesideTheRequestOnce)
{
    FakeHelper helper(socketPath);
    const QString archive = folder + QStringLiteral("/Foo 2.0.zip");
    {
        // The block closes the file, so its content is written out before the installer opens it.
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the signed archive");
    }
    auto installer = std::make_shared<PrivilegedUpdateInstaller>(options);
    installer->setSignedArchive(SignedArchive{archive, "ZWQ=", {}});
    // Both rounds use the same installer and the same arguments, so a difference between the
    // requests comes from the archive having been used up.
    for (int round = 0; round < 2; ++round) {
        std::promise<bool> done;
        installer->install(QStringLiteral("/Applications/Foo.app"), QStringLiteral("/tmp/unpacked/Foo.app"), std::nullopt,
                           [&](bool success, const std::optional<platform::Error> &) { done.set_value(success); }, {});
        EXPECT_TRUE(done.get_future().get());
    }
    std::lock_guard guard(helper.lock);
    ASSERT_EQ(helper.installs.size(), 2);
    // The request names the archive in place of the unpacked bundle and carries its signatures;
    // the content comes through the descriptor.
    EXPECT_EQ(helper.installs[0], (Install{QStringLiteral("/Applications/Foo.app"), archive, std::nullopt, QStringLiteral("ann"),
                                           QStringLiteral("/home/ann"), ArchiveSignatures{"ZWQ=", {}}, {}}));
    EXPECT_EQ(helper.descriptorBytes[0], QByteArray("the signed archive"));
    // The archive goes with the one installation it was given for.
    EXPECT_EQ(helper.installs[1], (Install{QStringLiteral("/Applications/Foo.app"), QStringLiteral("/tmp/unpacked/Foo.app"),
                                           std::nullopt, QStringLiteral("ann"), QStringLiteral("/home/ann")}));
    EXPECT_FALSE(helper.descriptorBytes[1]);
}
