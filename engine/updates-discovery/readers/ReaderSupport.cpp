/*
 * Gives the update readers their common steps: building the offered update, fetching pages, and
 * reading XML, JSON, numbers and dates from vendors' data. Most parsing helpers answer with an
 * empty optional when the input does not fit, so a reader can treat malformed and missing values
 * alike. vendorUpdate is where a reader's findings, the installed version and the noted documents
 * meet to decide whether the update may be installed. Two process-wide overrides, for the
 * knowledge base entries and the language code, are each guarded by a lock of their own.
 */
#include "engine/updates-discovery/readers/ReaderSupport.h"

#include "engine/updates-core/ReleaseNotesText.h"
#include "engine/updates-discovery/LatestUpdateFetcher.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "foundation/utilities/XPath.h"

#include "engine/kb/core/KnowledgeBase.h"

#include <QtCore/QLocale>
#include <QtCore/QMutex>
#include <QtCore/QStringDecoder>

#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

namespace purgo {

namespace {

// Guards the function returned by searchInfoSource; hold it for each access to that reference. A
// static inside a function is created on first use, which avoids depending on the order in which
// globals are set up.
std::mutex &searchInfoLock()
{
    static std::mutex lock;
    return lock;
}

std::function<std::shared_ptr<const UpdaterKBInfo>()> &searchInfoSource()
{
    static std::function<std::shared_ptr<const UpdaterKBInfo>()> source;
    return source;
}

} // namespace

std::shared_ptr<const UpdaterKBInfo> readerUpdatesSearchInfo()
{
    std::function<std::shared_ptr<const UpdaterKBInfo>()> source;
    {
        // The function is copied under the lock and called after its release. The mutex is not
        // recursive, so a source that itself replaced the source would otherwise block forever.
        std::lock_guard guard(searchInfoLock());
        source = searchInfoSource();
    }
    if (source)
        return source();
    const auto knowledgeBase = KnowledgeBase::sharedInstance();
    return knowledgeBase ? knowledgeBase->updatesSearchInfo() : nullptr;
}

void setReaderUpdatesSearchInfoForTesting(std::function<std::shared_ptr<const UpdaterKBInfo>()> source)
{
    std::lock_guard guard(searchInfoLock());
    searchInfoSource() = std::move(source);
}

std::shared_ptr<ApplicationUpdate> vendorUpdate(const BaseUpdateReader &reader, ApplicationUpdateValues values, UpdateOfferSource source)
{
    return vendorUpdate(reader, std::move(values), reader.currentAppVersion(), std::move(source));
}

// Overwrites the path, identifier, installed version and refusal fields in the reader's values, so
// whatever a reader puts there is lost.
std::shared_ptr<ApplicationUpdate> vendorUpdate(const BaseUpdateReader &reader, ApplicationUpdateValues values,
                                               const AppVersion &installed, UpdateOfferSource source)
{
    values.path = reader.bundle() ? reader.bundle()->bundlePath() : QString();
    values.bundleID = reader.bundleIdentifier();
    values.currentVersion = installed.version;
    values.currentBuild = installed.build;
    // The reader's noted documents come first, then those passed in. This and the download address
    // below must be complete before installRefusal judges the source.
    source.documents = reader.offerDocuments() + source.documents;
    if (!source.download)
        source.download = values.updateDownloadURL;
    values.installRefusal = installRefusal(values.type, source);
    // Both conditions must hold: the source lets the program install, and no refusal was found.
    values.canBeUpdated = source.programInstalls && !values.installRefusal;
    return ApplicationUpdate::make(std::move(values));
}

std::optional<QString> latestReleaseAddress(const BaseUpdateReader &reader, const QUrl &releasesPage, const QMap<QString, QString> &headers)
{
    const QUrl latest = appendingPathComponent(releasesPage, QStringLiteral("latest"));
    if (!latest.isValid() || latest.isRelative())
        return std::nullopt;
    platform::HttpRequest request;
    request.url = latest;
    request.method = "HEAD";
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.headers.append({it.key().toUtf8(), it.value().toUtf8()});
    const auto outcome = sendRequestSynchronously(std::move(request), 10);
    // The request is noted before the outcome is checked, so an unanswered one is also recorded,
    // with no final address.
    reader.noteOfferDocument(latest, outcome.response ? std::optional<QUrl>(outcome.response->finalUrl) : std::nullopt);
    if (!outcome.response || outcome.response->finalUrl.isEmpty())
        return std::nullopt;
    // As sent, so that an encoded "/" inside a tag stays visible as such.
    return outcome.response->finalUrl.toString(QUrl::FullyEncoded);
}

platform::Error readerFailure(UpdaterReaderError::Kind kind)
{
    return UpdaterReaderError(kind).toError();
}

namespace ReaderXml {

// Child lookup by name in pugixml also finds processing instructions of that name, so the node
// type is checked and the search goes on to the next sibling.
std::optional<pugi::xml_node> firstChildElement(const pugi::xml_node &node, const QString &name)
{
    const QByteArray wanted = name.toUtf8();
    for (pugi::xml_node child = node.child(wanted.constData()); child; child = child.next_sibling(wanted.constData())) {
        if (child.type() == pugi::node_element)
            return child;
    }
    return std::nullopt;
}

// The order of the names decides, not the order in the document: for the names "a", "b" an "a"
// element wins even when a "b" stands before it.
std::optional<pugi::xml_node> firstChildElementAmong(const pugi::xml_node &node, const QStringList &names)
{
    for (const QString &name : names) {
        if (auto child = firstChildElement(node, name))
            return child;
    }
    return std::nullopt;
}

platform::Result<pugi::xml_node> singleRootElement(const pugi::xml_node &document, const QString &xpath)
{
    try {
        const QByteArray expression = xpath.toUtf8();
        const pugi::xpath_query query(expression.constData());
        // An expression may also yield a number, text or boolean; asking for the return type first
        // keeps evaluation to node sets.
        if (query && query.return_type() == pugi::xpath_type_node_set) {
            const pugi::xpath_node_set found = query.evaluate_node_set(document);
            if (found.size() == 1 && !found.first().attribute() && found.first().node().type() == pugi::node_element)
                return found.first().node();
        }
    } catch (const std::exception &) {
    }
    return readerFailure(UpdaterReaderError::Kind::wrongDataFormat);
}

std::optional<QString> attribute(const pugi::xml_node &element, const QString &name)
{
    const pugi::xml_attribute found = element.attribute(name.toUtf8().constData());
    if (!found)
        return std::nullopt;
    // An attribute that is present but empty gives an empty text, which callers can tell from a
    // missing one.
    return QString::fromUtf8(found.value());
}

QString text(const pugi::xml_node &element)
{
    return XPath::stringValue(element);
}

} // namespace ReaderXml

namespace ReaderJson {

std::optional<QString> textOf(const QVariantMap &object, const QString &key)
{
    const auto value = object.constFind(key);
    if (value == object.constEnd() || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

std::optional<QMap<QString, QString>> objectOfTexts(const QVariantMap &object, const QString &key)
{
    const auto value = object.constFind(key);
    if (value == object.constEnd() || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QMap<QString, QString> texts;
    const QVariantMap inner = value->toMap();
    for (auto it = inner.cbegin(); it != inner.cend(); ++it) {
        // One value of another type rejects the whole object: {"a": "1", "b": 2} gives nothing,
        // while {} gives an empty map.
        if (it->typeId() != QMetaType::QString)
            return std::nullopt;
        texts.insert(it.key(), it->toString());
    }
    return texts;
}

std::optional<QList<QVariantMap>> arrayOfObjects(const QVariantMap &object, const QString &key)
{
    const auto value = object.constFind(key);
    if (value == object.constEnd() || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<QVariantMap> objects;
    for (const QVariant &element : value->toList()) {
        // As with objectOfTexts, a single unfitting element rejects the array instead of being
        // left out, so positions in the result match those in the source.
        if (element.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        objects.append(element.toMap());
    }
    return objects;
}

// Accepts every numeric form that a decoded value may take here and checks its range before
// converting to unsigned. A signed -1 would otherwise become 18446744073709551615.
std::optional<quint64> unsignedOf(const QVariantMap &object, const QString &key)
{
    const auto value = object.constFind(key);
    if (value == object.constEnd())
        return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long: {
        const qint64 number = value->toLongLong();
        return number >= 0 ? std::optional<quint64>(quint64(number)) : std::nullopt;
    }
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return value->toULongLong();
    case QMetaType::Double: {
        // Converting a double outside the target's range is undefined in C++, so the limits and
        // the whole-number test come before the cast: 3.0 gives 3, 2.5 gives nothing.
        const double number = value->toDouble();
        // 2^64 itself is not representable; doubles below it that are whole are exact.
        if (!std::isfinite(number) || number < 0 || number >= 18446744073709551616.0 || std::floor(number) != number)
            return std::nullopt;
        return quint64(number);
    }
    default:
        return std::nullopt;
    }
}

} // namespace ReaderJson

std::optional<QString> pageText(const QUrl &url)
{
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const auto outcome = performGetRequest(url, {}, 10);
    if (outcome.error || !outcome.data || !outcome.response || !outcome.response->isSuccess())
        return std::nullopt;
    const QByteArray &bytes = *outcome.data;
    const auto encoding = QStringConverter::encodingForHtml(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    // Bytes that are invalid in the chosen encoding reject the page, so callers do not get text
    // with replacement characters in it.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> pageNotes(const QUrl &url)
{
    const auto text = pageText(url);
    if (!text)
        return std::nullopt;
    return NSAttributedString::fromHTML(*text);
}

std::optional<QUrl> absoluteUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // Text such as "files/app.dmg" is a valid but relative address and is refused as well.
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

quint64 remoteSizeOrZero(BaseLatestUpdateFetcher &fetcher, const QString &address)
{
    const auto remote = fetcher.remoteFileSize(address);
    // The test for a positive size also keeps a negative one from turning into a huge unsigned
    // number.
    return remote.ok() && *remote > 0 ? quint64(*remote) : 0;
}

std::optional<QDateTime> dateFromUnixSeconds(double seconds)
{
    // Years 1 to 9999: far inside what a millisecond count can hold.
    constexpr double earliest = -62135596800.0;
    constexpr double latest = 253402300799.0;
    if (!std::isfinite(seconds) || seconds < earliest || seconds > latest)
        return std::nullopt;
    // Rounds to whole milliseconds, so 1.5 seconds become 1500. The range check above has to come
    // first, because the rounded value must fit an integer.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<double> strictDecimalNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        const bool allowed = c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')
            || c == QLatin1Char('e') || c == QLatin1Char('E');
        // QChar::isDigit is also true for digits of other scripts, hence the ASCII limit.
        if (!allowed || c.unicode() > 0x7f)
            return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

namespace {

QMutex &languageLock()
{
    static QMutex lock;
    return lock;
}

QString &languageOverride()
{
    static QString code;
    return code;
}

} // namespace

QString readerLanguageCode()
{
    {
        QMutexLocker guard(&languageLock());
        // The returned copy is made while the guard is still held, so a concurrent change of the
        // override cannot disturb it.
        if (!languageOverride().isEmpty())
            return languageOverride();
    }
    const QLocale::Language language = QLocale().language();
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QStringLiteral("en");
    const QString code = QLocale::languageToCode(language, QLocale::ISO639Part1);
    // A language without a two-letter code falls back to "en", as the neutral locales do above.
    return code.isEmpty() ? QStringLiteral("en") : code;
}

void setReaderLanguageCodeForTesting(const QString &code)
{
    QMutexLocker guard(&languageLock());
    languageOverride() = code;
}

std::optional<quint64> unsignedDecimal(const QString &text)
{
    QStringView digits(text);
    // Only one "+" is dropped: "+5" gives 5, while "++5" and a lone "+" give nothing.
    if (digits.startsWith(QLatin1Char('+')))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const quint64 digit = quint64(c.unicode() - '0');
        // Tests for overflow before multiplying. With 1844674407370955161 read so far, a further 5
        // just fits the maximum 18446744073709551615, and a 6 is refused.
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace purgo
