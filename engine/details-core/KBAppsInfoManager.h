#pragma once

#include "engine/details-core/AIPromptInfo.h"
#include "engine/details-core/KBCerUpdater.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// One record of the apps-info table.
struct AppInfo
{
    QString bundleId;
    QString description;
};

/// The table by lower-cased bundle identifier.
using AppsInfoTable = QHash<QString, AppInfo>;

/// The maker's table of short application descriptions ("apps_info.cer": the knowledge-base data
/// format around a JSON array of {"bundleId", "description"}), loaded once per run: the copy the
/// updater chooses (a verified download newer than the shipped one, or the shipped one), else the
/// shipped copy. A downloaded copy that fails its signature or does not decode is deleted.
///
///     KBAppsInfoManager::shared()->preload();                           // at every rescan
///     auto text = KBAppsInfoManager::shared()->descriptionForBundleId(id); // never waits
///
/// Thread-safe: one load runs at a time and every caller of `ensureLoaded` waits for that one;
/// readers see the old or the new table, never a part of one.
class KBAppsInfoManager final : public AIPromptInfoSource, public std::enable_shared_from_this<KBAppsInfoManager>
{
    struct Private
    {
    };

public:
    static constexpr qint64 EmbededVersion = 4;
    static inline const QString CerName = QStringLiteral("apps_info");

    /// `updater` may be null (no manifest address): only the shipped copy is used then, found
    /// through `shippedUpdaterOptions.bundle`.
    [[nodiscard]] static std::shared_ptr<KBAppsInfoManager> make(std::shared_ptr<KBCerUpdater> updater,
                                                                 KBCerUpdaterOptions shippedOptions = {});
    KBAppsInfoManager(Private, std::shared_ptr<KBCerUpdater> updater, KBCerUpdaterOptions shippedOptions);

    /// The process-wide manager: its updater fetches the manifest of the product link "Apps
    /// info for AI feature" (none without an address). Set by the start-up wiring; made on first
    /// use otherwise.
    [[nodiscard]] static std::shared_ptr<KBAppsInfoManager> shared();
    static void setShared(std::shared_ptr<KBAppsInfoManager> manager);
    /// A manager as the program makes it, with `options` for its updater.
    [[nodiscard]] static std::shared_ptr<KBAppsInfoManager> makeForProduct(KBCerUpdaterOptions options = {});

    /// Starts `ensureLoaded` on a background queue, its failure ignored; returns at once.
    void preload();
    /// The description for the lower-cased identifier; none before a load or without a record.
    [[nodiscard]] std::optional<QString> descriptionForBundleId(const QString &bundleIdentifier) const;
    /// Loads the table unless it is loaded; blocks.
    [[nodiscard]] platform::Result<void> ensureLoaded();
    /// {kbDescription} for the identifier as given (the summary manager lower-cases it).
    [[nodiscard]] platform::Result<PromptInfo> promptInfo(const QString &bundleIdentifier) override;
    [[nodiscard]] QString sourceTypeName() const override { return QStringLiteral("purgo::KBAppsInfoManager"); }

    [[nodiscard]] bool isLoaded() const;
    /// How many loads ran (tests, benchmarks).
    [[nodiscard]] int loadCount() const;
    [[nodiscard]] const std::shared_ptr<KBCerUpdater> &updater() const { return m_updater; }

    /// A decoded document: a JSON array of records, both members required; the first record of
    /// an identifier (in any letter case) wins.
    [[nodiscard]] static platform::Result<AppsInfoTable> decodeTable(const QByteArray &document);
    /// The same through a whole JSON document (what `decodeTable` falls back to; its fuzz
    /// target compares the two).
    [[nodiscard]] static platform::Result<AppsInfoTable> decodeTableWithJsonDocument(const QByteArray &document);
    /// A stored file's bytes through the knowledge-base decoder, then `decodeTable`.
    [[nodiscard]] static platform::Result<AppsInfoTable> tableFromFileData(const QByteArray &fileData);

private:
    struct LoadTask
    {
        std::mutex mutex;
        std::condition_variable finished;
        std::optional<platform::Result<void>> result;
    };
    struct LoadedTable;
    using LoadedTablePtr = std::shared_ptr<const LoadedTable>;
    [[nodiscard]] platform::Result<void> runLoad();
    [[nodiscard]] platform::Result<LoadedTablePtr> loadFromFile(const QString &path, bool downloaded);
    [[nodiscard]] static platform::Result<LoadedTablePtr> loadedTableFromFileData(const QByteArray &fileData);
    [[nodiscard]] LoadedTablePtr table() const;

    const std::shared_ptr<KBCerUpdater> m_updater;
    const KBCerUpdaterOptions m_shippedOptions;

    mutable std::mutex m_tableMutex;
    LoadedTablePtr m_appsInfo; // guarded by m_tableMutex; replaced whole

    std::mutex m_loaderState;
    std::shared_ptr<LoadTask> m_loadingTask; // guarded by m_loaderState
    std::atomic_int m_loads{0};
};

} // namespace purgo
