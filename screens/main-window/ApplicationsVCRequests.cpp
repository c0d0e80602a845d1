// What reaches the applications screen from outside its columns: the other programs' section
// requests, the Trash monitor's and the restore's notifications, the Open With window's
// selection, the main menu's commands, drags over the columns and the onboarding overlay.
#include "screens/main-window/ApplicationsVC.h"

#include "screens/main-window-dnd/DropAppToUninstallView.h"
#include "screens/details/AppDependenciesVC.h"
#include "screens/details/AppsServiceFilesController.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "engine/main-window-core/AppGroupCommandsStrings.h"
#include "engine/main-window-core/LaunchArgumentsStorage.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-navigation/LeftMenuController.h"
#include "screens/main-window-dnd/DropAppViews.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcScreenRequests, "purgo.mainwindow.requests")

const QString SectionRequestNotificationName = QStringLiteral("PurgoCustomSectionSelectionFromExternalAppNotification");

/// The path with every link resolved; empty when it does not exist.
QString canonical(const QString &path)
{
    // The system reads a path up to its first NUL, so a string containing one could resolve to a
    // different file than its text says. It is treated like a path that does not exist.
    return path.isEmpty() || path.contains(QChar(0)) ? QString() : QFileInfo(path).canonicalFilePath();
}

/// The sender runs as this user and its executable is one of `programs`.
bool isAcceptedSender(const platform::NotificationSender &sender, const QStringList &programs)
{
    // Tested before the pid is put into a path; zero or a negative number names no single process.
    if (sender.uid != qint64(::getuid()) || sender.pid <= 0)
        return false;
    // On Linux this link leads to the executable the process is running: pid 4321 is looked up as
    // "/proc/4321/exe". If the process has ended or its link cannot be read, the result is empty
    // and the sender is refused.
    const QString executable = canonical(QStringLiteral("/proc/%1/exe").arg(sender.pid));
    if (executable.isEmpty())
        return false;
    // The program list is resolved too, so an entry that is itself a link still matches. Entries
    // that do not exist are passed over, and an empty list accepts no sender.
    return std::any_of(programs.cbegin(), programs.cend(), [&executable](const QString &program) {
        const QString path = canonical(program);
        return !path.isEmpty() && path == executable;
    });
}

} // namespace

// Subscribes the screen to the in-process notifications and, when a session bus is available, to
// section requests from other programs. It uses shared_from_this, so the screen must already be
// owned by a shared_ptr; a call from the constructor would fail.
void ApplicationsVC::observe()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<ApplicationsVC> self = shared_from_this();
    // Each handler holds the screen weakly, so the subscriptions do not keep it alive, and a
    // notification that arrives late does nothing.
    const auto on = [&](const QString &name, std::function<void(ApplicationsVC &)> action) {
        m_observers.push_back(center.addObserver(name, QVariant(), [self, action](const platform::Notification &) {
            if (const auto screen = self.lock())
                action(*screen);
        }));
    };
    on(AppNotification::ShowApplicationsAndRescanNotificationName(),
       [](ApplicationsVC &screen) { screen.showApplicationsFromRequestRescanNotification(); });
    on(QStringLiteral("ShowAndSelectLeftovers"), [](ApplicationsVC &screen) { screen.showAndSelectLeftovers(); });

    // The menu-bar helper's section requests, when a session bus is there.
    auto &distributed = platform::DistributedNotificationCenter::defaultCenter();
    if (distributed.isAvailable()) {
        auto token = distributed.addObserver(
            SectionRequestNotificationName,
            [self](const QString &, const QString &, const QVariantMap &userInfo, const platform::NotificationSender &sender) {
                if (const auto screen = self.lock())
                    screen->showSectionBasedOnExternalRequest(userInfo, sender);
            });
        // A failed subscription is no error here: the screen works on without section requests.
        if (token)
            m_sectionRequestToken = std::move(*token);
    }
}

void ApplicationsVC::showAndSelectLeftovers()
{
    m_leftMenu->selectMenuItem(LeftMenuItemRemains);
    m_appsListVC->selectAllLeftovers();
}

// Goes to the applications screen and asks for a rescan, but not before an open review panel has
// finished hiding.
void ApplicationsVC::showApplicationsFromRequestRescanNotification()
{
    showScreen(ScreenStateApplications, true);
    SelectedFilesVC *panel = selectedFilesVC();
    if (!panel) {
        AppNotification::CreateStartRescanNotification();
        return;
    }
    // The finished flag is ignored, so the rescan is requested even if the hide was cut short.
    panel->hideAnimationWithCompletion([](bool) { AppNotification::CreateStartRescanNotification(); });
}

