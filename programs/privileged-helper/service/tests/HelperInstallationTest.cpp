#include "programs/privileged-helper/service/HelperInstallation.h"

#include "programs/privileged-helper/service/PeerCheck.h"
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"
#include "engine/updates-install/PrivilegedUpdateInstaller.h"

#include "platform/AdminRunner.h"
#include "platform/ProcessRunner.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using namespace purgo;

namespace {

// Each bundled file has content of its own, so a copy that lands under the wrong name shows up in
// a comparison. The path members stay empty when SetUp skips, and TearDown, which googletest still
// calls then, relies on that.
class HelperInstallationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "installing the helper is root's work";
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/purgo-bless-XXXXXX";
        // The folder is created with mode 0700; the chmod after it lets others read and enter
        // while writing stays with root.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        ::chmod(pattern, 0755);
        // Links are resolved here because later checks compare paths as text, with the installer's
        // answer and with what /proc reports.
        root = QFileInfo(QString::fromLatin1(pattern)).canonicalFilePath();
        source = root + QStringLiteral("/Purgo.app/Contents/Library/LaunchServices");
        QDir().mkpath(source);
        QDir().mkpath(root + QStringLiteral("/Purgo.app/Contents/MacOS"));
        name = UpdaterXPCProtocol::serviceName;
        test::writeFile(source + QLatin1Char('/') + name, "#!/bin/sh\necho helper\n");
        test::writeFile(source + QStringLiteral("/purgo-pkgtool"), "#!/bin/sh\necho pkgtool\n");
        test::writeFile(source + QStringLiteral("/purgo-unpacker"), "#!/bin/sh\necho unpacker\n");
        test::writeFile(source + QLatin1Char('/') + name + QStringLiteral("-Launchd.plist"), "<plist/>");
        client = root + QStringLiteral("/Purgo.app/Contents/MacOS/Purgo");
        test::writeFile(client, "client bytes");
        // The launchd job is left out since it is no program; the first test expects it installed
        // as 0644.
        for (const QString &file : {source + QLatin1Char('/') + name, source + QStringLiteral("/purgo-pkgtool"),
                                    source + QStringLiteral("/purgo-unpacker"), client})
            ::chmod(QFile::encodeName(file).constData(), 0755);
    }
    void TearDown() override
    {
        // An empty path makes QDir mean the current folder, so without this check a skipped test
        // would delete the folder it was started in.
        if (!root.isEmpty())
            QDir(root).removeRecursively();
    }

    static struct stat statOf(const QString &path)
    {
        // lstat describes a link itself, not its target. If the call fails the structure stays
        // zeroed, and a mode of 0 fails S_ISREG, so a missing file cannot pass for an installed
        // one.
        struct stat st{};
        (void)::lstat(QFile::encodeName(path).constData(), &st);
        return st;
    }

    QString root, source, name, client;
};

} // namespace

