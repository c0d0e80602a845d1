#pragma once

#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-tasks/AlertSheetHost.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

/// The interfaces between the review panel and the operation it reviews and runs (a removal or
/// an update job), the panel's data sources and its groupings. Main thread throughout.
namespace purgo {

class OperationsDisplayInfo;
using OperationsDisplayInfoPtr = std::shared_ptr<OperationsDisplayInfo>;

/// The panel: told after every change of the operation.
class OperationsDisplayInfoListener
{
public:
    virtual ~OperationsDisplayInfoListener() = default;
    virtual void onOperationsDisplayInfoChanged(const OperationsDisplayInfoPtr &info) = 0;
};

/// The panel's side of the remove-possibility check. The model may be absent (gone).
class RemoverDisplayRemovePossibilityCheckListener
{
public:
    virtual ~RemoverDisplayRemovePossibilityCheckListener() = default;
    virtual void onRemoverDisplayInfoRemovePossibilityInProgress(const OperationsDisplayInfoPtr &info) = 0;
    virtual void onRemoverDisplayInfoRemovePossibilityCheckCompleted(const OperationsDisplayInfoPtr &info) = 0;
};

/// A long operation as the review panel drives it: its rows, its readiness, its run and its
/// results. The removal display model and the update job implement it.
class OperationsDisplayInfo
{
public:
    virtual ~OperationsDisplayInfo() = default;

    /// Held weakly.
    virtual void setListener(const std::shared_ptr<OperationsDisplayInfoListener> &listener) = 0;
    /// Each top-level row in order; the list is read again after each call.
    virtual void iterateItemsWithBlock(const std::function<void(const ReviewDisplayItemPtr &item)> &block) = 0;
    /// Creates the readiness check once; later calls do nothing.
    virtual void checkPossibilityToRunWithListener(const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener) = 0;
    [[nodiscard]] virtual bool isPossibleToRun() const = 0;
    virtual void run(const std::shared_ptr<AlertSheetHost> &window, bool forcePermanent) = 0;
    virtual void stopOperations() = 0;
    /// Whether a stop now would still keep something from being done: the run is under way and
    /// has items it has not begun. Stop is offered only while this holds.
    [[nodiscard]] virtual bool canStopOperations() const = 0;
    [[nodiscard]] virtual bool isProcessing() const = 0;
    [[nodiscard]] virtual bool isAlreadyUseRemove() const = 0;
    virtual void setIsAlreadyUseRemove(bool used) = 0;
    /// Performed ÷ total; 0.99 while there is nothing to perform.
    [[nodiscard]] virtual double currentProgress() = 0;
    [[nodiscard]] virtual std::int64_t countPerformedOperations() = 0;
    [[nodiscard]] virtual std::int64_t countOfItemsForPerformOperations() const = 0;
    [[nodiscard]] virtual quint64 calculateTotalSize() = 0;
    [[nodiscard]] virtual std::int64_t calculateTotalUniqueItemsCount() = 0;
    [[nodiscard]] virtual quint64 getTotalRemovedSize() const = 0;
    [[nodiscard]] virtual bool isAllOperationsPermormedSuccessfuly() const = 0;
    [[nodiscard]] virtual bool wasStoppedLastTry() const = 0;
    /// After a stop: the names of the startup programs it switched off and could not switch on
    /// again (what the stop left changed of the applications that stay).
    [[nodiscard]] virtual QStringList startupItemsLeftSwitchedOff() const { return {}; }
    [[nodiscard]] virtual bool isErrorHintShouldBeShownWithDelay() const = 0;
    /// Accounts rows whose files went outside the program; `completion` may be empty.
    virtual void checkAlreadyAlreadyPerformedOperatiosWithCompletion(std::function<void()> completion) = 0;
    [[nodiscard]] virtual std::optional<QString> context() const = 0;
    virtual void setContext(const std::optional<QString> &context) = 0;
};

/// The receiver of a grouping: the review list's data controller.
class ReviewDisplayItemsContainer
{
public:
    virtual ~ReviewDisplayItemsContainer() = default;
    /// A title row and the rows of the items; skipped when the title is absent or no item.
    virtual void addFileGroupWithName(const std::optional<QString> &name, const QList<ReviewDisplayItemPtr> &items) = 0;
    /// The rows of the items without a title row.
    virtual void addFileGroupItems(const QList<ReviewDisplayItemPtr> &items) = 0;
};

/// A grouping strategy of the review list.
class SelectedFilesGroups
{
public:
    virtual ~SelectedFilesGroups() = default;
    /// Rebuilds the lists from the operation's rows.
    virtual void addItemsFrom(const OperationsDisplayInfoPtr &info) = 0;
    /// Hands the groups to the container in display order.
    virtual void addTo(ReviewDisplayItemsContainer &container) = 0;
};
using SelectedFilesGroupsPtr = std::shared_ptr<SelectedFilesGroups>;

/// The data of the panel's purpose line: a markup text, the size (absent while none) and
/// whether every row is ready.
struct CustomPurposeViewData
{
    QString purposeText;
    std::optional<quint64> selectedSize;
    bool isSizeCalculated = false;
};

class PurposeViewDataBuilder
{
public:
    virtual ~PurposeViewDataBuilder() = default;
    [[nodiscard]] virtual CustomPurposeViewData buildPurposeViewData() = 0;
};

/// Where a review started: the main window (0), a Trash-monitor notification (1), the menu-bar
/// helper (2).
enum class SelectedFilesSource : std::int32_t { mainWindow = 0, notification = 1, helper = 2 };
/// What the reviewed operation does.
enum class SelectedFilesAction : std::int32_t { remove = 0, update = 1 };

/// The review panel's data source: it builds the operation and names the start grouping.
class SelectedFilesDataManager
{
public:
    virtual ~SelectedFilesDataManager() = default;
    [[nodiscard]] virtual SelectedFilesSource source() const = 0;
    [[nodiscard]] virtual SelectedFilesAction action() const = 0;
    [[nodiscard]] virtual bool isRemovingByDragAndDrop() const = 0;
    /// Calls `completion` with the operation before it returns; `isProcessing` is not used.
    virtual void buildOperationsDisplayInfoWithCompletion(const std::function<void(const OperationsDisplayInfoPtr &)> &completion,
                                                          const std::function<void()> &isProcessing) = 0;
    [[nodiscard]] virtual SelectedFilesGroupsPtr provideMainGroupsPresentation() = 0;
    [[nodiscard]] virtual QString dialogTitleAtStart() const = 0;
    /// May never call `completion`: the panel must not wait on it.
    virtual void ifNeedValidateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &info, std::function<void()> completion) = 0;
    virtual void didSuccessfullyRemoved() = 0;
};

} // namespace purgo
