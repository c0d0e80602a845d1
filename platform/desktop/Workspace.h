#pragma once

#include "platform/Error.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace purgo::platform {

/// What the desktop does with addresses and applications.
///
/// `openURL` hands http, https and mailto addresses to the desktop (the user's browser or mail
/// program, through QDesktopServices); every other scheme (an App Store page, a settings pane)
/// has nothing to open it here: the call answers false and logs the address.
///
/// `launchApplication` starts the executable that a bundle's Info dictionary names, as a process
/// of its own (detached), by its path with the given argument vector; nothing is run through a
/// shell.
///
///     if (!platform::Workspace::openURL(QUrl(QStringLiteral("https://example.org"))))
///         showNoBrowserHint();
class Workspace final
{
public:
    Workspace() = delete;

    /// True when the desktop accepted the address.
    [[nodiscard]] static bool openURL(const QUrl &url);

    /// Asks the desktop's file manager to open the information window of the file at `path`
    /// (FileManager1 "ShowItemProperties"). False when the request could not be sent or the
    /// path is empty.
    static bool showInfo(const QString &path);

    /// Starts the application bundle at `bundleUrl` (a file URL) with `arguments` (each one
    /// argument of the program, as given). The process id, or NotFound (no bundle, or no
    /// executable file named by it), InvalidData (not a file URL) or ProcessFailed (it could not
    /// be started).
    [[nodiscard]] static Result<qint64> launchApplication(const QUrl &bundleUrl, const QStringList &arguments = {});

    /// Opens the file at `path` with the application bundle at `bundlePath`: when that program
    /// runs (it listens through `DocumentOpenServer` for its identifier, as a process of this
    /// user) the path is handed to it; otherwise its executable is started with the path as its
    /// one argument. A program that took the connection but did not confirm the path in time
    /// still runs: no second copy is started, and the call answers false. `activate` is the
    /// caller's wish to bring it to the front; on this desktop the receiving program decides.
    /// False when neither worked.
    static bool openFile(const QString &path, const QString &bundlePath, bool activate);
};

} // namespace purgo::platform
