/*
 * Turns separated bundles into report records and wraps the new ones into one JSON document.
 * addData lets the storage decide whether a record is new before the collector keeps it; buildJSON
 * checks consent, saves the storage and has the collector call back into the private buildJSON
 * with the finished array. The running-applications cache answers "active" while that array is
 * made, so clearData, which empties both, comes after the build.
 */
#include "engine/apps-report/InstalledAppsCollector.h"

#include "engine/apps/RunningAppsCacher.h"
#include "engine/apps-report/InstalledAppUpdateKind.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/files/BundleDepFileItem.h"
#include "platform/CodeSigning.h"
#include "platform/HardwareId.h"
#include "foundation/promotion-core/AnalyticsDefaults.h"
#include "foundation/promotion-core/AnalyticsHash.h"
#include "engine/removal-protocols/RemovedItemDataCollected.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>

namespace purgo {

namespace {

std::optional<QString> present(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QString> nameOf(const BundleDepFileItem &item)
{
    if (!item.getDisplayName().isEmpty())
        return item.getDisplayName();
    if (item.getPath().isEmpty())
        return std::nullopt;
    // completeBaseName cuts the last suffix alone: "Tool 2.5.app" gives "Tool 2.5", where baseName
    // would give "Tool 2".
    return QFileInfo(item.getPath()).completeBaseName();
}

bool isSandboxedBundle(const platform::BundlePtr &bundle)
{
    if (!bundle)
        return false;
    const std::optional<platform::CodeSignature> signature = platform::CodeSigning::signature(bundle->bundlePath());
    return signature && signature->isSandboxed();
}

bool isInSharedKnowledgeBase(const DomainIdentifier *identifier)
{
    return identifier && KnowledgeBase::sharedInstance()->groupByDomainIdentifier(identifier) != nullptr;
}

} // namespace

InstalledAppCollectedInfo createInfoForSeparatedBundle(const SeparatedBundleItem &item, const KnowledgeBaseMembership &isKnown)
{
    const DomainIdentifier *domain = item.domainIdentifier().get();
    // A null domain counts as unknown and isKnown is not called with it, so a callback may
    // dereference its argument.
    const bool known = isKnown ? (domain && isKnown(domain)) : isInSharedKnowledgeBase(domain);
    BundleDepFileItem *bundleItem = item.bundle().get();
    const QString sourceKey = RemovedItemDataCollected::GenerateSourceKeyUsingObject(bundleItem);
    if (!bundleItem)
        return InstalledAppCollectedInfo(std::nullopt, std::nullopt, std::nullopt, UpdateMode::other, false, known,
                                         std::nullopt, sourceKey);
    const platform::BundlePtr bundle = bundleItem->getBundle();
    const InstalledAppUpdateKind kind = updateKindOfBundle(bundle);
    return InstalledAppCollectedInfo(present(bundleItem->getBundleID()), nameOf(*bundleItem), present(bundleItem->getVersion()),
                                     kind.mode, isSandboxedBundle(bundle), known, kind.address, sourceKey);
}

InstalledAppsCollector::InstalledAppsCollector() : InstalledAppsCollector(Environment{}) {}

InstalledAppsCollector::InstalledAppsCollector(Environment environment)
    : m_storage(environment.storage ? std::move(environment.storage) : std::make_shared<InstalledAppsStorage>())
    , m_hardwareUUID(environment.readHardwareUUID ? environment.readHardwareUUID() : platform::HardwareId::platformUUID())
    , m_running(environment.runningApps ? environment.runningApps : &RunningAppsCacher::shared())
    , m_analyticsDefaults(std::move(environment.analyticsDefaults))
{
}

InstalledAppsCollector::~InstalledAppsCollector() = default;

void InstalledAppsCollector::addData(const std::optional<InstalledAppCollectedInfo> &record)
{
    // insert both tests and remembers the record, so a second one with the same identifier, name
    // and version stops here.
    if (!record || !m_storage->insert(*record))
        return;
    m_collector.addData(Entry{*record, m_running});
}

void InstalledAppsCollector::clearData()
{
    m_collector.clearData();
    // The next report then reads afresh which applications are running.
    m_running->clear();
}

std::optional<QByteArray> InstalledAppsCollector::buildJSON()
{
    // Consent is read anew at each build. While it is off the storage file is not written either,
    // though the gathered records stay in memory.
    if (!AnalyticsDefaults(m_analyticsDefaults).sendAnonymousData())
        return std::nullopt;
    m_storage->save();
    return m_collector.buildJSON(*this);
}

std::optional<QJsonValue> InstalledAppsCollector::buildJSON(const QJsonArray &records)
{
    // Without records there is no report at all, rather than one with an empty "apps" array.
    if (records.isEmpty())
        return std::nullopt;
    const std::optional<QString> uid =
        makeAnonymousIdentifier(m_hardwareUUID.value_or(QStringLiteral("An unknown identifier")));
    return QJsonObject{
        {JSON::region, QLocale::system().name()},
        {JSON::subscription, QStringLiteral("Full version")},
        {JSON::uid, uid.value_or(QStringLiteral("-"))},
        {JSON::apps, records},
    };
}

} // namespace purgo
