#include "foundation/guard/SecurityAndPrivacyAccessManager.h"
#include "foundation/guard/ShellInfo.h"

#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace purgo;
using platform::SystemRoot;

namespace {

TEST(PrivacyAccessTest, ProbeFolderDependsOnSystemVersion)
{
    const QString home = QStringLiteral("/r/Users/ann");
    EXPECT_EQ(SecurityAndPrivacyAccessManager::probeFolderFor(home, QVersionNumber(13, 4)), home + "/Library/Mail");
    EXPECT_EQ(SecurityAndPrivacyAccessManager::probeFolderFor(home, QVersionNumber(14, 1)), home + "/Library/Mail");
    EXPECT_EQ(SecurityAndPrivacyAccessManager::probeFolderFor(home, QVersionNumber(13, 3, 1)), home + "/Library/Safari");
    EXPECT_EQ(SecurityAndPrivacyAccessManager::probeFolderFor(home, QVersionNumber()), home + "/Library/Mail");
}

TEST(PrivacyAccessTest, FullDiskAccessOnADemoTree)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("Users/ann"));
    const QString mail = home + QStringLiteral("/Library/Mail");
    SystemRoot::set(dir.path(), home);
    test::writeFile(dir.filePath(QStringLiteral("System/Library/CoreServices/SystemVersion.plist")),
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ProductVersion</key>"
                    "<string>14.2.1</string></dict></plist>");
    EXPECT_EQ(SecurityAndPrivacyAccessManager::systemVersion(), QVersionNumber(14, 2, 1));

    const QVersionNumber version(14, 2);
    EXPECT_FALSE(SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(mail, version)) << "missing folder";
    QDir().mkpath(mail);
    EXPECT_FALSE(SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(mail, version)) << "empty folder";
    test::writeFile(mail + QStringLiteral("/V10/MailData/Envelope Index"), "x");
    EXPECT_TRUE(SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(mail, version));
    // Before 10.14 there is nothing to test.
    EXPECT_TRUE(SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(dir.filePath("none"), QVersionNumber(10, 13)));

    // An unreadable folder means no access.
    if (test::isRoot()) {
        // Let the unprivileged user reach the folder, so that only its own mode decides.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        for (const QString &folder : {dir.path(), dir.filePath("Users"), home, home + "/Library", mail,
                                      mail + "/V10", mail + "/V10/MailData"})
            QFile::setPermissions(folder, open);
        const int readable = test::runUnprivileged([&] {
            return SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(mail, version);
        });
        if (readable < 0)
            GTEST_SKIP() << "cannot drop privileges to test an unreadable folder";
        EXPECT_EQ(readable, 0) << "a readable folder gives access to anyone";
        QFile::setPermissions(mail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(test::runUnprivileged([&] {
                      return !SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(mail, version);
                  }),
                  0);
    } else {
        QFile::setPermissions(mail, QFile::WriteOwner);
        EXPECT_FALSE(SecurityAndPrivacyAccessManager::isFullDiskAccessGranted(mail, version));
        QFile::setPermissions(mail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    SystemRoot::reset();
}

TEST(PrivacyAccessTest, AutomationProbe)
{
    using Outcome = SecurityAndPrivacyAccessManager::ScriptOutcome;
    QString seenSource;
    const auto runner = [&](Outcome outcome) {
        return [&seenSource, outcome](const QString &source) {
            seenSource = source;
            return outcome;
        };
    };
    const struct
    {
        const char *name;
        Outcome outcome;
        bool granted;
    } cases[] = {
        {"ran", {true, std::nullopt}, true},
        {"refused", {true, QVariantMap{{"NSAppleScriptErrorNumber", -1743}}}, false},
        {"refused as a wide number", {true, QVariantMap{{"NSAppleScriptErrorNumber", qint64(-1743)}}}, false},
        {"other error", {true, QVariantMap{{"NSAppleScriptErrorNumber", -600}}}, true},
        {"number as text", {true, QVariantMap{{"NSAppleScriptErrorNumber", QStringLiteral("-1743")}}}, true},
        {"no number", {true, QVariantMap{{"NSAppleScriptErrorMessage", QStringLiteral("x")}}}, true},
        {"script not made", {false, std::nullopt}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SecurityAndPrivacyAccessManager::isAutomationAccessGranted(runner(c.outcome)), c.granted);
    }
    EXPECT_EQ(seenSource, QStringLiteral("tell application \"Finder\"\nset trash_object to trash\nend tell"));
    // Without a script runner (no AppleScript here) the answer is yes.
    EXPECT_TRUE(SecurityAndPrivacyAccessManager::isAutomationAccessGranted(SecurityAndPrivacyAccessManager::ScriptRunner()));
}

TEST(PrivacyAccessTest, PaneAddresses)
{
    EXPECT_EQ(SecurityAndPrivacyAccessManager::privacyPaneURL(SecuryAndPrivacyPermissionType::fullDisk).toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
    EXPECT_EQ(SecurityAndPrivacyAccessManager::privacyPaneURL(SecuryAndPrivacyPermissionType::automation).toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"));
}

TEST(ShellInfoTest, RunsRequestsAndReturnsOutputAsPrinted)
{
    const auto arch = TQCommonShellInfoRequest::makeRequestWithType(0);
    ASSERT_TRUE(arch.has_value());
    EXPECT_TRUE(arch->endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(arch->trimmed().isEmpty());
    EXPECT_EQ(TQCommonShellInfoRequest::commandForType(1),
              QStringLiteral("security authorizationdb read system.login.console"));
    // Here the command does not exist: the shell's complaint is the answer.
    const auto authorization = TQCommonShellInfoRequest::makeRequestWithType(1);
    ASSERT_TRUE(authorization.has_value());
    EXPECT_FALSE(authorization->isEmpty());
    EXPECT_EQ(TQCommonShellInfoRequest::makeRequestWithType(2), std::nullopt);
    EXPECT_EQ(TQCommonShellInfoRequest::makeRequestWithType(-1), std::nullopt);

    EXPECT_EQ(TQCommonShellInfoRequest::makeRequestWithShellCommand(QStringLiteral("echo out; echo err >&2; exit 3")),
              QStringLiteral("out\nerr\n"));
    EXPECT_EQ(TQCommonShellInfoRequest::makeRequestWithShellCommand(QStringLiteral("echo only-error >&2")),
              QStringLiteral("only-error\n"));
    EXPECT_EQ(TQLiteShellManagerImpl().runShellCommand(QStringLiteral("printf 'caf\\xc3\\xa9'")), QStringLiteral("café"));
    EXPECT_EQ(runShellCommand(QStringLiteral("printf '\\xff\\xfe'")), std::nullopt) << "not UTF-8";
}

TEST(UserDescriptionTest, TellsGroupMembership)
{
    const passwd *user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const QString name = QString::fromLocal8Bit(user->pw_name);
    const group *primary = getgrgid(user->pw_gid);
    ASSERT_NE(primary, nullptr);
    const QString primaryName = QString::fromLocal8Bit(primary->gr_name);
    EXPECT_EQ(TQUserDescription::userDescription(primaryName), name + QStringLiteral(" is ") + primaryName);

    // A group the user is not in, if the system has one.
    setgrent();
    std::optional<QString> other;
    while (const group *g = getgrent()) {
        bool member = g->gr_gid == user->pw_gid;
        for (char **m = g->gr_mem; !member && m && *m; ++m)
            member = std::strcmp(*m, user->pw_name) == 0;
        if (!member) {
            other = QString::fromLocal8Bit(g->gr_name);
            break;
        }
    }
    endgrent();
    if (other) {
        EXPECT_EQ(TQUserDescription::userDescription(*other), name + QStringLiteral(" is not ") + *other);
    }
    EXPECT_EQ(TQUserDescription::userDescription(QStringLiteral("no-such-group-xyz")), std::nullopt);
    // "admin" may or may not exist here; either way the form holds.
    if (const auto admin = TQUserDescription::userDescription()) {
        EXPECT_TRUE(admin->startsWith(name + QStringLiteral(" is ")) && admin->endsWith(QStringLiteral("admin")));
    }
}

} // namespace
