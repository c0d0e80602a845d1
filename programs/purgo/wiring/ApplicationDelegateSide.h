#pragma once

#include "screens/shell-menu/MainMenuInterfaces.h"
#include "screens/shell-ui/RequestWindowHost.h"

#include <functional>

class QWidget;

namespace purgo {

namespace platform {
class PreviewPanel;
} // namespace platform

/// What the wiring takes from the application delegate: its windows for the review panel, the
/// request window and the menu, its Finder notice and its control of the preview panel.
class ApplicationDelegateSide : public RequestWindowHost, public MainMenuAppDelegate
{
public:
    /// The delegate's window (the main window), for the time-limited performer and the shell's
    /// dialogs; null until it exists.
    [[nodiscard]] virtual QWidget *delegateWindow() const = 0;
    /// The notice before a removal that Finder must confirm: `window` null answers yes at once.
    virtual void showConfirmationFinderAlert(QWidget *window, bool aboutApplications, std::function<void(bool confirmed)> completion) = 0;
    /// The preview panel asks who controls it as it is made or shown.
    [[nodiscard]] virtual bool acceptsPreviewPanelControl(platform::PreviewPanel &panel) = 0;
    virtual void beginPreviewPanelControl(platform::PreviewPanel &panel) = 0;

protected:
    ApplicationDelegateSide() = default;
};

} // namespace purgo
