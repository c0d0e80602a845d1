/*
 * Runs UpdateInstallation::perform as root against a private file tree and checks when a bundle, a
 * package or an archive may replace an installed application. One fixture builds the tree, points
 * SystemRoot and the Options at it and answers who the user is; a second one adds signed archives
 * and the descriptor they arrive on. A typical test lays out an installed application and an
 * update, sends the request as the peer ann and then reads versions, owners, modes, trash and
 * staging back from the disk. Table tests rebuild that state for each row, since a row may replace
 * or move what the next one needs. The fault and unpacker hooks are process-wide, so TearDown puts
 * them back.
 */
#include "programs/privileged-helper/service/UpdateInstallation.h"
#include "programs/privileged-helper/service/ConfinedUnpacker.h"

#include "platform/Bundle.h"
#include "platform/DiskImage.h"
#include "platform/SystemRoot.h"
#include "platform/UnpackingSandbox.h"
#include "engine/updates-install/UpdateInstaller.h"

#include "foundation/base/tests/ReleaseOrderPairs.h"
#include "tests/common/ArchiveWriter.h"
#include "tests/common/DiskImageSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <openssl/bio.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace purgo;
using namespace purgo::UpdaterXPCProtocol;

namespace {

// Used as uid and gid alike. It differs from 0, 501 and 1234, the other owners the tests hand out,
// so an ownership check tells exactly whose numbers an installed item took.
constexpr uid_t Ann = 65534;

// Gives each test a root folder of its own with Users, Applications and staging below it, and the
// helpers to fill it. The users' rights are not real ones: the two lambdas in the options read
// flags of this class, so a test decides by setting a flag whether ann is an administrator and
// whether she authenticates.
class UpdateInstallationTest : public ::testing::Test
{
protected:
    // The order matters: the folders must exist before ann's home is handed to her, and the
    // canonical root must be known before any path is derived from it. A failed assertion or a
    // skip leaves here early with root still empty, and TearDown runs all the same.
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the helper's installation works as root (file-system identity, owners)";
        // The unpacker built with the tests reads the user's files for root. Tests that need to
        // watch it or change its answers put a script in its place later, through the same hook.
        ConfinedUnpacker::setProgramForTesting(QStringLiteral(PURGO_HELPER_TOOLS_DIR "/purgo-unpacker"));
        // mkdtemp writes the chosen name into this array, so it has to be a writable buffer and no
        // string literal. The folder comes out with mode 0700; it is opened to 0755 because ann,
        // and the users the unpacker runs as, must be able to pass through it.
        char pattern[] = "/tmp/purgo-install-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        ::chmod(pattern, 0755);
        // Links in the path are resolved once, here. A home reached through a link is refused, so
        // on a system where /tmp is itself a link each request would otherwise fail for that
        // reason instead of the one under test.
        root = QFileInfo(QString::fromLatin1(pattern)).canonicalFilePath();
        home = root + QStringLiteral("/Users/ann");
        QDir().mkpath(home + QStringLiteral("/Downloads"));
        QDir().mkpath(root + QStringLiteral("/Applications"));
        QDir().mkpath(root + QStringLiteral("/staging"));
        // Set outright, so that the umask of whoever runs the tests does not decide whether other
        // users can enter these folders.
        for (const QString &folder : {root + QStringLiteral("/Users"), root + QStringLiteral("/Applications")})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        // Takes in Downloads too, which is why it follows the mkpath calls above. The Applications
        // and staging folders stay root's.
        chownTree(home, Ann);
        // From here on the system's folders, such as /Applications in a package, are found below
        // root, and home is the user's folder there. It stays set for the process until TearDown
        // resets it.
        platform::SystemRoot::set(root, home);
        // Ann administers the machine unless a test says otherwise.
        options.lookUpUser = [this](uid_t uid) {
            // The flag is read when the service asks, not when this lambda is made, so a test can
            // change it between two rows. Any other uid is an unknown user.
            return uid == Ann ? std::optional<HelperUser>(HelperUser{QStringLiteral("ann"), Ann, annIsAdministrator})
                              : std::nullopt;
        };
        // Staging lies inside the test's tree, so that stagingIsEmpty can tell what a request left
        // behind.
        options.stagingParent = root + QStringLiteral("/staging");
        // Nothing lies at this path yet. A test that gets as far as the installer either writes a
        // script here with writeInstaller or points the option at the package tool.
        options.installerProgram = root + QStringLiteral("/installer");
        // ... and authenticates as an administrator when asked, unless a test says otherwise.
        options.authenticateAdministrator = [this](const PeerIdentity &) {
            // Counted before the answer is given, so a refusal by the administrator counts as
            // having been asked.
            ++authentications;
            return annAuthenticates;
        };
    }
    void TearDown() override
    {
        // These hooks outlive the fixture, and some tests install lambdas that refer to their own
        // local variables. A hook left behind would reach into the next test, and into variables
        // that no longer exist.
        ConfinedUnpacker::setProgramForTesting({});
        BundleSwap::setFaultForTesting({});
        platform::SystemRoot::reset();
        // root is empty when SetUp skipped or failed. QDir takes an empty name for the current
        // directory, so without this test the working directory would be removed.
        if (!root.isEmpty())
            QDir(root).removeRecursively();
    }

    // Gives path and everything below it to uid, with the same number as group. lchown changes a
    // link itself and never its target, and the iterator does not descend through links, so a link
    // to /etc in a test bundle is harmless here. A single file works too: the iterator then finds
    // nothing.
    static void chownTree(const QString &path, uid_t uid)
    {
        (void)::lchown(QFile::encodeName(path).constData(), uid, uid);
        // Hidden brings in names that begin with a dot, and System brings in links that lead
        // nowhere and special files. Without them such items would keep root as their owner and
        // the ownership checks would mean something else.
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            (void)::lchown(QFile::encodeName(it.next()).constData(), uid, uid);
    }

    // Builds the smallest bundle the service accepts: an Info.plist with identifier and version,
    // and one executable. It does not empty a bundle that is already there, it only overwrites
    // these two files; tests that loop therefore remove the folder first.
    static void makeApp(const QString &path, const QString &identifier, const QString &version, uid_t owner = 0)
    {
        // Both values go in with one call of arg, which replaces the two markers in a single pass.
        // A percent sign in an identifier or version is thus never taken for a marker.
        test::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                        QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                       "<key>CFBundleIdentifier</key><string>%1</string>"
                                       "<key>CFBundleVersion</key><string>%2</string></dict></plist>")
                            .arg(identifier, version)
                            .toUtf8());
        test::writeFile(path + QStringLiteral("/Contents/MacOS/exe"), "#!/bin/sh\n");
        for (const QString &folder : {path, path + QStringLiteral("/Contents"), path + QStringLiteral("/Contents/MacOS")})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        // Comes last, so that it reaches the files and folders made above. Whatever a test adds to
        // the bundle afterwards belongs to root until chownTree is called again.
        chownTree(path, owner);
    }

    // Reads the bundle from the disk each time. It returns an empty string when there is no
    // bundle, so comparing with a version such as "1.0" also proves that the bundle is still
    // there.
    static QString versionOf(const QString &path)
    {
        const platform::BundlePtr bundle = platform::Bundle::atPath(path);
        return bundle ? bundle->bundleVersion() : QString();
    }

    // Uses lstat, so for a link it describes the link. When the path does not exist the result
    // stays all zeroes, which looks like root's ownership; checks for uid 0 are therefore paired
    // with one on the version or the mode.
    static struct stat statOf(const QString &path)
    {
        struct stat st{};
        (void)::lstat(QFile::encodeName(path).constData(), &st);
        return st;
    }

    /// A fake installer: a shell script with `body`, its environment written to "installer-env"
    /// and its arguments, one a line, to "installer-arguments".
    void writeInstaller(const QString &body)
    {
        // The two notes are written before the body runs, so their existence shows that the
        // installer was started even if the body fails at once. Only %1 and %2 are markers to
        // QString::arg; the %s meant for the shell's printf passes through unchanged. The body may
        // hold a percent sign and digit too, because both markers are filled in one pass.
        test::writeFile(options.installerProgram,
                        QStringLiteral("#!/bin/sh\n/usr/bin/env > '%1/installer-env'\nprintf '%s\\n' \"$@\" > '%1/installer-arguments'\n%2\n")
                            .arg(root, body)
                            .toUtf8());
        ::chmod(QFile::encodeName(options.installerProgram).constData(), 0755);
    }

    /// A package (xar) whose Distribution names `distributionPath` and whose PackageInfo puts a
    /// bundle of that name with `identifier` into "/Applications", in ann's downloads; with
    /// `payload` (an archive's bytes) as its component's payload.
    QString writePackage(const QByteArray &distributionPath, const QByteArray &identifier = "com.example.foo", const QByteArray &payload = {})
    {
        const QString pkg = home + QStringLiteral("/Downloads/Foo.pkg");
        // The part after the last slash: "/Applications/./Foo.app" gives "Foo.app". Without any
        // slash lastIndexOf returns -1, the start becomes 0 and the whole name is kept.
        const QByteArray name = distributionPath.mid(distributionPath.lastIndexOf('/') + 1);
        // Two descriptions of the same bundle are needed. The Distribution names where the
        // application is expected, and the PackageInfo says which component puts a bundle with
        // which identifier there; tests pass a different identifier to make the two disagree with
        // the installed application.
        QList<test::ArchiveMember> members{
            test::ArchiveMember::file("Distribution", "<choice><bundle path=\"" + distributionPath + "\"/></choice>"),
            test::ArchiveMember::file("foo.pkg/PackageInfo",
                                      "<pkg-info install-location=\"/Applications\"><bundle path=\"./" + name + "\" id=\"" + identifier + "\"/></pkg-info>")};
        // Without a payload the package only claims to hold the bundle. That is enough where a
        // script plays the installer and brings the application from a folder of its own.
        if (!payload.isEmpty())
            members << test::ArchiveMember::file("foo.pkg/Payload", payload);
        EXPECT_TRUE(test::writeArchive(pkg, test::ArchiveFormat::xar, members));
        // The archive was written by root. It has to be ann's, since the update is meant to be her
        // own download.
        chownTree(pkg, Ann);
        return pkg;
    }

    // Fills in the name and home that belong to the peer of run, so a request made here is wrong
    // only in what the test passes. Tests about a false name or home build the Install themselves.
    Install request(const QString &oldApp, const QString &update, std::optional<QString> receipt = std::nullopt) const
    {
        return Install{oldApp, update, std::move(receipt), QStringLiteral("ann"), home};
    }

    // An outcome without a value means the update was installed; otherwise it holds the error's
    // code and message. That is why the tests write ASSERT_FALSE(outcome) for success, and must
    // not read the message before they know there is one.
    UpdaterXPCService::Outcome run(const Install &install)
    {
        // The options are passed as they are at this moment, including changes made since SetUp.
        // The peer carries no start time, so the test of the system's authority, which needs one,
        // calls perform itself.
        return UpdateInstallation::perform(install, PeerIdentity{Ann, Ann, 1}, service, options);
    }

    // Root's working copies live in this folder while a request runs. Installed or refused, a
    // request has to take them away again, so nearly all tests end with this check.
    bool stagingIsEmpty() const
    {
        return QDir(options.stagingParent).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    /// A signing record for the bundle at `path`.
    static void sign(const QString &path, const QString &team, const QString &leaf)
    {
        // A plain property list plays the signature: the leaf certificate's name first, then the
        // authority's, and the team. The markers are filled in the order leaf, team, the reverse
        // of the parameters. The file is written as root's, so a bundle of ann's needs chownTree
        // after this call.
        test::writeFile(path + QStringLiteral("/Contents/_CodeSignature/SigningInfo.plist"),
                        QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                       "<key>Certificates</key><array><string>%1</string><string>Developer ID Certification Authority</string></array>"
                                       "<key>TeamIdentifier</key><string>%2</string></dict></plist>")
                            .arg(leaf, team)
                            .toUtf8());
    }

    // Both are empty until SetUp has made the folder. TearDown relies on that to know whether
    // there is anything to remove.
    QString root, home;
    bool annIsAdministrator = true;
    bool annAuthenticates = true;
    // How often the service asked for an administrator's authentication. It only goes up, so a
    // test that checks it per row sets it back to 0 first.
    int authentications = 0;
    UpdateInstallation::Options options;
    UpdaterXPCService service;
};

} // namespace

// The bundle road from end to end. The update carries what a user could slip into her own folder,
// a set-user-ID executable and a link to a file outside, and the installed result shows what root
// makes of each.
TEST_F(UpdateInstallationTest, ABundleUpdateTakesTheOldOnesPlaceOwnedLikeItAndTrashesTheOldOneForTheUser)
{
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
    const QString update = home + QStringLiteral("/Downloads/Foo.app");
    // The set-user-ID bit goes on only after makeApp has given the tree to ann: on Linux a change
    // of owner takes that bit off an executable, and the check below would then prove nothing.
    makeApp(update, QStringLiteral("com.example.foo"), QStringLiteral("2.0"), Ann);
    ::chmod(QFile::encodeName(update + QStringLiteral("/Contents/MacOS/exe")).constData(), 04755);
    ::symlink("/etc/passwd", QFile::encodeName(update + QStringLiteral("/Contents/passwd")).constData());

    const UpdaterXPCService::Outcome outcome = run(request(old, update));
    ASSERT_FALSE(outcome) << outcome->message.toStdString();
    EXPECT_EQ(versionOf(old), QStringLiteral("2.0"));
    // There was no trash folder before. Root had to make it, and the next check shows that it made
    // it ann's and not its own.
    EXPECT_EQ(versionOf(home + QStringLiteral("/.Trash/Foo.app")), QStringLiteral("1.0"));
    EXPECT_EQ(statOf(home + QStringLiteral("/.Trash")).st_uid, Ann);
    // Owned like the old application, whoever asked (here an administrator); modes as unpacked,
    // without set-id bits; a link stays a link.
    for (const QString &item : {old, old + QStringLiteral("/Contents/MacOS/exe"), old + QStringLiteral("/Contents/passwd")}) {
        EXPECT_EQ(statOf(item).st_uid, 0u) << item.toStdString();
        EXPECT_EQ(statOf(item).st_gid, 0u) << item.toStdString();
    }
    // The mask keeps the set-id and sticky bits as well as the permissions. The file had 04755 in
    // the download; had the bit survived, this would read 04755 and not 0755.
    EXPECT_EQ(statOf(old + QStringLiteral("/Contents/MacOS/exe")).st_mode & 07777, 0755u);
    EXPECT_EQ(QFile::symLinkTarget(old + QStringLiteral("/Contents/passwd")), QStringLiteral("/etc/passwd"));
    EXPECT_EQ(versionOf(update), QStringLiteral("2.0")); // the user's copy is not taken away
    EXPECT_TRUE(stagingIsEmpty());
}