void ApplicationsVC::tryToSelectAppWithBundleID(const QString &bundleIdentifier)
{
    const AppsListPtr list = AppsListManager::sharedManager()->getList();
    // Without a list, or with no application of that identifier, the item is null. The selection
    // is then set to null and the screen is still switched.
    const AppsContainerPtr item = list ? list->getAppWithBundleID(bundleIdentifier, true) : nullptr;
    // The selection is set before the screen changes, and the scroll to the row follows once the
    // applications screen is up.
    m_appsListVC->setSelectedAppItem(item);
    showScreen(ScreenStateApplications, true);
    m_appsListVC->selectAndShowAtTopApp(item);
    if (!m_hooks.isExpertMode())
        m_hooks.setExpertMode(true);
    // Asked for after expert mode is on, and it may be null, in which case there is nothing to
    // scroll.
    if (AppDependenciesVC *files = m_serviceFiles->appDepencenciesVC())
        files->scrollToSupportedDocumentTypes();
}

void ApplicationsVC::showSectionBasedOnExternalRequest(const QVariantMap &userInfo, const platform::NotificationSender &sender)
{
    // The sender is checked before anything in userInfo is read, so a refused request changes
    // neither the screen nor the sorting.
    if (!isAcceptedSender(sender, m_hooks.acceptedSenderPrograms())) {
        qCWarning(lcScreenRequests) << "ignoring a section request from process" << sender.pid << "of user" << sender.uid;
        return;
    }
    const QVariant selection = userInfo.value(AppGroupCommandsStrings::customSelectionCommand());
    // A value that is not a string is ignored and the screen stays; the grouping command below is
    // still looked at.
    if (selection.userType() == QMetaType::QString) {
        // Unknown numbers fall back to the applications screen through the item table.
        const std::int64_t section = LaunchArgumentsStorage::sectionOfCommand(selection.toString());
        // The range is tested on the plain integer, before it becomes a ScreenState. It relies on
        // the applications state being the lowest value and the advertisement state the highest,
        // so a state added outside these two would count as unknown.
        const bool known = section >= ScreenStateApplications && section <= ScreenStateAdvertisement;
        showScreen(known ? ScreenState(section) : ScreenStateApplications, true);
    }
    // The presence of the key is the command; its value is not read.
    if (userInfo.contains(AppGroupCommandsStrings::useUnusedAppsGroupingCommand())) {
        if (const AppsListPtr list = AppsListManager::sharedManager()->getList()) {
            list->setSortByUnused(true);
            list->setSortBySelected(false);
        }
        m_appsListVC->updateSortingWithCurrentFilters(true);
    }
}

// Applications and leftovers share one list with one search bar, while the other three screens
// have a centre column of their own. On other screens the command does nothing.
void ApplicationsVC::makeSearchFieldActive()
{
    switch (m_screenState) {
    case ScreenStateApplications:
    case ScreenStateRemains:
        m_appsListVC->makeSearchBarActive();
        return;
    case ScreenStateExtensions:
    case ScreenStateStartupItems:
    case ScreenStateUpdater:
        if (const auto column = currentCenterColumn())
            column->makeSearchBarActive();
        return;
    default:
        return;
    }
}

// The main menu's file actions --------------------------------------------------------------------

std::vector<ApplicationsVC::MenuActionPerformer> ApplicationsVC::menuActionPerformers() const
{
    // In the order they are asked: the list, the service-files view, the review panel, the
    // extensions pane, the startup list, the updater list.
    std::vector<MenuActionPerformer> performers;
    // The entries capture `this` and raw pointers to views that can be deleted, so the vector is
    // meant for immediate use and is built anew for each question. The service-files view and the
    // review panel are added just while they exist.
    performers.push_back({[this](qint64 a, QAction *item) { return m_appsListVC->canPerformAppMenuAction(a, item); },
                          [this](qint64 a) { m_appsListVC->performAppMenuAction(a); }});
    if (AppDependenciesVC *files = m_serviceFiles->appDepencenciesVC())
        performers.push_back({[files](qint64 a, QAction *) { return files->canPerformAppMenuAction(int(a)); },
                              [files](qint64 a) { files->performAppMenuAction(int(a)); }});
    if (SelectedFilesVC *panel = selectedFilesVC())
        performers.push_back({[panel](qint64 a, QAction *item) { return panel->canPerformAppMenuAction(int(a), item); },
                              [panel](qint64 a) { panel->performAppMenuAction(int(a)); }});
    // The three lists have different types; the casts to their common base give the braced list
    // one element type. A list that does not exist is null and skipped.
    for (AppMenuGeneralFileMenuDelegate *screen : {static_cast<AppMenuGeneralFileMenuDelegate *>(m_extensionsPane.get()),
                                                   static_cast<AppMenuGeneralFileMenuDelegate *>(m_startupList.get()),
                                                   static_cast<AppMenuGeneralFileMenuDelegate *>(m_updaterList.get())}) {
        if (screen)
            performers.push_back({[screen](qint64 a, QAction *item) { return screen->canPerformAppMenuAction(a, item); },
                                  [screen](qint64 a) { screen->performAppMenuAction(a); }});
    }
    return performers;
}

