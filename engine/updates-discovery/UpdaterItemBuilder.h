#pragma once

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-discovery/AppUpdateReaderBuilder.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace purgo {

/// The dictionary form in which the menu-bar program hands its found updates to the main
/// application (inside the watcher message, as JSON objects), and back.
///
/// A message can name any path and any address, so a read item is only a claim: `rederived`
/// reads the application again and gives the update only when the application still offers the
/// same version; the dictionary's addresses are never used to install.
class UpdaterItemBuilder final
{
public:
    UpdaterItemBuilder() = delete;

    /// The update of a dictionary, or nothing when a required key is missing, has another type,
    /// or "type" is not 0 to 7. A TestFlight build is never one the program can update.
    [[nodiscard]] static std::shared_ptr<ApplicationUpdate> buildItemFor(const QVariantMap &dictionary);
    /// The dictionary of an `ApplicationUpdate`; nothing for any other item.
    [[nodiscard]] static std::optional<QVariantMap> dictFor(const UpdaterItemPtr &item);

    /// Blocking, for a worker thread: reads the bundle at the item's path (an application
    /// bundle inside `roots`, by default the scanned folders) with `reader` and gives the fresh
    /// update when it offers the same update version and build; nothing otherwise.
    [[nodiscard]] static std::shared_ptr<ApplicationUpdate> rederived(const UpdaterItemPtr &item, AppUpdateReaderBuilder &reader,
                                                                      const QStringList &roots = {});
};

} // namespace purgo
