#pragma once
// The reader of one vendor's RSS appcast per application and installed version: the newest build
// this Mac can run.

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace pugi {
class xml_node;
}

namespace purgo {

/// Reads "/appcast/<bundle identifier>/<installed version>" on the "UpdaterHost.Omni" host and
/// offers the item with the greatest build above the installed build whose minimum system this
/// Mac meets.
class OmniAppsReader : public BaseLatestUpdateFetcher
{
public:
    /// The chosen item, before its release-notes page is read.
    struct AppcastItem
    {
        QString build;
        std::optional<QString> version;
        quint64 size = 0;
        std::optional<QUrl> releaseNotesLink;
        std::optional<QDateTime> date;
        std::optional<QUrl> downloadURL;
    };

    using BaseLatestUpdateFetcher::BaseLatestUpdateFetcher;
    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);

    /// The newest runnable item newer than `installedBuild`; none when there is no such item;
    /// `wrongDataFormat` without one "rss" root element holding a "channel".
    [[nodiscard]] static platform::Result<std::optional<AppcastItem>> newestAppcastItem(const pugi::xml_node &document,
                                                                                       const QString &installedBuild);
    /// The "enclosure" child's "length", 0 when absent or no whole unsigned number.
    [[nodiscard]] static quint64 enclosureLength(const pugi::xml_node &item);
    /// The "enclosure" child's "url" as an absolute address.
    [[nodiscard]] static std::optional<QUrl> enclosureURL(const pugi::xml_node &item);

    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// The appcast's address for the installed application.
    [[nodiscard]] virtual std::optional<QUrl> appcastURL() const;
};

} // namespace purgo
