/*
 * Records switches of startup programs and the Dock's state as custom actions in the removal log,
 * and turns such logged changes back into records for the history. Both directions rely on the raw
 * strings of HRCustomLogType, which are what the log file stores. A startup record asks its live
 * item for the current state where there is one. A user login item without one falls back on a
 * registry keyed by path, and recordLoginItemState updates that registry and then notifies the
 * records of the path.
 */
#include "engine/history/model/HRCustomLogs.h"

#include "engine/history/log/QOLog.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QHash>

#include <mutex>

namespace purgo {

namespace {

/// The class-wide state of the startup records: written on the history's scanning queue and
/// the main thread, so behind one lock.
struct StartupLogRegistry
{
    // Guards both maps. It is not recursive, so code that holds it must not notify a record, ask
    // for its current state or let the last reference to one go, since each of these may take it
    // again.
    std::mutex lock;
    /// The records of user login items, by path.
    QHash<QString, QList<std::weak_ptr<HRStartupProgramLog>>> logsByPath;
    /// The state last recorded for a login item that no item object represents, by path.
    QHash<QString, bool> loginItemStateRegistry;
};

// The static is initialised exactly once even if two threads get here first together.
StartupLogRegistry &startupLogRegistry()
{
    // Never destroyed: a record may go as late as the process-wide objects that hold it.
    static auto *registry = new StartupLogRegistry;
    return *registry;
}

/// Writes one log holding `item` alone.
void writeCustomActionLog(const std::shared_ptr<QOLogCustomActionItem> &item)
{
    auto group = std::make_shared<QOLogGroup>(QOLogGroup::customActionsGroupID);
    group->add(item);
    const std::shared_ptr<QOLog> &log = QOLog::shared();
    // The action has already happened and there are no files to follow, so the run is ended as
    // soon as it has begun.
    log->endLog(log->beginLogOfGroups({group}));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// HRCustomLogType

QList<HRCustomLogType> HRCustomLogType::allCases()
{
    // fromRawValue searches just this list, so a kind left out here could be written to a log but
    // not read back.
    return {dockState(), startupProgram(true), startupProgram(false), userLoginItem(true), userLoginItem(false)};
}

QString HRCustomLogType::rawValue() const
{
    // These strings are stored in the log files. If one changes, entries already written no longer
    // match and buildCustomLogs passes over them. The Dock state has no enabled and disabled form,
    // so the flag is ignored for it.
    switch (kind) {
    case Kind::dockState:
        return QStringLiteral("dockState");
    case Kind::startupProgram:
        return enabled ? QStringLiteral("startupProgram_enable") : QStringLiteral("startupProgram_disable");
    case Kind::userLoginItem:
        return enabled ? QStringLiteral("startupProgram_user_login_enable")
                       : QStringLiteral("startupProgram_user_login_disable");
    }
    return {};
}

std::optional<HRCustomLogType> HRCustomLogType::fromRawValue(const QString &rawValue)
{
    // Compares whole strings, case included: "startupProgram_disable" gives startupProgram(false),
    // and unknown text gives no type.
    for (const HRCustomLogType &type : allCases()) {
        if (type.rawValue() == rawValue)
            return type;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// HRDockStateLog

std::shared_ptr<HRDockStateLog> HRDockStateLog::create(const std::optional<QString> &path)
{
    if (!path)
        return nullptr;
    return std::make_shared<HRDockStateLog>(QUrl::fromLocalFile(*path));
}

QString HRDockStateLog::logTitle() const
{
    return HRStringsLocalizable::dockBarLogName();
}

// ---------------------------------------------------------------------------------------------
// HRStartupProgramLog

std::shared_ptr<HRStartupProgramLog> HRStartupProgramLog::create(bool isEnableLog, const std::optional<QString> &path,
                                                                 const GenericExtItemInterfacePtr &extItem,
                                                                 bool isUserLoginItem)
{
    // A record without a path could not be shown or matched to an item, so none is made and the
    // caller gets null.
    if (!path)
        return nullptr;
    // Registering needs a shared pointer to the record, which does not exist while its constructor
    // runs. The Private argument therefore leads callers through this function, which creates
    // first and registers afterwards.
    auto log = std::make_shared<HRStartupProgramLog>(Private{}, isEnableLog, QUrl::fromLocalFile(*path), extItem,
                                                     isUserLoginItem);
    if (extItem)
        extItem->addListener(log);
    // Only user login items are registered, because only their state can be reported without a
    // live item. The registry holds weak pointers and so does not keep a record alive.
    if (isUserLoginItem) {
        StartupLogRegistry &registry = startupLogRegistry();
        std::lock_guard guard(registry.lock);
        registry.logsByPath[*path].append(log);
    }
    return log;
}

HRStartupProgramLog::HRStartupProgramLog(Private, bool isEnableLog, QUrl url, const GenericExtItemInterfacePtr &extItem,
                                         bool isUserLoginItem)
    : m_isEnableLog(isEnableLog), m_url(std::move(url)), m_extItem(extItem), m_isUserLoginItem(isUserLoginItem)
{
}

HRStartupProgramLog::~HRStartupProgramLog()
{
    if (m_isUserLoginItem && m_url.isValid()) {
        // This record's own entry has expired by now; drop it with any other expired one.
        StartupLogRegistry &registry = startupLogRegistry();
        std::lock_guard guard(registry.lock);
        const auto list = registry.logsByPath.find(m_url.toLocalFile());
        // The list may hold records of the same path that are still in use; those stay.
        if (list != registry.logsByPath.end())
            list->removeIf([](const std::weak_ptr<HRStartupProgramLog> &entry) { return entry.expired(); });
    }
    // The item is held weakly and may be gone already, in which case there is nothing to
    // unregister from.
    if (const GenericExtItemInterfacePtr item = m_extItem.lock())
        item->removeListener(this);
}

GenericExtItemInterfacePtr HRStartupProgramLog::extItem() const
{
    // Returns a strong reference, so the item cannot disappear while the caller uses it, or null
    // if it is already gone.
    std::lock_guard guard(m_itemLock);
    return m_extItem.lock();
}

QString HRStartupProgramLog::logTitle() const
{
    // The path as the system shows it (~/Library/…, /Applications/…), as the file rows show theirs.
    const QString path = m_url.isValid() ? DisplayPathUtility::convertPath(m_url.toLocalFile()) : QString();
    return m_isEnableLog ? HRStringsLocalizable::enableStartupProgramLogName(path)
                         : HRStringsLocalizable::disableStartupProgramLogName(path);
}

std::optional<bool> HRStartupProgramLog::currentEnableState() const
{
    // The live item comes first because it knows its state directly. The registry is asked only
    // without one, and only for user login items; for other records the state is unknown, which
    // differs from disabled.
    if (const GenericExtItemInterfacePtr item = extItem())
        return item->isEnabled();
    if (m_isUserLoginItem && m_url.isValid()) {
        StartupLogRegistry &registry = startupLogRegistry();
        std::lock_guard guard(registry.lock);
        // A login item with no recorded state counts as disabled. After recordLoginItemState(path,
        // true) the same call gives true.
        return registry.loginItemStateRegistry.value(m_url.toLocalFile(), false);
    }
    return std::nullopt;
}

QString HRStartupProgramLog::statusText() const
{
    // The state this switch set, as its title says; a later switch has a row of its own (the
    // context menu offers what the item's state now allows).
    return m_isEnableLog ? HRStringsLocalizable::enabledStatus() : HRStringsLocalizable::disabledStatus();
}

void HRStartupProgramLog::onExtItemChangedEnableState()
{
    // Passes the item's change on to whoever listens to this record, so that the current state is
    // read again.
    notifyListener();
}

void HRStartupProgramLog::recordLoginItemState(const QString &path, bool isEnabled)
{
    // Holding strong references until the function returns also keeps a record from being
    // destroyed under the lock, which its destructor takes itself.
    QList<std::shared_ptr<HRStartupProgramLog>> records;
    {
        StartupLogRegistry &registry = startupLogRegistry();
        std::lock_guard guard(registry.lock);
        // Stored even when no record of this path exists yet, so one created later finds the
        // state.
        registry.loginItemStateRegistry.insert(path, isEnabled);
        for (const std::weak_ptr<HRStartupProgramLog> &entry : registry.logsByPath[path]) {
            if (auto record = entry.lock())
                records.append(std::move(record));
        }
    }
    // Told outside the lock: a listener reads the new status back through it.
    for (const std::shared_ptr<HRStartupProgramLog> &record : records)
        record->notifyListener();
}

// ---------------------------------------------------------------------------------------------
// HRCustomLogBuilder

QList<HRCustomLogPtr> HRCustomLogBuilder::buildCustomLogs(const QList<HRCustomChange> &changes)
{
    const ExtManagerInterfacePtr manager = HRStartupItems::extManager();
    // Without a manager the group stays null, and the records below are still built, only without
    // a live item.
    const ExtGroupInterfacePtr startupPrograms =
        manager ? manager->findGroupWithType(HRStartupItems::StartupProgramsGroupType, true) : nullptr;
    QList<HRCustomLogPtr> records;
    for (const HRCustomChange &change : changes) {
        const std::optional<HRCustomLogType> type = HRCustomLogType::fromRawValue(change.type);
        // Entries of an unknown type or without a path are skipped, so the result can be shorter
        // than the input. It also means that neither create call below returns null.
        if (!type || !change.path)
            continue;
        switch (type->kind) {
        case HRCustomLogType::Kind::dockState:
            records.append(HRDockStateLog::create(change.path));
            break;
        case HRCustomLogType::Kind::startupProgram:
        case HRCustomLogType::Kind::userLoginItem: {
            // A program that has since been uninstalled is not found; its record still shows the
            // path and what was done.
            const GenericExtItemInterfacePtr item =
                startupPrograms ? startupPrograms->findItemWithDisplayPath(*change.path, change.bundleID) : nullptr;
            // The logged kind, not the item found now, decides whether the record joins the login
            // item registry.
            records.append(HRStartupProgramLog::create(type->enabled, change.path, item,
                                                       type->kind == HRCustomLogType::Kind::userLoginItem));
            break;
        }
        }
    }
    return records;
}

// ---------------------------------------------------------------------------------------------
// HRCustomActionLogger

void HRCustomActionLogger::logStartupItemCustomAction(const GenericExtItemInterfacePtr &item, bool enabled)
{
    if (!item)
        return;
    // Each case below either sets the type or returns, so the default value is never logged.
    HRCustomLogType type;
    switch (item->extItemKind()) {
    case GenericExtItemInterface::Kind::launchAgent:
        type = HRCustomLogType::startupProgram(enabled);
        break;
    case GenericExtItemInterface::Kind::loginItem:
        // A sandboxed login item is logged as a startup program. Read back, its record is
        // therefore not in the registry and has no known state once its item is gone.
        type = item->isSandboxedLoginItem() ? HRCustomLogType::startupProgram(enabled)
                                            : HRCustomLogType::userLoginItem(enabled);
        break;
    case GenericExtItemInterface::Kind::other:
        // Other kinds of item have no custom log type, so their switches leave no entry.
        return;
    }
    writeCustomActionLog(std::make_shared<QOLogCustomActionItem>(type.rawValue(), item->switchedPath(), item->bundleID()));
}

void HRCustomActionLogger::logDockStateCustomAction(const QString &path)
{
    // Writes a log of its own at once, unlike a Dock backup passed to a removal, which becomes
    // part of that removal's log.
    writeCustomActionLog(
        std::make_shared<QOLogCustomActionItem>(HRCustomLogType::dockState().rawValue(), path, std::nullopt));
}

} // namespace purgo
