/*
 * Downloads the documents in which updates are announced, decodes them as XML, property lists or
 * JSON, and caches some of them. The transfers all pass through sendRequestSynchronously, which
 * sets the time limit and the body cap. fetchDocument also notes the addresses involved, and
 * keepDocument consults what was noted before it writes, so a document is kept only after it was
 * fetched. loadData caches a body before anyone has parsed it, which is why loadXMLDocument
 * removes one that proves unreadable, while loadJSONDictionary leaves saving to its caller.
 */
#include "platform/Clock.h"
#include "engine/updates-discovery/LatestUpdateFetcher.h"

#include <atomic>

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/XmlDocument.h"
#include "engine/updates-core/ReleaseNotesText.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace purgo {

namespace {

using ReaderKind = UpdaterReaderError::Kind;

platform::Error readerError(ReaderKind kind)
{
    return UpdaterReaderError(kind).toError();
}

// Wraps the cause of a failed load. Callers pass nothing when they have no particular cause to
// report.
platform::Error loadFailure(const std::optional<platform::Error> &error)
{
    return UpdaterReaderError::failedLoadData(error).toError();
}

/// A response that is not 2xx as a transfer error, so that it is neither cached nor decoded.
platform::Error statusError(int status)
{
    // Callers pass 0 when there was no response at all, which reads as "HTTP status 0".
    return platform::Error(QStringLiteral("com.quillory.http"), status, QStringLiteral("HTTP status %1").arg(status));
}

// Reads the version from the system's own property list on each call. A missing or unreadable
// file, or a value that is not a string, gives the fixed version at the end, so the user agent
// always has this part.
QString networkVersion()
{
    const auto info = platform::PropertyList::readDictionaryFile(
        platform::SystemRoot::resolve(QStringLiteral("/System/Library/Frameworks/CFNetwork.framework/Resources/Info.plist")));
    if (info.ok()) {
        const QVariant version = info->value(QStringLiteral("CFBundleVersion"));
        if (version.typeId() == QMetaType::QString)
            return version.toString();
    }
    return QStringLiteral("3860.200.71");
}

} // namespace

// For the display name Notes and version 2.1 the result starts with "Notes/2.1 CFNetwork/".
QString makeUpdateCheckUserAgent(const platform::Bundle &bundle, const QString &version)
{
    return BundleUtils::displayName(bundle) + QLatin1Char('/') + version + QStringLiteral(" CFNetwork/") + networkVersion()
        + QStringLiteral(" Darwin/") + OSVersion::kernelRelease();
}

static_assert(kUpdateDocumentMaxBytes == UpdateInfoCacheManager::kMaxEntryBytes, "the cache keeps what a fetch may bring");

// Replaces whatever time-out and body limit the request carried. A time-out of 0 or less becomes 1
// second. The outcome holds either an error alone or both data and response; a status such as 404
// is not an error here, so callers must check the status themselves.
HttpRequestOutcome sendRequestSynchronously(platform::HttpRequest request, int timeoutSeconds)
{
    request.timeout = std::chrono::seconds(std::max(1, timeoutSeconds));
    request.maxBodyBytes = kUpdateDocumentMaxBytes;
    HttpRequestOutcome outcome;
    auto result = platform::HttpClient::send(request);
    if (!result.ok()) {
        outcome.error = result.error();
        return outcome;
    }
    // The body is copied before the next line moves the whole response away; in the other order
    // the data would be read from a moved-from object.
    outcome.data = result->body;
    outcome.response = std::move(result.value());
    return outcome;
}

namespace {
// One switch for the whole process, atomic because readers may run on several threads. A test that
// turns it on has to turn it off again.
std::atomic_bool g_allowLoopbackHttpUpdates{false};
} // namespace

bool isAuthenticatedUpdateAddress(const QUrl &url)
{
    return platform::HttpClient::isSecureOrTestLoopback(url, g_allowLoopbackHttpUpdates);
}

void setAllowLoopbackHttpUpdatesForTesting(bool allow)
{
    g_allowLoopbackHttpUpdates = allow;
}

