/*
 * Asks three vendors for their XML version documents and turns each answer into an update item, or
 * into an empty item pointer when there is nothing to offer. Each `read()` builds the address,
 * gets the document, decodes it against the installed version and only then asks for the
 * download's size. The decoders are static and receive the installed version, and the processor
 * kind or product name where it matters, as arguments. From a decoder, an empty optional means "no
 * update", while an error means the document does not have the expected shape.
 */
#include "engine/updates-discovery/readers/VendorXmlReaders.h"

#include "engine/updates-core/ReleaseNotesText.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "foundation/utilities/SystemUtilities.h"
#include "foundation/utilities/XPath.h"

#include <pugixml.hpp>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;

// The two applications that `requestURL()` treats apart: the first has its product number fixed in
// the code, the second sends its version where the others send their build.
const QString kMobileTransIdentifier = QStringLiteral("com.wondershare.mobiletrans");
const QString kPDFelementIdentifier = QStringLiteral("com.wondershare.PDFelement");

QString elementName(const pugi::xml_node &node)
{
    return QString::fromUtf8(node.name());
}

} // namespace

// ---------------------------------------------------------------------------------------------

platform::Result<std::unique_ptr<UpdateReader>> WondershareUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<WondershareUpdateReader>(bundle);
}

WondershareUpdateReader::WondershareUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

platform::Result<QUrl> WondershareUpdateReader::requestURL() const
{
    // The bundle is tested before its dictionary because the second test dereferences it. An empty
    // dictionary fails here for every application, including the one whose product number is not
    // read from it.
    if (!bundle() || bundle()->infoDictionary().isEmpty())
        return readerFailure(Kind::failedReadData);
    QString product;
    if (bundleIdentifier() == kMobileTransIdentifier) {
        product = QStringLiteral("5817");
    } else {
        const QVariantMap &info = bundle()->infoDictionary();
        // "PID" wins as soon as the key exists. If it is there but yields no text, the read fails;
        // "ProductID" is not tried as a second chance.
        const QString key = info.contains(QStringLiteral("PID")) ? QStringLiteral("PID") : QStringLiteral("ProductID");
        const auto text = ReaderJson::textOf(info, key);
        if (!text)
            return readerFailure(Kind::failedReadData);
        product = *text;
    }
    // This choice affects the request alone. `read()` compares the answer with the installed
    // version, not the build, for every application.
    const QString version = bundleIdentifier() == kPDFelementIdentifier ? currentAppVersion().version : currentAppVersion().build;
    const auto url = VendorEndpoints::address(VendorEndpoints::wondershare, QStringLiteral("/go.php"),
                                              {{QStringLiteral("m"), QStringLiteral("upgrade_info")},
                                               {QStringLiteral("pid"), product},
                                               {QStringLiteral("version"), version}});
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    return *url;
}

