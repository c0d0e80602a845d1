#pragma once

#include "engine/history/model/HRRemovalSessions.h"
#include "engine/history/model/HRRemoveLogDecoder.h"
#include "engine/history/model/HRStartupItems.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <memory>
#include <optional>

/// Custom actions: the Dock's state saved before Dock icons were removed, and startup programs
/// switched on or off. Each is one "custom_changes" entry of a log; this file writes the ones
/// outside a removal as logs of their own and builds the history's records back from a log.
///
///     HRCustomActionLogger::logStartupItemCustomAction(item, false);  // writes one log
///     auto records = HRCustomLogBuilder::buildCustomLogs(*decoded.customChanges);
namespace purgo {

/// The type of a custom action and its text in the log.
struct HRCustomLogType
{
    enum class Kind : std::uint8_t {
        dockState,
        /// A launch agent, or a login item of a sandboxed application.
        startupProgram,
        /// Any other login item.
        userLoginItem,
    };

    Kind kind = Kind::dockState;
    /// For the startup kinds: the action switched the item on.
    bool enabled = false;

    [[nodiscard]] static HRCustomLogType dockState() { return {Kind::dockState, false}; }
    [[nodiscard]] static HRCustomLogType startupProgram(bool enabled) { return {Kind::startupProgram, enabled}; }
    [[nodiscard]] static HRCustomLogType userLoginItem(bool enabled) { return {Kind::userLoginItem, enabled}; }

    /// dockState, startupProgram(true), startupProgram(false), userLoginItem(true), userLoginItem(false).
    [[nodiscard]] static QList<HRCustomLogType> allCases();
    /// "dockState", "startupProgram_enable", …, "startupProgram_user_login_disable".
    [[nodiscard]] QString rawValue() const;
    /// The first of `allCases` with that text.
    [[nodiscard]] static std::optional<HRCustomLogType> fromRawValue(const QString &rawValue);

    friend bool operator==(const HRCustomLogType &a, const HRCustomLogType &b)
    {
        return a.kind == b.kind && (a.kind == Kind::dockState || a.enabled == b.enabled);
    }
};

/// A custom-action record of a session.
class HRCustomLog : public HRLogItem
{
public:
    [[nodiscard]] virtual std::optional<QUrl> url() const = 0;
    [[nodiscard]] virtual QString logTitle() const = 0;
    [[nodiscard]] virtual QString statusText() const = 0;
};
using HRCustomLogPtr = std::shared_ptr<HRCustomLog>;

/// A saved Dock state: the backup file.
class HRDockStateLog final : public HRCustomLog
{
public:
    /// Null without a path.
    [[nodiscard]] static std::shared_ptr<HRDockStateLog> create(const std::optional<QString> &path);
    explicit HRDockStateLog(QUrl url) : m_url(std::move(url)) {}

    [[nodiscard]] std::optional<QUrl> url() const override { return m_url; }
    /// "Dock bar icons".
    [[nodiscard]] QString logTitle() const override;
    /// Empty.
    [[nodiscard]] QString statusText() const override { return {}; }

private:
    const QUrl m_url;
};

/// A startup program switched on or off, with the live item found for its path (held weakly).
/// Its status follows the live item; a user login item that no item represents takes the state
/// last recorded for its path (`recordLoginItemState`).
class HRStartupProgramLog final : public HRCustomLog, public GenericExtItemListenerInterface
{
    struct Private
    {
    };

public:
    /// Null without a path. Registers with the item and, for a user login item, under its path.
    [[nodiscard]] static std::shared_ptr<HRStartupProgramLog> create(bool isEnableLog, const std::optional<QString> &path,
                                                                     const GenericExtItemInterfacePtr &extItem,
                                                                     bool isUserLoginItem);
    HRStartupProgramLog(Private, bool isEnableLog, QUrl url, const GenericExtItemInterfacePtr &extItem,
                        bool isUserLoginItem);
    ~HRStartupProgramLog() override;

    [[nodiscard]] bool isEnableLog() const { return m_isEnableLog; }
    [[nodiscard]] bool isUserLoginItem() const { return m_isUserLoginItem; }
    [[nodiscard]] GenericExtItemInterfacePtr extItem() const;

    [[nodiscard]] std::optional<QUrl> url() const override { return m_url; }
    /// "Enabled startup program: <path>" or "Disabled startup program: <path>".
    [[nodiscard]] QString logTitle() const override;
    /// The state this switch set: "Enabled" or "Disabled", as the title says.
    [[nodiscard]] QString statusText() const override;
    /// The live item's state; else, for a user login item, the state recorded for its path
    /// (false when none); else none.
    [[nodiscard]] std::optional<bool> currentEnableState() const;

    /// The live item changed: tells the listener.
    void onExtItemChangedEnableState() override;

    /// Records the state of the login item at `path` that no item represents, and tells the
    /// listener of every record of that path. Thread-safe.
    static void recordLoginItemState(const QString &path, bool isEnabled);

private:
    const bool m_isEnableLog;
    const QUrl m_url;
    std::weak_ptr<GenericExtItemInterface> m_extItem;
    const bool m_isUserLoginItem;
};

/// Builds the records of a log's custom changes.
class HRCustomLogBuilder final
{
public:
    HRCustomLogBuilder() = delete;
    /// One record per change, in order; a change of an unknown type or without a path gives
    /// none. Startup records find their live item in the startup-programs group of the
    /// installed extensions manager, when there is one.
    [[nodiscard]] static QList<HRCustomLogPtr> buildCustomLogs(const QList<HRCustomChange> &changes);
};

/// Writes a custom action outside a removal as a log of its own (synchronously).
class HRCustomActionLogger final
{
public:
    HRCustomActionLogger() = delete;
    /// A launch agent or login item switched on (`enabled`) or off; any other item is ignored.
    static void logStartupItemCustomAction(const GenericExtItemInterfacePtr &item, bool enabled);
    /// A Dock state saved in the backup at `path`.
    static void logDockStateCustomAction(const QString &path);
};

} // namespace purgo
