#pragma once

#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <optional>

namespace purgo {

/// What a cached vendor document says to the installed application.
enum class DocumentVerdict { notNewer, notForThisSystem, newer };

/// Ends a read on `verdict` unless it is `newer` (true: go on). A fresh document that offers
/// nothing newer is stored without a size; one that does not fit the system is not stored.
[[nodiscard]] bool goesOnWithNewerDocument(BaseLatestUpdateFetcher &fetcher, const BaseLatestUpdateFetcher::JsonDictionary &fetched,
                                           const QVariantMap &document, DocumentVerdict verdict);

/// The download size a vendor's JSON document remembers under "size" (a whole number that a
/// 64-bit unsigned holds exactly), else the server's answer for `url` (0 when it has none or
/// fails), else 0. Never changes the document.
[[nodiscard]] quint64 sizeFromDocumentOrServer(const QVariantMap &document, const std::optional<QUrl> &url,
                                               BaseLatestUpdateFetcher &fetcher);

/// Writes a freshly downloaded document to the fetcher's cache (key: the reader's bundle
/// identifier, kind `other`), with `size` set at `sizePath` (a path of object keys, say
/// {"stable", "payloadSize"}) when the size is not 0. A document that came from the cache is
/// never written again.
void storeFreshDocument(BaseLatestUpdateFetcher &fetcher, const BaseLatestUpdateFetcher::JsonDictionary &fetched,
                        QVariantMap document, quint64 size = 0, const QStringList &sizePath = {});

} // namespace purgo
