/*
 * Finds updates through the public Homebrew cask catalogue. read() settles the cask's name, loads
 * its document from the cache or the network, splits the cask version into parts comparable with
 * the installed ones, and stops when nothing is newer or this macOS is unsupported. Only then does
 * it check the download address against the processor and look for the size. Static functions make
 * the choices from plain values, and small members feed them the facts of the running machine. A
 * freshly loaded document is cached in reduced form whether or not it leads to an update.
 */
#include "engine/updates-discovery/readers/BrewUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "engine/homebrew/HomebrewManager.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QRegularExpression>

#include <limits>
#include <mutex>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;
using Source = UpdateInfoCacheManager::DataSourceType;

// Guards tokenSource(), which is shared by the whole process; the code that sets it and the code
// that reads it both take this lock.
std::mutex &tokenSourceLock()
{
    static std::mutex lock;
    return lock;
}

// Empty until setLocalTokenSourceForTesting fills it; while it is empty, localCaskToken asks
// HomebrewManager.
BrewUpdateReader::LocalTokenSource &tokenSource()
{
    static BrewUpdateReader::LocalTokenSource source;
    return source;
}

/// "variations" as an object whose members are all objects; nothing otherwise.
std::optional<QVariantMap> variationsOf(const QVariantMap &document)
{
    const QVariant value = document.value(QStringLiteral("variations"));
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap variations = value.toMap();
    // An empty object counts as absent, so callers have a single case for a cask without
    // variations.
    if (variations.isEmpty())
        return std::nullopt;
    for (const QVariant &member : variations)
        if (member.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
    return variations;
}

std::optional<BrewUpdateReader::BrewUpdateVariation> variationNamed(const QVariantMap &variations, const QString &key, bool isArm)
{
    const auto found = variations.constFind(key);
    if (found == variations.constEnd())
        return std::nullopt;
    const QVariantMap entry = found->toMap();
    const auto text = ReaderJson::textOf(entry, QStringLiteral("url"));
    // A variation without a usable absolute address counts as absent, which lets variationFor go
    // on to its next key. The version stays optional.
    if (!text)
        return std::nullopt;
    const auto url = absoluteUrl(*text);
    if (!url)
        return std::nullopt;
    return BrewUpdateReader::BrewUpdateVariation{*url, isArm, ReaderJson::textOf(entry, QStringLiteral("version"))};
}

/// A list whose elements are all texts.
std::optional<QStringList> textListOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

QString withoutDots(QString text)
{
    return text.remove(QLatin1Char('.'));
}

} // namespace

const QMap<QString, QString> &BrewUpdateReader::macOSCodenames()
{
    // Keys have the form that systemKey produces: the major number alone from 11 on, "10." and the
    // minor number before that. QMap sorts them as text, from "10.11" to "26", and variationFor
    // takes the last key as the newest system, so an added key must keep that order.
    static const QMap<QString, QString> codenames = {
        {QStringLiteral("26"), QStringLiteral("tahoe")},          {QStringLiteral("15"), QStringLiteral("sequoia")},
        {QStringLiteral("14"), QStringLiteral("sonoma")},         {QStringLiteral("13"), QStringLiteral("ventura")},
        {QStringLiteral("12"), QStringLiteral("monterey")},       {QStringLiteral("11"), QStringLiteral("big_sur")},
        {QStringLiteral("10.15"), QStringLiteral("catalina")},    {QStringLiteral("10.14"), QStringLiteral("mojave")},
        {QStringLiteral("10.13"), QStringLiteral("high_sierra")}, {QStringLiteral("10.12"), QStringLiteral("sierra")},
        {QStringLiteral("10.11"), QStringLiteral("el_capitan")},
    };
    return codenames;
}

QString BrewUpdateReader::systemKey(const QString &systemVersion)
{
    const QStringList pieces = systemVersion.trimmed().split(QLatin1Char('.'));
    bool ok = false;
    // A missing or non-numeric first piece fails the conversion and gives an empty key, which the
    // codename table does not contain.
    int major = pieces.value(0).toInt(&ok);
    if (!ok || major < 0)
        return {};
    // macOS 26 can report itself as 16 to programs built with an older SDK, and the table lists it
    // only under 26.
    if (major == 16)
        major = 26;
    // "14.5" gives "14", while "10.15.7" gives "10.15" and a bare "10" gives "10.0".
    if (major >= 11)
        return QString::number(major);
    const int minor = pieces.value(1).toInt(&ok);
    return QString::number(major) + QLatin1Char('.') + QString::number(ok && minor >= 0 ? minor : 0);
}

