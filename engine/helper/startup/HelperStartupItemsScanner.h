#pragma once

#include "engine/helper/model/HelperCategoryInfoBase.h"
#include "engine/helper/model/NewItemsCountInfo.h"
#include "engine/helper/startup/HelperGenericExtGroup.h"
#include "engine/helper/startup/HelperStartupItemController.h"
#include "engine/helper/startup/HelperStartupItemsScannerEnvironment.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace purgo::helper {

/// The startup-programs feature's category info: the switchable startup items in display order
/// (new first, then active, then inactive, each by name without letter case), the number of
/// active ones, the scan state and the feature's new-items tracker ("startup_programs", with
/// first-start detection). Listens to the controllers of its items.
///
/// Threads: the list and the count are stored and read on the main thread, where every listener
/// call runs too (always queued, never direct); the scan state may be read anywhere.
class HelperStartupItemsInfo final : public HelperCategoryInfoBase, public extensions::StartupItemControllerListener
{
    struct Private
    {
    };

public:
    static inline const QString trackerPrefix = QStringLiteral("startup_programs");

    /// `suite`: where the tracker keeps its sets (null: the standard suite).
    [[nodiscard]] static std::shared_ptr<HelperStartupItemsInfo> make(platform::UserDefaultsPtr suite = {});
    HelperStartupItemsInfo(Private, platform::UserDefaultsPtr suite);
    ~HelperStartupItemsInfo() override;

    [[nodiscard]] std::vector<HelperListItemPtr> items() const override;
    [[nodiscard]] std::shared_ptr<NewStateStorage> newLabelsStorage() const override { return m_state; }
    void resort() override;

    [[nodiscard]] const NewItemsCountInfoPtr &state() const { return m_state; }
    /// The controllers in display order. Main thread.
    [[nodiscard]] std::vector<HelperStartupItemControllerPtr> controllers() const;
    /// Main thread.
    [[nodiscard]] qint64 countofActive() const;

    /// Hands the tracker the keys of a freshly scanned list and gives the controllers the
    /// tracker. Any thread (the scan's).
    void trackItems(const std::vector<HelperStartupItemControllerPtr> &controllers);
    /// Stores a freshly scanned list: replaces the items, recounts, sorts. Main thread.
    void updateItems(std::vector<HelperStartupItemControllerPtr> controllers);
    /// Back to `none`, with the listeners told. Main thread.
    void endScan();

    void startupItemControllerStateDidChange(extensions::StartupItemController &controller) override;

    /// The display order over each item's (new, active, lower-cased name), taken once before
    /// sorting; a stable sort, so that equal names keep the order they came in.
    static void sortForDisplay(std::vector<HelperStartupItemControllerPtr> &controllers);

private:
    void replaceItems(std::vector<HelperStartupItemControllerPtr> controllers);
    void storeCountOfActive(qint64 count);
    void recountActive();

    const NewItemsCountInfoPtr m_state;
    std::vector<HelperStartupItemControllerPtr> m_items; // main thread
    qint64 m_countofActive = 0;                          // main thread
};
using HelperStartupItemsInfoPtr = std::shared_ptr<HelperStartupItemsInfo>;

/// The startup-programs feature's scanner: refreshes its startup group ("/Applications" for
/// login items inside applications, the user's "Library/LaunchAgents"), keeps the items that can
/// be switched, leaves out the suite's monitor, its privileged helper and the helper itself, wraps each item in a
/// controller and hands the list to the info on the main thread; then calls the completion.
class HelperStartupItemsScanner final : public HelperModelScanner,
                                        public std::enable_shared_from_this<HelperStartupItemsScanner>
{
    struct Private
    {
    };

public:
    /// What the scanner asks of the rest of the helper; every default is complete.
    using Environment = HelperStartupItemsScannerEnvironment;

    [[nodiscard]] static std::shared_ptr<HelperStartupItemsScanner> make(Environment environment = {});
    HelperStartupItemsScanner(Private, Environment environment);

    /// A startup group over "/Applications" and the home folder's "Library/LaunchAgents".
    [[nodiscard]] static std::shared_ptr<HelperStartupItemsExtGroup> makeGroup();

    [[nodiscard]] HelperAppModelCategoryInfoPtr info() const override { return m_info; }
    void scan(bool silent, Completion completion) override;

    [[nodiscard]] const HelperStartupItemsInfoPtr &startupInfo() const { return m_info; }
    [[nodiscard]] const std::shared_ptr<HelperGenericExtGroup> &group() const { return m_group; }

private:
    void onScanFinished(const Completion &completion);

    const std::shared_ptr<HelperGenericExtGroup> m_group;
    const HelperStartupItemsInfoPtr m_info;
    const QString m_monitorBundleIdentifier;
    const QString m_helperBundleIdentifier;
    const QString m_privilegedHelperLabel;
};

} // namespace purgo::helper
