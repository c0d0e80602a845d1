#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Games installed by the game store client. Each game lives in a folder of the "steamapps/common"
/// folder of a library; for each, the client puts a launcher application without bundle
/// identifier into the user's applications, whose "Contents/MacOS/run.sh" holds
/// "open steam://run/<app id>". The manager reads the client's bookkeeping files to learn which
/// game folder belongs to which app ID, and answers:
///
/// - the identifier of a launcher (`bundleIdForAppAtPath`): the bundle identifier of the real
///   application in the game folder, "steam_app_<id>" without one, or
///   "steam_app_bundle_not_found_<id>" for an unknown app ID;
/// - the files of that identifier (`enumerateIds`): every entry of the game folder;
/// - the real application of an identifier (`realAppBundlePathForBundleId`).
///
/// The client's files are read on a queue of the scan's own, again at every `rescan`; nothing is
/// written and no command is run. Files are read with a size limit. A library's path is taken as
/// macOS writes it (through the system root), an "installdir" must be one folder name, and a
/// game folder must lie inside its library's "steamapps/common" (after resolving links): any
/// other game folder is not taken.
///
/// Thread-safe: the maps are read and changed under one lock, held only for a copy or one
/// change; callbacks run outside it.
class SteamManager final : public std::enable_shared_from_this<SteamManager>
{
    struct Private
    {
    };

public:
    using IdsVisitor = std::function<void(const QString &identifier, const QSet<QString> &paths)>;

    /// The client's text files are far smaller; a larger one is not read.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    /// The process-wide manager, for the home folder of the paths manager; creating it starts a
    /// rescan.
    [[nodiscard]] static std::shared_ptr<SteamManager> shared();
    /// A manager for `home` (tests); creating it starts a rescan, as the shared one does, unless
    /// `startScan` is false.
    [[nodiscard]] static std::shared_ptr<SteamManager> make(const QString &home, bool startScan = true);
    SteamManager(Private, QString home);

    /// Forgets the identifiers handed out and reads the client's files again, on a new queue;
    /// returns at once. Look-ups use the previous map until the new one is stored.
    void rescan();
    /// The scan itself (the rescan's queue runs it).
    void scanLibraries();
    /// Waits until every started scan has stored its map (tests); false on time-out.
    bool waitForScans(qint64 timeoutMs) const;

    /// The identifier of the application bundle at `path`: its own, or the game's; nothing before
    /// the first scan completed or when the bundle is no launcher of a known kind.
    [[nodiscard]] std::optional<QString> bundleIdForAppAtPath(const QString &path);
    /// The game's real application for a bundle identifier (any letter case) that a look-up
    /// handed out since the last rescan.
    [[nodiscard]] std::optional<QString> realAppBundlePathForBundleId(const QString &bundleId) const;
    /// Calls `visitor` with every identifier handed out since the last rescan and its paths.
    void enumerateIds(const IdsVisitor &visitor) const;

    /// The game folders of the last completed scan (app ID → folder); nothing before the first.
    [[nodiscard]] std::optional<QHash<QString, std::optional<QString>>> appFolders() const;

    /// The app ID of a game folder's "steam_appid.txt": every numeric character of it, in order.
    [[nodiscard]] static QString appIdFromText(const QString &text);
    /// The app ID of a launcher: the rest of the first line of "Contents/MacOS/run.sh" that
    /// begins "open steam://run/", every occurrence of that text removed, untrimmed.
    [[nodiscard]] static std::optional<QString> appIdFromLauncher(const QString &bundlePath);

private:
    using FolderMap = QHash<QString, std::optional<QString>>;

    [[nodiscard]] QString defaultSteamFolder() const;
    /// App ID → library path; nothing when the list is missing or has no "libraryfolders" block.
    [[nodiscard]] std::optional<QHash<QString, QString>> readLibraryFolders() const;
    void scanCommonFolders(const QString &libraryRoot, FolderMap &map) const;
    void applyAppManifest(const QString &appId, const QString &libraryPath, FolderMap &map) const;

    const QString m_home;
    mutable platform::DispatchGroup m_scans;

    mutable std::mutex lock;
    std::optional<FolderMap> appDirURLs;   // Guarded by lock.
    QHash<QString, QString> appBundlePaths; // Guarded by lock.
    QHash<QString, QSet<QString>> paths;    // Guarded by lock.
};

/// The applications list's entry to the game library.
class SteamManagerObjc final
{
public:
    SteamManagerObjc() = delete;
    /// `rescan` of the shared manager.
    static void rescan();
};

} // namespace purgo