std::optional<BrewUpdateReader::BrewUpdateVariation> BrewUpdateReader::variationFor(const QVariantMap &document, const QString &systemVersion,
                                                                                    bool appleSilicon)
{
    const auto variations = variationsOf(document);
    if (!variations)
        return std::nullopt;
    QString key = systemKey(systemVersion);
    // A system newer than the table uses the newest codename (keys compared as plain text).
    const QString newest = macOSCodenames().lastKey();
    // For system 27 the key "27" becomes "26" and the codename "tahoe". An older system outside
    // the table, such as "10.10", keeps its key and ends without a variation.
    if (newest < key)
        key = newest;
    const auto codename = macOSCodenames().constFind(key);
    if (codename == macOSCodenames().constEnd())
        return std::nullopt;
    if (appleSilicon) {
        // On macOS 15 "arm64_sequoia" is tried first; if it is absent or unusable, plain "sequoia"
        // is returned, marked as not ARM.
        if (auto arm = variationNamed(*variations, QStringLiteral("arm64_") + *codename, true))
            return arm;
    }
    return variationNamed(*variations, *codename, false);
}

std::optional<QUrl> BrewUpdateReader::acceptedURLFor(const QUrl &address, const std::optional<BrewUpdateVariation> &variation,
                                                     bool appleSilicon)
{
    // A variation with a version of its own describes a release for one processor, so its flag
    // alone decides and the text of the address is not examined.
    if (variation && variation->version)
        return variation->isArmArch == appleSilicon ? std::optional<QUrl>(address) : std::nullopt;
    // Apple silicon takes either kind of build, since it can run Intel programs through Rosetta.
    if (appleSilicon)
        return address;
    // Matched against the lower-case address, so "ARM64" counts, and "arch64" also finds
    // "aarch64". Plain "arm" is not in the list, so a name such as "charmed" is not taken for an
    // ARM build.
    static const char *const markers[] = {"arm64", "arch64", "arm/", "arm.", "arm_", "=arm", "-arm", "apple-chip", "silicon"};
    const QString text = address.toString().toLower();
    bool marked = false;
    for (const char *marker : markers)
        marked = marked || text.contains(QLatin1String(marker));
    if (!marked)
        return address;
    // On an Intel Mac an address with an ARM marker passes only when the cask has a variation that
    // is not for ARM.
    if (variation && !variation->isArmArch)
        return address;
    return std::nullopt;
}

std::optional<BrewUpdateReader::VersionSplit> BrewUpdateReader::builtInVersionSplit(const QString &bundleIdentifier, const QString &caskVersion)
{
    if (bundleIdentifier == QLatin1String("tv.parsec.www")) {
        QString dotted = caskVersion;
        // Hyphens become dots before the filter drops other characters: "150-93b" gives "150.93",
        // where filtering alone would run the digits together as "15093".
        dotted.replace(QLatin1Char('-'), QLatin1Char('.'));
        QString version;
        for (const QChar c : dotted)
            if (c.isDigit() || c == QLatin1Char('.'))
                version.append(c);
        return VersionSplit{version, std::nullopt};
    }
    if (bundleIdentifier == QLatin1String("com.microsoft.OneDrive") || bundleIdentifier == QLatin1String("com.microsoft.OneDrive-mac")) {
        QStringList pieces = caskVersion.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (pieces.size() < 2)
            return VersionSplit{caskVersion, caskVersion};
        // "24.020.0128.0003" has its first two pieces joined into "24020". The build is then
        // "24020.0128.0003" and the version, without the last piece, "24020.0128", so the build
        // must be joined before removeLast.
        pieces[0] += pieces.takeAt(1);
        const QString build = pieces.join(QLatin1Char('.'));
        pieces.removeLast();
        return VersionSplit{pieces.join(QLatin1Char('.')), build};
    }
    return std::nullopt;
}

