/*
 * Asks an application's update endpoint for a JSON document and turns the answer into an update
 * item, an empty item when nothing newer is offered, or an error. read() looks up the
 * knowledge-base entry, makeUpdateRequest() builds the address and headers from it or from a
 * built-in rule, and fetchParsedInfo() loads the document, has walkDocument() judge it and fills
 * in date, notes and size. The parsing functions are static and keep no state, while building a
 * request may itself read a file or use the network. A download address that answers with JSON
 * again is loaded as the next document.
 */
#include "engine/updates-discovery/readers/SquirrelUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/KBXMLUpdaterPlaceholdersResolver.h"
#include "engine/updates-core/SparklePubDateParser.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <QtCore/QtDebug>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;
using Source = UpdateInfoCacheManager::DataSourceType;

// Tests for Unicode category Cc, which covers line feed, carriage return, tab and NUL; one such
// character is enough. An empty text has none, so a header with an empty value is kept.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

/// The headers with their placeholders filled; a value that would carry a control character
/// (a line break could add a header of its own) is dropped.
QMap<QString, QString> resolvedHeaders(const QMap<QString, QString> &headers, const QString &version, const QString &build)
{
    // Placeholders are filled before the check, because a substituted version or build text can
    // bring in a control character that the stored header did not have.
    QMap<QString, QString> resolved = KBXMLUpdaterPlaceholdersResolver::resolveDictionary(headers, version, build);
    for (auto it = resolved.begin(); it != resolved.end();) {
        if (hasControlCharacter(it.key()) || hasControlCharacter(it.value())) {
            qWarning().noquote() << "Squirrel request: header" << it.key().toHtmlEscaped() << "dropped for a control character";
            // erase() returns the entry after the removed one, so the iterator is advanced only in
            // the other branch. A second increment here would skip an entry or step past the end.
            it = resolved.erase(it);
        } else {
            ++it;
        }
    }
    return resolved;
}

/// Cursor's machine id from its storage file in the user's home; "0" without one.
QString cursorMachineId()
{
    const platform::Result<QByteArray> bytes = platform::FileSystem::readFile(
        platform::SystemRoot::home() + QStringLiteral("/Library/Application Support/Cursor/User/globalStorage/storage.json"),
        SquirrelUpdateReader::maxStorageFileBytes);
    // A failed read gives the same "0" that machineIdFrom() gives for a file without a usable id,
    // so the address built from it keeps its number of path parts.
    if (!bytes)
        return QStringLiteral("0");
    return SquirrelUpdateReader::machineIdFrom(*bytes);
}

/// The feed version of the Exodus remote configuration, asked now (5 s); none without one.
std::optional<QString> exodusFeedVersion()
{
    const auto url = VendorEndpoints::address(VendorEndpoints::exodusConfig, QStringLiteral("/v1/exodus.json"),
                                              {{QStringLiteral("cacheBump"), QStringLiteral("0")}});
    if (!url)
        return std::nullopt;
    // Blocks until this request ends, before the update request is even built. Without a body
    // makeUpdateRequest() gets no address for this application, and read() then fails with
    // urlNotFound.
    const auto outcome = performGetRequest(*url, {}, 5);
    if (!outcome.data)
        return std::nullopt;
    return SquirrelUpdateReader::feedVersionFrom(*outcome.data);
}

// Flattens a notes map into one text. A QVariantMap is walked in key order, so the text follows
// the sorted keys and not the order in the document. Strings in a list each end with a line break,
// while a plain string starts with one: {"a": ["x", "y"], "b": "z"} gives x, y, an empty line,
// then z. Numbers, nested maps and other values are left out.
QString joinedText(const QVariantMap &dictionary)
{
    QString joined;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QVariantList || it.value().typeId() == QMetaType::QStringList) {
            for (const QVariant &element : it.value().toList())
                if (element.typeId() == QMetaType::QString)
                    joined += element.toString() + QLatin1Char('\n');
        } else if (it.value().typeId() == QMetaType::QString) {
            joined += QLatin1Char('\n') + it.value().toString();
        }
    }
    return joined;
}

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> SquirrelUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<SquirrelUpdateReader>(bundle);
}

