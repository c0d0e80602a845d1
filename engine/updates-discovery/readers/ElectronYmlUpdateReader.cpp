#include "platform/Clock.h"
#include "engine/updates-discovery/readers/ElectronYmlUpdateReader.h"

#include "engine/updates-core/BundleUpdateProbes.h"
#include "engine/updates-core/KBXMLUpdaterPlaceholdersResolver.h"
#include "engine/updates-core/ProcessorRule.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringDecoder>
#include <QtCore/QTimeZone>

#include <yaml.h>
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <deque>
#include <exception>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;

/// The largest id file and publish configuration read.
constexpr qint64 kMaxIdFileBytes = 4096;
constexpr qint64 kMaxConfigBytes = 1024 * 1024;

/// Space, tab and the other space separators.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QStringView trimmedBy(QStringView text, bool (*test)(QChar))
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && test(text[start]))
        ++start;
    while (end > start && test(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

/// The size of a "size:" line: "+"? digits, or "-" with only zeros (0); else nothing.
std::optional<quint64> feedSize(const QString &value)
{
    if (value.size() > 1 && value.front() == QLatin1Char('-')) {
        for (qsizetype i = 1; i < value.size(); ++i) {
            if (value[i] != QLatin1Char('0'))
                return std::nullopt;
        }
        return quint64(0);
    }
    return unsignedDecimal(value);
}

/// A moment in the ISO 8601 forms that electron-builder and YAML's timestamp type write:
/// "2026-08-22", or the date, "T" (or "t", or blanks) and "hh:mm:ss" with a fraction of any
/// length or none, then "Z", an offset ("+02", "+0200", "+02:00", "-5", blanks before it
/// allowed) or nothing (UTC). Nothing for any other text or an impossible date or time.
std::optional<QDateTime> feedReleaseDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})"
                                                           "(?:(?:[Tt]|[ \\t]+)(\\d{1,2}):(\\d{2}):(\\d{2})(?:\\.(\\d*))?"
                                                           "(?:[ \\t]*(?:([Zz])|([+-])(\\d{1,2})(?::?(\\d{2}))?))?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (!match.hasCaptured(4))
        return QDateTime(date, QTime(0, 0), QTimeZone::utc());
    const int milliseconds = (match.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds);
    if (!time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (match.hasCaptured(9)) {
        const int hours = match.captured(10).toInt();
        const int minutes = match.hasCaptured(11) ? match.captured(11).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
}

/// The id when it may stand in a header field: trimmed, 1 to 128 bytes of printable ASCII.
std::optional<QString> usableUpdaterId(const QString &content)
{
    const QString id = content.trimmed();
    if (id.isEmpty() || id.size() > 128)
        return std::nullopt;
    for (const QChar c : id) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return std::nullopt;
    }
    return id;
}

std::optional<QUrl> httpAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!platform::HttpClient::isWebAddress(url))
        return std::nullopt;
    return url;
}

/// "/" + each "/"-separated piece encoded + "/", for the configured "path" (pieces "." and ".."
/// dropped); empty when nothing is left.
QString encodedPathSuffix(const QString &path)
{
    QString suffix;
    for (const QString &piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".") || piece == QLatin1String(".."))
            continue;
        suffix += VendorEndpoints::pathComponent(piece) + QLatin1Char('/');
    }
    return suffix;
}

std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

/// The text of a scalar node, or nothing for a missing node, null, list or map.
std::optional<QString> yamlScalar(const YAML::Node &node)
{
    if (!node.IsDefined() || !node.IsScalar())
        return std::nullopt;
    return QString::fromStdString(node.Scalar()).trimmed();
}

