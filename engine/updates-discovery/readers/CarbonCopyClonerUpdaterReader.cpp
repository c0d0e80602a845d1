/*
 * Asks a vendor's update endpoint whether a later release than the installed one is on offer and
 * turns the answer into an update item. read() drives the work: it builds the address, loads the
 * JSON, has decode() reach a verdict, and goes on to size, storage, notes and date only for a
 * release it will offer. decode() works from its arguments alone, so a verdict needs neither
 * network nor bundle. An error result means the check failed, while a null item means there is
 * nothing to offer.
 */
#include "engine/updates-discovery/readers/CarbonCopyClonerUpdaterReader.h"

#include "engine/updates-core/UpdaterAppVersionReader.h"
#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorDocuments.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "foundation/utilities/SystemUtilities.h"

#include <cmath>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;
using Verdict = CarbonCopyClonerUpdaterReader::Verdict;

/// A JSON whole number (as the decoder gives it), else nothing.
std::optional<qint64> integerOf(const QVariant &value)
{
    // The stored type is tested before any conversion, because QVariant would also turn a text
    // such as "42" into a number; texts, booleans and nulls end in the default branch.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // A value above the signed maximum gives nothing, since the cast would turn it negative.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(value.toULongLong()))
                                                                                   : std::nullopt;
    case QMetaType::Double: {
        const double number = value.toDouble();
        // 6100.0 passes and 6100.5 does not. The limit lies just below 2^63 (about 9.22e18), which
        // keeps the cast to qint64 within its range.
        if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return qint64(number);
    }
    default:
        return std::nullopt;
    }
}

/// The major and minor numbers of the running system (0 where unknown).
std::pair<int, int> systemMajorMinor()
{
    // "15.6.1" gives {15, 6}. For "15" the second value() is past the end and yields an empty
    // text, which toInt() turns into 0.
    const QStringList parts = OSVersion::currentVersionString().split(QLatin1Char('.'));
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    return {major, minor};
}

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> CarbonCopyClonerUpdaterReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<CarbonCopyClonerUpdaterReader>(bundle);
}

CarbonCopyClonerUpdaterReader::CarbonCopyClonerUpdaterReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

std::optional<QUrl> CarbonCopyClonerUpdaterReader::requestURL() const
{
    const auto [major, minor] = systemMajorMinor();
    return VendorEndpoints::address(VendorEndpoints::carbonCopyCloner, QStringLiteral("/updates/ccc"),
                                    {{QStringLiteral("os_major"), QString::number(major)},
                                     {QStringLiteral("os_minor"), QString::number(minor)},
                                     {QStringLiteral("os_bugfix"), QStringLiteral("0")},
                                     {QStringLiteral("ccc"), currentAppVersion().build},
                                     {QStringLiteral("beta"), QStringLiteral("0")},
                                     {QStringLiteral("locale"), readerLanguageCode()}});
}

std::optional<QDateTime> CarbonCopyClonerUpdaterReader::releaseDate(const QVariantMap &stable)
{
    const auto text = ReaderJson::textOf(stable, QStringLiteral("pubDate"));
    if (!text)
        return std::nullopt;
    // A missing or unparsable text leaves the update without a date; it does not fail the read.
    const auto seconds = strictDecimalNumber(*text);
    return seconds ? dateFromUnixSeconds(*seconds) : std::nullopt;
}

std::pair<std::optional<QString>, std::optional<QDateTime>> CarbonCopyClonerUpdaterReader::releaseNotesAndDate(const QVariantMap &stable)
{
    std::optional<QString> notes;
    if (const auto link = ReaderJson::textOf(stable, QStringLiteral("releaseNotes"))) {
        const QUrl url(*link, QUrl::StrictMode);
        // A relative link is dropped because there is no base address here to resolve it against.
        // That costs only the notes: the date below is still returned.
        if (url.isValid() && !url.isRelative())
            notes = pageNotes(url);
    }
    return {notes, releaseDate(stable)};
}

