/*
 * Checks a fixed set of applications against one vendor's update service and offers what the
 * service reports as a later version. read() maps the bundle identifier to a product number, sends
 * it with the installed version and a short device identifier, and lets decode() sort the answer
 * into an outcome. That outcome decides both the result and whether the answer is cached. The
 * device identifier is kept in a small file, so successive requests carry the same one as long as
 * that file can be read and written.
 */
#include "engine/updates-discovery/readers/CisdemUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "engine/files/PathsGenerator.h"
#include "foundation/base/VersionStrings.h"
#include "platform/FileSystem.h"
#include "engine/updates-core/SparklePubDateParser.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QUuid>

#include <cmath>
#include <limits>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;
using Source = UpdateInfoCacheManager::DataSourceType;

// Applies to new identifiers and to stored ones, so neither exceeds ten characters in a request.
constexpr qsizetype kDeviceIdLength = 10;

/// The trimmed identifier text of the file, or none when it is missing, too big, not UTF-8 or empty.
std::optional<QString> storedIdentifier(const QString &path)
{
    const platform::Result<QByteArray> bytes = platform::FileSystem::readFile(path, CisdemUpdateReader::maxDeviceFileBytes);
    if (!bytes)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // input. hasError() is meaningful only after the conversion has run, hence the order of these
    // lines.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = QString(decoder(*bytes)).trimmed();
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}

void storeIdentifier(const QString &path, const QString &identifier)
{
    // QSaveFile replaces the target only on commit, so an interrupted write leaves the previous
    // identifier intact. Failures are silent: the caller goes on with the identifier it holds, and
    // a later call that finds no file creates another.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(identifier.toUtf8());
    (void)file.commit();
}

} // namespace

const QHash<QString, int> &CisdemUpdateReader::productIdByBundle()
{
    // 0 is a real product number in this table, so a look-up has to compare with constEnd() and
    // not treat 0 as absent.
    static const QHash<QString, int> table = {
        {QStringLiteral("com.cisdem.duplicatefinder"), 4},      {QStringLiteral("com.cisdem.documentreader"), 18},
        {QStringLiteral("com.cisdem.focus"), 83},               {QStringLiteral("com.cisdem.pdfcompressor"), 22},
        {QStringLiteral("com.cisdem.pdfconverterocr"), 6},      {QStringLiteral("com.cisdem.videocompress"), 87},
        {QStringLiteral("com.cisdem.pdfpasswordremover"), 9},   {QStringLiteral("com.cisdem.videoplayer"), 45},
        {QStringLiteral("com.cisdem.contactsmate"), 13},        {QStringLiteral("com.cisdem.videoconverter"), 17},
        {QStringLiteral("com.easeus.datarecoveryloaderapp"), 0}, {QStringLiteral("com.cisdem.dvdburner"), 5},
        {QStringLiteral("com.cisdem.appencrypt"), 14},          {QStringLiteral("com.cisdem.pdfmaster"), 71},
    };
    return table;
}

QString CisdemUpdateReader::deviceIdentifier(const std::optional<QString> &folder)
{
    // Without a folder nothing is read or stored, and each call returns a fresh identifier.
    const std::optional<QString> path = folder ? std::optional<QString>(*folder + QLatin1Char('/') + deviceFileName) : std::nullopt;
    if (path) {
        if (const auto stored = storedIdentifier(*path)) {
            // A longer stored text is cut and written back: "ABCDEF0123456789" becomes
            // "ABCDEF0123". A shorter one is used as it stands, without a write.
            const QString identifier = stored->left(kDeviceIdLength);
            if (identifier != *stored)
                storeIdentifier(*path, identifier);
            return identifier;
        }
    }
    // The first ten hexadecimal digits of a random UUID in capitals: "3f2b8c1e-9a4d-..." becomes
    // "3F2B8C1E9A".
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toUpper().left(kDeviceIdLength);
    if (path) {
        // The folder has to exist first, because QSaveFile does not create directories.
        QDir().mkpath(*folder);
        storeIdentifier(*path, identifier);
    }
    return identifier;
}

std::optional<QUrl> CisdemUpdateReader::requestURL(int productId, const QString &deviceId, const QString &version)
{
    return VendorEndpoints::address(VendorEndpoints::cisdem, QStringLiteral("/API/update_information/"),
                                    {{QStringLiteral("device_id"), deviceId},
                                     {QStringLiteral("product_id"), QString::number(productId)},
                                     {QStringLiteral("version"), version}});
}