BrewUpdateReader::VersionSplit BrewUpdateReader::generalVersionSplit(const QString &caskVersion, const QString &installedVersion,
                                                                     const QString &installedBuild, bool useBuild)
{
    QChar separator = QLatin1Char(',');
    // The order is a priority: in "1.2-3,45" the comma wins over the hyphen. When none occurs, the
    // comma stays and the split below yields a single piece.
    for (const QChar candidate : {QLatin1Char(','), QLatin1Char('-'), QLatin1Char('_'), QLatin1Char('+')}) {
        if (caskVersion.contains(candidate)) {
            separator = candidate;
            break;
        }
    }
    VersionSplit split{caskVersion, std::nullopt};
    const QStringList pieces = caskVersion.split(separator);
    if (pieces.size() >= 3) {
        // Pieces after the second are dropped: "2.1,300,abc" gives version 2.1 and build 300.
        split = {pieces.at(0), pieces.at(1)};
    } else if (pieces.size() == 2) {
        // With "1.1" installed, "1.2-3" becomes version 1.2 and build 3. With "1.1-9" installed
        // the separator belongs to the application's own version form, so "1.2-3" stays whole for
        // the comparison.
        if (installedVersion.split(separator).size() != 2)
            split = {pieces.first(), pieces.last()};
    } else if (!caskVersion.contains(QLatin1Char('.'))
               && (withoutDots(installedBuild).contains(caskVersion) || withoutDots(installedVersion).contains(caskVersion))) {
        // The cask names the installed application itself.
        QString version;
        // For the cask "1234" and an installed "12.3.4" the result is the installed version with
        // its dots and the installed build. Otherwise 1234 would be compared as a major number and
        // look far newer.
        for (const QChar c : installedVersion)
            if (c.isDigit() || c == QLatin1Char('.'))
                version.append(c);
        split = {version, installedBuild};
    }

    static const QRegularExpression releaseCandidate(QStringLiteral("-rc\\d+$"), QRegularExpression::CaseInsensitiveOption);
    // With "1.9-1" installed, "2.0-rc1" is still whole here and becomes "2.0". An installed
    // release candidate keeps the suffix on the offer, so that "2.0-rc1" and "2.0-rc2" can be told
    // apart.
    if (!releaseCandidate.match(installedVersion).hasMatch())
        split.version.remove(releaseCandidate);

    const QStringList installedPieces = installedVersion.split(QLatin1Char('.'));
    const QStringList offeredPieces = split.version.split(QLatin1Char('.'));
    // More components than the installed version has are a sign that a build follows the version.
    // A split made here replaces a build found by the separator above.
    if (offeredPieces.size() > installedPieces.size()) {
        const qsizetype extra = offeredPieces.size() - installedPieces.size();
        const QString first = offeredPieces.mid(0, installedPieces.size()).join(QLatin1Char('.'));
        if (useBuild) {
            // The build keeps the full text: "16.80.1" against an installed "16.80" gives version
            // 16.80 and build 16.80.1.
            split = {first, split.version};
        } else if (extra == 1) {
            if (offeredPieces.last().size() >= 3)
                split = {first, offeredPieces.last()};
        } else {
            const bool buildFits = installedBuild.split(QLatin1Char('.')).size() == extra;
            split = {first, buildFits ? std::optional<QString>(offeredPieces.mid(installedPieces.size()).join(QLatin1Char('.')))
                                      : std::nullopt};
        }
    }
    return split;
}

BrewUpdateReader::VersionSplit BrewUpdateReader::splitCaskVersion(const QString &bundleIdentifier, const QString &caskVersion,
                                                                  const QString &installedVersion, const QString &installedBuild, bool useBuild)
{
    // The rules for particular applications come first, because the general ones would split the
    // same text differently.
    if (auto builtIn = builtInVersionSplit(bundleIdentifier, caskVersion))
        return *builtIn;
    return generalVersionSplit(caskVersion, installedVersion, installedBuild, useBuild);
}

