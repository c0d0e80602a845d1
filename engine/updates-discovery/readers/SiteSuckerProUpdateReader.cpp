/*
 * Offers a newer release from a property list of versions, looking at its first entry alone.
 * `read` loads the list and hands it to `decode` with the installed version and a test of the
 * running system. `decode` then answers with an error, nothing or an `Offer`, and `read` turns
 * these into an error, a null item or an update item.
 */
#include "engine/updates-discovery/readers/SiteSuckerProUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "foundation/utilities/SystemUtilities.h"

namespace purgo {

platform::Result<std::unique_ptr<UpdateReader>> SiteSuckerProUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<SiteSuckerProUpdateReader>(bundle);
}

// Unusable data is an error, while an entry that is not later or needs a newer system is a success
// holding nothing. The system test is passed in, so the decision depends on the arguments alone.
platform::Result<std::optional<SiteSuckerProUpdateReader::Offer>>
SiteSuckerProUpdateReader::decode(const QVariantList &versions, const QString &installed,
                                  const std::function<bool(const QString &)> &systemAtLeast)
{
    // Emptiness is tested before `first`, which must not be called on an empty list.
    if (versions.isEmpty() || versions.first().typeId() != QMetaType::QVariantMap)
        return readerFailure(UpdaterReaderError::Kind::failedReadData);
    const QVariantMap first = versions.first().toMap();
    const auto version = ReaderJson::textOf(first, QStringLiteral("App Version"));
    const auto diskImage = ReaderJson::textOf(first, QStringLiteral("Disk Image URL"));
    if (!version || !diskImage)
        return readerFailure(UpdaterReaderError::Kind::failedReadData);
    if (!isLaterRelease(installed, *version))
        return std::optional<Offer>();
    // An entry without a minimum is offered on every system, as only a stated one is tested.
    if (const auto minimum = ReaderJson::textOf(first, QStringLiteral("Min macOS Version")); minimum && !systemAtLeast(*minimum))
        return std::optional<Offer>();
    return std::optional<Offer>(Offer{*version, *diskImage});
}

platform::Result<UpdaterItemPtr> SiteSuckerProUpdateReader::read()
{
    const auto url = VendorEndpoints::address(VendorEndpoints::siteSucker, QStringLiteral("/osx/sitesucker/pro-versions.plist"));
    if (!url)
        return readerFailure(UpdaterReaderError::Kind::invalidSUFeedURL);
    const auto versions = loadPropertyList(*url, QMetaType::QVariantList);
    if (!versions.ok())
        return versions.error();
    const auto offer = decode(versions.value().toList(), currentAppVersion().version,
                              [](const QString &minimum) { return OSVersion::isCurrentVersionAtLeast(minimum, true); });
    // The error has to be ruled out before the optional inside is looked at, since `value` is
    // meaningful only for a result that is ok.
    if (!offer.ok())
        return offer.error();
    if (!offer.value())
        return UpdaterItemPtr();
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = offer.value()->version,
                                                  .updateSize = remoteSizeOrZero(*this, offer.value()->diskImage),
                                                  .updateDownloadURL = absoluteUrl(offer.value()->diskImage),
                                              }));
}

} // namespace purgo
