#pragma once

#include "platform/Clock.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace purgo {

/// Finds the bundles nested in an application bundle (helpers, agents, plug-ins, updaters):
/// for each nested bundle identifier (lower case, group and team prefixes removed), the path of
/// its "Info.plist" relative to the application folder and the names it presents itself under.
/// Answers are kept on disk, one file per application identifier and version, so that an
/// application is walked once per version; files older than 180 days are cleaned away when a
/// searcher is made.
///
/// Thread-safe apart from the cache files themselves: two searches that save one file at once
/// are not coordinated, the last save wins.
///
///     CachedSubdomainAppsSearcher searcher;
///     const auto nested = searcher.searchSubdomainApps(appPath, u"com.acme.editor"_s, u"2.1"_s);
class CachedSubdomainAppsSearcher final
{
public:
    /// Relative "Info.plist" path to the bundle's names.
    using NamesByPath = QHash<QString, QSet<QString>>;
    /// Nested bundle identifier to its entries.
    using Result = QHash<QString, NamesByPath>;

    static constexpr qint64 RetentionSeconds = 15552000; // 180 days

    /// Cleans the cache folder (the standard one unless given) before returning; "now" is taken
    /// from the clock (the default clock unless given).
    explicit CachedSubdomainAppsSearcher(std::optional<QString> cacheFolder = std::nullopt, platform::ClockPtr clock = nullptr);

    /// The standard cache folder: the user's Application Support folder, the main bundle's
    /// identifier, "CachedSubdomainAppsSearcher". Worked out once per process.
    [[nodiscard]] static const QString &chacheDirectory();
    [[nodiscard]] const QString &cacheFolder() const { return m_cacheFolder; }

    /// The nested bundles of the application folder, from the cache when this identifier and
    /// version were searched before; never fails.
    [[nodiscard]] Result searchSubdomainApps(const QString &appFolder, const QString &bundleIdentifier,
                                             const QString &version) const;
    /// Hands over the saving of a fresh answer instead of saving it before returning.
    using SaveLater = std::function<void(std::function<void()> save)>;
    /// As above, but a fresh answer is not saved here: `saveLater` gets the saving (which holds
    /// the answer and the file's path, nothing of this searcher) to run when the caller likes.
    [[nodiscard]] Result searchSubdomainApps(const QString &appFolder, const QString &bundleIdentifier, const QString &version,
                                             const SaveLater &saveLater) const;
    /// Deletes everything inside the cache folder.
    void resetCache() const;

    /// The cache file of an identifier and version: "/" and NUL become "_"; none when the name
    /// would be empty, "." or "..", or would not lie strictly inside the cache folder.
    [[nodiscard]] std::optional<QString> cacheFilePath(const QString &bundleIdentifier, const QString &version) const;
    /// Reads a stored answer; none for anything but a map of maps of lists of texts.
    [[nodiscard]] static std::optional<Result> decodeResult(const QVariant &value);
    [[nodiscard]] static QVariant encodeResult(const Result &result);

private:
    [[nodiscard]] Result walk(const QString &appFolder, const QString &bundleIdentifier) const;
    static void save(const QString &file, const Result &result);
    void removeItemsInCacheFolder(bool onlyExpired) const;

    QString m_cacheFolder;
    platform::ClockPtr m_clock;
};

} // namespace purgo
