#include "foundation/guard/ShellInfo.h"

#include "foundation/guard/internal/GuardLog.h"
#include "platform/ProcessRunner.h"

#include <QtCore/QStringDecoder>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace purgo {

std::optional<QString> runShellCommand(const QString &command)
{
    // Standard error into the pipe of standard output, which keeps the pieces as they come.
    platform::ProcessOptions options;
    options.onOutputChunk = [](const QByteArray &) {};
    const platform::ProcessResult result =
        platform::ProcessRunner::run(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), command}, options);
    if (result.error)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(result.standardOutput);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> TQCommonShellInfoRequest::commandForType(int rawValue)
{
    switch (rawValue) {
    case int(TQCommonShellInfoRequestType::machineArchitecture):
        return QStringLiteral("uname -m");
    case int(TQCommonShellInfoRequestType::loginConsoleAuthorization):
        return QStringLiteral("security authorizationdb read system.login.console");
    default:
        return std::nullopt;
    }
}

std::optional<QString> TQCommonShellInfoRequest::makeRequestWithType(int rawValue)
{
    const auto command = commandForType(rawValue);
    if (!command)
        return std::nullopt;
    return runShellCommand(*command);
}

std::optional<QString> TQCommonShellInfoRequest::makeRequestWithShellCommand(const QString &command)
{
    return runShellCommand(command);
}

std::optional<QString> TQUserDescription::userDescription()
{
    return userDescription(QStringLiteral("admin"));
}

std::optional<QString> TQUserDescription::userDescription(const QString &groupName)
{
    const uid_t uid = getuid();
    passwd pw{};
    passwd *user = nullptr;
    std::vector<char> userBuffer(16384);
    const int userError = getpwuid_r(uid, &pw, userBuffer.data(), userBuffer.size(), &user);
    if (!user) {
        qCWarning(internal::lcGuard).noquote()
            << QStringLiteral("Failed to get current user: %1")
                   .arg(userError ? QString::fromLocal8Bit(std::strerror(userError))
                                  : QStringLiteral("no entry for user ID %1").arg(uid));
        return std::nullopt;
    }
    const QByteArray userName = user->pw_name;
    const gid_t primaryGroup = user->pw_gid;

    group gr{};
    group *found = nullptr;
    std::vector<char> groupBuffer(65536);
    const QByteArray wanted = groupName.toLocal8Bit();
    const int groupError = getgrnam_r(wanted.constData(), &gr, groupBuffer.data(), groupBuffer.size(), &found);
    if (!found) {
        qCWarning(internal::lcGuard).noquote()
            << QStringLiteral("Failed to get admin group: %1")
                   .arg(groupError ? QString::fromLocal8Bit(std::strerror(groupError))
                                   : QStringLiteral("no group named %1").arg(groupName));
        return std::nullopt;
    }
    bool member = found->gr_gid == primaryGroup;
    for (char **name = found->gr_mem; !member && name && *name; ++name)
        member = userName == *name;

    const QString format = member ? QStringLiteral("%1 is %2") : QStringLiteral("%1 is not %2");
    return format.arg(QString::fromLocal8Bit(userName), QString::fromLocal8Bit(found->gr_name));
}

} // namespace purgo