// The map holds one value per header name, so a repeated header cannot be sent this way.
HttpRequestOutcome performGetRequest(const QUrl &url, const QMap<QString, QString> &headers, int timeoutSeconds)
{
    platform::HttpRequest request;
    request.url = url;
    request.method = "GET";
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.headers.append({it.key().toUtf8(), it.value().toUtf8()});
    return sendRequestSynchronously(std::move(request), timeoutSeconds);
}

std::optional<QString> textBetweenMarkers(const QString &text, const QString &start, const QString &end)
{
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return std::nullopt;
    // The search starts behind the start marker, so both markers may be the same text. In "x ## a
    // ## b" with "##" for both, the start is found at 2 and the end at 7, and the trimmed result
    // is "## a".
    const qsizetype to = text.indexOf(end, from + start.size());
    if (to < 0)
        return std::nullopt;
    return text.mid(from, to - from).trimmed();
}

BaseLatestUpdateFetcher::BaseLatestUpdateFetcher(Fields fields, platform::ClockPtr clock)
    : BaseUpdateReader(std::move(fields))
    , m_cacheManager(std::move(clock))
{
}

platform::Result<qint64> BaseLatestUpdateFetcher::remoteFileSize(const QString &address)
{
    const QUrl url(address);
    // An address without a scheme, such as "example.com/a.zip", counts as an unknown size and
    // sends no request.
    if (!url.isValid() || url.scheme().isEmpty())
        return qint64(0);
    platform::HttpRequest request;
    request.url = url;
    request.method = "HEAD";
    const auto outcome = sendRequestSynchronously(std::move(request), 30);
    if (!outcome.response)
        return qint64(0);
    const QByteArray contentType = outcome.response->header("Content-Type");
    if (contentType.isEmpty())
        return qint64(0);
    // Looks for the type inside the header value, so "application/json; charset=utf-8" is caught
    // too. JSON means the address answers with a description and not with the download, so its
    // length would mislead.
    if (contentType.contains("application/json"))
        return readerError(ReaderKind::attemptToGetJsonInfoSize);
    const QByteArray length = outcome.response->header("Content-Length");
    if (length.isEmpty())
        return qint64(0);
    bool ok = false;
    const qint64 value = length.toLongLong(&ok, 10);
    // A length with a space or tab anywhere in it counts as unknown, whatever the conversion made
    // of it. "5120" gives 5120, while "0", "-1" and "12 " give 0.
    const bool clean = !length.contains(' ') && !length.contains('\t');
    return ok && clean && value >= 1 ? value : qint64(0);
}

HttpRequestOutcome BaseLatestUpdateFetcher::fetchDocument(const QUrl &url, const QMap<QString, QString> &headers, int timeoutSeconds)
{
    HttpRequestOutcome outcome = performGetRequest(url, headers, timeoutSeconds);
    // Noted even when the transfer failed, then without a final address. It has to happen before a
    // caller reaches keepDocument, whose decision depends on where the answer came from.
    noteOfferDocument(url, outcome.response ? std::optional<QUrl>(outcome.response->finalUrl) : std::nullopt);
    return outcome;
}

// Uses the dynamic type, so it gives the right name only once the reader is fully constructed.
// Renaming a reader class also renames its entries, and the old ones are no longer found.
QString BaseLatestUpdateFetcher::documentCacheName() const
{
    // The class's own name, without its namespaces: one name a class, whatever its subject.
    const char *mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name serves instead.
    const std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString kind = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    // Only the part after the last "::" is kept, so two readers of the same subject need different
    // class names even if their namespaces differ.
    kind = kind.section(QStringLiteral("::"), -1);
    return documentSubject() + QLatin1Char('.') + kind;
}

std::optional<QByteArray> BaseLatestUpdateFetcher::cachedDocument(const QUrl &url, UpdateInfoCacheManager::DataSourceType type)
{
    // Only a hit is noted here. After a miss the caller goes on to fetchDocument, which makes its
    // own note.
    auto cached = m_cacheManager.cachedData(documentCacheName(), type);
    if (cached)
        noteOfferDocument(url);
    return cached;
}

