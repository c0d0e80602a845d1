/*
 * Converts an application update to a flat key and value map and back, and checks a received
 * update against the application on disk. The writing side stores each property under a fixed key.
 * The reading side tests the stored type of each value before using it, so a malformed map gives a
 * null pointer or a default and not a half-converted value. Both directions must agree on keys and
 * value forms. What the reading side returns still rests on the sender's word; the re-derivation
 * step takes its path and version and builds a new update from a fresh read.
 */
#include "engine/updates-discovery/UpdaterItemBuilder.h"

#include "platform/SystemRoot.h"
#include "engine/updates-core/SUFeedURLReplacer.h"
#include "engine/updates-core/UpdaterAppVersionReader.h"
#include "engine/updates-discovery/UpdateOffer.h"
#include "engine/updates-discovery/UpdatesManager.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/SystemUtilities.h"

#include <limits>

namespace purgo {

namespace {

// Tests the stored type and does not try a conversion, because `toString()` would also turn a
// number into text. A version sent as the number 12 is therefore refused, while "12" passes.
bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

/// An unsigned integer as JSON or a property list carries it: an integer type, or a double that
/// holds a whole non-negative number.
std::optional<quint64> unsignedOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
        // The sign is tested before the cast, since -1 cast to `quint64` would become a huge
        // positive number.
        return value.toLongLong() >= 0 ? std::optional<quint64>(quint64(value.toLongLong())) : std::nullopt;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return value.toULongLong();
    case QMetaType::Double: {
        const double d = value.toDouble();
        // The range test comes first because casting a double outside the range of `quint64` is
        // undefined; NaN fails it too. The limit is 2^53, up to which a double holds every whole
        // number exactly. The round trip then rejects fractions: 2.5 becomes 2, and 2.0 differs
        // from 2.5.
        if (d >= 0 && d <= 9007199254740992.0 && d == double(quint64(d)))
            return quint64(d);
        return std::nullopt;
    }
    // A missing key arrives here as an invalid variant, and a number written as text is refused as
    // well.
    default:
        return std::nullopt;
    }
}

