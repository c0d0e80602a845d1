#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace purgo {

/// What `osascript` does here: there is no AppleScript, Finder or System Events on this system,
/// so the statements that the program's own scripts send are carried out directly:
///
/// - Finder: "set posixFile to "<path>" as POSIX file", "set fItem to item posixFile",
///   "set locked of fItem to false" (clears the immutable flag where allowed), the list
///   "filesToDelete" and "delete filesToDelete" (each item moved to its Trash);
/// - System Events: "make login item at end with properties {path:param, hidden:false}" and
///   "delete login item param" (the user's login-items list,
///   "~/Library/Preferences/com.apple.loginitems.plist");
/// - "quit application "<bundle path>"": the processes of the user whose home folder this is (its
///   owner) whose program lies inside that bundle get SIGTERM; other users' processes are left;
/// - "tell", "end tell", "activate", "with timeout", "end timeout", "set param to …": bookkeeping.
///
/// Any other statement (revealing or opening in Finder, System Preferences panes, "do shell
/// script", Notes) fails with error -1708 "… is not available on this system". Inside a
/// "try" block an error is written as the script's handler logs it ("TQERROR;1;<number>",
/// the message, "TQERROREND", on standard error) and the script goes on after "end try";
/// outside one it ends the script with exit status 1.
class AppleScriptStandIn final
{
public:
    struct Outcome
    {
        QByteArray standardError;
        int exitStatus = 0;
    };

    AppleScriptStandIn() = delete;

    [[nodiscard]] static Outcome run(const QString &source);

    static constexpr int NotAvailableError = -1708;

    /// An AppleScript string literal's text; nothing when `text` is not exactly one literal.
    [[nodiscard]] static std::optional<QString> parseStringLiteral(const QString &text);
};

} // namespace purgo
