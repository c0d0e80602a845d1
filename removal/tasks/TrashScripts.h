#pragma once

#include "platform/FileSystem.h"
#include "removal/tasks/BashScript.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace purgo {

/// Moves paths to the Trash with a shell function that names duplicates as Finder does
/// ("Report 2.pdf", "Data.bundle 1"). Runs with administrator rights; items go to the user's
/// own Trash (or the volume's ".Trashes/<the user's id>") also when the script runs as root.
class MoveToTrashUsingShellBashScript : public BashScript
{
public:
    explicit MoveToTrashUsingShellBashScript(QStringList paths);

    [[nodiscard]] const QString &contents() const { return m_contents; }
    [[nodiscard]] const QStringList &paths() const { return m_paths; }
    void setAllowBackgroundBuild(bool value) { m_allowBackgroundBuild = value; }

    [[nodiscard]] bool requireAdminPrivileges() const override { return true; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return m_allowBackgroundBuild; }
    /// `contents`, a line feed, then "\nmovetotrash <path>" for each path.
    [[nodiscard]] QString buildScript() const override;

    /// The 50-line function text for the Trash folder `trashPath` and the user id `uid`.
    [[nodiscard]] static QString functionText(const QString &trashPath, quint32 uid);

protected:
    /// The text that buildScript() returns for this object's own contents and paths.
    [[nodiscard]] QString movingText() const;

private:
    QString m_contents;
    QStringList m_paths;
    bool m_allowBackgroundBuild = true;
};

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
/// lead root anywhere else. Stands in for `RemovePermanentlyBashScript` and
/// `MoveToTrashUsingShellBashScript`, whose paths root would follow. An item that did not go is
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