void BaseLatestUpdateFetcher::keepDocument(const QByteArray &data, UpdateInfoCacheManager::DataSourceType type)
{
    if (!answerLeftAuthenticatedAddress())
        m_cacheManager.save(data, documentCacheName(), type);
}

void BaseLatestUpdateFetcher::forgetDocument(UpdateInfoCacheManager::DataSourceType type) const
{
    m_cacheManager.remove(documentCacheName(), type);
}

platform::Result<QByteArray> BaseLatestUpdateFetcher::loadData(const QUrl &url, bool withUserAgent, UpdateInfoCacheManager::DataSourceType type)
{
    if (auto cached = cachedDocument(url, type))
        return *cached;
    QMap<QString, QString> fields;
    // Without a bundle there is no name to announce, so the field is left out even if it was asked
    // for.
    if (withUserAgent && bundle())
        fields.insert(QStringLiteral("User-Agent"), makeUpdateCheckUserAgent(*bundle(), currentAppVersion().version));
    const auto outcome = fetchDocument(url, fields, 10);
    if (outcome.error)
        return loadFailure(outcome.error);
    // Checked before keepDocument, so that an error page never becomes the cached document.
    if (!outcome.response || !outcome.response->isSuccess())
        return loadFailure(statusError(outcome.response ? outcome.response->statusCode : 0));
    if (!outcome.data)
        return loadFailure(std::nullopt);
    keepDocument(*outcome.data, type);
    return *outcome.data;
}

// Bytes that parse but hold no root element also give null, so callers can rely on a document
// element.
BaseLatestUpdateFetcher::XmlDocumentPtr BaseLatestUpdateFetcher::parseXml(const QByteArray &bytes)
{
    auto document = std::make_shared<pugi::xml_document>();
    if (!platform::readXmlDocument(bytes, *document, {.keepWhitespaceText = true}).ok() || !document->document_element())
        return nullptr;
    return document;
}

// loadData has already kept the bytes by the time they are parsed here, whether they are fresh or
// came from the cache. Without the removal below, a broken feed would be served again until its
// entry expired.
platform::Result<BaseLatestUpdateFetcher::XmlDocumentPtr> BaseLatestUpdateFetcher::loadXMLDocument(
    const QUrl &url, bool withUserAgent, UpdateInfoCacheManager::DataSourceType type)
{
    const auto data = loadData(url, withUserAgent, type);
    if (!data.ok())
        return data.error();
    if (auto document = parseXml(*data))
        return document;
    forgetDocument(type); // asked again next time, not served for three hours
    return readerError(ReaderKind::failedReadData);
}

platform::Result<BaseLatestUpdateFetcher::XmlDocumentPtr> BaseLatestUpdateFetcher::fetchXMLDocument(const QUrl &url)
{
    const auto outcome = fetchDocument(url, {}, 5);
    if (outcome.error || !outcome.data)
        return loadFailure(outcome.error);
    if (!outcome.response || !outcome.response->isSuccess())
        return loadFailure(statusError(outcome.response ? outcome.response->statusCode : 0));
    if (auto document = parseXml(*outcome.data))
        return document;
    return readerError(ReaderKind::failedReadData);
}

// Failed transfers, other statuses and bytes that are no property list all give the same load
// failure without a cause. Only a readable list with the wrong top type is reported as
// failedReadData.
platform::Result<QVariant> BaseLatestUpdateFetcher::loadPropertyList(const QUrl &url, QMetaType::Type expected)
{
    const auto outcome = fetchDocument(url, {}, 10);
    if (outcome.error || !outcome.data || !outcome.response || !outcome.response->isSuccess())
        return loadFailure(std::nullopt);
    const auto value = platform::PropertyList::read(*outcome.data);
    if (!value.ok())
        return loadFailure(std::nullopt);
    // A top value held as a QStringList is also a list, though its type id differs from
    // QVariantList. It is returned unconverted, so callers should read it with toList and not
    // compare the type again.
    const bool listLike = expected == QMetaType::QVariantList && value->typeId() == QMetaType::QStringList;
    if (value->typeId() != expected && !listLike)
        return readerError(ReaderKind::failedReadData);
    return *value;
}