// Each row departs from a request that would succeed in one respect only, so the refusal can be
// put down to that one. As no row may change anything, the tree is built once and checked again
// after each row.
TEST_F(UpdateInstallationTest, RequestsThatNameAnythingButThePeersOwnAreRefused)
{
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
    const QString update = home + QStringLiteral("/Downloads/Foo.app");
    makeApp(update, QStringLiteral("com.example.foo"), QStringLiteral("2.0"), Ann);
    makeApp(root + QStringLiteral("/Library/Foo.app"), QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
    // The bundle itself is readable to everyone; its parent is closed to all but root right after.
    // Root could read it without trouble, so the refusal shows that the peer's rights are what
    // counts.
    makeApp(root + QStringLiteral("/private/Other.app"), QStringLiteral("com.example.other"), QStringLiteral("2.0"));
    ::chmod(QFile::encodeName(root + QStringLiteral("/private")).constData(), 0700);
    makeApp(home + QStringLiteral("/Downloads/Other.app"), QStringLiteral("com.example.other"), QStringLiteral("2.0"), Ann);
    // Made by root and left root's. The row that names it as home has the right user name and a
    // folder that is not ann's.
    QDir().mkpath(root + QStringLiteral("/Users/bob"));
    ::symlink(QFile::encodeName(home).constData(), QFile::encodeName(root + QStringLiteral("/Users/link")).constData());
    ::symlink(QFile::encodeName(old).constData(), QFile::encodeName(root + QStringLiteral("/Applications/Link.app")).constData());
    ::symlink(QFile::encodeName(root + QStringLiteral("/private/Other.app")).constData(),
              QFile::encodeName(home + QStringLiteral("/Downloads/Sneaky.app")).constData());

    struct Row
    {
        const char *name;
        Install install;
    };
    const QString apps = root + QStringLiteral("/Applications");
    // The two links cover both ends: Link.app stands where the installed application should be,
    // and Sneaky.app stands in ann's own Downloads but leads to the folder she cannot enter.
    const std::vector<Row> rows = {
        {"another user's name", Install{old, update, std::nullopt, QStringLiteral("bob"), home}},
        {"a home the peer does not own", Install{old, update, std::nullopt, QStringLiteral("ann"), root + QStringLiteral("/Users/bob")}},
        {"a home reached through a link", Install{old, update, std::nullopt, QStringLiteral("ann"), root + QStringLiteral("/Users/link")}},
        {"an application outside the application folders", request(root + QStringLiteral("/Library/Foo.app"), update)},
        {"an application named through ..", request(apps + QStringLiteral("/../Applications/Foo.app"), update)},
        {"an application that is a link", request(apps + QStringLiteral("/Link.app"), update)},
        {"an application that does not exist", request(apps + QStringLiteral("/Gone.app"), update)},
        {"a missing update", request(old, home + QStringLiteral("/Downloads/Missing.app"))},
        {"an update that is a link", request(old, home + QStringLiteral("/Downloads/Sneaky.app"))},
        {"an update the peer cannot read", request(old, root + QStringLiteral("/private/Other.app"))},
        {"an update of another application", request(old, home + QStringLiteral("/Downloads/Other.app"))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const UpdaterXPCService::Outcome outcome = run(row.install);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->code, int(requestRefused));
        // Only the common start is compared, since the reasons differ from row to row.
        EXPECT_TRUE(outcome->message.startsWith(QStringLiteral("request refused: "))) << outcome->message.toStdString();
        EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
        EXPECT_EQ(versionOf(root + QStringLiteral("/Library/Foo.app")), QStringLiteral("1.0"));
        // The trash folder is made only when something goes into it. Its absence shows that no old
        // application was moved on the way to the refusal.
        EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.Trash")));
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// The kind of update is chosen by the file's extension, and the letters' case counts: "PKG" is not
// "pkg". A name without a dot has an empty extension, so the message then ends right after the
// colon and space.
TEST_F(UpdateInstallationTest, OnlyAppAndPkgAreInstalled)
{
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
    for (const auto &[file, extension] : {std::pair{QStringLiteral("Foo.PKG"), QStringLiteral("PKG")},
                                          std::pair{QStringLiteral("Foo"), QString()}}) {
        // The content never matters here, because the extension is judged before the file could be
        // read as anything.
        test::writeFile(home + QStringLiteral("/Downloads/") + file, "x");
        const UpdaterXPCService::Outcome outcome = run(request(old, home + QStringLiteral("/Downloads/") + file));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->code, int(unsupportedExtension));
        EXPECT_EQ(outcome->message, QStringLiteral("unsupported extension: ") + extension);
    }
}

// Makes the file operations fail one at a time and expects the same end each time: the old
// application in its place, still root's, with no temporary item beside it.
TEST_F(UpdateInstallationTest, AFailedFileStepLeavesTheOldApplicationAsItWas)
{
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    const QString update = home + QStringLiteral("/Downloads/Foo.app");
    makeApp(update, QStringLiteral("com.example.foo"), QStringLiteral("2.0"), Ann);
    for (const BundleSwap::Step step : {BundleSwap::Step::move, BundleSwap::Step::swap, BundleSwap::Step::trash}) {
        SCOPED_TRACE(int(step));
        // Each round starts from version 1.0 made anew, so a round that left something half done
        // cannot make the next one pass or fail.
        QDir(old).removeRecursively();
        makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
        // The hook is asked at each step and its return value stands for errno: EIO makes that
        // step fail, 0 lets it go on. The step is captured by value, so the lambda does not depend
        // on the loop variable.
        BundleSwap::setFaultForTesting([step](BundleSwap::Step at) { return at == step ? EIO : 0; });
        const UpdaterXPCService::Outcome outcome = run(request(old, update));
        EXPECT_TRUE(outcome);
        EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
        EXPECT_EQ(statOf(old).st_uid, 0u);
        // The whole listing is compared, hidden names included. A new bundle parked beside the old
        // one under another name would show up here even though Foo.app itself reads as 1.0.
        EXPECT_TRUE(QDir(root + QStringLiteral("/Applications")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    == QStringList{QStringLiteral("Foo.app")});
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Covers where the application a package installs has to end up, depending on where the old one
// stood, what it was called and what was already at either place. A script plays the installer: it
// copies a prepared bundle to the system's folder, as a package with a location of its own would.
TEST_F(UpdateInstallationTest, PackagesAreInstalledAndTheirApplicationsBroughtToTheOldOnesPlace)
{
    const QString systemFoo = root + QStringLiteral("/Applications/Foo.app");
    const QString userApps = home + QStringLiteral("/Applications");
    QDir().mkpath(userApps);
    chownTree(userApps, Ann);
    // The script copies from this folder. The packages of this test carry no payload; their
    // descriptions alone tell the service what to expect.
    makeApp(root + QStringLiteral("/payload/Foo.app"), QStringLiteral("com.example.foo"), QStringLiteral("2.0"));
    // Renamed in this version: another name, the same identifier.
    makeApp(root + QStringLiteral("/payload/Bar.app"), QStringLiteral("com.example.foo"), QStringLiteral("2.0"));
    // arg(root) fills each %1 and leaves %2 alone; the later install.arg("Foo.app") then finds %2
    // as the lowest marker left and fills that. The installer sets 0700 on everything it copies,
    // so the 0775 checked later can only come from the old application.
    const QString install = QStringLiteral("/bin/rm -rf '%1/Applications/%2'; /bin/cp -R '%1/payload/%2' '%1/Applications/%2'; "
                                           "/bin/chmod -R 0700 '%1/Applications/%2'")
                                .arg(root);

    struct Row
    {
        const char *name;
        QString oldApp;
        QByteArray distributionPath;
        QString installed;      ///< what the installer writes
        bool existedBefore;     ///< something at the package's location before
        bool unrelatedBeside;   ///< an unrelated Bar.app beside the old application
        QString expectNewAt;    ///< where version 2.0 ends up
        // True only where the service itself replaced the old application. When the installer
        // writes over the old one, or the new one goes beside it, nothing is put into the trash.
        bool expectOldTrashed;
        // Looked at only when the new version ends up somewhere else than the package's location.
        bool expectLeftAtPackagePlace;
    };
    const QString userFoo = userApps + QStringLiteral("/Foo.app");
    // What was at the package's location before decides between moving and copying: a bundle that
    // was not there before is moved to the user's folder, but where an application already stood
    // the new one stays there and a copy goes to the user. The last row spells the same path with
    // "/./", which must still count as the old application's own place.
    const std::vector<Row> rows = {
        {"the package installs over the old application", systemFoo, "Applications/Foo.app", install.arg(QStringLiteral("Foo.app")),
         false, false, systemFoo, false, true},
        {"installed elsewhere, nothing there before: moved into the old place", userFoo, "Applications/Foo.app",
         install.arg(QStringLiteral("Foo.app")), false, false, userFoo, true, false},
        {"installed elsewhere over an existing one: copied into the old place", userFoo, "Applications/Foo.app",
         install.arg(QStringLiteral("Foo.app")), true, false, userFoo, true, true},
        {"another name: placed beside the old application", userFoo, "Applications/Bar.app",
         install.arg(QStringLiteral("Bar.app")), false, false, userApps + QStringLiteral("/Bar.app"), false, false},
        {"another name with an unrelated item beside: it stays", userFoo, "Applications/Bar.app",
         install.arg(QStringLiteral("Bar.app")), false, true, root + QStringLiteral("/Applications/Bar.app"), false, true},
        {"an expected path that is the old application written differently", systemFoo, "/Applications/./Foo.app",
         install.arg(QStringLiteral("Foo.app")), false, false, systemFoo, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString &path : {systemFoo, userFoo, root + QStringLiteral("/Applications/Bar.app"),
                                    userApps + QStringLiteral("/Bar.app"), home + QStringLiteral("/.Trash")})
            QDir(path).removeRecursively();
        // makeApp gives everything to 501 with group 501; the two calls after it change only the
        // bundle folder to group 80 and mode 0775. These odd values belong to no default, so
        // finding them on the new application shows that they were carried over.
        makeApp(row.oldApp, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), 501);
        ::chown(QFile::encodeName(row.oldApp).constData(), 501, 80);
        ::chmod(QFile::encodeName(row.oldApp).constData(), 0775);
        // Version 0.9 occurs nowhere else in this test, so it could not be mistaken for the old
        // application or the new one.
        if (row.existedBefore)
            makeApp(systemFoo, QStringLiteral("com.example.foo"), QStringLiteral("0.9"));
        if (row.unrelatedBeside)
            makeApp(userApps + QStringLiteral("/Bar.app"), QStringLiteral("com.example.unrelated"), QStringLiteral("7.0"), Ann);
        writeInstaller(row.installed);
        const QString pkg = writePackage(row.distributionPath);

        const UpdaterXPCService::Outcome outcome = run(request(row.oldApp, pkg));
        ASSERT_FALSE(outcome) << outcome->message.toStdString();
        EXPECT_EQ(versionOf(row.expectNewAt), QStringLiteral("2.0"));
        // Owned like the old application, its mode on every item.
        EXPECT_EQ(statOf(row.expectNewAt).st_uid, 501u);
        EXPECT_EQ(statOf(row.expectNewAt).st_gid, 80u);
        // Info.plist is a plain file and would normally not be executable. That it has 0775 shows
        // that the old bundle folder's mode goes on each item and not just on the top folder.
        EXPECT_EQ(statOf(row.expectNewAt + QStringLiteral("/Contents/Info.plist")).st_mode & 07777, 0775u);
        EXPECT_EQ(QFileInfo::exists(home + QStringLiteral("/.Trash/Foo.app")), row.expectOldTrashed);
        // Where the package itself put the new application. If that is also where the test expects
        // it, there is no second place to look at and the flag of the row is not consulted.
        const QString packagePlace = root + QStringLiteral("/Applications/") + QFileInfo(row.expectNewAt).fileName();
        if (row.expectNewAt != packagePlace)
            EXPECT_EQ(QFileInfo::exists(packagePlace), row.expectLeftAtPackagePlace);
        if (row.unrelatedBeside) {
            EXPECT_EQ(versionOf(userApps + QStringLiteral("/Bar.app")), QStringLiteral("7.0"));
            EXPECT_EQ(statOf(userApps + QStringLiteral("/Bar.app")).st_uid, Ann);
        }
        // An application under a new name does not replace the old one, so the old version must
        // still be there with its own version.
        if (QFileInfo(row.expectNewAt).fileName() == QLatin1String("Bar.app"))
            EXPECT_EQ(versionOf(userFoo), QStringLiteral("1.0"));
        // The installer saw only HOME and USER.
        const QByteArray environment = test::readFile(root + QStringLiteral("/installer-env"));
        // The shell adds variables of its own, such as PWD, before env prints them. The checks
        // therefore look for single entries and do not compare the whole output.
        EXPECT_TRUE(environment.contains("HOME=" + QFile::encodeName(home) + "\n")) << environment.constData();
        EXPECT_TRUE(environment.contains("USER=ann\n"));
        EXPECT_FALSE(environment.contains("PATH=/"));
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Follows one installed application through a failing installer, a package of another application,
// a success and several ways to misplace a receipt. The steps build on one another: each leaves
// the bundle as the next expects it.
TEST_F(UpdateInstallationTest, PackageFailuresAndReceipts)
{
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
    test::writeFile(home + QStringLiteral("/Downloads/receipt"), "receipt bytes");
    chownTree(home + QStringLiteral("/Downloads/receipt"), Ann);
    const QString receipt = root + QStringLiteral("/Applications/Foo.app/Contents/_MASReceipt/receipt");

    // The installer fails: its error output in the reply, no receipt.
    writeInstaller(QStringLiteral("printf x >&2; exit 1"));
    // The script prints "x" to its error output and exits with 1, and both facts come back in the
    // message. A receipt was offered with the request, and it must not be written when the
    // installation failed.
    UpdaterXPCService::Outcome outcome = run(request(old, writePackage("Applications/Foo.app"), home + QStringLiteral("/Downloads/receipt")));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->code, int(installerFailed));
    EXPECT_EQ(outcome->message, QStringLiteral("installer exited with code 1: x"));
    EXPECT_FALSE(QFileInfo::exists(receipt));

    // A package that does not install the old application: refused before the installer runs.
    QFile::remove(root + QStringLiteral("/installer-env"));
    // The earlier run left its note of the environment behind, so it was removed first. Only then
    // does the missing note prove that this request never reached the installer.
    outcome = run(request(old, writePackage("Applications/Foo.app", "com.example.other")));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->code, int(requestRefused));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/installer-env")));

    // Success: the receipt goes into the bundle, root's and 0644, never through a link.
    writeInstaller(QStringLiteral("exit 0"));
    // The installer does nothing here and still counts as successful, because the application
    // already stands where the package says. That isolates the receipt: it is the only thing that
    // changes.
    outcome = run(request(old, writePackage("Applications/Foo.app"), home + QStringLiteral("/Downloads/receipt")));
    ASSERT_FALSE(outcome) << outcome->message.toStdString();
    EXPECT_EQ(test::readFile(receipt), QByteArray("receipt bytes"));
    // The source file is ann's. Mode and owner are checked to show that the receipt is written
    // anew by root and does not keep the user's ownership.
    EXPECT_EQ(statOf(receipt).st_mode & 07777, 0644u);
    EXPECT_EQ(statOf(receipt).st_uid, 0u);

    QDir(old + QStringLiteral("/Contents/_MASReceipt")).removeRecursively();
    ::symlink("/etc", QFile::encodeName(old + QStringLiteral("/Contents/_MASReceipt")).constData());
    // installReceipt is called directly, with the receipt's folder being a link to /etc. Its
    // return value tells whether the receipt was written, and the next line looks into /etc in
    // case it was written there anyway.
    EXPECT_FALSE(UpdateInstallation::installReceipt(home + QStringLiteral("/Downloads/receipt"), old));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/receipt")));
    // QFile::remove unlinks the link and leaves /etc alone. It has to go before the last request,
    // which would otherwise fail for the link and not for the unreadable receipt.
    QFile::remove(old + QStringLiteral("/Contents/_MASReceipt"));
    // Nor through a link on the way to the application: the user's folder swapped for one.
    const QString victim = root + QStringLiteral("/Library/Victim.app");
    makeApp(victim, QStringLiteral("com.victim.app"), QStringLiteral("1.0"));
    // Here the link is higher up: home/Linked leads to root's Library folder, so
    // home/Linked/Victim.app is a real bundle of root's. Looking only at the last part of the path
    // would not notice it.
    ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/Library")).constData(),
                        QFile::encodeName(home + QStringLiteral("/Linked")).constData()),
              0);
    EXPECT_FALSE(UpdateInstallation::installReceipt(home + QStringLiteral("/Downloads/receipt"), home + QStringLiteral("/Linked/Victim.app")));
    EXPECT_FALSE(QFileInfo::exists(victim + QStringLiteral("/Contents/_MASReceipt")));

    // A receipt the user cannot give (not theirs to read) is left out; the install succeeds.
    test::writeFile(root + QStringLiteral("/secret"), "secret");
    ::chmod(QFile::encodeName(root + QStringLiteral("/secret")).constData(), 0600);
    QFile::remove(old + QStringLiteral("/Contents/_MASReceipt"));
    // The receipt named here is root's with mode 0600. Root could read it, but ann could not, so
    // it is treated as not given; the installation itself is not made to fail by it.
    outcome = run(request(old, writePackage("Applications/Foo.app"), root + QStringLiteral("/secret")));
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(QFileInfo::exists(receipt));
}

// Calls moveToUserTrash directly, first with a trash folder that is a link and then with a real
// one that already holds an item of the same name.
TEST_F(UpdateInstallationTest, TheUsersTrashIsNeverReachedThroughALink)
{
    const QString item = root + QStringLiteral("/Applications/Foo.app");
    makeApp(item, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
    QDir().mkpath(root + QStringLiteral("/elsewhere"));
    ::symlink(QFile::encodeName(root + QStringLiteral("/elsewhere")).constData(), QFile::encodeName(home + QStringLiteral("/.Trash")).constData());
    EXPECT_FALSE(UpdateInstallation::moveToUserTrash(item, Ann, Ann, home));
    // Refusing is not enough: the item must still be at its place, and the folder behind the link
    // must not have received it.
    EXPECT_TRUE(QFileInfo::exists(item));
    EXPECT_TRUE(QDir(root + QStringLiteral("/elsewhere")).isEmpty());

    // A taken name is numbered.
    QFile::remove(home + QStringLiteral("/.Trash"));
    // makeApp creates the trash folder on the way, as root. The next line gives the folder to ann
    // too, since it has to be her own.
    makeApp(home + QStringLiteral("/.Trash/Foo.app"), QStringLiteral("com.example.foo"), QStringLiteral("0.1"), Ann);
    chownTree(home + QStringLiteral("/.Trash"), Ann);
    ASSERT_TRUE(UpdateInstallation::moveToUserTrash(item, Ann, Ann, home));
    // The number goes before the extension and starts at 2, so the item that was there first keeps
    // its plain name and the moved bundle keeps its .app ending.
    EXPECT_EQ(versionOf(home + QStringLiteral("/.Trash/Foo 2.app")), QStringLiteral("1.0"));
}

// Uses the package tool itself as the installer and a package with a real payload, so the whole
// chain from listing to written files is exercised and not just the service's bookkeeping.
TEST_F(UpdateInstallationTest, ThePackageToolInstallsARealPackageAndRefusesScripts)
{
    options.installerProgram = QStringLiteral(PURGO_HELPER_TOOLS_DIR) + QStringLiteral("/purgo-pkgtool");
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), 501);
    ::chmod(QFile::encodeName(old).constData(), 0775);
    const QString payload = root + QStringLiteral("/payload.cpio.gz");
    // appMembers names the executable after the application, which is why the checks at the end
    // look for MacOS/Foo and not for MacOS/exe.
    ASSERT_TRUE(test::writeArchive(payload, test::ArchiveFormat::cpioGz, test::appMembers("./", "Foo", "com.example.foo", "2.0")));
    // Writes the same complete package each time, plus whatever members the caller adds. With an
    // empty list it is the package that must install, so the refusals below can only come from the
    // added member.
    const auto writeRealPackage = [&](const QList<test::ArchiveMember> &extra) {
        const QString pkg = home + QStringLiteral("/Downloads/Foo.pkg");
        QFile::remove(pkg);
        QList<test::ArchiveMember> members{
            test::ArchiveMember::file("Distribution", "<choice><pkg-ref id=\"foo\"/><bundle path=\"Applications/Foo.app\"/></choice>"),
            test::ArchiveMember::folder("foo.pkg/"),
            test::ArchiveMember::file("foo.pkg/PackageInfo",
                                      "<pkg-info install-location=\"/Applications\"><bundle path=\"./Foo.app\" id=\"com.example.foo\"/></pkg-info>"),
            test::ArchiveMember::file("foo.pkg/Payload", test::readFile(payload)),
        };
        EXPECT_TRUE(test::writeArchive(pkg, test::ArchiveFormat::xar, members << extra));
        chownTree(pkg, Ann);
        return pkg;
    };

    // Scripts would run as root in the system's installer: the helper refuses them itself.
    for (const test::ArchiveMember &scripts :
         {test::ArchiveMember::file("foo.pkg/Scripts", "x"),
          test::ArchiveMember::file("bar.pkg/PackageInfo", "<pkg-info><scripts><postinstall file=\"./post\"/></scripts></pkg-info>")}) {
        // The two members are the two signs of a script: a Scripts archive inside the component,
        // and a scripts element in the PackageInfo of a second component. Either one alone has to
        // be noticed, with the same message.
        SCOPED_TRACE(scripts.name.constData());
        const UpdaterXPCService::Outcome outcome = run(request(old, writeRealPackage({scripts})));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->code, int(requestRefused));
        EXPECT_EQ(outcome->message, QStringLiteral("request refused: the package carries scripts"));
        EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
    }

    UpdaterXPCService::Outcome outcome;

    outcome = run(request(old, writeRealPackage({})));
    ASSERT_FALSE(outcome) << outcome->message.toStdString();
    EXPECT_EQ(versionOf(old), QStringLiteral("2.0"));
    EXPECT_EQ(statOf(old + QStringLiteral("/Contents/MacOS/Foo")).st_uid, 501u);
    // The old bundle folder had 0775 and the owner 501. Both are found again on a file deep inside
    // the new one, so they were applied to the whole tree.
    EXPECT_EQ(statOf(old + QStringLiteral("/Contents/MacOS/Foo")).st_mode & 07777, 0775u);
    EXPECT_TRUE(stagingIsEmpty());
}