TEST_F(HelperInstallationTest, TheHelperItsToolAndItsJobAreRootsAndTheClientIsRecorded)
{
    const QString tools = root + QStringLiteral("/Library/PrivilegedHelperTools");
    // A link planted where the helper goes is replaced, never followed.
    QDir().mkpath(tools);
    // Known content makes a write through the link visible: the text would no longer be "victim".
    test::writeFile(root + QStringLiteral("/victim"), "victim");
    ::symlink(QFile::encodeName(root + QStringLiteral("/victim")).constData(), QFile::encodeName(tools + QLatin1Char('/') + name).constData());

    const platform::Result<QString> installed = HelperInstallation::install(source, client, root);
    ASSERT_TRUE(installed) << installed.error().message().toStdString();
    EXPECT_EQ(*installed, tools + QLatin1Char('/') + name);
    EXPECT_EQ(test::readFile(root + QStringLiteral("/victim")), QByteArray("victim"));
    struct Expect
    {
        QString path;
        mode_t mode;
        QByteArray content;
    };
    // The programs land side by side in one folder, while the job goes to LaunchDaemons and loses
    // the -Launchd part its name has in the bundle.
    const Expect expected[] = {
        {tools + QLatin1Char('/') + name, 0755, "#!/bin/sh\necho helper\n"},
        {tools + QStringLiteral("/purgo-pkgtool"), 0755, "#!/bin/sh\necho pkgtool\n"},
        {tools + QStringLiteral("/purgo-unpacker"), 0755, "#!/bin/sh\necho unpacker\n"},
        {root + QStringLiteral("/Library/LaunchDaemons/com.quillory.PGUpdaterHelper.plist"), 0644, "<plist/>"},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.path.toStdString());
        const struct stat st = statOf(e.path);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // The mask keeps the set-user-ID, set-group-ID and sticky bits in the comparison, so 04755
        // would not pass for 0755.
        EXPECT_EQ(st.st_mode & 07777, e.mode);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(test::readFile(e.path), e.content);
    }
    const platform::Result<AuthorizedClient> record =
        AuthorizedClient::readRecord(tools + QLatin1Char('/') + AuthorizedClient::recordFileName);
    ASSERT_TRUE(record) << record.error().message().toStdString();
    EXPECT_EQ(record->executablePath, client);
    EXPECT_EQ(record->sha256, PeerCheck::sha256OfFile(client));

    // A second installation replaces all of it.
    test::writeFile(client, "another client");
    // The client keeps its path and only its bytes change, so the hash is what tells a new record
    // from the old one. The installed files exist by now and must not stop the installation.
    ASSERT_TRUE(HelperInstallation::install(source, client, root));
    EXPECT_EQ(AuthorizedClient::readRecord(tools + QLatin1Char('/') + AuthorizedClient::recordFileName)->sha256,
              PeerCheck::sha256OfFile(client));

    // Files or folders another user can change are not used.
    ::chmod(QFile::encodeName(source + QStringLiteral("/purgo-pkgtool")).constData(), 0777);
    // The mode is put back right afterwards, so that the next refusal can come only from the owner
    // of the target folder.
    EXPECT_FALSE(HelperInstallation::install(source, client, root));
    ::chmod(QFile::encodeName(source + QStringLiteral("/purgo-pkgtool")).constData(), 0755);
    ::chown(QFile::encodeName(tools).constData(), 65534, 65534);
    // The owner of a folder can swap the files in it, even files that belong to root.
    EXPECT_FALSE(HelperInstallation::install(source, client, root));
}

TEST_F(HelperInstallationTest, BlessingRunsTheBundlesHelperAsRootOnlyFromATrustedBundle)
{
    // The bundle's helper stands in: it writes the arguments it was given.
    const QString arguments = root + QStringLiteral("/arguments");
    // arg() replaces only %1; the %s is no place marker to it and reaches the shell's printf,
    // which writes one argument per line.
    test::writeFile(source + QLatin1Char('/') + name,
                    QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(arguments).toUtf8());
    // The runner path is set for the whole process, not for this object, so the test clears it at
    // its end.
    platform::AdminRunner::setRunnerPath(QStringLiteral(PURGO_MACOS_DIR) + QStringLiteral("/purgo-root-runner"));
    std::optional<platform::Error> error = PrivilegedHelperInstaller::bless(root + QStringLiteral("/Purgo.app"), client);
    ASSERT_FALSE(error) << error->message().toStdString();
    // These follow the program's usage: the option, the client executable, then the system root,
    // which is the real one here.
    EXPECT_EQ(QString::fromUtf8(test::readFile(arguments)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("--install"), client, QStringLiteral("/")}));

    // A helper others can change is not run.
    QFile::remove(arguments);
    ::chown(QFile::encodeName(source).constData(), 65534, 65534);
    // A returned error means refusal. Only the folder's owner has changed; the helper file itself
    // still belongs to root.
    EXPECT_TRUE(PrivilegedHelperInstaller::bless(root + QStringLiteral("/Purgo.app"), client));
    // The earlier output was removed first, so a file here could come only from a new run.
    EXPECT_FALSE(QFileInfo::exists(arguments));
    ::chown(QFile::encodeName(source).constData(), 0, 0);

    // A refused administrator prompt is the blessing's -1.
    const QString refusing = root + QStringLiteral("/refusing-runner");
    // The bundle belongs to root again, so this failure comes from the runner, which exits without
    // running what it is given.
    test::writeFile(refusing, "#!/bin/sh\nexit 126\n");
    ::chmod(QFile::encodeName(refusing).constData(), 0755);
    platform::AdminRunner::setRunnerPath(refusing);
    error = PrivilegedHelperInstaller::bless(root + QStringLiteral("/Purgo.app"), client);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), QStringLiteral("SMJobBless"));
    EXPECT_EQ(error->code(), -1);
    platform::AdminRunner::setRunnerPath({});
}

