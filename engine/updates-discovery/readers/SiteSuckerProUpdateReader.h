#pragma once
// The reader of the site downloader's Pro edition, whose vendor lists the available versions in
// a property list.

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QUrl>
#include <QtCore/QVariantList>

#include <functional>
#include <optional>

namespace purgo {

class SiteSuckerProUpdateReader : public BaseLatestUpdateFetcher
{
public:
    struct Offer
    {
        QString version;
        QString diskImage; ///< the "Disk Image URL" text
    };

    /// The first entry's offer when it is newer than `installed` and the system is recent enough
    /// (`systemAtLeast` answers for a minimum version text); nothing otherwise.
    [[nodiscard]] static platform::Result<std::optional<Offer>> decode(const QVariantList &versions, const QString &installed,
                                                                       const std::function<bool(const QString &)> &systemAtLeast);

    using BaseLatestUpdateFetcher::BaseLatestUpdateFetcher;
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
};

} // namespace purgo
