#pragma once

#include "engine/extensions/startup/StartupItemController.h"
#include "engine/helper/model/HelperModel.h"
#include "engine/helper/model/NewItemsCountInfo.h"

#include <memory>
#include <mutex>

namespace purgo::helper {

/// The helper's controller of one startup item: the extension code's controller, which switches
/// the item (without the main application's hooks it switches like a plain item and writes no
/// history), plus the item's place in the feature's new-items tracker.
///
/// Its key is the item's executable path, else its short name, else the empty text; it is new
/// while the tracker's label items hold that key.
class HelperStartupItemController final : public extensions::StartupItemControllerImp,
                                          public NewItemsTrackable,
                                          public HelperListItem
{
public:
    /// No controller for the Trash monitor's login item (identifier compared without letter
    /// case), for the helper's own (`helperBundleIdentifier`, compared exactly) nor for the
    /// suite's privileged helper (`privilegedHelperLabel`, compared exactly: the main window
    /// shows it as the suite's own, never as a new program to switch off); otherwise a controller
    /// registered with its item.
    [[nodiscard]] static std::shared_ptr<HelperStartupItemController>
    make(const extensions::GenericExtItemPtr &item, const QString &monitorBundleIdentifier,
         const QString &helperBundleIdentifier, const QString &privilegedHelperLabel = {});
    explicit HelperStartupItemController(extensions::GenericExtItemPtr item);

    /// The tracker, held weakly.
    void setNewStateStorage(const std::weak_ptr<NewStateStorage> &storage);
    [[nodiscard]] std::shared_ptr<NewStateStorage> newStateStorage() const;

    [[nodiscard]] QString trackingIdentifier() const override;
    /// The tracker's mark (the extension code's own newest mark is not the helper's).
    [[nodiscard]] bool isNew() const override;
    void markAsSeen() override;
    /// Not loading, and the item is on.
    [[nodiscard]] bool isActive() const;

private:
    mutable std::mutex m_storageLock;
    std::weak_ptr<NewStateStorage> m_newStateStorage; // guarded by m_storageLock
};
using HelperStartupItemControllerPtr = std::shared_ptr<HelperStartupItemController>;

} // namespace purgo::helper
