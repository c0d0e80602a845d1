#pragma once
// The reader of one vendor's software release list: one XML document for all its utilities.

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace pugi {
class xml_node;
}

namespace purgo {

/// Reads "/SoftwareReleaseS.xml" on the "UpdaterHost.QNAP" host and offers the release of the
/// installed utility for the Mac when it is newer and runs on this system.
class QNAPAppsUpdateReader : public BaseLatestUpdateFetcher
{
public:
    /// The release of one product on one platform.
    struct Release
    {
        QString version;
        QString downloadText; ///< the address as the list writes it
        std::optional<QDateTime> date;
        std::optional<QUrl> downloadURL;
        std::optional<QString> minMacOS;
    };

    /// The list's product name and platform name of a bundle identifier.
    [[nodiscard]] static std::pair<QString, QString> productAndPlatform(const QString &bundleIdentifier);
    /// The release of `product` on `platform`; none when the list lacks it or it is incomplete;
    /// `wrongDataFormat` without a root element holding "utility".
    [[nodiscard]] static platform::Result<std::optional<Release>> findRelease(const pugi::xml_node &document, const QString &product,
                                                                             const QString &platform);

    using BaseLatestUpdateFetcher::BaseLatestUpdateFetcher;
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
};

} // namespace purgo
