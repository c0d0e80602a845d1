// A root-owned application updated from a real vendor disk image: Purgo's appcast driver finds the
// update in a feed of the tests' HTTPS server, downloads the image, checks its signature with the
// key the installed application ships and unpacks it; the user cannot replace the application, so
// the privileged installer's request (the image itself, open, with its signature) goes to root's
// installation, which stages, checks and attaches its own copy. The socket between the two sides
// has its own tests (XpcListenerTest, PrivilegedInstallerTest).
#include "programs/privileged-helper/service/UpdateInstallation.h"
#include "programs/privileged-helper/service/ConfinedUnpacker.h"

#include "platform/Bundle.h"
#include "platform/DiskImage.h"
#include "platform/UnpackingSandbox.h"
#include "platform/UnpackingUser.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"
#include "engine/updates-install/CustomUpdatePerformer.h"
#include "engine/updates-install/PrivilegedUpdateInstaller.h"
#include "engine/updates-install/UpdateInstaller.h"
#include "engine/updates-performers/tests/AppcastDemoUpdate.h"
#include "engine/updates-performers/tests/AppcastTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace purgo;
using namespace purgo::UpdaterXPCProtocol;

namespace {

constexpr uid_t AnnsUid = 65534;

/// The privileged installer of the user side handing its request to root's installation in this
/// process, as the peer ann.
class RootInstallation final : public UpdateInstaller
{
public:
    RootInstallation(QString home, UpdateInstallation::Options options) : m_home(std::move(home)), m_options(std::move(options)) {}

    void install(const QString &oldApplication, const QString &update, const std::optional<QString> &receipt, Completion completion,
                 Progress) override
    {
        std::optional<SignedArchive> archive;
        {
            std::lock_guard guard(lock);
            archive = std::exchange(m_archive, std::nullopt);
        }
        const Install request =
            PrivilegedUpdateInstaller::installRequest(oldApplication, update, receipt, archive, QStringLiteral("ann"), m_home);
        {
            std::lock_guard guard(lock);
            requests << request;
        }
        const UpdaterXPCService::Outcome outcome = UpdateInstallation::perform(request, PeerIdentity{AnnsUid, AnnsUid, 1}, m_service, m_options);
        completion(!outcome, outcome ? std::optional<platform::Error>(platform::Error(outcome->domain, outcome->code, outcome->message))
                                     : std::nullopt);
    }
    void stop() override {}
    [[nodiscard]] bool isPrivileged() const override { return true; }
    void setSignedArchive(const SignedArchive &archive) override
    {
        std::lock_guard guard(lock);
        m_archive = archive;
    }

    std::mutex lock;
    QList<Install> requests; // guarded by lock

private:
    QString m_home;
    UpdateInstallation::Options m_options;
    UpdaterXPCService m_service;
    std::optional<SignedArchive> m_archive; // guarded by lock
};

class DiskImageUpdateEndToEndTest : public test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "root's installation works as root (file-system identity, owners)";
        ConfinedUnpacker::setProgramForTesting(QStringLiteral(PURGO_HELPER_TOOLS_DIR "/purgo-unpacker"));
        UpdatesFixture::SetUp();
        // AnnsUid's home in a tree she may walk; the applications are root's.
        ::chmod(QFile::encodeName(m_root).constData(), 0755);
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/Applications")));
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/staging")));
        for (const QString &folder : {m_root + QStringLiteral("/Users"), m_root + QStringLiteral("/Applications")})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        QDirIterator it(m_home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        (void)::chown(QFile::encodeName(m_home).constData(), AnnsUid, AnnsUid);
        while (it.hasNext())
            (void)::lchown(QFile::encodeName(it.next()).constData(), AnnsUid, AnnsUid);
        m_options.lookUpUser = [](uid_t uid) {
            return uid == AnnsUid ? std::optional<HelperUser>(HelperUser{QStringLiteral("ann"), AnnsUid, false}) : std::nullopt;
        };
        m_options.stagingParent = m_root + QStringLiteral("/staging");
    }
    void TearDown() override
    {
        ConfinedUnpacker::setProgramForTesting({});
        platform::UnpackingSandbox::setFoldersForTesting({}, {});
        BundleSwap::setFaultForTesting({});
        UpdateInstallerFactory::setPrivilegedMaker({});
        platform::DiskImage::setSevenZipProgramForTesting({});
        UpdatesFixture::TearDown();
    }

    test::AppcastServer m_server;
    UpdateInstallation::Options m_options;
};

} // namespace