namespace {

/// The processes whose executable is `path`.
QList<pid_t> processesRunning(const QString &path)
{
    QList<pid_t> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        // Folders such as sys or self do not convert to a number and are passed over.
        const pid_t pid = pid_t(entry.toInt(&number));
        if (number && QFile::symLinkTarget(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")) == path)
            found << pid;
    }
    return found;
}

} // namespace

TEST_F(HelperInstallationTest, EachTreeHasItsOwnHelperSocketWhichGoesWhenTheHelperEnds)
{
    // The real helper, installed into two trees from the build's bundle.
    const QString built = QStringLiteral(PURGO_HELPER_TOOLS_DIR);
    QStringList trees{root + QStringLiteral("/tree-a"), root + QStringLiteral("/tree-b")};
    QList<pid_t> helpers;
    for (const QString &tree : trees) {
        SCOPED_TRACE(tree.toStdString());
        QDir().mkpath(tree + QStringLiteral("/private/var"));
        const platform::Result<QString> installed = HelperInstallation::install(built, client, tree);
        ASSERT_TRUE(installed) << installed.error().message().toStdString();
        const QString socket = UpdaterXPCProtocol::socketPathUnder(tree);
        EXPECT_TRUE(socket.startsWith(tree + QLatin1Char('/')));
        const platform::Result<void> started = HelperInstallation::start(*installed, tree, socket);
        ASSERT_TRUE(started) << started.error().message().toStdString();
        // There is no waiting here, so a successful start has to mean that the helper is already
        // running. Matching the full executable path keeps the two trees' copies of the same
        // program apart.
        const QList<pid_t> running = processesRunning(*installed);
        ASSERT_EQ(running.size(), 1);
        helpers << running.first();
    }
    EXPECT_NE(UpdaterXPCProtocol::socketPathUnder(trees[0]), UpdaterXPCProtocol::socketPathUnder(trees[1]));
    EXPECT_EQ(UpdaterXPCProtocol::socketPathUnder(QStringLiteral("/")), QStringLiteral("/run/com.quillory.PGUpdaterHelper/socket"));

    // Ending one helper removes its socket and leaves the other tree's helper serving.
    ASSERT_EQ(::kill(helpers[0], SIGTERM), 0);
    // kill only sends the signal, so this polls for at most 100 times 50 ms, five seconds. It
    // waits for the process and not the socket, so the helper must have removed its socket by the
    // time it ends.
    for (int i = 0; i < 100 && !processesRunning(trees[0] + QStringLiteral("/Library/PrivilegedHelperTools/") + name).isEmpty(); ++i)
        ::usleep(50000);
    EXPECT_FALSE(QFileInfo::exists(UpdaterXPCProtocol::socketPathUnder(trees[0])));
    struct stat st{};
    EXPECT_EQ(::lstat(QFile::encodeName(UpdaterXPCProtocol::socketPathUnder(trees[1])).constData(), &st), 0);
    // Existence alone would also accept a plain file at that path.
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    ::kill(helpers[1], SIGTERM);
    for (int i = 0; i < 100 && QFileInfo::exists(UpdaterXPCProtocol::socketPathUnder(trees[1])); ++i)
        ::usleep(50000);
    EXPECT_FALSE(QFileInfo::exists(UpdaterXPCProtocol::socketPathUnder(trees[1])));
}

TEST(HelperProgramTest, HelpPrintsTheUsage)
{
    const QString program = QStringLiteral(PURGO_HELPER_TOOLS_DIR) + QLatin1Char('/') + UpdaterXPCProtocol::serviceName;
    platform::ProcessOptions options;
    // A program that began serving would not end by itself; the timeout turns that into a failure.
    options.timeout = std::chrono::seconds(10);
    const platform::ProcessResult help = platform::ProcessRunner::run(program, {QStringLiteral("--help")}, options);
    EXPECT_TRUE(help.succeeded());
    const QString out = QString::fromUtf8(help.standardOutput);
    EXPECT_TRUE(out.startsWith(QStringLiteral("usage: "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("--install <client executable> <system root>")));

    // Anything else it does not know is refused with the usage, and nothing starts.
    const platform::ProcessResult refused = platform::ProcessRunner::run(program, {QStringLiteral("--serve-everyone")}, options);
    // The usage goes to standard error with status 2 here, while asking for help prints it on
    // standard output and succeeds.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(QString::fromUtf8(refused.standardError).startsWith(QStringLiteral("usage: ")));
}