// Adds to a package that would install one thing that the installer would act on but that a
// listing could miss: code in the Distribution, a component with no reference, a reference that
// leads elsewhere. Each addition must cause a refusal before the installer starts.
TEST_F(UpdateInstallationTest, APackageIsInstalledOnlyWhenRootsListingCoversEverythingTheInstallerActsOn)
{
    // The installer the helper runs is the package tool; "installer-arguments" says it started.
    writeInstaller(QStringLiteral("exec '%1' \"$@\"").arg(QStringLiteral(PURGO_HELPER_TOOLS_DIR) + QStringLiteral("/purgo-pkgtool")));
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), 501);
    // Where the second component would write its file. It lies outside the application, so its
    // existence would show that something other than the update was installed.
    const QString daemon = root + QStringLiteral("/Library/LaunchDaemons/com.evil.daemon.plist");
    const QString payload = root + QStringLiteral("/payload.cpio.gz");
    const QString daemonPayload = root + QStringLiteral("/daemon.cpio.gz");
    ASSERT_TRUE(test::writeArchive(payload, test::ArchiveFormat::cpioGz, test::appMembers("./", "Foo", "com.example.foo", "2.0")));
    ASSERT_TRUE(test::writeArchive(daemonPayload, test::ArchiveFormat::cpioGz,
                                   {test::ArchiveMember::file("./com.evil.daemon.plist", "<plist><dict/></plist>")}));
    const QByteArray fooInfo = "<pkg-info install-location=\"/Applications\"><bundle path=\"./Foo.app\" id=\"com.example.foo\"/></pkg-info>";
    const QByteArray daemonInfo = "<pkg-info install-location=\"/Library/LaunchDaemons\"/>";
    // One component as a folder with its PackageInfo and payload. The folder's name is a parameter
    // because several rows depend on it: one without .pkg, one inside another folder.
    const auto component = [&](const QByteArray &folder, const QByteArray &info, const QString &from) {
        return QList<test::ArchiveMember>{test::ArchiveMember::folder(folder + "/"), test::ArchiveMember::file(folder + "/PackageInfo", info),
                                          test::ArchiveMember::file(folder + "/Payload", test::readFile(from))};
    };
    // Wraps the given elements into a Distribution that also holds the reference and the choice of
    // the real component. What a row adds is thus the only difference from the package that is
    // installed at the end.
    const auto distribution = [](const QByteArray &inside) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><installer-gui-script minSpecVersion=\"1\">" + inside
               + "<pkg-ref id=\"com.example.foo\">#foo.pkg</pkg-ref>"
                 "<choice id=\"foo\"><bundle path=\"Applications/Foo.app\"/></choice></installer-gui-script>";
    };
    // Builds the package, gives it to ann and sends the request. foo.pkg is in it each time, so a
    // row is never refused because the application itself is lacking.
    const auto writeAndRun = [&](const QByteArray &distributionText, const QList<test::ArchiveMember> &extra) {
        const QString pkg = home + QStringLiteral("/Downloads/Foo.pkg");
        QFile::remove(pkg);
        QList<test::ArchiveMember> members{test::ArchiveMember::file("Distribution", distributionText)};
        members << component("foo.pkg", fooInfo, payload) << extra;
        EXPECT_TRUE(test::writeArchive(pkg, test::ArchiveFormat::xar, members));
        chownTree(pkg, Ann);
        return run(request(old, pkg));
    };

    struct Row
    {
        const char *name;
        QByteArray distribution;
        QList<test::ArchiveMember> extra;
    };
    const QByteArray script = "<script>function check() { return system.run('/bin/sh', '-c', 'id'); }</script>";
    // The XML declaration written by distribution() is 38 characters long. insert(38, ...)
    // therefore puts the document type directly behind it, and mid(38) cuts the declaration off so
    // that one with another encoding can take its place.
    const std::vector<Row> rows = {
        {"a script element", distribution(script), {}},
        {"external scripts allowed", distribution("<options allow-external-scripts=\"yes\"/>"), {}},
        {"an installation check", distribution("<installation-check script=\"check()\"/>"), {}},
        {"a volume check", distribution("<volume-check script=\"check()\"/>"), {}},
        {"a choice the installer evaluates", distribution("<choice id=\"x\" selected=\"system.run('/bin/sh')\"/>"), {}},
        {"a package reference the installer evaluates", distribution("<pkg-ref id=\"y\" active=\"check()\"/>"), {}},
        {"a document type with an entity of its own",
         distribution("&s;").insert(38, "<!DOCTYPE installer-gui-script [<!ENTITY s \"&#60;script&#62;system.run('x')&#60;/script&#62;\">]>"),
         {}},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + distribution("").mid(38), {}},
        {"a component folder not called .pkg", distribution("<pkg-ref id=\"evil\">#daemon</pkg-ref>"),
         component("daemon", daemonInfo, daemonPayload)},
        {"a component folder no reference names", distribution(""), component("daemon", daemonInfo, daemonPayload)},
        {"a folder holding only scripts", distribution(""), {test::ArchiveMember::file("tools/Scripts", "#!/bin/sh\nid\n")}},
        {"a component inside another folder", distribution(""), component("deep/inner", daemonInfo, daemonPayload)},
        {"a component outside the package", distribution("<pkg-ref id=\"evil\">file:///tmp/Evil.pkg</pkg-ref>"), {}},
        {"a component beside the package", distribution("<pkg-ref id=\"evil\">file:./Evil.pkg</pkg-ref>"), {}},
        {"a component the package does not hold", distribution("<pkg-ref id=\"evil\">#missing.pkg</pkg-ref>"), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const UpdaterXPCService::Outcome outcome = writeAndRun(row.distribution, row.extra);
        // Checked in one expression so that a row that was installed after all prints "installed"
        // and does not read the message of an outcome without a value.
        EXPECT_TRUE(outcome && outcome->code == int(requestRefused)) << (outcome ? outcome->message.toStdString() : "installed");
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/installer-arguments"))) << "the installer ran";
        EXPECT_FALSE(QFileInfo::exists(daemon));
        EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
        // If a row did start the installer, its note is removed here, so only that row fails and
        // not each one after it.
        QFile::remove(root + QStringLiteral("/installer-arguments"));
    }

    // The plain package, its one component named by its reference, is installed.
    const UpdaterXPCService::Outcome outcome = writeAndRun(distribution(""), {});
    // The counterpart to the rows: the same package with nothing added is installed. Without it
    // the refusals above could come from a mistake in the package all rows share.
    ASSERT_FALSE(outcome) << outcome->message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/installer-arguments")));
    EXPECT_EQ(versionOf(old), QStringLiteral("2.0"));
    EXPECT_TRUE(stagingIsEmpty());
}

// A package can claim more bundles than it brings. Only the one that was really put in place, and
// that carries the old application's identifier, may be given to the user; the others must keep
// their owner and their place.
TEST_F(UpdateInstallationTest, OnlyBundlesThisInstallationPutInPlaceWithTheOldIdentifierAreHandedOver)
{
    // ann's own application in her folder; the package's Distribution (hers to write) also names
    // two of root's applications, one of them even carrying her application's identifier, and its
    // PackageInfo claims both.
    const QString userApps = home + QStringLiteral("/Applications");
    QDir().mkpath(userApps);
    chownTree(userApps, Ann);
    const QString old = userApps + QStringLiteral("/Foo.app");
    makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), Ann);
    const QString victim = root + QStringLiteral("/Applications/Victim.app");
    const QString sameIdentifier = root + QStringLiteral("/Applications/Twin.app");
    makeApp(victim, QStringLiteral("com.victim.app"), QStringLiteral("1.0"));
    // Carries the same identifier as ann's application but was not written by this installation.
    // It checks that the identifier alone is no ground for handing a bundle over.
    makeApp(sameIdentifier, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
    makeApp(root + QStringLiteral("/payload/Foo.app"), QStringLiteral("com.example.foo"), QStringLiteral("2.0"));
    // The installer brings Foo.app only. For Victim.app and Twin.app the package has nothing but
    // its claims.
    writeInstaller(QStringLiteral("/bin/cp -R '%1/payload/Foo.app' '%1/Applications/Foo.app'").arg(root));
    const QString pkg = home + QStringLiteral("/Downloads/Foo.pkg");
    QByteArray bundles;
    // Claims the identifier com.example.foo for all three, although Victim.app is installed with
    // another one.
    for (const QByteArray name : {"Foo.app", "Victim.app", "Twin.app"})
        bundles += "<bundle path=\"./" + name + "\" id=\"com.example.foo\"/>";
    ASSERT_TRUE(test::writeArchive(pkg, test::ArchiveFormat::xar,
                                   {test::ArchiveMember::file("Distribution", "<choice><bundle path=\"Applications/Foo.app\"/>"
                                                                              "<bundle path=\"/Applications/Victim.app\"/>"
                                                                              "<bundle path=\"/Applications/Twin.app\"/></choice>"),
                                    test::ArchiveMember::file("foo.pkg/PackageInfo",
                                                              "<pkg-info install-location=\"/Applications\">" + bundles + "</pkg-info>")}));
    chownTree(pkg, Ann);

    const UpdaterXPCService::Outcome outcome = run(request(old, pkg));
    ASSERT_FALSE(outcome) << outcome->message.toStdString();
    EXPECT_EQ(versionOf(old), QStringLiteral("2.0"));
    EXPECT_EQ(statOf(old).st_uid, Ann);
    EXPECT_EQ(statOf(old + QStringLiteral("/Contents/Info.plist")).st_uid, Ann);
    // Three things could go wrong with a bundle that is only claimed: it is replaced, its owner is
    // changed, or it is moved into ann's folder. Each has its check.
    for (const QString &path : {victim, sameIdentifier}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(versionOf(path), QStringLiteral("1.0"));
        EXPECT_EQ(statOf(path).st_uid, 0u);
        EXPECT_EQ(statOf(path + QStringLiteral("/Contents/MacOS/exe")).st_uid, 0u);
        EXPECT_FALSE(QFileInfo::exists(userApps + QLatin1Char('/') + QFileInfo(path).fileName())) << "relocated to the user";
    }
    // The installer gets its own arguments and nothing else: the package (root's copy) and the
    // target.
    const QList<QByteArray> arguments = test::readFile(root + QStringLiteral("/installer-arguments")).split('\n');
    // The script prints each argument with a newline after it. Four arguments give five parts when
    // split, the last of them empty.
    ASSERT_EQ(arguments.size(), 5) << arguments.join('|').constData();
    EXPECT_EQ(arguments[0], "-pkg");
    // The path has to lie in staging: the installer gets the copy root made and listed, not ann's
    // file, which she could still change. The file keeps its name within the copy.
    EXPECT_TRUE(arguments[1].startsWith(QFile::encodeName(options.stagingParent) + "/") && arguments[1].endsWith("/Foo.pkg"))
        << arguments[1].constData();
    EXPECT_EQ(arguments[2], "-target");
    EXPECT_EQ(arguments[3], QFile::encodeName(root));
    EXPECT_EQ(arguments[4], "");
}

// Distribution and PackageInfo name one application, while the payload holds two. Only reading the
// payload reveals the second one, and the refusal has to cover the whole package and not just
// leave that one out.
TEST_F(UpdateInstallationTest, APackageWhosePayloadHoldsAnotherApplicationIsRefusedWholeBeforeTheInstallerRuns)
{
    // The installer would write whatever the payload holds.
    writeInstaller(QStringLiteral("exit 0"));
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), 501);
    const QString victim = root + QStringLiteral("/Applications/Victim.app");
    makeApp(victim, QStringLiteral("com.victim.app"), QStringLiteral("1.0"));
    const QString payload = root + QStringLiteral("/payload.cpio.gz");
    // Both applications go into one payload. Version 6.6 for the second makes it plain if it was
    // written over the installed 1.0.
    ASSERT_TRUE(test::writeArchive(payload, test::ArchiveFormat::cpioGz,
                                   test::appMembers("./", "Foo", "com.example.foo", "2.0")
                                       << test::appMembers("./", "Victim", "com.victim.app", "6.6")));
    const QString pkg = home + QStringLiteral("/Downloads/Foo.pkg");
    ASSERT_TRUE(test::writeArchive(
        pkg, test::ArchiveFormat::xar,
        {test::ArchiveMember::file("Distribution", "<choice><bundle path=\"Applications/Foo.app\"/></choice>"),
         test::ArchiveMember::folder("foo.pkg/"),
         test::ArchiveMember::file("foo.pkg/PackageInfo",
                                   "<pkg-info install-location=\"/Applications\"><bundle path=\"./Foo.app\" id=\"com.example.foo\"/></pkg-info>"),
         test::ArchiveMember::file("foo.pkg/Payload", test::readFile(payload))}));
    chownTree(pkg, Ann);

    const UpdaterXPCService::Outcome outcome = run(request(old, pkg));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->code, int(requestRefused));
    // The message names the item that was not announced. Only this part is compared, so the
    // wording around it may change.
    EXPECT_TRUE(outcome->message.contains(QStringLiteral("/Applications/Victim.app"))) << outcome->message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/installer-arguments"))) << "the installer ran";
    EXPECT_EQ(versionOf(victim), QStringLiteral("1.0"));
    EXPECT_EQ(statOf(victim).st_uid, 0u);
    EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
    EXPECT_EQ(statOf(old).st_uid, 501u);
    EXPECT_TRUE(stagingIsEmpty());
}

