#pragma once

#include "engine/removal-tasks/BashScript.h"
#include "platform/ProcessTable.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace purgo {

/// Joins scripts into one task: each part's text under a numbered header "# script N ".
/// Needs administrator rights as soon as one appended part does.
class CompoundBashScript : public BashScript
{
public:
    CompoundBashScript() = default;

    void append(const BashScriptPtr &script);
    void removeAll();
    [[nodiscard]] bool isEmpty() const { return m_scripts.isEmpty(); }
    void setRequireAdminPrivileges(bool value) { m_requireAdminPrivileges = value; }
    [[nodiscard]] const QList<BashScriptPtr> &scripts() const { return m_scripts; }

    [[nodiscard]] bool requireAdminPrivileges() const override { return m_requireAdminPrivileges; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    /// Builds the parts one at a time, in order, each where its own flag asks (a part that must
    /// be built on the main queue is built inline when this runs on the main thread).
    [[nodiscard]] QString buildScript() const override;

private:
    QList<BashScriptPtr> m_scripts;
    bool m_requireAdminPrivileges = false;
};

/// One running application as the workspace lists it.
struct RunningApplication
{
    std::optional<QString> localizedName;
    qint32 processIdentifier = 0;
    /// The process as the table showed it when listed (its start time and executable tell
    /// whether an id still names it later).
    platform::ProcessInfo process;
};

/// Kills processes by id: "kill -9 " and every id followed by a space.
class PkillBashScript : public BashScript
{
public:
    using RunningApplicationsSource = std::function<QList<RunningApplication>()>;

    /// The ids of the running applications whose name is one of `names` (every instance).
    [[nodiscard]] static std::shared_ptr<PkillBashScript> initWithProcesses(const QStringList &names);
    /// The ids as they are; only decimal numbers are kept (anything else would be shell text).
    [[nodiscard]] static std::shared_ptr<PkillBashScript> initWithPIDs(const QStringList &pids);

    [[nodiscard]] const QStringList &processPIDs() const { return m_processPIDs; }
    [[nodiscard]] bool requireAdminPrivileges() const override { return true; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    [[nodiscard]] QString buildScript() const override;

    /// The running applications: this user's processes inside a bundle by default; tests give
    /// their own list.
    static void setRunningApplicationsSource(RunningApplicationsSource source);

private:
    QStringList m_processPIDs;
};

/// Moves entries back to where they came from, as root: through the root side's built-in
/// restore (`platform::PreparedItemsRequest`), which puts back only items root itself moved to
/// the Trash from there, into the folders it took them from, by descriptor, never replacing an
/// existing item. An entry root did not take stays where it is, reported as an error block.
class MoveUsingShellBashScript : public BashScript
{
public:
    /// One entry of a removal log: where the item is now and where it is to go.
    struct Item
    {
        QString sourcePath;
        QString destPath;
    };

    explicit MoveUsingShellBashScript(QList<Item> items) : m_items(std::move(items)) {}

    [[nodiscard]] bool requireAdminPrivileges() const override { return true; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    [[nodiscard]] QString buildScript() const override;

private:
    QList<Item> m_items;
};

/// Makes the folders that are to hold restored entries: one "mkdir -p" line per destination,
/// for the folder that contains it (missing parents are made, an existing folder is no error).
class DestinationDirectoryCreator : public BashScript
{
public:
    /// The destination paths of the entries, in order (entries that share a folder each give
    /// their own line).
    explicit DestinationDirectoryCreator(QStringList destPaths) : m_destPaths(std::move(destPaths)) {}

    void setRequireAdminPrivileges(bool value) { m_requireAdminPrivileges = value; }
    [[nodiscard]] bool requireAdminPrivileges() const override { return m_requireAdminPrivileges; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return m_allowBackgroundBuild; }
    [[nodiscard]] QString buildScript() const override;

private:
    QStringList m_destPaths;
    bool m_requireAdminPrivileges = true;
    bool m_allowBackgroundBuild = true;
};

/// Copies a file or bundle into place with its attributes; the caller lifts the copy's quarantine.
class MoveFileUsingShellBashScript : public BashScript
{
public:
    MoveFileUsingShellBashScript(QString fromPath, QString toPath)
        : m_fromPath(std::move(fromPath)), m_toPath(std::move(toPath))
    {
    }

    [[nodiscard]] const QString &fromPath() const { return m_fromPath; }
    [[nodiscard]] const QString &toPath() const { return m_toPath; }
    void setAllowBackgroundBuild(bool value) { m_allowBackgroundBuild = value; }

    [[nodiscard]] bool requireAdminPrivileges() const override { return true; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return m_allowBackgroundBuild; }
    [[nodiscard]] QString buildScript() const override;

private:
    QString m_fromPath;
    QString m_toPath;
    bool m_allowBackgroundBuild = true;
};

/// Clears the system and user immutable flags of files.
class UnlockSystemLockedFilesScript : public BashScript
{
public:
    explicit UnlockSystemLockedFilesScript(QStringList paths) : m_paths(std::move(paths)) {}

    [[nodiscard]] bool requireAdminPrivileges() const override { return true; }
    [[nodiscard]] bool allowBackgroundBuild() const override { return true; }
    [[nodiscard]] QString buildScript() const override;

private:
    QStringList m_paths;
};

} // namespace purgo
