#pragma once

#include "foundation/base/MacOSVersion.h"

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The standard folders of the logged-in user, physical (resolved through SystemRoot), worked
/// out once at creation, and the Trash and Time Machine backup-folder tests.
///
/// Thread-safe: the shared instance is created once and never changes.
///
///     const PathsGenerator &paths = PathsGenerator::GetInstance();
///     QString library = paths.buildUserLibraryDirectory();
class PathsGenerator final
{
public:
    /// Reads the home folder and user name from SystemRoot now (tests make their own).
    PathsGenerator();

    [[nodiscard]] static const PathsGenerator &GetInstance();

    [[nodiscard]] const QString &getHomeDirectory() const { return m_sHomeDirectory; }
    /// "~/.Trash".
    [[nodiscard]] const QString &buildTrashDirectory() const { return m_sUserTrashDirectory; }
    /// "/Applications" under the system root.
    [[nodiscard]] const QString &buildSystemApplicationsDirectory() const { return m_sSystemApplicationsDirectory; }
    [[nodiscard]] const QString &buildUserApplicationsDirectory() const { return m_sUserApplicationDirectory; }
    [[nodiscard]] const QString &buildUserDownloadsDirectory() const { return m_sUserDownloadsDirectory; }
    [[nodiscard]] const QString &buildUserLibraryDirectory() const { return m_sUserLibraryDirectory; }
    [[nodiscard]] const QString &buildUserApplicationSupportDirectory() const { return m_sUserApplicationSupportDirectory; }
    [[nodiscard]] const QString &buildUserPreferencePanesDirectory() const { return m_sUserPreferencePanesDirectory; }
    /// "/Library" under the system root.
    [[nodiscard]] const QString &buildSystemLibraryDirectory() const { return m_sSystemLibraryDirectory; }
    /// The operating-system version file "/System/Library/CoreServices/SystemVersion.plist".
    [[nodiscard]] const QString &buildSystemVersionFilePath() const { return m_sSystemVersionFile; }
    [[nodiscard]] const QString &userName() const { return _userName; }

    /// True when `path` lies below the Trash folder (the Trash folder itself is not "in" it);
    /// compared by whole path components.
    [[nodiscard]] bool pathInTrash(const std::optional<QString> &path) const;

    /// The user's Application Support folder followed by `bundleIdentifier`. Nothing when the
    /// identifier is empty or is not one file name ("/" inside, "." or "..").
    [[nodiscard]] std::optional<QString>
    buildApplicationFolderPathInApplicationSupportWithBundleID(const QString &bundleIdentifier) const;
    /// The same for the running program's own bundle identifier.
    [[nodiscard]] std::optional<QString> buildApplicationFolderPathInApplicationSupport() const;
    /// The same for the main application's bundle identifier, so that the helper programs reach
    /// the main application's folder.
    [[nodiscard]] std::optional<QString> buildMainAppFolderPathInApplicationSupport() const;
    /// The running program's folder (above) followed by `name`, created with its intermediate
    /// folders (errors ignored). Nothing when there is no program folder or `name` would lead
    /// outside it.
    [[nodiscard]] std::optional<QString> buildFolderInApplicationSupportWithName(const QString &name) const;

    /// "~/x" becomes the home folder followed by "x"; any other path (a lone "~", "~bob/x")
    /// stays unchanged.
    [[nodiscard]] QString expandTildeInPath(const QString &path) const;

    /// A Time Machine backup folder: a name containing ".timemachine", the folder
    /// "Backups.backupdb", or a ".previous"/".backupdb" folder that carries a backup extended
    /// attribute. Symbolic links are not followed.
    [[nodiscard]] static bool isBackupDirectory(const QString &path);
    /// `path` or one of its ancestors is a backup folder (only asked while the path holds
    /// "previous", "backupdb" or ".timemachine").
    [[nodiscard]] static bool isBackupDirectoryOrInBackupDirectory(const QString &path);

    /// The main application's bundle identifier.
    [[nodiscard]] static QString mainAppBundleIdentifier();

private:
    QString m_sHomeDirectory;
    QString m_sUserApplicationDirectory;
    QString m_sUserDownloadsDirectory;
    QString m_sUserLibraryDirectory;
    QString m_sUserTrashDirectory;
    QString m_sUserApplicationSupportDirectory;
    QString m_sUserPreferencePanesDirectory;
    QString m_sSystemApplicationsDirectory;
    QString m_sSystemLibraryDirectory;
    QString m_sSystemVersionFile;
    QString _userName;
};

} // namespace purgo