/// The keys of the mappings open at one moment of a YAML document's events, and of the sequences
/// between them, innermost last: a key that repeats in one mapping is found as soon as it is read.
/// A key is compared by its scalar's text whatever its quoting ("version" and 'version' are one
/// key, as for the vendor's loader), an alias by its anchor, and a list or mapping used as a key by
/// a digest of its events.
class YamlKeyTracker
{
public:
    /// False when the event made a key repeat in its mapping.
    bool take(const yaml_event_t &event)
    {
        switch (event.type) {
        case YAML_SCALAR_EVENT:
            return node(QByteArrayLiteral("s:")
                        + QByteArray(reinterpret_cast<const char *>(event.data.scalar.value), qsizetype(event.data.scalar.length)));
        case YAML_ALIAS_EVENT:
            return node(QByteArrayLiteral("a:") + QByteArray(reinterpret_cast<const char *>(event.data.alias.anchor)));
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT:
            m_open.emplace_back();
            m_open.back().mapping = event.type == YAML_MAPPING_START_EVENT;
            m_open.back().digest.addData(event.type == YAML_MAPPING_START_EVENT ? QByteArrayView("{") : QByteArrayView("["));
            return true;
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT: {
            if (m_open.empty())
                return true;
            const QByteArray identity = QByteArrayLiteral("c:") + m_open.back().digest.result();
            m_open.pop_back();
            return node(identity);
        }
        case YAML_NO_EVENT:
        case YAML_STREAM_START_EVENT:
        case YAML_STREAM_END_EVENT:
        case YAML_DOCUMENT_START_EVENT:
        case YAML_DOCUMENT_END_EVENT:
            return true;
        }
        return true;
    }

private:
    struct Collection
    {
        bool mapping = false;
        bool nextIsKey = true;
        QSet<QByteArray> keys;
        QCryptographicHash digest{QCryptographicHash::Sha256};
    };

    /// A whole node ended: a key or a value of the mapping it stands in, an entry of a list.
    bool node(const QByteArray &identity)
    {
        if (m_open.empty())
            return true;
        Collection &parent = m_open.back();
        const QByteArray length = QByteArray::number(identity.size()) + ':';
        parent.digest.addData(length);
        parent.digest.addData(identity);
        if (!parent.mapping)
            return true;
        const bool isKey = parent.nextIsKey;
        parent.nextIsKey = !isKey;
        if (!isKey)
            return true;
        if (parent.keys.contains(identity))
            return false;
        parent.keys.insert(identity);
        return true;
    }

    std::deque<Collection> m_open;
};

/// True when `utf8` is one YAML document as a conforming reader reads it: no syntax error
/// anywhere, no key twice in one mapping at any depth, and nothing after the document but white
/// space, comments or its end marker. yaml-cpp alone takes a stray last line ("EOF < /dev/null")
/// for a key without a value and reads only the first of several documents, and neither parser
/// compares keys (yaml-cpp keeps the first of two, and a reader walking its pairs the last), where
/// the vendor's own updater refuses the file; libyaml's parser keeps to the grammar. Its events are
/// looked at, never built into nodes (no recursion, no alias expanded). Its time grows with the flow
/// nesting times the length, so it reads only what yaml-cpp, whose depth guard bounds the nesting,
/// has read first.
bool isOneWholeYamlDocument(const std::string &utf8)
{
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser))
        return false;
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char *>(utf8.data()), utf8.size());
    int documents = 0;
    bool whole = true;
    YamlKeyTracker keys;
    for (;;) {
        yaml_event_t event;
        if (!yaml_parser_parse(&parser, &event)) {
            whole = false;
            break;
        }
        const yaml_event_type_t type = event.type;
        const bool keysDiffer = keys.take(event);
        yaml_event_delete(&event);
        if (!keysDiffer || (type == YAML_DOCUMENT_START_EVENT && ++documents > 1)) {
            whole = false;
            break;
        }
        if (type == YAML_STREAM_END_EVENT)
            break;
    }
    yaml_parser_delete(&parser);
    return whole && documents == 1;
}