platform::Result<CarbonCopyClonerUpdaterReader::Decoded> CarbonCopyClonerUpdaterReader::decode(QVariantMap document,
                                                                                               const QString &installedVersion,
                                                                                               int systemMajor)
{
    // The parameter is a copy, so the caller's map keeps both entries. They go before the map is
    // moved into the result, which read() later hands on for storage.
    document.remove(QStringLiteral("stable_array"));
    document.remove(QStringLiteral("beta"));
    Decoded decoded;
    const QVariant stableValue = document.value(QStringLiteral("stable"));
    // Checked explicitly because toMap() on another type would quietly give an empty map.
    if (stableValue.typeId() != QMetaType::QVariantMap)
        return readerFailure(Kind::failedReadData);
    decoded.stable = stableValue.toMap();
    const auto version = ReaderJson::textOf(decoded.stable, QStringLiteral("version"));
    const auto build = integerOf(decoded.stable.value(QStringLiteral("build")));
    const auto downloadURL = ReaderJson::textOf(decoded.stable, QStringLiteral("downloadURL"));
    if (!version || !build || !downloadURL)
        return readerFailure(Kind::failedReadData);
    decoded.version = *version;
    decoded.build = QString::number(*build);
    decoded.downloadURL = *downloadURL;
    decoded.payloadSize = ReaderJson::unsignedOf(decoded.stable, QStringLiteral("payloadSize"));
    decoded.document = std::move(document);
    // The version text alone decides; the build is carried along but not compared. This test
    // precedes the system check, so an old release that also excludes this system is reported as
    // notNewer.
    if (!isLaterRelease(installedVersion, decoded.version)) {
        decoded.verdict = Verdict::notNewer;
        return decoded;
    }
    // The list restricts only when it consists wholly of integers. On system 12, [13, 14] gives
    // notForThisSystem, while [13, "14"] or a missing entry is ignored and the verdict is newer.
    const QVariant supported = decoded.stable.value(QStringLiteral("supportedOSes"));
    if (supported.typeId() == QMetaType::QVariantList) {
        QList<qint64> majors;
        bool allIntegers = true;
        for (const QVariant &entry : supported.toList()) {
            const auto number = integerOf(entry);
            // integerOf() would accept 14.0, so doubles are turned away separately here.
            if (!number || entry.typeId() == QMetaType::Double) {
                allIntegers = false;
                break;
            }
            majors.append(*number);
        }
        // An empty list passes as all integers and contains no major, so it rules out every
        // system.
        if (allIntegers && !majors.contains(qint64(systemMajor))) {
            decoded.verdict = Verdict::notForThisSystem;
            return decoded;
        }
    }
    decoded.verdict = Verdict::newer;
    return decoded;
}

platform::Result<UpdaterItemPtr> CarbonCopyClonerUpdaterReader::read()
{
    const auto url = requestURL();
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    // Done before the request, so a bundle whose version cannot be read fails without a download.
    const auto installed = UpdaterAppVersionReader::installedVersion(*bundle());
    if (!installed)
        return readerFailure(Kind::brokenBundle);
    const auto fetched = loadJSONDictionary(*url, {}, UpdateInfoCacheManager::DataSourceType::other);
    if (!fetched.ok())
        return fetched.error();
    const auto decoded = decode(fetched->dictionary, currentAppVersion().version, systemMajorMinor().first);
    if (!decoded.ok())
        return decoded.error();
    if (!goesOnWithNewerDocument(*this, *fetched, decoded->document, decoded->verdict))
        return UpdaterItemPtr();
    // The size must be settled before the store below, which receives it together with the path
    // stable, payloadSize. The fallback runs only when the document names no size.
    const quint64 size = decoded->payloadSize ? *decoded->payloadSize : remoteSizeOrZero(*this, decoded->downloadURL);
    storeFreshDocument(*this, *fetched, decoded->document, size, {QStringLiteral("stable"), QStringLiteral("payloadSize")});
    // Notes come last, so the linked page is consulted only for a release that is really offered.
    // The call is virtual, so a subclass can supply its own.
    const auto [notes, date] = releaseNotesAndDate(decoded->stable);
    return UpdaterItemPtr(vendorUpdate(*this,
                                       {
                                           .type = UpdaterItemType::custom,
                                           .updateVersion = decoded->version,
                                           .updateBuild = decoded->build,
                                           .updateSize = size,
                                           .updateDate = date,
                                           .description = notes,
                                           .updateDownloadURL = absoluteUrl(decoded->downloadURL),
                                       },
                                       *installed));
}

} // namespace purgo