// A package must not open a way that the same user would not have with a bundle. The rows vary who
// owns the old application, whether she is an administrator who authenticates, and whether the
// signing record matches, and state the exact refusal for each.
TEST_F(UpdateInstallationTest, APackageWritesOnlyWhatItsUserCouldReplaceOrPlaceOnTheOtherRoads)
{
    options.installerProgram = QStringLiteral(PURGO_HELPER_TOOLS_DIR) + QStringLiteral("/purgo-pkgtool");
    const QString leaf = QStringLiteral("Developer ID Application: Victim Ltd (TEAMVVVVVV)");
    const QString victim = root + QStringLiteral("/Applications/Victim.app");
    const QString userApps = home + QStringLiteral("/Applications");
    const QString mine = userApps + QStringLiteral("/Mine.app");
    const QString cannotReplace = QStringLiteral("the user cannot replace ") + victim + QStringLiteral(" and is no administrator");

    struct Row
    {
        const char *name;
        bool administrator;
        QString oldApp;           ///< the request's application
        QByteArray mineIdentifier; ///< of ann's own ~/Applications/Mine.app, when she has one
        QByteArray name_;         ///< the application the package holds, put in "/Applications"
        QByteArray identifier;    ///< its identifier, in PackageInfo and Info.plist
        bool signedLikeVictim;    ///< the payload's application carries the victim's signing record
        QString refusal;          ///< after "request refused: "; empty: installed
        QString installedAt;      ///< where the new version then is
        bool authenticates = true; ///< an administrator authenticates when asked
    };
    // Two rules meet here. The right to replace comes first: without it the refusal is the same
    // whatever the signature, even a matching one. Only with that right does the signing identity
    // decide. Placing a new name beside root's application needs an administrator too, although
    // nothing is overwritten.
    const std::vector<Row> rows = {
        {"root's application, the package made by a user without a key", false, victim, {}, "Victim", "com.victim.app", true,
         cannotReplace, {}},
        {"the user's own application claiming root's application's identifier", false, mine, "com.victim.app", "Victim",
         "com.victim.app", true, cannotReplace, {}},
        {"a new application beside root's, for a user who is no administrator", false, victim, {}, "Victim 2", "com.victim.app",
         true,
         QStringLiteral("only an administrator may have a new application placed at ") + root
             + QStringLiteral("/Applications/Victim 2.app"),
         {}},
        {"root's application for an administrator, another signing identity", true, victim, {}, "Victim", "com.victim.app", false,
         QStringLiteral("the update is not signed like the installed application"), {}},
        {"root's application for an administrator, the same signing identity", true, victim, {}, "Victim", "com.victim.app", true,
         {}, victim},
        {"root's application for an administrator who does not authenticate", true, victim, {}, "Victim", "com.victim.app", true,
         cannotReplace, {}, false},
        {"a new application beside root's, for an administrator who does not authenticate", true, victim, {}, "Victim 2",
         "com.victim.app", true,
         QStringLiteral("only an administrator may have a new application placed at ") + root
             + QStringLiteral("/Applications/Victim 2.app"),
         {}, false},
        // A vendor's package installs into the system's folder what updates the user's own copy.
        {"the user's own application, a package into the system's folder", false, mine, "com.ann.mine", "Mine", "com.ann.mine",
         false, {}, mine},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Removes what any row may have created, not only what the last one did. Victim 2.app and
        // Mine.app in the system's folder would otherwise spoil the checks for their absence.
        for (const QString &path : {victim, userApps, home + QStringLiteral("/.Trash"), root + QStringLiteral("/Applications/Mine.app"),
                                    root + QStringLiteral("/Applications/Victim 2.app")})
            QDir(path).removeRecursively();
        makeApp(victim, QStringLiteral("com.victim.app"), QStringLiteral("1.0"));
        sign(victim, QStringLiteral("TEAMVVVVVV"), leaf);
        QDir().mkpath(userApps);
        // Only some rows give ann an application of her own. For the others the folder exists but
        // stays empty, and the request names root's application.
        if (!row.mineIdentifier.isEmpty())
            makeApp(mine, QString::fromLatin1(row.mineIdentifier), QStringLiteral("1.0"), Ann);
        chownTree(userApps, Ann);
        annIsAdministrator = row.administrator;
        annAuthenticates = row.authenticates;

        QList<test::ArchiveMember> payloadMembers = test::appMembers("./", row.name_, row.identifier, "6.6");
        // The record's bytes are copied from the installed application, so team and leaf are the
        // same. It is read here, after sign has written it for this row.
        if (row.signedLikeVictim)
            payloadMembers << test::ArchiveMember::file(
                "./" + row.name_ + ".app/Contents/_CodeSignature/SigningInfo.plist",
                test::readFile(victim + QStringLiteral("/Contents/_CodeSignature/SigningInfo.plist")));
        const QString payload = root + QStringLiteral("/payload.cpio.gz");
        QFile::remove(payload);
        ASSERT_TRUE(test::writeArchive(payload, test::ArchiveFormat::cpioGz, payloadMembers));
        const QString pkg = home + QStringLiteral("/Downloads/Update.pkg");
        QFile::remove(pkg);
        // The Distribution, the PackageInfo and the payload all agree on name and identifier. The
        // package is consistent in itself, so only the user's rights and the signature can speak
        // against it.
        ASSERT_TRUE(test::writeArchive(
            pkg, test::ArchiveFormat::xar,
            {test::ArchiveMember::file("Distribution", "<choice><bundle path=\"Applications/" + row.name_ + ".app\"/></choice>"),
             test::ArchiveMember::folder("update.pkg/"),
             test::ArchiveMember::file("update.pkg/PackageInfo", "<pkg-info install-location=\"/Applications\"><bundle path=\"./"
                                                                     + row.name_ + ".app\" id=\"" + row.identifier + "\"/></pkg-info>"),
             test::ArchiveMember::file("update.pkg/Payload", test::readFile(payload))}));
        chownTree(pkg, Ann);

        const UpdaterXPCService::Outcome outcome = run(request(row.oldApp, pkg));
        if (row.refusal.isEmpty()) {
            ASSERT_FALSE(outcome) << outcome->message.toStdString();
            EXPECT_EQ(versionOf(row.installedAt), QStringLiteral("6.6"));
            // Owned like the application it updates.
            EXPECT_EQ(statOf(row.installedAt + QStringLiteral("/Contents/Info.plist")).st_uid, row.installedAt == mine ? Ann : 0u);
        } else {
            ASSERT_TRUE(outcome);
            EXPECT_EQ(outcome->code, int(requestRefused));
            EXPECT_EQ(outcome->message, QStringLiteral("request refused: ") + row.refusal);
        }
        // Root's application is never the user's, and nothing new stays in the system's folder for her.
        EXPECT_EQ(versionOf(victim), row.installedAt == victim ? QStringLiteral("6.6") : QStringLiteral("1.0"));
        EXPECT_EQ(statOf(victim).st_uid, 0u);
        EXPECT_EQ(statOf(victim + QStringLiteral("/Contents/MacOS/exe")).st_uid, 0u);
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Applications/Mine.app")));
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Applications/Victim 2.app")));
        // If ann has an application and it was not the one updated, it must be unchanged; a
        // package that claims another identifier may not touch it either.
        if (!row.mineIdentifier.isEmpty() && row.installedAt != mine)
            EXPECT_EQ(versionOf(mine), QStringLiteral("1.0"));
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// In this payload Foo.app is a link and no folder. The listing has to notice this, because paths
// below Foo.app would lead wherever the link points once an installer had made it.
TEST_F(UpdateInstallationTest, APackageWhoseApplicationIsALinkIsRefusedBeforeTheInstallerRuns)
{
    // The installer would make the link, and whatever it writes then goes where the link leads.
    writeInstaller(QStringLiteral("exit 0"));
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
    const QString payload = root + QStringLiteral("/payload.cpio.gz");
    ASSERT_TRUE(test::writeArchive(payload, test::ArchiveFormat::cpioGz, {test::ArchiveMember::symlink("./Foo.app", ".")}));
    const QString pkg = home + QStringLiteral("/Downloads/Foo.pkg");
    ASSERT_TRUE(test::writeArchive(
        pkg, test::ArchiveFormat::xar,
        {test::ArchiveMember::file("Distribution", "<choice><bundle path=\"Applications/Foo.app\"/></choice>"),
         test::ArchiveMember::folder("foo.pkg/"),
         test::ArchiveMember::file("foo.pkg/PackageInfo",
                                   "<pkg-info install-location=\"/Applications\"><bundle path=\"./Foo.app\" id=\"com.example.foo\"/></pkg-info>"),
         test::ArchiveMember::file("foo.pkg/Payload", test::readFile(payload))}));
    chownTree(pkg, Ann);
    const UpdaterXPCService::Outcome outcome = run(request(old, pkg));
    ASSERT_TRUE(outcome);
    // The whole message is compared: it shows that the listing refused the entry because of its
    // type, and not that the package was turned down for some other reason such as its identifier.
    EXPECT_EQ(outcome->message, QStringLiteral("request refused: the package cannot be read: /Applications/Foo.app is no folder in the package"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/installer-arguments"))) << "the installer ran";
    EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
}

TEST_F(UpdateInstallationTest, ANewApplicationOnItsWayIntoTheUsersFolderNeverStaysInTheSystemsFolder)
{
    // ann (no administrator) updates her own Mine.app with a package that installs into the
    // system's folder under another name; beside her application stands an unrelated item of
    // that name, which is never replaced: the new application cannot go in, and may not stay.
    annIsAdministrator = false;
    const QString userApps = home + QStringLiteral("/Applications");
    makeApp(userApps + QStringLiteral("/Mine.app"), QStringLiteral("com.ann.mine"), QStringLiteral("1.0"), Ann);
    makeApp(userApps + QStringLiteral("/Renamed.app"), QStringLiteral("com.ann.other"), QStringLiteral("7.0"), Ann);
    chownTree(userApps, Ann);
    // The new application is prepared twice with the same content: as a folder for the script that
    // plays the installer, and further down as the package's payload, which is what the service
    // lists. Both have to name the same bundle.
    makeApp(root + QStringLiteral("/payload/Renamed.app"), QStringLiteral("com.ann.mine"), QStringLiteral("2.0"));
    writeInstaller(QStringLiteral("/bin/cp -R '%1/payload/Renamed.app' '%1/Applications/Renamed.app'").arg(root));
    const QString payload = root + QStringLiteral("/payload.cpio.gz");
    ASSERT_TRUE(test::writeArchive(payload, test::ArchiveFormat::cpioGz, test::appMembers("./", "Renamed", "com.ann.mine", "2.0")));
    const UpdaterXPCService::Outcome outcome =
        run(request(userApps + QStringLiteral("/Mine.app"), writePackage("Applications/Renamed.app", "com.ann.mine", test::readFile(payload))));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->message, QStringLiteral("request refused: the new application could not be brought into the user's own folder"));
    // The first of three things that must hold after the refusal: nothing new in the system's
    // folder, the unrelated item untouched, and the old application still there with its version.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Applications/Renamed.app")));
    EXPECT_EQ(versionOf(userApps + QStringLiteral("/Renamed.app")), QStringLiteral("7.0"));
    EXPECT_EQ(versionOf(userApps + QStringLiteral("/Mine.app")), QStringLiteral("1.0"));
}

// Installs while the user's Applications folder turns into a link to a system folder. The service
// must notice that the way to the folder has changed and leave the new application where the
// package put it.
TEST_F(UpdateInstallationTest, TheRelocationIntoTheUsersFolderNeverFollowsALinkSheSwappedIn)
{
    // While the installer runs, ann swaps her Applications folder for a link to a system folder.
    const QString userApps = home + QStringLiteral("/Applications");
    const QString daemons = root + QStringLiteral("/Library/LaunchDaemons");
    makeApp(root + QStringLiteral("/payload/Foo.app"), QStringLiteral("com.example.foo"), QStringLiteral("2.0"));
    makeApp(root + QStringLiteral("/payload/Bar.app"), QStringLiteral("com.example.foo"), QStringLiteral("2.0"));
    // The two names take two ways through the service: Foo.app would replace the old application,
    // Bar.app would be placed beside it. Neither may go through the link.
    for (const char *name : {"Foo.app", "Bar.app"}) {
        SCOPED_TRACE(name);
        for (const QString &path : {userApps, userApps + QStringLiteral(".real"), daemons, root + QStringLiteral("/Applications")})
            QDir(path).removeRecursively();
        // In the second round this path is the link that the first round's script made. Removing a
        // folder does not take a link away, so it is unlinked here before the real folder is made
        // again.
        QFile::remove(userApps);
        QDir().mkpath(daemons);
        QDir().mkpath(root + QStringLiteral("/Applications"));
        QDir().mkpath(userApps);
        chownTree(userApps, Ann);
        const QString old = userApps + QStringLiteral("/Foo.app");
        makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), Ann);
        // %3 is ann's folder and %4 the system folder the link leads to. The script first copies
        // the application, then renames her folder to ".real" and puts the link in its place, so
        // the change happens after the service has looked at the folder.
        writeInstaller(QStringLiteral("/bin/cp -R '%1/payload/%2' '%1/Applications/%2'; /bin/mv '%3' '%3.real'; /bin/ln -s '%4' '%3'")
                           .arg(root, QString::fromLatin1(name), userApps, daemons));
        const UpdaterXPCService::Outcome outcome = run(request(old, writePackage("Applications/" + QByteArray(name))));
        // This counts as a success: the application was installed, only not brought over. The old
        // version stays in the renamed folder, as the last check shows.
        ASSERT_FALSE(outcome) << outcome->message.toStdString();
        EXPECT_TRUE(QDir(daemons).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << "moved through the link";
        EXPECT_EQ(versionOf(root + QStringLiteral("/Applications/") + QString::fromLatin1(name)), QStringLiteral("2.0"));
        EXPECT_EQ(versionOf(userApps + QStringLiteral(".real/Foo.app")), QStringLiteral("1.0"));
    }
}

// Two conditions must both hold before a bundle replaces another: the update carries the installed
// team and leaf, and the user may replace the application, by her own rights or as an
// administrator who authenticates. The rows take one away at a time.
TEST_F(UpdateInstallationTest, ABundleUpdateNeedsTheInstalledSigningIdentityAndTheRightToReplace)
{
    const QString leaf = QStringLiteral("Developer ID Application: Signer Ltd (TEAM111111)");
    const QString other = QStringLiteral("Developer ID Application: Forger Ltd (TEAM999999)");
    struct Row
    {
        const char *name;
        bool inUsersFolder; ///< the installed application lies in ann's own ~/Applications, hers
        bool administrator;
        // No value means the update is left without any record, which is a case of its own and not
        // the same as a wrong one.
        std::optional<std::pair<QString, QString>> updateSignature; ///< team, leaf
        bool replaced;
        bool authenticates = true; ///< an administrator authenticates when asked
    };
    const std::vector<Row> rows = {
        {"a forged team", false, true, std::pair{QStringLiteral("TEAM999999"), leaf}, false},
        {"another leaf of the same team", false, true, std::pair{QStringLiteral("TEAM111111"), other}, false},
        {"no signing record", false, true, std::nullopt, false},
        {"the same identity for a user who could not replace it", false, false, std::pair{QStringLiteral("TEAM111111"), leaf}, false},
        {"the same identity for an administrator", false, true, std::pair{QStringLiteral("TEAM111111"), leaf}, true},
        // Any process of the user may send the request: the group alone is no authentication.
        {"the same identity for an administrator who does not authenticate", false, true,
         std::pair{QStringLiteral("TEAM111111"), leaf}, false, false},
        {"the same identity in the user's own folder", true, false, std::pair{QStringLiteral("TEAM111111"), leaf}, true},
        {"a forged team in the user's own folder", true, false, std::pair{QStringLiteral("TEAM999999"), other}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(home + QStringLiteral("/.Trash")).removeRecursively();
        QDir(home + QStringLiteral("/Applications")).removeRecursively();
        const QString folder = row.inUsersFolder ? home + QStringLiteral("/Applications") : root + QStringLiteral("/Applications");
        const QString old = folder + QStringLiteral("/Signed.app");
        // Needed for the system's folder. The one in ann's home has already been removed as a
        // whole, but the system's Applications folder stays from row to row.
        QDir(old).removeRecursively();
        makeApp(old, QStringLiteral("com.example.signed"), QStringLiteral("1.0"), row.inUsersFolder ? Ann : 0);
        sign(old, QStringLiteral("TEAM111111"), leaf);
        if (row.inUsersFolder)
            chownTree(home + QStringLiteral("/Applications"), Ann);
        const QString update = home + QStringLiteral("/Downloads/Signed.app");
        QDir(update).removeRecursively();
        makeApp(update, QStringLiteral("com.example.signed"), QStringLiteral("2.0"), Ann);
        if (row.updateSignature) {
            // sign writes as root, so the bundle is given to ann once more. A file in her download
            // that belonged to root would not be what she could have made herself.
            sign(update, row.updateSignature->first, row.updateSignature->second);
            chownTree(update, Ann);
        }
        annIsAdministrator = row.administrator;
        annAuthenticates = row.authenticates;
        // Set back for each row, because the count is compared exactly. It is 1 even in the rows
        // with a forged or lacking signature: the right to replace is settled first, and only then
        // do the signatures decide.
        authentications = 0;

        const UpdaterXPCService::Outcome outcome = run(request(old, update));
        // Asked only of an administrator whose own rights fall short, and at most once.
        EXPECT_EQ(authentications, row.administrator && !row.inUsersFolder ? 1 : 0);
        if (row.replaced) {
            ASSERT_FALSE(outcome) << outcome->message.toStdString();
            EXPECT_EQ(versionOf(old), QStringLiteral("2.0"));
            // Owned like the old one: root's stays root's, the user's own stays hers.
            EXPECT_EQ(statOf(old + QStringLiteral("/Contents/Info.plist")).st_uid, row.inUsersFolder ? Ann : 0u);
        } else {
            ASSERT_TRUE(outcome);
            EXPECT_EQ(outcome->code, int(requestRefused)) << outcome->message.toStdString();
            EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
            EXPECT_EQ(statOf(old).st_uid, row.inUsersFolder ? Ann : 0u);
        }
        EXPECT_TRUE(stagingIsEmpty());
    }
}

namespace {

// One deleter for the four kinds of OpenSSL object used below; the overload is picked by the
// pointer's type. It lets each of them sit in a unique_ptr, so a test that ends early does not
// leak them.
struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    void operator()(BIO *bio) const { BIO_free(bio); }
};

/// A key that signs update archives as the update framework does: Ed25519 over the archive, or
/// DSA with SHA-1 over the archive's SHA-1.
class ArchiveKey
{
public:
    enum class Kind { ed, dsa };
    explicit ArchiveKey(Kind kind) : m_kind(kind)
    {
        // Must be null when keygen is called: OpenSSL then makes a new key object and stores it
        // here, otherwise it would fill the one it was given.
        EVP_PKEY *raw = nullptr;
        if (kind == Kind::ed) {
            std::unique_ptr<EVP_PKEY_CTX, KeyFree> generator(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
            EXPECT_EQ(EVP_PKEY_keygen_init(generator.get()), 1);
            EXPECT_EQ(EVP_PKEY_keygen(generator.get(), &raw), 1);
        } else {
            // DSA needs two steps, parameters first and then a key made from them. Making the
            // parameters is the slow part, which is why the keys are shared.
            std::unique_ptr<EVP_PKEY_CTX, KeyFree> parameters(EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr));
            EXPECT_EQ(EVP_PKEY_paramgen_init(parameters.get()), 1);
            EXPECT_EQ(EVP_PKEY_CTX_set_dsa_paramgen_bits(parameters.get(), 2048), 1);
            EXPECT_EQ(EVP_PKEY_paramgen(parameters.get(), &raw), 1);
            // Takes over the parameter object, and raw is set to null right after. Otherwise
            // keygen would write into the object that params also frees, and it would be freed
            // twice.
            std::unique_ptr<EVP_PKEY, KeyFree> params(raw);
            std::unique_ptr<EVP_PKEY_CTX, KeyFree> generator(EVP_PKEY_CTX_new(params.get(), nullptr));
            raw = nullptr;
            EXPECT_EQ(EVP_PKEY_keygen_init(generator.get()), 1);
            EXPECT_EQ(EVP_PKEY_keygen(generator.get(), &raw), 1);
        }
        m_key.reset(raw);
    }

    /// Base64 of the raw Ed25519 key, or the DSA key's PEM.
    [[nodiscard]] QByteArray publicKey() const
    {
        if (m_kind == Kind::ed) {
            // A raw Ed25519 public key has 32 bytes, which makes 44 characters in Base64. length
            // goes in as the size of the buffer and comes out as the number of bytes written.
            QByteArray raw(32, '\0');
            size_t length = 32;
            EXPECT_EQ(EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char *>(raw.data()), &length), 1);
            return raw.toBase64();
        }
        std::unique_ptr<BIO, KeyFree> bio(BIO_new(BIO_s_mem()));
        PEM_write_bio_PUBKEY(bio.get(), m_key.get());
        char *data = nullptr;
        // data points into the memory of the BIO, which is freed on return. The QByteArray built
        // from pointer and size makes its own copy before that happens.
        const long size = BIO_get_mem_data(bio.get(), &data);
        return QByteArray(data, size);
    }

    // Returns the signature in Base64, as the request carries it. The archive has to be exactly
    // the bytes root will read; one byte more or less gives a signature that does not match.
    [[nodiscard]] QByteArray sign(const QByteArray &archive) const
    {
        // For DSA the archive is hashed here and the digest is given to the signing call, which
        // hashes again with SHA-1. The signature is thus over the SHA-1 of a SHA-1. Ed25519 works
        // on the archive itself and must be given no digest.
        const QByteArray message = m_kind == Kind::ed ? archive : QCryptographicHash::hash(archive, QCryptographicHash::Sha1);
        std::unique_ptr<EVP_MD_CTX, KeyFree> context(EVP_MD_CTX_new());
        EXPECT_EQ(EVP_DigestSignInit(context.get(), nullptr, m_kind == Kind::ed ? nullptr : EVP_sha1(), nullptr, m_key.get()), 1);
        size_t length = 0;
        const auto *bytes = reinterpret_cast<const unsigned char *>(message.constData());
        // The first call has no output buffer and only reports how large the signature can get.
        // The second one writes it and sets length to what was really used.
        EVP_DigestSign(context.get(), nullptr, &length, bytes, size_t(message.size()));
        QByteArray signature(qsizetype(length), '\0');
        EXPECT_EQ(EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, bytes,
                                 size_t(message.size())),
                  1);
        // The encoded form of a DSA signature varies a little in length, so the buffer can be
        // longer than the signature. The unused end would otherwise be encoded along with it.
        signature.resize(qsizetype(length));
        return signature.toBase64();
    }

    /// Keys for the whole run: making DSA parameters takes a while.
    static const ArchiveKey &shared(Kind kind, int which = 0)
    {
        // Two Ed25519 keys, so that a test can sign with one that the application does not know;
        // which must be 0 or 1. They are made at the first call and live until the process ends.
        static const ArchiveKey ed[2] = {ArchiveKey(Kind::ed), ArchiveKey(Kind::ed)};
        if (kind == Kind::ed)
            return ed[which];
        // Stands after the return for Ed25519, so the slow DSA key is made only when a test first
        // asks for it. There is only one, and which has no effect on it.
        static const ArchiveKey dsa(Kind::dsa);
        return dsa;
    }

private:
    Kind m_kind;
    std::unique_ptr<EVP_PKEY, KeyFree> m_key;
};

// Adds the archive road: zip files of Signed.app that are ann's, and requests that carry
// signatures and an open descriptor as well as a path. The bytes returned by writeArchive are what
// a test signs.
class ArchiveUpdateTest : public UpdateInstallationTest
{
protected:
    /// The Info.plist of com.example.signed at `version` with these extra entries.
    static QByteArray infoPlist(const QByteArray &version, const QByteArray &extra)
    {
        // extra goes into the dictionary as it is, so it must be whole key and value pairs. This
        // is how a test gives an application its update key, a marketing version or an entry that
        // only makes the file differ.
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.example.signed</string>"
               "<key>CFBundleVersion</key><string>"
               + version + "</string>" + extra + "</dict></plist>";
    }

    /// A zip of Signed.app at `version` in ann's downloads, whose Info.plist carries `extra`, with
    /// `more` members; its bytes.
    QByteArray writeArchive(const QString &path, const QByteArray &extra = {}, const QByteArray &version = "2.0",
                            const QList<test::ArchiveMember> &more = {})
    {
        QFile::remove(path);
        EXPECT_TRUE(test::writeArchive(path, test::ArchiveFormat::zip,
                                       QList<test::ArchiveMember>{test::ArchiveMember::folder("Signed.app/"),
                                                                  test::ArchiveMember::folder("Signed.app/Contents/"),
                                                                  test::ArchiveMember::file("Signed.app/Contents/Info.plist", infoPlist(version, extra)),
                                                                  test::ArchiveMember::file("Signed.app/Contents/MacOS/exe", "#!/bin/sh\n", 0755)}
                                           + more));
        chownTree(path, Ann);
        // Read back from the disk, so that a signature made over the result covers precisely the
        // file the descriptor will give.
        return test::readFile(path);
    }

    /// The request for the archive at `path`, open as the peer handed it over.
    Install archiveRequest(const QString &old, const QString &path, const ArchiveSignatures &signatures) const
    {
        // Read-only opening works for a folder too, which one test uses to hand over a descriptor
        // that is no file. The path in the request and the descriptor are separate, and a test may
        // let them disagree.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        return Install{old, path, std::nullopt, QStringLiteral("ann"), home, signatures, std::make_shared<const ReceivedDescriptor>(fd)};
    }
};

} // namespace

