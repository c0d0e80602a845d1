#pragma once

// The whole program wired for its main window as `main` wires it, without the network, for the
// end-to-end tests that drive that window on a demo tree.

#include "app/shell/wiring/tests/DemoTreeStart.h"

#include "app/details/review/SelectedFilesVC.h"
#include "app/main-window/list/AppsListInterfaces.h"
#include "app/shell/wiring/AppsListWiring.h"
#include "app/shell/wiring/DetailsWiring.h"
#include "app/shell/wiring/EmptyViewWiring.h"
#include "app/shell/wiring/HistoryWiring.h"
#include "app/shell/wiring/MainWindowControlsWiring.h"
#include "app/shell/wiring/MainWindowWiring.h"
#include "app/shell/wiring/RemovalWiring.h"
#include "app/shell/wiring/ReviewWiring.h"
#include "app/shell/wiring/RightPaneWiring.h"
#include "app/shell/wiring/ShellUiWiring.h"
#include "app/shell/wiring/ShellWiring.h"

namespace purgo::test {

/// Wires every part the main window reaches, with the removal's stand-in helpers of
/// `helpersFolder`; the test program itself is never offered a move to the Applications folder.
inline void wireMainWindowOffline(const QString &helpersFolder)
{
    useRemovalStandIns(helpersFolder);
    wireOfflineScan();
    wireHistory();
    wireEmptyViews();
    wireRemoval();
    wireDetails();
    wireRightPane();
    wireMainWindowControls();
    wireAppsList();
    wireReview();
    wireShell({});
    wireShellUi();
    wireMainWindow();
    AppsListHooks::shared().offerMoveToApplications = {};
    SelectedFilesVC::Environment panels = SelectedFilesVC::defaultEnvironment();
    panels.tryToMoveToApplications = [](QWidget *, std::function<void(bool)> completion) { completion(true); };
    SelectedFilesVC::setDefaultEnvironment(panels);
}

} // namespace purgo::test