/// The first document of `text`, or nothing when it is no YAML or longer than any feed is
/// (`kMaxFeedBytes`): the parser's memory grows a hundred times and more over what it reads, so
/// the length is told before it starts. Nesting is bounded by the parser's own depth guard.
std::optional<YAML::Node> yamlDocument(const QString &text)
{
    if (text.size() > ElectronYmlUpdateReader::kMaxFeedBytes)
        return std::nullopt;
    const std::string utf8 = text.toStdString();
    if (utf8.size() > size_t(ElectronYmlUpdateReader::kMaxFeedBytes))
        return std::nullopt;
    try {
        YAML::Node document = YAML::Load(utf8);
        if (!isOneWholeYamlDocument(utf8))
            return std::nullopt;
        return document;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

const QStringList &ElectronYmlUpdateReader::electronMinimumOSKeys()
{
    static const QStringList keys = {QStringLiteral("minOSVersion:"), QStringLiteral("darwin:"), QStringLiteral("minimumSystemVersion:"),
                                     QStringLiteral("minimalRequiredOSVersion:")};
    return keys;
}

platform::Result<std::unique_ptr<UpdateReader>> ElectronYmlUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<ElectronYmlUpdateReader>(bundle);
}

ElectronYmlUpdateReader::ElectronYmlUpdateReader(Fields fields, platform::ClockPtr clock)
    : BaseLatestUpdateFetcher(std::move(fields), std::move(clock))
{
}

std::optional<ElectronFeedInfo> ElectronYmlUpdateReader::parseFeed(const QString &text)
{
    // The document as YAML: block or flow lists, quoted and folded scalars, comments and keys
    // this reader does not know all read as the application's own updater reads them.
    const std::optional<YAML::Node> document = yamlDocument(text);
    if (!document || !document->IsMap())
        return std::nullopt;

    QString version;
    QList<FileEntry> files;
    std::optional<QString> path;
    std::optional<QString> pathSha;
    QString dateText;
    std::optional<QString> notes;
    std::optional<QString> minimum;
    for (const auto &pair : *document) {
        const std::optional<QString> key = yamlScalar(pair.first);
        if (!key)
            continue;
        const YAML::Node &value = pair.second;
        if (*key == QLatin1String("files") && value.IsSequence()) {
            for (const YAML::Node &entry : value) {
                if (!entry.IsMap())
                    continue;
                const auto url = nonEmpty(yamlScalar(entry["url"]));
                const auto sha = nonEmpty(yamlScalar(entry["sha512"]));
                const auto size = nonEmpty(yamlScalar(entry["size"]));
                if (!url || !sha || !size)
                    continue;
                const auto bytes = feedSize(*size);
                if (!bytes)
                    continue;
                files.append(FileEntry{*url, *sha, *bytes, nonEmpty(yamlScalar(entry["arch"])).value_or(QString())});
            }
            continue;
        }
        const auto scalar = nonEmpty(yamlScalar(value));
        if (!scalar)
            continue;
        if (*key == QLatin1String("version")) {
            if (version.isEmpty())
                version = *scalar;
        } else if (*key == QLatin1String("path")) {
            path = *scalar;
        } else if (*key == QLatin1String("sha512")) {
            pathSha = *scalar;
        } else if (*key == QLatin1String("releaseDate")) {
            dateText = *scalar;
        } else if (*key == QLatin1String("releaseNotes")) {
            notes = *scalar;
        } else if (electronMinimumOSKeys().contains(*key + QLatin1Char(':'))) {
            minimum = *scalar;
        }
    }
    if (files.isEmpty() && path)
        files.append(FileEntry{*path, pathSha.value_or(QString()), 0, {}});
    if (files.isEmpty())
        return std::nullopt;

    // A file is of an architecture by its name or by its "arch" key. An Intel Mac runs no file
    // built for arm64 alone (`ProcessorRule`): it takes only the others, and with none there is
    // no file for it. Apple silicon prefers its own and may take the others, which run translated.
    const bool appleSilicon = MachineInfo::isAppleSilicon();
    const auto isOf = [](const FileEntry &file, const QString &word) {
        return file.fileName.contains(word) || file.architecture.compare(word, Qt::CaseInsensitive) == 0;
    };
    QList<const FileEntry *> runnable;
    for (const FileEntry &file : files) {
        if (ProcessorRule::runsHere({file.fileName, file.architecture}))
            runnable.append(&file);
    }
    ElectronFeedInfo info;
    info.version = version;
    info.releaseDate = feedReleaseDate(dateText);
    info.releaseNotes = notes;
    info.minimumSystemVersion = minimum;
    if (runnable.isEmpty()) {
        info.onlyForOtherProcessor = true;
        return info;
    }
    const auto firstOf = [&runnable, &isOf](const QString &word) -> const FileEntry * {
        for (const FileEntry *file : runnable) {
            if (isOf(*file, word))
                return file;
        }
        return nullptr;
    };
    const FileEntry *chosen = firstOf(appleSilicon ? QStringLiteral("arm64") : QStringLiteral("x64"));
    if (!chosen)
        chosen = firstOf(QStringLiteral("universal"));
    if (!chosen)
        chosen = runnable.front();
    info.fileName = chosen->fileName;
    info.architecture = chosen->architecture;
    info.sha512 = chosen->sha512;
    info.size = chosen->size;
    return info;
}

QMap<QString, QString> ElectronYmlUpdateReader::parseUpdateConfig(const QString &text)
{
    QMap<QString, QString> configuration;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        qsizetype keyStart = 0;
        while (keyStart < line.size() && line[keyStart] == QLatin1Char(':'))
            ++keyStart;
        if (keyStart == line.size())
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'), keyStart);
        if (colon < 0 || colon + 1 >= line.size())
            continue;
        const QString key = trimmedBy(QStringView(line).mid(keyStart, colon - keyStart), isBlank).toString();
        QString value = trimmedBy(QStringView(line).mid(colon + 1), isBlank).toString();
        if (value.size() >= 1
            && ((value.front() == QLatin1Char('\'') && value.back() == QLatin1Char('\''))
                || (value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"')))) {
            value = value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
        }
        configuration.insert(key, value);
    }
    return configuration;
}

platform::Result<UpdaterItemPtr> ElectronYmlUpdateReader::read()
{
    const QString displayName = BundleUtils::displayName(*bundle());
    const AppVersion &installed = currentAppVersion();

    m_headers = {{QStringLiteral("user-agent"), QStringLiteral("electron-builder")}, {QStringLiteral("cache-control"), QStringLiteral("no-cache")}};
    const QString kernel = OSVersion::kernelRelease();
    if (!kernel.isEmpty()) {
        m_headers.insert(QStringLiteral("x-os-platform"), QStringLiteral("darwin"));
        m_headers.insert(QStringLiteral("x-os-release"), kernel);
    }
    if (const auto staging = stagingUserId(displayName, bundleIdentifier()))
        m_headers.insert(QStringLiteral("x-user-staging-id"), *staging);

    std::optional<KBElectronItem> entry;
    if (const auto info = readerUpdatesSearchInfo())
        entry = info->kbElectronleItemFor(bundleIdentifier());
    if (entry && entry->skip)
        return readerFailure(Kind::skippedApp);

    std::optional<QUrl> folder;
    std::optional<QString> fileName;
    if (entry && entry->url) {
        QUrl address = *entry->url;
        for (const QString &component : entry->urlComponents)
            address = appendingPathComponent(address, KBXMLUpdaterPlaceholdersResolver::resolveValue(component, installed.version, installed.build));
        folder = address;
        fileName = entry->ymlFileName;
    } else {
        const auto location = feedLocation();
        if (location)
            folder = location->folder;
        fileName = entry && entry->ymlFileName ? entry->ymlFileName : (location ? location->fileName : std::nullopt);
    }

    if (bundleIdentifier() == QLatin1String("com.nordsec.nordpass")) {
        m_headers.insert(QStringLiteral("user-agent"), QStringLiteral("NordPass electron-builder (") + installed.version + QStringLiteral(" mac ")
                                                           + OSVersion::currentVersionString());
    } else if (bundleIdentifier() == QLatin1String("com.evernote.Evernote")) {
        if (!m_headers.contains(QStringLiteral("x-user-staging-id")))
            return UpdaterReaderError::failedLoadData(std::nullopt).toError();
    } else if (entry) {
        const auto fields = KBXMLUpdaterPlaceholdersResolver::resolveDictionary(entry->httpHeaders, installed.version, installed.build);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            m_headers.insert(it.key(), it.value());
    }

    const QString notFound = QStringLiteral("ElectronYmlUpdateReader:We did not find download url: ") + displayName + QLatin1Char(':')
        + bundleIdentifier();
    if (!folder) {
        printLine(notFound);
        return readerFailure(Kind::failedReadDownloadURLFromYMLFile);
    }
    const auto feedAddress = feedRequestURL(fileName, *folder, entry);
    if (!feedAddress) {
        printLine(notFound);
        return readerFailure(Kind::failedReadDownloadURLFromYMLFile);
    }
    const auto data = loadFeed(feedAddress, m_headers);
    if (!data.ok())
        return data.error();
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(*data);
    const auto info = decoder.hasError() ? std::nullopt : parseFeed(text);
    if (!info) {
        // Kept, it would answer for three hours; the next check asks the server again.
        forgetDocument(UpdateInfoCacheManager::DataSourceType::electron);
        return readerFailure(Kind::failedReadData);
    }

    if (!isLaterRelease(installed.version, info->version))
        return UpdaterItemPtr();
    if (info->minimumSystemVersion && !OSVersion::isKernelReleaseAtLeast(*info->minimumSystemVersion))
        return UpdaterItemPtr();

    // No file runs on this Mac: shown with the reason, nothing to download.
    if (info->onlyForOtherProcessor)
        return UpdaterItemPtr(vendorUpdate(*this,
                                           {
                                               .type = UpdaterItemType::custom,
                                               .updateVersion = info->version,
                                               .updateDate = info->releaseDate,
                                               .description = info->releaseNotes,
                                           },
                                           UpdateOfferSource{.onlyForOtherProcessor = true}));

    std::optional<QUrl> download;
    if (info->fileName.contains(QLatin1String("http"))) {
        const QUrl url(info->fileName, QUrl::StrictMode);
        if (url.isValid() && !url.isRelative())
            download = url;
    } else {
        download = appendingPathComponent(*folder, info->fileName);
    }
    quint64 size = info->size;
    if (size == 0 && download) {
        const auto remote = remoteFileSize(download->toString(QUrl::FullyEncoded));
        size = remote.ok() && *remote > 0 ? quint64(*remote) : 0;
    }

    // The version, the file and its digest all come from the feed: over plain http whoever
    // answered chose them, and the application ships no key that could tell. Shown, not installed.
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = info->version,
                                                  .updateSize = size,
                                                  .updateDate = info->releaseDate,
                                                  .description = info->releaseNotes,
                                                  .updateDownloadURL = download,
                                                  .downloadDigest = digestFromBase64(info->sha512),
                                              },
                                              UpdateOfferSource{.processors = {info->architecture}}));
}

