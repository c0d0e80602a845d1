#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

#include <optional>

namespace purgo::platform {

/// Starts shell scripts in the background, as the program's launch AppleScript does on macOS.
///
/// A script runs with "/bin/bash <script>" in a session of its own; its standard output and
/// standard error go to the output file (made anew, never through a symbolic link), its standard
/// input is empty. The call returns the id of the started process at once; the process is
/// reaped by a thread of ours, so it leaves the process table when it ends, and its exit status
/// can then be taken once.
///
/// With administrator rights, the script's bytes are read here and sent to a one-shot root side
/// ("purgo-root-runner --one-shot", see AdminRunner) through its standard input; the root side
/// runs its own copy. The call waits until the root side is up (the user granted the rights)
/// and fails when it never comes up (the rights were refused). The root side's output is copied
/// into the output file by a thread of ours before the process is reaped. The returned id is
/// that of the elevation program, which lives as long as the script.
///
/// `osascript` inside a script is our AppleScript stand-in (`purgo-osascript` beside the
/// executable), made available to the script as a shell function; so is `defaults`
/// (`purgo-defaults`).
class ScriptLauncher final
{
public:
    ScriptLauncher() = delete;

    struct Request
    {
        QString scriptPath;
        bool admin = false;
        /// The text of the administrator prompt (the system's own dialog shows its text here).
        QString prompt;
        QString outputPath = QStringLiteral("/dev/null");
    };

    [[nodiscard]] static Result<qint32> launch(const Request &request);

    /// The exit status of a process started here once it has ended and was reaped (as $? would
    /// show it); nothing before that or for ids not started here. Each status is handed out once.
    [[nodiscard]] static std::optional<int> takeExitStatus(qint32 pid);
    /// Whether a process started here still runs: true until it is reaped, false once it was
    /// and its status waits to be taken, nothing for an id not started here (or whose status
    /// was taken). Unlike the process table, never confused by another process that got the id.
    [[nodiscard]] static std::optional<bool> isRunning(qint32 pid);

    /// The AppleScript stand-in program; empty when there is none.
    [[nodiscard]] static QString appleScriptStandInPath();
    static void setAppleScriptStandInPath(const QString &path);

    /// "BASH_FUNC_osascript%%=…": the environment entry that makes `osascript` run the stand-in;
    /// empty without a stand-in.
    [[nodiscard]] static QByteArray osascriptFunctionEntry(const QString &standInPath);

    /// The stand-in of the preferences tool `defaults` (`purgo-defaults` beside the executable),
    /// given to scripts as a shell function as `osascript` is; empty when there is none.
    [[nodiscard]] static QString defaultsStandInPath();
    static void setDefaultsStandInPath(const QString &path);
    /// "BASH_FUNC_defaults%%=…"; empty without a stand-in.
    [[nodiscard]] static QByteArray defaultsFunctionEntry(const QString &standInPath);

    /// The launchd tool that "/bin/launchctl" stands for here (`purgo-launchctl` beside the
    /// executable), found as the preferences tool is; empty when there is none. Callers run it
    /// by this absolute path, never by a name looked up on the search path.
    [[nodiscard]] static QString launchctlToolPath();
    static void setLaunchctlToolPath(const QString &path);
};

} // namespace purgo::platform
