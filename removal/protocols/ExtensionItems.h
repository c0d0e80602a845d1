#pragma once

#include "removal/protocols/UnifiedRemoveProtocols.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

/// What the removal engine asks of the startup-program and browser-extension items of the
/// extensions layer. That layer's items implement these interfaces.
namespace purgo {

/// A startup-program entry (a session login item, or a login item inside an application).
class LoginItemExtItemInterface
{
public:
    virtual ~LoginItemExtItemInterface() = default;

    /// True for a login item that lives inside an application bundle; false for a session
    /// login item.
    [[nodiscard]] virtual bool isSandboxedLoginItem() const = 0;
    /// The record of a session login item.
    [[nodiscard]] virtual std::shared_ptr<const SessionLoginItemRecord> loginItemRecord() const = 0;
    [[nodiscard]] virtual std::optional<QString> nonSandboxedLoginItemName() const = 0;
    /// The path of the item's icon image; empty when it has none.
    [[nodiscard]] virtual QString nonSandboxedLoginItemIconImage() const = 0;
    /// Absent for a session login item.
    [[nodiscard]] virtual std::optional<QString> executablePath() const = 0;
    [[nodiscard]] virtual QString name() const = 0;
    /// The review row kind of the item (3 for startup items).
    [[nodiscard]] virtual std::int32_t removeDisplayItemType() const = 0;
    [[nodiscard]] virtual bool isRemoved() const = 0;
    /// The entry's switch.
    virtual void setIsEnabled(bool enabled) = 0;
    /// Tells the item's own listeners that it was removed.
    virtual void notifyListenersThatItemRemoved() = 0;
};
using LoginItemExtItemInterfacePtr = std::shared_ptr<LoginItemExtItemInterface>;

/// One file of an extension as the extension lists it.
struct ExtItemFile
{
    QString path;
    bool isRemoved = false;
    qint64 fileSize = 0;
};

/// A browser extension; removing it removes its files.
class BrowserPluginExtItemInterface : public virtual UnifiedRemoveItem
{
public:
    /// The display name of the web browser the extension belongs to (always present).
    [[nodiscard]] virtual QString associatedBrowserName() const = 0;
    /// True when every file of the extension is removed.
    [[nodiscard]] virtual bool isRemoved() const = 0;
    [[nodiscard]] virtual QString name() const = 0;
    /// The path of the extension's icon image; empty when it has none.
    [[nodiscard]] virtual QString buildIcon() const = 0;
    [[nodiscard]] virtual qint64 totalSize() const = 0;
    [[nodiscard]] virtual QList<ExtItemFile> depItemsCopy() const = 0;
    /// The number of items the extension stands for.
    [[nodiscard]] virtual qint64 deepCount() const = 0;
};
using BrowserPluginExtItemInterfacePtr = std::shared_ptr<BrowserPluginExtItemInterface>;

} // namespace purgo
