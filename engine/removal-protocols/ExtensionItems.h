#pragma once

#include "engine/removal-protocols/UnifiedRemoveProtocols.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {
class ReviewDisplayItemSink;
} // namespace purgo

/// What the removal engine asks of the startup-program and browser-extension items of the
/// extensions layer. That layer's items implement these interfaces.
namespace purgo {

/// Any extension or startup-program item as the removal review sees it: its name, icon and
/// total size, and the rows it adds to a review. The extensions layer's items implement it;
/// the defaults suit an item without files of its own.
class GenericExtItem
{
public:
    virtual ~GenericExtItem() = default;
    [[nodiscard]] virtual QString name() const = 0;
    /// The path of the item's icon image; empty when it has none.
    [[nodiscard]] virtual QString buildIcon() const { return {}; }
    /// Bytes of all its files; meaningful once `totalSizeCalculated`.
    [[nodiscard]] virtual qint64 totalSize() const { return 0; }
    [[nodiscard]] virtual bool totalSizeCalculated() const { return true; }
    /// The number of items the extension stands for.
    [[nodiscard]] virtual qint64 deepCount() const { return 1; }
    /// Adds the item's row (or its grouped row with the rows of its files) to a review.
    virtual void addRepresentationToRemoveDisplayInfo(ReviewDisplayItemSink &) {}
};
using GenericExtItemPtr = std::shared_ptr<GenericExtItem>;

/// The extensions chosen for removal on the extensions screen.
class ExtManager
{
public:
    virtual ~ExtManager() = default;
    [[nodiscard]] virtual QList<GenericExtItemPtr> buildRemoveList() const = 0;
    /// The installed manager; null until the extensions layer installs one (then: none chosen).
    [[nodiscard]] static std::shared_ptr<ExtManager> shared();
    static void setShared(std::shared_ptr<ExtManager> manager);
};

/// Told which paths a removal took away, so that the extension lists drop them.
class ExtManagerUpdatableCover
{
public:
    virtual ~ExtManagerUpdatableCover() = default;
    virtual void onRemovedPaths(const QSet<QString> &paths) = 0;
    /// The installed cover; null until the extensions layer installs one (then: nobody told).
    [[nodiscard]] static std::shared_ptr<ExtManagerUpdatableCover> shared();
    static void setShared(std::shared_ptr<ExtManagerUpdatableCover> cover);
};

/// A startup-program entry (a session login item, or a login item inside an application).
class LoginItemExtItemInterface : public GenericExtItem
{
public:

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
    [[nodiscard]] QString name() const override = 0;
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
class BrowserPluginExtItemInterface : public virtual UnifiedRemoveItem, public GenericExtItem
{
public:
    /// The display name of the web browser the extension belongs to (always present).
    [[nodiscard]] virtual QString associatedBrowserName() const = 0;
    /// True when every file of the extension is removed.
    [[nodiscard]] virtual bool isRemoved() const = 0;
    [[nodiscard]] QString name() const override = 0;
    /// The path of the extension's icon image; empty when it has none.
    [[nodiscard]] QString buildIcon() const override = 0;
    [[nodiscard]] qint64 totalSize() const override = 0;
    [[nodiscard]] virtual QList<ExtItemFile> depItemsCopy() const = 0;
    /// The number of items the extension stands for.
    [[nodiscard]] qint64 deepCount() const override = 0;
};
using BrowserPluginExtItemInterfacePtr = std::shared_ptr<BrowserPluginExtItemInterface>;

} // namespace purgo
