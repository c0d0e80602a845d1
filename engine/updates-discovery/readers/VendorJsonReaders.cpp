#include "engine/updates-discovery/readers/VendorJsonReaders.h"

#include "engine/updates-core/LooseUrl.h"
#include "engine/updates-core/SparklePubDateParser.h"
#include "engine/updates-core/UpdaterAppVersionReader.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorDocuments.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "foundation/utilities/SystemUtilities.h"

#include <algorithm>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;

const QStringList kOtherWarpChannels = {QStringLiteral("preview"), QStringLiteral("beta"), QStringLiteral("canary"),
                                        QStringLiteral("dev")};

/// An object whose values are all objects; nothing otherwise.
std::optional<QVariantMap> objectOfObjects(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap object = value.toMap();
    for (const QVariant &inner : object) {
        if (inner.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
    }
    return object;
}

/// An array whose elements are all objects of texts.
std::optional<QList<QMap<QString, QString>>> sectionsOf(const QVariantMap &entry)
{
    const auto objects = ReaderJson::arrayOfObjects(entry, QStringLiteral("markdown_sections"));
    if (!objects)
        return std::nullopt;
    QList<QMap<QString, QString>> sections;
    for (const QVariantMap &object : *objects) {
        const auto texts = ReaderJson::objectOfTexts({{QString(), object}}, QString());
        if (!texts)
            return std::nullopt;
        sections.append(*texts);
    }
    return sections;
}

QStringList nonEmptyPieces(const QString &text)
{
    return text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

} // namespace

// ---------------------------------------------------------------------------------------------

platform::Result<std::unique_ptr<UpdateReader>> WarpUpdaterReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<WarpUpdaterReader>(bundle);
}

WarpUpdaterReader::WarpUpdaterReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

platform::Result<WarpUpdaterReader::Decoded> WarpUpdaterReader::decode(QVariantMap document, const QString &installedVersion)
{
    for (const QString &channel : kOtherWarpChannels)
        document.remove(channel);
    QVariantMap changelogs = document.value(QStringLiteral("changelogs")).toMap();
    if (document.value(QStringLiteral("changelogs")).typeId() != QMetaType::QVariantMap)
        changelogs.clear();
    for (const QString &channel : kOtherWarpChannels)
        changelogs.remove(channel);
    document.insert(QStringLiteral("changelogs"), changelogs);

    const auto stable = ReaderJson::objectOfTexts(document, QStringLiteral("stable"));
    if (!stable || !stable->contains(QStringLiteral("version")))
        return readerFailure(Kind::failedReadData);
    Decoded decoded;
    decoded.tag = stable->value(QStringLiteral("version"));
    decoded.version = decoded.tag;
    decoded.version.remove(QLatin1Char('v'));
    decoded.version.remove(QStringLiteral("stable_"));
    decoded.newer = isLaterRelease(installedVersion, decoded.version);
    decoded.document = std::move(document);
    return decoded;
}

std::pair<QString, std::optional<QDateTime>> WarpUpdaterReader::releaseNotesFor(const QVariantMap &document,
                                                                                const std::optional<QString> &installedKey)
{
    if (document.isEmpty())
        return {QString(), std::nullopt};
    const auto changelogs = objectOfObjects(document.value(QStringLiteral("changelogs")));
    if (!changelogs || !changelogs->contains(QStringLiteral("stable")))
        return {QString(), std::nullopt};
    const auto entries = objectOfObjects(changelogs->value(QStringLiteral("stable")));
    if (!entries)
        return {QString(), std::nullopt};
    QStringList keys = entries->keys();
    std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return QString::compare(a, b) > 0; });
    if (installedKey) {
        const qsizetype position = keys.indexOf(*installedKey);
        if (position >= 0)
            keys = keys.mid(0, position);
    }
    std::optional<QDateTime> date;
    if (!keys.isEmpty()) {
        if (const auto text = ReaderJson::textOf(entries->value(keys.first()).toMap(), QStringLiteral("date")))
            date = SparklePubDateParser::parse(*text);
    }
    QString description;
    for (const QString &key : keys) {
        const QVariantMap entry = entries->value(key).toMap();
        const auto sections = entry.isEmpty() ? std::nullopt : sectionsOf(entry);
        if (!sections)
            continue;
        description += key + QLatin1Char('\n');
        for (const auto &section : *sections) {
            description += section.value(QStringLiteral("title")) + QLatin1Char('\n');
            description += section.value(QStringLiteral("markdown")) + QStringLiteral("\n\n");
        }
    }
    return {description, date};
}