platform::Result<std::optional<WondershareUpdateReader::Offer>> WondershareUpdateReader::decode(const QByteArray &body,
                                                                                                const QString &installedVersion,
                                                                                                bool appleSilicon)
{
    const auto document = BaseLatestUpdateFetcher::parseXml(body);
    if (!document)
        return readerFailure(Kind::failedReadData);
    const auto response = ReaderXml::singleRootElement(*document, QStringLiteral("Respone"));
    if (!response.ok())
        return response.error();
    // The installer for the running processor must exist and hold text; the other one is no
    // fallback. With only "ExeUrl_x64" filled in, an Apple silicon machine gets `wrongDataFormat`,
    // even if the version is not newer.
    const auto installer = XPath::elementsForXPath(*response, appleSilicon ? QStringLiteral("ExeUrl") : QStringLiteral("ExeUrl_x64"));
    if (!installer || ReaderXml::text(*installer).isEmpty())
        return readerFailure(Kind::wrongDataFormat);
    // A list without a single "Item" is a format error rather than "no update", which is why it is
    // tested before the versions are compared.
    const auto news = ReaderXml::firstChildElement(*response, QStringLiteral("WhatNews"));
    if (!news || !ReaderXml::firstChildElement(*news, QStringLiteral("Item")))
        return readerFailure(Kind::wrongDataFormat);
    Offer offer;
    offer.installer = ReaderXml::text(*installer);
    // Document order decides, not the highest number: the first complete item whose version is not
    // empty names the offer, and the later ones only add notes. Items 12.1 with "A" and 12.0 with
    // "B" give version 12.1 and the notes "12.1\nA\n\n12.0\nB\n\n".
    for (pugi::xml_node item = news->child("Item"); item; item = item.next_sibling("Item")) {
        // pugixml finds siblings by name alone, and a processing instruction such as `<?Item?>`
        // has a name too if the parser keeps it, so the node type is checked as well.
        if (item.type() != pugi::node_element)
            continue;
        const auto version = ReaderXml::firstChildElement(item, QStringLiteral("Version"));
        const auto text = ReaderXml::firstChildElement(item, QStringLiteral("Text"));
        // An incomplete item is skipped without failing the document; it gives neither a version
        // nor notes.
        if (!version || !text)
            continue;
        const QString versionText = ReaderXml::text(*version);
        if (offer.version.isEmpty())
            offer.version = versionText;
        // Notes are gathered from every complete item, including releases that are not newer than
        // the installed one.
        offer.notes += versionText + QLatin1Char('\n') + ReaderXml::text(*text) + QStringLiteral("\n\n");
    }
    if (!isLaterRelease(installedVersion, offer.version))
        return std::optional<Offer>();
    return std::optional<Offer>(offer);
}

platform::Result<UpdaterItemPtr> WondershareUpdateReader::read()
{
    const auto url = requestURL();
    if (!url.ok())
        return url.error();
    const auto outcome = fetchDocument(*url, {}, 5);
    // Success is judged by the presence of data; the outcome's error is looked at only without it,
    // and is then reported as a load failure.
    if (!outcome.data)
        return UpdaterReaderError::failedLoadData(outcome.error).toError();
    const auto offer = decode(*outcome.data, currentAppVersion().version, MachineInfo::isAppleSilicon());
    if (!offer.ok())
        return offer.error();
    if (!offer.value())
        return UpdaterItemPtr();
    const Offer &found = *offer.value();
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = found.version,
                                                  .updateSize = remoteSizeOrZero(*this, found.installer),
                                                  .description = found.notes,
                                                  .updateDownloadURL = absoluteUrl(found.installer),
                                              }));
}

// ---------------------------------------------------------------------------------------------

platform::Result<std::unique_ptr<UpdateReader>> SnipasteUpdaterReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<SnipasteUpdaterReader>(bundle);
}

SnipasteUpdaterReader::SnipasteUpdaterReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

// The version comes from the feed and becomes part of a path, so a text that is not a single path
// component gets no address. For "2.8.1" the path is "/archives/Snipaste-2.8.1.dmg".
std::optional<QUrl> SnipasteUpdaterReader::downloadURL(const QString &version)
{
    if (!VendorEndpoints::isSinglePathComponent(version))
        return std::nullopt;
    return VendorEndpoints::address(VendorEndpoints::snipasteDownload, QStringLiteral("/archives/")
                                                                           + VendorEndpoints::pathComponent(QStringLiteral("Snipaste-")
                                                                                                            + version + QStringLiteral(".dmg")));
}