platform::Result<QVariantMap> BaseLatestUpdateFetcher::decodeJsonDictionary(const QByteArray &bytes, bool emptyIsEmptyDictionary)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Empty input is a parse error for QJsonDocument, so it has to be handled inside this
        // branch.
        if (bytes.isEmpty() && emptyIsEmptyDictionary)
            return QVariantMap();
        return readerError(ReaderKind::failedReadData);
    }
    if (document.isObject())
        return document.object().toVariantMap();
    // The text [{"version":"2"}] gives the inner object, while [], [5] and an array of two objects
    // are refused.
    if (document.isArray()) {
        const QJsonArray array = document.array();
        if (array.size() == 1 && array.first().isObject())
            return array.first().toObject().toVariantMap();
    }
    return readerError(ReaderKind::failedReadData);
}

platform::Result<BaseLatestUpdateFetcher::JsonDictionary> BaseLatestUpdateFetcher::loadJSONDictionary(
    const QUrl &url, const QMap<QString, QString> &fields, UpdateInfoCacheManager::DataSourceType type)
{
    QByteArray bytes;
    bool cameFromCache = false;
    if (auto cached = cachedDocument(url, type)) {
        bytes = *cached;
        cameFromCache = true;
    } else {
        const auto outcome = fetchDocument(url, fields, 10);
        const bool success = outcome.response && outcome.response->isSuccess();
        if (outcome.error || !outcome.data || !success) {
            // The failure is flushed at once, so it shows up even when standard output is a
            // buffered pipe.
            std::fprintf(stdout, "Failed load data for app %s\n", bundleIdentifier().toLocal8Bit().constData());
            std::fflush(stdout);
            return loadFailure(outcome.error ? outcome.error
                                             : std::optional<platform::Error>(statusError(outcome.response ? outcome.response->statusCode : 0)));
        }
        bytes = *outcome.data;
    }
    // Squirrel servers may answer with success and no body when there is no update, so for this
    // type an empty body decodes to an empty dictionary and is not an error.
    const bool squirrel = type == UpdateInfoCacheManager::DataSourceType::squirrel;
    auto dictionary = decodeJsonDictionary(bytes, squirrel);
    if (!dictionary.ok()) {
        // Only a cached entry needs removing: a download has not been stored at this point.
        if (cameFromCache)
            forgetDocument(type);
        return dictionary.error();
    }
    // An empty body is reported as not coming from the cache even if it did, so callers must take
    // the flag together with the dictionary's content.
    if (bytes.isEmpty())
        cameFromCache = false;
    return JsonDictionary{std::move(dictionary.value()), cameFromCache};
}

// What is stored is the dictionary written anew, not the bytes received. A one-element array is
// therefore cached as its plain object, and an empty dictionary as "{}", which decodes later
// without the special case for empty bodies.
void BaseLatestUpdateFetcher::saveJSONDictionary(const QVariantMap &dictionary, UpdateInfoCacheManager::DataSourceType type)
{
    const QJsonObject object = QJsonObject::fromVariantMap(dictionary);
    keepDocument(QJsonDocument(object).toJson(QJsonDocument::Compact), type);
}

std::optional<QString> BaseLatestUpdateFetcher::releaseNotesBetween(const QUrl &url, const QString &start, const QString &end)
{
    // Calls performGetRequest and not fetchDocument, because a page of notes is not a document the
    // offer comes from and must not be noted as one.
    const auto outcome = performGetRequest(url, {}, 10);
    if (outcome.error || !outcome.data || !outcome.response || !outcome.response->isSuccess())
        return std::nullopt;
    const auto plain = NSAttributedString::fromHTML(QString::fromUtf8(*outcome.data));
    if (!plain)
        return std::nullopt;
    // The markers are compared with the converted plain text, so they must be words a reader sees
    // on the page and not HTML tags.
    return textBetweenMarkers(*plain, start, end);
}

} // namespace purgo
