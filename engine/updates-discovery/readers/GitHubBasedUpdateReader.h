#pragma once

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace purgo {

/// Reads the latest GitHub release of an application that publishes there, without the GitHub
/// programming interface: the latest-release page redirects to the release's tag, and the
/// asset's address is built from the tag and the knowledge base's file-name pattern (one
/// application has a built-in entry). The first reader the vendor dispatch tries.
class GitHubBasedUpdateReader : public BaseLatestUpdateFetcher
{
public:
    /// Where the releases are and how the asset is named.
    struct ReleaseSource
    {
        QString owner;
        QString repo;
        QString name; ///< the asset's file name, with "{version}" (the tag) and "{f_version}"
        bool useVPrefeix = false;
        bool combineVersionBuild = false; ///< the installed version compares as version.build
    };
    struct Release
    {
        QString version;
        std::optional<QUrl> downloadURL;
        bool combineVersionBuild = false;
    };

    [[nodiscard]] static platform::Result<std::unique_ptr<UpdateReader>> make(const platform::BundlePtr &bundle);
    explicit GitHubBasedUpdateReader(Fields fields);

    /// The update (type 7), nothing when the installed version is current, or `urlNotFound`.
    [[nodiscard]] platform::Result<UpdaterItemPtr> read() override;
    /// The latest release, or nothing (no entry, the system too old, no tag). Never fails.
    [[nodiscard]] virtual std::optional<Release> latestRelease();
    /// The tag that the repository's latest-release page redirects to; nothing when the answer
    /// ends in no tag, or the tag is no single path component.
    [[nodiscard]] std::optional<QString> latestTag(const QUrl &releasesPage) const;
    /// The tag at the end of a release address ("…/tag/v2.4.1" gives "2.4.1"), or nothing.
    [[nodiscard]] static std::optional<QString> tagFromAddress(const QString &address);
    /// The version in a tag: its first run of digits and dot-separated digit groups, else the tag.
    [[nodiscard]] static QString versionFromTag(const QString &tag);
};

} // namespace purgo