platform::Result<std::optional<SnipasteUpdaterReader::Offer>> SnipasteUpdaterReader::decode(const pugi::xml_node &document,
                                                                                            const QString &installedVersion)
{
    const auto root = ReaderXml::singleRootElement(document, QStringLiteral("snipaste"));
    if (!root.ok())
        return root.error();
    const auto item = XPath::elementsForXPath(*root, QStringLiteral("item"));
    if (!item)
        return readerFailure(Kind::wrongDataFormat);
    Offer offer;
    bool found = false;
    // The walk over the children ends at the first Mac enclosure that has a version. The date
    // therefore comes from a "pubDate" standing before that enclosure; if there are several, the
    // last of them counts.
    for (pugi::xml_node child = item->first_child(); child && !found; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString name = elementName(child);
        if (name == QLatin1String("pubDate")) {
            offer.dateText = ReaderXml::text(child);
        } else if (name == QLatin1String("enclosure") && ReaderXml::attribute(child, QStringLiteral("platform")) == QStringLiteral("Q_OS_MAC")) {
            // A Mac enclosure without a "version" attribute does not end the search, so a later
            // one can still supply the offer.
            if (const auto version = ReaderXml::attribute(child, QStringLiteral("version"))) {
                offer.version = *version;
                found = true;
            }
        }
    }
    // A feed without a usable Mac enclosure counts as "no update", not as an error. `found` is
    // tested first because the offer's version is still empty in that case.
    if (!found || !isLaterRelease(installedVersion, offer.version))
        return std::optional<Offer>();
    return std::optional<Offer>(offer);
}

platform::Result<UpdaterItemPtr> SnipasteUpdaterReader::read()
{
    const auto url = VendorEndpoints::address(VendorEndpoints::snipaste, QStringLiteral("/updateFeed.xml"));
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    const auto document = fetchXMLDocument(*url);
    if (!document.ok())
        return document.error();
    // The result holds a pointer to the document, hence the two dereferences. pugixml nodes are
    // only handles into their document, so `document` has to stay alive while `decode` walks it.
    const auto offer = decode(**document, currentAppVersion().version);
    if (!offer.ok())
        return offer.error();
    if (!offer.value())
        return UpdaterItemPtr();
    const Offer &found = *offer.value();
    // Without an address the update is still reported: the item then carries the version and date,
    // a size of 0 and no download address, and no size request is made.
    const auto link = downloadURL(found.version);
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = found.version,
                                                  .updateSize = link ? remoteSizeOrZero(*this, link->toString(QUrl::FullyEncoded)) : 0,
                                                  .updateDateString = found.dateText,
                                                  .updateDownloadURL = link,
                                              }));
}

// ---------------------------------------------------------------------------------------------

platform::Result<std::unique_ptr<UpdateReader>> KoingoAppsUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<KoingoAppsUpdateReader>(bundle);
}

// The keys are the bundle identifiers this reader can ask about. Each product name is used twice,
// in the request's "fullappname" and, reduced by `decode`, as the name of the element searched in
// the answer, so changing a name here changes both.
KoingoAppsUpdateReader::KoingoAppsUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
    , productNameByBundleID({
          {QStringLiteral("com.koingosw.LibrarianPro"), QStringLiteral("Librarian Pro")},
          {QStringLiteral("com.koingosw.DisplayMaestro"), QStringLiteral("Display Maestro")},
          {QStringLiteral("com.koingosw.DataGuardian"), QStringLiteral("Data Guardian")},
          {QStringLiteral("com.koingosw.AirRadar"), QStringLiteral("AirRadar")},
          {QStringLiteral("com.koingosw.MacPilot"), QStringLiteral("MacPilot")},
          {QStringLiteral("com.koingosw.maccleanse"), QStringLiteral("MacCleanse")},
          {QStringLiteral("com.koingosw.MacMagic"), QStringLiteral("MacMagic")},
      })
{
}

