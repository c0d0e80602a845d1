#pragma once

#include "engine/removal-protocols/UnifiedRemoveProtocols.h"

#include <QtCore/QString>

#include <memory>

namespace purgo {
class BrowserPluginExtItemInterface;
using BrowserPluginExtItemInterfacePtr = std::shared_ptr<BrowserPluginExtItemInterface>;
} // namespace purgo

namespace purgo {

/// An application bundle found on disk (defined by the leftover search's file layer).
class BundleDepFileItem;

/// What an item registers before a removal so that running applications can be closed: the
/// application bundles it removes, other paths whose running applications must close, and
/// browser extensions whose browser must close.
class PreremovalAlertRegistry
{
public:
    virtual ~PreremovalAlertRegistry() = default;
    /// Keyed by the bundle's path; a second bundle with the same path replaces the first.
    virtual void addApplicationToRemove(const std::shared_ptr<BundleDepFileItem> &bundle) = 0;
    virtual void addPath(const QString &path) = 0;
    virtual void addInfoAboutExtension(const BrowserPluginExtItemInterfacePtr &extension) = 0;
};

/// Collects the files that carry an immutable ("locked") flag.
class LockedFilesRegistry
{
public:
    virtual ~LockedFilesRegistry() = default;
    /// Records the item's path when the file there is locked.
    virtual void addAppDependencyItem(const UnifiedRemoveFileItem &item) = 0;
};

/// Collects the volumes on which a removal's items lie.
class VolumesRegistry
{
public:
    virtual ~VolumesRegistry() = default;
    /// Adds the root of the volume holding the item's path.
    virtual void addItem(const UnifiedRemoveFileItem &item) = 0;
};

/// The collectors of one removal run, handed to every item before anything is removed
/// (`UnifiedRemoveItem::onUnifiedRemoverPrepareForRemove`).
///
/// The removal engine's run accumulator implements it; its accessors there return the concrete
/// managers.
class RemoveAccumulator
{
public:
    virtual ~RemoveAccumulator() = default;
    [[nodiscard]] virtual PreremovalAlertRegistry &preremoveAlertManager() = 0;
    [[nodiscard]] virtual LockedFilesRegistry &lockedFilesManager() = 0;
    [[nodiscard]] virtual VolumesRegistry &volumesCollector() = 0;
};

} // namespace purgo
