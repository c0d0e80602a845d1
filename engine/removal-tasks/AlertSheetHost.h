#pragma once

#include "platform/Error.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// A view shown in an alert below its texts. The user-interface layer makes and shows it; the
/// engine only configures it through the interface of its own kind.
class SheetAlertAccessory
{
public:
    virtual ~SheetAlertAccessory() = default;
};

/// An alert shown as a sheet on a window.
struct SheetAlert
{
    QString messageText;
    QString informativeText;
    QStringList buttons;                   ///< in order; the first is the default
    std::optional<QString> suppressionTitle; ///< a check box when set
    int escapeButton = -1;                 ///< the button the Escape key presses, -1 none
    std::shared_ptr<SheetAlertAccessory> accessory; ///< shown below the texts when set
};

/// A window that can show sheet alerts (implemented by the user-interface layer). The answer is
/// the index of the pressed button (-1 when the sheet ended otherwise) and the check box state.
class AlertSheetHost
{
public:
    virtual ~AlertSheetHost() = default;
    virtual void showSheetAlert(const SheetAlert &alert, std::function<void(int button, bool suppressed)> done) = 0;
};

/// What the task layer asks of the application around it. The application shell sets these at
/// start; unset entries do nothing.
struct TasksAppServices
{
    std::function<void()> openRestoreSudoPermissionsGuide;
    std::function<void()> openAutomationGrantAccessGuide;
    /// Brings the program to the front and shows the support dialog centred on the host's window.
    std::function<void(const std::shared_ptr<AlertSheetHost> &)> showSupportDialog;

    [[nodiscard]] static TasksAppServices &instance();
};

/// "App:ShowGrantAccessToControlAppErrorNotification" with the user info {"error": error}.
inline const QString ShowGrantAccessToControlAppErrorNotificationName =
    QStringLiteral("App:ShowGrantAccessToControlAppErrorNotification");
/// Posts that notification on the default centre.
void postShowGrantAccessToControlAppError(const platform::Error &error);

/// The AppleScript code of a refused automation.
inline constexpr int AutomationRefusedErrorCode = -1743;

} // namespace purgo