CisdemUpdateReader::Answer CisdemUpdateReader::decode(const QVariantMap &answer, const QString &installedVersion)
{
    Answer decoded;
    const QVariant code = answer.value(QStringLiteral("code"));
    const bool number = code.typeId() == QMetaType::Int || code.typeId() == QMetaType::LongLong || code.typeId() == QMetaType::Double;
    const double value = code.toDouble();
    if (answer.isEmpty() || !number || value != std::floor(value))
        return decoded;
    // This code settles the matter before the version is looked at; every other whole number goes
    // on to the fields below.
    if (value == 201) {
        decoded.outcome = Answer::Outcome::noUpdate;
        return decoded;
    }
    const auto version = ReaderJson::textOf(answer, QStringLiteral("version"));
    const auto download = ReaderJson::textOf(answer, QStringLiteral("download_url"));
    if (!version || !download) {
        decoded.outcome = Answer::Outcome::missing;
        return decoded;
    }
    decoded.version = *version;
    decoded.downloadText = *download;
    // An answer that names the installed version or an older one ends like code 201, with
    // noUpdate.
    decoded.outcome = isLaterRelease(installedVersion, *version) ? Answer::Outcome::offer : Answer::Outcome::noUpdate;
    // These three are optional: their absence does not change the outcome.
    decoded.size = ReaderJson::unsignedOf(answer, QStringLiteral("size"));
    decoded.notes = ReaderJson::textOf(answer, QStringLiteral("update_content"));
    decoded.dateText = ReaderJson::textOf(answer, QStringLiteral("publish_time"));
    return decoded;
}

platform::Result<std::unique_ptr<UpdateReader>> CisdemUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<CisdemUpdateReader>(bundle);
}

platform::Result<UpdaterItemPtr> CisdemUpdateReader::read()
{
    // Looked up first, so an application outside the table causes neither a request nor a device
    // file.
    const auto product = productIdByBundle().constFind(bundleIdentifier());
    if (product == productIdByBundle().constEnd())
        return readerFailure(Kind::notSupportedAppType);
    const QString deviceId = deviceIdentifier(PathsGenerator().buildApplicationFolderPathInApplicationSupport());
    const auto url = requestURL(*product, deviceId, currentAppVersion().version);
    if (!url)
        return readerFailure(Kind::urlNotFound);
    const QMap<QString, QString> headers{{QStringLiteral("User-Agent"), makeUpdateCheckUserAgent(*bundle(), currentAppVersion().build)}};
    const auto loaded = loadJSONDictionary(*url, headers, Source::other);
    if (!loaded.ok())
        return loaded.error();
    // A copy, because a size may be added to it below. The lambda captures by reference and
    // therefore saves the answer as it stands when called; an answer that came from the cache is
    // not written again.
    QVariantMap answer = loaded->dictionary;
    const auto cache = [&] {
        if (!loaded->cameFromCache)
            saveJSONDictionary(answer, Source::other);
    };
    const Answer decoded = decode(answer, currentAppVersion().version);
    // failed and missing give the caller the same error, but only missing is cached, so an
    // unreadable answer is not kept.
    switch (decoded.outcome) {
    case Answer::Outcome::failed:
        return readerFailure(Kind::failedReadData);
    case Answer::Outcome::missing:
        cache();
        return readerFailure(Kind::failedReadData);
    case Answer::Outcome::noUpdate:
        cache();
        return UpdaterItemPtr();
    case Answer::Outcome::offer:
        break;
    }
    const quint64 size = decoded.size ? *decoded.size : remoteSizeOrZero(*this, decoded.downloadText);
    // The size found is added under the key decode() reads, so that a cached answer can supply it
    // later. It is stored as a signed number, hence the range test before the cast.
    if (!decoded.size && size <= quint64(std::numeric_limits<qint64>::max()))
        answer.insert(QStringLiteral("size"), qint64(size));
    // Must follow the insert above, or the saved answer would lack the size.
    cache();
    // No build is set, since decode() takes none from the answer. A missing publication time
    // leaves the date empty.
    return UpdaterItemPtr(vendorUpdate(*this, {
                                                  .type = UpdaterItemType::custom,
                                                  .updateVersion = decoded.version,
                                                  .updateSize = size,
                                                  .updateDate = decoded.dateText ? SparklePubDateParser::parse(*decoded.dateText) : std::nullopt,
                                                  .description = decoded.notes,
                                                  .updateDownloadURL = absoluteUrl(decoded.downloadText),
                                              }));
}

} // namespace purgo
