/*
 * Looks up an installed utility in the vendor's XML release list and offers the listed release
 * when it is later and runs on this system. The control path is in read: it loads the list,
 * productAndPlatform turns the bundle identifier into the list's own names, and findRelease walks
 * the document with those names. Errors mean that the list could not be had or has the wrong
 * shape, while a null item means that there is nothing to offer. The two static lookups keep no
 * state and depend only on their arguments.
 */
#include "engine/updates-discovery/readers/QNAPAppsUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "engine/updates-core/SparklePubDateParser.h"
#include "foundation/utilities/SystemUtilities.h"

#include <pugixml.hpp>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;

/// The text of the first child of that name; none when there is no such child or it is empty.
std::optional<QString> releaseText(const pugi::xml_node &node, const char *name)
{
    const auto child = ReaderXml::firstChildElement(node, QString::fromLatin1(name));
    if (!child)
        return std::nullopt;
    const QString text = ReaderXml::text(*child);
    // Empty text counts as missing, so an empty "version" or "buildNumber" element makes the whole
    // release incomplete in findRelease.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// Maps by exact, case-sensitive comparison. An entry is needed wherever the list's spelling or
// platform name differs from the default at the end, because findRelease compares the names
// exactly too.
std::pair<QString, QString> QNAPAppsUpdateReader::productAndPlatform(const QString &bundleIdentifier)
{
    if (bundleIdentifier == QLatin1String("qnap.com.qfinder"))
        return {QStringLiteral("com.qnap.qfinder"), QStringLiteral("Mac_for_QT")};
    if (bundleIdentifier == QLatin1String("com.qnap.jbodmanager"))
        return {QStringLiteral("com.qnap.jbodmgr"), QStringLiteral("Mac_2025")};
    // Only the letter case differs here, yet without this entry the lookup would find no
    // application.
    if (bundleIdentifier == QLatin1String("com.qnap.QuDedupExTool"))
        return {QStringLiteral("com.qnap.qudedupextool"), QStringLiteral("Mac")};
    if (bundleIdentifier == QLatin1String("com.qnap.QVRProClient"))
        return {QStringLiteral("com.qnap.qvrproclient"), QStringLiteral("Mac")};
    // Any other identifier is taken as the product name itself, on the platform "Mac".
    return {bundleIdentifier, QStringLiteral("Mac")};
}

// Descends from the root through utility, application and platform to software, and takes the
// first match on each level. Only a missing root or "utility" is an error; a gap further down
// gives an empty optional.
platform::Result<std::optional<QNAPAppsUpdateReader::Release>> QNAPAppsUpdateReader::findRelease(const pugi::xml_node &document,
                                                                                                 const QString &product,
                                                                                                 const QString &platform)
{
    pugi::xml_node root;
    // A document node can also hold a declaration or comments beside the root, so the first child
    // that is an element is picked.
    for (const pugi::xml_node &child : document.children())
        if (child.type() == pugi::node_element && !root)
            root = child;
    const auto utility = root ? ReaderXml::firstChildElement(root, QStringLiteral("utility")) : std::nullopt;
    if (!utility)
        return readerFailure(Kind::wrongDataFormat);

    std::optional<pugi::xml_node> application;
    for (const pugi::xml_node &candidate : utility->children("application")) {
        if (releaseText(candidate, "applicationName").value_or(QString()) == product) {
            application = candidate;
            break;
        }
    }
    if (!application)
        return std::optional<Release>();
    std::optional<pugi::xml_node> software;
    for (const pugi::xml_node &candidate : application->children("platform")) {
        if (releaseText(candidate, "platformName").value_or(QString()) == platform) {
            software = ReaderXml::firstChildElement(candidate, QStringLiteral("software"));
            // The first platform of the right name decides: without "software" in it, a later
            // platform of the same name is not tried.
            if (!software)
                return std::optional<Release>();
            break;
        }
    }
    if (!software)
        return std::optional<Release>();

    const auto version = releaseText(*software, "version");
    const auto build = releaseText(*software, "buildNumber");
    const auto download = ReaderXml::firstChildElement(*software, QStringLiteral("downloadURL"));
    // The build number is required even for the product whose version leaves it out. The download
    // element only has to exist; if its text is no absolute address, downloadURL stays empty.
    if (!version || !build || !download)
        return std::optional<Release>();
    Release release;
    // Version "1.1.4" with build "21243" becomes "1.1.4.21243", the form that read compares with
    // the installed version. For the one product named here the version stands alone.
    release.version = product == QLatin1String("com.qnap.qudedupextool") ? *version : *version + QLatin1Char('.') + *build;
    release.downloadText = ReaderXml::text(*download);
    release.downloadURL = absoluteUrl(release.downloadText);
    if (const auto date = releaseText(*software, "releaseDate"))
        release.date = SparklePubDateParser::parse(*date);
    if (const auto requirements = ReaderXml::firstChildElement(*software, QStringLiteral("systemRequirements")))
        release.minMacOS = releaseText(*requirements, "macOS");
    return std::optional<Release>(release);
}

platform::Result<std::unique_ptr<UpdateReader>> QNAPAppsUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<QNAPAppsUpdateReader>(bundle);
}

// Failures of the address, the download and the list's structure are returned as errors. A product
// that is not listed, needs a newer system or is not later than the installed one gives a null
// item.
platform::Result<UpdaterItemPtr> QNAPAppsUpdateReader::read()
{
    const auto url = VendorEndpoints::address(VendorEndpoints::qnap, QStringLiteral("/SoftwareReleaseS.xml"));
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    const auto document = loadXMLDocument(*url, true, UpdateInfoCacheManager::DataSourceType::other);
    if (!document.ok())
        return document.error();
    const auto [product, platformName] = productAndPlatform(bundleIdentifier());
    const auto release = findRelease(**document, product, platformName);
    if (!release.ok())
        return release.error();
    if (!release.value())
        return UpdaterItemPtr();
    const Release &found = **release;
    // A release that states no minimum system is not held back by this check.
    if (found.minMacOS && !OSVersion::isCurrentVersionAtLeast(*found.minMacOS, true))
        return UpdaterItemPtr();
    if (!isLaterRelease(currentAppVersion().version, found.version))
        return UpdaterItemPtr();
    // Built only after both checks, so the size lookup runs just for a release that is offered. It
    // uses the address as written in the list, and a failed lookup gives size 0 without stopping
    // the offer.
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = found.version,
                                                  .updateSize = remoteSizeOrZero(*this, found.downloadText),
                                                  .updateDate = found.date,
                                                  .updateDownloadURL = found.downloadURL,
                                              }));
}

} // namespace purgo