// Gives no address for a bundle identifier outside the table or a version without any piece;
// `read()` reports both as `invalidSUFeedURL` before anything is loaded.
std::optional<QUrl> KoingoAppsUpdateReader::versionCheckURL() const
{
    const auto product = productNameByBundleID.constFind(bundleIdentifier());
    if (product == productNameByBundleID.constEnd())
        return std::nullopt;
    const QString &version = currentAppVersion().version;
    // Empty pieces are skipped so that an empty version leaves an empty list. Otherwise the split
    // would return one empty piece and the check below would not catch it.
    const QStringList pieces = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    // The name carries the major version: AirRadar at 6.1.2 is sent as "AirRadar 6", while
    // MacMagic goes without a number. The complete version travels separately as "appversion".
    const QString fullName = product.value() == QLatin1String("MacMagic") ? product.value() : product.value() + QLatin1Char(' ') + pieces.first();
    return VendorEndpoints::address(VendorEndpoints::koingo, QStringLiteral("/postback/versioncheck.php"),
                                    {{QStringLiteral("fullappname"), fullName},
                                     {QStringLiteral("appversion"), version},
                                     {QStringLiteral("sysplatform"), QStringLiteral("macOS")},
                                     {QStringLiteral("sysversion"), QStringLiteral("macOS ") + OSVersion::currentVersionString()},
                                     {QStringLiteral("rnam"), QString()},
                                     {QStringLiteral("type"), QStringLiteral("normal")}});
}

platform::Result<std::optional<KoingoAppsUpdateReader::Offer>> KoingoAppsUpdateReader::decode(const pugi::xml_node &document,
                                                                                              const QString &productName,
                                                                                              const QString &installedVersion)
{
    // An empty name is what the table's `value()` returns for an unknown identifier. `read()` has
    // already stopped at `versionCheckURL()` in that case, so this guards direct callers from
    // searching with an empty path.
    if (productName.isEmpty())
        return readerFailure(Kind::wrongDataFormat);
    // The product's element is named in lower case without spaces: "Librarian Pro" is looked up as
    // "librarianpro".
    QString key = productName.toLower();
    key.remove(QLatin1Char(' '));
    const auto root = ReaderXml::singleRootElement(document, QStringLiteral("root"));
    if (!root.ok())
        return root.error();
    const auto product = XPath::elementsForXPath(*root, key);
    if (!product)
        return readerFailure(Kind::wrongDataFormat);
    const auto version = XPath::elementsForXPath(*product, QStringLiteral("version"));
    const auto requirement = XPath::elementsForXPath(*product, QStringLiteral("requirements_mac_sysvers"));
    const auto notes = XPath::elementsForXPath(*product, QStringLiteral("releasenotes"));
    const auto path = XPath::elementsForXPath(*product, QStringLiteral("macpath"));
    // All four elements must be present, even for an installed version that is current. Only their
    // presence is tested here; an element with empty text passes and its text is used as it is.
    if (!version || !requirement || !notes || !path)
        return readerFailure(Kind::wrongDataFormat);
    const Offer offer{ReaderXml::text(*version), ReaderXml::text(*notes), ReaderXml::text(*path)};
    if (!isLaterRelease(installedVersion, offer.version))
        return std::optional<Offer>();
    // The system requirement is tested only for a newer version. Failing it gives the same empty
    // result as being up to date, so the caller cannot tell the two apart.
    if (!OSVersion::isCurrentVersionAtLeast(ReaderXml::text(*requirement), true))
        return std::optional<Offer>();
    return std::optional<Offer>(offer);
}

platform::Result<UpdaterItemPtr> KoingoAppsUpdateReader::read()
{
    const auto url = versionCheckURL();
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    const auto document = loadXMLDocument(*url, true, UpdateInfoCacheManager::DataSourceType::other);
    if (!document.ok())
        return document.error();
    const auto offer = decode(**document, productNameByBundleID.value(bundleIdentifier()), currentAppVersion().version);
    if (!offer.ok())
        return offer.error();
    if (!offer.value())
        return UpdaterItemPtr();
    const Offer &found = *offer.value();
    // The notes are converted from HTML here, whereas the Wondershare reader passes its own on as
    // text. The same "macpath" text serves for the size request and for the download address.
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = found.version,
                                                  .updateBuild = QString(),
                                                  .updateSize = remoteSizeOrZero(*this, found.downloadText),
                                                  .description = NSAttributedString::fromHTML(found.releaseNotes),
                                                  .updateDownloadURL = absoluteUrl(found.downloadText),
                                              }));
}

} // namespace purgo
