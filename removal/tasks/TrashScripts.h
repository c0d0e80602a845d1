#pragma once

#include "removal/tasks/BashScript.h"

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

} // namespace purgo