std::pair<QString, std::optional<QDateTime>> WarpUpdaterReader::releaseNotes(const QVariantMap &document) const
{
    std::optional<QString> installedKey;
    if (bundle()) {
        const QVariant value = bundle()->objectForInfoDictionaryKey(QStringLiteral("WarpVersion"));
        if (value.typeId() == QMetaType::QString)
            installedKey = value.toString();
    }
    return releaseNotesFor(document, installedKey);
}

platform::Result<UpdaterItemPtr> WarpUpdaterReader::read()
{
    const auto url = VendorEndpoints::address(VendorEndpoints::warp, QStringLiteral("/client_version"),
                                              {{QStringLiteral("include_changelogs"), QStringLiteral("true")}});
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    const auto installed = UpdaterAppVersionReader::installedVersion(*bundle());
    if (!installed)
        return readerFailure(Kind::brokenBundle);
    const auto fetched = loadJSONDictionary(*url, {}, UpdateInfoCacheManager::DataSourceType::other);
    if (!fetched.ok())
        return fetched.error();
    const auto decoded = decode(fetched->dictionary, currentAppVersion().version);
    if (!decoded.ok())
        return decoded.error();
    if (!decoded->newer) {
        storeFreshDocument(*this, *fetched, decoded->document);
        return UpdaterItemPtr();
    }
    const auto link = VendorEndpoints::address(VendorEndpoints::warpDownload, QStringLiteral("/download/"),
                                               {{QStringLiteral("version"), decoded->tag}});
    const quint64 size = sizeFromDocumentOrServer(decoded->document, link, *this);
    storeFreshDocument(*this, *fetched, decoded->document, size, {QStringLiteral("size")});
    const auto [description, date] = releaseNotes(decoded->document);
    return UpdaterItemPtr(vendorUpdate(*this,
                                       {
                                           .type = UpdaterItemType::custom,
                                           .updateVersion = decoded->version,
                                           .updateBuild = decoded->version,
                                           .updateSize = size,
                                           .updateDate = date,
                                           .description = description,
                                           .updateDownloadURL = link,
                                       },
                                       *installed));
}

// ---------------------------------------------------------------------------------------------

platform::Result<std::unique_ptr<UpdateReader>> iStatMenusUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<iStatMenusUpdateReader>(bundle);
}

iStatMenusUpdateReader::iStatMenusUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

std::optional<QString> iStatMenusUpdateReader::minimumSystemVersion(const QVariantMap &document)
{
    const auto platform = ReaderJson::objectOfTexts(document, QStringLiteral("platform"));
    if (!platform || !platform->contains(QStringLiteral("major")) || !platform->contains(QStringLiteral("minor")))
        return std::nullopt;
    return platform->value(QStringLiteral("major")) + QLatin1Char('.') + platform->value(QStringLiteral("minor"));
}

std::optional<QString> iStatMenusUpdateReader::offeredVersion(const QVariantMap &document, const QString &installedVersion)
{
    auto offered = ReaderJson::textOf(document, QStringLiteral("version"));
    if (!offered)
        return std::nullopt;
    const QStringList offeredPieces = nonEmptyPieces(*offered);
    const QStringList installedPieces = nonEmptyPieces(installedVersion);
    if (!offeredPieces.isEmpty() && offeredPieces.size() == installedPieces.size()) {
        const qsizetype missing = installedPieces.last().size() - offeredPieces.last().size();
        if (missing >= 1)
            offered->append(QString(missing, QLatin1Char('0')));
    }
    return offered;
}

std::optional<QDateTime> iStatMenusUpdateReader::releaseDate(const QVariantMap &document)
{
    const auto text = ReaderJson::textOf(document, QStringLiteral("time"));
    if (!text)
        return std::nullopt;
    const auto seconds = strictDecimalNumber(*text);
    return seconds ? dateFromUnixSeconds(*seconds) : std::nullopt;
}

std::optional<QString> iStatMenusUpdateReader::releaseNotes(const QVariantMap &document) const
{
    const auto history = ReaderJson::textOf(document, QStringLiteral("history"));
    if (!history)
        return std::nullopt;
    const auto url = absoluteUrl(*history);
    return url ? pageNotes(*url) : std::nullopt;
}

platform::Result<iStatMenusUpdateReader::Decoded> iStatMenusUpdateReader::decode(QVariantMap document, const QString &installedBuild)
{
    document.remove(QStringLiteral("patches"));
    const auto build = ReaderJson::textOf(document, QStringLiteral("build"));
    const auto file = ReaderJson::textOf(document, QStringLiteral("file"));
    if (document.isEmpty() || !build || !file)
        return readerFailure(Kind::failedReadData);
    Decoded decoded;
    decoded.build = *build;
    decoded.file = *file;
    if (!isLaterRelease(installedBuild, *build))
        decoded.verdict = Verdict::notNewer;
    else if (const auto minimum = minimumSystemVersion(document); minimum && !OSVersion::isCurrentVersionAtLeast(*minimum, true))
        decoded.verdict = Verdict::notForThisSystem;
    else
        decoded.verdict = Verdict::newer;
    decoded.document = std::move(document);
    return decoded;
}

