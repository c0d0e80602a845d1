#pragma once

#include "screens/shell-ui/MonitorTrashActivatorController.h"
#include "toolkit/cocoa/WindowRelations.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace purgo {

class AppsListManager;
class SkipLeftoversManager;
class SkipListManager;
class SystemAlert;
class UpdatesSkipList;
namespace extensions {
class ExtManager;
}

/// What an open panel of the preferences asks for.
struct PreferencesOpenPanelRequest
{
    QString title;
    QString prompt;
    bool canChooseFiles = false;
    bool canChooseDirectories = true;
    bool allowsMultipleSelection = false;
};

/// What the preferences window and its tabs ask of the rest of the program. Every member has the
/// program's own default; tests replace single members (open panels answered with paths, sheets
/// recorded and answered, a second screen, the stores of a demo tree). GUI thread.
struct PreferencesServices
{
    // The application and its companions.
    std::function<bool()> isAppInApplicationsFolder;
    std::function<QString()> appName;
    std::function<bool()> monitorTrashFolderIsActive;
    std::function<bool()> isMonitorActivated;
    /// Switches the Trash monitor; `showApplicationsAlert` lets it offer the move into Applications.
    std::function<void(bool on, QWidget *window, bool showApplicationsAlert, MonitorTrashActivatorController::Completion completion)>
        setMonitorActivated;
    /// Switches the menu-bar helper with the move offer over `window`.
    std::function<void(bool on, QWidget *window)> changeHelperState;
    std::function<void()> removeAllRegisteredNotifications;
    std::function<void()> resetMoveOfferDontShowState;

    // The system.
    /// The running system is `version` or later.
    std::function<bool(const QString &version)> systemIsAtLeast;
    std::function<bool()> isAppleIntelligenceSupported;
    std::function<bool()> isSystemLanguageModelAvailable;
    /// The help on switching the system's intelligence features on.
    std::function<void(QWidget *window)> showIntelligenceHelp;
    std::function<std::optional<QUrl>()> anonymousDataTermsURL;

    // Windows, panels and sheets.
    /// The chosen paths; empty when cancelled.
    std::function<QStringList(const PreferencesOpenPanelRequest &request)> runOpenPanel;
    /// Shows `alert` as a sheet of `window`; `completion` hears the button's response.
    std::function<void(const std::shared_ptr<SystemAlert> &alert, QWidget *window, SheetCompletion completion)> presentSheet;
    std::function<void(const QString &path)> revealInFinder;
    /// The main window, or null.
    std::function<QWidget *()> mainWindow;
    /// The visible frame of the main screen; none without a screen.
    std::function<std::optional<QRect>()> mainScreenVisibleFrame;
    /// Whether `window` lies on the main screen (unknown screens count as the main one).
    std::function<bool(QWidget *window)> isOnMainScreen;

    // The stores of the skip list.
    std::function<std::shared_ptr<SkipListManager>()> skipListManager;
    std::function<std::shared_ptr<SkipLeftoversManager>()> skipLeftoversManager;
    std::function<std::shared_ptr<extensions::ExtManager>()> extManager;
    std::function<std::shared_ptr<UpdatesSkipList>()> updatesSkipList;
    std::function<std::shared_ptr<AppsListManager>()> appsListManager;
    /// Drops from the leftovers model every cached item at `path` or below it.
    std::function<void(const QString &path)> removeCachedDependencyItemsUnder;

    /// The services in use.
    [[nodiscard]] static const PreferencesServices &current();
    /// Replaces the services; empty members take the program's defaults.
    static void set(PreferencesServices services);
    /// The program's defaults.
    [[nodiscard]] static PreferencesServices programDefaults();
};

} // namespace purgo