std::optional<QUrl> ElectronYmlUpdateReader::feedRequestURL(const std::optional<QString> &fileName, const QUrl &folder,
                                                            const std::optional<KBElectronItem> &entry) const
{
    const QUrl address = appendingPathComponent(folder, fileName.value_or(QStringLiteral("latest-mac.yml")));
    if (entry && !entry->feedURLParameters.isEmpty()) {
        const auto parameters = KBXMLUpdaterPlaceholdersResolver::resolveDictionary(entry->feedURLParameters, currentAppVersion().version,
                                                                                    currentAppVersion().build);
        if (auto withParameters = addingQueryParameters(address, parameters, entry->parametersOrder))
            return withParameters;
    }
    if (!address.isValid())
        return std::nullopt;
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QString noCache;
    for (int i = 0; i < 10; ++i)
        noCache.append(alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))));
    QUrl result = address;
    result.setQuery(QStringLiteral("noCache=") + noCache, QUrl::StrictMode);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

platform::Result<QByteArray> ElectronYmlUpdateReader::loadFeed(const std::optional<QUrl> &url, const QMap<QString, QString> &headers)
{
    if (!url)
        return UpdaterReaderError::failedLoadData(std::nullopt).toError();
    using Source = UpdateInfoCacheManager::DataSourceType;
    if (auto cached = cachedDocument(*url, Source::electron))
        return *cached;
    const auto outcome = fetchDocument(*url, headers, 10);
    if (outcome.error || !outcome.data)
        return UpdaterReaderError::failedLoadData(outcome.error).toError();
    // An error page is neither the feed nor worth keeping for three hours.
    if (!outcome.response || !outcome.response->isSuccess())
        return UpdaterReaderError::failedLoadData(platform::Error(QStringLiteral("com.quillory.http"), outcome.response ? outcome.response->statusCode : 0,
                                                                  QStringLiteral("HTTP status %1").arg(outcome.response ? outcome.response->statusCode : 0)))
            .toError();
    keepDocument(*outcome.data, Source::electron);
    return *outcome.data;
}