// Stops at the first performer that says yes, so the later ones may not be asked about this menu
// item.
bool ApplicationsVC::canPerformAppMenuAction(qint64 action, QAction *menuItem)
{
    const std::vector<MenuActionPerformer> performers = menuActionPerformers();
    return std::any_of(performers.cbegin(), performers.cend(), [&](const MenuActionPerformer &p) { return p.can(action, menuItem); });
}

void ApplicationsVC::performAppMenuAction(qint64 action)
{
    // Deselect All is settled by the current screen and never reaches the performers, so a list on
    // a hidden screen keeps its ticks.
    if (action == deselectAllAction) {
        switch (m_screenState) {
        case ScreenStateApplications:
        case ScreenStateRemains:
            m_appsListVC->deselectAllApplications();
            return;
        case ScreenStateExtensions:
        case ScreenStateUpdater:
            if (const auto column = currentCenterColumn())
                column->performDeselectAll();
            return;
        default:
            return;
        }
    }
    // Every controller that can perform it does.
    for (const MenuActionPerformer &performer : menuActionPerformers()) {
        // Asked without a menu item here, unlike in canPerformAppMenuAction, so each of these
        // methods must accept null.
        if (performer.can(action, nullptr))
            performer.perform(action);
    }
}

// Drags over the columns ------------------------------------------------------------------------

DropAppView *ApplicationsVC::buildDnDViewForCurrentStateInFrame(const QRect &frame, bool isInnerDnD)
{
    if (isInnerDnD && m_screenState != ScreenStateApplications) {
        // A list row dragged on another screen drops on the right pane's strip.
        const int width = m_appsDependeciesContainer ? m_appsDependeciesContainer->width() : 0;
        // The strip lies against the right edge at full height: a frame 1000 wide with a pane of
        // 300 gives x = 700 and a width of 300. Without the pane the strip has no width.
        return new DropAppTransparentView(frame, QRectF(frame.width() - width, 0, width, frame.height()));
    }
    const QRect hint = m_container->dndDropViewFrame();
    // No hint means no small target area, so the whole frame takes the drop.
    if (hint.isNull())
        return new DropAppToUninstallViewInner(frame);
    // The hint is in the window's coordinates, the drop view's area in its own.
    const QWidget *window = m_view ? m_view->window() : nullptr;
    // `frame` is in the coordinates of m_view. If its corner lies at (240, 40) in the window and
    // the hint starts at (500, 200), the area starts at (260, 160) in the drop view.
    const QPoint origin = window && m_view ? m_view->mapTo(window, frame.topLeft()) : frame.topLeft();
    return new DropAppInSmallAreaView(frame, QRectF(hint.translated(-origin)));
}

// The overlay is held weakly, so one that has been destroyed counts as not visible.
bool ApplicationsVC::isOverlayVisible() const
{
    const auto overlay = m_overlay.lock();
    return overlay && overlay->isVisibleForUser();
}

void ApplicationsVC::setOverlayVC(const std::shared_ptr<OverlayVC> &overlay)
{
    m_overlay = overlay;
    if (overlay)
        overlay->setDelegate(this);
}

void ApplicationsVC::overlayVCWillBeShown(OverlayVC &)
{
    m_cursorRectsEnabled = false;
}

// Undoes overlayVCWillBeShown and drops the link in both directions.
void ApplicationsVC::overlayVCWasClosed(OverlayVC &overlay)
{
    m_cursorRectsEnabled = true;
    overlay.setDelegate(nullptr);
    // Cleared just if the closed overlay is the one held, so a newer overlay set in the meantime
    // keeps its place.
    if (m_overlay.lock().get() == &overlay)
        m_overlay.reset();
}

} // namespace purgo
