#pragma once

#include "engine/history/log/QOLog.h"
#include "engine/history/log/QOLogAsync.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The log item of one removal item with its group identifier; nothing for an item not logged.
using LogItemBuilder = std::function<std::optional<QOLogItemBuilder::BuiltItem>(const UnifiedRemoveItemPtr &,
                                                                                const std::optional<QString> &)>;

/// The groups of one removal's log: a "dockState" entry under "customActions" when a Dock backup
/// was made, then the items' log items (built in parallel, in input order) under their group
/// identifiers, groups in the order their identifiers first appear. An item built into
/// "customActions" joins the Dock entry's group. `itemsWereProcessed` runs once, after every
/// item was built and grouped and before any group object exists.
[[nodiscard]] QList<QOLogGroupPtr> groupLogItems(const QList<UnifiedRemoveItemPtr> &items,
                                                 const std::optional<QString> &context,
                                                 const std::optional<QString> &dockBackupPath,
                                                 const std::function<void()> &itemsWereProcessed,
                                                 const LogItemBuilder &builder = QOLogItemBuilder::buildLogItem);

/// The begin step of a removal's log: groups the items (see `groupLogItems`) and begins a run of
/// those groups with `log`. The run is not ended here; its owner ends it.
[[nodiscard]] QOLogRunPtr beginLogForRemoveItems(const QList<UnifiedRemoveItemPtr> &items,
                                                 const std::optional<QString> &context,
                                                 const std::optional<QString> &dockBackupPath,
                                                 const std::function<void()> &itemsWereProcessed,
                                                 const std::shared_ptr<QOLog> &log = QOLog::shared(),
                                                 const LogItemBuilder &builder = QOLogItemBuilder::buildLogItem);

} // namespace purgo
