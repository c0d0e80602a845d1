#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace purgo {

/// Gives the main window, the one the selection questions are sheets of; null while none exists.
using MainWindowProvider = std::function<QWidget *()>;

/// The questions asked before service files that other applications share are selected for
/// removal, and the rules that decide when a question is needed. No state.
///
/// Every operation calls exactly one of its blocks once: at once when no question is needed,
/// else later on the main queue when the sheet ends. Without a main window each question is
/// answered by its cancelling button, also later on the main queue (and logged).
///
///     manager.processPartialSelectionWithAlert(item->isShared(), item->isSelectedForRemove() ? 1 : 0,
///         [item](bool select) { item->setSelection(select); }, [item] { item->viewModelListener()... });
class ConcurrentSelectionAlertManager
{
public:
    /// One question: title, informative text and the buttons of the classic alert.
    struct Alert
    {
        QString title;
        QString message;
        QString defaultButton;   // response 1
        QString alternateButton; // response 0
        std::optional<QString> otherButton; // response -1
    };
    /// Shows `alert` as a sheet of `window` and answers the response (1, 0 or -1) once.
    using AlertRunner = std::function<void(const Alert &alert, QWidget *window, std::function<void(int response)> done)>;

    /// The runner shows colored alerts; a test passes a scripted one.
    explicit ConcurrentSelectionAlertManager(AlertRunner runner = {});
    virtual ~ConcurrentSelectionAlertManager() = default;

    /// The process's main window, set by start-up wiring once it exists.
    static void setMainWindowProvider(MainWindowProvider provider);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasMainWindowProvider();

    virtual void processCheckboxSelectionForAppsContainer(const AppsContainerPtr &container, std::function<void(bool select)> onSelection,
                                                          std::function<void()> onKeepServiceFiles, std::function<void()> onFailure);
    virtual void processSelectServicefilesForAppsContainer(const AppsContainerPtr &container,
                                                           std::function<void(bool keepCommonFiles)> onSelection,
                                                           std::function<void()> onFailure);
    virtual void askTypeOfUninstallForAppsContainer(const AppsContainerPtr &container, std::function<void()> onFullUninstall,
                                                    std::function<void()> onKeepCommonFiles, std::function<void()> onCancel);
    /// Toggles a check box in state `currentSelection` (1 on, 0 off, -1 mixed): selecting may ask
    /// when `mayAsk`; deselecting never asks.
    virtual void processPartialSelectionWithAlert(bool mayAsk, qint64 currentSelection, std::function<void(bool select)> onSuccess,
                                                  std::function<void()> onFailure);
    [[nodiscard]] virtual bool nextActionIsDeselectForContainer(const AppsContainerPtr &container) const;
    virtual void requestDnDFullSelectionAlertWithCompletion(std::function<void(bool confirmed)> completion);

    [[nodiscard]] static Alert fullSelectionAlert(bool aboutGroup);
    [[nodiscard]] static Alert partialSelectionAlert();
    [[nodiscard]] static Alert dndAlert();

private:
    /// Shows `alert` later on the main queue; without a main window answers `cancelResponse`.
    void ask(const Alert &alert, int cancelResponse, std::function<void(int response)> done);

    AlertRunner m_runner;
};

} // namespace purgo
