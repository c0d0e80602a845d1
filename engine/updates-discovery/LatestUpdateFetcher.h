#pragma once

#include "platform/Bundle.h"
#include "platform/HttpClient.h"
#include "engine/updates-discovery/UpdateInfoCacheManager.h"
#include "engine/updates-discovery/UpdateReader.h"

#include <QtCore/QMap>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace pugi {
class xml_document;
}

namespace purgo {

/// What one request gave: the body, the response (after redirects) and the transfer error;
/// any of them may be absent.
struct HttpRequestOutcome
{
    std::optional<QByteArray> data;
    std::optional<platform::HttpResponse> response;
    std::optional<platform::Error> error;
};

/// The largest document body the readers accept.
inline constexpr qint64 kUpdateDocumentMaxBytes = 16ll * 1024 * 1024;

/// "<name>/<version> CFNetwork/<network> Darwin/<kernel release>", the form the application's own
/// requests carry.
[[nodiscard]] QString makeUpdateCheckUserAgent(const platform::Bundle &bundle, const QString &version);
/// True when what `url` answers cannot be chosen by whoever sits on the way: an https address
/// (or, once a test allowed it, plain http to 127.0.0.1). An update found through any other
/// address is shown but not installed unless a key of the application verifies it.
[[nodiscard]] bool isAuthenticatedUpdateAddress(const QUrl &url);
/// Test switch: plain http to 127.0.0.1 counts as authenticated.
void setAllowLoopbackHttpUpdatesForTesting(bool allow);
/// A GET with the header fields, the whole transfer bounded by `timeoutSeconds`.
[[nodiscard]] HttpRequestOutcome performGetRequest(const QUrl &url, const QMap<QString, QString> &headers, int timeoutSeconds);
/// Sends the request with the whole transfer bounded by `timeoutSeconds` and the body capped.
[[nodiscard]] HttpRequestOutcome sendRequestSynchronously(platform::HttpRequest request, int timeoutSeconds);
/// The text from the first `start` (included) to the first `end` after it (excluded), trimmed;
/// nothing when either is missing.
[[nodiscard]] std::optional<QString> textBetweenMarkers(const QString &text, const QString &start, const QString &end);

/// The base of the readers that download one "latest version" document: an own document cache
/// and the download-and-decode operations. Synchronous; each read bounded by its time-out.
///
/// A reader's documents are kept in the cache under `documentCacheName`, which the reader is,
/// never a name a caller passes: no two readers share an entry, however they are tried one after
/// another for one application.
class BaseLatestUpdateFetcher : public BaseUpdateReader
{
public:
    using XmlDocumentPtr = std::shared_ptr<pugi::xml_document>;
    struct JsonDictionary
    {
        QVariantMap dictionary;
        bool cameFromCache = false;
    };

    explicit BaseLatestUpdateFetcher(Fields fields, platform::ClockPtr clock = nullptr);

    /// The download size under a HEAD request (30 s): 0 when unknown; fails with
    /// `attemptToGetJsonInfoSize` when the answer is JSON.
    [[nodiscard]] virtual platform::Result<qint64> remoteFileSize(const QString &address);
    /// The document (10 s), from this reader's cache entry when young enough; only 2xx bodies are
    /// cached.
    [[nodiscard]] virtual platform::Result<QByteArray> loadData(const QUrl &url, bool withUserAgent, UpdateInfoCacheManager::DataSourceType type);
    /// `loadData`, parsed as XML (white space and CDATA kept, no external entities).
    [[nodiscard]] virtual platform::Result<XmlDocumentPtr> loadXMLDocument(const QUrl &url, bool withUserAgent,
                                                                           UpdateInfoCacheManager::DataSourceType type);
    /// The document without cache (5 s), parsed as XML.
    [[nodiscard]] virtual platform::Result<XmlDocumentPtr> fetchXMLDocument(const QUrl &url);
    /// A property list (10 s) whose top value has the expected type.
    [[nodiscard]] virtual platform::Result<QVariant> loadPropertyList(const QUrl &url, QMetaType::Type expected);
    /// A JSON object (10 s), or the one object of a one-element array: from this reader's cache
    /// entry when young enough (`cameFromCache`; an entry that is no such object is removed),
    /// else downloaded. A download is not kept here: the caller keeps what it accepted with
    /// `saveJSONDictionary`.
    [[nodiscard]] virtual platform::Result<JsonDictionary> loadJSONDictionary(const QUrl &url, const QMap<QString, QString> &fields,
                                                                              UpdateInfoCacheManager::DataSourceType type);
    /// Keeps `dictionary` as this reader's cache entry (see `keepDocument`).
    virtual void saveJSONDictionary(const QVariantMap &dictionary, UpdateInfoCacheManager::DataSourceType type);
    /// The plain text of the page between the markers, or nothing.
    [[nodiscard]] virtual std::optional<QString> releaseNotesBetween(const QUrl &url, const QString &start, const QString &end);

    [[nodiscard]] const UpdateInfoCacheManager &cacheManager() const { return m_cacheManager; }
    /// The name of this reader's cache entries: its `documentSubject` and the reader's own class
    /// ("com.example.notes.ElectronYmlUpdateReader"), so that one reader's documents are never
    /// read as another's.
    [[nodiscard]] QString documentCacheName() const;
    /// What this reader's documents are about: the application's identifier, or what a reader
    /// asks for on its behalf (the Homebrew reader: the cask).
    [[nodiscard]] virtual QString documentSubject() const { return bundleIdentifier(); }

    /// `performGetRequest` of a document the offer comes from, noted as such (with where the
    /// answer came from after redirects).
    [[nodiscard]] HttpRequestOutcome fetchDocument(const QUrl &url, const QMap<QString, QString> &headers, int timeoutSeconds);
    /// This reader's cache entry, noted as a document from `url` (where it was asked for) when
    /// there is one.
    [[nodiscard]] std::optional<QByteArray> cachedDocument(const QUrl &url, UpdateInfoCacheManager::DataSourceType type);
    /// Keeps the document as this reader's cache entry, unless an answer of this read came over
    /// plain http after an authenticated request (the cache would remember only the address
    /// asked for).
    void keepDocument(const QByteArray &data, UpdateInfoCacheManager::DataSourceType type);
    /// Removes this reader's cache entry: the next read asks the server again.
    void forgetDocument(UpdateInfoCacheManager::DataSourceType type) const;

    /// Reads a feed's XML with the one strict XML reader (platform/XmlDocument.h), white-space
    /// text kept; null when the bytes are not well-formed XML or break its rules (an entity of
    /// the document's own, an undefined one), which makes them no feed at all.
    [[nodiscard]] static XmlDocumentPtr parseXml(const QByteArray &bytes);
    /// Decodes a JSON document into the dictionary the readers use (see `loadJSONDictionary`).
    [[nodiscard]] static platform::Result<QVariantMap> decodeJsonDictionary(const QByteArray &bytes, bool emptyIsEmptyDictionary);

private:
    UpdateInfoCacheManager m_cacheManager;
};

} // namespace purgo
