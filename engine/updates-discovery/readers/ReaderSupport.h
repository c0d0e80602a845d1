#pragma once

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/UpdateOffer.h"
#include "engine/updates-discovery/UpdateReader.h"

#include "engine/kb/core/UpdaterKBInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class BaseLatestUpdateFetcher;

/// The knowledge base's update entries as the readers see them: the shared knowledge base's,
/// nothing while none is loaded.
[[nodiscard]] std::shared_ptr<const UpdaterKBInfo> readerUpdatesSearchInfo();
/// Replaces where the readers find the entries (tests); an empty function restores the shared
/// knowledge base.
void setReaderUpdatesSearchInfoForTesting(std::function<std::shared_ptr<const UpdaterKBInfo>()> source);

/// The update a reader found: `values` with the reader's fixed fields filled in (the bundle's
/// path and identifier, the installed version and build) and whether the program may install
/// it, decided by `installRefusal` from how it was found: the documents the reader noted, with
/// those of `source`, the download (`source`'s, else `values`' download address) and the facts
/// `source` adds. The rest of `values` (type, offered version, size, date, notes, addresses,
/// digest) is the reader's.
///
///     return vendorUpdate(*this, {.updateVersion = version, .updateSize = size, .updateDownloadURL = url});
[[nodiscard]] std::shared_ptr<ApplicationUpdate> vendorUpdate(const BaseUpdateReader &reader, ApplicationUpdateValues values,
                                                              UpdateOfferSource source = {});
/// `vendorUpdate` with the installed version and build that the reader has just read again.
[[nodiscard]] std::shared_ptr<ApplicationUpdate> vendorUpdate(const BaseUpdateReader &reader, ApplicationUpdateValues values,
                                                              const AppVersion &installed, UpdateOfferSource source = {});

/// The maker of a reader whose constructor takes the base fields: fails as
/// `BaseUpdateReader::fieldsFor` does.
///
///     makers.set(1, makeReader<SparkleUpdateReader>);
template <typename Reader>
[[nodiscard]] platform::Result<std::unique_ptr<UpdateReader>> makeReader(const platform::BundlePtr &bundle)
{
    auto fields = BaseUpdateReader::fieldsFor(bundle);
    if (!fields.ok())
        return fields.error();
    return std::unique_ptr<UpdateReader>(std::make_unique<Reader>(std::move(fields.value())));
}

/// The address that a repository's latest-release page ("<releases page>/latest") leads to after
/// the redirects, asked with a HEAD request (10 s) carrying `headers`; nothing without an answer.
/// The page names the version: `reader` notes it as a document of its offer.
[[nodiscard]] std::optional<QString> latestReleaseAddress(const BaseUpdateReader &reader, const QUrl &releasesPage,
                                                          const QMap<QString, QString> &headers = {});

/// A reader's failure of one `UpdaterReaderError` kind, as the error its `read` returns.
[[nodiscard]] platform::Error readerFailure(UpdaterReaderError::Kind kind);

/// Reading vendors' XML documents. Names are qualified names compared exactly ("sparkle:version"
/// matches only that prefix and name); no namespace is resolved.
namespace ReaderXml {

/// The first child element named `name`.
[[nodiscard]] std::optional<pugi::xml_node> firstChildElement(const pugi::xml_node &node, const QString &name);
/// The first child element of the first name in `names` that has one.
[[nodiscard]] std::optional<pugi::xml_node> firstChildElementAmong(const pugi::xml_node &node, const QStringList &names);
/// The one node that `xpath` finds from the document, when it is exactly one node and an
/// element; else fails with `wrongDataFormat`.
[[nodiscard]] platform::Result<pugi::xml_node> singleRootElement(const pugi::xml_node &document, const QString &xpath);
/// The attribute of that qualified name, when the element has it.
[[nodiscard]] std::optional<QString> attribute(const pugi::xml_node &element, const QString &name);
/// The string value of an element (all text below it).
[[nodiscard]] QString text(const pugi::xml_node &element);

} // namespace ReaderXml

/// Typed reads from decoded JSON objects: a value of another type counts as missing.
namespace ReaderJson {

[[nodiscard]] std::optional<QString> textOf(const QVariantMap &object, const QString &key);
/// An object whose values are all texts.
[[nodiscard]] std::optional<QMap<QString, QString>> objectOfTexts(const QVariantMap &object, const QString &key);
/// An array whose elements are all objects.
[[nodiscard]] std::optional<QList<QVariantMap>> arrayOfObjects(const QVariantMap &object, const QString &key);
/// A whole number from 0 to 2^64-1, held exactly (2.5, -1, 1e30 and texts are missing).
[[nodiscard]] std::optional<quint64> unsignedOf(const QVariantMap &object, const QString &key);

} // namespace ReaderJson

/// The document at `url` as text (10 s, the readers' size cap, success statuses only), its
/// encoding taken from a byte-order mark or the page's declaration, else UTF-8; nothing when
/// it cannot be read.
[[nodiscard]] std::optional<QString> pageText(const QUrl &url);
/// `pageText` converted from HTML to plain text (`NSAttributedString::fromHTML`).
[[nodiscard]] std::optional<QString> pageNotes(const QUrl &url);

/// `text` parsed strictly as an absolute address; nothing when it is not one.
[[nodiscard]] std::optional<QUrl> absoluteUrl(const QString &text);
/// The download size that `remoteFileSize` of `fetcher` gives for `address`, 0 when it fails.
[[nodiscard]] quint64 remoteSizeOrZero(BaseLatestUpdateFetcher &fetcher, const QString &address);

/// The moment `seconds` after 1970-01-01 00:00 UTC; nothing when the number is not finite or the
/// moment lies outside the years 1 to 9999.
[[nodiscard]] std::optional<QDateTime> dateFromUnixSeconds(double seconds);
/// A decimal floating-point number that is the whole text (no white space, no sign other than a
/// leading "-" or "+"); nothing otherwise.
[[nodiscard]] std::optional<double> strictDecimalNumber(const QString &text);

/// The user's language code ("en" when the locale names none), as the readers send it.
[[nodiscard]] QString readerLanguageCode();
/// Replaces the user's language code (tests); empty restores the system's.
void setReaderLanguageCodeForTesting(const QString &code);

/// An unsigned decimal number with an optional leading "+", nothing else; nothing when it is
/// not one or exceeds 64 bits.
[[nodiscard]] std::optional<quint64> unsignedDecimal(const QString &text);

} // namespace purgo
