/*
 * Answers for a short table of applications whether a later release exists, by loading one JSON
 * document and picking named members out of it. `read` drives the look-up: `requestAddress` builds
 * the address, `loadJSONDictionary` fetches the dictionary, `infoFrom` turns it into an `Info`,
 * and a version comparison decides whether an item is made. The table is spread over two
 * functions, `requestAddress` and `membersFor`, which must know the same bundle identifiers. The
 * two static steps keep no state, so each works on its arguments alone.
 */
#include "engine/updates-discovery/readers/SimpleJsonUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "foundation/utilities/SystemUtilities.h"

namespace purgo {

namespace {

// One row of the table: the document's member names for one application. They are looked up
// literally, so a row with "?" for `notes` gives no notes unless the document has a member of
// exactly that name.
struct Members
{
    const char *version;
    const char *download;
    const char *notes;
};

// The match is exact and case-sensitive. An application added here but not in `requestAddress` is
// never asked about, and one added only there is fetched and then dropped by `infoFrom`.
std::optional<Members> membersFor(const QString &identifier)
{
    if (identifier == QLatin1String("com.jabra.directonline"))
        return Members{"MacVersion", "MacDownload", "?"};
    if (identifier == QLatin1String("test.PPTube"))
        return Members{"Version", "Download URL", "What's New"};
    if (identifier == QLatin1String("dev.zed.Zed") || identifier == QLatin1String("dev.zed.Zed-Preview"))
        return Members{"version", "url", "?"};
    if (identifier == QLatin1String("com.qoder.ide"))
        return Members{"productVersion", "url", "?"};
    return std::nullopt;
}

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> SimpleJsonUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<SimpleJsonUpdateReader>(bundle);
}

std::optional<QUrl> SimpleJsonUpdateReader::requestAddress(const QString &bundleIdentifier, const QString &installedVersion)
{
    const bool arm = MachineInfo::isAppleSilicon();
    if (bundleIdentifier == QLatin1String("com.jabra.directonline")) {
        auto url = VendorEndpoints::address(VendorEndpoints::jabra, QStringLiteral("/jdo/jdo.json"));
        if (url)
            url->setQuery(QStringLiteral("")); // an empty query: the address ends with "?"
        return url;
    }
    if (bundleIdentifier == QLatin1String("test.PPTube"))
        return VendorEndpoints::address(VendorEndpoints::ppTube, QStringLiteral("/updateinfo/pptube_update_mac.json"));
    if (bundleIdentifier == QLatin1String("dev.zed.Zed") || bundleIdentifier == QLatin1String("dev.zed.Zed-Preview")) {
        // The preview edition shares the address and differs by one more query item, so its
        // identifier gives asset, os, arch and then preview=1.
        VendorEndpoints::QueryItems query{{QStringLiteral("asset"), QStringLiteral("zed")},
                                          {QStringLiteral("os"), QStringLiteral("macos")},
                                          {QStringLiteral("arch"), arm ? QStringLiteral("aarch64") : QStringLiteral("x86_64")}};
        if (bundleIdentifier.endsWith(QLatin1String("-Preview")))
            query.append({QStringLiteral("preview"), QStringLiteral("1")});
        return VendorEndpoints::address(VendorEndpoints::zed, QStringLiteral("/api/releases/latest"), query);
    }
    // The installed version is part of the path here, which is why it is passed in: on Apple
    // silicon 1.2.3 asks for /algo/api/update/darwin-arm64/stable/1.2.3.
    if (bundleIdentifier == QLatin1String("com.qoder.ide"))
        return VendorEndpoints::address(VendorEndpoints::qoder, QStringLiteral("/algo/api/update/")
                                                                    + (arm ? QStringLiteral("darwin-arm64") : QStringLiteral("darwin"))
                                                                    + QStringLiteral("/stable/") + VendorEndpoints::pathComponent(installedVersion));
    return std::nullopt;
}

std::optional<SimpleJsonUpdateReader::Info> SimpleJsonUpdateReader::infoFrom(const QString &bundleIdentifier, const QVariantMap &document)
{
    const auto members = membersFor(bundleIdentifier);
    if (!members)
        return std::nullopt;
    // Version and address are both required, since an offer without either can't be compared or
    // downloaded.
    const auto version = ReaderJson::textOf(document, QString::fromLatin1(members->version));
    const auto download = ReaderJson::textOf(document, QString::fromLatin1(members->download));
    if (!version || !download)
        return std::nullopt;
    // Strict parsing refuses malformed addresses instead of repairing them, and a relative one is
    // refused because nothing here resolves it against a base.
    const QUrl url(*download, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    // The date is looked up under the same name for every row, and like the notes it may be
    // missing without spoiling the offer.
    return Info{*version, url, ReaderJson::textOf(document, QStringLiteral("Release Date")),
                ReaderJson::textOf(document, QString::fromUtf8(members->notes))};
}

std::optional<SimpleJsonUpdateReader::Info> SimpleJsonUpdateReader::simpleJsonUpdateInfo()
{
    const auto url = requestAddress(bundleIdentifier(), currentAppVersion().version);
    if (!url || !url->isValid())
        return std::nullopt;
    const auto loaded = loadJSONDictionary(*url, {}, UpdateInfoCacheManager::DataSourceType::other);
    if (!loaded.ok())
        return std::nullopt;
    return infoFrom(bundleIdentifier(), loaded->dictionary);
}

platform::Result<UpdaterItemPtr> SimpleJsonUpdateReader::read()
{
    // An unlisted application, a failed load and an unusable document all arrive here as the same
    // empty result, so the caller gets one kind of error for all of them.
    const auto info = simpleJsonUpdateInfo();
    if (!info)
        return readerFailure(UpdaterReaderError::Kind::urlNotFound);
    // A null item is a successful answer meaning nothing later is offered, distinct from the error
    // above. The size is asked for only after this check.
    if (!isLaterRelease(currentAppVersion().version, info->version))
        return UpdaterItemPtr();
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = info->version,
                                                  .updateSize = remoteSizeOrZero(*this, info->downloadURL.toString()),
                                                  .updateDateString = info->releaseDate,
                                                  .description = info->releaseNotes,
                                                  .updateDownloadURL = info->downloadURL,
                                              }));
}

} // namespace purgo
