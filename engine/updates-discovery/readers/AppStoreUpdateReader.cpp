/*
 * Looks one application up in the App Store by its bundle identifier and turns the first result
 * into an update. read() builds the address, downloads the answer and hands it to decodeAnswer
 * together with the installed version and the system version. decodeAnswer and the field parsers
 * use no reader state, only the bytes and maps they are given. The outcome is an error, a null
 * item when no update applies, or an item. The loopback switch is the only state here that readers
 * share.
 */
#include "engine/updates-discovery/readers/AppStoreUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"

#include "foundation/base/VersionStrings.h"
#include "engine/updates-core/AppStoreApiRequestsLimit.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/BundleUpdateProbes.h"
#include "engine/updates-discovery/LatestUpdateFetcher.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

#include <atomic>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;

// One flag for the whole process, off until set. It is atomic because a reader may run on another
// thread than the one that sets it.
std::atomic<bool> &loopbackAllowed()
{
    static std::atomic<bool> allowed{false};
    return allowed;
}

/// A whole number in the unsigned 64-bit range, from a JSON number.
quint64 unsignedNumber(const QVariant &value)
{
    // Negative numbers become 0, the same result as for a missing or non-numeric field.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong() > 0 ? quint64(value.toLongLong()) : 0;
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt)
        return value.toULongLong();
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        // The range tests must come before the cast, because converting a double outside the
        // target range is undefined in C++. Comparing with the cast value rejects fractions: 12.5
        // casts to 12, differs, and gives 0.
        if (number >= 0 && number < 18446744073709551616.0 && number == double(quint64(number)))
            return quint64(number);
    }
    return 0;
}

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> AppStoreUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<AppStoreUpdateReader>(bundle);
}

void AppStoreUpdateReader::setLoopbackAllowedForTesting(bool allowed)
{
    loopbackAllowed() = allowed;
}

std::optional<QString> AppStoreUpdateReader::currentRegionCode()
{
    // A default-constructed QLocale is the application's default locale, so QLocale::setDefault
    // changes this result.
    const QLocale::Territory territory = QLocale().territory();
    if (territory == QLocale::AnyTerritory)
        return std::nullopt;
    const QString code = QLocale::territoryToCode(territory);
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

quint64 AppStoreUpdateReader::fileSize(const QVariantMap &entry)
{
    const QVariant value = entry.value(QStringLiteral("fileSizeBytes"));
    // The size is accepted only as decimal text: "1024" gives 1024, while the JSON number 1024
    // gives 0. A result of 0 therefore also stands for a missing or unreadable size.
    if (value.typeId() != QMetaType::QString)
        return 0;
    return unsignedDecimal(value.toString()).value_or(0);
}

std::optional<QDateTime> AppStoreUpdateReader::releaseDate(const QVariantMap &entry)
{
    const QVariant value = entry.value(QStringLiteral("currentVersionReleaseDate"));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // "yyyy-MM-dd'T'HH:mm:ssZ": a zone of "Z", "+hhmm" or "+hh:mm".
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)(?:(Z)|([+-])(\\d\\d):?(\\d\\d))$"));
    const auto match = form.match(value.toString());
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks only digits and punctuation; this parse is what rejects impossible dates
    // such as February 30. The C locale keeps it independent of the user's settings.
    QDateTime date = QLocale::c().toDateTime(match.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!date.isValid())
        return std::nullopt;
    int offset = 0;
    // Without "Z" the sign and both digit groups are present. For "+0530" the offset is (5 * 60 +
    // 30) * 60 = 19800 seconds; "Z" leaves it at 0.
    if (match.captured(2).isEmpty())
        offset = (match.captured(4).toInt() * 60 + match.captured(5).toInt()) * 60 * (match.captured(3) == QLatin1String("-") ? -1 : 1);
    // setTimeZone keeps the clock time and attaches the zone to it, so 10:00 with "+0530" means
    // 04:30 UTC.
    date.setTimeZone(QTimeZone(offset));
    return date;
}

