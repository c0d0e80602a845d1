/*
 * Connects the parts of the history screen through abstract interfaces, so that the window, its
 * presenter, the files pane and the dates list can call one another without knowing the concrete
 * classes. Requests to restore, clear or close go towards the action provider, and their outcomes
 * come back through completion callbacks. Progress, sessions and results go the other way, into
 * the window controller. The controller is given its provider as a weak pointer, so that link does
 * not keep the provider alive and another owner has to.
 */
#pragma once

#include "engine/history/model/HRViewModels.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <variant>

class QWidget;

namespace purgo {

/// The alerts of the files pane; the presenter turns them into alert windows.
struct HRCustomAlert
{
    struct CannotShowRestoredFile
    {
        // Local path of the file, which the presenter puts into the alert's explanatory text.
        QString path;
        friend bool operator==(const CannotShowRestoredFile &, const CannotShowRestoredFile &) = default;
    };
    struct CannotRestoreSomeFiles
    {
        // How many files did not come back although others did; the presenter raises this alert
        // with 1 or more.
        qint64 count = 0;
        friend bool operator==(const CannotRestoreSomeFiles &, const CannotRestoreSomeFiles &) = default;
    };
    struct CannotRestoreAllFiles
    {
        // The presenter raises this alert when the count equals the number of files given, such as
        // 4 out of 4.
        qint64 count = 0;
        friend bool operator==(const CannotRestoreAllFiles &, const CannotRestoreAllFiles &) = default;
    };
    struct NoFilesToRestore
    {
        // With no members to compare, two values of this type are equal whenever both alerts hold
        // it.
        friend bool operator==(const NoFilesToRestore &, const NoFilesToRestore &) = default;
    };
    // Exactly one kind is held at a time. The presenter tests the first three kinds and treats
    // what remains as `NoFilesToRestore`, so a new kind needs its own branch there.
    std::variant<CannotShowRestoredFile, CannotRestoreSomeFiles, CannotRestoreAllFiles, NoFilesToRestore> value;

    [[nodiscard]] static HRCustomAlert cannotShowRestoredFile(const QString &path) { return {CannotShowRestoredFile{path}}; }
    [[nodiscard]] static HRCustomAlert cannotRestoreSomeFiles(qint64 count) { return {CannotRestoreSomeFiles{count}}; }
    [[nodiscard]] static HRCustomAlert cannotRestoreAllFiles(qint64 count) { return {CannotRestoreAllFiles{count}}; }
    [[nodiscard]] static HRCustomAlert noFilesToRestore() { return {NoFilesToRestore{}}; }
    friend bool operator==(const HRCustomAlert &, const HRCustomAlert &) = default;
};

using HRClearCompletion = std::function<void(bool cleared)>;

/// What the history window is busy with.
enum class HRCurrentOperation : int { removingLogsFiles = 0, restoring = 1, noOperation = 2 };

/// The presenter, as the window asks it.
class HRFileRestorationWindowControllerActionProvider
{
public:
    virtual ~HRFileRestorationWindowControllerActionProvider() = default;
    virtual void restoreLogs(const QList<HRRemovalLogViewModelPtr> &items, std::function<void()> completion) = 0;
    // `all` selects the wording of the question, while `groups` names what is deleted, so the
    // groups have to be passed in both cases.
    virtual void clearHistory(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all,
                              HRClearCompletion completion) = 0;
    virtual void confirmClose(HRCurrentOperation during, std::function<void(bool mayClose)> completion) = 0;
    virtual void showCustomAlert(const HRCustomAlert &alert) = 0;
};

/// The window, as the presenter drives it.
class HRFileRestorationWindowController
{
public:
    virtual ~HRFileRestorationWindowController() = default;
    virtual void showProgress(const QString &text) = 0;
    virtual void showSessions(const QList<HRRemovalLogSessionViewModelPtr> &sessions) = 0;
    [[nodiscard]] virtual std::shared_ptr<HRFileRestorationWindowControllerActionProvider> actionProvider() const = 0;
    virtual void setActionProvider(const std::weak_ptr<HRFileRestorationWindowControllerActionProvider> &provider) = 0;
    [[nodiscard]] virtual QWidget *window() const = 0;
    [[nodiscard]] virtual std::function<void()> userWantsCloseBlock() const = 0;
    virtual void setUserWantsCloseBlock(std::function<void()> block) = 0;
    // The total comes first here, whereas the manager's restore completion passes the errors
    // first. Both are `qint64`, so swapped arguments would still compile.
    virtual void showRestorationResult(qint64 total, qint64 failed) = 0;
    virtual void clearStatus() = 0;
};
using HRFileRestorationWindowControllerPtr = std::shared_ptr<HRFileRestorationWindowController>;

/// The window controller, as the files pane reports to it.
class HRRestorationViewControllerListener
{
public:
    virtual ~HRRestorationViewControllerListener() = default;
    virtual void restore(const QList<HRRemovalLogViewModelPtr> &items) = 0;
    virtual void removeLogs(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all, HRClearCompletion completion) = 0;
    virtual void showCustomAlert(const HRCustomAlert &alert) = 0;
};

/// The files pane, as the dates list drives it.
class HRGroupSelectionListener
{
public:
    virtual ~HRGroupSelectionListener() = default;
    virtual void groupSelected(const HRRemovalLogGroupViewModelPtr &group) = 0;
    virtual void noGroupSelected() = 0;
    virtual void restoreAllFiles(const HRRemovalLogGroupViewModelPtr &group) = 0;
    virtual void removeLogs(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all, HRClearCompletion completion) = 0;
};

/// Whether the history may be changed now (the window controller answers).
class HRAbilitiesMasterListener
{
public:
    virtual ~HRAbilitiesMasterListener() = default;
    [[nodiscard]] virtual bool canChangeHistory() = 0;
};

// Requests made from one row of the dates list: each concerns the single group passed in, except
// `clearAllHistory`, which needs none.
class HRLogsGroupCellViewListener
{
public:
    virtual ~HRLogsGroupCellViewListener() = default;
    virtual void restoreAllFiles(const HRRemovalLogGroupViewModelPtr &group) = 0;
    virtual void clearHistory(const HRRemovalLogGroupViewModelPtr &group) = 0;
    virtual void clearAllHistory() = 0;
};

} // namespace purgo
