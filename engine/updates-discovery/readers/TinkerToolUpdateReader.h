#pragma once

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo {

/// Reads one vendor's product repository: one property list per product with the current
/// release and, for older systems, a short list of legacy releases. The update it finds has no
/// download address and cannot be installed by the program.
class TinkerToolUpdateReader : public BaseLatestUpdateFetcher
{
public:
    /// The release that the repository list offers to the running system.
    struct Release
    {
        QString version;
        QString build;
        std::optional<QDateTime> date;
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit TinkerToolUpdateReader(Fields fields);

    /// The update (type 7, not installable), nothing, or the fetch's and the decode's errors.
    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;

    /// The repository's file name of a product, by exact bundle identifier.
    [[nodiscard]] static std::optional<QString> productName(const QString &bundleIdentifier);
    /// "1015" gives "10.15", "1100" gives "11.0"; nothing for no whole number or one below 1.
    [[nodiscard]] static std::optional<QString> minimumOSText(const QString &text);
    /// "9.5" gives "9.50"; any other text stays.
    [[nodiscard]] static QString displayVersion(const QString &version);
    /// The release of `repository` for the running system when its build is newer than
    /// `installedBuild`; nothing when none; `failedReadData` when the version data is unusable.
    [[nodiscard]] static platform::Result<std::optional<Release>> decode(const QVariantMap &repository, const QString &installedBuild);
};

} // namespace purgo