platform::Result<std::optional<AppStoreUpdateReader::Offer>> AppStoreUpdateReader::decodeAnswer(const QByteArray &bytes,
                                                                                               const QString &installed,
                                                                                               const QString &systemVersion)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return readerFailure(Kind::failedReadData);
    const QVariant results = document.object().toVariantMap().value(QStringLiteral("results"));
    // Only the first result is used. An absent list, an empty list and a first element that is not
    // an object are all reported as empty data.
    if (results.typeId() != QMetaType::QVariantList || results.toList().isEmpty()
        || results.toList().first().typeId() != QMetaType::QVariantMap)
        return readerFailure(Kind::emptyData);
    const QVariantMap entry = results.toList().first().toMap();
    const QVariant version = entry.value(QStringLiteral("version"));
    if (version.typeId() != QMetaType::QString)
        return readerFailure(Kind::wrongDataFormat);
    // A store version that is not later is a normal outcome, so it gives an empty offer and not an
    // error.
    if (!isLaterRelease(installed, version.toString()))
        return std::optional<Offer>();
    const QVariant minimum = entry.value(QStringLiteral("minimumOsVersion"));
    // A result of 1 means that the required system is later than the running one. A missing
    // minimum puts no limit on the offer.
    if (minimum.typeId() == QMetaType::QString && !systemVersion.isEmpty() && compareVersionStrings(systemVersion, minimum.toString()) == 1)
        return std::optional<Offer>();

    Offer offer;
    offer.version = version.toString();
    offer.trackId = unsignedNumber(entry.value(QStringLiteral("trackId")));
    const QVariant page = entry.value(QStringLiteral("trackViewUrl"));
    if (page.typeId() == QMetaType::QString) {
        // The changed scheme makes the link open in the App Store application instead of a
        // browser. An address that fails strict parsing or has no scheme leaves the field empty
        // but keeps the offer.
        const QUrl url(page.toString().replace(QStringLiteral("https:"), QStringLiteral("macappstore:")), QUrl::StrictMode);
        if (url.isValid() && !url.isRelative())
            offer.trackViewUrl = url;
    }
    // Size, date and notes are extras: an unusable value becomes 0 or nothing and does not drop
    // the offer.
    offer.size = fileSize(entry);
    offer.releaseDate = releaseDate(entry);
    offer.releaseNotes = ReaderJson::textOf(entry, QStringLiteral("releaseNotes"));
    return std::optional<Offer>(offer);
}

platform::Result<UpdaterItemPtr> AppStoreUpdateReader::read()
{
    if (bundleIdentifier().isEmpty())
        return readerFailure(Kind::brokenBundle);
    // This flag steers three things below: the lookup address, the type of the item and whether
    // the program may install it.
    const bool wrapped = bundle() && BundleUpdateProbes::isWrappedIOSApp(*bundle());
    const AppStoreLookupEndpoint endpoint({}, loopbackAllowed());
    const auto url = endpoint.lookupURL(bundleIdentifier(), wrapped, currentRegionCode());
    if (!url) {
        const QUrl base = endpoint.baseAddress();
        return UpdaterReaderError::undefinedError(QStringLiteral("failed build ") + base.host() + base.path() + QStringLiteral("/lookup")).toError();
    }
    const HttpRequestOutcome outcome = performGetRequest(*url, {}, lookupTimeoutSeconds);
    if (!outcome.data)
        return UpdaterReaderError::failedLoadData(outcome.error).toError();
    // One application is compared by its build, as its store versions are.
    const QString installed = bundleIdentifier() == QLatin1String("com.mazaika.click2crop") ? currentAppVersion().build
                                                                                             : currentAppVersion().version;
    const auto offer = decodeAnswer(*outcome.data, installed, OSVersion::currentVersionString());
    if (!offer.ok())
        return offer.error();
    // Success with a null item tells the caller that there is no update, as distinct from the
    // errors returned above.
    if (!offer.value())
        return UpdaterItemPtr();
    ApplicationUpdateValues values{
        .type = wrapped ? UpdaterItemType::iOS : UpdaterItemType::appStore,
        .updateVersion = offer.value()->version,
        .updateSize = offer.value()->size,
        .updateDate = offer.value()->releaseDate,
        .description = offer.value()->releaseNotes,
        .trackId = offer.value()->trackId,
        .trackViewUrl = offer.value()->trackViewUrl,
    };
    // A wrapped iPhone or iPad application is shown, never installed by the program.
    return UpdaterItemPtr(vendorUpdate(*this, std::move(values), UpdateOfferSource{.programInstalls = !wrapped}));
}

} // namespace purgo