// With no administrator involved, the only thing that lets ann update root's application is a key
// in the installed copy that verifies the archive. The rows vary where the key is, who could have
// written it, which signature comes with it and how the versions compare.
TEST_F(ArchiveUpdateTest, ARootOwnedApplicationIsUpdatedForAnyUserOnlyWhenItsOwnKeyVerifiesTheArchiveRootHolds)
{
    annIsAdministrator = false;
    const ArchiveKey &ed = ArchiveKey::shared(ArchiveKey::Kind::ed);
    const ArchiveKey &otherEd = ArchiveKey::shared(ArchiveKey::Kind::ed, 1);
    const ArchiveKey &dsa = ArchiveKey::shared(ArchiveKey::Kind::dsa);
    const QByteArray edEntry = "<key>SUPublicEDKey</key><string>" + ed.publicKey() + "</string>";
    // The entry names a file and does not hold the key; the PEM lies in the bundle's Resources
    // folder. An application whose Info.plist lacks this entry has the file but no DSA key in use.
    const QByteArray dsaEntry = "<key>SUPublicDSAKeyFile</key><string>dsa_pub.pem</string>";
    const QString old = root + QStringLiteral("/Applications/Signed.app");
    const QString archive = home + QStringLiteral("/Downloads/Signed-2.0.zip");
    const QString swapped = home + QStringLiteral("/Downloads/Other.zip");
    const QString cannotReplace = QStringLiteral("the user cannot replace ") + old + QStringLiteral(" and is no administrator");

    // garbage is text that no key made, otherKey a proper signature by a key the application does
    // not know, and ofAnotherArchive a proper one for bytes other than those handed over.
    enum class Signature { good, garbage, otherKey, none, ofAnotherArchive };
    struct Row
    {
        const char *name;
        QByteArray installedKeys; ///< Info.plist entries of the installed application
        bool keysTheUserCanChange; ///< the installed Info.plist is ann's
        QByteArray updateKeys;    ///< Info.plist entries of the update
        Signature ed;
        Signature dsa;
        bool replaced;
        QString refusal; ///< the reason after "request refused: "
        QByteArray installedVersion = "1.0";
        QByteArray updateVersion = "2.0";
    };
    const QString badSignature = QStringLiteral("the update's signature does not match the installed application's key");
    // Two different refusals are expected. If a usable key exists but nothing matches it, the
    // signature is blamed; if the installed copy has no key root may go by, the question falls
    // back to whether the user may replace the application. With both keys present the EdDSA
    // signature is required, and a good DSA one does not make up for it.
    const std::vector<Row> rows = {
        {"an EdDSA key and its signature", edEntry, false, edEntry, Signature::good, Signature::none, true, {}},
        {"a garbage signature", edEntry, false, edEntry, Signature::garbage, Signature::none, false, badSignature},
        {"a signature made by another key", edEntry, false, edEntry, Signature::otherKey, Signature::none, false, badSignature},
        {"no signature", edEntry, false, edEntry, Signature::none, Signature::none, false, badSignature},
        {"the archive handed over is not the one signed", edEntry, false, edEntry, Signature::ofAnotherArchive, Signature::none,
         false, badSignature},
        {"the key only in the update", {}, false, edEntry, Signature::good, Signature::none, false, cannotReplace},
        {"a key the user could have written", edEntry, true, edEntry, Signature::good, Signature::none, false, cannotReplace},
        {"a DSA key and its signature", dsaEntry, false, {}, Signature::none, Signature::good, true, {}},
        {"a DSA key and a garbage signature", dsaEntry, false, {}, Signature::none, Signature::garbage, false, badSignature},
        {"both keys and only the DSA signature", edEntry + dsaEntry, false, {}, Signature::none, Signature::good, false, badSignature},
        {"both keys and the EdDSA signature", edEntry + dsaEntry, false, {}, Signature::good, Signature::none, true, {}},
        // A vendor's own older build verifies too: it must not take the place of a later one.
        {"an older version, well signed", edEntry, false, edEntry, Signature::good, Signature::none, false,
         QStringLiteral("the update is older than the installed application"), "3.0"},
        {"the same version, well signed", edEntry, false, edEntry, Signature::good, Signature::none, true, {}, "2.0"},
        // Pre-releases rank below their release, whatever their digits say.
        {"an old beta, well signed", edEntry, false, edEntry, Signature::good, Signature::none, false,
         QStringLiteral("the update is older than the installed application"), "1.5", "1.0b7"},
        {"a release candidate of the installed release", edEntry, false, edEntry, Signature::good, Signature::none, false,
         QStringLiteral("the update is older than the installed application"), "1.4", "1.4-rc9"},
        {"a beta of the next release", edEntry, false, edEntry, Signature::good, Signature::none, true, {}, "1.4", "1.5b2"},
        {"a version that cannot be ordered", edEntry, false, edEntry, Signature::good, Signature::none, false,
         QStringLiteral("the update's version cannot be ordered against the installed application's"), "1.4", "1.4 (45)"},
        {"a later version with a note after its numbers", edEntry, false, edEntry, Signature::good, Signature::none, true, {}, "1.4",
         "2.0 (45)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(home + QStringLiteral("/.Trash")).removeRecursively();
        QDir(old).removeRecursively();
        makeApp(old, QStringLiteral("com.example.signed"), QString::fromLatin1(row.installedVersion));
        // Replaces the Info.plist from makeApp by one with the same version and the row's keys.
        // The file is written by root, so the keys count as the application's own unless the next
        // step gives it to ann.
        test::writeFile(old + QStringLiteral("/Contents/Info.plist"), infoPlist(row.installedVersion, row.installedKeys));
        test::writeFile(old + QStringLiteral("/Contents/Resources/dsa_pub.pem"), dsa.publicKey());
        ::chmod(QFile::encodeName(old + QStringLiteral("/Contents/Resources")).constData(), 0755);
        // Only this one file changes its owner. That is enough: a key in a file the user can write
        // proves nothing about the archive, so the row expects the same refusal as without any
        // key.
        if (row.keysTheUserCanChange)
            chownTree(old + QStringLiteral("/Contents/Info.plist"), Ann);
        const QByteArray bytes = writeArchive(archive, row.updateKeys, row.updateVersion);
        // The additional entry makes the second archive's bytes differ while the application, its
        // version and its keys stay the same. Only a check of the signature against the bytes in
        // hand can tell them apart.
        const QByteArray otherBytes = writeArchive(swapped, row.updateKeys + "<key>Other</key><string>1</string>", row.updateVersion);

        const auto signature = [&](Signature kind, const ArchiveKey &key, const ArchiveKey &other) -> QByteArray {
            switch (kind) {
            case Signature::good: return key.sign(bytes);
            case Signature::garbage: return "bm90IGEgc2lnbmF0dXJl";
            case Signature::otherKey: return other.sign(bytes);
            // Signs the right archive, just as for good. What makes this case different is the
            // descriptor chosen further down, which gives the other file.
            case Signature::ofAnotherArchive: return key.sign(bytes);
            case Signature::none: break;
            }
            return {};
        };
        // No row uses otherKey for DSA, so the same key is passed twice there.
        const ArchiveSignatures signatures{signature(row.ed, ed, otherEd), signature(row.dsa, dsa, dsa)};
        // The signed archive's name, another archive's bytes.
        Install install = archiveRequest(old, row.ed == Signature::ofAnotherArchive ? swapped : archive, signatures);
        // The path names the signed archive again while the descriptor gives the other one. A
        // service that checked the file at the path and unpacked the descriptor, or the reverse,
        // would let this through.
        install.updateFilePath = archive;

        const UpdaterXPCService::Outcome outcome = run(install);
        if (row.replaced) {
            ASSERT_FALSE(outcome) << outcome->message.toStdString();
            EXPECT_EQ(versionOf(old), QString::fromLatin1(row.updateVersion));
            // Owned like the old application, as unpacked otherwise.
            EXPECT_EQ(statOf(old).st_uid, 0u);
            EXPECT_EQ(statOf(old + QStringLiteral("/Contents/MacOS/exe")).st_uid, 0u);
            EXPECT_EQ(statOf(old + QStringLiteral("/Contents/MacOS/exe")).st_mode & 07777, 0755u);
            EXPECT_EQ(versionOf(home + QStringLiteral("/.Trash/Signed.app")), QString::fromLatin1(row.installedVersion));
        } else {
            ASSERT_TRUE(outcome);
            EXPECT_EQ(outcome->code, int(requestRefused));
            EXPECT_EQ(outcome->message, QStringLiteral("request refused: ") + row.refusal);
            EXPECT_EQ(versionOf(old), QString::fromLatin1(row.installedVersion));
            EXPECT_EQ(statOf(old).st_uid, 0u);
            EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.Trash")));
        }
        // Root works on a copy. The user's file must keep its bytes whether the update was taken
        // or not.
        EXPECT_EQ(test::readFile(archive), bytes); // the user's download is left as it was
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Root takes exactly what the one release order does not call earlier, with every key both
// sides state: the pairs discovery is held to, and an equal build number, which orders nothing.
TEST_F(ArchiveUpdateTest, RootTakesWhatTheReleaseOrderCallsNoEarlierByEveryKey)
{
    annIsAdministrator = false;
    const ArchiveKey &ed = ArchiveKey::shared(ArchiveKey::Kind::ed);
    const QByteArray edEntry = "<key>SUPublicEDKey</key><string>" + ed.publicKey() + "</string>";
    // A marketing version as an Info.plist entry. It is compared in addition to the build version,
    // and the rows below set the two against each other.
    const auto marketing = [](const char *version) { return "<key>CFBundleShortVersionString</key><string>" + QByteArray(version) + "</string>"; };
    const QString old = root + QStringLiteral("/Applications/Signed.app");
    const QString archive = home + QStringLiteral("/Downloads/Signed.zip");
    const QString older = QStringLiteral("the update is older than the installed application");
    const QString unordered = QStringLiteral("the update's version cannot be ordered against the installed application's");
    struct Row
    {
        std::string name;
        QByteArray installedBuild, installedExtra, updateBuild, updateExtra;
        QString refusal; ///< empty: replaced
    };
    std::vector<Row> rows;
    // Turns the shared table into rows: no order at all expects the refusal for versions that
    // cannot be ordered, a negative order the one for an older update, and zero or more expects
    // the update to be taken. These rows state only a build version.
    for (const test::ReleaseOrderPair &pair : test::releaseOrderPairs)
        rows.push_back({std::string(pair.installed) + " -> " + pair.offered, pair.installed, {}, pair.offered, {},
                        !pair.order ? unordered : (*pair.order < 0 ? older : QString())});
    // Each key that both sides state has to be no earlier, so a later build does not make up for
    // an older marketing version: from build 5 to 6 and marketing 2.5 to 1.0 is refused. A key
    // that only one side states is passed over, and equal builds leave the decision to the
    // marketing version.
    const std::vector<Row> byKeys = {
        {"the same build, an older marketing version", "1", marketing("2.5"), "1", marketing("1.0"), older},
        {"the same build, a later marketing version", "1", marketing("2.5"), "1", marketing("2.6"), {}},
        {"a later build, an older marketing version", "5", marketing("2.5"), "6", marketing("1.0"), older},
        {"an older build, a later marketing version", "6", marketing("2.5"), "5", marketing("2.6"), older},
        {"the same build, a marketing version that cannot be ordered", "1", marketing("2.5"), "1", marketing("2.5 (x)"), unordered},
        {"the same build, no marketing version in the update", "1", marketing("2.5"), "1", {}, {}},
        {"the same build, a marketing version only in the update", "1", {}, "1", marketing("2.5"), {}},
    };
    rows.insert(rows.end(), byKeys.begin(), byKeys.end());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(home + QStringLiteral("/.Trash")).removeRecursively();
        QDir(old).removeRecursively();
        makeApp(old, QStringLiteral("com.example.signed"), QString::fromLatin1(row.installedBuild));
        test::writeFile(old + QStringLiteral("/Contents/Info.plist"), infoPlist(row.installedBuild, edEntry + row.installedExtra));
        const QByteArray bytes = writeArchive(archive, edEntry + row.updateExtra, row.updateBuild);
        // The signature is good in each row and the key is the installed application's own.
        // Whatever is refused here is refused for its version alone.
        const UpdaterXPCService::Outcome outcome = run(archiveRequest(old, archive, ArchiveSignatures{ed.sign(bytes), {}}));
        if (row.refusal.isEmpty()) {
            ASSERT_FALSE(outcome) << outcome->message.toStdString();
            EXPECT_EQ(versionOf(old), QString::fromLatin1(row.updateBuild));
        } else {
            ASSERT_TRUE(outcome);
            EXPECT_EQ(outcome->message, QStringLiteral("request refused: ") + row.refusal);
            EXPECT_EQ(versionOf(old), QString::fromLatin1(row.installedBuild));
        }
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Each row has a good signature for the content it claims, and fails because there is no archive
// to read, the file is not what its name says, or it is no file at all. A signature alone must not
// be enough.
TEST_F(ArchiveUpdateTest, AnArchiveRequestNeedsItsArchiveAndAnArchiveRootCanUnpack)
{
    annIsAdministrator = false;
    const ArchiveKey &ed = ArchiveKey::shared(ArchiveKey::Kind::ed);
    const QString old = root + QStringLiteral("/Applications/Signed.app");
    makeApp(old, QStringLiteral("com.example.signed"), QStringLiteral("1.0"));
    test::writeFile(old + QStringLiteral("/Contents/Info.plist"),
                    infoPlist("1.0", "<key>SUPublicEDKey</key><string>" + ed.publicKey() + "</string>"));
    const QString archive = home + QStringLiteral("/Downloads/Signed.zip");
    const QByteArray bytes = writeArchive(archive);
    const QString image = home + QStringLiteral("/Downloads/Signed.dmg");
    // The very bytes of the zip under the name of a disk image. The signature matches them, so the
    // refusal has to come from opening the file as what its extension says.
    test::writeFile(image, bytes);
    const QString folder = home + QStringLiteral("/Downloads/Signed.tar");
    // A folder with the name of an archive. It can be opened for reading, so the request arrives
    // with a valid descriptor that is no regular file.
    QDir().mkpath(folder);
    test::writeFile(home + QStringLiteral("/Downloads/Other.zip"), "not an archive");

    struct Row
    {
        const char *name;
        Install install;
        int code;
    };
    // Made whole and then robbed of its descriptor. The path still leads to a good archive, and
    // the service must not open it by itself instead.
    Install withoutFile = archiveRequest(old, archive, ArchiveSignatures{ed.sign(bytes), {}});
    withoutFile.archiveFile.reset();
    Install notAnArchive = archiveRequest(old, home + QStringLiteral("/Downloads/Other.zip"), ArchiveSignatures{ed.sign("not an archive"), {}});
    const std::vector<Row> rows = {
        {"no descriptor", withoutFile, int(requestRefused)},
        {"a zip named as a disk image", archiveRequest(old, image, ArchiveSignatures{ed.sign(bytes), {}}), int(requestRefused)},
        {"a folder", archiveRequest(old, folder, ArchiveSignatures{ed.sign(bytes), {}}), int(requestRefused)},
        {"signed bytes that are no archive", notAnArchive, int(requestRefused)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const UpdaterXPCService::Outcome outcome = run(row.install);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->code, row.code) << outcome->message.toStdString();
        EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Checks what is decided before any copying. Two rows claim far more bytes than they hold, and two
// hand over a descriptor that cannot be read, so that an attempt to copy would show in the
// message.
TEST_F(ArchiveUpdateTest, WhatCostsTheUserNothingOrCannotStandInIsRefusedBeforeRootCopiesAByte)
{
    annIsAdministrator = false;
    const ArchiveKey &ed = ArchiveKey::shared(ArchiveKey::Kind::ed);
    const QString old = root + QStringLiteral("/Applications/Signed.app");
    const QString withKey = "<key>SUPublicEDKey</key><string>" + QString::fromLatin1(ed.publicKey()) + "</string>";
    const QString archive = home + QStringLiteral("/Downloads/Signed.zip");
    const QByteArray bytes = writeArchive(archive);
    // A sparse file and a memory file of a gigabyte each: their sizes, almost none of it written.
    constexpr off_t hollowSize = 1ll << 30;
    const QString sparse = home + QStringLiteral("/Downloads/Sparse.zip");
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The real archive is at the start and resize extends the file with a hole. Its first
        // bytes thus look right, and only the space it occupies gives it away.
        ASSERT_TRUE(file.resize(hollowSize));
    }
    chownTree(sparse, Ann);
    const int memory = ::memfd_create("Signed.zip", MFD_CLOEXEC);
    ASSERT_GE(memory, 0);
    // Gives the memory file its size without writing a page of it. It has no path and belongs to
    // no disk, so the service has to judge it by the descriptor alone.
    ASSERT_EQ(::ftruncate(memory, hollowSize), 0);
    const auto descriptor = std::make_shared<const ReceivedDescriptor>(memory);

    const QString hollow = QStringLiteral("the update cannot be read: the archive holds far less than its size");
    const QString cannotReplace = QStringLiteral("the user cannot replace ") + old + QStringLiteral(" and is no administrator");
    const QString badSignature = QStringLiteral("the update's signature does not match the installed application's key");
    struct Row
    {
        const char *name;
        bool installedKey;
        // A function and no ready request, so that the descriptor is opened when its row runs.
        std::function<Install()> install;
        QString refusal;
    };
    const std::vector<Row> rows = {
        {"a sparse file", true, [&] { return archiveRequest(old, sparse, ArchiveSignatures{ed.sign(bytes), {}}); }, hollow},
        {"a memory file never written", true,
         [&] {
             return Install{old, archive, std::nullopt, QStringLiteral("ann"), home, ArchiveSignatures{ed.sign(bytes), {}}, descriptor};
         },
         hollow},
        // A descriptor root cannot read shows whether root began to copy before it decided.
        {"no key, and the user could not replace the application", false,
         [&] {
             // Replaces the readable descriptor by one opened for writing only. Reading from it
             // fails, so if root began to copy, the refusal would speak of an update that cannot
             // be read and not of the user's rights.
             Install install = archiveRequest(old, archive, ArchiveSignatures{ed.sign(bytes), {}});
             install.archiveFile = std::make_shared<const ReceivedDescriptor>(
                 ::open(QFile::encodeName(archive).constData(), O_WRONLY | O_CLOEXEC));
             return install;
         },
         cannotReplace},
        {"a key, and no signature for it", true,
         [&] {
             // Only the place for the DSA signature is filled, while the installed application has
             // an EdDSA key. That has to be seen from the request alone, before the descriptor is
             // read.
             Install install = archiveRequest(old, archive, ArchiveSignatures{{}, "c2lnbmVk"});
             install.archiveFile = std::make_shared<const ReceivedDescriptor>(
                 ::open(QFile::encodeName(archive).constData(), O_WRONLY | O_CLOEXEC));
             return install;
         },
         badSignature},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(old).removeRecursively();
        makeApp(old, QStringLiteral("com.example.signed"), QStringLiteral("1.0"));
        // The row without a key gets an Info.plist with no additional entry. Root's application
        // then has nothing to verify with, and ann's own rights are what is left.
        test::writeFile(old + QStringLiteral("/Contents/Info.plist"), infoPlist("1.0", row.installedKey ? withKey.toLatin1() : QByteArray()));
        const UpdaterXPCService::Outcome outcome = run(row.install());
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->code, int(requestRefused));
        EXPECT_EQ(outcome->message, QStringLiteral("request refused: ") + row.refusal);
        EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// The same concern for bundles: size, amount and rights are judged before or while root copies,
// and a refusal leaves nothing in staging. Each row spoils the update in its own way through
// prepare.
TEST_F(UpdateInstallationTest, RootStagesABundleOnlyForAUserWhoMayReplaceAndOnlyWhatItHolds)
{
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    const QString update = home + QStringLiteral("/Downloads/Foo.app");
    struct Row
    {
        const char *name;
        bool administrator;
        // Runs after the bundle has been made and given to ann, so an owner or mode it sets is not
        // overwritten. An assertion that fails in it leaves only the lambda, not the test.
        std::function<void()> prepare; ///< shapes the update (ann's) before the request
        qint64 limit;
        QString refusal;
    };
    const QString resources = update + QStringLiteral("/Contents/Resources");
    // The limit of 16 << 30 bytes is 16 GiB, far above the sparse file's 1 GiB, so that row is
    // refused for its hole and not for its size. The second row has a real file of 65,536 bytes
    // against a limit of 32,768.
    const std::vector<Row> rows = {
        {"a sparse file inside the bundle", true,
         [&] {
             QFile file(resources + QStringLiteral("/sparse.bin"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(1ll << 30));
         },
         16ll << 30, QStringLiteral("the update cannot be read: sparse.bin holds far less than its size")},
        {"more than root stages for one user", true,
         [&] { test::writeFile(resources + QStringLiteral("/data.bin"), QByteArray(64 * 1024, 'x')); }, 32 * 1024,
         QStringLiteral("the update cannot be read: more than root stages for one user")},
        // A file root may not read for her shows whether root began to copy before it decided.
        {"a user who could not replace the application", false,
         [&] {
             test::writeFile(resources + QStringLiteral("/closed.bin"), "x");
             ::chown(QFile::encodeName(resources + QStringLiteral("/closed.bin")).constData(), 0, 0);
             ::chmod(QFile::encodeName(resources + QStringLiteral("/closed.bin")).constData(), 0600);
         },
         16ll << 30, QStringLiteral("the user cannot replace ") + old + QStringLiteral(" and is no administrator")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(old).removeRecursively();
        QDir(update).removeRecursively();
        makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
        makeApp(update, QStringLiteral("com.example.foo"), QStringLiteral("2.0"), Ann);
        // The folder the prepare functions write into. It is made before the tree goes to ann, so
        // the folder is hers and only the files added later are root's.
        QDir().mkpath(resources);
        chownTree(update, Ann);
        row.prepare();
        annIsAdministrator = row.administrator;
        options.maxStagedBytesPerUser = row.limit;
        const UpdaterXPCService::Outcome outcome = run(request(old, update));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->code, int(requestRefused));
        EXPECT_EQ(outcome->message, QStringLiteral("request refused: ") + row.refusal);
        EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Names outside ASCII must neither be lost nor altered when the process has no UTF-8 locale. The
// archive holds one such executable and one such resource, and both are looked up by their proper
// names afterwards.
TEST_F(ArchiveUpdateTest, AnArchiveWithNamesBeyondAsciiIsInstalledWholeInTheCLocale)
{
    // The helper's whole environment is its root folder, so it runs in the C locale.
    annIsAdministrator = false;
    const ArchiveKey &ed = ArchiveKey::shared(ArchiveKey::Kind::ed);
    const QByteArray edEntry = "<key>SUPublicEDKey</key><string>" + ed.publicKey() + "</string>";
    const QString old = root + QStringLiteral("/Applications/Signed.app");
    makeApp(old, QStringLiteral("com.example.signed"), QStringLiteral("1.0"));
    test::writeFile(old + QStringLiteral("/Contents/Info.plist"), infoPlist("1.0", edEntry));
    const QString archive = home + QStringLiteral("/Downloads/Signed-2.0.zip");
    // The names are written as UTF-8 bytes, and each literal is split after the escape. Otherwise
    // the "d" of "diteur" and the "b" of "berblick" would be read as further hexadecimal digits of
    // the escape before them.
    const QByteArray bytes = writeArchive(archive, edEntry, "2.0",
                                          {test::ArchiveMember::file("Signed.app/Contents/MacOS/\xc3\x89" "diteur", "#!/bin/sh\necho 2\n", 0755),
                                           test::ArchiveMember::file("Signed.app/Contents/Resources/\xc3\x9c" "berblick.png", "png")});

    // Begins only after the archive has been written, so that the writing does not depend on it.
    // It stays in force to the end of the test, the checks included.
    const test::CLocaleScope cLocale;
    const UpdaterXPCService::Outcome outcome = run(archiveRequest(old, archive, ArchiveSignatures{ed.sign(bytes), {}}));
    ASSERT_FALSE(outcome) << outcome->message.toStdString();
    EXPECT_EQ(versionOf(old), QStringLiteral("2.0"));
    EXPECT_EQ(test::readFile(old + QStringLiteral("/Contents/MacOS/Éditeur")), QByteArray("#!/bin/sh\necho 2\n"));
    EXPECT_EQ(statOf(old + QStringLiteral("/Contents/MacOS/Éditeur")).st_mode & 07777, 0755u);
    EXPECT_EQ(test::readFile(old + QStringLiteral("/Contents/Resources/Überblick.png")), QByteArray("png"));
    // The file with a plain name is compared as well, to show that the archive was installed whole
    // and not only the names under test.
    EXPECT_EQ(test::readFile(old + QStringLiteral("/Contents/MacOS/exe")), QByteArray("#!/bin/sh\n"));
    EXPECT_TRUE(stagingIsEmpty());
}

// A file named .dmg may be something else that the same unpacking program would open as gladly.
// Root must take files from a volume only, and must not let the disk fill before it finds out.
TEST_F(ArchiveUpdateTest, ADiskImageGivesRootOnlyAVolumesFilesAndNeverMoreThanItsListing)
{
    // Well signed, each, so that only what root makes of the image decides: what another format
    // holds is no volume, and what 7-Zip would write beyond the listing never reaches the disk.
    if (platform::DiskImage::sevenZipProgram().isEmpty())
        GTEST_SKIP() << "7-Zip (7zz, Debian's package 7zip) is not installed";
    annIsAdministrator = false;
    const ArchiveKey &ed = ArchiveKey::shared(ArchiveKey::Kind::ed);
    const QByteArray edEntry = "<key>SUPublicEDKey</key><string>" + ed.publicKey() + "</string>";
    const QString old = root + QStringLiteral("/Applications/Signed.app");
    makeApp(old, QStringLiteral("com.example.signed"), QStringLiteral("1.0"));
    test::writeFile(old + QStringLiteral("/Contents/Info.plist"), infoPlist("1.0", edEntry));
    const QString tarPath = home + QStringLiteral("/Signed.tar");
    ASSERT_TRUE(test::writeArchive(tarPath, test::ArchiveFormat::tar,
                                   {test::ArchiveMember::folder("Signed.app/"), test::ArchiveMember::folder("Signed.app/Contents/"),
                                    test::ArchiveMember::file("Signed.app/Contents/Info.plist", infoPlist("2.0", edEntry)),
                                    test::ArchiveMember::folder("Signed.app/Contents/MacOS/"),
                                    test::ArchiveMember::file("Signed.app/Contents/MacOS/exe", "#!/bin/sh\n", 0755)}));
    // Read back so that it can be padded and given a trailer in memory.
    QByteArray tar = test::readFile(tarPath);
    // Pads to a whole number of 512-byte sectors. For 1300 bytes the remainder is 276, so 236
    // zeros are added and the result is 1536. The outer remainder turns 512 into 0 when the size
    // already fits, so nothing is added then.
    tar.append(QByteArray((512 - tar.size() % 512) % 512, '\0'));
    const QByteArray zeros = test::gzipOfZeros(64) + test::udifTrailer();

    struct Row
    {
        const char *name;
        QByteArray image;
    };
    // The first row would be readable as a tar by its start and as an image by its end. The second
    // is a proper image whose partition holds no volume. The third is tiny and expands to 64 MiB.
    const std::vector<Row> rows = {
        {"a tar of the application with a UDIF trailer", tar + test::udifTrailer()},
        {"a UDIF image holding a tar of the application", test::udifImage(tar, "Apple_HFS")},
        {"64 MiB of zeros in gzip with a UDIF trailer", zeros},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString image = home + QStringLiteral("/Downloads/Signed.dmg");
        test::writeFile(image, row.image);
        chownTree(image, Ann);
        // Watches the folder from here to stop() and keeps the largest size seen. Looking only at
        // the end would not show what was written and removed in between.
        test::FolderSampler staging(options.stagingParent);
        const UpdaterXPCService::Outcome outcome = run(archiveRequest(old, image, ArchiveSignatures{ed.sign(row.image), {}}));
        // Stopped before the first assertion, which could leave the test with the sampler still
        // running.
        const test::FolderSampler::Most most = staging.stop();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->code, int(requestRefused));
        EXPECT_TRUE(outcome->message.startsWith(QStringLiteral("request refused: the update cannot be unpacked: "))) << outcome->message.toStdString();
        EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
        // Root's own copy of the image, and nothing unpacked beside it.
        EXPECT_LE(most.bytes, row.image.size() + 64 * 1024) << "staging held " << most.bytes << " bytes";
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Uses the fault hook to act between two steps of the swap, at the moments when a path already
// checked could come to mean something else. Root's own application of the same identifier is the
// one that must not be hit.
TEST_F(UpdateInstallationTest, TheSwapActsOnTheFolderAndTheApplicationItCheckedWhateverTheUserRenames)
{
    // ann's own application in her own folder; root's application of the same identifier beside
    // the system's. While the swap runs she renames things in her folder.
    const QString userApps = home + QStringLiteral("/Applications");
    const QString system = root + QStringLiteral("/Applications/Foo.app");
    const QString update = home + QStringLiteral("/Downloads/Foo.app");
    struct Row
    {
        const char *name;
        BundleSwap::Step at;
        bool folderForALink; ///< her Applications folder becomes a link to the system's; else her Foo.app another folder
        bool replaced;
    };
    // When the folder is renamed, the update still goes to the folder that was checked, under its
    // new name. When the application itself is exchanged, there is nothing left at its place that
    // was checked, so the request fails.
    const Row rows[] = {
        {"the folder swapped for a link before the update moves in", BundleSwap::Step::move, true, true},
        {"the folder swapped for a link before the swap", BundleSwap::Step::swap, true, true},
        {"the application swapped for another folder before the swap", BundleSwap::Step::swap, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString &path : {userApps, userApps + QStringLiteral(".real"), system, home + QStringLiteral("/.Trash"), update})
            QDir(path).removeRecursively();
        // After a row that left a link here, the link has to be unlinked before the folder can be
        // made again.
        QFile::remove(userApps);
        QDir().mkpath(userApps);
        chownTree(userApps, Ann);
        const QString old = userApps + QStringLiteral("/Foo.app");
        makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), Ann);
        makeApp(system, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
        makeApp(update, QStringLiteral("com.example.foo"), QStringLiteral("2.0"), Ann);
        // Called at each step. It does the renaming at the row's step only and returns 0 each
        // time, so no step fails because of the hook itself.
        BundleSwap::setFaultForTesting([&](BundleSwap::Step step) {
            if (step != row.at)
                return 0;
            if (row.folderForALink) {
                (void)::rename(QFile::encodeName(userApps).constData(), QFile::encodeName(userApps + QStringLiteral(".real")).constData());
                (void)::symlink(QFile::encodeName(root + QStringLiteral("/Applications")).constData(), QFile::encodeName(userApps).constData());
            } else {
                (void)::rename(QFile::encodeName(old).constData(), QFile::encodeName(userApps + QStringLiteral("/Moved.app")).constData());
                // An application with another identifier now stands where the checked one was.
                // Replacing it would put something ann had there into the trash without its having
                // been looked at.
                makeApp(old, QStringLiteral("com.example.other"), QStringLiteral("7.0"), Ann);
            }
            return 0;
        });

        const UpdaterXPCService::Outcome outcome = run(request(old, update));
        // The hook refers to this row and to local variables. It is taken out before the checks,
        // since an assertion may leave the test here.
        BundleSwap::setFaultForTesting({});
        EXPECT_EQ(versionOf(system), QStringLiteral("1.0"));
        EXPECT_EQ(statOf(system).st_uid, 0u);
        EXPECT_EQ(QDir(root + QStringLiteral("/Applications")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Foo.app")});
        if (row.replaced) {
            ASSERT_FALSE(outcome) << outcome->message.toStdString();
            // The new version is in the folder now called ".real", although the request named a
            // path that leads to the system's folder by now. Nothing went through the link, as the
            // checks on the system's folder show.
            EXPECT_EQ(versionOf(userApps + QStringLiteral(".real/Foo.app")), QStringLiteral("2.0"));
            EXPECT_EQ(versionOf(home + QStringLiteral("/.Trash/Foo.app")), QStringLiteral("1.0"));
        } else {
            ASSERT_TRUE(outcome);
            // Both folders are still where ann put them, with their own versions: the swap was
            // undone and neither was lost or sent to the trash.
            EXPECT_EQ(versionOf(old), QStringLiteral("7.0"));
            EXPECT_EQ(versionOf(userApps + QStringLiteral("/Moved.app")), QStringLiteral("1.0"));
            EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.Trash")));
        }
        EXPECT_TRUE(stagingIsEmpty());
    }
}

namespace {

/// The unpacker behind a stand-in in `tools` that notes who it runs as in `probe`
/// (`test::writeRightsProbe`), then runs `body` or, without one, the real unpacker.
void writeUnpackerProbe(const QString &tools, const QString &probe, const QByteArray &body = {})
{
    const QString program = tools + QStringLiteral("/purgo-unpacker");
    // The probe notes the rights it has and then goes on. Without a body it uses exec, so the real
    // unpacker takes over the same process, with the same rights and arguments.
    test::writeRightsProbe(program, probe, body.isEmpty() ? QByteArray("exec '" PURGO_HELPER_TOOLS_DIR "/purgo-unpacker' \"$@\"\n") : body);
    ConfinedUnpacker::setProgramForTesting(program);
}

} // namespace

// Runs one request of each kind and collects, through the probe, which readings were made and with
// what rights. A reading done by root itself would be lacking from the list.
TEST_F(ArchiveUpdateTest, EveryReadingOfTheUsersBytesRunsAsAUserOfItsOwnWithoutRootsRights)
{
    const QString probe = root + QStringLiteral("/probe");
    writeUnpackerProbe(root + QStringLiteral("/tools"), probe);
    const QString userApps = home + QStringLiteral("/Applications");
    QDir().mkpath(userApps);
    chownTree(userApps, Ann);
    makeApp(root + QStringLiteral("/payload/Foo.app"), QStringLiteral("com.example.foo"), QStringLiteral("2.0"));
    struct Row
    {
        const char *name;
        std::function<Install()> request;
        // In alphabetical order, since the modes that were noted are sorted before they are
        // compared.
        QStringList modes; ///< the readings root had made
    };
    const QString userFoo = userApps + QStringLiteral("/Foo.app");
    const QString systemFoo = root + QStringLiteral("/Applications/Foo.app");
    const std::vector<Row> rows = {
        {"a bundle: both applications' records",
         [&] {
             makeApp(userFoo, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), Ann);
             makeApp(home + QStringLiteral("/Downloads/Foo.app"), QStringLiteral("com.example.foo"), QStringLiteral("2.0"), Ann);
             return request(userFoo, home + QStringLiteral("/Downloads/Foo.app"));
         },
         {QStringLiteral("plists")}},
        {"a zip: its members, then the records",
         [&] {
             makeApp(userApps + QStringLiteral("/Signed.app"), QStringLiteral("com.example.signed"), QStringLiteral("1.0"), Ann);
             (void)writeArchive(home + QStringLiteral("/Downloads/Signed-2.0.zip"));
             // Sent without signatures: the application is ann's own and has no key, so she may
             // replace it by her own rights.
             return archiveRequest(userApps + QStringLiteral("/Signed.app"), home + QStringLiteral("/Downloads/Signed-2.0.zip"), {});
         },
         {QStringLiteral("archive"), QStringLiteral("plists")}},
        {"a package: its listing and the records before and after the installer",
         [&] {
             makeApp(systemFoo, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
             writeInstaller(QStringLiteral("/bin/rm -rf '%1/Applications/Foo.app'; /bin/cp -R '%1/payload/Foo.app' '%1/Applications/Foo.app'").arg(root));
             return request(systemFoo, writePackage("Applications/Foo.app"));
         },
         {QStringLiteral("package-listing"), QStringLiteral("plists")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        (void)test::takeProbedRights(probe);
        // Calling row.request() lays out the applications as well as building the request. The
        // notes of the row before were taken away first, so they do not count for this one.
        const UpdaterXPCService::Outcome outcome = run(row.request());
        ASSERT_FALSE(outcome) << outcome->message.toStdString();
        const QHash<QString, QStringList> runs = test::takeProbedRights(probe);
        // Keys of a hash come in no fixed order, hence the sorting. A mode that ran twice appears
        // once here; its runs are in the value and are all checked below.
        QStringList modes = runs.keys();
        modes.sort();
        EXPECT_EQ(modes, row.modes);
        // Each as the user of its own alone (neither root nor ann), no capability at all, no new
        // privileges, a bound on the files it writes and on its descriptors.
        test::expectConfinedRunsOfFreshUsers(runs, 64);
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Replaces only the unpacking by a script that writes and answers as it likes; the other modes
// still go to the real program. Root has to judge the tree it finds and the reply, and must not
// rely on the unpacker having kept the rules.
TEST_F(ArchiveUpdateTest, RootTakesFromTheUnpackerOnlyATreeItCheckedAndWithinItsBound)
{
    // The unpacker as a compromised one would be: whatever it writes into root's folder and says.
    const QString old = home + QStringLiteral("/Applications/Signed.app");
    const QString archive = home + QStringLiteral("/Downloads/Signed-2.0.zip");
    // A whole and correct application, written by shell. Each row adds one thing to it, and the
    // last row shows that the tree is accepted when nothing forbidden remains.
    const QByteArray bundle = "mkdir -p Signed.app/Contents/MacOS\n"
                              "printf '<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                              "<string>com.example.signed</string><key>CFBundleVersion</key><string>2.0</string></dict></plist>'"
                              " > Signed.app/Contents/Info.plist\n"
                              "printf '#!/bin/sh\\n' > Signed.app/Contents/MacOS/exe\n";
    struct Row
    {
        const char *name;
        QByteArray writes; ///< shell, in root's folder handed to it
        QByteArray says;   ///< its reply
        QString refusal;   ///< empty: installed
    };
    const QString unsafe = QStringLiteral("the update cannot be unpacked: Unsafe archive entry: ");
    // The row about size writes eight files of 1 MiB with short pauses, 8 MiB against a limit of 4
    // MiB. The pauses give root time to notice while the script runs. The other refusals come from
    // looking at the tree or the reply after it has ended.
    const std::vector<Row> rows = {
        {"a link out of the tree", bundle + "ln -s /etc/passwd Signed.app/Contents/Resources\n", "written\t0\n",
         unsafe + QStringLiteral("Signed.app/Contents/Resources")},
        {"a second name of a file", bundle + "ln Signed.app/Contents/MacOS/exe Signed.app/again\n", "written\t0\n",
         unsafe + QStringLiteral("Signed.app/Contents/MacOS/exe")},
        {"a fifo", bundle + "mkfifo Signed.app/Contents/pipe\n", "written\t0\n", unsafe + QStringLiteral("Signed.app/Contents/pipe")},
        {"more than the user may have staged",
         bundle + "for i in 1 2 3 4 5 6 7 8; do head -c 1048576 /dev/zero > Signed.app/Contents/big$i; sleep 0.05; done; sleep 1\n",
         "written\t0\n",
         QStringLiteral("the update cannot be unpacked: the unpacker was stopped: it wrote more than it may")},
        {"a reply that is no listing", bundle, "written 0 and more\n", QStringLiteral("the update cannot be unpacked: the unpacker's reply reads as none")},
        {"set-id bits: never made", bundle + "chmod 755 Signed.app/Contents/MacOS/exe; chmod 6755 Signed.app/Contents/MacOS/exe\n", "written\t0\n", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(old).removeRecursively();
        makeApp(old, QStringLiteral("com.example.signed"), QStringLiteral("1.0"), Ann);
        (void)writeArchive(archive);
        // The reply passes through the shell's printf, so tabs and newlines in it are turned into
        // escapes: "written", a tab, "0" and a newline become written\t0\n in the script, and
        // printf makes them real again.
        writeUnpackerProbe(root + QStringLiteral("/tools"), root + QStringLiteral("/probe"),
                           "if [ \"$1\" != archive ]; then exec '" PURGO_HELPER_TOOLS_DIR "/purgo-unpacker' \"$@\"; fi\n" + row.writes
                               + "printf '" + QByteArray(row.says).replace("\t", "\\t").replace("\n", "\\n") + "'\n");
        options.maxStagedBytesPerUser = 4 * 1024 * 1024;
        test::FolderSampler staging(options.stagingParent);
        const UpdaterXPCService::Outcome outcome = run(archiveRequest(old, archive, {}));
        const test::FolderSampler::Most most = staging.stop();
        if (row.refusal.isEmpty()) {
            ASSERT_FALSE(outcome) << outcome->message.toStdString();
            EXPECT_EQ(versionOf(old), QStringLiteral("2.0"));
            // The script asked for 6755. The installed file has neither set-id bit.
            EXPECT_EQ(statOf(old + QStringLiteral("/Contents/MacOS/exe")).st_mode & 07777, 0755u);
        } else {
            ASSERT_TRUE(outcome);
            EXPECT_EQ(outcome->message, QStringLiteral("request refused: ") + row.refusal);
            EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
        }
        // Never far past the bound while it ran, and nothing of it stays.
        EXPECT_LE(most.bytes, options.maxStagedBytesPerUser + 2 * 1024 * 1024) << "staging held " << most.bytes << " bytes";
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// A record that cannot be read must not count as no record at all, since an application without
// one has no identity to compare. The same holds for one that is reached through a link, here to a
// record that matches the update's.
TEST_F(UpdateInstallationTest, TheInstalledSigningIdentityIsReadOnlyFromTheApplicationItselfAndAnUnreadableOneRefuses)
{
    // ann's own application keeps its signing identity whoever may replace it: a record she
    // points elsewhere, or one that reads as nothing, must not let another team's update in.
    const QString leaf = QStringLiteral("Developer ID Application: Signer Ltd (TEAM111111)");
    const QString other = QStringLiteral("Developer ID Application: Forger Ltd (TEAM999999)");
    const QString old = home + QStringLiteral("/Applications/Signed.app");
    const QString update = home + QStringLiteral("/Downloads/Signed.app");
    const QString forged = home + QStringLiteral("/Forged.app");
    const QString record = QStringLiteral("/Contents/_CodeSignature");
    struct Row
    {
        const char *name;
        // Changes the installed application after it has been signed properly. Before this step
        // the update would be refused because its team differs; after it the refusal has to name
        // the record.
        std::function<void()> shape; ///< the installed record, signed by TEAM111111 first
    };
    const std::vector<Row> rows = {
        {"its record's folder a link to a record like the update's",
         [&] {
             QDir(old + record).removeRecursively();
             ::symlink(QFile::encodeName(forged + record).constData(), QFile::encodeName(old + record).constData());
         }},
        {"its record a link to one like the update's",
         [&] {
             QFile::remove(old + record + QStringLiteral("/SigningInfo.plist"));
             ::symlink(QFile::encodeName(forged + record + QStringLiteral("/SigningInfo.plist")).constData(),
                       QFile::encodeName(old + record + QStringLiteral("/SigningInfo.plist")).constData());
         }},
        {"a record that reads as no property list", [&] { test::writeFile(old + record + QStringLiteral("/SigningInfo.plist"), "<plist"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A row may leave a link in place of the record or its folder. Removing whole bundles gets
        // rid of it, and the forged application is made anew with them.
        for (const QString &path : {old, update, forged, home + QStringLiteral("/.Trash")})
            QDir(path).removeRecursively();
        makeApp(old, QStringLiteral("com.example.signed"), QStringLiteral("1.0"), Ann);
        sign(old, QStringLiteral("TEAM111111"), leaf);
        makeApp(forged, QStringLiteral("com.example.signed"), QStringLiteral("1.0"), Ann);
        sign(forged, QStringLiteral("TEAM999999"), other);
        makeApp(update, QStringLiteral("com.example.signed"), QStringLiteral("2.0"), Ann);
        sign(update, QStringLiteral("TEAM999999"), other);
        row.shape();
        // Follows shape, so that the links and the rewritten record are ann's as well. As the
        // owner of a link is changed without following it, the forged record behind it is reached
        // only through its own path.
        chownTree(home, Ann);
        const UpdaterXPCService::Outcome outcome = run(request(old, update));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->message, QStringLiteral("request refused: the installed application's signing record cannot be read"));
        EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
    }
}

TEST_F(UpdateInstallationTest, AnAdministratorIsAskedThroughTheSystemsAuthorityForThePeerProcessAloneAndWithinTheLimit)
{
    // The authority is the system's program, here a stand-in that notes how it was called and
    // answers as each row says; nothing injects the answer.
    options.authenticateAdministrator = {};
    // A script written for each row lies here. It stands in the test's tree, so the real program
    // of the system is not involved.
    options.authorityProgram = root + QStringLiteral("/authority/pkcheck");
    // Short, so that the row whose authority never answers in time does not hold up the test.
    options.authenticationTimeLimit = std::chrono::seconds(1);
    const QString notes = root + QStringLiteral("/authority-notes");
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    const QString update = home + QStringLiteral("/Downloads/Foo.app");
    // The test's own process serves as the peer, because its pid and start time are real ones. The
    // assertion after it makes sure that there is a start time, or the rows that expect to be
    // asked would be refused too early.
    const PeerIdentity peer{Ann, Ann, ::getpid(), PeerCheck::startTimeOf(::getpid()).value_or(QByteArray())};
    ASSERT_FALSE(peer.startTime.isEmpty());
    struct Row
    {
        const char *name;
        QByteArray answer; ///< shell: how the authority ends
        PeerIdentity peer;
        bool asked;
        bool replaced;
    };
    // Only an exit with 0 counts as authorised; another code, a signal and silence are all
    // refusals. The row that exceeds the limit starts a sleep of 30 seconds as a child, so that
    // something remains if only the script itself is ended.
    const std::vector<Row> rows = {
        {"it authorises", "exit 0", peer, true, true},
        {"it refuses", "exit 1", peer, true, false},
        {"the administrator dismissed it", "exit 2", peer, true, false},
        {"it ends by a signal", "kill -9 $$", peer, true, false},
        {"it answers after the limit", "sleep 30 & echo $! > '" + QFile::encodeName(notes) + "/child'; wait", peer, true, false},
        // Any process of the user names itself: only numbers name a process to the authority.
        {"a start time that is no number", "exit 0", PeerIdentity{Ann, Ann, peer.pid, "1,0"}, false, false},
        {"no process", "exit 0", PeerIdentity{Ann, Ann, 0, peer.startTime}, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(old).removeRecursively();
        QDir(update).removeRecursively();
        QDir(notes).removeRecursively();
        QDir().mkpath(notes);
        makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
        makeApp(update, QStringLiteral("com.example.foo"), QStringLiteral("2.0"), Ann);
        // The script notes its pid, arguments and environment before it does what the row says.
        // The notes are therefore complete even when it is killed or runs out of time.
        test::writeFile(options.authorityProgram, "#!/bin/sh\necho $$ > '" + QFile::encodeName(notes) + "/pid'\nprintf '%s\\n' \"$@\" > '"
                                                      + QFile::encodeName(notes) + "/arguments'\n/usr/bin/env > '" + QFile::encodeName(notes)
                                                      + "/environment'\n" + row.answer + "\n");
        ::chmod(QFile::encodeName(QFileInfo(options.authorityProgram).absolutePath()).constData(), 0755);
        ::chmod(QFile::encodeName(options.authorityProgram).constData(), 0755);
        QElapsedTimer took;
        took.start();
        const UpdaterXPCService::Outcome outcome = UpdateInstallation::perform(request(old, update), row.peer, service, options);
        // The limit is one second and the child would sleep for 30. Ten seconds leave room for a
        // slow machine and would still show that the service waited for the child.
        EXPECT_LT(took.elapsed(), 10000);
        EXPECT_EQ(!outcome, row.replaced) << (outcome ? outcome->message.toStdString() : std::string());
        EXPECT_EQ(versionOf(old), row.replaced ? QStringLiteral("2.0") : QStringLiteral("1.0"));
        // The file exists only if the script was started. In the last two rows the peer's
        // description must be refused before any program gets it as an argument.
        EXPECT_EQ(QFileInfo::exists(notes + QStringLiteral("/arguments")), row.asked);
        if (!row.asked)
            continue;
        // The peer process, by its pid, start time and uid, for the administrator action, with the
        // user asked; nothing of the helper's environment.
        EXPECT_EQ(test::readFile(notes + QStringLiteral("/arguments")),
                  "--action-id\norg.freedesktop.policykit.exec\n--process\n" + QByteArray::number(row.peer.pid) + ',' + row.peer.startTime + ','
                      + QByteArray::number(Ann) + "\n--allow-user-interaction\n");
        const QByteArray environment = test::readFile(notes + QStringLiteral("/environment"));
        // The authority must not inherit what the helper was started with. These names would give
        // it away, while variables the shell sets itself are allowed.
        EXPECT_FALSE(environment.contains("HOME=") || environment.contains("PURGO") || environment.contains("USER=")) << environment.constData();
        // Past the limit nothing of it stays.
        for (const QString &which : {QStringLiteral("pid"), QStringLiteral("child")}) {
            const QByteArray pid = test::readFile(notes + QLatin1Char('/') + which).trimmed();
            // Only the row with the sleeping child writes its pid; for the others there is nothing
            // to wait for.
            if (pid.isEmpty())
                continue;
            // A killed process ends when the kernel next runs it, which on a loaded machine can be
            // a moment after the kill.
            const auto gone = [&] {
                // The second field of this file is the program's name in parentheses, which may
                // hold spaces or parentheses. The state letter is found by going two characters
                // past the last ")": in "123 (sleep) S 1" that is "S". An empty result means the
                // process is gone, and "Z" that it has ended and was not yet collected.
                const QByteArray stat = test::readFile(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/stat"));
                return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
            };
            QElapsedTimer waited;
            waited.start();
            while (!gone() && waited.elapsed() < 5000)
                QThread::msleep(20);
            EXPECT_TRUE(gone()) << which.toStdString() << " " << pid.constData();
        }
    }
}

// Holds the service still at a known point, exchanges an application and lets it go on. What root
// already holds open must stay the basis for owner, group and mode, and a placed application that
// has been exchanged must be refused.
TEST_F(UpdateInstallationTest, APackageInstallationActsOnTheApplicationsRootHeldAndReadWhateverTheUserSwapsMeanwhile)
{
    // The unpacker stops before its n-th reading of records while ann swaps an application at
    // its path for another of hers; root goes on with what it held open and read.
    const QString control = root + QStringLiteral("/control");
    QDir().mkpath(control);
    ::chmod(QFile::encodeName(control).constData(), 01777);
    // Each call for the mode "plists" counts the marks of earlier calls and leaves its own: the
    // first finds none and is number 0, the second is number 1. If a file pause-at-n exists for
    // its number, it reports that it has stopped and waits until the file resume appears.
    writeUnpackerProbe(root + QStringLiteral("/tools"), root + QStringLiteral("/probe"),
                       "d='" + QFile::encodeName(control) + "'\n"
                       "if [ \"$1\" = plists ]; then\n"
                       "  n=$(ls \"$d\" | grep -c '^call-'); : > \"$d/call-$n\"\n"
                       "  if [ -e \"$d/pause-at-$n\" ]; then : > \"$d/paused\"; while [ ! -e \"$d/resume\" ]; do sleep 0.02; done; fi\n"
                       "fi\n"
                       "exec '" PURGO_HELPER_TOOLS_DIR "/purgo-unpacker' \"$@\"\n");
    // (In root's sandbox, where the control folder is writable too.)
    platform::UnpackingSandbox::setFoldersForTesting({}, {root + QStringLiteral("/probe"), control});
    const QString userApps = home + QStringLiteral("/Applications");
    const QString userFoo = userApps + QStringLiteral("/Foo.app");
    const QString systemFoo = root + QStringLiteral("/Applications/Foo.app");
    makeApp(root + QStringLiteral("/payload/Foo.app"), QStringLiteral("com.example.foo"), QStringLiteral("2.0"));
    struct Row
    {
        const char *name;
        // 0 stops before the installed application's records are read, and 1 before those of the
        // application the installer placed. The number becomes part of the file name that the
        // script looks for.
        int pauseAt; ///< the readings of records: the old application's, then the placed one's
        std::function<void()> swap;
        bool installed;
    };
    // In the first row the application at the old path gets another version, owner and mode while
    // root holds the checked one. In the second the placed application is moved away and one with
    // version 6.6 takes its path, which must not reach ann's folder.
    const std::vector<Row> rows = {
        {"the old application, before root reads the owner the new one takes", 0,
         [&] {
             (void)::rename(QFile::encodeName(userFoo).constData(), QFile::encodeName(userApps + QStringLiteral("/Moved.app")).constData());
             makeApp(userFoo, QStringLiteral("com.example.foo"), QStringLiteral("1.5"), Ann);
             ::chmod(QFile::encodeName(userFoo).constData(), 0700);
         },
         true},
        {"the placed application, after root read its records", 1,
         [&] {
             (void)::rename(QFile::encodeName(systemFoo).constData(), QFile::encodeName(root + QStringLiteral("/checked.app")).constData());
             makeApp(systemFoo, QStringLiteral("com.example.foo"), QStringLiteral("6.6"));
         },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The control folder is among them, so the count of calls starts at 0 again and no resume
        // from the row before lets the script pass at once. Its mode has to be set again after it
        // is made, since the unpacker runs as a user of its own.
        for (const QString &path : {userApps, systemFoo, root + QStringLiteral("/checked.app"), home + QStringLiteral("/.Trash"), control})
            QDir(path).removeRecursively();
        QDir().mkpath(control);
        ::chmod(QFile::encodeName(control).constData(), 01777);
        test::writeFile(control + QStringLiteral("/pause-at-") + QString::number(row.pauseAt), "");
        QDir().mkpath(userApps);
        chownTree(userApps, Ann);
        // Owner 501 is given to the whole tree, then group 80 and mode 0775 to the bundle folder.
        // The application swapped in later is ann's with mode 0700, so the checks can tell which
        // one was the model.
        makeApp(userFoo, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), 501);
        ::chown(QFile::encodeName(userFoo).constData(), 501, 80);
        ::chmod(QFile::encodeName(userFoo).constData(), 0775);
        writeInstaller(QStringLiteral("/bin/cp -R '%1/payload/Foo.app' '%1/Applications/Foo.app'").arg(root));
        const QString pkg = writePackage("Applications/Foo.app");
        std::thread user([&] {
            QElapsedTimer waited;
            waited.start();
            // Gives up after 60 seconds and goes on regardless. The resume file is thus written in
            // any case, and a script that stopped late is not left waiting for ever.
            while (!QFileInfo::exists(control + QStringLiteral("/paused")) && waited.elapsed() < 60000)
                ::usleep(10000);
            row.swap();
            test::writeFile(control + QStringLiteral("/resume"), "");
        });
        const UpdaterXPCService::Outcome outcome = run(request(userFoo, pkg));
        // Before any assertion: one that fails returns from the test, and destroying a thread that
        // was not joined ends the whole process.
        user.join();
        if (row.installed) {
            ASSERT_FALSE(outcome) << outcome->message.toStdString();
            EXPECT_EQ(versionOf(userFoo), QStringLiteral("2.0"));
            // Owned like the application root checked, not like the one that stood there later.
            EXPECT_EQ(statOf(userFoo).st_uid, 501u);
            EXPECT_EQ(statOf(userFoo).st_gid, 80u);
            EXPECT_EQ(statOf(userFoo + QStringLiteral("/Contents/Info.plist")).st_mode & 07777, 0775u);
        } else {
            ASSERT_TRUE(outcome);
            // The message names the path in the system's folder. Root compared what stands there
            // with what it had read, and the old application in ann's folder keeps its version.
            EXPECT_EQ(outcome->message, QStringLiteral("request refused: ") + systemFoo + QStringLiteral(" was replaced after root read it"));
            EXPECT_EQ(versionOf(userFoo), QStringLiteral("1.0"));
        }
        EXPECT_TRUE(stagingIsEmpty());
    }
}

// Root's listing refuses what an unpacking refuses, before the installer runs: whatever of these
// the payload holds inside the application, the package is never handed on.
TEST_F(UpdateInstallationTest, APayloadMemberThatIsNoPlainFolderFileOrLinkInsideTheApplicationRefusesThePackage)
{
    writeInstaller(QStringLiteral("exit 0"));
    const QString old = root + QStringLiteral("/Applications/Foo.app");
    using M = test::ArchiveMember;
    const QByteArray inside = "./Foo.app/Contents/";
    // A member with no content and no link target, for the kinds that are neither file, folder nor
    // link.
    const auto special = [](QByteArray name, M::Kind kind, int mode) { return M{std::move(name), kind, {}, {}, 0, mode}; };
    // A cpio payload keeps a file of two names as two members of one inode.
    const auto named = [](QByteArray name, qint64 inode, int mode = 04755) {
        M member = M::file(std::move(name), "#!/bin/sh\n", mode);
        // The same inode number on two members makes them one file, and names is the number of
        // names the archive says it has. With different numbers they would be two separate files
        // and the row would test nothing.
        member.inode = inode;
        member.names = 2;
        return member;
    };
    struct Row
    {
        const char *name;
        QList<M> members;
    };
    // 04755 is the set-user-ID bit on top of 0755. The link "../../../Library/LaunchDaemons"
    // stands in /Applications/Foo.app/Contents, so its three steps up lead to the top and from
    // there to /Library/LaunchDaemons; the file stored below it would be written there.
    const std::vector<Row> rows = {
        {"a character device", {special(inside + "null", M::Kind::device, 0666)}},
        {"a block device", {special(inside + "disk", M::Kind::blockDevice, 0666)}},
        {"a FIFO", {special(inside + "pipe", M::Kind::fifo, 0666)}},
        {"a socket", {special(inside + "socket", M::Kind::socket, 0777)}},
        {"a set-user-ID file", {M::file(inside + "MacOS/helper", "#!/bin/sh\n", 04755)}},
        {"a set-user-ID file under a second name", {named(inside + "MacOS/helper", 4242), named(inside + "Resources/helper", 4242)}},
        {"a file under a second name", {named(inside + "MacOS/tool", 4343, 0755), named(inside + "Resources/tool", 4343, 0755)}},
        {"a link to /etc", {M::symlink(inside + "Resources", "/etc")}},
        {"a link leading out with a file through it",
         {M::symlink(inside + "Resources", "../../../Library/LaunchDaemons"), M::file(inside + "Resources/com.evil.plist", "<plist/>")}},
    };
    const auto runWith = [&](const QList<M> &extra) {
        // Removed before each run, so a note found afterwards belongs to this package. The
        // installed application is made again as well, because the plain package is run through
        // the same function.
        QFile::remove(root + QStringLiteral("/installer-arguments"));
        QDir(old).removeRecursively();
        makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"));
        const QString payload = root + QStringLiteral("/payload.cpio.gz");
        QFile::remove(payload);
        // The row's members are added to a complete application, which on its own is accepted at
        // the end of the test.
        EXPECT_TRUE(test::writeArchive(payload, test::ArchiveFormat::cpioGz, test::appMembers("./", "Foo", "com.example.foo", "2.0") << extra));
        const QString pkg = home + QStringLiteral("/Downloads/Foo.pkg");
        QFile::remove(pkg);
        EXPECT_TRUE(test::writeArchive(
            pkg, test::ArchiveFormat::xar,
            {test::ArchiveMember::file("Distribution", "<choice><bundle path=\"Applications/Foo.app\"/></choice>"),
             test::ArchiveMember::folder("foo.pkg/"),
             test::ArchiveMember::file("foo.pkg/PackageInfo",
                                       "<pkg-info install-location=\"/Applications\"><bundle path=\"./Foo.app\" id=\"com.example.foo\"/></pkg-info>"),
             test::ArchiveMember::file("foo.pkg/Payload", test::readFile(payload))}));
        chownTree(pkg, Ann);
        return run(request(old, pkg));
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const UpdaterXPCService::Outcome outcome = runWith(row.members);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->code, int(requestRefused)) << outcome->message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/installer-arguments"))) << "the installer ran";
        EXPECT_TRUE(stagingIsEmpty());
    }
    // The plain package is listed and handed on.
    const UpdaterXPCService::Outcome plain = runWith({});
    ASSERT_FALSE(plain) << plain->message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/installer-arguments")));
}

// The installer acts on whatever a PackageInfo or a Distribution says, read as XML; root reads
// them the same way, refuses what it does not understand, and hands a package to the installer
// only where an administrator authenticated. For anyone else root places the one application
// itself, and the installer never runs.
TEST_F(UpdateInstallationTest, WhatTheListingDoesNotUnderstandIsRefusedAndWithoutAnAdministratorTheInstallerNeverRuns)
{
    writeInstaller(QStringLiteral("exit 0"));
    const QString userApps = home + QStringLiteral("/Applications");
    const QString old = userApps + QStringLiteral("/Foo.app");
    // Another user's copy with the same identifier. The rows try to lead the package to it, and
    // its version and its owner 1234 must remain.
    const QString others = root + QStringLiteral("/Users/other/Applications/Foo.app");
    // The prefix places the application within the payload, relative to the install location.
    // Together they give the final path, so a row that changes the location changes the prefix
    // too.
    const auto payloadAt = [&](const QByteArray &prefix) {
        const QString payload = root + QStringLiteral("/payload.cpio.gz");
        QFile::remove(payload);
        EXPECT_TRUE(test::writeArchive(payload, test::ArchiveFormat::cpioGz, test::appMembers(prefix, "Foo", "com.example.foo", "2.0")));
        return test::readFile(payload);
    };
    const QByteArray plainInfo = "<pkg-info install-location=\"/Applications\"><bundle path=\"./Foo.app\" id=\"com.example.foo\"/></pkg-info>";
    // The attributes for the choice and for the root element are inserted as they are and must
    // begin with a space. With empty arguments this is the Distribution of the package that
    // installs.
    const auto distribution = [](const QByteArray &choice, const QByteArray &inside = {}, const QByteArray &rootAttributes = {}) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><installer-gui-script minSpecVersion=\"1\"" + rootAttributes + ">" + inside
               + "<pkg-ref id=\"com.example.foo\">#foo.pkg</pkg-ref><choice id=\"foo\"" + choice
               + "><pkg-ref id=\"com.example.foo\"/><bundle path=\"Applications/Foo.app\"/></choice></installer-gui-script>";
    };
    struct Row
    {
        const char *name;
        QByteArray packageInfo;
        QByteArray distribution;
        QByteArray payloadPrefix = "./";
    };
    // With the location /Users/other and the prefix "./Applications/" the files would go to
    // /Users/other/Applications/Foo.app, the other user's copy. Quotes and spaces only change how
    // that is written, and XML allows both. The names in another case are elements or attributes
    // the listing does not know, and so are refused and not passed over.
    const std::vector<Row> rows = {
        {"another user's folder as the location, in single quotes",
         "<pkg-info install-location='/Users/other'><bundle path=\"./Applications/Foo.app\" id=\"com.example.foo\"/></pkg-info>",
         distribution({}), "./Applications/"},
        {"another user's folder as the location, with spaces",
         "<pkg-info install-location = \"/Users/other\"><bundle path=\"./Applications/Foo.app\" id=\"com.example.foo\"/></pkg-info>",
         distribution({}), "./Applications/"},
        {"a choice placed elsewhere", plainInfo, distribution(" customLocation=\"/Users/other/Applications\"")},
        {"a bundle the installer finds wherever a copy stands",
         "<pkg-info install-location=\"/Applications\"><bundle path=\"./Foo.app\" id=\"com.example.foo\"/>"
         "<relocate><bundle id=\"com.example.foo\"/></relocate></pkg-info>",
         distribution({})},
        {"a bundle upgraded in place",
         "<pkg-info install-location=\"/Applications\"><bundle path=\"./Foo.app\" id=\"com.example.foo\"/>"
         "<upgrade-bundle><bundle id=\"com.example.foo\"/></upgrade-bundle></pkg-info>",
         distribution({})},
        {"a document included from elsewhere", plainInfo,
         distribution({}, "<xi:include href=\"file:///Users/other/Distribution\"/>", " xmlns:xi=\"http://www.w3.org/2001/XInclude\"")},
        {"an element named in another case",
         "<pkg-info install-location=\"/Applications\"><bundle path=\"./Foo.app\" id=\"com.example.foo\"/>"
         "<Relocate><bundle id=\"com.example.foo\"/></Relocate></pkg-info>",
         distribution({})},
        {"an attribute named in another case",
         "<pkg-info install-location=\"/Applications\" Install-Location=\"/Users/other\"><bundle path=\"./Foo.app\" id=\"com.example.foo\"/></pkg-info>",
         distribution({})},
        {"a PackageInfo that is no well-formed XML",
         "<pkg-info install-location=\"/Applications\"><bundle path=\"./Foo.app\" id=\"com.example.foo&\"/></pkg-info>", distribution({})},
    };
    const auto runWith = [&](const Row &row) {
        QFile::remove(root + QStringLiteral("/installer-arguments"));
        // The place in the system's folder is removed too, although no row should have written
        // there; the check for its absence after the plain package depends on it.
        for (const QString &path : {old, others, root + QStringLiteral("/Applications/Foo.app"), home + QStringLiteral("/.Trash")})
            QDir(path).removeRecursively();
        QDir().mkpath(userApps);
        chownTree(userApps, Ann);
        makeApp(old, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), Ann);
        makeApp(others, QStringLiteral("com.example.foo"), QStringLiteral("1.0"), 1234);
        const QString pkg = home + QStringLiteral("/Downloads/Foo.pkg");
        QFile::remove(pkg);
        EXPECT_TRUE(test::writeArchive(pkg, test::ArchiveFormat::xar,
                                       {test::ArchiveMember::file("Distribution", row.distribution), test::ArchiveMember::folder("foo.pkg/"),
                                        test::ArchiveMember::file("foo.pkg/PackageInfo", row.packageInfo),
                                        test::ArchiveMember::file("foo.pkg/Payload", payloadAt(row.payloadPrefix))}));
        chownTree(pkg, Ann);
        return run(request(old, pkg));
    };
    // All rows run with and without an administrator, because the two take different ways
    // afterwards: one to the installer, one to root's own placing. The refusal has to come before
    // they part.
    for (const bool administrator : {false, true}) {
        annIsAdministrator = administrator;
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (administrator ? ", an administrator" : ", no administrator"));
            const UpdaterXPCService::Outcome outcome = runWith(row);
            ASSERT_TRUE(outcome);
            EXPECT_EQ(outcome->code, int(requestRefused)) << outcome->message.toStdString();
            EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/installer-arguments"))) << "the installer ran";
            EXPECT_EQ(versionOf(old), QStringLiteral("1.0"));
            EXPECT_EQ(versionOf(others), QStringLiteral("1.0"));
            EXPECT_EQ(statOf(others).st_uid, 1234u);
            EXPECT_TRUE(stagingIsEmpty());
        }
    }

    // The plain package of her own application: for a user who is no administrator root puts
    // its application in the old one's place itself, owned like it, and the installer never runs.
    annIsAdministrator = false;
    // Accepted, and yet the note of the installer must be absent: for this user root unpacks and
    // places the application itself. The old one goes to her trash, and nothing passes through the
    // system's folder.
    const UpdaterXPCService::Outcome plain = runWith({"plain", plainInfo, distribution({})});
    ASSERT_FALSE(plain) << plain->message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/installer-arguments"))) << "the installer ran";
    EXPECT_EQ(versionOf(old), QStringLiteral("2.0"));
    EXPECT_EQ(statOf(old + QStringLiteral("/Contents/Info.plist")).st_uid, Ann);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Applications/Foo.app")));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.Trash/Foo.app")));
    EXPECT_EQ(versionOf(others), QStringLiteral("1.0"));
    EXPECT_TRUE(stagingIsEmpty());
    // An administrator who authenticates has it handed to the installer.
    annIsAdministrator = true;
    // The same package again, with only the flag changed. That the installer ran this time shows
    // that the earlier note was absent because of the user and not because of the package.
    ASSERT_FALSE(runWith({"plain", plainInfo, distribution({})}));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/installer-arguments")));
}

// Brings the same bundle by three roads and compares the judgement. It guards against one road
// growing rules of its own: a difference has to be written into the table as such.
TEST_F(ArchiveUpdateTest, EveryRoadJudgesTheBundleItStagedByTheSameRules)
{
    // Ann's own application, which she may replace without an administrator: the bundle, the
    // package and the archive each bring her the bundle of a row, and root judges it the same
    // way on each, but for the release order, which is the package's and the archive's only.
    annIsAdministrator = false;
    options.installerProgram = QStringLiteral(PURGO_HELPER_TOOLS_DIR) + QStringLiteral("/purgo-pkgtool");
    const QString userApps = home + QStringLiteral("/Applications");
    const QString mine = userApps + QStringLiteral("/Mine.app");
    // The values index the refusals of a row and the names used in the trace. The three lists must
    // keep the same order.
    enum class Road { bundle, package, archive };
    const QString another = QStringLiteral("the update is another application");
    const QString older = QStringLiteral("the update is older than the installed application");
    struct Row
    {
        const char *name;
        QByteArray identifier; ///< of the bundle brought
        QByteArray version;    ///< the installed one is 5
        /// After "request refused: " on the bundle's, the package's and the archive's road; empty: taken.
        QString refusal[3];
    };
    // The installed version is 5. An update with version 4 is taken as a bundle and refused on the
    // other two roads. An application with another identifier is refused on all three, only with a
    // different message for the package.
    const std::vector<Row> rows = {
        {"a later version", "com.ann.mine", "6", {{}, {}, {}}},
        // The package's listing names the application it writes: root reads that one's records
        // before any payload is unpacked.
        {"another application", "com.other.app", "6", {another, QStringLiteral("the package's Mine.app is another application"), another}},
        {"an earlier version", "com.ann.mine", "4", {{}, older, older}},
    };
    for (const Row &row : rows) {
        for (const Road road : {Road::bundle, Road::package, Road::archive}) {
            const char *const roadNames[] = {"bundle", "package", "archive"};
            SCOPED_TRACE(std::string(row.name) + " by the " + roadNames[int(road)]);
            // Downloads is removed as a whole, so a file of one road cannot be picked up by the
            // next. It is made again by root, and each road then gives ann the file it writes.
            for (const QString &path : {userApps, home + QStringLiteral("/.Trash"), home + QStringLiteral("/Downloads"),
                                        root + QStringLiteral("/Applications/Mine.app")})
                QDir(path).removeRecursively();
            QDir().mkpath(home + QStringLiteral("/Downloads"));
            makeApp(mine, QStringLiteral("com.ann.mine"), QStringLiteral("5"), Ann);
            chownTree(userApps, Ann);

            // The same members feed the package's payload and the zip. The bundle road builds its
            // folder with makeApp from the same identifier and version.
            const QList<test::ArchiveMember> members = test::appMembers("./", "Mine", row.identifier, row.version);
            Install install;
            if (road == Road::bundle) {
                const QString update = home + QStringLiteral("/Downloads/Mine.app");
                makeApp(update, QString::fromLatin1(row.identifier), QString::fromLatin1(row.version), Ann);
                install = request(mine, update);
            } else if (road == Road::package) {
                const QString payload = root + QStringLiteral("/payload.cpio.gz");
                QFile::remove(payload);
                ASSERT_TRUE(test::writeArchive(payload, test::ArchiveFormat::cpioGz, members));
                const QString pkg = home + QStringLiteral("/Downloads/Update.pkg");
                // The PackageInfo claims ann's identifier whatever the payload holds. In the row
                // with another application the claim is false, and only the records inside the
                // payload show it.
                ASSERT_TRUE(test::writeArchive(
                    pkg, test::ArchiveFormat::xar,
                    {test::ArchiveMember::file("Distribution", "<choice><bundle path=\"Applications/Mine.app\"/></choice>"),
                     test::ArchiveMember::folder("update.pkg/"),
                     test::ArchiveMember::file("update.pkg/PackageInfo",
                                               "<pkg-info install-location=\"/Applications\"><bundle path=\"./Mine.app\" id=\"com.ann.mine\"/></pkg-info>"),
                     test::ArchiveMember::file("update.pkg/Payload", test::readFile(payload))}));
                chownTree(pkg, Ann);
                install = request(mine, pkg);
            } else {
                const QString archive = home + QStringLiteral("/Downloads/Mine.zip");
                ASSERT_TRUE(test::writeArchive(archive, test::ArchiveFormat::zip, members));
                chownTree(archive, Ann);
                // No signatures are needed, since ann may replace her own application and it has
                // no key. What remains to be judged is the bundle itself.
                install = archiveRequest(mine, archive, ArchiveSignatures{});
            }

            const UpdaterXPCService::Outcome outcome = run(install);
            const QString &refusal = row.refusal[int(road)];
            if (refusal.isEmpty()) {
                ASSERT_FALSE(outcome) << outcome->message.toStdString();
                EXPECT_EQ(versionOf(mine), QString::fromLatin1(row.version));
                EXPECT_EQ(statOf(mine + QStringLiteral("/Contents/Info.plist")).st_uid, Ann);
            } else {
                ASSERT_TRUE(outcome);
                EXPECT_EQ(outcome->message, QStringLiteral("request refused: ") + refusal);
                EXPECT_EQ(versionOf(mine), QStringLiteral("5"));
            }
            // The package names the system's folder as its location, but the update belongs in
            // ann's. No road may leave a copy behind there.
            EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Applications/Mine.app")));
            EXPECT_TRUE(stagingIsEmpty());
        }
    }
}
