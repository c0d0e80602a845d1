#pragma once

#include "engine/permissions-privacy/AppPermissionsInfo.h"
#include "engine/permissions-privacy/TCCManager.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

namespace purgo {

/// The location-services client list: which applications location services authorise.
class LocationPermissionsManager final
{
public:
    static inline const QString PlistLogicalPath = QStringLiteral("/var/db/locationd/clients.plist");

    LocationPermissionsManager() = default;

    /// Reads the client list under the system root; a list that cannot be read gives the empty
    /// set and is reported by `lastLoadFailed`.
    void load();
    /// Reads a client list given as a property-list root.
    void loadFromRoot(const QVariant &root);
    [[nodiscard]] bool isAuthorized(const QString &bundleID) const;

    [[nodiscard]] static QString plistPath();
    [[nodiscard]] const QSet<QString> &authorizedBundleIDs() const { return m_authorizedBundleIDs; }
    [[nodiscard]] bool lastLoadFailed() const { return m_lastLoadFailed; }

private:
    QSet<QString> m_authorizedBundleIDs;
    bool m_lastLoadFailed = false;
};

/// The process-wide entry to the privacy permissions of installed applications.
///
/// `load` runs at the start of a rescan, before the scan makes the items that ask; answers only
/// read and may come from several threads, but never during a load.
///
///     PermissionsManager::shared().load();
///     item->setPermissions(PermissionsManager::shared().permissionsInfoForBundleID(bundleID));
class PermissionsManager final
{
public:
    PermissionsManager();

    [[nodiscard]] static PermissionsManager &shared();

    /// Reloads both privacy databases and the location client list.
    void load();
    /// The kinds granted to an application: the database's (letter case ignored), with
    /// `location` decided by the client list alone, and endpoint security shown as Full Disk Access.
    [[nodiscard]] AppPermissionTypeSet permissionsForBundleID(const QString &bundleID) const;
    /// The split info of an application; null for an empty bundle identifier.
    [[nodiscard]] std::shared_ptr<AppPermissionsInfo> permissionsInfoForBundleID(const QString &bundleID) const;
    /// A new, empty permissions item for an application item.
    [[nodiscard]] static std::shared_ptr<AppPermissionsItem> makeEmptyPermissionsItem();

    /// False when the last load could not read a database or the location list, so a screen can
    /// say that permissions could not be read instead of showing none.
    [[nodiscard]] bool lastLoadComplete() const;

    [[nodiscard]] TCCManager &tccManager() { return m_tccManager; }
    [[nodiscard]] const TCCManager &tccManager() const { return m_tccManager; }
    [[nodiscard]] LocationPermissionsManager &locationManager() { return m_locationManager; }
    [[nodiscard]] const LocationPermissionsManager &locationManager() const { return m_locationManager; }

private:
    TCCManager m_tccManager;
    LocationPermissionsManager m_locationManager;
};

} // namespace purgo
