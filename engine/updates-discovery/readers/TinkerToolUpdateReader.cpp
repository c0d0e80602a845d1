#include "engine/updates-discovery/readers/TinkerToolUpdateReader.h"

#include "engine/updates-discovery/readers/ReaderSupport.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"

#include "foundation/base/VersionStrings.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QMap>

namespace purgo {

namespace {

using Kind = UpdaterReaderError::Kind;

/// The minimum system of a repository dictionary as a version text, when it has a usable one.
std::optional<QString> minimumOf(const QVariantMap &dictionary)
{
    const QVariant value = dictionary.value(QStringLiteral("MBSMinimumOSVersion"));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return TinkerToolUpdateReader::minimumOSText(value.toString());
}

std::optional<QString> nonEmptyText(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

platform::Result<std::unique_ptr<UpdateReader>> TinkerToolUpdateReader::make(const platform::BundlePtr &bundle)
{
    return makeReader<TinkerToolUpdateReader>(bundle);
}

TinkerToolUpdateReader::TinkerToolUpdateReader(Fields fields)
    : BaseLatestUpdateFetcher(std::move(fields))
{
}

std::optional<QString> TinkerToolUpdateReader::productName(const QString &bundleIdentifier)
{
    static const QMap<QString, QString> names = {
        {QStringLiteral("com.bresink.system.tinkertoolsystem8"), QStringLiteral("TinkerToolSystem9")},
        {QStringLiteral("com.bresink.system.tinkertool"), QStringLiteral("TinkerTool")},
        {QStringLiteral("com.bresink.system.softwareupdater"), QStringLiteral("BresinkSoftwareUpdater")},
        {QStringLiteral("com.bresink.system.prefedit"), QStringLiteral("PrefEdit")},
        {QStringLiteral("com.bresink.system.syncchecker"), QStringLiteral("SyncChecker")},
    };
    const auto found = names.constFind(bundleIdentifier);
    if (found == names.constEnd())
        return std::nullopt;
    return found.value();
}

std::optional<QString> TinkerToolUpdateReader::minimumOSText(const QString &text)
{
    QStringView digits(text);
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    const auto magnitude = unsignedDecimal(digits.toString());
    if (!magnitude || digits.startsWith(QLatin1Char('+')) || negative || *magnitude < 1)
        return std::nullopt;
    return QString::number(*magnitude / 100) + QLatin1Char('.') + QString::number(*magnitude % 100);
}

QString TinkerToolUpdateReader::displayVersion(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() == 2 && parts.at(1).size() == 1)
        return parts.at(0) + QLatin1Char('.') + parts.at(1) + QLatin1Char('0');
    return version;
}

platform::Result<std::optional<TinkerToolUpdateReader::Release>> TinkerToolUpdateReader::decode(const QVariantMap &repository,
                                                                                                 const QString &installedBuild)
{
    QVariantMap chosen = repository;
    const auto minimum = minimumOf(repository);
    if (minimum && !OSVersion::isCurrentVersionAtLeast(*minimum, true)) {
        const QVariant legacyValue = repository.value(QStringLiteral("MBSLegacyOSList"));
        if (legacyValue.typeId() != QMetaType::QVariantList)
            return std::optional<Release>();
        QList<QVariantMap> legacy;
        for (const QVariant &entry : legacyValue.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap)
                return std::optional<Release>();
            legacy.append(entry.toMap());
        }
        if (legacy.isEmpty())
            return std::optional<Release>();
        const QVariantMap &first = legacy.first();
        const auto firstMinimum = minimumOf(first);
        if (!first.isEmpty() && firstMinimum && OSVersion::isCurrentVersionAtLeast(*firstMinimum, true))
            chosen = first;
        else if (legacy.size() > 1)
            chosen = legacy.at(1);
        else
            return std::optional<Release>();
    }
    const auto version = nonEmptyText(chosen, QStringLiteral("MBSVersionNumber"));
    const auto build = nonEmptyText(chosen, QStringLiteral("MBSBuildNumber"));
    if (!version || !build)
        return readerFailure(Kind::failedReadData);
    if (!isLaterRelease(installedBuild, *build))
        return std::optional<Release>();
    Release release{*version, *build, std::nullopt};
    const QVariant date = chosen.value(QStringLiteral("MBSReleaseDate"));
    if (date.typeId() == QMetaType::QDateTime && date.toDateTime().isValid())
        release.date = date.toDateTime();
    return std::optional<Release>(release);
}

platform::Result<UpdaterItemPtr> TinkerToolUpdateReader::read()
{
    const auto product = productName(bundleIdentifier());
    if (!product)
        return readerFailure(Kind::invalidSUFeedURL);
    const auto url = VendorEndpoints::address(VendorEndpoints::tinkerTool,
                                              QStringLiteral("/ProductRepository/") + VendorEndpoints::pathComponent(*product)
                                                  + QStringLiteral(".plist"));
    if (!url)
        return readerFailure(Kind::invalidSUFeedURL);
    const auto repository = loadPropertyList(*url, QMetaType::QVariantMap);
    if (!repository.ok())
        return repository.error();
    const auto release = decode(repository->toMap(), currentAppVersion().build);
    if (!release.ok())
        return release.error();
    if (!release.value())
        return UpdaterItemPtr();
    const Release &found = *release.value();
    // Shown with the vendor's two-digit minor; the vendor's own updater installs it.
    return UpdaterItemPtr(vendorUpdate(*this,
                                       {
                                           .type = UpdaterItemType::custom,
                                           .updateVersion = displayVersion(found.version),
                                           .updateBuild = found.build,
                                           .updateDate = found.date,
                                       },
                                       AppVersion{displayVersion(currentAppVersion().version), currentAppVersion().build},
                                       UpdateOfferSource{.programInstalls = false}));
}

} // namespace purgo