TEST_F(DiskImageUpdateEndToEndTest, ARootOwnedApplicationIsUpdatedFromARealImageThroughRootsInstallation)
{
    PURGO_REQUIRE_SAMPLES();
    if (platform::DiskImage::sevenZipProgram().isEmpty())
        GTEST_SKIP() << "7-Zip (7zz, Debian's package 7zip) is not installed";
    if (!m_server.isHttps())
        GTEST_SKIP() << "needs the https server (the openssl tool could not run): no plain-http feed takes root's road";

    // Root's application at 1.0 ships the key; its feed offers the real image at 1.5.
    const test::SigningKey key;
    const QString app = makeBundle(QStringLiteral("SparkleTestCodeSignApp.app"),
                                   {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.sparkle-project.SparkleTestApp")},
                                    {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                    {QStringLiteral("CFBundleVersion"), QStringLiteral("1.0")},
                                    {QStringLiteral("SUFeedURL"), m_server.url(QStringLiteral("appcast.xml"))},
                                    {QStringLiteral("SUPublicEDKey"), QString::fromLatin1(key.publicKeyBase64())}});
    const QByteArray image = test::readFile(test::samplesDir() + QStringLiteral("/disk-images/sparkle-SparkleTestCodeSignApp.dmg"));
    m_server.serve(QStringLiteral("SparkleTestApp-1.5.dmg"), image);
    m_server.serve(QStringLiteral("appcast.xml"), test::AppcastServer::appcast(QStringLiteral("1.5"), m_server.url(QStringLiteral("SparkleTestApp-1.5.dmg")),
                                                                              image.size(), key.signBase64(image)));

    // 7-Zip behind a stand-in that notes who it runs as (the names of empty files: it may write
    // no others).
    const QString probe = m_root + QStringLiteral("/probe");
    ASSERT_TRUE(QDir().mkpath(probe));
    ::chmod(QFile::encodeName(probe).constData(), 01777);
    const QString tools = m_root + QStringLiteral("/tools");
    ASSERT_TRUE(QDir().mkpath(tools));
    ::chmod(QFile::encodeName(tools).constData(), 0755);
    test::writeFile(tools + QStringLiteral("/7zz"), "#!/bin/sh\n: > '" + QFile::encodeName(probe) + "'/\"$(id -u) $1\"\nexec "
                                                      + QFile::encodeName(platform::DiskImage::sevenZipProgram()) + " \"$@\"\n");
    // (Root's runs see the probe folder in their sandbox too.)
    platform::UnpackingSandbox::setFoldersForTesting({}, {probe});
    ::chmod(QFile::encodeName(tools + QStringLiteral("/7zz")).constData(), 0755);
    platform::DiskImage::setSevenZipProgramForTesting(tools + QStringLiteral("/7zz"));

    // The user side cannot replace root's application; root's installation can.
    std::atomic_bool userSideTried{false};
    BundleSwap::setFaultForTesting([&](BundleSwap::Step step) { return step == BundleSwap::Step::move && !userSideTried.exchange(true) ? EACCES : 0; });
    const auto root = std::make_shared<RootInstallation>(m_home, m_options);
    UpdateInstallerFactory::setPrivilegedMaker([root] { return root; });

    const std::vector<UpdatePerformerEvent> finals = test::runDemoUpdate(app, 100, QStringLiteral("1.5"));
    ASSERT_EQ(finals.size(), 1u);
    ASSERT_EQ(finals.front(), UpdatePerformerEvent::successfullyUpdated(QStringLiteral("1.5")))
        << (finals.front().error && finals.front().error->error() ? finals.front().error->error()->message().toStdString() : std::string());

    // Root was handed the image itself, open, with its signature: not a bundle the user unpacked.
    {
        std::lock_guard guard(root->lock);
        ASSERT_EQ(root->requests.size(), 1);
        const Install &request = root->requests.first();
        EXPECT_TRUE(request.updateFilePath.endsWith(QLatin1String(".dmg"))) << request.updateFilePath.toStdString();
        ASSERT_TRUE(request.archive);
        EXPECT_EQ(request.archive->edSignature, key.signBase64(image));
        EXPECT_TRUE(request.archiveFile);
    }

    // The image's application in the old one's place, root's, whole; the old one in ann's Trash.
    const platform::BundlePtr updated = platform::Bundle::atPath(app);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->bundleVersion(), QStringLiteral("1.5"));
    const QString executable = app + QStringLiteral("/Contents/MacOS/Sparkle Test App");
    struct stat st{};
    ASSERT_EQ(::lstat(QFile::encodeName(executable).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(st.st_size, 45844);
    const QString framework = app + QStringLiteral("/Contents/Frameworks/Sparkle.framework");
    EXPECT_EQ(QFileInfo(framework + QStringLiteral("/Versions/Current")).symLinkTarget(), framework + QStringLiteral("/Versions/A"));
    EXPECT_TRUE(QFileInfo(framework + QStringLiteral("/Sparkle")).isFile());
    const platform::BundlePtr trashed = platform::Bundle::atPath(m_home + QStringLiteral("/.Trash/SparkleTestCodeSignApp.app"));
    ASSERT_TRUE(trashed);
    EXPECT_EQ(trashed->bundleVersion(), QStringLiteral("1.0"));
    EXPECT_TRUE(QDir(m_options.stagingParent).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << "root's copy is gone";

    // Root's 7-Zip ran as neither root nor ann: a user of its own, fresh for root's request (the
    // user side's runs are this test's own user's).
    QStringList rootsRuns;
    for (const QString &run : QDir(probe).entryList(QDir::Files)) {
        const uint uid = run.section(QLatin1Char(' '), 0, 0).toUInt();
        EXPECT_NE(uid, AnnsUid) << run.toStdString();
        if (uid == ::getuid())
            continue;
        EXPECT_GE(uid, platform::UnpackingUser::FirstId) << run.toStdString();
        EXPECT_LT(uid - platform::UnpackingUser::FirstId, platform::UnpackingUser::IdCount) << run.toStdString();
        rootsRuns << run.section(QLatin1Char(' '), 1, 1);
    }
    rootsRuns.removeDuplicates();
    rootsRuns.sort();
    EXPECT_EQ(rootsRuns, (QStringList{QStringLiteral("l"), QStringLiteral("x")})) << QDir(probe).entryList(QDir::Files).join(QLatin1Char('\n')).toStdString();
}
