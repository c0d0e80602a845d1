#pragma once

#include "engine/removal-review/OperationsDisplayInfo.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

namespace purgo {

class UpdaterItem;

/// What the review asks of the updates layers, which install their answers at start-up. Each
/// has a default stated below.
class ReviewServices final
{
public:
    ReviewServices() = delete;

    /// The items of the updates manager (the updates screen's list). Default: none.
    [[nodiscard]] static QList<std::shared_ptr<UpdaterItem>> updateItems();
    static void setUpdateItemsSource(std::function<QList<std::shared_ptr<UpdaterItem>>()> source);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasUpdateItemsSource();

    /// Asks the updates manager to drop items whose applications are gone. Default: nothing.
    static void validateUpdateItemsOnExists();
    static void setValidateUpdateItemsOnExists(std::function<void()> validate);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasValidateUpdateItemsOnExists();

    /// A new update job over the items. Default: none (logged once).
    [[nodiscard]] static OperationsDisplayInfoPtr makeApplicationsUpdater(const QList<std::shared_ptr<UpdaterItem>> &items);
    using ApplicationsUpdaterFactory = std::function<OperationsDisplayInfoPtr(const QList<std::shared_ptr<UpdaterItem>> &)>;
    static void setApplicationsUpdaterFactory(ApplicationsUpdaterFactory factory);
};

} // namespace purgo
