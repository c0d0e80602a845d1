#pragma once

#include "screens/shell-menu/MainMenuValidation.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

class QWidget;

namespace purgo {

namespace main_window {
class WindowController;
} // namespace main_window

/// What the menu asks of the main window: its commands and the facts its validation reads.
/// `MainMenuWindow::of` serves the program's window controller; tests give a recording fake.
class MainMenuWindow
{
public:
    virtual ~MainMenuWindow() = default;

    [[nodiscard]] virtual QWidget *window() const = 0;
    /// The applications screen exists.
    [[nodiscard]] virtual bool hasViewController() const = 0;
    /// Fills the facts of the main window into `state`.
    virtual void readState(MainMenuState &state) const = 0;

    virtual void tryToQuitApplicationFromMenu() = 0;
    virtual void refreshPressed() = 0;
    virtual void uninstallApplicationPressed() = 0;
    virtual void resetApplicationPressed() = 0;
    /// 0 show in Finder, 1 get info: the Open With window while it shows, else the panes.
    virtual void performAppMenuAction(qint64 action) = 0;
    /// Deselect all (2), through the applications screen.
    virtual void deselectAll() = 0;
    virtual void showScreen(int screen) = 0;
    virtual void showDefaultApplications() = 0;
    /// 0 all, 1 selected, 2 incompatible.
    virtual void setFilterState(int filter) = 0;
    virtual void showRemovalHistory() = 0;
    virtual void collapseAllGroups() = 0;
    virtual void expandAllGroups() = 0;
    /// The Select menu's select command on the current screen.
    virtual void selectAll() = 0;
    virtual void resetSelectedApplication() = 0;
    virtual void selectAllRemains() = 0;
    virtual void closeButtonPressed() = 0;
    virtual void minimizerButtonHandler() = 0;
    virtual void fullScreenAction() = 0;
    virtual void showHowToUseAppOverlay() = 0;

    /// The menu's view of `controller` (null gives null). The view keeps no ownership.
    [[nodiscard]] static std::unique_ptr<MainMenuWindow> of(main_window::WindowController *controller);
};

/// What the menu asks of the application delegate: the main window and the removal-request
/// window, and the end of the program.
class MainMenuAppDelegate
{
public:
    virtual ~MainMenuAppDelegate() = default;

    /// The main window, null until it exists.
    [[nodiscard]] virtual MainMenuWindow *mainMenuWindow() = 0;
    /// The removal-request window, null unless it is open.
    [[nodiscard]] virtual QWidget *fastRemoveWindow() const = 0;
    /// Closes the request window's review panel; `okBlock` is handed on (the window ignores it).
    virtual void closeFastRemoveWindowWithOkBlock(std::function<void()> okBlock) = 0;
    virtual void minimizeFastRemoveWindow() = 0;
    virtual void toggleFastRemoveWindowFullScreen() = 0;
    /// Ends the program.
    virtual void terminateApplication() = 0;
};

} // namespace purgo
