/*
 * Assembles the how-to-use tour from the main window's live controls and remembers in the user
 * defaults that it was shown. The constructor has the pages built first and hands them to the
 * multi-page base, which owns them from then on. Widgets are looked up once, at construction, so
 * the window's menu and list must already be in place. Showing goes through the base and then
 * stores the flag.
 */
#include "screens/main-window-onboarding/HowToUseAppOverlayVC.h"

#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-navigation/LeftMenuController.h"
#include "screens/main-window-onboarding/OnboardingPages.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/BottomBarVC.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "screens/onboarding/TourPages.h"
#include "platform/UserDefaults.h"

namespace purgo {

bool HowToUseAppOverlayVC::hasEverBeenShown()
{
    return platform::UserDefaults::standard()->boolean(hasEverBeenShownKey());
}

// Synchronizes right after the change, so the flag is not left waiting for a later save.
void HowToUseAppOverlayVC::setHasEverBeenShown(bool shown)
{
    const auto defaults = platform::UserDefaults::standard();
    defaults->set(hasEverBeenShownKey(), shown);
    defaults->synchronize();
}

// makePages() is static because it runs before the base part of this object exists. If the
// controller is unusable, construction still completes, with a tour that has no pages.
HowToUseAppOverlayVC::HowToUseAppOverlayVC(const std::shared_ptr<ApplicationsVC> &controller)
    : MultitabOverlayVC(makePages(controller))
{
}

std::vector<std::unique_ptr<OverlayVC>> HowToUseAppOverlayVC::makePages(const std::shared_ptr<ApplicationsVC> &controller)
{
    std::vector<std::unique_ptr<OverlayVC>> pages;
    // The controller is tested first because the other two tests go through it. All pages are
    // given up together, so no tour is built with half of its targets.
    if (!controller || !controller->leftMenuController() || !controller->appsListVC()) {
        qWarning("The how-to-use tour needs the main window's left menu and applications list.");
        return pages;
    }
    const std::shared_ptr<AppsListVC> &list = controller->appsListVC();
    QWidget *listView = list->view();
    const std::shared_ptr<LeftMenuController> &menu = controller->leftMenuController();
    // The lookup finds existing cells and makes none, so a row whose cell has not been made yet
    // yields null as the page's header view.
    const auto menuRow = [&menu](int row) -> QWidget * { return menu->menuCellView(row); };

    auto applications = std::make_unique<ApplicationsTabOverlayVC>();
    applications->setTabHeaderView(menuRow(0));
    auto extensions = std::make_unique<ExtensionsTabOverlayVC>();
    // Rows are menu positions: 2 is Extensions and 3 is Remains. StartupPrograms in row 1 and
    // Updater in row 4 get no page.
    extensions->setTabHeaderView(menuRow(2));
    auto remains = std::make_unique<RemainsTabOverlayVC>();
    remains->setTabHeaderView(menuRow(3));
    auto summary = std::make_unique<PreviewSummaryScanResultsTabOverlayVC>();
    summary->setController(controller);
    summary->showResultsViewGettingBlock = []() -> QWidget * { return nullptr; };
    auto controls = std::make_unique<ShowApplicationsListControlsTabOverlayVC>();
    controls->setSortButton(list->sortButtonForOverlay());
    controls->setSearchFieldView(list->searchBarForOverlay());
    auto select = std::make_unique<SelectApplicationTabOverlayVC>();
    select->setAppsListTable(list->getAppsTableForOverlay());
    auto result = std::make_unique<AppSearchResultTabOverlayVC>();
    result->setRightPanelView(controller->getRightPanelForOverlay());
    // The bottom bar is optional, unlike the menu and the list: without it the page is still
    // built, with a null button.
    result->setRemoveButton(controller->bottomBar() ? controller->bottomBar()->getRemoveButtonForOverlay() : nullptr);
    auto dragAndDrop = std::make_unique<DragAndDropToUninstallOverlayVC>();

    // The drag-and-drop page is left out and gets no list view. This loop must run before the
    // moves below, which empty the unique_ptrs and would make each get() return null.
    for (PurgoBaseOverlayVC *page : std::initializer_list<PurgoBaseOverlayVC *>{
             applications.get(), extensions.get(), remains.get(), summary.get(), controls.get(), select.get(), result.get()})
        page->setAppsListView(listView);

    // The order of these calls is the order of the pages in the tour.
    pages.push_back(std::move(applications));
    pages.push_back(std::move(extensions));
    pages.push_back(std::move(remains));
    pages.push_back(std::move(summary));
    pages.push_back(std::move(controls));
    pages.push_back(std::move(select));
    pages.push_back(std::move(result));
    pages.push_back(std::move(dragAndDrop));
    return pages;
}

void HowToUseAppOverlayVC::showOverlayOnView(QWidget *view, bool animated)
{
    MultitabOverlayVC::showOverlayOnView(view, animated);
    setHasEverBeenShown(true);
}

} // namespace purgo
