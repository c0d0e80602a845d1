#pragma once

#include "platform/FileSystem.h"
#include "engine/removal-tasks/BashScript.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace purgo {

/// Asks Finder, in AppleScript, to unlock and delete the paths (with the user's rights).
class MoveToTrashUsingFinderBashScript : public BashScript
{
public:
    /// Items per "delete" command.
    static constexpr int BlockSize = 10000;

    explicit MoveToTrashUsingFinderBashScript(QStringList paths) : m_paths(std::move(paths)) {}

    [[nodiscard]] bool requireAdminPrivileges() const override { return false; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    [[nodiscard]] QString buildScript() const override;

private:
    QStringList m_paths;
};

/// Clears the immutable flags and deletes the paths with "rm -rf" (administrator rights).
class RemovePermanentlyBashScript : public BashScript
{
public:
    explicit RemovePermanentlyBashScript(QStringList paths) : m_paths(std::move(paths)) {}

    [[nodiscard]] bool requireAdminPrivileges() const override { return true; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    [[nodiscard]] QString buildScript() const override;

private:
    QStringList m_paths;
};

/// Deletes prepared items, or moves them to the Trash, with administrator rights, through the
/// root side's built-in request for prepared items (platform/AdminRunner.h): root walks each
/// path from "/" without following links, acts only when the item is still the prepared file,
/// and acts by descriptor, so that a parent folder swapped for a link after preparation cannot
/// lead root anywhere else. Stands in for `RemovePermanentlyBashScript`, whose paths root would
/// follow, and for a shell function moving paths to the Trash as root. An item that did not go is
/// reported in the output as an error block whose first message line is its path as hex
/// (`platform::PreparedItemsRequest::pathOfReport`).
class PreparedItemsBashScript : public BashScript
{
public:
    /// Deletes `items`.
    [[nodiscard]] static std::shared_ptr<PreparedItemsBashScript> removing(QList<platform::PreparedItem> items);
    /// Moves `items` into the Trash folder the shell function would choose for each
    /// (`trashFolderFor`), for the Trash's owner.
    [[nodiscard]] static std::shared_ptr<PreparedItemsBashScript> movingToTrash(QList<platform::PreparedItem> items);

    [[nodiscard]] const QList<platform::PreparedItem> &items() const { return m_items; }
    [[nodiscard]] bool isToTrash() const { return m_toTrash; }

    [[nodiscard]] bool requireAdminPrivileges() const override { return true; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    /// Calls of the root side, at most `PreparedItemsRequest::ItemsPerCall` items each; exits
    /// with 1 when an item did not go or the root side cannot be trusted.
    [[nodiscard]] QString buildScript() const override;
    /// The calls alone, for a script that goes on after them: each sets "status" to 1 when an
    /// item did not go; a root side that cannot be trusted ends the script at once (status 1).
    [[nodiscard]] QString callLines() const;
    /// The items of `paths` that are there now, each with its physical path and its identity,
    /// each once; missing ones are left out.
    [[nodiscard]] static QList<platform::PreparedItem> prepare(const QStringList &paths);

    /// The folder the move-to-Trash function uses for `path`: the volume's ".Trashes/<uid>"
    /// for an item under the volumes folder (unless that volume's entry links to "/"), else
    /// `homeTrash`.
    [[nodiscard]] static QString trashFolderFor(const QString &path, const QString &homeTrash, quint32 uid);

    /// `path` with the links of its parent folders resolved as this user sees them now
    /// (unchanged when they cannot be resolved): the root side follows no link at all, and what
    /// it acts on is checked against the prepared identity in any case. Callers hand items over
    /// in this form, taken when they prepare them (the script sends them as they are).
    [[nodiscard]] static QString physicalPath(const QString &path);

    PreparedItemsBashScript(bool toTrash, QList<platform::PreparedItem> items);

private:
    bool m_toTrash;
    QList<platform::PreparedItem> m_items;
    QString m_homeTrash;
    quint32 m_owner;
};

} // namespace purgo
