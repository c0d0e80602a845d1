/*
 * Turns two vendors' property lists into update items, or into an empty item pointer when there is
 * nothing to offer. Each `read()` builds its address, loads the document, passes it to a static
 * decoding function that makes no request of its own, and asks for the download's size only once
 * the version has proved newer. The decoders take what they need as arguments and touch no reader
 * state. Errors and "no update" stay separate results all the way to the caller.
 */
#include "engine/updates-discovery/readers/VendorPropertyListReaders.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "platform/PropertyList.h"
#include "foundation/utilities/SystemUtilities.h"

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> CCommandAppsUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<CCommandAppsUpdateReader>(bundle);
}

CCommandAppsUpdateReader::CCommandAppsUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

platform::Result<std::optional<CCommandAppsUpdateReader::Offer>> CCommandAppsUpdateReader::decode(const QVariantMap &versions,
                                                                                                  const QString &bundleIdentifier,
                                                                                                  const QString &installedVersion)
{
    const QVariant identifiers = versions.value(QStringLiteral("Identifiers"));
    if (identifiers.typeId() != QMetaType::QVariantMap)
        return readerFailure(Kind::failedReadData);
    const QVariantMap entries = identifiers.toMap();
    // One entry that is no dictionary rejects the whole list, even if it belongs to another
    // application: with A a dictionary and B a text, asking for A still fails. Because this runs
    // before the lookup, `toMap()` on the found entry works on a real dictionary.
    for (const QVariant &entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return readerFailure(Kind::failedReadData);
    }
    const auto found = entries.constFind(bundleIdentifier);
    if (found == entries.constEnd())
        return readerFailure(Kind::failedReadData);
    const QVariantMap entry = found->toMap();
    const auto version = ReaderJson::textOf(entry, QStringLiteral("Version"));
    const auto downloadURL = ReaderJson::textOf(entry, QStringLiteral("DownloadURL"));
    // Both texts are required before the versions are compared, so an incomplete entry is an error
    // even for an installation that is up to date.
    if (!version || !downloadURL)
        return readerFailure(Kind::failedReadData);
    if (!isLaterRelease(installedVersion, *version))
        return std::optional<Offer>();
    // The minimum is optional: an entry without this text is not limited to a system. One that the
    // current system does not meet gives the same empty result as a version that is not newer.
    if (const auto minimum = ReaderJson::textOf(entry, QStringLiteral("MinimumSystemVersion"))) {
        if (!OSVersion::isCurrentVersionAtLeast(*minimum, true))
            return std::optional<Offer>();
    }
    return std::optional<Offer>(Offer{*version, *downloadURL, ReaderJson::textOf(entry, QStringLiteral("ReleaseNotes"))});
}

platform::Result<UpdaterItemPtr> CCommandAppsUpdateReader::read()
{
    const auto url = VendorEndpoints::address(VendorEndpoints::cCommand, QStringLiteral("/versions.plist"));
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    const auto versions = loadPropertyList(*url, QMetaType::QVariantMap);
    if (!versions.ok())
        return versions.error();
    const auto offer = decode(versions->toMap(), bundleIdentifier(), currentAppVersion().version);
    if (!offer.ok())
        return offer.error();
    // There are two layers here: a failed result was returned above, while an empty optional
    // inside a successful one means "no update" and becomes a null item without an error.
    if (!offer.value())
        return UpdaterItemPtr();
    const Offer &found = *offer.value();
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = found.version,
                                                  .updateSize = remoteSizeOrZero(*this, found.downloadURL),
                                                  .description = found.releaseNotes,
                                                  .updateDownloadURL = absoluteUrl(found.downloadURL),
                                              }));
}

platform::Result<std::unique_ptr<UpdateReader>> VideoProcConverterUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<VideoProcConverterUpdateReader>(bundle);
}

VideoProcConverterUpdateReader::VideoProcConverterUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

platform::Result<QString> VideoProcConverterUpdateReader::latestVersion(const QByteArray &bytes)
{
    const auto value = platform::PropertyList::read(bytes);
    if (!value.ok())
        return value.error();
    if (value->typeId() != QMetaType::QVariantMap)
        return readerFailure(Kind::wrongDataFormat);
    const auto version = ReaderJson::textOf(value->toMap(), QStringLiteral("LastestVersion"));
    if (!version)
        return readerFailure(Kind::wrongDataFormat);
    return *version;
}

platform::Result<UpdaterItemPtr> VideoProcConverterUpdateReader::read()
{
    const auto url = VendorEndpoints::address(VendorEndpoints::videoProc, QStringLiteral("/upgrade/xml/videoproc-mac.xml"));
    const auto download = VendorEndpoints::address(VendorEndpoints::videoProcDownload, QStringLiteral("/download/videoproc.dmg"));
    // Both addresses are checked before the first request, so a download address that cannot be
    // built never costs a load.
    if (!url || !download)
        return readerFailure(Kind::invalidSUFeedURL);
    const auto bytes = loadData(*url, true, UpdateInfoCacheManager::DataSourceType::other);
    if (!bytes.ok())
        return bytes.error();
    const auto version = latestVersion(*bytes);
    // Undecodable bytes are forgotten under the same source type they were loaded with, so that a
    // later read does not start from them again. The type here and the one given to `loadData`
    // must stay the same.
    if (!version.ok()) {
        forgetDocument(UpdateInfoCacheManager::DataSourceType::other);
        return version.error();
    }
    if (!isLaterRelease(currentAppVersion().version, *version))
        return UpdaterItemPtr();
    // This vendor's size request is part of the read: its failure is the read's.
    const auto size = remoteFileSize(download->toString(QUrl::FullyEncoded));
    if (!size.ok())
        return size.error();
    // A successful request can still report zero or a negative size. Both become 0; cast directly,
    // -1 would turn into 18446744073709551615.
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = *version,
                                                  .updateSize = *size > 0 ? quint64(*size) : 0,
                                                  .updateDownloadURL = download,
                                              }));
}

} // namespace purgo
