#pragma once

#include "engine/removal-review/RemoveRequests.h"
#include "engine/updates-core/UpdaterTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace purgo {

/// Hands work of the menu-bar helper or the Trash monitor to the main program: a watcher message
/// file in the sender's private folder, opened with the main program (the copy enclosing the
/// sender's bundle, else the running one, else the registered one). Main thread.
///
///     NotificationsManager::GetInstance().performActionRemove(paths, {});
class NotificationsManager final
{
public:
    /// The process-wide manager, sending as the main bundle of this process.
    [[nodiscard]] static NotificationsManager &GetInstance();

    /// A manager sending as the program with `senderBundleId` whose bundle is at
    /// `senderBundlePath` (the helper writes update items, the monitor none).
    NotificationsManager(QString senderBundleId, QString senderBundlePath);

    /// Nothing when both lists are empty or no main program is found; when the message file
    /// cannot be written the main program is only opened. Reports nothing back.
    void performActionRemove(const QList<PathForRemovePtr> &removeItems, const QList<UpdaterItemPtr> &updateItems) const;

private:
    QString m_senderBundleId;
    QString m_senderBundlePath;
};

} // namespace purgo
