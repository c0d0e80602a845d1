#pragma once

// The whole program wired for its main window as `main` wires it, without the network, for the
// end-to-end tests that drive that window on a demo tree.

#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "screens/details-review/SelectedFilesVC.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "programs/purgo/wiring/AppsListWiring.h"
#include "programs/purgo/wiring/DetailsWiring.h"
#include "programs/purgo/wiring/EmptyViewWiring.h"
#include "programs/purgo/wiring/HistoryWiring.h"
#include "programs/purgo/wiring/MainWindowControlsWiring.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/ReviewWiring.h"
#include "programs/purgo/wiring/RightPaneWiring.h"
#include "programs/purgo/wiring/ShellUiWiring.h"
#include "programs/purgo/wiring/ShellWiring.h"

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
