#pragma once

#include <functional>
#include <memory>

namespace purgo {

class DragAndDropRemoveDialogInfo;
using DragAndDropRemoveDialogInfoPtr = std::shared_ptr<DragAndDropRemoveDialogInfo>;

/// An open review panel, as the manager sees it.
class DragAndDropRemoveDialog
{
public:
    virtual ~DragAndDropRemoveDialog() = default;
    /// The panel has its presenter and the presenter its controller.
    [[nodiscard]] virtual bool hasPresenterController() const = 0;
    [[nodiscard]] virtual bool isRemovingByDragAndDrop() const = 0;
    /// False while its removal runs.
    [[nodiscard]] virtual bool isPossibleToClose() const = 0;
    virtual void hideAnimationWithCompletion(std::function<void(bool finished)> completion) = 0;
};

/// The applications screen, as the manager sees it.
class DragAndDropHost
{
public:
    virtual ~DragAndDropHost() = default;
    /// The open review panel; null without one.
    [[nodiscard]] virtual DragAndDropRemoveDialog *openRemoveDialog() = 0;
    /// Replaces any open review panel by one for `info`; `completion` hears whether it is shown.
    virtual void showSelectedFilesVCWithDragAndDropInfo(const DragAndDropRemoveDialogInfoPtr &info, bool animated,
                                                        std::function<void(bool shown)> completion) = 0;
};

} // namespace purgo