std::optional<QUrl> urlOf(const QVariant &value)
{
    if (!isText(value))
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    // Strict parsing still accepts a relative reference such as `downloads/app.zip`, so a scheme
    // is required as well.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

std::shared_ptr<ApplicationUpdate> UpdaterItemBuilder::buildItemFor(const QVariantMap &d)
{
    // Required keys are checked before anything is filled in, so a refused map costs no disk
    // access.
    for (const char *key : {"path", "bundleID"}) {
        if (!isText(d.value(QLatin1String(key))))
            return nullptr;
    }
    const auto typeRaw = unsignedOf(d.value(QStringLiteral("type")));
    // This range check is what permits the unchecked dereference of `updaterItemTypeFromRaw`
    // below; widen both together when a type is added.
    if (!typeRaw || *typeRaw > 7)
        return nullptr;
    for (const char *key : {"currentVersion", "currentBuild", "updateVersion"}) {
        if (!isText(d.value(QLatin1String(key))))
            return nullptr;
    }
    // Both numbers are required even when they are 0: a missing key refuses the map, a stored 0
    // does not.
    const auto size = unsignedOf(d.value(QStringLiteral("updateSize")));
    const auto trackId = unsignedOf(d.value(QStringLiteral("trackId")));
    if (!size || !trackId)
        return nullptr;

    ApplicationUpdateValues values;
    values.path = d.value(QStringLiteral("path")).toString();
    values.bundleID = d.value(QStringLiteral("bundleID")).toString();
    values.type = *updaterItemTypeFromRaw(int(*typeRaw));
    values.currentVersion = d.value(QStringLiteral("currentVersion")).toString();
    values.currentBuild = d.value(QStringLiteral("currentBuild")).toString();
    values.updateVersion = d.value(QStringLiteral("updateVersion")).toString();
    // An absent build stays an empty optional, which `rederived` treats as different from any
    // build that is present.
    if (isText(d.value(QStringLiteral("updateBuild"))))
        values.updateBuild = d.value(QStringLiteral("updateBuild")).toString();
    values.updateSize = *size;
    values.trackId = *trackId;
    // The two flags have opposite defaults: without a real boolean, `useBuild` counts as false and
    // `canBeUpdated` as true.
    const QVariant useBuild = d.value(QStringLiteral("useBuild"));
    values.useBuildNumberInUI = useBuild.typeId() == QMetaType::Bool && useBuild.toBool();
    const QVariant canBeUpdated = d.value(QStringLiteral("canBeUpdated"));
    values.canBeUpdated = canBeUpdated.typeId() == QMetaType::Bool ? canBeUpdated.toBool() : true;
    values.trackViewUrl = urlOf(d.value(QStringLiteral("trackViewUrl")));
    values.updateDownloadURL = urlOf(d.value(QStringLiteral("updateDownloadURL")));
    // The digest the download must have; a form that cannot be read is one no file matches.
    const QVariant algorithm = d.value(QStringLiteral("downloadDigestAlgorithm"));
    if (isText(algorithm)) {
        const QVariant expected = d.value(QStringLiteral("downloadDigest"));
        // Decoding stops at the first invalid character instead of skipping it, so damaged text
        // does not yield a shorter digest that looks valid.
        const auto decoded = QByteArray::fromBase64Encoding(expected.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Once an algorithm is named, a digest is set even if its bytes could not be read. Leaving
        // it out would turn a broken requirement into no requirement.
        values.downloadDigest = DownloadDigest{algorithm.toString(), isText(expected) && decoded ? decoded.decoded : QByteArray()};
    }
    // The stored reason, else what the one rule says of the stored addresses.
    if (const auto raw = unsignedOf(d.value(QStringLiteral("installRefusal"))); raw && *raw <= quint64(std::numeric_limits<qint64>::max()))
        values.installRefusal = updateInstallRefusalFromRaw(qint64(*raw));
    // Also reached when a number was stored but `updateInstallRefusalFromRaw` gave no reason for
    // it.
    if (!values.installRefusal)
        values.installRefusal = installRefusal(values.type, UpdateOfferSource{.download = values.updateDownloadURL});

    // A resolver is an object and cannot travel in the map, so the map carries a flag and the
    // resolver is built again from the bundle on disk. If the bundle cannot be opened or gives no
    // replacement, the update is still returned, without a resolver.
    const QVariant hasResolver = d.value(QStringLiteral("hasURLResolver"));
    if (hasResolver.typeId() == QMetaType::Bool && hasResolver.toBool()) {
        if (const auto bundle = BundleUtils::safeCreateBundleWithPath(values.path)) {
            const SUFeedURLReplacer replacer(AppVersion{values.currentVersion, values.currentBuild});
            const auto result = replacer.feedResult(*bundle);
            if (result.kind == SUFeedURLReplacer::Result::Kind::replaced && result.resolver)
                values.sparklerSUFeedURLResolver = result.resolver;
        }
    }
    return ApplicationUpdate::make(std::move(values));
}

std::optional<QVariantMap> UpdaterItemBuilder::dictFor(const UpdaterItemPtr &item)
{
    const auto update = std::dynamic_pointer_cast<ApplicationUpdate>(item);
    if (!update)
        return std::nullopt;
    QVariantMap d;
    d.insert(QStringLiteral("path"), update->path());
    d.insert(QStringLiteral("bundleID"), update->bundleID());
    // The enum is written as its number, so renumbering its values would change what a reader of
    // the map understands.
    d.insert(QStringLiteral("type"), static_cast<int>(update->type()));
    d.insert(QStringLiteral("currentVersion"), update->currentVersion());
    d.insert(QStringLiteral("currentBuild"), update->currentBuild());
    d.insert(QStringLiteral("updateVersion"), update->updateVersion());
    if (const auto build = update->updateBuild())
        d.insert(QStringLiteral("updateBuild"), *build);
    // Stored as 64-bit unsigned, since a size can exceed the range of `int`. If JSON hands it back
    // as a double, `unsignedOf` accepts it as long as it is whole and at most 2^53.
    d.insert(QStringLiteral("updateSize"), QVariant::fromValue<quint64>(update->updateSize()));
    d.insert(QStringLiteral("trackId"), QVariant::fromValue<quint64>(update->trackId()));
    d.insert(QStringLiteral("useBuild"), update->useBuildNumberInUI());
    d.insert(QStringLiteral("canBeUpdated"), update->canBeUpdated());
    if (const auto refusal = update->installRefusal())
        d.insert(QStringLiteral("installRefusal"), static_cast<int>(*refusal));
    // The fully encoded form keeps spaces and other special characters escaped, as the strict
    // parser in `urlOf` needs.
    if (const auto url = update->trackViewUrl())
        d.insert(QStringLiteral("trackViewUrl"), url->toString(QUrl::FullyEncoded));
    if (const auto url = update->updateDownloadURL())
        d.insert(QStringLiteral("updateDownloadURL"), url->toString(QUrl::FullyEncoded));
    if (const auto digest = update->downloadDigest()) {
        d.insert(QStringLiteral("downloadDigestAlgorithm"), digest->algorithm);
        // The raw digest bytes become Base64 so that they survive as text; `buildItemFor` reverses
        // this.
        d.insert(QStringLiteral("downloadDigest"), QString::fromLatin1(digest->expected.toBase64()));
    }
    if (update->sparklerSUFeedURLResolver())
        d.insert(QStringLiteral("hasURLResolver"), true);
    return d;
}

std::shared_ptr<ApplicationUpdate> UpdaterItemBuilder::rederived(const UpdaterItemPtr &item, AppUpdateReaderBuilder &reader,
                                                                 const QStringList &roots)
{
    if (!item)
        return nullptr;
    // The path is standardized once, and the same result serves the application test, the folder
    // test and the read, so the three cannot look at different spellings.
    const QString path = platform::SystemRoot::standardized(item->path());
    if (!ApplicationDirectoryUtils::isApplicationAtPath(path))
        return nullptr;
    // An empty list means the default folders, not that no folder is allowed.
    const QStringList allowed = roots.isEmpty() ? UpdatesAppUrlsFetcher::defaultRoots() : roots;
    const bool inside = std::any_of(allowed.begin(), allowed.end(),
                                    [&](const QString &root) { return platform::SystemRoot::isStrictlyInside(path, root); });
    if (!inside)
        return nullptr;
    const auto bundle = BundleUtils::safeCreateBundleWithPath(path);
    if (!bundle)
        return nullptr;
    // This is the step that can block, so the cheap checks on the path come before it.
    const auto response = reader.readUpdate(bundle);
    const auto *found = std::get_if<AppUpdateReaderBuilder::Found>(&response);
    if (!found || !found->item)
        return nullptr;
    const auto fresh = std::dynamic_pointer_cast<ApplicationUpdate>(found->item);
    // Versions and builds must both be equal. If the item says 2.1 and the reader now finds 2.2,
    // the result is null, although an update exists. A build on one side only counts as a
    // difference too.
    if (!fresh || fresh->updateVersion() != item->updateVersion() || fresh->updateBuild() != item->updateBuild())
        return nullptr;
    return fresh;
}

} // namespace purgo