bool BrewUpdateReader::isSupportedOnThisMacOS(const QVariantMap &document)
{
    const QVariant dependsOn = document.value(QStringLiteral("depends_on"));
    // A requirement that is missing or has an unexpected form counts as none, so the update is
    // offered and not hidden.
    if (dependsOn.typeId() != QMetaType::QVariantMap)
        return true;
    const QVariant macos = dependsOn.toMap().value(QStringLiteral("macos"));
    if (macos.typeId() != QMetaType::QVariantMap)
        return true;
    QMap<QString, QStringList> bounds;
    const QVariantMap operators = macos.toMap();
    for (auto it = operators.cbegin(); it != operators.cend(); ++it) {
        const auto list = textListOf(it.value());
        if (!list)
            return true;
        bounds.insert(it.key(), *list);
    }
    std::optional<QString> minimum;
    std::optional<QString> maximum;
    // A ">=" list takes precedence and sets no upper bound. An "==" list such as ["13", "14"]
    // gives the range 13 to 14 from its first and last elements, which relies on the list being in
    // ascending order.
    if (!bounds.value(QStringLiteral(">=")).isEmpty()) {
        minimum = bounds.value(QStringLiteral(">=")).first();
    } else if (!bounds.value(QStringLiteral("==")).isEmpty()) {
        // An exact list that exists but is empty counts as no requirement.
        minimum = bounds.value(QStringLiteral("==")).first();
        maximum = bounds.value(QStringLiteral("==")).last();
    }
    if (minimum && !minimum->isEmpty() && !OSVersion::isCurrentVersionAtLeast(*minimum, true))
        return false;
    if (maximum && !maximum->isEmpty() && !OSVersion::isCurrentVersionAtMost(*maximum, true))
        return false;
    return true;
}

std::optional<DownloadDigest> BrewUpdateReader::caskDigest(const QVariantMap &document)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const auto text = ReaderJson::textOf(document, QStringLiteral("sha256"));
    // The field can hold text that is no digest, as Homebrew's "no_check" does; then there is
    // nothing to compare the download with. Valid text of 64 digits becomes 32 bytes.
    if (!text || !hex.match(*text).hasMatch())
        return std::nullopt;
    return DownloadDigest{QStringLiteral("sha256"), QByteArray::fromHex(text->toLatin1())};
}

QVariantMap BrewUpdateReader::cachedForm(const QVariantMap &document)
{
    // read() works from this reduced document when it comes from the cache, so a field that it
    // starts to use must be added here as well. "size" is the one that read() itself may have put
    // in.
    static const char *const kept[] = {"url", "size", "version", "depends_on", "variations", "sha256"};
    QVariantMap stripped;
    for (const char *name : kept) {
        const QString key = QString::fromLatin1(name);
        if (document.contains(key))
            stripped.insert(key, document.value(key));
    }
    return stripped;
}

void BrewUpdateReader::setLocalTokenSourceForTesting(LocalTokenSource source)
{
    std::lock_guard guard(tokenSourceLock());
    tokenSource() = std::move(source);
}

std::optional<QString> BrewUpdateReader::localCaskToken() const
{
    if (!bundle())
        return std::nullopt;
    // The source is copied under the lock and called after it is released, so a slow source does
    // not block others and may itself set a new one without a deadlock.
    LocalTokenSource source;
    {
        std::lock_guard guard(tokenSourceLock());
        source = tokenSource();
    }
    return source ? source(bundle()->bundlePath()) : HomebrewManager::shared().nameFor(bundle()->bundlePath());
}

platform::Result<std::unique_ptr<UpdateReader>> BrewUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<BrewUpdateReader>(bundle);
}

std::optional<BrewUpdateReader::BrewUpdateVariation> BrewUpdateReader::selectVariation(const QVariantMap &document)
{
    return variationFor(document, OSVersion::currentVersion(), MachineInfo::isAppleSilicon());
}

std::optional<QUrl> BrewUpdateReader::acceptedDownloadURL(const QUrl &address, const std::optional<BrewUpdateVariation> &variation)
{
    return acceptedURLFor(address, variation, MachineInfo::isAppleSilicon());
}

std::optional<BrewKBItem> BrewUpdateReader::brewKBItem(const QString &bundleIdentifier)
{
    // Without the search information there is no entry, and read() then depends on the locally
    // installed cask.
    const auto info = readerUpdatesSearchInfo();
    if (!info)
        return std::nullopt;
    return info->brewKBItemFor(bundleIdentifier);
}

void BrewUpdateReader::cacheCaskInfo(const QVariantMap &document)
{
    saveJSONDictionary(cachedForm(document), Source::brew);
}

std::optional<BrewUpdateReader::VersionSplit> BrewUpdateReader::appSpecificVersionSplit(const QString &bundleIdentifier,
                                                                                        const QString &caskVersion)
{
    return builtInVersionSplit(bundleIdentifier, caskVersion);
}