std::optional<QMap<QString, QString>> ElectronYmlUpdateReader::readUpdateConfig()
{
    const auto url = BundleUpdateProbes::electronUpdateConfigURL(*bundle());
    if (!url)
        return std::nullopt;
    // The application's own file: a FIFO or a device there is refused, never waited on.
    const platform::Result<QByteArray> bytes = platform::FileSystem::readFile(url->toLocalFile(), kMaxConfigBytes);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return parseUpdateConfig(text);
}

std::optional<ElectronFeedLocation> ElectronYmlUpdateReader::feedLocation()
{
    auto configuration = readUpdateConfig();
    if (!configuration)
        return std::nullopt;
    const QString identifier = bundleIdentifier();
    const QString displayName = BundleUtils::displayName(*bundle());
    ElectronFeedLocation location;
    if (identifier == QLatin1String("org.tabby")) {
        configuration = QMap<QString, QString>{{QStringLiteral("provider"), QStringLiteral("github")},
                                               {QStringLiteral("owner"), VendorEndpoints::text(VendorEndpoints::tabbyOwner)},
                                               {QStringLiteral("repo"), QStringLiteral("tabby")}};
        location.fileName = MachineInfo::isAppleSilicon() ? QStringLiteral("latest-arm64-mac.yml") : QStringLiteral("latest-x86_64-mac.yml");
    } else {
        if (identifier == QLatin1String("app.pocketnet.gui"))
            configuration = QMap<QString, QString>{{QStringLiteral("provider"), QStringLiteral("github")},
                                                   {QStringLiteral("owner"), QStringLiteral("pocketnetteam")},
                                                   {QStringLiteral("repo"), QStringLiteral("pocketnet.gui")}};
        const QString channel = configuration->value(QStringLiteral("channel"));
        if (!channel.isEmpty())
            location.fileName = channel + QStringLiteral("-mac.yml");
    }

    if (configuration->contains(QStringLiteral("url"))) {
        location.folder = httpAddress(configuration->value(QStringLiteral("url")));
        return location;
    }
    const bool forcedGitHub = identifier == QLatin1String("is.follow") || identifier == QLatin1String("com.electron.ui-tars");
    if (!forcedGitHub && !configuration->contains(QStringLiteral("provider")))
        return std::nullopt;
    const QString provider = forcedGitHub ? QStringLiteral("github") : configuration->value(QStringLiteral("provider"));
    const auto has = [&configuration](const char *key) { return configuration->contains(QLatin1String(key)); };
    const auto value = [&configuration](const char *key) { return configuration->value(QLatin1String(key)); };
    const QString pathSuffix = has("path") ? encodedPathSuffix(value("path")) : QString();

    std::optional<QUrl> folder;
    if (provider == QLatin1String("spaces")) {
        if (!has("region") || !has("name"))
            return std::nullopt;
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(value("name") + QLatin1Char('.') + value("region") + QLatin1Char('.') + VendorEndpoints::text(VendorEndpoints::spacesDomain),
                    QUrl::StrictMode);
        url.setPath(QStringLiteral("/") + pathSuffix, QUrl::StrictMode);
        folder = url;
    } else if (provider == QLatin1String("github")) {
        if (!has("owner") || !has("repo"))
            return std::nullopt;
        const QString owner = value("owner");
        QString repo = value("repo");
        if (repo == QLatin1String("porting-kit-releases-dev"))
            repo = QStringLiteral("porting-kit-releases");
        if (!VendorEndpoints::isSinglePathComponent(owner) || !VendorEndpoints::isSinglePathComponent(repo))
            return std::nullopt;
        const QString repository = QLatin1Char('/') + VendorEndpoints::pathComponent(owner) + QLatin1Char('/') + VendorEndpoints::pathComponent(repo);
        const auto releases = VendorEndpoints::address(VendorEndpoints::gitHub, repository + QStringLiteral("/releases"));
        const auto tag = releases ? latestGitHubTag(*releases) : std::nullopt;
        if (!tag) {
            printLine(QStringLiteral("ElectronYmlUpdateReader:: Failed to build base download url : ") + displayName + QStringLiteral(": ")
                      + identifier);
            return std::nullopt;
        }
        folder = VendorEndpoints::address(VendorEndpoints::gitHub, repository + QStringLiteral("/releases/download/")
                                                                       + VendorEndpoints::pathComponent(*tag) + QLatin1Char('/'));
    } else if (provider == QLatin1String("s3")) {
        const QString bucket = value("bucket");
        if (bucket.isEmpty())
            return std::nullopt;
        const QString domain = VendorEndpoints::text(VendorEndpoints::s3Domain);
        const QString region = value("region");
        const QString s3Host = region.isEmpty() ? QStringLiteral("s3.") + domain : QStringLiteral("s3.") + region + QLatin1Char('.') + domain;
        const QString endpoint = value("endpoint");
        QUrl url;
        if (!endpoint.isEmpty()) {
            const auto base = httpAddress(endpoint);
            if (!base)
                return std::nullopt;
            url = *base;
            QString path = base->path(QUrl::FullyEncoded);
            while (path.endsWith(QLatin1Char('/')))
                path.chop(1);
            url.setPath(path + QLatin1Char('/') + VendorEndpoints::pathComponent(bucket) + QLatin1Char('/') + pathSuffix, QUrl::StrictMode);
        } else if (bucket.contains(QLatin1Char('.'))) {
            url.setScheme(QStringLiteral("https"));
            url.setHost(s3Host, QUrl::StrictMode);
            url.setPath(QLatin1Char('/') + VendorEndpoints::pathComponent(bucket) + QLatin1Char('/') + pathSuffix, QUrl::StrictMode);
        } else {
            url.setScheme(QStringLiteral("https"));
            url.setHost(bucket + QLatin1Char('.') + s3Host, QUrl::StrictMode);
            url.setPath(QStringLiteral("/") + pathSuffix, QUrl::StrictMode);
        }
        folder = url;
    } else {
        return std::nullopt;
    }
    if (folder && (!folder->isValid() || folder->host().isEmpty()))
        folder.reset();
    location.folder = folder;
    return location;
}