platform::Result<UpdaterItemPtr> iStatMenusUpdateReader::read()
{
    const auto url = VendorEndpoints::address(VendorEndpoints::iStatMenus, QStringLiteral("/istatmenus7/updates/version/"));
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    const auto installed = UpdaterAppVersionReader::installedVersion(*bundle());
    if (!installed)
        return readerFailure(Kind::brokenBundle);
    const auto fetched = loadJSONDictionary(*url, {}, UpdateInfoCacheManager::DataSourceType::other);
    if (!fetched.ok())
        return fetched.error();
    const auto decoded = decode(fetched->dictionary, currentAppVersion().build);
    if (!decoded.ok())
        return decoded.error();
    if (!goesOnWithNewerDocument(*this, *fetched, decoded->document, decoded->verdict))
        return UpdaterItemPtr();
    const auto version = offeredVersion(decoded->document, installed->version);
    const auto notes = releaseNotes(decoded->document);
    const auto link = absoluteUrl(decoded->file);
    const quint64 size = sizeFromDocumentOrServer(decoded->document, link, *this);
    storeFreshDocument(*this, *fetched, decoded->document, size, {QStringLiteral("size")});
    return UpdaterItemPtr(vendorUpdate(*this,
                                       {
                                           .type = UpdaterItemType::custom,
                                           .updateVersion = version.value_or(QString()),
                                           .updateBuild = decoded->build,
                                           .updateSize = size,
                                           .updateDate = releaseDate(decoded->document),
                                           .description = notes,
                                           .updateDownloadURL = link,
                                       },
                                       *installed));
}

// ---------------------------------------------------------------------------------------------

platform::Result<std::unique_ptr<UpdateReader>> ElgatoStreamDeckUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<ElgatoStreamDeckUpdateReader>(bundle);
}

ElgatoStreamDeckUpdateReader::ElgatoStreamDeckUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

platform::Result<std::optional<ElgatoStreamDeckUpdateReader::Offer>> ElgatoStreamDeckUpdateReader::decode(const QVariantMap &document,
                                                                                                          const AppVersion &installed)
{
    const QVariant manualValue = document.value(QStringLiteral("Manual"));
    const QVariantMap manual = manualValue.toMap();
    const auto version = ReaderJson::textOf(manual, QStringLiteral("Version"));
    const auto fileURL = ReaderJson::textOf(manual, QStringLiteral("fileURL"));
    if (manualValue.typeId() != QMetaType::QVariantMap || manual.isEmpty() || !version || !fileURL)
        return readerFailure(Kind::failedReadData);
    const QString installedText = installed.version + QLatin1Char('.') + installed.build;
    const QStringList offeredPieces = version->split(QLatin1Char('.'));
    if (offeredPieces.size() != installedText.split(QLatin1Char('.')).size())
        return std::optional<Offer>();
    if (!isLaterRelease(installedText, *version))
        return std::optional<Offer>();
    Offer offer;
    offer.version = offeredPieces.mid(0, offeredPieces.size() - 1).join(QLatin1Char('.'));
    offer.build = offeredPieces.last();
    offer.fileURL = *fileURL;
    if (const auto notes = ReaderJson::objectOfTexts(manual, QStringLiteral("ReleaseNotes")); notes && notes->contains(QStringLiteral("en")))
        offer.releaseNotesLink = notes->value(QStringLiteral("en"));
    return std::optional<Offer>(offer);
}

platform::Result<UpdaterItemPtr> ElgatoStreamDeckUpdateReader::read()
{
    const auto url = VendorEndpoints::address(VendorEndpoints::streamDeck, QStringLiteral("/mac/sd-update/final/app-version-check.json"));
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    const auto fetched = loadJSONDictionary(*url, {}, UpdateInfoCacheManager::DataSourceType::other);
    if (!fetched.ok())
        return fetched.error();
    const auto offer = decode(fetched->dictionary, currentAppVersion());
    if (!offer.ok())
        return offer.error();
    if (!offer.value())
        return UpdaterItemPtr();
    const Offer &found = *offer.value();
    std::optional<QString> notes;
    if (found.releaseNotesLink) {
        if (const auto page = urlFromLooseString(*found.releaseNotesLink))
            notes = pageNotes(*page);
    }
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = found.version,
                                                  .updateBuild = found.build,
                                                  .updateSize = remoteSizeOrZero(*this, found.fileURL),
                                                  .description = notes,
                                                  .updateDownloadURL = absoluteUrl(found.fileURL),
                                              }));
}

} // namespace purgo
