/*
 * Reads a property-list update feed and offers the highest build that is later than the installed
 * one and runs on this system. read() takes the feed address from the application's Info.plist,
 * downloads the feed and passes it to bestEntry. chooseEntry picks one entry without any network
 * access, and only for that entry are the download size and the notes then fetched. A broken feed
 * ends the read with an error, while an unknown size or missing notes do not stop the offer.
 */
#include "engine/updates-discovery/readers/BBEditUpdateReader.h"

#include "engine/updates-core/LooseUrl.h"
#include "engine/updates-core/ReleaseNotesText.h"
#include "engine/updates-core/UpdaterAppVersionReader.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/RichTextReaders.h"

#include "foundation/base/VersionStrings.h"
#include "platform/PropertyList.h"
#include "foundation/utilities/SystemUtilities.h"

#include <cstdio>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> BBEditUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<BBEditUpdateReader>(bundle);
}

BBEditUpdateReader::BBEditUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

platform::Result<std::optional<BBEditUpdateReader::Choice>> BBEditUpdateReader::chooseEntry(const QByteArray &data,
                                                                                           const QString &installedBuild)
{
    const auto feed = platform::PropertyList::read(data);
    if (!feed.ok())
        return feed.error();
    if (feed->typeId() != QMetaType::QVariantMap)
        return readerFailure(Kind::failedReadData);
    const QVariant entriesValue = feed->toMap().value(QStringLiteral("SUFeedEntries"));
    if (entriesValue.typeId() != QMetaType::QVariantList)
        return readerFailure(Kind::failedReadData);
    QList<QVariantMap> entries;
    for (const QVariant &entry : entriesValue.toList()) {
        // One element that is not a dictionary rejects the whole feed, before any versions are
        // compared.
        if (entry.typeId() != QMetaType::QVariantMap)
            return readerFailure(Kind::failedReadData);
        entries.append(entry.toMap());
    }
    const QString system = OSVersion::currentVersionString();
    QString bestVersion;
    std::optional<QVariantMap> best;
    for (const QVariantMap &entry : entries) {
        const auto version = ReaderJson::textOf(entry, QStringLiteral("SUFeedEntryVersion"));
        // An entry without a version text is passed over, so it does not spoil the others.
        if (entry.isEmpty() || !version)
            continue;
        if (!isLaterRelease(installedBuild, *version))
            continue;
        const auto minimum = ReaderJson::textOf(entry, QStringLiteral("SUFeedEntryMinimumSystemVersion"));
        // A result of 1 means that the entry needs a later system than the running one. An entry
        // with no minimum, or an empty one, is kept.
        if (minimum && !minimum->isEmpty() && compareVersionStrings(system, *minimum) == 1)
            continue;
        // An empty bestVersion means that nothing has been taken yet. With build 100 installed and
        // entries 110, 130 and 120, where 130 needs a newer system, 110 is taken first and 120
        // then replaces it. Only a later version replaces the current best, so feed order decides
        // between equal ones.
        if (bestVersion.isEmpty() || isLaterRelease(bestVersion, *version)) {
            best = entry;
            bestVersion = *version;
        }
    }
    if (!best)
        return std::optional<Choice>();
    const auto shortVersion = ReaderJson::textOf(*best, QStringLiteral("SUFeedEntryShortVersionString"));
    const auto downloadText = ReaderJson::textOf(*best, QStringLiteral("SUFeedEntryDownloadURL"));
    const auto downloadURL = downloadText ? absoluteUrl(*downloadText) : std::nullopt;
    // The chosen entry must be complete: a missing short version or an unusable address is an
    // error, and the next best entry is not tried instead.
    if (!shortVersion || !downloadURL)
        return readerFailure(Kind::failedReadData);
    return std::optional<Choice>(Choice{*best, bestVersion, *shortVersion, *downloadText, *downloadURL});
}