// Takes the first of three keys whose text is a version as a whole: "1.2.3" and "1.2.3-4" pass,
// while "v1.2.3" or "Release 1.2" do not and the next key is tried. When no key fits, the version
// is searched for in the download address.
std::optional<QString> SquirrelUpdateReader::parseVersion(const QVariantMap &info)
{
    static const QRegularExpression whole(QStringLiteral("^\\d+(\\.\\d+)*(-\\d+)?$"));
    for (const char *key : {"version", "windsurfVersion", "name"}) {
        const QVariant value = info.value(QString::fromLatin1(key));
        if (value.typeId() == QMetaType::QString && whole.match(value.toString()).hasMatch())
            return value.toString();
    }
    const QVariant url = info.value(QStringLiteral("url"));
    if (url.typeId() != QMetaType::QString)
        return std::nullopt;
    // Matches two to four number parts, and the first hit in the address wins:
    // "/download/1.4.2/App.zip" gives "1.4.2". A lone number such as "/2/" is not taken for a
    // version.
    static const QRegularExpression dotted(QStringLiteral("\\b(\\d+\\.\\d+(?:\\.\\d+){0,2})\\b"));
    const auto match = dotted.match(url.toString());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Tries the known date formats one after the other and leaves the rest to the Sparkle date parser.
// An offer does not depend on its date, so a result of nothing does not discard the update.
std::optional<QDateTime> SquirrelUpdateReader::parseUpdateDate(const QVariantMap &info)
{
    const QVariant value = info.value(QStringLiteral("pub_date"));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    // An internet date and time with its zone.
    static const QRegularExpression zoned(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?(Z|[+-]\\d\\d:\\d\\d)$"));
    if (zoned.match(text).hasMatch()) {
        const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (date.isValid())
            return date;
    }
    // The C locale keeps parsing independent of the user's language settings. A text that ends
    // after the seconds names no zone and is taken as local time of this machine.
    const QLocale posix = QLocale::c();
    QDateTime local = posix.toDateTime(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (local.isValid())
        return local;
    // An offset without a colon, such as "+0530", does not match the zoned pattern above, so it is
    // split into sign, hours and minutes here.
    static const QRegularExpression withOffset(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3})([+-])(\\d\\d)(\\d\\d)$"));
    if (const auto match = withOffset.match(text); match.hasMatch()) {
        QDateTime date = posix.toDateTime(match.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
        if (date.isValid()) {
            // QTimeZone takes seconds east of UTC: "+0530" gives (5 * 60 + 30) * 60 = 19800, and
            // "-0800" gives -28800.
            const int offset = (match.captured(3).toInt() * 60 + match.captured(4).toInt()) * 60 * (match.captured(2) == QLatin1String("-") ? -1 : 1);
            // setTimeZone() keeps the clock reading and replaces the zone, so the parsed time
            // counts as the time at that offset. Converting from local time instead would shift
            // it.
            date.setTimeZone(QTimeZone(offset));
            return date;
        }
    }
    return SparklePubDateParser::parse(text);
}

std::optional<QString> SquirrelUpdateReader::parseReleaseNotes(const QVariantMap &info)
{
    const QVariant notes = info.value(QStringLiteral("notes"));
    QString result;
    if (notes.typeId() == QMetaType::QVariantMap) {
        result = joinedText(notes.toMap());
    } else if (notes.typeId() == QMetaType::QString) {
        const QJsonDocument document = QJsonDocument::fromJson(notes.toString().toUtf8());
        // A notes text may itself hold a JSON object, which is then flattened like a real map.
        // Plain text, or a JSON array, fails isObject() and is used as it stands.
        result = document.isObject() ? joinedText(document.object().toVariantMap()) : notes.toString();
    } else {
        return std::nullopt;
    }
    // An empty text counts as no notes, which lets read() turn to the notes page of the
    // knowledge-base entry.
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

SquirrelUpdateReader::Walk SquirrelUpdateReader::walkDocument(const QVariantMap &document, const QString &installedVersion)
{
    Walk walk;
    // An empty answer means there is nothing to offer. It has to be caught first, since without
    // "url" and "ok" it would end as failed below.
    if (document.isEmpty()) {
        walk.outcome = Walk::Outcome::upToDate;
        return walk;
    }
    QVariantMap info = document;
    if (const auto releases = ReaderJson::arrayOfObjects(document, QStringLiteral("releases"))) {
        // The list may be in any order, because a release replaces the kept one when its version
        // is later: 1.2, 1.4, 1.3 leaves 1.4. Entries without an "updateTo" map or a version text
        // are passed over.
        QString best = QStringLiteral("0");
        std::optional<QVariantMap> kept;
        for (const QVariantMap &release : *releases) {
            const QVariant updateTo = release.value(QStringLiteral("updateTo"));
            if (updateTo.typeId() != QMetaType::QVariantMap)
                continue;
            const auto version = ReaderJson::textOf(updateTo.toMap(), QStringLiteral("version"));
            if (!version || !isLaterRelease(best, *version))
                continue;
            best = *version;
            kept = updateTo.toMap();
        }
        // When no release qualifies, the document itself stays in place and its own "url" or "ok"
        // decides the outcome.
        if (kept)
            info = *kept;
    }
    const QVariant url = info.value(QStringLiteral("url"));
    if (url.typeId() == QMetaType::QString) {
        // Strict mode refuses malformed addresses instead of repairing them, and a relative one is
        // refused because there is no base to resolve it against. Address and version are both
        // needed; if one is missing, the "ok" check below decides.
        const QUrl downloadURL(url.toString(), QUrl::StrictMode);
        const auto version = parseVersion(info);
        if (downloadURL.isValid() && !downloadURL.isRelative() && version) {
            walk.info = info;
            walk.version = *version;
            walk.downloadURL = downloadURL;
            walk.outcome = isLaterRelease(installedVersion, *version) ? Walk::Outcome::offer : Walk::Outcome::notNewer;
            return walk;
        }
    }
    // Reached only without a usable offer. "ok" must be a number equal to 1; true or the text "1"
    // ends as failed. Integer and double types are accepted because a JSON number can arrive as
    // either.
    const QVariant ok = info.value(QStringLiteral("ok"));
    const bool okIsOne = (ok.typeId() == QMetaType::Int || ok.typeId() == QMetaType::LongLong || ok.typeId() == QMetaType::Double)
                         && ok.toDouble() == 1.0;
    walk.outcome = okIsOne ? Walk::Outcome::upToDate : Walk::Outcome::failed;
    return walk;
}

QString SquirrelUpdateReader::machineIdFrom(const QByteArray &storage)
{
    // Broken JSON yields an empty object, whose absent value is no string, so it ends in "0" like
    // a missing key.
    const QJsonValue id = QJsonDocument::fromJson(storage).object().value(QStringLiteral("telemetry.machineId"));
    return id.isString() ? id.toString() : QStringLiteral("0");
}

std::optional<QString> SquirrelUpdateReader::feedVersionFrom(const QByteArray &configuration)
{
    QJsonValue level = QJsonDocument::fromJson(configuration).object();
    for (const char *name : {"data", "infrastructure", "autoUpdate"}) {
        if (!level.isObject())
            return std::nullopt;
        level = level.toObject().value(QLatin1String(name));
    }
    // The loop tests a level before it descends, so the value of "autoUpdate" is still untested
    // here. toObject() on a value that is no object gives an empty one, so the lookup may come
    // before the test.
    const QJsonValue feed = level.toObject().value(QStringLiteral("feedVersion"));
    if (!level.isObject() || !feed.isString())
        return std::nullopt;
    return feed.toString();
}

std::optional<SquirrelUpdateReader::Request> SquirrelUpdateReader::makeUpdateRequest(const QString &bundleIdentifier,
                                                                                     const std::optional<KBSquirrelItem> &entry,
                                                                                     const QString &version, const QString &build)
{
    // A knowledge-base entry goes first. If its parameters cannot be added or its address is
    // invalid, the built-in rules below are tried instead of giving up.
    if (entry) {
        const auto parameters = KBXMLUpdaterPlaceholdersResolver::resolveDictionary(entry->feedURLParameters, version, build);
        std::optional<QUrl> url = parameters.isEmpty() ? std::optional<QUrl>(entry->url)
                                                       : addingQueryParameters(entry->url, parameters, entry->parametersOrder);
        if (url && url->isValid())
            return Request{*url, resolvedHeaders(entry->httpHeaders, version, build)};
    }
    // The built-in rules put processor and version into the path: version 3.2.1 on Apple silicon
    // ends in "darwin-arm64/3.2.1" for the first one. They send no extra headers, and an
    // identifier without a rule leaves the address empty.
    const QString arch = MachineInfo::isAppleSilicon() ? QStringLiteral("arm64") : QStringLiteral("x64");
    const QString v = VendorEndpoints::pathComponent(version);
    std::optional<QUrl> url;
    if (bundleIdentifier == QLatin1String("com.tonapps.tonkeeperpro"))
        url = VendorEndpoints::address(VendorEndpoints::electronUpdates, QStringLiteral("/tonkeeper/tonkeeper-web/darwin-") + arch + QLatin1Char('/') + v);
    else if (bundleIdentifier == QLatin1String("com.todesktop.230313mzl4w4u92"))
        url = VendorEndpoints::address(VendorEndpoints::cursorUpdates, QStringLiteral("/updates/api/update/darwin-") + arch + QStringLiteral("/cursor/") + v
                                                                            + QLatin1Char('/') + VendorEndpoints::pathComponent(cursorMachineId())
                                                                            + QStringLiteral("/stable"));
    else if (bundleIdentifier == QLatin1String("com.electron.exodus")) {
        if (const auto feed = exodusFeedVersion())
            url = VendorEndpoints::address(VendorEndpoints::exodusUpdates, QStringLiteral("/releases/feed-") + VendorEndpoints::pathComponent(*feed)
                                                                               + QStringLiteral("/darwin.json"));
    } else if (bundleIdentifier == QLatin1String("com.quora.poe.electron"))
        url = VendorEndpoints::address(VendorEndpoints::poe, QStringLiteral("/darwin_") + arch + QLatin1Char('/') + v);
    if (!url)
        return std::nullopt;
    return Request{*url, {}};
}

platform::Result<std::optional<SquirrelUpdateReader::ParsedInfo>> SquirrelUpdateReader::fetchParsedInfo(const QUrl &url,
                                                                                                        const QMap<QString, QString> &headers)
{
    // A new set for each call, so addresses followed by an earlier read do not count against this
    // one.
    QSet<QUrl> followed;
    return fetchParsedInfo(url, headers, followed);
}

platform::Result<std::optional<SquirrelUpdateReader::ParsedInfo>> SquirrelUpdateReader::fetchParsedInfo(const QUrl &url,
                                                                                                        const QMap<QString, QString> &headers,
                                                                                                        QSet<QUrl> &followed)
{
    // Entered before loading, so that a download address pointing back to this document is
    // recognised.
    followed.insert(url);
    const auto loaded = loadJSONDictionary(url, headers, Source::squirrel);
    if (!loaded.ok())
        return loaded.error();
    Walk walk = walkDocument(loaded->dictionary, currentAppVersion().version);
    switch (walk.outcome) {
    case Walk::Outcome::upToDate:
        return std::optional<ParsedInfo>();
    case Walk::Outcome::failed:
        return readerFailure(Kind::failedReadData);
    case Walk::Outcome::notNewer:
        // What is saved is the chosen release and not the whole list, so a later read from the
        // cache walks it as a plain document. An answer that came from the cache is not saved
        // again.
        if (!loaded->cameFromCache)
            saveJSONDictionary(walk.info, Source::squirrel);
        return std::optional<ParsedInfo>();
    case Walk::Outcome::offer:
        break;
    }
    const auto date = parseUpdateDate(walk.info);
    const auto notes = parseReleaseNotes(walk.info);
    std::optional<quint64> size = ReaderJson::unsignedOf(walk.info, QStringLiteral("size"));
    if (!size) {
        const auto probed = remoteFileSize(walk.info.value(QStringLiteral("url")).toString());
        if (!probed.ok()) {
            // Just this error kind leads on to another document; any other probe error ends the
            // read and is passed on.
            const auto error = UpdaterReaderError::fromError(probed.error());
            if (!error || error->kind() != Kind::attemptToGetJsonInfoSize)
                return probed.error();
            // The download location is itself a document; followed a few times, never in a loop.
            if (followed.size() >= maxFollowedDocuments || followed.contains(walk.downloadURL))
                return readerFailure(Kind::failedReadData);
            // The current document is already in the set: with 1 or 2 entries another one is
            // followed, with 3 the read fails. One call therefore loads three documents at most.
            return fetchParsedInfo(walk.downloadURL, headers, followed);
        }
        size = quint64(std::max<qint64>(0, probed.value()));
    }
    if (!loaded->cameFromCache) {
        // The probed size is stored with the release, so that a later read from the cache finds it
        // and needs no probe.
        walk.info.insert(QStringLiteral("size"), QVariant::fromValue<qulonglong>(*size));
        saveJSONDictionary(walk.info, Source::squirrel);
    }
    return std::optional<ParsedInfo>(ParsedInfo{walk.version, date, notes, size, walk.downloadURL});
}

platform::Result<UpdaterItemPtr> SquirrelUpdateReader::read()
{
    std::optional<KBSquirrelItem> entry;
    if (const auto info = readerUpdatesSearchInfo())
        entry = info->kbSquirrelItemFor(bundleIdentifier());
    const auto request = makeUpdateRequest(bundleIdentifier(), entry, currentAppVersion().version, currentAppVersion().build);
    if (!request)
        return readerFailure(Kind::urlNotFound);
    const auto parsed = fetchParsedInfo(request->first, request->second);
    if (!parsed.ok())
        return parsed.error();
    if (!parsed.value())
        return UpdaterItemPtr();
    const ParsedInfo &offer = *parsed.value();
    std::optional<QString> notes = offer.releaseNotes;
    if (!notes && entry && entry->releaseNotesURL && entry->releadeNotesKeyWordFrom && entry->releadeNotesKeyWordTo) {
        QString start = *entry->releadeNotesKeyWordFrom;
        QString end = *entry->releadeNotesKeyWordTo;
        // The start marker takes the offered version and the end marker the installed one. With
        // 1.2 installed and 1.4 offered, the text runs from the mark for 1.4 to the mark for 1.2
        // and so spans the releases between them.
        start.replace(QStringLiteral("@version"), offer.version);
        end.replace(QStringLiteral("@version"), currentAppVersion().version);
        notes = releaseNotesBetween(*entry->releaseNotesURL, start, end);
    }
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = offer.version,
                                                  .updateSize = offer.size.value_or(0),
                                                  .updateDate = offer.updateDate,
                                                  .description = notes,
                                                  .updateDownloadURL = offer.downloadURL,
                                              }));
}

} // namespace purgo
