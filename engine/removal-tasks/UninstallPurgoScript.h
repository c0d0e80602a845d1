#pragma once

#include "engine/removal-tasks/TrashScripts.h"

#include <optional>

namespace purgo {

/// The program's own removal: quits the program and its menu-bar helper, removes the privileged
/// update helper (launch daemon and tool), moves the bundle and the service files of both
/// bundle identifiers to the Trash, and ends the preferences cache daemon.
///
/// It runs with administrator rights, and root acts on every file through the root side's
/// request for prepared items (`PreparedItemsBashScript`), like every other root removal: the
/// items are prepared (physical path and identity) when the text is built, walked from "/"
/// without links and moved or removed by descriptor. A Trash that is a link is refused; a Trash
/// that root makes belongs to the user. An item that did not go is reported as an error block
/// (`PreparedItemsRequest`); the text never ends the script, so parts after it still run.
class UninstallPurgoScript : public BashScript
{
public:
    /// Who the program is. The self-uninstaller fills it from the bundle, the watcher settings
    /// and the helper's launch manager.
    struct Identity
    {
        QString bundlePath;                         ///< the running program's bundle
        std::optional<QString> helperApplicationPath;
        QString mainAppBundleID;
        QString helperBundleIdentifier;
    };

    explicit UninstallPurgoScript(const Identity &identity);

    /// The paths to move to the Trash, in order.
    [[nodiscard]] const QStringList &paths() const { return m_paths; }
    [[nodiscard]] const QStringList &appPaths() const { return m_appPaths; }
    [[nodiscard]] bool requireAdminPrivileges() const override { return true; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    [[nodiscard]] QString buildScript() const override;

    /// The paths to move to the Trash for `identity`, in order.
    [[nodiscard]] static QStringList pathsFor(const Identity &identity);
    /// The first item named `name` `depth` levels below `folder` (depth 1: its own entries), in
    /// listing order; symbolic links to folders are not entered.
    [[nodiscard]] static std::optional<QString> findNamedItem(const QString &folder, int depth,
                                                              const QString &name);

private:
    QStringList m_paths;
    QStringList m_appPaths; // each path once, in insertion order
};

} // namespace purgo
