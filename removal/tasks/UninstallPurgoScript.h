#pragma once

#include "removal/tasks/TrashScripts.h"

#include <optional>

namespace purgo {

/// The program's own removal: quits the program and its menu-bar helper, removes the privileged
/// update helper (launch daemon and tool), moves the bundle and the service files of both
/// bundle identifiers to the Trash, and ends the preferences cache daemon.
class UninstallPurgoScript : public MoveToTrashUsingShellBashScript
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

    [[nodiscard]] const QStringList &appPaths() const { return m_appPaths; }
    [[nodiscard]] QString buildScript() const override;

    /// The paths to move to the Trash for `identity`, in order.
    [[nodiscard]] static QStringList pathsFor(const Identity &identity);
    /// The first item named `name` `depth` levels below `folder` (depth 1: its own entries), in
    /// listing order; symbolic links to folders are not entered.
    [[nodiscard]] static std::optional<QString> findNamedItem(const QString &folder, int depth,
                                                              const QString &name);

private:
    QStringList m_appPaths; // each path once, in insertion order
};

} // namespace purgo
