#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

/// What the history asks of the startup programs (launch agents and login items) that the
/// extensions layer manages: the live item of a logged path, its state, and its change notices.
/// The extensions layer implements these; the start-up wiring installs its manager with
/// `HRStartupItems::setExtManager`.
namespace purgo {

/// Told when a startup item is switched on or off.
class GenericExtItemListenerInterface
{
public:
    virtual ~GenericExtItemListenerInterface() = default;
    virtual void onExtItemChangedEnableState() = 0;
};

/// A startup program.
class GenericExtItemInterface
{
public:
    enum class Kind { launchAgent, loginItem, other };

    virtual ~GenericExtItemInterface() = default;
    [[nodiscard]] virtual Kind extItemKind() const = 0;
    /// The path shown for the item; none when it has none.
    [[nodiscard]] virtual std::optional<QString> displayPath() const = 0;
    /// The path a record of its switch names: what the switch touched (a sandboxed login item's
    /// own bundle rather than the application that holds it); the shown path by default.
    [[nodiscard]] virtual std::optional<QString> switchedPath() const { return displayPath(); }
    [[nodiscard]] virtual std::optional<QString> bundleID() const = 0;
    /// A login item registered by a sandboxed application.
    [[nodiscard]] virtual bool isSandboxedLoginItem() const = 0;
    [[nodiscard]] virtual bool isEnabled() const = 0;
    /// Listeners are held weakly.
    virtual void addListener(const std::weak_ptr<GenericExtItemListenerInterface> &listener) = 0;
    virtual void removeListener(const GenericExtItemListenerInterface *listener) = 0;
};
using GenericExtItemInterfacePtr = std::shared_ptr<GenericExtItemInterface>;

/// A group of the extensions manager.
class ExtGroupInterface
{
public:
    virtual ~ExtGroupInterface() = default;
    [[nodiscard]] virtual GenericExtItemInterfacePtr findItemWithDisplayPath(const QString &path,
                                                                             const std::optional<QString> &bundleID) const = 0;
};
using ExtGroupInterfacePtr = std::shared_ptr<ExtGroupInterface>;

/// The extensions manager.
class ExtManagerInterface
{
public:
    virtual ~ExtManagerInterface() = default;
    /// The group of that type (0: startup programs), hidden groups included when asked.
    [[nodiscard]] virtual ExtGroupInterfacePtr findGroupWithType(int type, bool includeHidden) const = 0;
};
using ExtManagerInterfacePtr = std::shared_ptr<ExtManagerInterface>;

class HRStartupItems final
{
public:
    HRStartupItems() = delete;
    /// The installed manager; null until the start-up wiring installs one.
    [[nodiscard]] static ExtManagerInterfacePtr extManager();
    static void setExtManager(ExtManagerInterfacePtr manager);

    /// The group type of the startup programs.
    static constexpr int StartupProgramsGroupType = 0;
};

} // namespace purgo