std::optional<QString> ElectronYmlUpdateReader::latestGitHubTag(const QUrl &releasesPage)
{
    const auto address = latestReleaseAddress(*this, releasesPage, m_headers);
    if (!address)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("/tag/([^/?#]+)$"));
    const QRegularExpressionMatch match = pattern.match(*address);
    if (!match.hasMatch())
        return std::nullopt;
    // The tag as the release has it ("v1.2.3", "1.2.3" under "vPrefixedTagName: false"), decoded
    // once from the address; it is encoded once again in the download folder.
    const QString tag = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
    if (tag.isEmpty() || !VendorEndpoints::isSinglePathComponent(tag))
        return std::nullopt;
    return tag;
}

std::optional<QString> ElectronYmlUpdateReader::readUpdaterIdFile(const QString &name, const QString &folder)
{
    if (!VendorEndpoints::isSinglePathComponent(name))
        return std::nullopt;
    const platform::Result<QByteArray> bytes =
        platform::FileSystem::readFile(folder + QLatin1Char('/') + name + QStringLiteral("/.updaterId"), kMaxIdFileBytes);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::optional<QString> ElectronYmlUpdateReader::stagingUserId(const QString &displayName, const QString &bundleIdentifier)
{
    const QString folder = platform::SystemRoot::home() + QStringLiteral("/Library/Application Support");
    for (const QString &name : {displayName, bundleIdentifier}) {
        if (const auto content = readUpdaterIdFile(name, folder)) {
            if (auto id = usableUpdaterId(*content))
                return id;
        }
    }
    return std::nullopt;
}

DownloadDigest ElectronYmlUpdateReader::digestFromBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    DownloadDigest digest{QStringLiteral("sha512"), {}};
    if (decoded && decoded.decoded.size() == 64 && text.size() == 88)
        digest.expected = decoded.decoded;
    return digest;
}

} // namespace purgo
