#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace purgo::platform {
class Clock;
using ClockPtr = std::shared_ptr<Clock>;
} // namespace purgo::platform

namespace purgo {

/// The downloaded update documents kept on disk for three hours, one file per name and kind in
/// "~/Library/Caches/<main bundle identifier>/UpdaterCache", so that scans close together do
/// not download them again. Every file-system failure reads as a miss; nothing is reported.
/// No state of its own: any thread, any number of instances.
///
///     UpdateInfoCacheManager cache;
///     if (auto data = cache.cachedData(key, UpdateInfoCacheManager::DataSourceType::electron)) ...
///     cache.save(body, key, UpdateInfoCacheManager::DataSourceType::electron);
class UpdateInfoCacheManager
{
public:
    /// The kind of a cached document; its raw value ends the entry's file name.
    enum class DataSourceType { brew, electron, squirrel, other };
    [[nodiscard]] static QString rawValue(DataSourceType type);
    /// Only the exact raw values "br", "el", "sq" and "oth".
    [[nodiscard]] static std::optional<DataSourceType> dataSourceTypeFromRaw(const QString &raw);

    /// The age limit of an entry, in seconds.
    static constexpr double kResetCacheInterval = 10800.0;
    /// The largest entry read or kept: the cap of a downloaded update document.
    static constexpr qint64 kMaxEntryBytes = 16ll * 1024 * 1024;

    /// `clock` gives the time an entry's age is measured against (default: the default clock).
    explicit UpdateInfoCacheManager(platform::ClockPtr clock = nullptr);
    virtual ~UpdateInfoCacheManager() = default;

    /// The cache folder, or nothing when there is no Caches folder.
    [[nodiscard]] static std::optional<QString> cacheFolderURL();
    /// Replaces where the folder comes from (tests); null restores the default.
    static void setCacheFolderProviderForTesting(std::function<std::optional<QString>()> provider);

    /// The entry's bytes when it is younger than three hours; an older or damaged entry, one
    /// that is no regular file and one over `kMaxEntryBytes` is deleted. A name that is not one
    /// file-name component is never read.
    [[nodiscard]] virtual std::optional<QByteArray> cachedData(const QString &name, DataSourceType type) const;
    /// Replaces the entry atomically; its age starts now. A name that is not one file-name
    /// component, and data over `kMaxEntryBytes`, is never written.
    virtual void save(const QByteArray &data, const QString &name, DataSourceType type) const;
    /// Deletes the entry, say one whose bytes a reader could not make sense of.
    virtual void remove(const QString &name, DataSourceType type) const;

    [[nodiscard]] double resetCacheInterval() const { return kResetCacheInterval; }

private:
    [[nodiscard]] static std::optional<QString> entryPath(const QString &name, DataSourceType type);
    platform::ClockPtr m_clock;
};

} // namespace purgo
