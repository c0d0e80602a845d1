#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace purgo {

/// The program's well-known folders, fixed when the single instance is made. Nothing is
/// created on disk and nothing is tested for existence; whoever writes into a folder creates it.
/// Read-only after creation, so any thread may read it.
class TQPathsManager final
{
public:
    /// The process-wide instance, made on first use from the main bundle and the system root.
    [[nodiscard]] static const TQPathsManager &shared();

    /// A manager for an explicit home folder, Library folder and program identifier (tests).
    TQPathsManager(QString home, QString libraryFolder, const QString &identifier);

    /// The program's identifier: the bundle identifier, else the bundle name, else
    /// "UnknownBundleId".
    [[nodiscard]] static QString programIdentifier(const QVariantMap &info);

    [[nodiscard]] const QString &homeURL() const { return m_homeURL; }
    /// "<home>/Library/Mobile Documents".
    [[nodiscard]] const QString &mobileDataPath() const { return m_mobileDataPath; }
    /// "<home>/Library/Application Support/<identifier>".
    [[nodiscard]] const QString &applicationFolderPathInApplicationSupport() const
    {
        return m_applicationFolderPathInApplicationSupport;
    }
    /// "<Library>/Logs" when the Library folder's path contains the identifier (a container),
    /// else "<Library>/<identifier>/Logs".
    [[nodiscard]] const QString &applicationSafeLogsFolder() const { return m_applicationSafeLogsFolder; }
    [[nodiscard]] const QString &systemDownloadsFolder() const { return m_systemDownloadsFolder; }
    [[nodiscard]] const QString &systemDesktopFolder() const { return m_systemDesktopFolder; }
    [[nodiscard]] const QString &systemDocumentsFolder() const { return m_systemDocumentsFolder; }

    /// True when the path or a folder above it is hidden: its name starts with "." or the file
    /// system marks it hidden. "~" is expanded; an empty path and the root are not hidden.
    [[nodiscard]] static bool isHiddenPath(const QString &path);

private:
    QString m_homeURL;
    QString m_mobileDataPath;
    QString m_applicationFolderPathInApplicationSupport;
    QString m_applicationSafeLogsFolder;
    QString m_systemDownloadsFolder;
    QString m_systemDesktopFolder;
    QString m_systemDocumentsFolder;
};

} // namespace purgo
