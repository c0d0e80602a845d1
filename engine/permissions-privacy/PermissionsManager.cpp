/*
 * Answers which permissions an application holds by merging the privacy databases with the
 * location client list. A load fills both sources, and later queries combine them in memory
 * without reading files again. The merged kinds are then split into general and folder access for
 * display.
 */
#include "engine/permissions-privacy/PermissionsManager.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

namespace purgo {

QString LocationPermissionsManager::plistPath()
{
    return platform::SystemRoot::resolve(PlistLogicalPath);
}

void LocationPermissionsManager::load()
{
    const platform::Result<QVariant> read = platform::PropertyList::readFile(plistPath());
    // A failed read also drops the previous set, so old authorisations do not outlive it.
    if (!read.ok() || read.value().typeId() != QMetaType::QVariantMap) {
        m_authorizedBundleIDs.clear();
        m_lastLoadFailed = true;
        return;
    }
    loadFromRoot(read.value());
}

void LocationPermissionsManager::loadFromRoot(const QVariant &root)
{
    QSet<QString> authorized;
    // For a root that is no map, toMap gives an empty map, so the loop is skipped and the stored
    // set ends up empty.
    m_lastLoadFailed = root.typeId() != QMetaType::QVariantMap;
    const QVariantMap clients = root.toMap();
    for (auto it = clients.cbegin(); it != clients.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap client = it.value().toMap();
        const QVariant authorizedValue = client.value(QStringLiteral("Authorized"));
        // The type is checked first because toBool would also turn a number such as 1 into true.
        if (authorizedValue.typeId() != QMetaType::Bool || !authorizedValue.toBool())
            continue;
        const QVariant bundleID = client.value(QStringLiteral("BundleId"));
        if (bundleID.typeId() != QMetaType::QString)
            continue;
        // Lower case here must match the lowering in isAuthorized, or lookups would miss.
        authorized.insert(bundleID.toString().toLower());
    }
    m_authorizedBundleIDs = std::move(authorized);
}

bool LocationPermissionsManager::isAuthorized(const QString &bundleID) const
{
    return m_authorizedBundleIDs.contains(bundleID.toLower());
}

PermissionsManager::PermissionsManager() = default;

PermissionsManager &PermissionsManager::shared()
{
    static PermissionsManager manager;
    return manager;
}

void PermissionsManager::load()
{
    m_tccManager.loadAllEntries();
    m_locationManager.load();
}

AppPermissionTypeSet PermissionsManager::permissionsForBundleID(const QString &bundleID) const
{
    AppPermissionTypeSet kinds = m_tccManager.accessTypesForBundleID(bundleID);
    if (m_locationManager.isAuthorized(bundleID))
        kinds.insert(AppPermissionType::location);
    else
        kinds.remove(AppPermissionType::location);
    // This has to precede the split, which looks for fullDiskAccess: {downloads, endpointSecurity}
    // becomes {downloads, fullDiskAccess} here and ends as the folder set {fullDiskAccess}.
    if (kinds.remove(AppPermissionType::endpointSecurity))
        kinds.insert(AppPermissionType::fullDiskAccess);
    return kinds;
}

std::shared_ptr<AppPermissionsInfo> PermissionsManager::permissionsInfoForBundleID(const QString &bundleID) const
{
    if (bundleID.isEmpty())
        return nullptr;
    return AppPermissionsInfo::fromPermissionTypes(permissionsForBundleID(bundleID));
}

std::shared_ptr<AppPermissionsItem> PermissionsManager::makeEmptyPermissionsItem()
{
    return std::make_shared<AppPermissionsItem>();
}

bool PermissionsManager::lastLoadComplete() const
{
    return m_tccManager.loadErrors().isEmpty() && !m_locationManager.lastLoadFailed();
}

} // namespace purgo