std::optional<platform::Result<QString>> BBEditUpdateReader::rtfdDescription(const QVariantMap &entry)
{
    const QVariant rtfd = entry.value(QStringLiteral("SUFeedEntryDescriptionRTFD"));
    // No result at all means that the entry has no RTFD data; a result holding an error means that
    // the data is there but could not be read. entryDescription treats the two differently.
    if (rtfd.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return RichText::plainTextFromRTFD(rtfd.toByteArray());
}

std::optional<QString> BBEditUpdateReader::entryDescription(const QVariantMap &entry)
{
    if (entry.isEmpty())
        return std::nullopt;
    // The page link is tried only when the entry has no RTFD data. Unreadable RTFD is logged and
    // leaves the entry without notes.
    if (const auto fromRTFD = rtfdDescription(entry)) {
        if (fromRTFD->ok())
            return fromRTFD->value();
        std::fprintf(stdout, "Ошибка при чтении RTFD: %s\n", fromRTFD->error().message().toUtf8().constData());
        // Standard output is buffered when it does not go to a terminal; the flush makes the
        // message appear at once.
        std::fflush(stdout);
        return std::nullopt;
    }
    const auto link = ReaderJson::textOf(entry, QStringLiteral("SUFeedEntryPaidUpgradeDescriptionLink"));
    if (!link)
        return std::nullopt;
    const auto url = urlFromLooseString(*link);
    return url ? pageText(*url) : std::nullopt;
}

platform::Result<std::optional<BBEditUpdateReader::Entry>> BBEditUpdateReader::bestEntry(const QByteArray &data,
                                                                                        const QString &installedBuild)
{
    const auto choice = chooseEntry(data, installedBuild);
    if (!choice.ok())
        return choice.error();
    if (!choice.value())
        return std::optional<Entry>();
    // Refers into choice, which must stay alive until the entry has been filled.
    const Choice &chosen = *choice.value();
    Entry entry;
    entry.build = chosen.build;
    entry.version = chosen.version;
    entry.downloadURL = chosen.downloadURL;
    // A size of 0 stands for one that could not be learnt.
    entry.size = remoteSizeOrZero(*this, chosen.downloadText);
    entry.htmlDescription = entryDescription(chosen.entry);
    return std::optional<Entry>(entry);
}

platform::Result<UpdaterItemPtr> BBEditUpdateReader::read()
{
    // Without a bundle this is an invalid QVariant, which fails the type test below, so the later
    // *bundle() is reached only when there is a bundle.
    const QVariant feedValue = bundle() ? bundle()->objectForInfoDictionaryKey(QStringLiteral("SUFeedURL")) : QVariant();
    if (feedValue.typeId() != QMetaType::QString || feedValue.toString().isEmpty())
        return readerFailure(Kind::invalidSUFeedURL);
    const auto feed = urlFromLooseString(feedValue.toString());
    if (!feed)
        return readerFailure(Kind::invalidSUFeedURL);
    // Read before the download, so a bundle whose version cannot be read fails without any network
    // traffic.
    const auto installed = UpdaterAppVersionReader::installedVersion(*bundle());
    if (!installed)
        return readerFailure(Kind::brokenBundle);
    // Within the documents' size cap as well as the wait.
    const auto outcome = fetchDocument(*feed, {}, 60);
    if (!outcome.data)
        return UpdaterReaderError::failedLoadData(outcome.error).toError();
    // Entries are compared by build: "SUFeedEntryVersion" is measured against the installed build,
    // while the short version string only becomes the version of the item.
    const auto entry = bestEntry(*outcome.data, installed->build);
    if (!entry.ok())
        return entry.error();
    if (!entry.value())
        return UpdaterItemPtr();
    const Entry &found = *entry.value();
    const auto description = found.htmlDescription ? NSAttributedString::fromHTML(*found.htmlDescription) : std::nullopt;
    // Passes on the same installed version that the feed was compared with, so the item and the
    // choice rest on one reading of the bundle.
    return UpdaterItemPtr(vendorUpdate(*this,
                                       {
                                           .type = UpdaterItemType::custom,
                                           .updateVersion = found.version,
                                           .updateBuild = found.build,
                                           .updateSize = found.size,
                                           .updateDate = found.date,
                                           .description = description,
                                           .updateDownloadURL = found.downloadURL,
                                       },
                                       *installed));
}

} // namespace purgo
