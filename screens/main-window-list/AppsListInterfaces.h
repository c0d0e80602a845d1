#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "engine/apps/protocols/ScreenState.h"
#include "engine/kb/domains/DomainIdentifier.h"

#include <QtCore/QList>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace purgo {

class AppsListVC;
class ConcurrentSelectionAlertManager;

/// Who hears what the applications list shows (the main window's column host).
class AppsListVCProtocol
{
public:
    virtual ~AppsListVCProtocol() = default;
    /// The shown item changed (null: none).
    virtual void appsListVCSelectedAppItem(AppsListVC &controller, const AppsContainerPtr &item, std::int32_t filterState,
                                           bool isLeftover) = 0;
    /// The filter changed on the applications screen, or the user clicked below the last row.
    virtual void appsListVCFiltersWasChanged(AppsListVC &controller) = 0;
    /// The quick folder scan produced a list of `count` applications.
    virtual void appListVCOnLightScanFound(AppsListVC &controller, std::int64_t count) = 0;
};

/// What the list asks of the column that holds it: the screen on show, the scan's start and
/// end, the remains picture's checkbox and the questions and panels it opens.
class AppsListColumnHost
{
public:
    virtual ~AppsListColumnHost() = default;
    [[nodiscard]] virtual ScreenState screenState() const = 0;
    virtual void setScreenState(ScreenState state) = 0;
    virtual void onScanStarted() = 0;
    virtual void onScanFinished() = 0;
    virtual void updateRemainsCheckbox() = 0;
    /// Null: ticks change without a question.
    [[nodiscard]] virtual std::shared_ptr<ConcurrentSelectionAlertManager> concurrentSelectionAlertManager() const = 0;
    /// Tells that the group's folder stays; `completion` hears whether to go on.
    virtual void showFolderWillNotBeRemovedAlertForGroup(const AppsContainerPtr &group,
                                                         std::function<void(bool proceed)> completion) = 0;
    /// The open panel that grants access to the user folder; `completion` hears whether access was given.
    virtual void showUserFolderOpenPanel(std::function<void(bool granted)> completion) = 0;
    /// Opens the review panel for one item.
    virtual void showSelectedFilesVCForAppsContainer(const AppsContainerPtr &item, std::function<void()> completion) = 0;
    virtual void showSelectedFilesVCForAppsContainer(const AppsContainerPtr &item, bool deleteBinary) = 0;
};

/// What the list asks of the bottom bar.
class AppsListBottomBar
{
public:
    virtual ~AppsListBottomBar() = default;
    virtual void updateRemoveStatus() = 0;
    virtual void tryToShowRecommendationsAfterSomeDelay() = 0;
};

/// Resets the files of applications to their first-launch state (the drag-and-drop removal).
class DomainResetRequester
{
public:
    virtual ~DomainResetRequester() = default;
    virtual void resetDomainIdentifiers(const QList<DomainIdentifierPtr> &identifiers, bool withoutCommonFiles) = 0;
};

/// Steps the list takes through the program's start-up wiring; each defaults as noted.
struct AppsListHooks
{
    /// Whether the user folder can be read, as last checked [yes].
    std::function<bool()> isUserFolderAccessibleCachedValue;
    /// Whether the user folder can be read, checked now [yes].
    std::function<bool()> isUserFolderAccessibleNotCachedValue;
    /// Offers to move the program into the Applications folder, after a scan, when the list is in
    /// a window [nothing].
    std::function<void(QWidget *window)> offerMoveToApplications;
    /// The recommendations hear whether the remains screen is on show [nothing].
    std::function<void(bool active)> setLeftoversTabActive;
    /// Makes the extensions manager exist from the list's set-up on [nothing].
    std::function<void()> createExtensionsManager;
    /// Whether the system is macOS 13 or later, which names its settings differently [the system
    /// root's version].
    std::function<bool()> isMacOS13OrLater;

    [[nodiscard]] static AppsListHooks &shared();
};

} // namespace purgo
