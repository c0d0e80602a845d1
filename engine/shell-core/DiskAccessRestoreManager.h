#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <mutex>
#include <optional>

namespace purgo {

/// The one place views and scanners ask whether the program may read a folder, and through which
/// folder access chosen by the user would be saved and restored. The program relies on full disk
/// access and runs in no sandbox, so every access question answers true and saving or restoring
/// does nothing; the key scheme of saved access stays ("access_path:<path>").
///
/// At the start of every rescan the applications list asks `updateIsUserFolderAccessibleCachedValue`,
/// which also schedules one automatic news check 8 seconds later on the main queue.
class DiskAccessRestoreManager final
{
public:
    /// The automatic news check of the promotion manager (`isAutoShowOptionAllowToShow`,
    /// `showAutomatically`). Default: not allowed, nothing shown.
    struct NewsHooks
    {
        std::function<bool()> isAutoShowOptionAllowToShow;
        std::function<void()> showAutomatically;
    };

    [[nodiscard]] static DiskAccessRestoreManager &GetInstance();
    static void setNewsHooks(NewsHooks hooks);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasNewsHooks();

    void restoreAccessToFolders() {}
    [[nodiscard]] bool isPathAccessible(const QString &) const { return true; }
    [[nodiscard]] bool isPathAccessibleWithSavedAccess(const QString &) const { return true; }
    void saveAccessToPath(const QString &) {}
    void saveAccessToUrl(const QUrl &) {}
    void removeAccessToPath(const QString &) {}

    [[nodiscard]] static QString getRootFolderPath() { return QStringLiteral("/"); }
    [[nodiscard]] bool isRootFolderPathAccessible() const { return isPathAccessibleWithSavedAccess(getRootFolderPath()); }
    void saveAccessToRootFolder() { saveAccessToPath(getRootFolderPath()); }

    [[nodiscard]] bool isApplicationsFolderAccessible() const { return true; }
    [[nodiscard]] bool isApplicationsFolderAccessibleNotCachedValue() const { return true; }

    /// The user's home folder.
    [[nodiscard]] static QString getUserFolderPath();
    [[nodiscard]] bool isUserFolderAccessibleNotCachedValue() const { return isPathAccessibleWithSavedAccess(getUserFolderPath()); }
    /// False from launch until the first rescan, true afterwards.
    [[nodiscard]] bool isUserFolderAccessibleCachedValue() const;
    /// Stores the not-cached answer, then checks for automatic news 8 seconds later.
    void updateIsUserFolderAccessibleCachedValue();
    void saveAccessToUserFolder() { saveAccessToPath(getUserFolderPath()); }

    /// The system's access test of `path` with `mode` (R_OK, W_OK, X_OK, F_OK); false for no path.
    [[nodiscard]] static bool isPathHasAccessMode(const std::optional<QString> &path, int mode);
    [[nodiscard]] static bool isURLHasAccessMode(const std::optional<QUrl> &url, int mode);
    /// Read access of a URL's path.
    [[nodiscard]] static bool isDiskURLAccessible(const std::optional<QUrl> &url);

    /// "access_path:" followed by the path, or by "nil".
    [[nodiscard]] static QString userDefaultKeyForPath(const std::optional<QString> &path);
    /// Nothing is ever saved, so nothing resolves.
    [[nodiscard]] std::optional<QUrl> restoreSavedAccessToPath(const QString &) const { return std::nullopt; }

    /// Back to the launch state (tests only).
    void resetForTesting();

private:
    DiskAccessRestoreManager() = default;

    mutable std::mutex m_mutex;
    bool m_bAccessToAplications = false;
    bool m_isUserFolderAccessibleCachedValue = false;
};

} // namespace purgo
