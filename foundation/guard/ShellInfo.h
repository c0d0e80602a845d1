#pragma once

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// Runs one command text with "/bin/zsh -c" and returns what it printed on standard output and
/// standard error together (one pipe, in the order written), decoded as UTF-8; nothing when the
/// shell cannot start or the output is not UTF-8. The exit status is not looked at.
///
/// The text is run by the shell as it stands: pass only fixed commands of the program, never
/// text from outside.
[[nodiscard]] std::optional<QString> runShellCommand(const QString &command);

/// Something that runs a shell command and returns its output.
class TQLiteShellManager
{
public:
    virtual ~TQLiteShellManager() = default;
    [[nodiscard]] virtual std::optional<QString> runShellCommand(const QString &command) const = 0;
};

class TQLiteShellManagerImpl final : public TQLiteShellManager
{
public:
    [[nodiscard]] std::optional<QString> runShellCommand(const QString &command) const override
    {
        return purgo::runShellCommand(command);
    }
};

/// The fixed information requests.
enum class TQCommonShellInfoRequestType : int {
    machineArchitecture = 0,       ///< "uname -m"
    loginConsoleAuthorization = 1, ///< "security authorizationdb read system.login.console"
};

class TQCommonShellInfoRequest final
{
public:
    /// The command of a request's raw value; nothing for a value outside the table.
    [[nodiscard]] static std::optional<QString> commandForType(int rawValue);
    /// Runs the request's command; nothing for an unknown raw value.
    [[nodiscard]] static std::optional<QString> makeRequestWithType(int rawValue);
    [[nodiscard]] static std::optional<QString> makeRequestWithShellCommand(const QString &command);
};

/// One line telling whether the current user belongs to the administrators group "admin".
class TQUserDescription final
{
public:
    /// "<user> is admin" or "<user> is not admin"; nothing (logged) when the user or the group
    /// cannot be found.
    [[nodiscard]] static std::optional<QString> userDescription();
    /// The same for any group name.
    [[nodiscard]] static std::optional<QString> userDescription(const QString &groupName);
};

} // namespace purgo