platform::Result<UpdaterItemPtr> BrewUpdateReader::read()
{
    const std::optional<QString> localToken = localCaskToken();
    std::optional<BrewKBItem> item = brewKBItem(bundleIdentifier());
    // An entry found for the bundle identifier wins over the local token, since it also carries
    // the flags. The local token alone is enough for an application without an entry, with all
    // flags off.
    if (!item) {
        if (!localToken)
            return readerFailure(Kind::notSupportedAppType);
        item = BrewKBItem{*localToken, false, false, false};
    }
    if (item->skip)
        return readerFailure(Kind::skippedApp);

    // The token is one component of the path, whatever it holds ("@" may stand in a path).
    const auto address = VendorEndpoints::address(VendorEndpoints::homebrewCasks,
                                                  QStringLiteral("/api/cask/")
                                                      + QString::fromLatin1(QUrl::toPercentEncoding(item->token + QStringLiteral(".json"), "@")));
    if (!address)
        return UpdaterItemPtr();
    m_caskToken = item->token;
    auto loaded = loadJSONDictionary(*address, {}, Source::brew);
    if (!loaded.ok())
        return loaded.error();
    QVariantMap document = loaded->dictionary;
    // Remembered because only a document fresh from the network is written to the cache below.
    const bool cameFromCache = loaded->cameFromCache;
    auto caskVersion = ReaderJson::textOf(document, QStringLiteral("version"));
    if (document.isEmpty() || !caskVersion)
        return readerFailure(Kind::failedReadData);

    const auto variation = selectVariation(document);
    // Replaced before the split, so that the comparison and the item both use the version meant
    // for this system and processor.
    if (variation && variation->version)
        caskVersion = variation->version;

    const AppVersion &installed = currentAppVersion();
    const VersionSplit offered = [&] {
        if (auto specific = appSpecificVersionSplit(bundleIdentifier(), *caskVersion))
            return *specific;
        return generalVersionSplit(*caskVersion, installed.version, installed.build, item->useBuild);
    }();
    // A cask without a separate build is compared by its version text: with useBuild set and a
    // cask version of just "4567", that number is measured against the installed build.
    const bool newer = item->useBuild ? isLaterRelease(installed.build, offered.build.value_or(offered.version))
                                      : isLaterRelease(installed.version, offered.version);
    if (!newer || !isSupportedOnThisMacOS(document)) {
        // The document is kept even when it gives no update, so that a later check can be answered
        // from the cache.
        if (!cameFromCache)
            cacheCaskInfo(document);
        return UpdaterItemPtr();
    }

    std::optional<QUrl> caskURL;
    if (const auto text = ReaderJson::textOf(document, QStringLiteral("url")))
        caskURL = absoluteUrl(*text);
    const std::optional<QUrl> downloadURL = caskURL ? acceptedDownloadURL(*caskURL, variation) : std::nullopt;
    // Beyond this point caskURL holds a value too, because downloadURL is derived from it; the
    // digest comparison below dereferences both. This failure leaves the document uncached.
    if (!downloadURL)
        return readerFailure(Kind::failedReadData);

    const auto storedSize = ReaderJson::unsignedOf(document, QStringLiteral("size"));
    // A stored size saves the request to the download server.
    const quint64 size = storedSize ? *storedSize : remoteSizeOrZero(*this, downloadURL->toString());
    if (!cameFromCache) {
        // The learnt size goes into the document before it is cached, for later reads. A size of 0
        // means unknown and is left out, and one above 9223372036854775807 would turn negative in
        // the signed cast.
        if (!storedSize && size != 0 && size <= quint64(std::numeric_limits<qint64>::max()))
            document.insert(QStringLiteral("size"), qint64(size));
        cacheCaskInfo(document);
    }

    // A local token makes this a Homebrew item even when the cask's name came from the entry for
    // the bundle identifier.
    ApplicationUpdateValues values{
        .type = localToken ? UpdaterItemType::homebrew : UpdaterItemType::custom,
        .updateVersion = offered.version,
        .updateBuild = offered.build,
        .useBuildNumberInUI = item->useBuild,
        .updateSize = size,
        .updateDownloadURL = downloadURL,
        // The cask's digest is the one of the file at its own address: an address a subclass
        // changed (another language's build) names another file.
        .downloadDigest = *downloadURL == *caskURL ? caskDigest(document) : std::nullopt,
    };
    // An installer package: the update is shown, but the program cannot install it itself.
    return UpdaterItemPtr(vendorUpdate(*this, std::move(values), installed, UpdateOfferSource{.programInstalls = !item->installer}));
}

} // namespace purgo
