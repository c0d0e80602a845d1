#include "engine/updates-discovery/readers/OmniAppsReader.h"

#include "engine/updates-core/AppcastItemRules.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "engine/updates-core/LooseUrl.h"
#include "engine/updates-core/SparklePubDateParser.h"
#include "foundation/utilities/SystemUtilities.h"

#include <pugixml.hpp>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;

std::optional<QString> itemText(const pugi::xml_node &item, const char *name)
{
    const auto child = ReaderXml::firstChildElement(item, QString::fromLatin1(name));
    if (!child)
        return std::nullopt;
    return ReaderXml::text(*child);
}

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> OmniAppsReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<OmniAppsReader>(bundle);
}

quint64 OmniAppsReader::enclosureLength(const pugi::xml_node &item)
{
    const auto enclosure = ReaderXml::firstChildElement(item, QStringLiteral("enclosure"));
    if (!enclosure)
        return 0;
    return unsignedDecimal(ReaderXml::attribute(*enclosure, QStringLiteral("length")).value_or(QString())).value_or(0);
}

std::optional<QUrl> OmniAppsReader::enclosureURL(const pugi::xml_node &item)
{
    const auto enclosure = ReaderXml::firstChildElement(item, QStringLiteral("enclosure"));
    if (!enclosure)
        return std::nullopt;
    const auto text = ReaderXml::attribute(*enclosure, QStringLiteral("url"));
    return text ? absoluteUrl(*text) : std::nullopt;
}

platform::Result<std::optional<OmniAppsReader::AppcastItem>> OmniAppsReader::newestAppcastItem(const pugi::xml_node &document,
                                                                                              const QString &installedBuild)
{
    // Read as every appcast is: the update framework's names by their namespace. Omni's own
    // names are read by their qualified names, as Omni's own updater reads them.
    AppcastItemRules::canonicalizeNamespaces(document);
    const auto rss = ReaderXml::singleRootElement(document, QStringLiteral("/rss"));
    if (!rss.ok())
        return readerFailure(Kind::wrongDataFormat);
    const auto channel = ReaderXml::firstChildElement(*rss, QStringLiteral("channel"));
    if (!channel)
        return readerFailure(Kind::wrongDataFormat);

    std::optional<pugi::xml_node> chosen;
    QString chosenBuild;
    for (const pugi::xml_node &item : channel->children("item")) {
        if (!ReaderXml::firstChildElement(item, QStringLiteral("enclosure")))
            continue;
        const auto build = itemText(item, "omniappcast:buildVersion");
        if (!build || !isLaterRelease(installedBuild, *build))
            continue;
        QString minimum = itemText(item, "omniappcast:minimumSystemVersion").value_or(QString());
        minimum.remove(QLatin1Char('v'));
        if (!minimum.isEmpty() && !OSVersion::isCurrentVersionAtLeast(minimum, true))
            continue;
        if (!chosen || isLaterRelease(chosenBuild, *build)) {
            chosen = item;
            chosenBuild = *build;
        }
    }
    if (!chosen)
        return std::optional<AppcastItem>();

    AppcastItem record;
    record.build = chosenBuild;
    record.version = itemText(*chosen, "omniappcast:marketingVersion");
    record.size = enclosureLength(*chosen);
    if (const auto link = itemText(*chosen, "omniappcast:releaseNotesLink"))
        record.releaseNotesLink = urlFromLooseString(*link);
    if (const auto date = itemText(*chosen, "pubDate"))
        record.date = SparklePubDateParser::parse(*date);
    record.downloadURL = enclosureURL(*chosen);
    return std::optional<AppcastItem>(record);
}

std::optional<QUrl> OmniAppsReader::appcastURL() const
{
    return VendorEndpoints::address(VendorEndpoints::omni, QStringLiteral("/appcast/") + VendorEndpoints::pathComponent(bundleIdentifier())
                                                               + QLatin1Char('/') + VendorEndpoints::pathComponent(currentAppVersion().version));
}

platform::Result<UpdaterItemPtr> OmniAppsReader::read()
{
    const auto url = appcastURL();
    if (!url || !url->isValid())
        return readerFailure(Kind::invalidSUFeedURL);
    const auto document = fetchXMLDocument(*url);
    if (!document.ok())
        return document.error();
    const auto item = newestAppcastItem(**document, currentAppVersion().build);
    if (!item.ok())
        return item.error();
    if (!item.value())
        return UpdaterItemPtr();
    const AppcastItem &found = **item;
    // The notes page through the bounded page reader (http(s) only, time-out, size cap).
    const std::optional<QString> notes = found.releaseNotesLink ? pageNotes(*found.releaseNotesLink) : std::nullopt;
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = found.version.value_or(QString()),
                                                  .updateBuild = found.build,
                                                  .updateSize = found.size,
                                                  .updateDate = found.date,
                                                  .description = notes,
                                                  .updateDownloadURL = found.downloadURL,
                                              }));
}

} // namespace purgo
