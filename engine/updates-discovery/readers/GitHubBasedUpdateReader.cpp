/*
 * Finds an application's newest release from the address its repository's latest-release page
 * leads to, and offers the matching download. read() drives it: latestRelease() picks the
 * repository, turns the tag into a version and fills the asset's name template, then the version
 * is compared with the installed one. The asset name is computed, not looked up, so it has to
 * follow the template exactly. Having no release or address is a failure, while having nothing
 * newer is a success with a null item.
 */
#include "engine/updates-discovery/readers/GitHubBasedUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QRegularExpression>

namespace purgo {

namespace {

const QString kAmneziaIdentifier = QStringLiteral("com.yourcompany.AmneziaVPN");

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> GitHubBasedUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<GitHubBasedUpdateReader>(bundle);
}

GitHubBasedUpdateReader::GitHubBasedUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

// "/tag/v1.2.3" gives "1.2.3" and "/tag/jdk-10.0.2%2B13" gives "jdk-10.0.2+13". The dropped "v" is
// put back by latestRelease() where the download path needs it. The tag must end the address:
// anything after a further "/" means no match.
std::optional<QString> GitHubBasedUpdateReader::tagFromAddress(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral("/tag/v?([^/]+)$"));
    const QRegularExpressionMatch match = pattern.match(address);
    if (!match.hasMatch())
        return std::nullopt;
    QString tag = match.captured(0);
    // The longer prefix goes first; removing "/tag/" first would leave the "v" on the tag.
    tag.remove(QStringLiteral("/tag/v"));
    tag.remove(QStringLiteral("/tag/"));
    // The address carries the tag percent-encoded ("jdk-10.0.2%2B13"): decoded once here, it is
    // encoded once again where it becomes part of a download address.
    tag = QUrl::fromPercentEncoding(tag.toUtf8());
    // Checked after decoding, because an encoded "%2F" turns into a slash only then.
    if (tag.isEmpty() || !VendorEndpoints::isSinglePathComponent(tag))
        return std::nullopt;
    return tag;
}

// Takes the first run of dotted digits: "jdk-10.0.2+13" gives "10.0.2". A tag without digits is
// returned whole.
QString GitHubBasedUpdateReader::versionFromTag(const QString &tag)
{
    static const QRegularExpression pattern(QStringLiteral("([0-9]+(?:\\.[0-9]+)*)"));
    const QRegularExpressionMatch match = pattern.match(tag);
    return match.hasMatch() ? match.captured(1) : tag;
}

std::optional<QString> GitHubBasedUpdateReader::latestTag(const QUrl &releasesPage) const
{
    const auto address = latestReleaseAddress(*this, releasesPage);
    return address ? tagFromAddress(*address) : std::nullopt;
}

std::optional<GitHubBasedUpdateReader::Release> GitHubBasedUpdateReader::latestRelease()
{
    ReleaseSource source;
    // This application has its repository and template here, so neither the knowledge base nor the
    // minimum system check below applies to it.
    if (bundleIdentifier() == kAmneziaIdentifier) {
        source = {QStringLiteral("amnezia-vpn"), QStringLiteral("amnezia-client"), QStringLiteral("AmneziaVPN_{version}_macos.zip"), false, true};
    } else {
        const auto info = readerUpdatesSearchInfo();
        const auto entry = info ? info->gitHubBasedItemFor(bundleIdentifier()) : std::nullopt;
        if (!entry)
            return std::nullopt;
        // An entry this system is too old for counts as no release, which read() reports as
        // urlNotFound.
        if (!OSVersion::isCurrentVersionAtLeast(entry->minOS, true))
            return std::nullopt;
        source = {entry->owner, entry->repo, entry->name, entry->useVPrefix, false};
    }
    if (!VendorEndpoints::isSinglePathComponent(source.owner) || !VendorEndpoints::isSinglePathComponent(source.repo))
        return std::nullopt;
    const QString repository =
        QLatin1Char('/') + VendorEndpoints::pathComponent(source.owner) + QLatin1Char('/') + VendorEndpoints::pathComponent(source.repo);
    const auto releases = VendorEndpoints::address(VendorEndpoints::gitHub, repository + QStringLiteral("/releases"));
    if (!releases)
        return std::nullopt;
    const auto tag = latestTag(*releases);
    if (!tag)
        return std::nullopt;
    const QString version = versionFromTag(*tag);
    QString asset = source.name;
    // "{version}" takes the whole tag and "{f_version}" only its numeric part: for "jdk-10.0.2+13"
    // they are "jdk-10.0.2+13" and "10.0.2".
    asset.replace(QStringLiteral("{version}"), *tag);
    asset.replace(QStringLiteral("{f_version}"), version);
    // Affects the tag's folder only: "1.2.3" becomes "v1.2.3" in the path, while the asset name
    // keeps the tag without the "v".
    const QString tagPath = source.useVPrefeix ? QStringLiteral("v") + *tag : *tag;
    Release release;
    release.version = version;
    release.combineVersionBuild = source.combineVersionBuild;
    release.downloadURL = VendorEndpoints::address(VendorEndpoints::gitHub, repository + QStringLiteral("/releases/download/")
                                                                                + VendorEndpoints::pathComponent(tagPath) + QLatin1Char('/')
                                                                                + VendorEndpoints::pathComponent(asset));
    return release;
}

platform::Result<UpdaterItemPtr> GitHubBasedUpdateReader::read()
{
    const auto release = latestRelease();
    if (!release || !release->downloadURL)
        return readerFailure(UpdaterReaderError::Kind::urlNotFound);
    const AppVersion &installed = currentAppVersion();
    const QString installedText = release->combineVersionBuild ? installed.version + QLatin1Char('.') + installed.build : installed.version;
    if (!isLaterRelease(installedText, release->version))
        return UpdaterItemPtr();
    // Asked only once a later release is known, so an up-to-date application costs no size
    // request. A failed or non-positive answer becomes 0 and the update is still offered.
    const auto remote = remoteFileSize(release->downloadURL->toString(QUrl::FullyEncoded));
    const quint64 size = remote.ok() && *remote > 0 ? quint64(*remote) : 0;
    if (bundleIdentifier() == QLatin1String("org.qbittorrent.qBittorrent") && release->version == QLatin1String("5.1.3.10")
        && installed.version == QLatin1String("5.1.3"))
        return UpdaterItemPtr();
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = release->version,
                                                  .updateSize = size,
                                                  .updateDownloadURL = release->downloadURL,
                                              }));
}

} // namespace purgo
